// Playlists in the window: the road of one track from a drop to a playlist file, and the catalogue
// buttons.
#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "app/listview.h"
#include "tests/app/formfixture.h"

namespace fs = std::filesystem;

// Each slot builds a fresh window on drive e:, with song.mp3 on the PC and no tracks on the
// player. The results are checked as the playlist and catalogue files written under the player
// folder.
class TestWindowPlaylists : public QObject {
  Q_OBJECT

  struct Setup {
    FormFixture fx;
    std::unique_ptr<TMainForm> form;
    fs::path song;

    Setup() {
      fx.realSpace = true;
      fx.writeSettings("[Drive]\r\nDrive=e\r\n");
      song = fx.root() / "song.mp3";
      fs::copy_file(fixture("both_tags.mp3"), song);
      form = fx.form();
      form->show();
    }

    // QVERIFY inside this void helper only returns from the helper. The test is marked failed, but
    // the caller keeps running after a disabled New.
    void newPlaylist(const QString& name) {
      form->ListNameEdit->setText(name);
      QVERIFY(form->NewListButton->isEnabled());
      form->NewListButton->click();
    }

    // The drag of the selected track-list rows onto the playlist view, as the view's handlers see
    // it.
    bool dragTracksToPlaylist() {
      // The drop handler runs only when the drag-over handler accepted, as the view itself does.
      // The result tells the test whether the playlist view took the rows.
      bool accept = false;
      form->ListView2DragOver(form->ListView2, form->ListView1, 5, 5, accept);
      if (accept) form->ListView2DragDrop(form->ListView2, form->ListView1, 5, 5);
      return accept;
    }
  };

 private Q_SLOTS:
  void roadOfOneTrack() {
    Setup s;
    QVERIFY(dropFiles(s.form->GroupBox1, {s.song}));
    s.form->WriteButton->click();
    s.newPlaylist(QStringLiteral("Road"));
    // New writes the playlist at once as an empty list with a count of 0, and ROOT.PL names it.
    QCOMPARE(slurp(s.fx.player() / "PLAYLIST" / "LIST001.PL"), std::string("0\n"));
    QCOMPARE(slurp(s.fx.player() / "ROOT.PL"), std::string("1,1\n\\LIST001.PL\n"));
    s.form->PlayListListBox->clearSelection();
    s.form->PlayListListBox->setCurrentRow(0);  // the user selects the playlist
    QVERIFY(s.form->UpButton->isEnabled());
    s.form->ListView1->topLevelItem(0)->setSelected(true);
    QVERIFY(s.dragTracksToPlaylist());
    QCOMPARE(s.form->ListView2->topLevelItemCount(), 1);
    QCOMPARE(s.form->ListView2->topLevelItem(0)->text(0), QStringLiteral("TRACK001.MP3"));
    s.form->WritePlaylistButton->click();
    QCOMPARE(slurp(s.fx.player() / "PLAYLIST" / "LIST001.PL"), std::string("1\nTRACK001.MP3\n"));

    // Reading the drive again must bring back the name and the written entry.
    s.form->Reflesh1->trigger();
    QCOMPARE(s.form->PlayListListBox->count(), 1);
    QCOMPARE(s.form->PlayListListBox->item(0)->text(), QStringLiteral("Road"));
    s.form->PlayListListBox->setCurrentRow(0);
    QCOMPARE(s.form->ListView2->topLevelItemCount(), 1);
    QCOMPARE(s.form->ListView2->topLevelItem(0)->text(1), QStringLiteral("C"));
  }

  void dropAcceptedAfterNewAndRefusedAfterReload() {
    Setup s;
    QVERIFY(dropFiles(s.form->GroupBox1, {s.song}));
    s.form->WriteButton->click();
    s.newPlaylist(QStringLiteral("A"));
    s.form->ListView1->topLevelItem(0)->setSelected(true);
    QVERIFY(s.dragTracksToPlaylist());  // New shows the new playlist, ready for tracks
    s.fx.choice = 1;                    // F5 discards the unwritten entry
    s.form->Reflesh1->trigger();
    QCOMPARE(slurp(s.fx.player() / "PLAYLIST" / "LIST001.PL"), std::string("0\n"));
    // After the reload Up is disabled and the same drag is refused, unlike right after New.
    QVERIFY(!s.form->UpButton->isEnabled());
    s.form->ListView1->topLevelItem(0)->setSelected(true);
    QVERIFY(!s.dragTracksToPlaylist());
  }

  void draggingPendingRowsWritesThemFirst() {
    Setup s;
    s.newPlaylist(QStringLiteral("A"));
    s.form->PlayListListBox->clearSelection();
    s.form->PlayListListBox->setCurrentRow(0);
    s.form->CopyDuplicates1->setChecked(true);  // the same song twice, on purpose
    // The song is dropped twice, which gives two pending rows. They are dragged onto the playlist
    // before any Write click.
    QVERIFY(dropFiles(s.form->GroupBox1, {s.song, s.song}));
    s.form->ListView1->selectAll();
    // Dragging pending rows writes them to the player first, as TRACK001 and TRACK002. That is why
    // H2.PL lists both without a Write click.
    QVERIFY(s.dragTracksToPlaylist());
    QCOMPARE(s.form->ListView2->topLevelItemCount(), 2);
    QCOMPARE(s.form->ListView2->topLevelItem(1)->text(0), QStringLiteral("TRACK002.MP3"));
    QCOMPARE(slurp(s.fx.player() / "H2.PL"), std::string("2\nTRACK001.MP3\nTRACK002.MP3\n"));
  }

  void catalogueButtons() {
    Setup s;
    for (const char* name : {"A", "B", "C"}) s.newPlaylist(QString::fromLatin1(name));
    // Each New makes its playlist current, so C at row 2 is current after the loop.
    QCOMPARE(s.form->PlayListListBox->currentRow(), 2);
    s.form->PlayListListBox->setCurrentRow(1);
    // Up moves B from row 1 to row 0 and keeps it current. ROOT.PL is rewritten at once with
    // LIST002 first.
    s.form->UpButton->click();
    QCOMPARE(s.form->PlayListListBox->item(0)->text(), QStringLiteral("B"));
    QCOMPARE(s.form->PlayListListBox->currentRow(), 0);
    QCOMPARE(slurp(s.fx.player() / "ROOT.PL"),
             std::string("3,3\n\\LIST002.PL\n\\LIST001.PL\n\\LIST003.PL\n"));
    // Two Downs move B from row 0 to row 2, giving A, C, B.
    s.form->DownButton->click();
    s.form->DownButton->click();
    QCOMPARE(slurp(s.fx.player() / "ROOT.PL"),
             std::string("3,3\n\\LIST001.PL\n\\LIST003.PL\n\\LIST002.PL\n"));
    s.form->PlayListListBox->setCurrentRow(0);
    s.form->ListNameEdit->setText(QStringLiteral("Renamed"));
    QVERIFY(s.form->ReplaceListButton->isEnabled());
    // Replace renames the current playlist in place. Its view is empty because A never got
    // entries.
    s.form->ReplaceListButton->click();
    QCOMPARE(s.form->PlayListListBox->item(0)->text(), QStringLiteral("Renamed"));
    QCOMPARE(s.form->PlayListListBox->currentRow(), 0);
    QCOMPARE(s.form->ListView2->topLevelItemCount(), 0);
    s.form->PlayListListBox->setCurrentRow(1);
    // Row 1 is now C, so Kill removes LIST003.PL and LIST003.inf. ROOT.PL then names the two left,
    // in order.
    s.form->KillButton->click();
    QCOMPARE(s.form->PlayListListBox->count(), 2);
    QVERIFY(!fs::exists(s.fx.player() / "PLAYLIST" / "LIST003.PL"));
    QVERIFY(!fs::exists(s.fx.player() / "PLAYLIST" / "LIST003.inf"));
    QCOMPARE(slurp(s.fx.player() / "ROOT.PL"), std::string("2,2\n\\LIST001.PL\n\\LIST002.PL\n"));
  }

  void newWithNoFreeNumberTellsTheUser() {
    Setup s;
    fs::create_directories(s.fx.player() / "PLAYLIST");
    // Filling LIST001 through LIST999 leaves New no free number. It then adds nothing and says so
    // once.
    for (int n = 1; n <= 999; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "LIST%03d.PL", n);
      std::ofstream(s.fx.player() / "PLAYLIST" / name).put('0');
    }
    s.newPlaylist(QStringLiteral("X"));
    QCOMPARE(s.form->PlayListListBox->count(), 0);
    QCOMPARE(s.fx.messages.size(), std::size_t{1});
  }

  // A name the label cannot hold as typed is shown as it would be stored
  // (transliterated where CP932 lacks a letter, "?" in classic mode), and
  // stored only when the user agrees.
  void namesTheLabelCannotHoldAreAskedFor() {
    // problem is text the question must contain. stored is the name as it would be kept. classic
    // turns Unicode tags off.
    struct Case {
      const char* what;
      QString typed;
      const char* problem;
      QString stored;
      bool classic = false;
    };
    const Case cases[] = {
        {"a letter CP932 lacks", QStringLiteral("Fr\u00e5n PLS"), "CP932",
         QStringLiteral("Fran PLS")},
        {"one with no spelling", QStringLiteral("Caf\u00e9 \u266b"), "CP932",
         QStringLiteral("Cafe ?")},
        {"classic mode", QStringLiteral("Caf\u00e9"), "CP932", QStringLiteral("Caf?"), true},
        {"too long", QString(81, QLatin1Char('x')), "80 bytes", QString(80, QLatin1Char('x'))},
    };
    // Each case runs twice on a fresh Setup: refused, then agreed.
    for (const Case& c : cases) {
      for (const bool agree : {false, true}) {
        Setup s;
        s.form->UnicodeTags1->setChecked(!c.classic);
        s.fx.answer = agree;
        s.newPlaylist(c.typed);
        // Agreed, the empty drive is then also made a player's drive.
        QVERIFY2(s.fx.questions.size() == (agree ? 2U : 1U), c.what);
        QVERIFY2(s.fx.questions[0].contains(QString::fromLatin1(c.problem)), c.what);
        // The question quotes the stored form; for example "Fran PLS" is expected for the first
        // case.
        QVERIFY2(s.fx.questions[0].contains(QLatin1Char('"') + c.stored + QLatin1Char('"')),
                 qPrintable(s.fx.questions[0]));
        QCOMPARE(s.form->PlayListListBox->count(), agree ? 1 : 0);
        if (agree) QCOMPARE(s.form->PlayListListBox->item(0)->text(), c.stored);
      }
    }
  }

  // More playlists than are loaded: the user is told when the drive is read.
  void aLongRootListIsAnnouncedOnLoad() {
    FormFixture fx;
    fx.writeSettings("[Drive]\r\nDrive=e\r\n");
    std::string root = "18,18\n";
    fs::create_directories(fx.player() / "PLAYLIST");
    // ROOT.PL names 18 playlists, but the list box is expected to load 16 of them, with one
    // message giving the count.
    for (int n = 1; n <= 18; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "LIST%03d.PL", n);
      std::ofstream(fx.player() / "PLAYLIST" / name) << "0\n";
      root += std::string("\\") + name + "\n";
    }
    std::ofstream(fx.player() / "ROOT.PL", std::ios::binary) << root;
    const auto form = fx.form();
    QCOMPARE(form->PlayListListBox->count(), 16);
    QCOMPARE(fx.messages.size(), std::size_t{1});
    QVERIFY(fx.messages[0].contains(QStringLiteral("ROOT.PL names 18 playlists")));
  }
};

// Runs the slots in declaration order.
QTEST_MAIN(TestWindowPlaylists)
#include "test_window_playlists.moc"
