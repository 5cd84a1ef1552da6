// TMainForm: the track list's handlers (reload, write, drops, Edit menu).
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/backgroundwork.h"
#include "app/droppedfolders.h"
#include "app/listview.h"
#include "app/mainunit.h"
#include "app/messagebox.h"
#include "ops/drivecheck.h"
#include "ops/drivelog.h"
#include "ops/settings.h"
#include "ops/trackops.h"
#include "ops/workspace.h"

namespace {

// Turns a byte count into decimal megabytes with one digit after the point, dividing by 1e6 rather
// than 2^20; 2,500,000 bytes gives "2.5".
QString megabytes(std::int64_t bytes) {
  return QString::number(static_cast<double>(bytes) / 1e6, 'f', 1);
}

// One line the user reads first, and the per-file list behind "Show details".
TWriteSummary writeSummary(const ops::TrackWriteReport& report) {
  // Converted with damage skipped: written, but the user should listen to it.
  QString warned;
  // The warnings are gathered before anything else, so they reach the user even when the report
  // has nothing else to say. Each warning goes on its own indented line under one heading.
  for (const std::string& warning : report.warnings)
    warned += QStringLiteral("\n  ") + QString::fromStdString(warning);
  if (!warned.isEmpty())
    warned = TMainForm::tr(
                 "Warning: these files were converted with faults and written all the "
                 "same:") +
             warned;
  // With no report message, only the warning block comes back, with no details and failed false.
  // The caller then shows it as a plain message, or shows nothing when there are no warnings
  // either.
  if (report.message().empty()) return {warned, {}, false};
  QString details;
  // Details hold one "path: reason" line per refused file, for the "Show details" part of the box.
  for (const ops::Refusal& f : report.refused)
    details += QStringLiteral("%1: %2\n")
                   .arg(QString::fromStdString(f.path), QString::fromStdString(f.reason));
  QString summary;
  // Precedence: an error that stopped the write wins over refusals, and refusals win over the
  // report's own message.
  if (!report.error.empty()) {
    summary = TMainForm::tr("The write stopped: %1.").arg(QString::fromStdString(report.error));
  } else if (!report.refused.empty()) {
    const std::string& first = report.refused.front().reason;
    // When every refusal gives the same reason, the summary names it. Otherwise it points to the
    // details. Example: 2 refused and 8 written, both "too large", gives "2 of 10 tracks were not
    // written: too large".
    const bool same = std::all_of(report.refused.begin(), report.refused.end(),
                                  [&first](const ops::Refusal& f) { return f.reason == first; });
    // %n is the total of refused plus written tracks, and %1 is the refused count alone.
    summary = TMainForm::tr("%1 of %n tracks were not written: %2", nullptr,
                            static_cast<int>(report.refused.size()) + report.written)
                  .arg(report.refused.size())
                  .arg(same ? QString::fromStdString(first)
                            : TMainForm::tr("see the details for each file"));
  } else {
    summary = QString::fromStdString(report.message()).trimmed();
  }
  // The 999-track note is added only when tracks were refused and no error stopped the write.
  if (report.noFreeNumber && report.error.empty() && !report.refused.empty())
    summary += QStringLiteral("\n") +
               TMainForm::tr("The drive holds 999 tracks, the most the player can number.");
  if (!warned.isEmpty()) summary += QStringLiteral("\n") + warned;
  // Any non-empty report message makes the result a failure for the caller, including the branch
  // that just reuses the message.
  return {summary, details, true};
}

// "Delete 3 tracks from the player?" with the first few titles.
QString deleteQuestion(const QStringList& titles) {
  // At most five titles are listed; with 8 titles the box shows five and then "and 3 more".
  constexpr int kShown = 5;
  QString text = titles.size() == 1 ? TMainForm::tr("Delete this track from the player?")
                                    : TMainForm::tr("Delete these %n tracks from the player?",
                                                    nullptr, static_cast<int>(titles.size()));
  for (int i = 0; i < std::min<int>(kShown, static_cast<int>(titles.size())); ++i)
    text += QStringLiteral("\n  ") + titles[i];
  if (titles.size() > kShown)
    text += QStringLiteral("\n  ") +
            TMainForm::tr("and %n more", nullptr, static_cast<int>(titles.size()) - kShown);
  return text;
}

// One line per finding, as the window shows a check.
QString describe(const ops::CheckReport& report) {
  // Each finding becomes one line: its kind, its subject, the detail in parentheses if there is
  // one, and ", repaired" if it was repaired. The report's error, if any, comes last and has no
  // newline after it.
  QString text;
  for (const ops::CheckFinding& f : report.findings) {
    text += QStringLiteral("%1: %2").arg(QString::fromUtf8(ops::kindText(f.kind)),
                                         QString::fromStdString(f.subject));
    if (!f.detail.empty()) text += QStringLiteral(" (%1)").arg(QString::fromStdString(f.detail));
    if (f.repaired) text += TMainForm::tr(", repaired");
    text += QLatin1Char('\n');
  }
  if (!report.error.empty()) text += QString::fromStdString(report.error);
  return text;
}

}  // namespace

// Reloading drops the current lists, so it goes ahead only once SettleUnwritten returns true.
void TMainForm::Reflesh1Click() {
  if (SettleUnwritten()) Reload();
}

// The drive is read on a worker into a fresh empty workspace. Work is replaced only if RunWork
// succeeds, so a cancelled or failed read keeps the old lists. The drive, tag settings and
// disk-space function are copied into locals first, and the worker reads those.
void TMainForm::Reload() {
  // Cleared before the read, so they stay cleared even when the read does not complete.
  ListNameEdit->setText(QString());
  UpButton->setEnabled(false);
  DownButton->setEnabled(false);
  KillButton->setEnabled(false);
  const ops::DriveRef drive = DeviceDrive();
  const ops::TagSettings tags = TagSettings();
  const auto diskSpace = FEnv.diskSpace;
  const ops::WorkspacePtr loaded = ops::emptyWorkspace();
  ops::Space capacity;
  const bool ran = RunWork(tr("Reading the drive"), [&](TWorkProgress& progress) {
    ops::LoadSettings settings;
    settings.tags = tags;
    // The loader gets back whatever progress.Report returns for each track.
    settings.progress = [&progress](int done, int count) {
      return progress.Report(done, count, tr("Track %1 of %2").arg(done).arg(count));
    };
    ops::reloadWorkspace(*loaded, drive, settings);
    // Here too: the first query after a FAT drive is mounted counts its free clusters.
    capacity = MeasureCapacity(diskSpace, *loaded);
  });
  // On failure the unchanged Work is redrawn and nothing else is touched.
  if (!ran) {
    ShowLists();
    return;
  }
  // Only now does the loaded copy become Work. List edits are forgotten, and the volume name is
  // looked up again.
  Work = loaded;
  ForgetListEdits();
  FLoadedVolume.clear();
  // The volume name comes from the drive-table entry whose letter matches. It stays empty if no
  // entry matches, and if several match, the last one wins.
  for (const ops::DriveEntry& e : FEnv.driveTable()) {
    if (e.letter == drive.letter) FLoadedVolume = QString::fromStdString(e.volumeName);
  }
  ShowCatalogue();
  ShowLists();
  ShowCapacity(capacity);
  // The unreadable reason and the load notice are checked in turn, and each non-empty one is shown
  // as its own message.
  if (const std::string why = ops::unreadableReason(*Work); !why.empty())
    ShowMessage(QString::fromStdString(why));
  // Said once, before a change of the playlists cuts the root list.
  if (const std::string notice = ops::loadNotice(*Work); !notice.empty())
    ShowMessage(QString::fromStdString(notice) + QStringLiteral("."));
}

// Picking the drive that is already loaded does nothing. Picking it again while nothing is loaded
// reads it again.
void TMainForm::DriveComboBox1Change(char letter) {
  if (letter == FDriveBoxDrive && ops::isLoaded(*Work)) return;
  if (!SettleUnwritten()) {
    // SetDriveBoxDrive is always called, either with the old letter or the new one, before
    // returning.
    SetDriveBoxDrive(FDriveBoxDrive);  // the box goes back to the drive the lists belong to
    return;
  }
  SetDriveBoxDrive(letter);
  Reload();
}

void TMainForm::WriteButtonClick() {
  // Selections are copied into Work first, so the write sees what the window shows.
  SyncSelections();
  if (!ops::isLoaded(*Work)) {
    ShowMessage(tr("No drive is read: choose the player's drive first."));
    return;
  }
  const TWriteSummary written = WriteAll();
  // A failed write shows its details in a failure box. A summary that is not a failure appears
  // only when it is non-empty.
  if (written.failed)
    ShowFailure(written.summary, written.details);
  else if (!written.summary.isEmpty())
    ShowMessage(written.summary);
}

// The Write button is disabled while the write runs. The first try keeps to the drive's existing
// layout. Only the kNoLayout error, once the user confirms, leads to a second try that may create
// the layout; its report replaces the first. If the user declines, the kNoLayout report is
// summarised as a stopped write.
TWriteSummary TMainForm::WriteAll() {
  WriteButton->setEnabled(false);
  ops::TrackWriteReport report = WriteTracks(ops::Layout::Existing);
  if (report.error == ops::kNoLayout && ConfirmInit())
    report = WriteTracks(ops::Layout::MakeIfMissing);
  WriteButton->setEnabled(true);
  ShowLists();
  UpdateCapacityGauge();
  return writeSummary(report);
}

// The [Convert] settings are read at each use: no menu of the window changes them.
ops::ConvertSettings TMainForm::ConvertSettings() const {
  return ops::loadSettings(SettingsPath()).convertSettings();
}

// The overall fraction is scaled to 1000 steps: an overall of 0.25 reports 250 of 1000, and a
// per-file fraction of 0.4 reads "40%". Progress is captured by reference, so the callback is
// valid only while that progress object lives, as it does inside the RunWork lambda in
// WriteTracks.
ops::ConvertProgress TMainForm::ConvertingOn(TWorkProgress& progress) {
  constexpr int kSteps = 1000;
  return [&progress](const ops::ConvertStep& step) {
    const QString name = QFileInfo(QString::fromStdString(step.source)).fileName();
    return progress.Report(static_cast<int>(step.overall * kSteps), kSteps,
                           tr("Converting %1 of %2: %3 — %4%")
                               .arg(step.file)
                               .arg(step.count)
                               .arg(name)
                               .arg(static_cast<int>(step.fraction * 100)));
  };
}

// The bar counts KiB flushed out of KiB in total, with the total held to at least 1, so an empty
// write never divides by zero. For example, 3,145,728 of 10,485,760 bytes reports 3072 of 10240.
// "done" counts finished tracks, so the one under way is done+1, capped at count once all are
// done.
ops::WriteProgress TMainForm::WritingOn(TWorkProgress& progress) {
  // The bar follows what is on the drive: a stick takes its time to flush.
  return [&progress](int done, int count, std::int64_t flushed, std::int64_t total) {
    constexpr std::int64_t kUnit = 1 << 10;
    return progress.Report(static_cast<int>(flushed / kUnit),
                           static_cast<int>(std::max<std::int64_t>(total / kUnit, 1)),
                           tr("Track %1 of %2: %3 of %4 MB on the drive")
                               .arg(std::min(done + 1, count))
                               .arg(count)
                               .arg(megabytes(flushed), megabytes(total)));
  };
}

// The write works on a copy of Work. On success the copy becomes Work; if RunWork fails, a default
// report comes back and Work keeps its state from before the write.
ops::TrackWriteReport TMainForm::WriteTracks(ops::Layout layout) {
  ops::WriteSettings settings;
  settings.label = LabelSettings();
  settings.convert = ConvertSettings();
  settings.layout = layout;
  ops::TrackWriteReport report;
  // The worker has its own copy: the window repaints its lists meanwhile.
  const ops::WorkspacePtr work = ops::copyWorkspace(*Work);
  const bool ran = RunWork(tr("Writing tracks"), [&](TWorkProgress& progress) {
    // These are set inside the lambda because the progress object exists only there.
    settings.progress = WritingOn(progress);
    settings.converting = ConvertingOn(progress);
    report = ops::writeTracks(*work, settings);
  });
  if (!ran) return {};
  Work = work;
  return report;
}

// With an empty folder, the root of the loaded drive is named in the question; WriteAll calls it
// that way.
bool TMainForm::ConfirmInit(const std::filesystem::path& folder) {
  return Confirm(tr("%1 holds no player layout (no H2.PL and no MUSIC folder). Make "
                    "it a player's drive?")
                     .arg(QString::fromStdString(
                         (folder.empty() ? ops::loadedDrive(*Work).root : folder).string())));
}

void TMainForm::AddPendingTrack(const std::string& path) { AddFiles({path}); }

// The add runs on a worker into a copy, as a write does. Options and the disk-space function are
// taken on the window's thread before the worker starts.
void TMainForm::AddFiles(const std::vector<std::string>& names) {
  const ops::AddOptions options{TagSettings(), CopyDuplicates1->isChecked(), ConvertSettings(),
                                FEnv.driveTable()};
  const auto diskSpace = FEnv.diskSpace;
  ops::AddReport report;
  ops::Space capacity;
  // The files are read, and then sized, off the window's thread, into a copy as a write is.
  const ops::WorkspacePtr work = ops::copyWorkspace(*Work);
  if (!RunWork(tr("Reading the files"), [&](TWorkProgress&) {
        report = ops::addFiles(*work, names, options);
        capacity = MeasureCapacity(diskSpace, *work);
      }))
    return;
  // Undo records the old Work before the copy replaces it, and only when at least one file was
  // added.
  if (report.added > 0) FUndo.record(*Work);
  Work = work;
  ShowCapacity(capacity);
  QString problem = QString::fromStdString(report.message());
  QString details;
  bool failed = false;
  // In direct-write mode a successful add is written at once, and the write's summary is joined
  // after the add's own message.
  if (report.added > 0 && DirectWrite1->isChecked()) {
    // Room is the write's to judge: a file that does not fit stays pending, and the message says
    // so.
    const TWriteSummary written =
        ops::isLoaded(*Work) ? WriteAll()
                             : TWriteSummary{tr("No drive is read: choose the player's drive "
                                                "first."),
                                             {},
                                             false};
    // A newline goes between the two texts only when both are non-empty.
    if (!written.summary.isEmpty() && !problem.isEmpty()) problem += QStringLiteral("\n");
    problem += written.summary;
    details = written.details;
    failed = written.failed;
    UpdateCapacityGauge();
  }
  ShowLists();
  // Only a failed write makes this a failure box. Problems from the add alone show as a message
  // with their details.
  if (failed)
    ShowFailure(problem, details);
  else if (!problem.isEmpty())
    ShowMessage(problem, details);
}

// Folders are expanded first. Empty folders are reported, and the files that were found are still
// added.
void TMainForm::DropDst1FileDrop(QObject*, const QStringList& Files, int, int) {
  SyncSelections();
  const TDroppedNames dropped = ExpandDroppedFolders(Files);
  if (!dropped.emptyFolders.isEmpty())
    ShowMessage(tr("No MP3 files in %1.").arg(dropped.emptyFolders.join(QStringLiteral(", "))));
  if (!dropped.files.empty()) AddFiles(dropped.files);
}

// Either a list view or its viewport having focus counts as that list. Without either, callers do
// nothing.
std::optional<ops::List> TMainForm::FocusedList() const {
  const QWidget* focus = focusWidget();
  if (focus == ListView1 || focus == ListView1->viewport()) return ops::List::Tracks;
  if (focus == ListView2 || focus == ListView2->viewport()) return ops::List::Playlist;
  return std::nullopt;
}

// Moving rows in the track list means their order no longer follows a sort, so the sort arrow is
// cleared.
void TMainForm::MoveSelected(ops::Direction direction) {
  const std::optional<ops::List> list = FocusedList();
  if (!list) return;
  SyncSelections();
  const bool moved =
      RecordedChange([&](ops::Workspace& ws) { return ops::moveRows(ws, *list, direction); });
  if (moved && *list == ops::List::Tracks) ShowSortArrow(std::nullopt);
  ShowLists();
  if (moved && DirectWrite1->isChecked()) WriteButtonClick();
}

void TMainForm::UP1Click() { MoveSelected(ops::Direction::Up); }

void TMainForm::DOWN1Click() { MoveSelected(ops::Direction::Down); }

void TMainForm::Kill1Click() {
  const std::optional<ops::List> list = FocusedList();
  if (!list) return;
  SyncSelections();
  // The rows are read before the kill, so the first selected index refers to the list as it was.
  const ops::Rows rows = ops::listRows(*Work, *list);
  if (*list == ops::List::Tracks) {
    QStringList titles;
    for (const ops::Row& row : rows) {
      // Only selected rows that are not pending are named; if only pending rows are selected, no
      // confirmation is asked. An empty title falls back to the row's caption.
      if (!row.selected || row.pending) continue;
      const std::string& title = row.texts[ops::kTitle];
      titles.append(QString::fromStdString(title.empty() ? row.caption : title));
    }
    if (!titles.isEmpty() && !ConfirmDelete(deleteQuestion(titles))) return;
  }
  // The selection goes to the row after the deleted ones, not far away.
  const auto firstSelected =
      std::find_if(rows.begin(), rows.end(), [](const ops::Row& r) { return r.selected; });
  // If nothing is selected, this equals rows.size(), and the clamp below turns it into the last
  // row.
  const std::size_t at = static_cast<std::size_t>(firstSelected - rows.begin());
  ops::KillReport report;
  RecordedChange([&](ops::Workspace& ws) {
    report = ops::killRows(ws, *list);
    return report.removed > 0;
  });
  // One row is selected afterwards: the row at the first deleted index, or the last row if that
  // index is past the end. For example, deleting rows 2-4 of 10 leaves 7 rows and selects row 2,
  // which was row 5 before.
  if (const std::size_t left = ops::rowCount(*Work, *list); report.removed > 0 && left > 0) {
    std::vector<bool> selected(left);
    selected[std::min(at, left - 1)] = true;
    ops::setSelection(*Work, *list, selected);
  }
  ShowLists();
  // A playlist kill ends here; only a track kill changes the capacity gauge or reports a message.
  if (*list != ops::List::Tracks) return;
  UpdateCapacityGauge();
  if (const std::string message = report.message(); !message.empty())
    ShowFailure(QString::fromStdString(message));
}

void TMainForm::Play1Click() {
  const std::optional<ops::List> list = FocusedList();
  if (!list) return;
  SyncSelections();
  // Files are opened in order, stopping at the first one that no program opens.
  for (const std::filesystem::path& path : ops::playPaths(*Work, *list)) {
    if (!OpenFile(path)) {
      ShowMessage(tr("No program on this desktop opens %1.")
                      .arg(QString::fromStdString(path.filename().string())));
      return;
    }
  }
}

bool TMainForm::OpenFile(const std::filesystem::path& path) {
  // A test hook in FEnv, when set, takes the place of the desktop service.
  return FEnv.openFile ? FEnv.openFile(path)
                       : QDesktopServices::openUrl(
                             QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

void TMainForm::OpenLog1Click() {
  const std::filesystem::path log = ops::driveLogFile();
  std::error_code ec;
  // The error_code overload does not throw, so an error here counts the same as no log file.
  if (!std::filesystem::is_regular_file(log, ec)) {
    ShowInfo(tr("Nothing has been logged yet: the log (%1) begins with the first "
                "change to a drive.")
                 .arg(QString::fromStdString(log.string())));
    return;
  }
  if (!OpenFile(log))
    ShowMessage(
        tr("No program on this desktop opens %1.").arg(QString::fromStdString(log.string())));
}

// The drive is looked at first. It is repaired only when it is inconsistent, no changes are
// unwritten and the user picks Repair (button 0). The drive is then read again whatever the repair
// reports.
void TMainForm::CheckDrive1Click() {
  if (!ops::isLoaded(*Work)) return;
  const ops::LabelSettings labels = LabelSettings();
  const ops::DriveRef drive = ops::loadedDrive(*Work);
  ops::CheckReport report;
  if (!RunWork(tr("Checking the drive"), [&](TWorkProgress&) {
        report = ops::checkDrive(drive, ops::CheckMode::Look, labels);
      }))
    return;
  if (!report.error.empty()) {
    ShowMessage(tr("The drive could not be checked: %1").arg(QString::fromStdString(report.error)));
    return;
  }
  if (report.consistent()) {
    ShowInfo(tr("The drive is consistent."));
    return;
  }
  const QString found = describe(report);
  // The repair reads the drive again afterwards, which would drop unwritten work.
  if (ops::hasUnwrittenChanges(*Work)) {
    ShowBox(found, {},
            tr("Write or drop the changes not yet written, then check again to "
               "repair the drive."));
    return;
  }
  // However many problems are listed, the question and its buttons stay on the screen.
  const int count = static_cast<int>(report.findings.size());
  // The singular text is chosen for exactly one finding.
  const QString counted = (count == 1 ? tr("The check found 1 problem:\n%1")
                                      : tr("The check found %n problems:\n%1", nullptr, count))
                              .arg(found.trimmed());
  if (AskBox(TBoxText{counted, {}, tr("Repair the drive now?")}, {tr("Repair"), tr("Cancel")},
             nullptr) != 0)
    return;
  if (!RunWork(tr("Repairing the drive"), [&](TWorkProgress&) {
        report = ops::checkDrive(drive, ops::CheckMode::Repair, labels);
      }))
    return;
  // The reload runs even if the repair reports an error, so the lists match the drive afterwards.
  Reload();
  if (report.error.empty())
    ShowInfo(describe(report));
  else
    ShowFailure(describe(report));
}

namespace {

// Other formats are converted to MP3 on the way to the player. Both cases:
// the dialog's filter tells them apart.
QString addFilesFilter() {
  QStringList patterns;
  // Each extension is listed in lower and upper case, giving "*.mp3 *.MP3" and so on.
  for (const char* ext : {"mp3", "mp2", "flac", "ogg", "oga", "opus", "m4a", "mp4", "aac", "wav",
                          "aif", "aiff", "wma", "ape", "wv", "m3u"}) {
    const QString lower = QStringLiteral("*.") + QLatin1StringView(ext);
    patterns << lower << lower.toUpper();
  }
  return TMainForm::tr("Audio files and lists (%1);;All files (*)")
      .arg(patterns.join(QLatin1Char(' ')));
}

}  // namespace

void TMainForm::AddFiles1Click() {
  // A picker hook in FEnv, when set, replaces the file dialog. An empty result, as from Cancel,
  // adds nothing.
  const QStringList files =
      FEnv.pickFiles
          ? FEnv.pickFiles(false)
          : QFileDialog::getOpenFileNames(this, tr("Add files"), QString(), addFilesFilter());
  if (files.isEmpty()) return;
  SyncSelections();
  std::vector<std::string> names;
  for (const QString& f : files) names.push_back(f.toStdString());
  AddFiles(names);
}

void TMainForm::AddFolder1Click() {
  const QString folder = PickFolder(this, tr("Add folder"));
  if (folder.isEmpty()) return;
  SyncSelections();
  std::vector<std::string> names;
  // Files are gathered by ops::audioFilesOf; a folder with none gets a message and adds nothing.
  for (const std::string& file : ops::audioFilesOf(folder.toStdString())) names.push_back(file);
  if (names.empty()) {
    ShowMessage(tr("No MP3 files in %1.").arg(folder));
    return;
  }
  AddFiles(names);
}

void TMainForm::SortTracks(ops::SortBy by, ops::SortOrder order) {
  SyncSelections();
  // Undo records the order before the sort.
  FUndo.record(*Work);
  ops::sortTracks(*Work, by, order);
  ShowSortArrow(by, order);
  ShowLists();
  if (DirectWrite1->isChecked()) WriteButtonClick();
}

void TMainForm::SelectDuplicates1Click() {
  // Marking duplicates records no undo step; the count is shown in the status bar for 5000 ms.
  const int selected = ops::markDuplicates(*Work);
  ShowLists();
  StatusBar1->showMessage(selected == 0 ? tr("No duplicates in the track list.")
                                        : tr("%1 rows repeat another one.").arg(selected),
                          5000);
}

// The views' selections and the chosen playlist are copied into Work. The chosen playlist is -1
// when none is selected, and otherwise the first selected row.
void TMainForm::SyncSelections() {
  ListView1->ReadSelection(*Work, ops::List::Tracks);
  ListView2->ReadSelection(*Work, ops::List::Playlist);
  const QList<QListWidgetItem*> selected = PlayListListBox->selectedItems();
  ops::choosePlaylist(*Work, selected.isEmpty() ? -1 : PlayListListBox->row(selected.first()));
}

void TMainForm::ShowLists() {
  const std::string filter = FilterEdit->text().toStdString();
  std::function<bool(const ops::Row&)> matches;
  // The filter applies only to the track list; with an empty filter, matches stays empty and every
  // row is shown.
  if (!filter.empty())
    matches = [&filter](const ops::Row& row) { return ops::matchesFilter(row, filter); };
  ListView1->ShowRows(ops::listRows(*Work, ops::List::Tracks), true, matches);
  ListView2->ShowRows(ops::listRows(*Work, ops::List::Playlist), false);
  ShowState();
}
