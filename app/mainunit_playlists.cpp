// TMainForm: the playlist catalogue's and the playlist view's handlers.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>

#include "app/listview.h"
#include "app/mainunit.h"
#include "app/qtext.h"
#include "ops/playlistops.h"

namespace {

// Each failed playlist operation below reports through this, naming the error the ops call
// returned.
QString notWritten(const ops::PlaylistResult& result) {
  return TMainForm::tr("The playlists were not changed on the drive: %1.")
      .arg(QString::fromStdString(result.error));
}

}  // namespace

void TMainForm::ShowCatalogue() {
  // The blocker keeps clear, addItem and setCurrentRow from emitting the list box's signals while
  // it is refilled.
  const QSignalBlocker block(PlayListListBox);
  PlayListListBox->clear();
  for (const ops::PlaylistInfo& playlist : ops::playlistsOf(*Work))
    PlayListListBox->addItem(QString::fromStdString(playlist.name));
  // A choice of -1, or one past the refilled rows, leaves no row current.
  if (const int chosen = ops::chosenPlaylist(*Work);
      chosen >= 0 && chosen < PlayListListBox->count()) {
    PlayListListBox->setCurrentRow(chosen);
  }
}

void TMainForm::PlayListListBoxClick() {
  // An enabled UpButton is also what ListView2DragOver and ListView2DragDrop take as a playlist
  // being shown.
  UpButton->setEnabled(true);
  DownButton->setEnabled(true);
  KillButton->setEnabled(true);
  SyncSelections();
  const int row = ops::chosenPlaylist(*Work);
  ops::showPlaylist(*Work, row);
  if (row >= 0) ListNameEdit->setText(PlayListListBox->item(row)->text());
  ShowLists();
}

void TMainForm::ListNameEditChange() {
  const bool named = !ListNameEdit->text().isEmpty();
  NewListButton->setEnabled(named);
  // Replace needs both a typed name and a playlist selected in the catalogue.
  ReplaceListButton->setEnabled(named && !PlayListListBox->selectedItems().isEmpty());
}

std::optional<std::string> TMainForm::StorableName(const QString& typed) {
  const ops::PlaylistName name = ops::playlistNameFor(typed.toStdString(), TagSettings());
  // A name that stores whole returns its stored form without asking; otherwise an empty stored
  // form refuses at once, and a non-empty one is offered for confirmation through fromCp932.
  if (name.whole()) return name.stored;
  // Shown as it would be stored, so the user knows what the player will show.
  if (name.stored.empty() ||
      !Confirm(tr("The name cannot be stored as typed: %1. Store it as \"%2\"?")
                   .arg(QString::fromStdString(name.problem), fromCp932(name.stored))))
    return std::nullopt;
  return name.stored;
}

void TMainForm::NewListButtonClick() {
  SyncSelections();
  const std::optional<std::string> name = StorableName(ListNameEdit->text());
  if (!name) return;
  ops::PlaylistResult result = ops::createPlaylist(*Work, *name, LabelFont());
  // A drive without the layout is offered initialisation; declining leaves the kNoLayout result to
  // be reported below.
  if (result.error == ops::kNoLayout && ConfirmInit())
    result = ops::createPlaylist(*Work, *name, LabelFont(), ops::Layout::MakeIfMissing);
  // The catalogue is refilled before the result is checked, so it shows the state after a failure
  // too.
  ShowCatalogue();
  if (!result.ok()) {
    ShowFailure(notWritten(result));
    return;
  }
  // The new playlist is shown at once, ready for tracks.
  PlayListListBoxClick();
}

void TMainForm::ReplaceListButtonClick() {
  SyncSelections();
  // The slot is kept because Reload rereads the drive; it is chosen again afterwards.
  const int slot = ops::chosenPlaylist(*Work);
  if (slot < 0) return;
  const std::optional<std::string> name = StorableName(ListNameEdit->text());
  if (!name) return;
  // Replace reads the drive again afterwards.
  if (!SettleUnwritten()) return;
  const ops::PlaylistResult result = ops::replacePlaylistName(*Work, *name, LabelFont());
  Reload();
  ops::choosePlaylist(*Work, slot);
  ShowCatalogue();
  if (!result.ok()) ShowFailure(notWritten(result));
}

void TMainForm::KillButtonClick() {
  SyncSelections();
  const int chosen = ops::chosenPlaylist(*Work);
  if (chosen < 0) return;
  // The name as the catalogue shows it.
  if (!ConfirmDelete(tr("Delete the playlist \"%1\" from the player?")
                         .arg(PlayListListBox->item(chosen)->text())))
    return;
  // After the delete nothing is chosen, so the views show no playlist.
  const ops::PlaylistResult result = ops::deletePlaylist(*Work);
  ops::choosePlaylist(*Work, -1);
  ShowCatalogue();
  ShowLists();
  if (!result.ok()) ShowFailure(notWritten(result));
}

void TMainForm::MovePlaylist(ops::Direction direction) {
  SyncSelections();
  // The catalogue is redrawn whether or not the move succeeded.
  const ops::PlaylistResult result = ops::movePlaylist(*Work, direction);
  ShowCatalogue();
  if (!result.ok()) ShowFailure(notWritten(result));
}

void TMainForm::UpButtonClick() { MovePlaylist(ops::Direction::Up); }

void TMainForm::DownButtonClick() { MovePlaylist(ops::Direction::Down); }

void TMainForm::WritePlaylistButtonClick() {
  SyncSelections();
  if (const int chosen = ops::chosenPlaylist(*Work); chosen >= 0)
    ListNameEdit->setText(PlayListListBox->item(chosen)->text());
  // The buttons come on here as they do for a click on the catalogue.
  UpButton->setEnabled(true);
  DownButton->setEnabled(true);
  KillButton->setEnabled(true);
  const ops::PlaylistResult result = ops::writePlaylists(*Work);
  ShowLists();
  if (!result.ok()) ShowFailure(notWritten(result));
}

void TMainForm::ListView2DragOver(QObject*, QObject* Source, int, int, bool& Accept) {
  // Drops are accepted only from a list view and only while a playlist is shown; a refused list
  // view drag explains why in the status bar for four seconds.
  Accept = UpButton->isEnabled() && qobject_cast<TListView*>(Source) != nullptr;
  if (!Accept && qobject_cast<TListView*>(Source) != nullptr) {
    StatusBar1->showMessage(
        tr("Select a playlist first: tracks dropped here go into the shown playlist."), 4000);
  }
}

void TMainForm::ListView2DragDrop(QObject* Sender, QObject* Source, int, int) {
  // Pending track-list changes are written first, before any check, so they are written even when
  // the drop is then refused.
  WriteButtonClick();
  if (!UpButton->isEnabled()) return;
  if (qobject_cast<TListView*>(Sender) == nullptr || qobject_cast<TListView*>(Source) == nullptr)
    return;
  SyncSelections();
  // Any source other than ListView1 counts as the playlist view; the drop is recorded for undo.
  const ops::List from = Source == ListView1 ? ops::List::Tracks : ops::List::Playlist;
  RecordedChange([from](ops::Workspace& ws) { return ops::dropOnView(ws, from); });
  ShowLists();
}
