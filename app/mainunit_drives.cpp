// TMainForm: players plugged in and pulled out while the window runs.
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

#include <algorithm>

#include "app/mainunit.h"

namespace {

bool isPlayer(const std::vector<ops::DriveChoice>& drives, char letter) {
  return std::any_of(drives.begin(), drives.end(), [letter](const ops::DriveChoice& d) {
    return d.player && d.letter == letter;
  });
}

}  // namespace

void TMainForm::BuildPlayerOffer() {
  PlayerPanel = new QWidget(StatusBar1);
  auto* layout = new QHBoxLayout(PlayerPanel);
  layout->setContentsMargins(0, 0, 0, 0);
  PlayerLabel = new QLabel(PlayerPanel);
  LoadPlayerButton = new QPushButton(tr("&Load"), PlayerPanel);
  LoadPlayerButton->setFocusPolicy(Qt::NoFocus);  // the offer must not take keys meant for a list
  layout->addWidget(PlayerLabel);
  layout->addWidget(LoadPlayerButton);
  StatusBar1->addPermanentWidget(PlayerPanel);
  PlayerPanel->hide();
}

void TMainForm::MountsChanged() {
  const std::vector<ops::DriveChoice> before = FDrives;
  FillDriveBox();
  std::vector<const ops::DriveChoice*> arrived;
  for (const ops::DriveChoice& d : FDrives) {
    if (d.player && !isPlayer(before, d.letter)) arrived.push_back(&d);
  }
  if (FOfferedDrive != 0 && !isPlayer(FDrives, FOfferedDrive)) {
    FOfferedDrive = 0;
    PlayerPanel->hide();
  }
  // Two players at once leave the choice to the drive box; a read drive is not pushed aside.
  if (arrived.size() == 1 && !ops::isLoaded(*Work)) {
    const ops::DriveChoice& player = *arrived.front();
    FOfferedDrive = player.letter;
    const QString name = player.volumeName.empty()
                             ? tr("Player")
                             : tr("Player %1").arg(QString::fromStdString(player.volumeName));
    PlayerLabel->setText(tr("%1 (%2:) plugged in").arg(name).arg(QLatin1Char(player.letter)));
    PlayerPanel->show();
  }
  ShowState();  // says so when the drive read is gone
}

void TMainForm::LoadPlayerButtonClick() {
  const char letter = FOfferedDrive;
  FOfferedDrive = 0;
  PlayerPanel->hide();
  if (letter != 0) DriveComboBox1Change(letter);
}
