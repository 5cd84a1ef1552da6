// The window by keyboard and right-click: File > Drive and Tab to the drive box, Add to playlist,
// the lists' context menus, Help, and folders dropped on the track list.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "app/contextmenus.h"
#include "app/listview.h"
#include "app/propertiesdialog.h"
#include "tests/app/formfixture.h"

namespace fs = std::filesystem;

namespace {

// The action of the menu whose caption, without its mnemonic, starts with the text.
QAction* actionOf(QMenu& menu, const QString& text) {
  // Emitting aboutToShow first lets any handler connected to it, such as one that fills or enables
  // the actions, run before the search. Ampersands are stripped so a mnemonic does not block the
  // match. The match is by prefix, so "e:" finds the drive entry whatever label follows it. The
  // first match in menu order wins, and nullptr means no caption starts with the text.
  Q_EMIT menu.aboutToShow();
  for (QAction* action : menu.actions()) {
    if (action->text().remove(QLatin1Char('&')).startsWith(text)) return action;
  }
  return nullptr;
}

// Builds the menu the form would show for the list and moves it into the caller's pointer, so the
// returned action's menu lives as long as that pointer. Reusing the pointer for the next lookup
// destroys the previous menu. Returns nullptr when the form has no menu for the list.
QAction* contextAction(TMainForm& form, QWidget* list, const QString& text,
                       std::unique_ptr<QMenu>& menu) {
  menu = form.ContextMenus1->MenuFor(list);
  return menu != nullptr ? actionOf(*menu, text) : nullptr;
}

}  // namespace

// Each slot builds its own form, so nothing carries over between tests. The drive, Tab, Help and
// folder tests use a bare fixture because they need drive d:, no drive, or no stored tracks.
class TestWindowMenus : public QObject {
  Q_OBJECT

  // A player with two stored tracks and the playlists A and B.
  struct Setup {
    FormFixture fx;
    std::unique_ptr<TMainForm> form;

    // The order matters: the tracks are dropped and written before the playlists are made. That
    // puts TRACK001 and TRACK002 on the player in drop order, and makes A LIST001 and B LIST002.
    Setup() {
      fx.realSpace = true;
      fx.writeSettings("[Drive]\r\nDrive=e\r\n");
      fs::copy_file(fixture("both_tags.mp3"), fx.root() / "one.mp3");
      fs::copy_file(fixture("cbr128.mp3"), fx.root() / "two.mp3");
      TMainFormEnv env = fx.env();
      // Every picker the form opens is answered with the out folder, whatever its flag. That is
      // where the Export test counts the files written.
      env.pickFiles = [this](bool) { return QStringList{QString::fromStdString(out().string())}; };
      form = std::make_unique<TMainForm>(env);
      form->show();
      form->CopyDuplicates1->setChecked(true);  // the fixtures hold the same recording
      QVERIFY(dropFiles(form->GroupBox1, {fx.root() / "one.mp3", fx.root() / "two.mp3"}));
      form->WriteButton->click();
      for (const char* name : {"A", "B"}) {
        form->ListNameEdit->setText(QString::fromLatin1(name));
        form->NewListButton->click();
      }
    }

    // Clears first so that only the listed rows end up selected. The indexes are top-level rows of
    // the track list and must exist.
    void selectTracks(std::initializer_list<int> rows) {
      form->ListView1->clearSelection();
      for (const int row : rows) form->ListView1->topLevelItem(row)->setSelected(true);
    }
    fs::path out() const { return fx.root() / "out"; }  // where Export writes
    // n follows a fixed "LIST00" prefix, so this only reaches LIST001 through LIST009.
    std::string playlist(int n) const {
      return slurp(fx.player() / "PLAYLIST" / ("LIST00" + std::to_string(n) + ".PL"));
    }
  };

 private Q_SLOTS:
  void fileDriveChoosesADriveAndAsksFirstWhenSomethingIsUnwritten() {
    FormFixture fx;
    fx.writeSettings("[Drive]\r\nDrive=d\r\n");
    fs::copy_file(fixture("both_tags.mp3"), fx.root() / "one.mp3");
    const auto form = fx.form();
    form->show();
    QCOMPARE(form->LoadedDrive().letter, 'd');
    QVERIFY(dropFiles(form->GroupBox1, {fx.root() / "one.mp3"}));  // pending: unwritten
    // Cancel on the unwritten-changes question must leave both the loaded drive and the drive box
    // on d:.
    fx.choice = 2;                                                 // Cancel
    QAction* e = actionOf(*form->Drive1, QStringLiteral("e:"));
    QVERIFY(e != nullptr);
    e->trigger();
    QCOMPARE(fx.questions.size(), std::size_t{1});
    QCOMPARE(form->LoadedDrive().letter, 'd');
    QCOMPARE(form->DriveComboBox1->currentText().left(2), QStringLiteral("d:"));
    // Discard lets the switch go ahead; the Drive menu then checks e:, and the box follows.
    fx.choice = 1;  // Discard
    actionOf(*form->Drive1, QStringLiteral("e:"))->trigger();
    QCOMPARE(form->LoadedDrive().letter, 'e');
    QVERIFY(actionOf(*form->Drive1, QStringLiteral("e:"))->isChecked());
    QCOMPARE(form->DriveComboBox1->currentText().left(2), QStringLiteral("e:"));
  }

  // Tab reaches the drive box; a key there opens its list instead of switching drives.
  void tabReachesTheDriveBoxAndAKeyThereSwitchesNothing() {
    FormFixture fx;
    fx.writeSettings("[Drive]\r\nDrive=d\r\n");
    const auto form = fx.form();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->ListView1->setFocus();
    // At most 30 Tabs, so a focus chain that never reaches the box ends in a failed compare
    // instead of looping forever.
    for (int i = 0; i < 30 && form->focusWidget() != form->DriveComboBox1; ++i)
      QTest::keyClick(form->focusWidget(), Qt::Key_Tab);
    QCOMPARE(form->focusWidget(), static_cast<QWidget*>(form->DriveComboBox1));
    // Down and a letter key can move a combo box's current item. hidePopup closes any list the key
    // opened before the test checks that d: is still loaded.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_E}) {
      QTest::keyClick(form->DriveComboBox1, key);
      form->DriveComboBox1->hidePopup();
      QCOMPARE(form->LoadedDrive().letter, 'd');
    }
  }

  void addToPlaylistByMenuShortcutAndContextMenu() {
    Setup s;
    s.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(s.form.get()));
    s.selectTracks({1});
    // Choosing A both appends the selected row and makes A the current playlist, which is what
    // ListView2 then shows.
    actionOf(*s.form->ContextMenus1->AddToPlaylistMenu, QStringLiteral("A"))->trigger();
    QCOMPARE(s.form->PlayListListBox->currentRow(), 0);
    QCOMPARE(s.form->ListView2->topLevelItemCount(), 1);

    // Ctrl+L: the chosen playlist (A), the selection appended after what it holds.
    s.form->ListView1->setFocus();
    s.selectTracks({0, 1});
    // The window was made active above, because a window shortcut such as Ctrl+L only fires in the
    // active window.
    QTest::keyClick(s.form->ListView1, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(s.form->ListView2->topLevelItemCount(), 3);

    std::unique_ptr<QMenu> menu;
    s.selectTracks({0});
    QAction* add =
        contextAction(*s.form, s.form->ListView1, QStringLiteral("Add to playlist"), menu);
    QVERIFY(add != nullptr && add->menu() != nullptr);
    actionOf(*add->menu(), QStringLiteral("B"))->trigger();
    QCOMPARE(s.form->PlayListListBox->currentRow(), 1);
    s.form->WritePlaylistButton->click();
    // A holds TRACK002 from the menu, then rows 0 and 1 from Ctrl+L. B holds only row 0. The first
    // line of each file is its entry count.
    QCOMPARE(s.playlist(1), std::string("3\nTRACK002.MP3\nTRACK001.MP3\nTRACK002.MP3\n"));
    QCOMPARE(s.playlist(2), std::string("1\nTRACK001.MP3\n"));
  }

  void trackMenuActsOnTheSelection() {
    Setup s;
    s.selectTracks({1});
    std::unique_ptr<QMenu> menu;
    // The one menu pointer is reused for each lookup below. Each call destroys the menu the
    // previous action came from, after that action has already run.
    contextAction(*s.form, s.form->ListView1, QStringLiteral("Play"), menu)->trigger();
    // Play is recorded in the fixture's opened list; row 1 is TRACK002.
    QCOMPARE(s.fx.opened.size(), std::size_t{1});
    QCOMPARE(s.fx.opened[0].filename().string(), std::string("TRACK002.MP3"));

    contextAction(*s.form, s.form->ListView1, QStringLiteral("Properties"), menu)->trigger();
    auto* properties = s.form->findChild<TPropertiesDialog*>();
    QVERIFY(properties != nullptr);
    QVERIFY2(properties->windowTitle().contains(QStringLiteral("TRACK002.MP3")),
             qPrintable(properties->windowTitle()));
    QVERIFY2(properties->Text().contains(QStringLiteral("Bit rate: ")) &&
                 properties->Text().contains(QStringLiteral("Stream: MPEG")),
             qPrintable(properties->Text()));
    // The dialog is a child of the form and is deleted here, so it does not linger into the steps
    // below.
    delete properties;

    // Export writes into out through the picker stubbed in Setup, so the folder must exist first.
    // One entry there means one file was exported.
    fs::create_directories(s.out());
    contextAction(*s.form, s.form->ListView1, QStringLiteral("Export"), menu)->trigger();
    QCOMPARE(std::distance(fs::directory_iterator(s.out()), fs::directory_iterator()), 1);

    // Delete takes TRACK002 off the player with no Write click, and H2.PL is rewritten to list
    // TRACK001 alone.
    contextAction(*s.form, s.form->ListView1, QStringLiteral("Delete"), menu)->trigger();
    QCOMPARE(trackRows(*s.form).size(), std::size_t{1});
    QCOMPARE(trackRows(*s.form)[0].caption, std::string("TRACK001.MP3"));
    QCOMPARE(slurp(s.fx.player() / "H2.PL"), std::string("1\nTRACK001.MP3\n"));
  }

  void emptySelectionDisablesTheTrackCommands() {
    Setup s;
    s.form->ListView1->clearSelection();
    std::unique_ptr<QMenu> menu;
    for (const char* text : {"Play", "Delete", "Export", "Properties", "Add to playlist"}) {
      QAction* action = contextAction(*s.form, s.form->ListView1, QString::fromLatin1(text), menu);
      // With nothing selected, every command that acts on the selection must be present but
      // disabled. QVERIFY2 prints the caption that failed.
      QVERIFY2(action != nullptr && !action->isEnabled(), text);
    }
    // Select duplicates is the exception: it stays enabled with no selection.
    QVERIFY(contextAction(*s.form, s.form->ListView1, QStringLiteral("Select duplicates"), menu)
                ->isEnabled());
  }

  void playlistAndEntryMenusRunTheCatalogueCommands() {
    Setup s;
    // AskName is replaced, so Rename gets "Renamed" without a dialog.
    s.form->ContextMenus1->AskName = [](const QString&) { return QStringLiteral("Renamed"); };
    s.form->PlayListListBox->setCurrentRow(1);
    std::unique_ptr<QMenu> menu;
    // UP on row 1 moves B to the top.
    contextAction(*s.form, s.form->PlayListListBox, QStringLiteral("UP"), menu)->trigger();
    QCOMPARE(s.form->PlayListListBox->item(0)->text(), QStringLiteral("B"));
    contextAction(*s.form, s.form->PlayListListBox, QStringLiteral("Rename"), menu)->trigger();
    QCOMPARE(s.form->PlayListListBox->item(0)->text(), QStringLiteral("Renamed"));

    s.form->PlayListListBox->setCurrentRow(0);
    s.selectTracks({0, 1});
    s.form->ContextMenus1->AddToPlaylist(0);
    QCOMPARE(s.form->ListView2->topLevelItemCount(), 2);
    s.form->ListView2->topLevelItem(1)->setSelected(true);
    // With entry 1 selected, UP moves it above entry 0, so TRACK002 comes first.
    contextAction(*s.form, s.form->ListView2, QStringLiteral("UP"), menu)->trigger();
    QCOMPARE(s.form->ListView2->topLevelItem(0)->text(0), QStringLiteral("TRACK002.MP3"));
    s.form->ListView2->clearSelection();
    s.form->ListView2->topLevelItem(1)->setSelected(true);
    contextAction(*s.form, s.form->ListView2, QStringLiteral("Remove"), menu)->trigger();
    QCOMPARE(s.form->ListView2->topLevelItemCount(), 1);
    QCOMPARE(trackRows(*s.form).size(), std::size_t{2});  // the track stays on the player

    s.form->PlayListListBox->setCurrentRow(1);
    // Row 1 is A after B moved up; deleting it leaves one playlist.
    contextAction(*s.form, s.form->PlayListListBox, QStringLiteral("Delete"), menu)->trigger();
    QCOMPARE(s.form->PlayListListBox->count(), 1);
  }

  void helpOffersTheManualTheLogAndAbout() {
    FormFixture fx;
    const auto form = fx.form();
    QVERIFY(form->Help1->actions().contains(form->OpenLog1));
    actionOf(*form->Help1, QStringLiteral("Manual"))->trigger();
    QCOMPARE(fx.opened.size(), std::size_t{1});
    QCOMPARE(fx.opened[0].filename().string(), std::string("README.md"));
    actionOf(*form->Help1, QStringLiteral("About"))->trigger();
    auto* about = form->findChild<QMessageBox*>();
    QVERIFY(about != nullptr);
    // The About text must carry the version from the TRACKDECK_VERSION macro.
    QVERIFY(about->text().contains(QStringLiteral(TRACKDECK_VERSION)));
    for (const char* part :
         {"General Public License", "Qt", "FFmpeg", "LAME", "TagLib", "libebur128", "SQLite"})
      QVERIFY2(about->informativeText().contains(QString::fromLatin1(part)), part);
  }

  // A folder adds the audio files under it; one without any says so.
  void droppedFoldersAddTheirAudioFiles() {
    FormFixture fx;
    fx.writeSettings("[Drive]\r\nDrive=e\r\n");
    const fs::path album = fx.root() / "album";
    fs::create_directories(album / "disc2");
    fs::create_directories(fx.root() / "empty");
    fs::copy_file(fixture("both_tags.mp3"), album / "a.mp3");
    fs::copy_file(fixture("cbr128.mp3"), album / "disc2" / "b.mp3");
    // notes.txt is not audio; it is left out without a message, since messages stays empty after
    // the drop.
    std::ofstream(album / "notes.txt") << "not audio";
    const auto form = fx.form();
    form->show();
    form->CopyDuplicates1->setChecked(true);
    // The folder is walked into its subfolders: a.mp3 and disc2/b.mp3 both become rows.
    QVERIFY(dropFiles(form->GroupBox1, {album}));
    QCOMPARE(trackRows(*form).size(), std::size_t{2});
    QVERIFY(fx.messages.empty());
    // A folder with no audio is still accepted as a drop but gives exactly one message.
    QVERIFY(dropFiles(form->GroupBox1, {fx.root() / "empty"}));
    QCOMPARE(fx.messages.size(), std::size_t{1});
    QVERIFY(fx.messages[0].contains(QStringLiteral("empty")));
  }
};

// Runs the slots in declaration order.
QTEST_MAIN(TestWindowMenus)
#include "test_window_menus.moc"
