// TMainForm: lists of the PC dropped on the playlist panel, imported as playlists.
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <string>

#include "app/backgroundwork.h"
#include "app/mainunit.h"
#include "ops/importops.h"
#include "ops/workspace.h"

void TMainForm::DropDst2FileDrop(QObject*, const QStringList& Files, int, int) {
  QStringList lists;
  for (const QString& file : Files) {
    if (ops::isImportableList(file.toStdString())) lists.append(file);
  }
  if (lists.isEmpty()) {
    StatusBar1->showMessage(tr("Playlists (.m3u, .m3u8, .pls) dropped here become playlists of the "
                               "player; tracks go on the track list."),
                            4000);
    return;
  }
  if (!ops::isLoaded(*Work)) {
    ShowMessage(tr("No drive is read: choose the player's drive first."));
    return;
  }
  SyncSelections();
  if (!SettleUnwritten()) return;
  if (ops::hasUnwrittenChanges(*Work)) Reload();  // the user chose to discard them
  QStringList said;
  for (const QString& list : lists) {
    const QString text = ImportList(list);
    if (!text.isEmpty()) said.append(text);
  }
  ShowCatalogue();
  ShowLists();
  UpdateCapacityGauge();
  if (ops::chosenPlaylist(*Work) >= 0) PlayListListBoxClick();
  if (!said.isEmpty()) ShowMessage(said.join(QLatin1Char('\n')));
}

void TMainForm::OpenGivenFiles(const QStringList& files) {
  QStringList tracks;
  QStringList lists;
  for (const QString& file : files)
    (ops::isPlaylistOnlyList(file.toStdString()) ? lists : tracks).append(file);
  if (lists.isEmpty()) {
    if (!tracks.isEmpty()) DropDst1FileDrop(nullptr, tracks, 0, 0);
    return;
  }
  // An import writes at once, with its progress shown: once the window is up, and before
  // the tracks become pending rows, so that there is nothing unwritten to ask about.
  QTimer::singleShot(0, this, [this, tracks, lists] {
    DropDst2FileDrop(nullptr, lists, 0, 0);
    if (!tracks.isEmpty()) DropDst1FileDrop(nullptr, tracks, 0, 0);
  });
}

QString TMainForm::ImportList(const QString& list) {
  const std::string path = list.toStdString();
  const std::string name = ops::importName(path);
  // Asked as New asks; the import then stores the name as shown.
  if (!StorableName(QString::fromStdString(name))) return {};
  ops::ImportOptions options;
  options.name = name;
  options.tags = TagSettings();
  options.copyDuplicates = CopyDuplicates1->isChecked();
  options.label = LabelSettings();
  options.convert = ConvertSettings();
  options.drives = FEnv.driveTable();
  options.acceptFittedName = true;
  ops::ImportReport report;
  const auto run = [&] {
    // The worker has its own copy, as a write has.
    const ops::WorkspacePtr work = ops::copyWorkspace(*Work);
    const bool ran = RunWork(tr("Importing %1").arg(list), [&](TWorkProgress& progress) {
      options.progress = [&progress](int done, int count, std::int64_t, std::int64_t) {
        return progress.Report(done, count,
                               tr("Track %1 of %2").arg(std::min(done + 1, count)).arg(count));
      };
      options.converting = ConvertingOn(progress);
      report = ops::importPlaylist(*work, path, options);
    });
    if (ran) Work = work;
    return ran;
  };
  if (!run()) return {};
  if (report.error == ops::kNoLayout && ConfirmInit()) {
    options.layout = ops::Layout::MakeIfMissing;
    if (!run()) return {};
  }
  QString text = QString::fromStdString(report.message()).trimmed();
  if (!report.created) return text;
  const QString done =
      (report.entries == 1
           ? tr("Playlist %1 \"%2\": 1 track, %3 written, %4 already on the player.")
           : tr("Playlist %1 \"%2\": %n tracks, %3 written, %4 already on the player.", nullptr,
                report.entries))
          .arg(report.playlist)
          .arg(QString::fromStdString(report.name))
          .arg(report.written)
          .arg(report.reused);
  return text.isEmpty() ? done : done + QLatin1Char('\n') + text;
}
