// The track list in the window: files dropped on the group box, written, reloaded, played and
// killed.
#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QPushButton>
#include <QtTest>

#include "app/cgauge.h"
#include "app/listview.h"
#include "tests/app/formfixture.h"
#include "tests/support/scopedenv.h"

namespace fs = std::filesystem;

// Receives the file URLs that QDesktopServices would open, once init has installed it with
// setUrlHandler. Tests can then check what Play and Open the log asked to open without launching
// anything.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  // Every URL opened since the last init, in the order it was opened.
  QList<QUrl> urls;

 public Q_SLOTS:
  // setUrlHandler names this slot by the string "open", so renaming it breaks the handler without
  // any compile error.
  void open(const QUrl& url) { urls.append(url); }
};

// Each test builds its own Setup, so one test's files and window never reach the next. The catcher
// is the only shared member, and init clears it.
class TestWindowTracks : public QObject {
  Q_OBJECT

  // A window on drive e:, shown, with two MP3 files and an M3U list beside them on the PC.
  struct Setup {
    FormFixture fx;
    std::unique_ptr<TMainForm> form;
    fs::path a, b, list;

    Setup() {
      // Free space comes from the real filesystem. A test can turn this off and supply fx.space
      // itself.
      fx.realSpace = true;
      // e: is the drive read at start, and its root is fx.player().
      fx.writeSettings("[Drive]\r\nDrive=e\r\n");
      fs::create_directories(fx.root() / "pc" / "sub");
      a = fx.root() / "pc" / "first song.mp3";
      b = fx.root() / "pc" / "sub" / "second.mp3";
      fs::copy_file(fixture("both_tags.mp3"), a);
      fs::copy_file(fixture("abr96.mp3"), b);  // other audio than a
      list = fx.root() / "pc" / "list.M3U";
      // The list uses CRLF line endings and a backslash path relative to the list's folder, and
      // its only entry names b.
      std::ofstream(list, std::ios::binary) << "#EXTM3U\r\nsub\\second.mp3\r\n";
      TMainFormEnv env = fx.env();
      env.openFile = nullptr;  // the desktop's "open", caught by the test's file URL handler
      form = std::make_unique<TMainForm>(env);
      form->show();
    }
  };

  // Collects column 0 of each top-level row, in view order.
  static QStringList captions(const TListView* view) {
    QStringList out;
    for (int i = 0; i < view->topLevelItemCount(); ++i) out.append(view->topLevelItem(i)->text(0));
    return out;
  }

 private Q_SLOTS:
  // Runs before each test. It installs the catcher for file URLs, and cleanup removes it so no
  // handler outlives the test.
  void init() {
    catcher.urls.clear();
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
  }
  void cleanup() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

  void dropWriteReload() {
    Setup s;
    // One drop on the group box, one on the list inside it.
    QVERIFY(dropFiles(s.form->GroupBox1, {s.a, fs::path(s.fx.root() / "pc" / "sub")}));
    QVERIFY(dropFiles(s.form->ListView1->viewport(), {s.list}));
    // The folder brought its second.mp3 already: the list's line is left out, and said so.
    QCOMPARE(s.fx.messages.size(), std::size_t{1});
    QVERIFY(s.fx.messages[0].contains(QStringLiteral("already in the list")));
    s.fx.messages.clear();
    // A pending row shows its file's own name; the whole path is its tooltip.
    QCOMPARE(captions(s.form->ListView1),
             QStringList({QStringLiteral("first song.mp3"), QStringLiteral("second.mp3")}));
    QCOMPARE(s.form->ListView1->topLevelItem(0)->toolTip(0), QString::fromStdString(s.a.string()));
    QVERIFY(s.form->WriteButton->isEnabled());
    // Write copies the pending rows to the player as numbered TRACKnnn.MP3 files in row order. It
    // then writes the index as a count line followed by the names.
    s.form->WriteButton->click();
    QVERIFY2(s.fx.messages.empty(),
             qPrintable(s.fx.messages.empty() ? QString() : s.fx.messages[0]));
    QCOMPARE(captions(s.form->ListView1),
             QStringList({QStringLiteral("TRACK001.MP3"), QStringLiteral("TRACK002.MP3")}));
    QCOMPARE(slurp(s.fx.player() / "H2.PL"), std::string("2\nTRACK001.MP3\nTRACK002.MP3\n"));
    QCOMPARE(fs::file_size(s.fx.player() / "INFO" / "TRACK001.MP3"), std::uintmax_t{1024});
    // The player's copy has exactly the same bytes as the PC file.
    QCOMPARE(slurp(s.fx.player() / "MUSIC" / "TRACK002.MP3"), slurp(s.b));

    // Reflesh1 reads the drive again. The rows are now stored rather than pending, and column 1
    // shows the title from the tag.
    s.form->Reflesh1->trigger();
    QCOMPARE(captions(s.form->ListView1),
             QStringList({QStringLiteral("TRACK001.MP3"), QStringLiteral("TRACK002.MP3")}));
    QVERIFY(!trackRows(*s.form)[0].pending);
    QCOMPARE(s.form->ListView1->topLevelItem(0)->text(1),
             QStringLiteral("C"));  // title from the tag
  }

  // Play and Kill act only on the list that has the focus. A pending row plays the PC file, a
  // stored row plays the player's copy, and Kill deletes the MUSIC and INFO files and rewrites the
  // index.
  void playAndKillFollowTheFocus() {
    Setup s;
    QVERIFY(dropFiles(s.form->GroupBox1, {s.a, s.b}));
    s.form->Play1->trigger();  // no list has the focus: nothing
    QVERIFY(catcher.urls.isEmpty());
    s.form->ListView1->setFocus();
    s.form->ListView1->topLevelItem(1)->setSelected(true);
    s.form->Play1->trigger();  // a pending row opens the PC file
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(s.b.string()))});
    s.form->WriteButton->click();
    // The selection moves to row 0 alone, so Play opens exactly one URL.
    s.form->ListView1->topLevelItem(0)->setSelected(true);
    s.form->ListView1->topLevelItem(1)->setSelected(false);
    catcher.urls.clear();
    s.form->Play1->trigger();  // a stored row opens the device copy
    const fs::path stored = s.fx.player() / "MUSIC" / "TRACK001.MP3";
    QCOMPARE(catcher.urls,
             QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(stored.string()))});
    s.form->Kill1->trigger();
    QVERIFY(!fs::exists(stored));
    QVERIFY(!fs::exists(s.fx.player() / "INFO" / "TRACK001.MP3"));
    // The remaining track keeps the name TRACK002.MP3, so Kill does not renumber tracks.
    QCOMPARE(captions(s.form->ListView1), QStringList{QStringLiteral("TRACK002.MP3")});
    QCOMPARE(slurp(s.fx.player() / "H2.PL"), std::string("1\nTRACK002.MP3\n"));
  }

  void upAndDownOnTheFocusedList() {
    Setup s;
    // Without CopyDuplicates, the repeated a would be left out as already in the list, as in
    // dropWriteReload.
    s.form->CopyDuplicates1->setChecked(true);  // the same file twice, on purpose
    QVERIFY(dropFiles(s.form->GroupBox1, {s.a, s.b, s.a}));
    s.form->ListView1->setFocus();
    // Row 2 is the second copy of a. UP moves it to row 1, so the rows read a, a, b, and the
    // selection follows the moved row. A pending row's caption is its full PC path.
    s.form->ListView1->topLevelItem(2)->setSelected(true);
    s.form->UP1->trigger();
    QCOMPARE(trackRows(*s.form)[1].caption, s.a.string());
    QCOMPARE(trackRows(*s.form)[2].caption, s.b.string());
    QVERIFY(s.form->ListView1->topLevelItem(1)->isSelected());
    // DOWN moves it back to row 2, which puts b at row 1 again.
    s.form->DOWN1->trigger();
    QCOMPARE(trackRows(*s.form)[1].caption, s.b.string());
  }

  void directWrite() {
    Setup s;
    s.form->DirectWrite1->trigger();
    QVERIFY(dropFiles(s.form->GroupBox1, {s.a}));
    // With DirectWrite on, the drop is written at once, so the row already shows its name on the
    // player.
    QCOMPARE(captions(s.form->ListView1), QStringList{QStringLiteral("TRACK001.MP3")});
  }

  // Whether a drop fits is the write's to judge, in the drive's own blocks:
  // whatever figures the gauge was last given, a drop the drive has room for
  // is written, and a drive that tells no size refuses nothing.
  void directWriteLeavesTheRoomToTheWrite() {
    // Pairs a label for failure output with the DiskSpace figures handed to the gauge.
    struct Case {
      const char* what;
      ops::DiskSpace gauge;
    };
    const Case cases[] = {
        {"the gauge's figures full", {1'000'000, 10}},
        {"no size told", {0, 0}},
    };
    for (const Case& c : cases) {
      Setup s;
      s.form->DirectWrite1->trigger();
      QVERIFY2(s.fx.messages.empty(), "nothing pending: the toggle says nothing");
      // Real space is switched off only after the toggle, so only the drop sees the given figures.
      s.fx.realSpace = false;
      s.fx.space = c.gauge;
      QVERIFY(dropFiles(s.form->GroupBox1, {s.b}));
      QVERIFY2(fs::exists(s.fx.player() / "MUSIC" / "TRACK001.MP3"), c.what);
      QVERIFY2(s.fx.messages.empty(), c.what);
      // When the size is zero, the gauge shows "size unknown" instead of a fill.
      if (c.gauge.size == 0) QCOMPARE(s.form->CGauge1->Text(), QStringLiteral("size unknown"));
    }
  }

  // Toggled with no drive read and nothing pending, DirectWrite has nothing to say;
  // a drop then gets one message for all its files.
  void directWriteSaysOneThingPerDrop() {
    // A bare fixture form has no drive read and nothing pending. The toggle below switches
    // DirectWrite on and then off again.
    FormFixture fx;
    const auto form = fx.form();
    form->DirectWrite1->trigger();
    form->DirectWrite1->trigger();
    QVERIFY(fx.messages.empty());
    Setup s;
    s.form->DirectWrite1->trigger();
    // notes.mp3 has an MP3 name but text content.
    const fs::path text = s.fx.root() / "pc" / "notes.mp3";
    std::ofstream(text) << "not audio";
    fs::remove(s.fx.player() / "H2.PL");
    // A directory where the index file should be makes writing the index fail. The drop therefore
    // has two faults, the bad file and the index, and both must come in one message.
    fs::create_directories(s.fx.player() / "H2.PL" / "in the way");
    QVERIFY(dropFiles(s.form->GroupBox1, {text, s.a, s.b}));
    QCOMPARE(s.fx.messages.size(), std::size_t{1});
    QVERIFY(s.fx.messages[0].contains(QStringLiteral("notes.mp3")));
    QVERIFY(s.fx.messages[0].contains(QStringLiteral("H2.PL")));
  }

  void failedWriteKeepsRowPendingAndSaysSo() {
    Setup s;
    QVERIFY(dropFiles(s.form->GroupBox1, {s.a, s.b}));
    // a is deleted after the drop but before Write. Row 0 then fails and row 1 is written as
    // TRACK001.MP3, because numbering counts only the tracks actually written.
    fs::remove(s.a);
    s.form->WriteButton->click();
    QCOMPARE(s.fx.messages.size(), std::size_t{1});
    QVERIFY(s.fx.messages[0].contains(QStringLiteral("first song.mp3")));
    QCOMPARE(trackRows(*s.form)[0].caption, s.a.string());
    QVERIFY(trackRows(*s.form)[0].pending);
    QCOMPARE(slurp(s.fx.player() / "H2.PL"), std::string("1\nTRACK001.MP3\n"));
    QCOMPARE(slurp(s.fx.player() / "MUSIC" / "TRACK001.MP3"), slurp(s.b));
  }

  // A failed write is logged and its message says where; Help > Open the log opens the file.
  void failedWriteIsLoggedAndTheLogOpens() {
    Setup s;
    // ScopedEnv points XDG_STATE_HOME at the test's folder for the rest of the test, which puts
    // the log under state/trackdeck.
    const testsupport::ScopedEnv state("XDG_STATE_HOME", (s.fx.root() / "state").string());
    const fs::path log = s.fx.root() / "state" / "trackdeck" / "trackdeck.log";
    // Nothing has failed yet, so no log exists. Open the log opens nothing and says so in one
    // message.
    s.form->OpenLog1->trigger();
    QVERIFY(catcher.urls.isEmpty());
    QCOMPARE(s.fx.messages.size(), std::size_t{1});
    QVERIFY2(s.fx.messages[0].startsWith(QStringLiteral("Nothing has been logged yet")),
             qPrintable(s.fx.messages[0]));

    QVERIFY(dropFiles(s.form->GroupBox1, {s.a, s.b}));
    fs::remove(s.a);
    s.form->WriteButton->click();
    QCOMPARE(s.fx.messages.size(), std::size_t{2});
    QVERIFY2(s.fx.messages[1].endsWith(QStringLiteral("\nDetails are in the log: ") +
                                       QString::fromStdString(log.string())),
             qPrintable(s.fx.messages[1]));
    const std::string logged = slurp(log);
    // In the log, the operation's name is indented by two spaces and its summary by four.
    QVERIFY2(logged.find("  add/write\n    1 track written, 1 file failed\n") != std::string::npos,
             logged.c_str());
    QVERIFY2(logged.find(s.a.string() + ": ") != std::string::npos, logged.c_str());

    s.form->OpenLog1->trigger();
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(log.string()))});
    // Once the log exists, Open the log opens it and adds no message.
    QCOMPARE(s.fx.messages.size(), std::size_t{2});
  }

  // The lists belong to the drive they were read from: choosing another drive
  // reloads, after asking when something is unwritten; Write and Kill never
  // reach the other drive.
  void switchingTheDriveBoxReloadsAfterAsking() {
    Setup s;
    // Both drives start with an empty index, so any later difference comes from Write alone.
    std::ofstream(s.fx.other() / "H2.PL", std::ios::binary) << "0\n";
    std::ofstream(s.fx.player() / "H2.PL", std::ios::binary) << "0\n";
    QVERIFY(dropFiles(s.form->GroupBox1, {s.a}));
    // Each combo entry carries its drive letter as int data.
    const int d = s.form->DriveComboBox1->findData(static_cast<int>('d'));
    QVERIFY(d >= 0);
    s.fx.choice = 2;  // Cancel
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // test emits it itself. After Cancel, e: stays loaded and the box shows e: again.
    s.form->DriveComboBox1->setCurrentIndex(d);
    Q_EMIT s.form->DriveComboBox1->activated(d);
    QCOMPARE(s.fx.questions.size(), std::size_t{1});
    QCOMPARE(s.form->LoadedDrive().letter, 'e');
    QCOMPARE(s.form->DriveBoxDrive(), 'e');
    QCOMPARE(s.form->ListView1->topLevelItemCount(), 1);
    QVERIFY(s.form->windowTitle().contains(QStringLiteral("e:")));

    // Write still goes to e:, the drive the rows were read from.
    s.form->WriteButton->click();
    QCOMPARE(slurp(s.fx.player() / "H2.PL"), std::string("1\nTRACK001.MP3\n"));
    QCOMPARE(slurp(s.fx.other() / "H2.PL"), std::string("0\n"));

    s.form->DriveComboBox1->setCurrentIndex(d);
    Q_EMIT s.form->DriveComboBox1->activated(d);
    // After the Write nothing is unwritten, so the switch asks nothing.
    QCOMPARE(s.fx.questions.size(), std::size_t{1});  // nothing unwritten: no question
    QCOMPARE(s.form->LoadedDrive().letter, 'd');
    QCOMPARE(s.form->ListView1->topLevelItemCount(), 0);
    s.form->ListView1->setFocus();
    // With the focus on d:'s empty list, Kill removes nothing, and e:'s index is unchanged.
    s.form->Kill1->trigger();
    QCOMPARE(slurp(s.fx.player() / "H2.PL"), std::string("1\nTRACK001.MP3\n"));
  }

  // A track in MUSIC that the index leaves out, together with a leftover temporary file, is
  // reported in one question. Answered no, both stay as they are. Answered yes, the track is added
  // to the index and the temporary file is deleted.
  void checkDriveRepairsOnlyWhenTheUserAgrees() {
    Setup s;
    fs::create_directories(s.fx.player() / "MUSIC");
    fs::copy_file(fixture("cbr128.mp3"), s.fx.player() / "MUSIC" / "TRACK001.MP3");
    std::ofstream(s.fx.player() / "MUSIC" / ".TRACK002.MP3.tmp-abcdef") << "partial";
    std::ofstream(s.fx.player() / "H2.PL", std::ios::binary) << "0\n";
    s.form->Reflesh1->trigger();
    s.fx.answer = false;
    s.form->CheckDrive1->trigger();
    QCOMPARE(s.fx.questions.size(), std::size_t{1});
    QVERIFY(s.fx.questions[0].contains(QStringLiteral("TRACK001.MP3")));
    QCOMPARE(slurp(s.fx.player() / "H2.PL"), std::string("0\n"));
    QVERIFY(fs::exists(s.fx.player() / "MUSIC" / ".TRACK002.MP3.tmp-abcdef"));
    s.fx.answer = true;
    s.form->CheckDrive1->trigger();
    QCOMPARE(slurp(s.fx.player() / "H2.PL"), std::string("1\nTRACK001.MP3\n"));
    QVERIFY(!fs::exists(s.fx.player() / "MUSIC" / ".TRACK002.MP3.tmp-abcdef"));
    QCOMPARE(captions(s.form->ListView1), QStringList{QStringLiteral("TRACK001.MP3")});
  }

  void unreadableIndexIsShownAndNothingIsWritten() {
    Setup s;
    // A directory in place of the index makes it unreadable, and reading the drive reports this in
    // one message.
    fs::create_directories(s.fx.player() / "H2.PL");
    s.form->Reflesh1->trigger();
    QCOMPARE(s.fx.messages.size(), std::size_t{1});
    QVERIFY(s.fx.messages[0].contains(QStringLiteral("H2.PL")));
    QVERIFY(dropFiles(s.form->GroupBox1, {s.a}));
    // Write then refuses with a second message. It creates no MUSIC folder and leaves the
    // directory in place.
    s.form->WriteButton->click();
    QCOMPARE(s.fx.messages.size(), std::size_t{2});
    QVERIFY(!fs::exists(s.fx.player() / "MUSIC"));
    QVERIFY(fs::is_directory(s.fx.player() / "H2.PL"));
  }

  // A track already gone counts as deleted; one that cannot be deleted stays and is named.
  void killOfMissingAndProtectedTracks() {
    Setup s;
    fs::create_directories(s.fx.player() / "MUSIC");
    fs::copy_file(fixture("cbr128.mp3"), s.fx.player() / "MUSIC" / "TRACK002.MP3");
    // Only the owner may read TRACK002.MP3. This is the track that must stay and be named.
    fs::permissions(s.fx.player() / "MUSIC" / "TRACK002.MP3", fs::perms::owner_read);
    // TRACK009.MP3 is in the index but not in MUSIC, so Kill counts it as deleted and drops it
    // from the index.
    std::ofstream(s.fx.player() / "H2.PL", std::ios::binary) << "2\nTRACK009.MP3\nTRACK002.MP3\n";
    s.form->Reflesh1->trigger();
    s.form->ListView1->setFocus();
    s.form->ListView1->selectAll();
    s.form->Kill1->trigger();
    QCOMPARE(captions(s.form->ListView1), QStringList{QStringLiteral("TRACK002.MP3")});
    QCOMPARE(slurp(s.fx.player() / "H2.PL"), std::string("1\nTRACK002.MP3\n"));
    QCOMPARE(s.fx.messages.size(), std::size_t{1});
    QVERIFY(s.fx.messages[0].contains(QStringLiteral("TRACK002.MP3")));
  }

  // Every name in the index points outside MUSIC. Reading the drive still lists all four rows, but
  // Play opens nothing, and neither Kill nor Write touches the files outside.
  void hostileDriveTouchesNothingOutside() {
    Setup s;
    const fs::path victim = s.fx.root() / "victim.mp3";
    fs::copy_file(fixture("cbr128.mp3"), victim);
    fs::create_directories(s.fx.player() / "MUSIC");
    // The blank lines between names do not become rows, so exactly four rows are listed.
    std::ofstream(s.fx.player() / "H2.PL", std::ios::binary)
        << "4\n..\\..\\victim.mp3\n\n../../victim.mp3\n\n/etc/passwd\n\n..\n\n";
    s.form->Reflesh1->trigger();
    QCOMPARE(s.form->ListView1->topLevelItemCount(), 4);
    s.form->ListView1->setFocus();
    s.form->ListView1->selectAll();
    s.form->Play1->trigger();
    // If a URL was caught, the failure output shows the first one.
    QVERIFY2(catcher.urls.isEmpty(), qPrintable(catcher.urls.value(0).toString()));
    s.form->Kill1->trigger();
    s.form->WriteButton->click();
    QVERIFY(fs::exists(victim));
    QCOMPARE(slurp(victim), slurp(fixture("cbr128.mp3")));
    QVERIFY(fs::exists("/etc/passwd"));
  }

 private:
  UrlCatcher catcher;
};

QTEST_MAIN(TestWindowTracks)
#include "test_window_tracks.moc"
