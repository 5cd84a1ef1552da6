// TMainForm: File > Export tracks, the player's tracks and playlists copied to a folder of the PC.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/backgroundwork.h"
#include "app/mainunit.h"
#include "ops/exportops.h"

void TMainForm::ExportTracks1Click() {
  if (!ops::isLoaded(*Work)) return;
  // A row left selected would export alone: the dialog says what goes.
  SyncSelections();
  const QString what = ExportCaption();
  const QString folder = PickFolder(this, tr("Export %1 to").arg(what));
  if (folder.isEmpty()) return;
  ops::ExportRequest request;
  request.target = folder.toStdString();
  request.tags = TagSettings();
  // The selection names tracks of the drive the lists are from.
  request.expected = ops::identityOf(*Work);
  std::vector<std::string> selected;
  for (const ops::Row& row : ops::listRows(*Work, ops::List::Tracks)) {
    if (row.selected && !row.pending) selected.push_back(row.caption);
  }
  if (!selected.empty()) request.only = std::move(selected);
  const ops::DriveRef drive = ops::loadedDrive(*Work);
  ops::ExportReport report;
  const bool ran = RunWork(tr("Exporting %1").arg(what), [&](TWorkProgress& progress) {
    // The bar follows the bytes: one long track would hold a bar counting files still.
    const auto onProgress = [&progress](int done, int count, std::int64_t copied,
                                        std::int64_t total) {
      constexpr std::int64_t kUnit = 1 << 10;
      const QString text = tr("Track %1 of %2").arg(std::min(done + 1, count)).arg(count);
      return progress.Report(static_cast<int>(copied / kUnit),
                             static_cast<int>(std::max<std::int64_t>(total / kUnit, 1)), text);
    };
    report = ops::exportTracks(drive, request, onProgress);
  });
  if (!ran) return;
  const QString message = QString::fromStdString(report.message());
  if (report.ok() && report.refused.empty() && !report.cancelled && report.missingTracks == 0 &&
      report.skippedEntries == 0)
    ShowInfo(message);
  else
    ShowMessage(message);
}
