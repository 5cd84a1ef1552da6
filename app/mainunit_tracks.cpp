// TMainForm: the track list's handlers (reload, write, drops, Edit menu).
#include <QDesktopServices>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

#include "app/listview.h"
#include "app/mainunit.h"
#include "app/qtext.h"
#include "tracks/pending.h"
#include "tracks/play.h"
#include "tracks/rowlist.h"
#include "tracks/trackkill.h"
#include "tracks/trackloader.h"
#include "tracks/trackwriter.h"

namespace {

std::size_t countPending(const tracks::Rows& rows) {
  return static_cast<std::size_t>(std::count_if(
      rows.begin(), rows.end(), [](const tracks::TrackRow& r) { return r.pending(); }));
}

QString megabytes(std::int64_t bytes) {
  return QString::number(static_cast<double>(bytes) / 1e6, 'f', 1);
}

}  // namespace

void TMainForm::Reflesh1Click() {
  Rows1.clear();
  Rows2.clear();
  ListNameEdit->setText(QString());
  Catalogue.selected = -1;
  UpButton->setEnabled(false);
  DownButton->setEnabled(false);
  KillButton->setEnabled(false);
  Catalogue.ShownPlaylist = -1;
  const platform::Drive drive = DeviceDrive();
  Rows1 = tracks::loadTrackIndex(drive);
  playlists::loadCatalogue(Catalogue, drive);
  ShowCatalogue();
  ShowLists();
  UpdateCapacityGauge();
}

void TMainForm::WriteButtonClick() {
  SyncSelections();
  WriteButton->setEnabled(false);
  const platform::Drive drive = DeviceDrive();
  const std::size_t pending = countPending(Rows1);
  std::unique_ptr<QProgressDialog> progress;
  if (pending > 0) {
    progress = std::make_unique<QProgressDialog>(QString(), QStringLiteral("Cancel"), 0,
                                                 static_cast<int>(pending), this);
    progress->setWindowTitle(QStringLiteral("Writing tracks"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(500);
  }
  const auto onProgress = [&progress](int done, int count, std::int64_t copied,
                                      std::int64_t total) {
    if (!progress) return true;
    progress->setMaximum(count);
    progress->setValue(done);
    progress->setLabelText(QStringLiteral("Track %1 of %2: %3 of %4 MB")
                               .arg(std::min(done + 1, count))
                               .arg(count)
                               .arg(megabytes(copied), megabytes(total)));
    return !progress->wasCanceled();
  };
  const tracks::WriteReport report =
      tracks::writePendingTracks(Rows1, drive, {LabelFormat(), LabelFont()}, onProgress);
  progress.reset();
  WriteButton->setEnabled(true);
  ShowLists();
  UpdateCapacityGauge();
  if (const std::string message = report.message(); !message.empty()) {
    ShowMessage(QString::fromStdString(message));
  }
}

void TMainForm::AddPendingTrack(const std::string& path) {
  if (!tracks::AddPendingTrack(Rows1, path)) return;
  if (!DirectWrite1->isChecked()) return;
  const std::int32_t key = static_cast<std::int32_t>(Rows1.size() * 10);
  UpdateCapacityGauge();
  // Decided in bytes: the gauge's figures are only a picture of them.
  if (FCapacity.size >= 0 && FCapacity.total >= FCapacity.size) {
    const auto added = std::find_if(Rows1.rbegin(), Rows1.rend(), [&](const tracks::TrackRow& r) {
      return r.key == key && r.pending() && r.caption == path;
    });
    if (added != Rows1.rend()) Rows1.erase(std::next(added).base());
    return;
  }
  WriteButtonClick();
}

void TMainForm::DropDst1FileDrop(QObject*, const QStringList& Files, int, int) {
  SyncSelections();
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(Files.size()));
  for (const QString& f : Files) names.push_back(f.toStdString());
  for (const std::string& path : tracks::expandDroppedNames(names, FEnv.driveTable())) {
    AddPendingTrack(path);
  }
  UpdateCapacityGauge();
  ShowLists();
}

int TMainForm::FocusedList() const {
  const QWidget* focus = focusWidget();
  if (focus == ListView1 || focus == ListView1->viewport()) return 1;
  if (focus == ListView2 || focus == ListView2->viewport()) return 2;
  return 0;
}

void TMainForm::MoveSelected(bool (*move)(tracks::Rows&)) {
  const int list = FocusedList();
  if (list == 0) return;
  SyncSelections();
  const bool moved = move(list == 1 ? Rows1 : Rows2);
  ShowLists();
  if (moved && DirectWrite1->isChecked()) WriteButtonClick();
}

void TMainForm::UP1Click() { MoveSelected(tracks::moveSelectedUp); }

void TMainForm::DOWN1Click() { MoveSelected(tracks::moveSelectedDown); }

void TMainForm::Kill1Click() {
  const int list = FocusedList();
  if (list == 0) return;
  SyncSelections();
  const platform::Drive drive = DeviceDrive();
  const tracks::KillReport report =
      tracks::killSelected(list == 1 ? Rows1 : Rows2, drive, list == 1);
  ShowLists();
  if (list != 1) return;
  QString problem;
  if (!report.kept.empty()) {
    problem =
        QStringLiteral("These tracks could not be deleted from the drive and stay in the list:");
    for (const std::string& caption : report.kept)
      problem += QStringLiteral("\n  ") + fromCp932(caption);
  }
  // An index that cannot be written keeps the old one, which names only what is stored or gone.
  if (!tracks::WriteTrackIndex(drive, Rows1)) {
    if (!problem.isEmpty()) problem += QStringLiteral("\n");
    problem += QStringLiteral(
        "The track index \\H2.PL could not be written; the drive keeps the old one.");
  }
  UpdateCapacityGauge();
  if (!problem.isEmpty()) ShowMessage(problem);
}

void TMainForm::Play1Click() {
  const int list = FocusedList();
  if (list == 0) return;
  SyncSelections();
  for (const std::filesystem::path& path :
       tracks::playPaths(list == 1 ? Rows1 : Rows2, DeviceDrive(), list == 1)) {
    if (FEnv.openFile) {
      FEnv.openFile(path);
    } else {
      QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string())));
    }
  }
}

void TMainForm::SyncSelections() {
  ListView1->ReadSelection(Rows1);
  ListView2->ReadSelection(Rows2);
  const QList<QListWidgetItem*> selected = PlayListListBox->selectedItems();
  Catalogue.selected = selected.isEmpty() ? -1 : PlayListListBox->row(selected.first());
}

void TMainForm::ShowLists() {
  ListView1->ShowRows(Rows1, true);
  ListView2->ShowRows(Rows2, false);
}
