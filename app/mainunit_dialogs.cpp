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
  if (filter.empty()) return QStringLiteral("%1 tracks").arg(rows.size());
  qsizetype shown = 0;
  for (const ops::Row& row : rows) {
    if (ops::matchesFilter(row, filter)) ++shown;
  }
  return QStringLiteral("%1 of %2 tracks shown").arg(shown).arg(rows.size());
}

QString TMainForm::ExportCaption() const {
  qsizetype stored = 0;
  qsizetype selected = 0;
  for (const ops::Row& row : ops::listRows(*Work, ops::List::Tracks)) {
    if (row.pending) continue;
    ++stored;
    if (row.selected) ++selected;
  }
  if (selected == 1) return QStringLiteral("the 1 selected track");
  if (selected > 1) return QStringLiteral("the %1 selected tracks").arg(selected);
  return stored == 1 ? QStringLiteral("the 1 track") : QStringLiteral("all %1 tracks").arg(stored);
}
