// The window keeps the user's work: it asks before deleting or dropping
// unwritten changes, says plainly what failed, and offers the ways to add,
// find and order tracks.
#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <stdexcept>

#include "app/listview.h"
#include "tests/app/formfixture.h"

namespace fs = std::filesystem;

class TestWindowTrust : public QObject {
  Q_OBJECT

  // A window on drive e:, which holds three tagged tracks; PC files in pc/.
  struct Setup {
    FormFixture fx;
    std::unique_ptr<TMainForm> form;

    explicit Setup(const char* extraSettings = "") {
      fx.realSpace = true;
      const std::pair<const char*, const char*> stored[] = {
          {"TRACK001.MP3", "id3v23_utf16.mp3"},  // 日本語 Title
          {"TRACK002.MP3", "id3v1_only.mp3"},    // V1 Title
          {"TRACK003.MP3", "id3v22_latin1.mp3"}  // Latin Title
      };
      fs::create_directories(fx.player() / "MUSIC");
      for (const auto& [name, source] : stored)
        fs::copy_file(fixture(source), fx.player() / "MUSIC" / name);
      std::ofstream(fx.player() / "H2.PL", std::ios::binary)
          << "3\nTRACK001.MP3\nTRACK002.MP3\nTRACK003.MP3\n";
      fs::create_directories(fx.root() / "pc" / "album" / "cd2");
      // Audio of its own: the stored tracks share cbr128.mp3's.
      fs::copy_file(fixture("abr96.mp3"), fx.root() / "pc" / "album" / "b.mp3");
      fs::copy_file(fixture("vbr_xing.mp3"), fx.root() / "pc" / "album" / "cd2" / "a.mp3");
      fx.writeSettings(std::string("[Drive]\r\nDrive=e\r\n") + extraSettings);
      form = fx.form();
      form->show();
    }
    fs::path pc(const char* name) const { return fx.root() / "pc" / name; }
    std::string index() const { return slurp(fx.player() / "H2.PL"); }
    void select(std::initializer_list<int> rows) const {
      form->ListView1->setFocus();
      form->ListView1->clearSelection();
      for (int row : rows) form->ListView1->topLevelItem(row)->setSelected(true);
    }
  };

  static QStringList captions(const TListView* view) {
    QStringList out;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
      if (!view->topLevelItem(i)->isHidden()) out.append(view->topLevelItem(i)->text(0));
    }
    return out;
  }

 private Q_SLOTS:
  void killAsksAndRemembersDontAskAgain() {
    Setup s;
    s.select({1});
    s.fx.answer = false;
    s.form->Kill1->trigger();
    QCOMPARE(s.fx.questions.size(), std::size_t{1});
    QVERIFY(s.fx.questions[0].contains(QStringLiteral("V1 Title")));
    QCOMPARE(s.index(), std::string("3\nTRACK001.MP3\nTRACK002.MP3\nTRACK003.MP3\n"));

    s.fx.answer = true;
    s.fx.dontAskAgain = true;
    s.form->Kill1->trigger();
    QCOMPARE(s.index(), std::string("2\nTRACK001.MP3\nTRACK003.MP3\n"));
    // The selection moves to the row after the deleted one.
    QVERIFY(s.form->ListView1->topLevelItem(1)->isSelected());
    s.form->Kill1->trigger();
    QCOMPARE(s.fx.questions.size(), std::size_t{2});  // not asked again
    QCOMPARE(s.index(), std::string("1\nTRACK001.MP3\n"));
    QVERIFY(s.form->FormClose());
    QVERIFY(s.fx.readSettings().find("ConfirmDelete=0\r\n") != std::string::npos);
  }

  void unwrittenWorkIsMarkedAndKept() {
    Setup s;
    QVERIFY(!s.form->windowTitle().startsWith(QLatin1Char('*')));
    QVERIFY(s.form->windowTitle().contains(QStringLiteral("e:")));
    QVERIFY(dropFiles(s.form->GroupBox1, {s.pc("album/b.mp3")}));
    QVERIFY(s.form->windowTitle().startsWith(QLatin1Char('*')));
    QVERIFY(s.form->WriteButton->font().bold());

    s.fx.choice = 2;  // Cancel: F5 and close keep everything
    s.form->Reflesh1->trigger();
    QCOMPARE(s.form->ListView1->topLevelItemCount(), 4);
    QVERIFY(!s.form->close());
    QVERIFY(s.form->isVisible());

    s.fx.choice = 0;  // Write, then reload
    s.form->Reflesh1->trigger();
    QCOMPARE(s.index(), std::string("4\nTRACK001.MP3\nTRACK002.MP3\nTRACK003.MP3\nTRACK004.MP3\n"));
    QVERIFY(!s.form->windowTitle().startsWith(QLatin1Char('*')));

    s.select({0});
    s.form->DOWN1->trigger();  // a changed order is unwritten work too
    QVERIFY(s.form->windowTitle().startsWith(QLatin1Char('*')));
    s.fx.choice = 1;  // Discard
    s.form->Reflesh1->trigger();
    QCOMPARE(captions(s.form->ListView1).first(), QStringLiteral("TRACK001.MP3"));
    QCOMPARE(s.fx.questions.size(), std::size_t{4});  // F5, close, F5, F5
  }

  void failuresInOneSummary() {
    Setup s;
    // Two recordings the player does not hold.
    fs::copy_file(fixture("abr96.mp3"), s.pc("one.mp3"));
    fs::copy_file(fixture("crc_copyright.mp3"), s.pc("two.mp3"));
    QVERIFY(dropFiles(s.form->GroupBox1, {s.pc("one.mp3"), s.pc("two.mp3")}));
    fs::remove(s.pc("one.mp3"));
    fs::remove(s.pc("two.mp3"));
    s.form->WriteButton->click();
    QCOMPARE(s.fx.messages.size(), std::size_t{1});
    const QStringList lines = s.fx.messages[0].split(QLatin1Char('\n'));
    QCOMPARE(lines[0], QStringLiteral("2 of 2 tracks were not written: the file no longer exists"));
    QVERIFY(lines[1].contains(QStringLiteral("one.mp3")));
  }

  void sortIsWrittenWithTheIndex() {
    Setup s;
    QAction* byTitle = s.form->SortBy1->actions().at(4);  // Title
    QVERIFY(byTitle->text().contains(QStringLiteral("Title")));
    byTitle->trigger();
    s.form->WriteButton->click();
    QCOMPARE(s.index(), std::string("3\nTRACK003.MP3\nTRACK002.MP3\nTRACK001.MP3\n"));
  }

  void filterShowsMatchesAndKillTakesOnlyThem() {
    Setup s;
    s.form->FilterEdit->setText(QStringLiteral("title"));
    QCOMPARE(captions(s.form->ListView1).size(), 3);
    s.form->FilterEdit->setText(QStringLiteral("latin"));
    QCOMPARE(captions(s.form->ListView1), QStringList{QStringLiteral("TRACK003.MP3")});
    s.form->ListView1->setFocus();
    s.form->ListView1->selectAll();
    s.form->Kill1->trigger();
    QCOMPARE(s.index(), std::string("2\nTRACK001.MP3\nTRACK002.MP3\n"));
    s.form->FilterEdit->clear();
    QCOMPARE(captions(s.form->ListView1).size(), 2);
  }

  void addFilesAndFolderTakeTheDropsRoad() {
    Setup s;
    fs::path list = s.pc("list.m3u");
    std::ofstream(list, std::ios::binary) << "album/b.mp3\n";
    TMainFormEnv env = s.fx.env();
    bool folder = false;
    env.pickFiles = [&](bool wantFolder) {
      folder = wantFolder;
      return QStringList{QString::fromStdString((wantFolder ? s.pc("album") : list).string())};
    };
    TMainForm form(env);
    form.CopyDuplicates1->setChecked(true);  // the folder holds b.mp3 again
    form.AddFiles1->trigger();
    QVERIFY(!folder);
    QCOMPARE(captions(form.ListView1).last(), QStringLiteral("b.mp3"));
    form.AddFolder1->trigger();
    QVERIFY(folder);
    // In name order, below the folder too.
    QCOMPARE(captions(form.ListView1).mid(4),
             (QStringList{QStringLiteral("b.mp3"), QStringLiteral("a.mp3")}));
  }

  void altLetterOfADisabledButtonTypesNothing() {
    Setup s;
    QVERIFY(!s.form->ReplaceListButton->isEnabled());
    s.form->ListNameEdit->setFocus();
    QTest::keyClick(s.form->ListNameEdit, Qt::Key_R, Qt::AltModifier);
    QCOMPARE(s.form->ListNameEdit->text(), QString());
    QTest::keyClick(s.form->ListNameEdit, Qt::Key_R);
    QCOMPARE(s.form->ListNameEdit->text(), QStringLiteral("r"));
  }

  // UnicodeTags on (the default) shows a UTF-8 tag in full; off reads as before and is kept.
  void unicodeTagsFromTheModeMenuAndTheSettings() {
    Setup s;
    fs::copy_file(fixture("id3v24_utf8.mp3"), s.fx.player() / "MUSIC" / "TRACK004.MP3");
    std::ofstream(s.fx.player() / "H2.PL", std::ios::binary) << "1\nTRACK004.MP3\n";
    QVERIFY(s.form->UnicodeTags1->isChecked());
    s.form->Reflesh1->trigger();
    QCOMPARE(s.form->ListView1->topLevelItem(0)->text(1),
             QStringLiteral("Caf\u00e9 D\u00e9j\u00e0 Vu"));
    s.form->UnicodeTags1->trigger();
    QVERIFY(!s.form->UnicodeTags1->isChecked());
    QCOMPARE(s.form->ListView1->topLevelItem(0)->text(1), QString());
    QVERIFY(s.form->FormClose());
    QVERIFY(s.fx.readSettings().find("UnicodeTags=0\r\n") != std::string::npos);
  }

  // A reload runs off the window's thread on a copy of the lists: meanwhile the window
  // takes no drop, click or key, and afterwards it takes them again.
  void noInputReachesTheWindowWhileWorkRuns() {
    Setup s;
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    bool dropped = true;
    // Posted before F5: it runs inside the wait for the reload.
    QTimer::singleShot(0, s.form.get(), [&] {
      dropped = dropFiles(s.form->GroupBox1, {s.pc("album/b.mp3")});
      QTest::mouseClick(s.form->WritePlaylistButton, Qt::LeftButton);  // would enable UP
      QTest::keyClicks(s.form->FilterEdit, QStringLiteral("latin"));
      s.form->ListView1->setFocus();
      QTest::keyClick(s.form->ListView1, Qt::Key_Delete);  // Kill, which asks first
    });
    s.form->Reflesh1->trigger();
    QVERIFY(!dropped);
    QVERIFY(!s.form->UpButton->isEnabled());
    QCOMPARE(s.form->FilterEdit->text(), QString());
    QVERIFY(s.fx.questions.empty());
    QCOMPARE(captions(s.form->ListView1).size(), 3);

    QVERIFY(dropFiles(s.form->GroupBox1, {s.pc("album/b.mp3")}));
    QTest::mouseClick(s.form->WritePlaylistButton, Qt::LeftButton);
    QVERIFY(s.form->UpButton->isEnabled());
  }

  // Closing while a reload runs would start the close's own work (a write,
  // when asked) inside it: the close waits for the work instead.
  void closeIsRefusedWhileWorkRuns() {
    Setup s;
    QVERIFY(QTest::qWaitForWindowExposed(s.form.get()));
    std::atomic<bool> tried{false};
    bool closed = true;
    s.fx.onDiskSpace = [&] {
      while (QThread::currentThread() != qApp->thread() && !tried) QThread::msleep(5);
    };
    QTimer::singleShot(0, s.form.get(), [&] {
      closed = s.form->close();
      tried = true;
    });
    s.form->Reflesh1->trigger();
    s.fx.onDiskSpace = {};
    QVERIFY(tried);
    QVERIFY(!closed);
    QVERIFY(s.form->isVisible());
    QVERIFY(s.form->close());
  }

  // An exception on the worker ends the work with a message, not the program,
  // and the lists stay as they were.
  void anExceptionOnTheWorkerIsReportedAndTheListsKept() {
    Setup s;
    QVERIFY(dropFiles(s.form->GroupBox1, {s.pc("album/b.mp3")}));
    s.fx.onDiskSpace = [] {
      if (QThread::currentThread() != qApp->thread())
        throw std::runtime_error("the disk space query broke");
    };
    s.fx.choice = 1;  // F5 drops the unwritten row, but the reload fails
    s.form->Reflesh1->trigger();
    s.fx.onDiskSpace = {};
    QCOMPARE(s.fx.messages.size(), std::size_t{1});
    QVERIFY2(s.fx.messages[0].startsWith(QStringLiteral(
                 "Reading the drive stopped on an internal error: the disk space query broke.")),
             qPrintable(s.fx.messages[0]));
    QCOMPARE(captions(s.form->ListView1).size(), 4);
    s.form->WriteButton->click();
    QCOMPARE(s.index(), std::string("4\nTRACK001.MP3\nTRACK002.MP3\nTRACK003.MP3\nTRACK004.MP3\n"));
  }

  void focusStartsInTheTrackList() {
    Setup s;
    QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
    QCOMPARE(s.form->focusWidget(), static_cast<QWidget*>(s.form->ListView1));
  }

  void newPlaylistIsShownAndAClickOnItShowsIt() {
    Setup s;
    s.form->ListNameEdit->setText(QStringLiteral("Mix"));
    s.form->NewListButton->click();
    QCOMPARE(ops::shownPlaylist(*s.form->Work), 0);
    QVERIFY(s.form->UpButton->isEnabled());
    s.select({0});
    QTest::mouseClick(
        s.form->PlayListListBox->viewport(), Qt::LeftButton, {},
        s.form->PlayListListBox->visualItemRect(s.form->PlayListListBox->item(0)).center());
    QCOMPARE(ops::shownPlaylist(*s.form->Work), 0);
  }

  void everyButtonStaysVisibleAtSmallAndLargeSizes() {
    Setup s;
    for (const QSize size : {QSize(800, 500), QSize(1600, 1000)}) {
      s.form->resize(size);
      QCoreApplication::processEvents();
      for (QPushButton* b : s.form->findChildren<QPushButton*>()) {
        if (!b->isVisibleTo(s.form.get())) continue;
        const QRect inWindow(b->mapTo(s.form.get(), QPoint(0, 0)), b->size());
        QVERIFY2(s.form->rect().contains(inWindow) && b->width() >= b->minimumSizeHint().width(),
                 qPrintable(b->text()));
      }
    }
  }
};

QTEST_MAIN(TestWindowTrust)
#include "test_window_trust.moc"
