// Edit > Eject: asks before unwritten work is dropped, and after the eject the
// window lets go of the drive's lists. The system bus is a socket that does
// not exist, so nothing here ever reaches the machine's own bus.
#include <QAction>
#include <QComboBox>
#include <QStatusBar>
#include <QtTest>

#include "app/listview.h"
#include "ops/eject.h"
#include "tests/app/formfixture.h"

namespace fs = std::filesystem;

class TestWindowEject : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    qputenv("DBUS_SYSTEM_BUS_ADDRESS",
            QByteArray("unix:path=") +
                QFile::encodeName(QDir(busDir.path()).filePath(QStringLiteral("none"))));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  void asksThenLetsGoOfTheLists() {
    FormFixture fx;
    fs::create_directories(fx.player() / "MUSIC");
    fs::copy_file(fixture("cbr128.mp3"), fx.player() / "MUSIC" / "TRACK001.MP3");
    std::ofstream(fx.player() / "H2.PL", std::ios::binary) << "1\nTRACK001.MP3\n";
    fx.writeSettings("[Drive]\r\nDrive=e\r\n");
    const auto form = fx.form();
    form->show();
    QVERIFY(ops::isLoaded(*form->Work));
    form->AddPendingTrack(fixture("vbr_xing.mp3").string());
    QCOMPARE(form->ListView1->topLevelItemCount(), 2);

    fx.answer = false;
    form->Eject1->trigger();
    QCOMPARE(fx.questions.size(), std::size_t{1});
    QVERIFY(ops::isLoaded(*form->Work));
    QCOMPARE(form->ListView1->topLevelItemCount(), 2);

    fx.answer = true;
    form->Eject1->trigger();
    QCOMPARE(fx.questions.size(), std::size_t{2});
    QVERIFY(!ops::isLoaded(*form->Work));
    QCOMPARE(form->ListView1->topLevelItemCount(), 0);
    QVERIFY(form->StatusBar1->currentMessage().startsWith(QString::fromUtf8(ops::kEjectFlushed)));
    // Said in a box too: the status bar's own label hides passing messages.
    QCOMPARE(fx.messages.size(), std::size_t{1});
    QVERIFY(fx.messages[0].startsWith(QString::fromUtf8(ops::kEjectFlushed)));
    // Nothing is chosen now, and what needs a drive waits for one.
    QCOMPARE(form->DriveComboBox1->currentIndex(), -1);
    for (QAction* needsDrive : {form->Eject1, form->CheckDrive1, form->ExportTracks1, form->Sync1})
      QVERIFY2(!needsDrive->isEnabled(), qPrintable(needsDrive->text()));
  }

 private:
  QTemporaryDir busDir;
};

QTEST_MAIN(TestWindowEject)
#include "test_window_eject.moc"
