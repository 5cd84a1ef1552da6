// TMainForm: its boxes and what the window says about the drive and the list shown.
#include <QAction>
#include <QLineEdit>

#include <string>

#include "app/mainunit.h"
#include "app/messagebox.h"
#include "ops/trackops.h"
#include "ops/workspace.h"

void TMainForm::ShowInfo(const QString& text, const QString& details) {
  ShowBox(text, details, {}, true);
}

int TMainForm::AskBox(const TBoxText& said, const QStringList& buttons, bool* dontAskAgain) {
  if (FEnv.ask) return FEnv.ask(said.Joined(), buttons, dontAskAgain);
  return TMessageBox::Exec(this, QMessageBox::Question, said, buttons, dontAskAgain);
}

void TMainForm::EnableDriveCommands(bool loaded) {
  // Work in progress has them off and turns them back on when it ends.
  if (FWorking) return;
  ExportTracks1->setEnabled(loaded);
  Sync1->setEnabled(loaded);
  // A drive chosen but not read (no player layout yet) can still be ejected.
  Eject1->setEnabled(loaded || FDriveBoxDrive != 0 || CurrentDrive1->isChecked());
}

QString TMainForm::TrackCountText() const {
  const ops::Rows rows = ops::listRows(*Work, ops::List::Tracks);
  const std::string filter = FilterEdit->text().toStdString();
  const int all = static_cast<int>(rows.size());
  if (filter.empty()) return all == 1 ? tr("1 track") : tr("%n tracks", nullptr, all);
  qsizetype shown = 0;
  for (const ops::Row& row : rows) {
    if (ops::matchesFilter(row, filter)) ++shown;
  }
  return all == 1 ? tr("%1 of 1 track shown").arg(shown)
                  : tr("%1 of %n tracks shown", nullptr, all).arg(shown);
}

QString TMainForm::PlaylistCountText(int count) {
  return count == 1 ? tr("1 playlist") : tr("%n playlists", nullptr, count);
}

QString TMainForm::ExportCaption() const {
  qsizetype stored = 0;
  qsizetype selected = 0;
  for (const ops::Row& row : ops::listRows(*Work, ops::List::Tracks)) {
    if (row.pending) continue;
    ++stored;
    if (row.selected) ++selected;
  }
  if (selected == 1) return tr("the 1 selected track");
  if (selected > 1) return tr("the %n selected tracks", nullptr, static_cast<int>(selected));
  return stored == 1 ? tr("the 1 track") : tr("all %n tracks", nullptr, static_cast<int>(stored));
}
