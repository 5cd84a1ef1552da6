// TMainForm: File > Sync, the loaded player brought in step with folders and lists of the PC.
#include <QCheckBox>
#include <QFileDialog>
#include <QLocale>

#include <algorithm>
#include <string>

#include "app/backgroundwork.h"
#include "app/mainunit.h"
#include "app/syncdialog.h"
#include "ops/importops.h"
#include "ops/settings.h"
#include "ops/sync.h"
#include "ops/workspace.h"

namespace {

QString utf8(const std::string& text) { return QString::fromStdString(text); }

// Formatted for the user's locale in IEC units, e.g. 1536 bytes gives 1.50 KiB.
QString bytesText(std::int64_t bytes) { return QLocale().formattedDataSize(bytes); }

// Counts the planned playlists that carry the given action.
int playlistsTo(const ops::SyncPlan& plan, ops::PlannedPlaylist::Action action) {
  return static_cast<int>(
      std::count_if(plan.playlists.begin(), plan.playlists.end(),
                    [action](const ops::PlannedPlaylist& p) { return p.action == action; }));
}

// A heading and its lines behind "Show details"; nothing when there are none.
void addSection(QString& details, const QString& heading, const QStringList& lines) {
  // Example: heading To add with lines a and b appends To add:, then a and b each indented two
  // spaces on lines of their own; a later section gets an extra newline, which leaves an empty
  // line between sections.
  if (lines.isEmpty()) return;
  if (!details.isEmpty()) details += QLatin1Char('\n');
  details += heading + QStringLiteral(":\n");
  for (const QString& line : lines) details += QStringLiteral("  ") + line + QLatin1Char('\n');
}

QStringList linesOf(const std::vector<std::string>& texts) {
  QStringList lines;
  for (const std::string& text : texts) lines.append(utf8(text));
  return lines;
}

QString playlistLine(const ops::PlannedPlaylist& p) {
  using Action = ops::PlannedPlaylist::Action;
  // Any action but the three named reads as keep.
  const QString action = p.action == Action::Create   ? TMainForm::tr("create")
                         : p.action == Action::Update ? TMainForm::tr("update")
                         : p.action == Action::Remove ? TMainForm::tr("remove")
                                                      : TMainForm::tr("keep");
  QString line = QStringLiteral("%1 \"%2\"").arg(action, utf8(p.name));
  if (!p.file.empty()) line += QStringLiteral(" (%1)").arg(utf8(p.file));
  // Example: a Create of Run with no file, 12 entries, from run.m3u gives: create "Run", 12
  // entries, from run.m3u; a Remove line has no entry count.
  if (p.action != Action::Remove) line += TMainForm::tr(", %n entries", nullptr, p.entries);
  return line + TMainForm::tr(", from %1").arg(utf8(p.list));
}

QString planDetails(const ops::SyncPlan& plan) {
  QStringList add, replace, remove, playlists, missing;
  for (const ops::PlannedTrack& t : plan.add)
    add.append(utf8(t.source) + (t.convert ? TMainForm::tr(" (converted)") : QString()));
  for (const ops::PlannedTrack& t : plan.replace)
    replace.append(TMainForm::tr("%1 by %2").arg(utf8(t.name), utf8(t.source)));
  for (const ops::PlannedTrack& t : plan.remove) remove.append(utf8(t.name));
  for (const ops::PlannedPlaylist& p : plan.playlists) playlists.append(playlistLine(p));
  for (const ops::Refusal& r : plan.missing)
    missing.append(QStringLiteral("%1: %2").arg(utf8(r.path), utf8(r.reason)));
  // Each vector becomes one section, in this fixed order; empty ones are left out by addSection.
  QString details;
  addSection(details, TMainForm::tr("To add"), add);
  addSection(details, TMainForm::tr("To replace"), replace);
  addSection(details, TMainForm::tr("To remove"), remove);
  addSection(details, TMainForm::tr("Playlists"), playlists);
  addSection(details, TMainForm::tr("Left out, the player being full"), linesOf(plan.leftOut));
  addSection(details, TMainForm::tr("Kept, not managed by sync"), linesOf(plan.kept));
  addSection(details, TMainForm::tr("List entries not found on this computer"), missing);
  return details;
}

// Whether it fits, in the user's words (the plan's own error names a command-line option).
QString spaceText(const ops::SyncPlan& plan) {
  // A shortfall is reported before free space; a negative freeAfter means the drive gave no
  // figure.
  if (plan.shortBy > 0)
    return TMainForm::tr(
               "It does not fit: the player lacks %1. \"Add what fits when not all does\" "
               "adds what fits.")
        .arg(bytesText(plan.shortBy));
  if (plan.freeAfter < 0) return TMainForm::tr("The drive does not tell its free space.");
  return TMainForm::tr("%1 free after: it fits.").arg(bytesText(plan.freeAfter));
}

// Nothing to do, and nothing left out for want of room either.
bool holdsAll(const ops::SyncPlan& plan) {
  // Used by both summaries; a plan that fails or has anything left out never counts as holding
  // all.
  return plan.ok() && plan.changesNothing() && plan.leftOut.empty();
}

QString planSummary(const ops::SyncPlan& plan) {
  // A plan that failed only for lack of room, shortBy above zero, still gets the counts below,
  // with spaceText saying how much is missing.
  if (!plan.ok() && plan.shortBy <= 0)
    return TMainForm::tr("The sync cannot run: %1.").arg(utf8(plan.error));
  if (holdsAll(plan))
    return TMainForm::tr("Nothing changes: the player holds what the sources hold (%n tracks).",
                         nullptr, static_cast<int>(plan.reused));
  // The last arg call fills %7 and %8, the lowest markers left; the text ends in a space so that
  // spaceText follows it.
  QString text = TMainForm::tr(
                     "%1 to add, %2 to replace, %3 to remove; playlists: %4 to create, %5 to "
                     "update, %6 to remove. %7 to write, %8 to free. ")
                     .arg(plan.add.size())
                     .arg(plan.replace.size())
                     .arg(plan.remove.size())
                     .arg(playlistsTo(plan, ops::PlannedPlaylist::Action::Create))
                     .arg(playlistsTo(plan, ops::PlannedPlaylist::Action::Update))
                     .arg(playlistsTo(plan, ops::PlannedPlaylist::Action::Remove))
                     .arg(bytesText(plan.bytesIn), bytesText(plan.bytesOut));
  text += spaceText(plan);
  if (!plan.leftOut.empty())
    text += TMainForm::tr(" %n left out: the player is full.", nullptr,
                          static_cast<int>(plan.leftOut.size()));
  return text;
}

QString applySummary(const ops::SyncReport& report) {
  QString text = TMainForm::tr("Sync: %1 written, %2 replaced, %3 removed.")
                     .arg(report.written)
                     .arg(report.replaced)
                     .arg(report.removed);
  // When nothing needed doing, the zero counts are replaced by a plain sentence; a cancel note and
  // the report's own message are still added after it.
  if (report.ok() && holdsAll(report.plan))
    text = TMainForm::tr("Nothing to change: the player holds what the sources hold.");
  if (report.cancelled)
    text += TMainForm::tr(
        " Cancelled: what was written stays on the player, and the next sync goes on from it.");
  const QString more = utf8(report.message()).trimmed();
  return more.isEmpty() ? text : text + QLatin1Char('\n') + more;
}

// The work's input block holds the main window only: the dialog is shut meanwhile, or a
// second Apply would run inside the first.
class TDisabledWhile {
 public:
  // Disabled for the object's lifetime: the destructor enables the widget again on every way out
  // of the handler, early returns included; copying is deleted so only one object re-enables it.
  explicit TDisabledWhile(QWidget* widget) : FWidget(widget) { FWidget->setEnabled(false); }
  ~TDisabledWhile() { FWidget->setEnabled(true); }
  TDisabledWhile(const TDisabledWhile&) = delete;
  TDisabledWhile& operator=(const TDisabledWhile&) = delete;

 private:
  QWidget* FWidget;
};

}  // namespace

void TMainForm::Sync1Click() {
  if (!ops::isLoaded(*Work)) {
    ShowMessage(tr("No drive is read: choose the player's drive first."));
    return;
  }
  // The dialog is made once and kept; its source-change callback files sources under FSyncPlayer,
  // which each Sync1Click sets from the player now loaded.
  if (SyncDialog1 == nullptr) {
    SyncDialog1 = new TSyncDialog(this);
    SyncDialog1->OnAddFolder = [this] { SyncAddFolderClick(); };
    SyncDialog1->OnAddList = [this] { SyncAddListClick(); };
    SyncDialog1->OnPlan = [this] { SyncPlanClick(); };
    SyncDialog1->OnApply = [this] { SyncApplyClick(); };
    SyncDialog1->OnSourcesChanged = [this] {
      const QStringList sources = SyncDialog1->Sources();
      // The session copy is updated first, and it is what later opens use for this player.
      FSyncSources[FSyncPlayer] = sources;
      std::vector<std::string> paths;
      for (const QString& source : sources) paths.push_back(source.toStdString());
      // A settings file that cannot be written keeps them for this session.
      (void)ops::saveSyncSources(FSettingsPath, FSyncPlayer, paths);
    };
  }
  const ops::DriveRef drive = LoadedDrive();
  FSyncPlayer = ops::playerKey(drive);
  // Settings are read only the first time a player is opened this session; afterwards the session
  // copy wins, sources whose save failed included.
  if (!FSyncSources.contains(FSyncPlayer)) {
    QStringList saved;
    for (const std::string& source : ops::loadSyncSources(FSettingsPath, FSyncPlayer))
      saved.append(QString::fromStdString(source));
    FSyncSources[FSyncPlayer] = saved;
  }
  SyncDialog1->SetSources(FSyncSources[FSyncPlayer]);
  SyncDialog1->SetPlayer(
      tr("The player on %1: (%2) follows these folders and lists of this computer.")
          .arg(QLatin1Char(drive.letter))
          .arg(QString::fromStdString(drive.root.string())));
  // open() shows the dialog without a nested event loop; the work happens in its callbacks.
  SyncDialog1->open();
}

void TMainForm::SyncAddFolderClick() {
  const QString folder = PickFolder(SyncDialog1, tr("Sync a folder"));
  if (!folder.isEmpty()) SyncDialog1->AddSources({folder});
}

void TMainForm::SyncAddListClick() {
  const QStringList picked =
      FEnv.pickFiles
          ? FEnv.pickFiles(false)
          : QFileDialog::getOpenFileNames(SyncDialog1, tr("Sync lists"), QString(),
                                          tr("Playlists (*.m3u *.m3u8 *.pls);;All files (*)"));
  QStringList lists, others;
  // Picked files that are not importable lists are not added; they are passed along with the
  // message below.
  for (const QString& file : picked)
    (ops::isImportableList(file.toStdString()) ? lists : others).append(file);
  SyncDialog1->AddSources(lists);
  if (!others.isEmpty())
    ShowMessage(tr("Only lists (.m3u, .m3u8, .pls) are synced as lists; a folder is "
                   "added with Add folder."),
                others.join(QLatin1Char('\n')));
}

// The checkboxes and source list are read at the moment of the call, so Plan and Apply each use
// what the dialog shows then.
ops::SyncOptions TMainForm::SyncOptionsChosen() const {
  ops::SyncOptions options;
  for (const QString& source : SyncDialog1->Sources())
    options.sources.emplace_back(source.toStdString());
  options.removeUnwanted = SyncDialog1->RemoveUnwantedBox->isChecked();
  options.fill = SyncDialog1->FillBox->isChecked();
  options.tags = TagSettings();
  options.label = LabelSettings();
  options.convert = ConvertSettings();
  options.drives = FEnv.driveTable();
  options.memory = FEnv.syncMemory;
  return options;
}

void TMainForm::SyncPlanClick() {
  if (!ops::isLoaded(*Work) || SyncDialog1->Sources().isEmpty()) return;
  // The dialog stays disabled until this handler returns, whatever path it takes.
  const TDisabledWhile shut(SyncDialog1);
  const ops::SyncOptions options = SyncOptionsChosen();
  // The plan reads the drive's lists only: a copy, as a write has.
  const ops::WorkspacePtr work = ops::copyWorkspace(*Work);
  ops::SyncPlan plan;
  // When the work does not run, the handler stops and the dialog's old result stays.
  if (!RunWork(tr("Planning the sync"),
               [&](TWorkProgress&) { plan = ops::planSync(*work, options); }))
    return;
  const QString summary = planSummary(plan);
  SyncDialog1->SetResult(summary);
  // A plan with refusals or tracks left out is shown as a message, not as information.
  if (plan.ok() && plan.refused.empty() && plan.leftOut.empty())
    ShowInfo(summary, planDetails(plan));
  else
    ShowMessage(summary, planDetails(plan));
}

void TMainForm::SyncApplyClick() {
  if (!ops::isLoaded(*Work) || SyncDialog1->Sources().isEmpty()) return;
  const TDisabledWhile shut(SyncDialog1);
  // Order matters: pending rows are settled, discarded changes are dropped by a reread, and only
  // then is the removal confirmed and the workspace copied.
  SyncSelections();
  // Sync writes the track list as it stands: rows the user left pending would go with it.
  if (!SettleUnwritten()) return;
  if (ops::hasUnwrittenChanges(*Work)) Reload();  // the user chose to discard them
  if (SyncDialog1->RemoveUnwantedBox->isChecked() &&
      !ConfirmDelete(tr("Remove from the player the tracks and playlists sync put "
                        "there that the sources no longer hold?")))
    return;
  ops::SyncOptions options = SyncOptionsChosen();
  // The copy is what the sync changes; it is never put back into Work, which the reread below
  // replaces.
  const ops::WorkspacePtr work = ops::copyWorkspace(*Work);
  ops::SyncReport report;
  const bool ran = RunWork(tr("Syncing"), [&](TWorkProgress& progress) {
    options.progress = WritingOn(progress);
    options.converting = ConvertingOn(progress);
    report = ops::applySync(*work, options);
  });
  // What the drive holds now, whatever became of the work.
  Reload();
  // The reread comes before this check, so even work that did not run leaves the views on what the
  // drive holds.
  if (!ran) return;
  // A plan that could not run is reported with the plan's own summary and details, as Plan does.
  if (!report.plan.ok()) {
    const QString summary = planSummary(report.plan);
    SyncDialog1->SetResult(summary);
    ShowMessage(summary, planDetails(report.plan));
    return;
  }
  const QString summary = applySummary(report);
  // The dialog gets only the first line; the full summary, with the report's message, goes to the
  // box.
  SyncDialog1->SetResult(summary.section(QLatin1Char('\n'), 0, 0));
  const QString details = tr("What the sync set out to do:\n\n") + planDetails(report.plan);
  // Refusals turn the result into a failure even when the report is otherwise ok.
  if (report.ok() && report.refused.empty())
    ShowInfo(summary, details);
  else
    ShowFailure(summary, details);
}
