// A file of another format dropped on the window: shown as to be converted,
// written as an MP3.
#include <QDesktopServices>
#include <QGroupBox>
#include <QPushButton>
#include <QtTest>

#include "app/listview.h"
#include "metadata/mpegaudio.h"
#include "tests/app/formfixture.h"
#include "tests/support/scopedtmpdir.h"

namespace fs = std::filesystem;

// Registered in init as the handler for file URLs, so anything the form opens as a file during a
// test lands on this empty slot instead of the desktop.
class UrlSink : public QObject {
  Q_OBJECT

 public Q_SLOTS:
  void open(const QUrl&) {}
};

class TestWindowConvert : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open"); }
  void cleanup() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

  // A FLAC dropped on the ALL box is shown with an estimated size ending in " (to be converted)",
  // then written: the row becomes TRACK001.MP3 with its real size, H2.PL lists it, the file reads
  // as Layer III and the tmp folder is left empty.
  void dropAFlacAndWriteIt() {
    FormFixture fx;
    fx.writeSettings("[Drive]\r\nDrive=e\r\n");
    const testsupport::ScopedTmpdir tmp(fx.root() / "tmp");
    fs::create_directories(fx.root() / "pc");
    const fs::path flac = fx.root() / "pc" / "tone.flac";
    fs::copy_file(fixture("tone_flac_s44_cover.flac"), flac);
    TMainForm form(fx.env());
    form.show();

    QVERIFY(dropFiles(form.GroupBox1, {flac}));
    QCOMPARE(form.ListView1->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = form.ListView1->topLevelItem(0);
    QCOMPARE(row->text(0), QStringLiteral("tone.flac"));
    // Sub-item columns sit one to the right because column 0 holds the file name.
    const QString size = row->text(ops::kFileSize + 1);
    QVERIFY2(
        size.startsWith(QLatin1Char('~')) && size.endsWith(QStringLiteral(" (to be converted)")),
        qPrintable(size));
    QCOMPARE(row->text(ops::kTitle + 1), QStringLiteral("日本語のタイトル"));

    form.WriteButton->click();
    QVERIFY2(fx.messages.empty(), qPrintable(fx.messages.empty() ? QString() : fx.messages[0]));
    row = form.ListView1->topLevelItem(0);
    QCOMPARE(row->text(0), QStringLiteral("TRACK001.MP3"));
    QCOMPARE(row->text(ops::kFileSize + 1),
             QString::number(fs::file_size(fx.player() / "MUSIC" / "TRACK001.MP3")));
    QCOMPARE(slurp(fx.player() / "H2.PL"), std::string("1\nTRACK001.MP3\n"));
    metadata::TMPEGaudio audio;
    QVERIFY(audio.ReadFromFile(fx.player() / "MUSIC" / "TRACK001.MP3"));
    QVERIFY(audio.FGetValid());
    QCOMPARE(audio.FGetLayer(), std::string("Layer III"));
    QVERIFY(tmp.empty());
  }

 private:
  UrlSink sink;
};

QTEST_MAIN(TestWindowConvert)
#include "test_window_convert.moc"
