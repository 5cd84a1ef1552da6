// Players plugged in and pulled out while the window runs, and files given on the command line.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <memory>

#include "app/listview.h"
#include "app/mountwatcher.h"
#include "tests/app/formfixture.h"

namespace fs = std::filesystem;

class TestWindowPlayers : public QObject {
  Q_OBJECT

  // A window whose drive table the test changes, as mounts would.
  struct Setup {
    FormFixture fx;
    std::shared_ptr<std::vector<ops::DriveEntry>> mounted =
        std::make_shared<std::vector<ops::DriveEntry>>();
    std::unique_ptr<TMainForm> form;

    explicit Setup(const char* settings = "") {
      fx.writeSettings(settings);
      *mounted = {{'d', fx.other(), "OTHER"}};
      TMainFormEnv env = fx.env();
      env.driveTable = [table = mounted] { return *table; };
      form = std::make_unique<TMainForm>(env);
    }
    // A player's folder with a layout, in the table under letter.
    void plug(char letter, const char* name) {
      const fs::path folder = fx.root() / name;
      fs::create_directories(folder / "MUSIC");
      mounted->push_back({letter, folder, name});
      form->MountsChanged();
    }
    void pull(char letter) {
      std::erase_if(*mounted, [letter](const ops::DriveEntry& e) { return e.letter == letter; });
      form->MountsChanged();
    }
    [[nodiscard]] bool offered() const { return !form->PlayerPanel->isHidden(); }
  };

 private Q_SLOTS:
  void offerFollowsPlugAndPull();
  void loadFromOffer();
  void noOfferOnceADriveIsRead();
  void removedDriveIsSaid();
  void commandLineFilesArePending();
  void commandLineListsAreImported();
  void watcherSeesMounts();
};

void TestWindowPlayers::offerFollowsPlugAndPull() {
  Setup s;
  QCOMPARE(s.form->DriveComboBox1->count(), 1);
  QVERIFY(!s.offered());
  s.plug('e', "PLAYER");
  QCOMPARE(s.form->DriveComboBox1->count(), 2);
  QCOMPARE(s.form->DriveComboBox1->itemText(1), QStringLiteral("e: [PLAYER]"));
  QCOMPARE(s.form->DriveComboBox1->currentIndex(), -1);  // nothing chosen for the user
  QVERIFY(s.offered());
  QCOMPARE(s.form->PlayerLabel->text(), QStringLiteral("Player PLAYER (e:) plugged in"));
  s.pull('e');
  QCOMPARE(s.form->DriveComboBox1->count(), 1);
  QVERIFY(!s.offered());
  // Two at once: the user chooses in the drive box.
  fs::create_directories(s.fx.root() / "A" / "MUSIC");
  s.mounted->push_back({'f', s.fx.root() / "A", "A"});
  s.plug('g', "B");
  QVERIFY(!s.offered());
  // A volume without a layout is offered in the box, not as a player.
  s.mounted->push_back({'h', s.fx.root() / "bin", "STICK"});
  s.form->MountsChanged();
  QCOMPARE(s.form->DriveComboBox1->count(), 4);
  QVERIFY(!s.offered());
}

void TestWindowPlayers::loadFromOffer() {
  Setup s;
  s.form->SetDriveBoxDrive('d');  // chosen but not read: the offer is still made
  s.plug('e', "PLAYER");
  QVERIFY(s.offered());
  QCOMPARE(s.form->DriveBoxDrive(), 'd');
  s.form->LoadPlayerButton->click();
  QCOMPARE(s.form->DriveBoxDrive(), 'e');
  QCOMPARE(s.form->DriveComboBox1->currentText(), QStringLiteral("e: [PLAYER]"));
  QCOMPARE(s.form->LoadedDrive().letter, 'e');
  QVERIFY(!s.offered());
}

void TestWindowPlayers::noOfferOnceADriveIsRead() {
  Setup s("[Drive]\r\nDrive=d\r\n");
  QVERIFY(s.form->LoadedDrive().valid());
  s.plug('e', "PLAYER");
  QVERIFY(!s.offered());
  QCOMPARE(s.form->DriveBoxDrive(), 'd');
  QCOMPARE(s.form->DriveComboBox1->currentText(), QStringLiteral("d: [OTHER]"));
}

void TestWindowPlayers::removedDriveIsSaid() {
  Setup s;
  s.plug('e', "PLAYER");
  s.form->LoadPlayerButton->click();
  QVERIFY(!s.form->StatusLabel->text().contains(QStringLiteral("removed")));
  // Another folder where the player was mounted: what a pulled drive leaves.
  const fs::path folder = s.fx.root() / "PLAYER";
  fs::rename(folder, s.fx.root() / "PLAYER.away");
  fs::create_directory(folder);
  s.form->MountsChanged();
  QVERIFY2(s.form->StatusLabel->text().contains(QStringLiteral("e: [PLAYER] was removed")),
           qPrintable(s.form->StatusLabel->text()));
  QCOMPARE(s.form->DriveBoxDrive(), 'e');
  QVERIFY(s.fx.messages.empty());
  // Reading it again reads what is there now.
  s.form->Reflesh1Click();
  QVERIFY(!s.form->StatusLabel->text().contains(QStringLiteral("removed")));
}

void TestWindowPlayers::commandLineFilesArePending() {
  FormFixture fx;
  fx.writeSettings("[Drive]\r\nDrive=e\r\n");
  const fs::path pc = fx.root() / "pc";
  fs::create_directories(pc / "sub");
  fs::copy_file(fixture("both_tags.mp3"), pc / "first.mp3");
  fs::copy_file(fixture("abr96.mp3"), pc / "sub" / "second.mp3");  // other audio than first
  std::ofstream(pc / "list.m3u", std::ios::binary) << "sub/second.mp3\n";
  std::ofstream(pc / "notes.mp3", std::ios::binary) << "not audio";
  TMainFormEnv env = fx.env();
  for (const char* name : {"first.mp3", "list.m3u", "notes.mp3"})
    env.openFiles.append(QString::fromStdString((pc / name).string()));
  TMainForm form(env);
  QCOMPARE(form.LoadedDrive().letter, 'e');
  const ops::Rows rows = trackRows(form);
  QCOMPARE(rows.size(), 2u);
  for (const ops::Row& row : rows) QVERIFY(row.pending);
  QCOMPARE(rows[1].caption, (pc / "sub" / "second.mp3").string());
  QCOMPARE(form.ListView1->topLevelItemCount(), 2);
  // The refusal is said once, as for a drop.
  QCOMPARE(fx.messages.size(), 1u);
  QVERIFY(fx.messages[0].contains(QStringLiteral("notes.mp3")));
}

void TestWindowPlayers::commandLineListsAreImported() {
  FormFixture fx;
  fx.emptyPlayerOnE();
  const fs::path pc = fx.root() / "pc";
  fs::create_directories(pc);
  fs::copy_file(fixture("both_tags.mp3"), pc / "listed.mp3");
  fs::copy_file(fixture("abr96.mp3"), pc / "loose.mp3");  // other audio than listed.mp3
  std::ofstream(pc / "Evening.pls", std::ios::binary) << "[playlist]\nFile1=listed.mp3\n";
  TMainFormEnv env = fx.env();
  for (const char* name : {"loose.mp3", "Evening.pls"})
    env.openFiles.append(QString::fromStdString((pc / name).string()));
  TMainForm form(env);
  // The list becomes a playlist as when dropped on the playlists, the track a pending row after it.
  QTRY_COMPARE(form.PlayListListBox->count(), 1);
  QCOMPARE(form.PlayListListBox->item(0)->text(), QStringLiteral("Evening"));
  QCOMPARE(slurp(fx.player() / "PLAYLIST" / "LIST001.PL"), std::string("1\nTRACK001.MP3\n"));
  QTRY_COMPARE(trackRows(form).size(), 2u);
  QVERIFY(trackRows(form)[1].pending);
  QCOMPARE(trackRows(form)[1].caption, (pc / "loose.mp3").string());
}

void TestWindowPlayers::watcherSeesMounts() {
  // A mount namespace of the test's own, so the host's table is left alone.
  if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    QSKIP("mounting is not permitted here");
  QTemporaryDir dir;
  TMountWatcher watcher;
  int changes = 0;
  watcher.OnChange = [&changes] { ++changes; };
  const QByteArray point = dir.path().toLocal8Bit();
  if (::mount("trackdeck-test", point.constData(), "tmpfs", 0, "size=64k") != 0)
    QSKIP("mounting is not permitted here");
  // A second change at once, as a desktop's remount after the plug-in.
  QCOMPARE(::mount(nullptr, point.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  QTRY_COMPARE(changes, 1);
  QCOMPARE(::umount(point.constData()), 0);
  QTRY_COMPARE(changes, 2);
}

QTEST_MAIN(TestWindowPlayers)
#include "test_window_players.moc"
