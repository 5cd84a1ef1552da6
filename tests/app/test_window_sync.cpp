// File > Sync: sources chosen per player, the plan shown, Apply writing tracks and a list's
// playlist.
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <deque>

#include "app/syncdialog.h"
#include "tests/app/formfixture.h"

namespace fs = std::filesystem;

// Drives File > Sync through TMainForm and its TSyncDialog, with the fixture standing in for the
// user's answers and recording every message and question. The first test takes one dialog through
// choosing sources, a plan that writes nothing, an Apply that first asks about a pending track, a
// repeated Apply that changes nothing, and finally a removal that happens only with the box
// checked and the question answered yes. The second test shows that sources are remembered per
// drive letter and come back when that drive is chosen again. Both tests point env.syncMemory at a
// file under the fixture root, so remembered sources stay in the test's folder.
class TestWindowSync : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void planThenApplyThenNothingChanges() {
    FormFixture fx;
    fx.emptyPlayerOnE();
    const fs::path album = fx.root() / "pc" / "album";
    fs::create_directories(album);
    fs::copy_file(fixture("cbr128.mp3"), album / "a.mp3");
    fs::copy_file(fixture("abr96.mp3"), album / "b.mp3");  // other audio than a.mp3
    const fs::path list = fx.root() / "pc" / "mix.m3u8";
    std::ofstream(list, std::ios::binary) << "album/b.mp3\nalbum/a.mp3\n";
    const fs::path loose = fx.root() / "pc" / "loose.mp3";
    fs::copy_file(fixture("vbr_xing.mp3"), loose);
    std::deque<QStringList> picks;
    TMainFormEnv env = fx.env();
    env.syncMemory = fx.root() / "sync.db";
    // Each folder or list dialog gets the next queued pick, in order. Once the queue is empty, it
    // gets an empty list.
    env.pickFiles = [&picks](bool) {
      QStringList next = picks.empty() ? QStringList() : picks.front();
      if (!picks.empty()) picks.pop_front();
      return next;
    };
    TMainForm form(std::move(env));
    form.show();
    const auto q = [](const fs::path& p) { return QString::fromStdString(p.string()); };

    form.Sync1Click();
    TSyncDialog* dialog = form.SyncDialog1;
    QVERIFY(dialog != nullptr && dialog->isVisible());
    QVERIFY(!dialog->PlanButton->isEnabled());  // no sources yet
    // The next three button clicks use these picks in order: the folder, then the list together
    // with the loose MP3, then the folder again.
    picks = {{q(album)}, {q(list), q(loose)}, {q(album)}};
    dialog->AddFolderButton->click();
    dialog->AddListButton->click();  // the track is no list: named, not added
    // The loose MP3 is no list, so exactly one message names it and only the m3u8 joins the
    // sources.
    QCOMPARE(fx.messages.size(), std::size_t{1});
    QVERIFY2(fx.messages[0].contains(q(loose)), qPrintable(fx.messages[0]));
    dialog->AddFolderButton->click();  // listed once
    // Sources() keeps the order the sources were added in: the album first, then the list.
    QCOMPARE(dialog->Sources(), QStringList({q(album), q(list)}));
    // Remembered for the player when the dialog opens again.
    dialog->SourceList->item(0)->setSelected(true);
    dialog->RemoveButton->click();
    QCOMPARE(dialog->Sources(), QStringList({q(list)}));
    // The album is added back, so it now comes last. Reopening the dialog must show the same
    // order, list then album, which proves the order was stored and not rebuilt.
    dialog->AddSources({q(album)});
    dialog->accept();
    form.Sync1Click();
    QCOMPARE(dialog->Sources(), QStringList({q(list), q(album)}));

    // The plan changes nothing anywhere.
    dialog->PlanButton->click();
    // Plan reports in a single message. mix.m3u8 names b then a, and both are new to the empty
    // player, so it counts 2 to add and 1 playlist to create.
    QCOMPARE(fx.messages.size(), std::size_t{2});
    const QString plan = fx.messages[1];
    QVERIFY2(plan.startsWith(QStringLiteral("2 to add, 0 to replace, 0 to remove; playlists: 1 "
                                            "to create, 0 to update, 0 to remove.")),
             qPrintable(plan));
    QVERIFY2(plan.contains(QStringLiteral("it fits")), qPrintable(plan));
    QVERIFY2(plan.contains(QStringLiteral("To add:\n  ")) && plan.contains(q(album / "a.mp3")),
             qPrintable(plan));
    QVERIFY2(plan.contains(QStringLiteral("create \"mix\"")), qPrintable(plan));
    // Result() holds only the plan's first line, the summary of counts, cut at the first newline.
    QCOMPARE(dialog->Result(), plan.section(QLatin1Char('\n'), 0, 0));
    // The empty player's index stays "0\n" and no LIST001.PL appears, because Plan only reports.
    QCOMPARE(slurp(fx.player() / "H2.PL"), std::string("0\n"));
    QVERIFY(!fs::exists(fx.player() / "PLAYLIST" / "LIST001.PL"));

    // A pending track is never lost to the sync: asked first; Cancel keeps it and writes nothing.
    form.AddPendingTrack(loose.string());
    // AddPendingTrack puts the loose file into the work as an unwritten row. Apply must therefore
    // ask before the sync replaces the lists.
    QVERIFY(ops::hasUnwrittenChanges(*form.Work));
    fx.messages.clear();
    // Choice 2 is Cancel in the fixture's three-way question, and choice 1 is Discard.
    fx.choice = 2;
    dialog->ApplyButton->click();
    QCOMPARE(fx.questions.size(), std::size_t{1});
    QVERIFY(ops::hasPendingTracks(*form.Work));
    QCOMPARE(slurp(fx.player() / "H2.PL"), std::string("0\n"));
    // After Cancel the pending track is still there, the index is untouched and no message is
    // shown.
    QVERIFY(fx.messages.empty());

    // Discarded, then synced: the tracks and the list's playlist, in the list's order. The
    // dialog takes no second Apply meanwhile.
    fx.choice = 1;
    std::vector<bool> enabledMeanwhile;
    // The fixture calls onDiskSpace while Apply runs, and each call records whether the dialog is
    // enabled at that moment.
    fx.onDiskSpace = [&] { enabledMeanwhile.push_back(dialog->isEnabled()); };
    dialog->ApplyButton->click();
    fx.onDiskSpace = nullptr;
    QVERIFY(!enabledMeanwhile.empty());
    // No recorded moment may have the dialog enabled. The check just after requires it to be
    // enabled again once Apply has finished.
    QCOMPARE(std::count(enabledMeanwhile.begin(), enabledMeanwhile.end(), true), 0);
    QVERIFY(dialog->isEnabled());
    QCOMPARE(fx.messages.size(), std::size_t{1});
    QVERIFY2(fx.messages[0].startsWith(QStringLiteral("Sync: 2 written, 0 replaced, 0 removed.")),
             qPrintable(fx.messages[0]));
    const std::string index = slurp(fx.player() / "H2.PL");
    // The index is a count line followed by the stored track names.
    QVERIFY2(index.starts_with("2\n"), index.c_str());
    const ops::Rows rows = trackRows(form);
    QCOMPARE(rows.size(), std::size_t{2});
    QVERIFY(!ops::hasUnwrittenChanges(*form.Work));
    // The playlist file has the same format as the index. Each line's name is found by matching
    // the player copy's bytes against b.mp3, then a.mp3, so the expected text follows the list's
    // order whatever names the tracks were given.
    std::string expected = "2\n";
    for (const char* source : {"b.mp3", "a.mp3"}) {
      const auto row = std::find_if(rows.begin(), rows.end(), [&](const ops::Row& r) {
        return slurp(fx.player() / "MUSIC" / r.caption) == slurp(album / source);
      });
      QVERIFY(row != rows.end());
      expected += row->caption + "\n";
    }
    QCOMPARE(slurp(fx.player() / "PLAYLIST" / "LIST001.PL"), expected);
    // The playlist box holds the one playlist made from mix.
    QCOMPARE(form.PlayListListBox->count(), 1);

    // Nothing changed since: the plan says so, and Apply writes nothing.
    fx.messages.clear();
    dialog->PlanButton->click();
    QCOMPARE(fx.messages.size(), std::size_t{1});
    QVERIFY2(fx.messages[0].startsWith(QStringLiteral("Nothing changes")),
             qPrintable(fx.messages[0]));
    // The index's modification time is kept so the test can prove the no-op Apply does not rewrite
    // the file.
    const auto written = fs::last_write_time(fx.player() / "H2.PL");
    dialog->ApplyButton->click();
    QVERIFY2(fx.messages.back().startsWith(QStringLiteral("Nothing to change")),
             qPrintable(fx.messages.back()));
    QCOMPARE(fs::last_write_time(fx.player() / "H2.PL"), written);
    QCOMPARE(slurp(fx.player() / "PLAYLIST" / "LIST001.PL"), expected);

    // The folder dropped and a.mp3 gone from the list: removed only when asked for, and agreed to.
    std::ofstream(list, std::ios::binary) << "album/b.mp3\n";
    // Item 1 is the album, which sits second after the list.
    dialog->SourceList->item(1)->setSelected(true);
    dialog->RemoveButton->click();
    QCOMPARE(dialog->Sources(), QStringList({q(list)}));
    fx.messages.clear();
    // Only the list remains, and b.mp3 is already on the player, so nothing is written. With
    // RemoveUnwantedBox unchecked, a.mp3 stays as a track.
    dialog->ApplyButton->click();
    QVERIFY2(
        fx.messages.back().startsWith(QStringLiteral("Sync: 0 written, 0 replaced, 0 removed.")),
        qPrintable(fx.messages.back()));
    QCOMPARE(trackRows(form).size(), std::size_t{2});
    // kept is the expected text up to the end of its second line, so the search starts at index 2
    // to skip the newline after the count. For names X and Y, "2\nX\nY\n" gives kept "2\nX\n", and
    // "1" + kept.substr(1) gives "1\nX\n". This relies on a single-digit count.
    const std::string kept = expected.substr(0, expected.find('\n', 2) + 1);
    QCOMPARE(slurp(fx.player() / "PLAYLIST" / "LIST001.PL"), "1" + kept.substr(1));
    dialog->RemoveUnwantedBox->setChecked(true);
    fx.answer = false;
    // With the box checked, Apply asks once before removing anything. Answered no, both tracks
    // remain.
    const std::size_t asked = fx.questions.size();
    dialog->ApplyButton->click();
    QCOMPARE(fx.questions.size(), asked + 1);
    QCOMPARE(trackRows(form).size(), std::size_t{2});
    fx.answer = true;
    // The plan now counts a.mp3 as the one track to remove.
    dialog->PlanButton->click();
    QVERIFY2(fx.messages.back().startsWith(QStringLiteral("0 to add, 0 to replace, 1 to remove")),
             qPrintable(fx.messages.back()));
    dialog->ApplyButton->click();
    QVERIFY2(
        fx.messages.back().startsWith(QStringLiteral("Sync: 0 written, 0 replaced, 1 removed.")),
        qPrintable(fx.messages.back()));
    QCOMPARE(trackRows(form).size(), std::size_t{1});
    // After the removal, the index matches the playlist: only b is left.
    QCOMPARE(slurp(fx.player() / "H2.PL"), "1" + kept.substr(1));
  }

  // Sources added while e: is loaded are stored for e:. Switching to d: shows an empty source
  // list, and switching back to e: brings /music/e back alone, so the two drives' sources never
  // mix.
  void sourcesAreKeptPerPlayer() {
    FormFixture fx;
    for (const fs::path& drive : {fx.player(), fx.other()}) {
      fs::create_directories(drive / "MUSIC");
      std::ofstream(drive / "H2.PL", std::ios::binary) << "0\n";
    }
    // The settings make e: the drive the window starts on.
    fx.writeSettings("[Drive]\r\nDrive=e\r\n");
    TMainFormEnv env = fx.env();
    env.syncMemory = fx.root() / "sync.db";
    TMainForm form(std::move(env));
    form.show();
    form.Sync1Click();
    form.SyncDialog1->AddSources({QStringLiteral("/music/e")});
    form.SyncDialog1->accept();
    // DriveComboBox1Change switches the loaded drive directly. Nothing is unwritten, so no
    // question is asked.
    form.DriveComboBox1Change('d');
    form.Sync1Click();
    QVERIFY(form.SyncDialog1->Sources().isEmpty());
    form.SyncDialog1->AddSources({QStringLiteral("/music/d")});
    form.SyncDialog1->accept();
    form.DriveComboBox1Change('e');
    form.Sync1Click();
    QCOMPARE(form.SyncDialog1->Sources(), QStringList({QStringLiteral("/music/e")}));
  }
};

QTEST_MAIN(TestWindowSync)
#include "test_window_sync.moc"
