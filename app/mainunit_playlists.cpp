// TMainForm: the playlist catalogue's and the playlist view's handlers.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "app/listview.h"
#include "app/mainunit.h"
#include "app/qtext.h"
#include "playlists/playlistview.h"

namespace {

// The drive is full, read-only or gone; what it held before stays as it was.
const QString kNotWritten = QStringLiteral(
    "The playlists could not be written to the drive (full, read-only or removed?); the drive "
    "keeps "
    "what it held before.");

}  // namespace

void TMainForm::ShowCatalogue() {
  const QSignalBlocker block(PlayListListBox);
  PlayListListBox->clear();
  for (const std::string& name : Catalogue.names) PlayListListBox->addItem(fromCp932(name));
  if (Catalogue.selected >= 0 && Catalogue.selected < PlayListListBox->count()) {
    PlayListListBox->setCurrentRow(Catalogue.selected);
  }
}

void TMainForm::PlayListListBoxClick() {
  UpButton->setEnabled(true);
  DownButton->setEnabled(true);
  KillButton->setEnabled(true);
  SyncSelections();
  const int row = Catalogue.selected;
  playlists::selectPlaylist(Catalogue, Rows2, row, DeviceDrive());
  if (row >= 0) ListNameEdit->setText(PlayListListBox->item(row)->text());
  ShowLists();
}

void TMainForm::ListNameEditChange() {
  const bool named = !ListNameEdit->text().isEmpty();
  NewListButton->setEnabled(named);
  ReplaceListButton->setEnabled(named && !PlayListListBox->selectedItems().isEmpty());
}

void TMainForm::NewListButtonClick() {
  SyncSelections();
  const playlists::NewResult result =
      playlists::newPlaylist(Catalogue, DeviceDrive(), toCp932(ListNameEdit->text()), LabelFont());
  if (result == playlists::NewResult::NoFreeNumber) {
    ShowMessage(QStringLiteral(
        "No playlist number is free on the drive: LIST001.PL to LIST999.PL all exist."));
  }
  ShowCatalogue();
  if (result == playlists::NewResult::WriteFailed) ShowMessage(kNotWritten);
}

void TMainForm::ReplaceListButtonClick() {
  SyncSelections();
  const int slot = Catalogue.selected;
  if (slot < 0) return;
  const bool renamed =
      playlists::replaceName(Catalogue, DeviceDrive(), toCp932(ListNameEdit->text()), LabelFont());
  Reflesh1Click();
  Catalogue.selected = slot;
  ShowCatalogue();
  if (!renamed) ShowMessage(kNotWritten);
}

void TMainForm::KillButtonClick() {
  SyncSelections();
  if (Catalogue.selected < 0) return;
  const bool written = playlists::killPlaylist(Catalogue, DeviceDrive());
  Catalogue.selected = -1;
  ShowCatalogue();
  if (!written) ShowMessage(kNotWritten);
}

void TMainForm::MovePlaylist(bool (*move)(playlists::Catalogue&)) {
  SyncSelections();
  if (!move(Catalogue)) return;
  const bool written = playlists::WriteRootList(Catalogue, DeviceDrive());
  ShowCatalogue();
  if (!written) ShowMessage(kNotWritten);
}

void TMainForm::UpButtonClick() { MovePlaylist(playlists::moveUp); }

void TMainForm::DownButtonClick() { MovePlaylist(playlists::moveDown); }

void TMainForm::WritePlaylistButtonClick() {
  SyncSelections();
  if (Catalogue.selected >= 0)
    ListNameEdit->setText(PlayListListBox->item(Catalogue.selected)->text());
  UpButton->setEnabled(true);
  DownButton->setEnabled(true);
  KillButton->setEnabled(true);
  const bool written = playlists::writePlaylists(Catalogue, Rows2, DeviceDrive());
  ShowLists();
  if (!written) ShowMessage(kNotWritten);
}

void TMainForm::ListView2DragOver(QObject*, QObject* Source, int, int, bool& Accept) {
  Accept = UpButton->isEnabled() && qobject_cast<TListView*>(Source) != nullptr;
}

void TMainForm::ListView2DragDrop(QObject* Sender, QObject* Source, int, int) {
  WriteButtonClick();
  if (!UpButton->isEnabled()) return;
  if (qobject_cast<TListView*>(Sender) == nullptr || qobject_cast<TListView*>(Source) == nullptr)
    return;
  SyncSelections();
  playlists::dropRows(Rows2, Source == ListView1 ? Rows1 : Rows2);
  ShowLists();
}
