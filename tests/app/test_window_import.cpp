// Lists of the PC dropped on the playlist panel: each becomes a playlist, with one message.
#include <QListWidget>
#include <QtTest>

#include "app/listview.h"
#include "tests/app/formfixture.h"

namespace fs = std::filesystem;

class TestWindowImport : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void droppedListsBecomePlaylists() {
    FormFixture fx;
    fx.emptyPlayerOnE();
    const fs::path pc = fx.root() / "pc";
    fs::create_directories(pc);
    fs::copy_file(fixture("cbr128.mp3"), pc / "a.mp3");
    fs::copy_file(fixture("abr96.mp3"), pc / "b.mp3");  // other audio than a.mp3
    std::ofstream(pc / "Road trip.m3u8", std::ios::binary) << "a.mp3\ngone.mp3\nb.mp3\n";
    std::ofstream(pc / "evening.pls", std::ios::binary) << "[playlist]\nFile1=b.mp3\n";
    TMainForm form(fx.env());
    form.show();

    // A track dropped here is no list: nothing happens but a hint.
    QVERIFY(dropFiles(form.PlayListListBox, {pc / "a.mp3"}));
    QVERIFY(fx.messages.empty());
    QCOMPARE(ops::rowCount(*form.Work, ops::List::Tracks), std::size_t{0});

    QVERIFY(dropFiles(form.PlayListListBox, {pc / "Road trip.m3u8"}));
    QCOMPARE(fx.messages.size(), std::size_t{1});
    QVERIFY2(fx.messages[0].startsWith(
                 QStringLiteral("Playlist 1 \"Road trip\": 2 tracks, 2 written, 0 already")),
             qPrintable(fx.messages[0]));
    QVERIFY2(fx.messages[0].contains(QString::fromStdString((pc / "gone.mp3").string())),
             qPrintable(fx.messages[0]));
    QCOMPARE(slurp(fx.player() / "PLAYLIST" / "LIST001.PL"),
             std::string("2\nTRACK001.MP3\nTRACK002.MP3\n"));
    QCOMPARE(form.PlayListListBox->count(), 1);
    QCOMPARE(form.ListView2->topLevelItemCount(), 2);
    QCOMPARE(ops::rowCount(*form.Work, ops::List::Tracks), std::size_t{2});

    // On the playlist view too; the track the player holds is listed, not copied again.
    QVERIFY(dropFiles(form.ListView2->viewport(), {pc / "evening.pls"}));
    QCOMPARE(fx.messages.size(), std::size_t{2});
    QVERIFY2(fx.messages[1].startsWith(
                 QStringLiteral("Playlist 2 \"evening\": 1 track, 0 written, 1 already")),
             qPrintable(fx.messages[1]));
    QCOMPARE(slurp(fx.player() / "PLAYLIST" / "LIST002.PL"), std::string("1\nTRACK002.MP3\n"));
    QCOMPARE(form.PlayListListBox->count(), 2);
    QCOMPARE(slurp(fx.player() / "H2.PL"), std::string("2\nTRACK001.MP3\nTRACK002.MP3\n"));
  }
};

QTEST_MAIN(TestWindowImport)
#include "test_window_import.moc"
