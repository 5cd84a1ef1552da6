// TContextMenus: the right-click menus of the lists and the Add to playlist commands.
#include "app/contextmenus.h"

#include <functional>

#include <QAbstractScrollArea>
#include <QAction>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>

#include "app/listview.h"
#include "app/mainunit.h"
#include "app/propertiesdialog.h"
#include "ops/fileinfo.h"
#include "ops/trackops.h"

// Each list gets the custom policy so a right-click emits customContextMenuRequested instead of
// showing Qt's own menu; the lambda carries the list so Show builds that list's menu afresh at
// each click, from its selection at that moment.
TContextMenus::TContextMenus(TMainForm& form) : QObject(&form), FForm(form) {
  for (QWidget* list :
       std::initializer_list<QWidget*>{form.ListView1, form.ListView2, form.PlayListListBox}) {
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, list](const QPoint& at) { Show(list, at); });
  }
  form.Edit1->addSeparator();
  // Ctrl+L sends the selection to the playlist selected in the catalogue; with none selected it
  // only shows a hint in the status bar.
  AddToPlaylist1 = form.Edit1->addAction(tr("&Add to the chosen playlist"));
  AddToPlaylist1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  AddToPlaylist1->setToolTip(
      tr("The selected tracks at the end of the playlist chosen in the list"));
  connect(AddToPlaylist1, &QAction::triggered, this, &TContextMenus::AddToChosenPlaylist);
  AddToPlaylistMenu = form.Edit1->addMenu(tr("Add to p&laylist"));
  // Refilled at each opening, so playlists added, removed or renamed since the last one are
  // listed.
  connect(AddToPlaylistMenu, &QMenu::aboutToShow, this,
          [this] { FillPlaylists(*AddToPlaylistMenu); });
}

std::unique_ptr<QMenu> TContextMenus::MenuFor(QWidget* list) {
  // Parented to the form, yet owned by the returned pointer, which deletes it when it goes out of
  // scope.
  auto menu = std::make_unique<QMenu>(&FForm);
  if (list == FForm.ListView1)
    AddTrackItems(*menu);
  else if (list == FForm.ListView2)
    AddEntryItems(*menu);
  else if (list == FForm.PlayListListBox)
    AddPlaylistItems(*menu);
  else
    return nullptr;
  return menu;
}

// exec blocks until the menu closes, and a chosen item's handler runs within it, so the menu is
// only deleted once that handler has returned.
void TContextMenus::Show(QWidget* list, const QPoint& at) {
  const std::unique_ptr<QMenu> menu = MenuFor(list);
  // A scroll area tells the point in its viewport.
  const auto* area = qobject_cast<QAbstractScrollArea*>(list);
  const QWidget* origin = area != nullptr ? area->viewport() : list;
  // A point outside the viewport's coordinates would place the menu off by the header's height.
  if (menu != nullptr && !menu->isEmpty()) menu->exec(origin->mapToGlobal(at));
}

void TContextMenus::AddItem(QMenu& menu, const QString& caption, QWidget* list,
                            void (TMainForm::*handler)()) {
  // The handler bound here: the slot then holds a plain callable of its own.
  const std::function<void()> run = std::bind(handler, &FForm);
  // run is captured by value, so the slot keeps the bound handler after this function's local copy
  // is gone.
  connect(menu.addAction(caption), &QAction::triggered, this, [list, run] {
    // Kill1Click serves both Delete on the track list and Remove on the playlist view; the focus
    // set here decides which list it acts on.
    list->setFocus();
    run();
  });
}

void TContextMenus::AddTrackItems(QMenu& menu) {
  QWidget* list = FForm.ListView1;
  const bool selected = !FForm.ListView1->selectedItems().isEmpty();
  AddItem(menu, tr("&Play"), list, &TMainForm::Play1Click);
  QMenu* playlists = menu.addMenu(tr("Add to p&laylist"));
  FillPlaylists(*playlists);
  menu.addSeparator();
  AddItem(menu, tr("&Delete"), list, &TMainForm::Kill1Click);
  AddItem(menu, tr("&Export..."), list, &TMainForm::ExportTracks1Click);
  AddItem(menu, tr("Select d&uplicates"), list, &TMainForm::SelectDuplicates1Click);
  menu.addSeparator();
  connect(menu.addAction(tr("P&roperties")), &QAction::triggered, this,
          &TContextMenus::ShowProperties);
  // The submenu's own action and Properties are disabled too when nothing is selected; the match
  // is on the translated caption, so it must stay the same text as the one given to AddItem above.
  for (QAction* action : menu.actions()) {
    // Select duplicates looks at the whole list; the rest act on the selection.
    if (action->text() != tr("Select d&uplicates") && !action->isSeparator())
      action->setEnabled(selected);
  }
}

void TContextMenus::AddPlaylistItems(QMenu& menu) {
  QWidget* list = FForm.PlayListListBox;
  const bool chosen = !FForm.PlayListListBox->selectedItems().isEmpty();
  AddItem(menu, tr("&Show"), list, &TMainForm::PlayListListBoxClick);
  connect(menu.addAction(tr("Re&name...")), &QAction::triggered, this,
          &TContextMenus::RenamePlaylist);
  AddItem(menu, tr("&Delete"), list, &TMainForm::KillButtonClick);
  menu.addSeparator();
  AddItem(menu, tr("&UP"), list, &TMainForm::UpButtonClick);
  AddItem(menu, tr("&DOWN"), list, &TMainForm::DownButtonClick);
  // With no playlist selected every item is disabled, Show included.
  for (QAction* action : menu.actions()) action->setEnabled(chosen);
}

void TContextMenus::AddEntryItems(QMenu& menu) {
  QWidget* list = FForm.ListView2;
  const bool selected = !FForm.ListView2->selectedItems().isEmpty();
  AddItem(menu, tr("&Remove from the playlist"), list, &TMainForm::Kill1Click);
  AddItem(menu, tr("&UP"), list, &TMainForm::UP1Click);
  AddItem(menu, tr("&DOWN"), list, &TMainForm::DOWN1Click);
  for (QAction* action : menu.actions()) action->setEnabled(selected);
}

void TContextMenus::FillPlaylists(QMenu& menu) {
  // The Edit submenu is reused, so its old actions go first; otherwise each opening would append
  // the playlists again.
  menu.clear();
  const QListWidget* catalogue = FForm.PlayListListBox;
  for (int row = 0; row < catalogue->count(); ++row) {
    // The row is taken by value as it stands now; AddToPlaylist checks it again against the
    // catalogue's count.
    connect(menu.addAction(catalogue->item(row)->text()), &QAction::triggered, this,
            [this, row] { AddToPlaylist(row); });
  }
  if (menu.isEmpty()) menu.addAction(tr("No playlists yet"))->setEnabled(false);
}

void TContextMenus::AddToPlaylist(int row) {
  if (row < 0 || row >= FForm.PlayListListBox->count()) return;
  // The row is chosen and shown as a click on it does, then the selection dropped on the view.
  FForm.PlayListListBox->setCurrentRow(row);
  // The view is reloaded only when it shows another playlist; a click on the one already shown
  // would reload it for nothing.
  if (ops::shownPlaylist(*FForm.Work) != row) FForm.PlayListListBoxClick();
  bool accept = false;
  // The append goes through the drag handlers, as if ListView1's selection were dragged onto
  // ListView2 at (0, 0): DragOver decides whether it may, DragDrop appends.
  FForm.ListView2DragOver(FForm.ListView2, FForm.ListView1, 0, 0, accept);
  if (accept) FForm.ListView2DragDrop(FForm.ListView2, FForm.ListView1, 0, 0);
}

void TContextMenus::AddToChosenPlaylist() {
  const QList<QListWidgetItem*> chosen = FForm.PlayListListBox->selectedItems();
  if (chosen.isEmpty()) {
    FForm.StatusBar1->showMessage(
        tr("Choose a playlist first, in the playlist list or by Edit > Add to "
           "playlist."),
        4000);
    return;
  }
  // With several rows selected, the first of them is used.
  AddToPlaylist(FForm.PlayListListBox->row(chosen.first()));
}

void TContextMenus::RenamePlaylist() {
  const QList<QListWidgetItem*> chosen = FForm.PlayListListBox->selectedItems();
  if (chosen.isEmpty()) return;
  const QString current = chosen.first()->text();
  // The AskName hook, when set, replaces the dialog; the dialog's Cancel gives an empty text,
  // which leaves the name as it is.
  const QString name = AskName ? AskName(current)
                               : QInputDialog::getText(&FForm, tr("Rename the playlist"),
                                                       tr("New name:"), QLineEdit::Normal, current);
  if (name.isEmpty() || name == current) return;
  // Replace renames the chosen playlist to what the name box holds.
  FForm.ListNameEdit->setText(name);
  FForm.ReplaceListButtonClick();
}

void TContextMenus::ShowProperties() {
  // The view's selection is written to the workspace first, so the rows read next show what the
  // user sees selected.
  FForm.ListView1->ReadSelection(*FForm.Work, ops::List::Tracks);
  ops::Rows rows = ops::listRows(*FForm.Work, ops::List::Tracks);
  const auto first =
      std::find_if(rows.begin(), rows.end(), [](const ops::Row& r) { return r.selected; });
  if (first == rows.end()) return;
  // The file of the first selected row alone, found as Play finds it.
  const ops::WorkspacePtr one = ops::copyWorkspace(*FForm.Work);
  std::vector<bool> only(rows.size());
  only[static_cast<std::size_t>(first - rows.begin())] = true;
  ops::setSelection(*one, ops::List::Tracks, only);
  const std::vector<std::filesystem::path> files = ops::playPaths(*one, ops::List::Tracks);
  TPropertiesDialog::Fields fields;
  if (!files.empty()) {
    const ops::FileInfo info = ops::readFileInfo(files.front(), FForm.TagSettings());
    if (info.error.empty()) fields = TPropertiesDialog::FieldsOf(info);
  }
  // No file found, a read error or no fields: the row's own texts are shown instead.
  if (fields.empty()) fields = TPropertiesDialog::FieldsOf(*first);
  const QString name = QString::fromStdString(
      first->pending ? std::filesystem::path(first->caption).filename().string() : first->caption);
  auto* dialog = new TPropertiesDialog(name, fields, &FForm);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // open returns at once; the dialog deletes itself when closed.
  dialog->open();
}
