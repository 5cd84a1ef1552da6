// TMainForm's Edit > Eject: the drive flushed, unmounted and powered off, and its lists let go.
#include <QStatusBar>

#include "app/backgroundwork.h"
#include "app/mainunit.h"
#include "ops/eject.h"
#include "ops/workspace.h"

void TMainForm::Eject1Click() {
  const ops::DriveRef drive = ops::isLoaded(*Work) ? ops::loadedDrive(*Work) : DeviceDrive();
  if (ops::hasUnwrittenChanges(*Work) &&
      !Confirm(tr("Some changes are not written to %1: yet. Eject the drive and drop "
                  "them?")
                   .arg(QLatin1Char(ops::loadedDrive(*Work).letter))))
    return;
  // The unmount waits for the drive's cache to reach it: off the window's thread.
  ops::EjectReport report;
  if (!RunWork(tr("Ejecting the drive"), [&](TWorkProgress&) { report = ops::ejectDrive(drive); }))
    return;
  const QString message = QString::fromStdString(report.message);
  if (!report.ok()) {
    ShowMessage(message);
    return;
  }
  // The lists belong to a drive that is gone now, as when no drive is chosen.
  Work = ops::emptyWorkspace();
  FLoadedVolume.clear();
  ShowCatalogue();
  ShowLists();
  // Nothing names the drive now: the commands that need one wait for the next choice.
  SetDriveBoxDrive(0);
  ShowCapacity(MeasureCapacity(FEnv.diskSpace, *Work));
  StatusBar1->showMessage(message);
  // The status bar's own label covers passing messages: whether the player may be pulled is
  // said where it is read.
  ShowInfo(message);
}
