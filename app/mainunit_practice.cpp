// TMainForm: the practice player, any folder opened as a player, and the first run's hint.
#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>

#include "app/listview.h"
#include "app/mainunit.h"

namespace fs = std::filesystem;

namespace {

// These hrefs appear in both the list's hint and the status label and are matched in
// FirstRunLinkClick, so each must read the same in all three places.
constexpr char kPlugLink[] = "plug";
constexpr char kFolderLink[] = "folder";
constexpr char kPracticeLink[] = "practice";

}  // namespace

void TMainForm::BuildPractice() {
  OpenFolder1 = new QAction(tr("&Open folder as player..."), File1);
  OpenFolder1->setToolTip(tr("Read a player's mount, or any folder, as a player's drive"));
  // Open folder goes above AddFiles1 in File, Reset practice above Eject1 in Edit.
  File1->insertAction(AddFiles1, OpenFolder1);
  File1->insertSeparator(AddFiles1);
  connect(OpenFolder1, &QAction::triggered, this, &TMainForm::OpenFolder1Click);
  ResetPractice1 = new QAction(tr("Reset &practice player"), Edit1);
  Edit1->insertAction(Eject1, ResetPractice1);
  connect(ResetPractice1, &QAction::triggered, this, &TMainForm::ResetPractice1Click);

  // The hint is a child of the track view's viewport with a layout of its own, so it fills the
  // empty list and stays centred as the view resizes.
  FirstRunLabel = new QLabel(ListView1->viewport());
  FirstRunLabel->setObjectName(QStringLiteral("FirstRunLabel"));
  FirstRunLabel->setTextFormat(Qt::RichText);
  FirstRunLabel->setWordWrap(true);
  FirstRunLabel->setAlignment(Qt::AlignCenter);
  FirstRunLabel->setText(
      tr("<p>No player is read yet. To go on:</p>"
         "<p><a href=\"%1\">plug the player in</a> and choose it in the drive box,<br>"
         "<a href=\"%2\">open a folder as a player</a>, or<br>"
         "<a href=\"%3\">try the practice player</a>: a dozen short tracks to try every "
         "command on.</p>")
          .arg(QLatin1String(kPlugLink), QLatin1String(kFolderLink), QLatin1String(kPracticeLink)));
  auto* layout = new QVBoxLayout(ListView1->viewport());
  layout->addWidget(FirstRunLabel);
  connect(FirstRunLabel, &QLabel::linkActivated, this, &TMainForm::FirstRunLinkClick);
  // The status label's links lead to the same handler as the hint's.
  connect(StatusLabel, &QLabel::linkActivated, this, &TMainForm::FirstRunLinkClick);
  ShowState();
}

void TMainForm::ShowFirstRun(bool loaded) {
  if (FirstRunLabel == nullptr) return;
  const bool plugged = std::any_of(FDrives.begin(), FDrives.end(),
                                   [](const ops::DriveChoice& d) { return d.player; });
  // The hint shows only while nothing is loaded, no drive is named in the drive box and no known
  // drive is a player.
  const bool hint = !loaded && FDriveBoxDrive == 0 && !plugged;
  FirstRunLabel->setVisible(hint);
  // Plain text otherwise, so later status texts are not read as markup.
  StatusLabel->setTextFormat(hint ? Qt::RichText : Qt::PlainText);
  if (hint) {
    StatusLabel->setText(
        tr("No player: <a href=\"%1\">plug one in</a>, <a href=\"%2\">open a folder as a "
           "player</a> or <a href=\"%3\">try the practice player</a>.")
            .arg(QLatin1String(kPlugLink), QLatin1String(kFolderLink),
                 QLatin1String(kPracticeLink)));
  }
  // Work in progress has the commands off and turns them back on when it ends.
  if (!FWorking)
    ResetPractice1->setEnabled(loaded && ops::isPracticePlayer(ops::loadedDrive(*Work).root));
}

// Any link other than the folder and practice ones, kPlugLink included, goes to the last branch.
void TMainForm::FirstRunLinkClick(const QString& link) {
  if (link == QLatin1String(kFolderLink)) {
    OpenFolder1Click();
  } else if (link == QLatin1String(kPracticeLink)) {
    OpenPracticePlayer();
  } else {
    // A player plugged in meanwhile is offered; the drive box shows what there is.
    MountsChanged();
    DriveComboBox1->showPopup();
  }
}

QString TMainForm::PickFolder(QWidget* parent, const QString& title) {
  // FEnv.pickFiles, when set, is used in place of the Qt dialog and its first entry is the folder;
  // an empty result means cancelled, and callers stop on it.
  if (!FEnv.pickFiles) return QFileDialog::getExistingDirectory(parent, title);
  const QStringList picked = FEnv.pickFiles(true);
  return picked.isEmpty() ? QString() : picked.first();
}

// False when the work did not run or the report failed; a failure is also shown to the user.
bool TMainForm::MakePractice(const fs::path& folder, ops::Practice how) {
  const ops::LabelSettings labels = LabelSettings();
  ops::PracticeReport report;
  const bool ran = RunWork(tr("Making the practice player"), [&](TWorkProgress&) {
    report = ops::preparePracticePlayer(folder, how, labels);
  });
  if (!ran) return false;
  if (!report.ok()) ShowFailure(QString::fromStdString(report.error));
  return report.ok();
}

void TMainForm::OpenPracticePlayer() {
  // Unwritten changes are settled before anything is made or loaded.
  if (!SettleUnwritten()) return;
  const fs::path folder = ops::practicePlayerFolder();
  if (MakePractice(folder, ops::Practice::MakeOrReuse)) OpenFolderAsPlayer(folder);
}

void TMainForm::ResetPractice1Click() {
  const fs::path folder = ops::loadedDrive(*Work).root;
  if (!ops::isLoaded(*Work) || !ops::isPracticePlayer(folder)) return;
  if (!Confirm(tr("Make the practice player afresh? Its tracks and playlists are replaced by "
                  "new ones, and every change made to it is lost.")))
    return;
  // Reload rereads the remade folder.
  if (MakePractice(folder, ops::Practice::Afresh)) Reload();
}

void TMainForm::OpenFolder1Click() {
  const QString folder = PickFolder(this, tr("Open folder as player"));
  // The picker comes first, so cancelling it settles nothing.
  if (folder.isEmpty() || !SettleUnwritten()) return;
  OpenFolderAsPlayer(folder.toStdString());
}

void TMainForm::OpenFolderAsPlayer(const fs::path& folder) {
  // An existing layout is tried first; only when it is missing and the user agrees is one made.
  ops::FolderDrive opened = ops::openFolderAsPlayer(folder, ops::Layout::Existing);
  if (opened.error == ops::kNoLayout) {
    if (!ConfirmInit(folder)) return;
    opened = ops::openFolderAsPlayer(folder, ops::Layout::MakeIfMissing);
  }
  if (!opened.ok()) {
    ShowFailure(QString::fromStdString(opened.error));
    return;
  }
  // The folder chosen is the drive: not the program's own.
  CurrentDrive1->setChecked(false);
  // The drive box is refilled so that the folder's letter is in it before it is chosen, and Reload
  // then reads it.
  FillDriveBox();
  SetDriveBoxDrive(opened.letter);
  Reload();
}
