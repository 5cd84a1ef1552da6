// TMainForm: the Help menu: the manual, the log, About.
#include <QAction>
#include <QMenu>
#include <QMessageBox>

#include <system_error>

#include "app/mainunit.h"

namespace {

namespace fs = std::filesystem;

// The guide installed beside the program, else (run from the build tree) the README.
fs::path manualFor(const fs::path& executable) {
  // The error_code overloads of is_regular_file report a missing or unreadable path as false
  // instead of throwing, so a bad install only means that no manual is found.
  std::error_code ec;
  // Two levels up from the program, then share/doc/trackdeck: a program at /usr/bin/trackdeck
  // finds /usr/share/doc/trackdeck/guide.html.
  const fs::path installed =
      executable.parent_path().parent_path() / "share" / "doc" / "trackdeck" / "guide.html";
  if (fs::is_regular_file(installed, ec)) return installed;
#ifdef TRACKDECK_README
  // Tried only when the build defines TRACKDECK_README, and only after the installed guide is not
  // found.
  if (const fs::path readme = TRACKDECK_README; fs::is_regular_file(readme, ec)) return readme;
#endif
  // An empty path means no manual was found; Manual1Click tests for exactly that.
  return {};
}

}  // namespace

void TMainForm::BuildHelpMenu() {
  QAction* manual = new QAction(tr("&Manual"), Help1);
  manual->setShortcut(QKeySequence(Qt::Key_F1));
  // Qt appends the action when OpenLog1 is not in the menu; the next line then adds OpenLog1 after
  // it.
  Help1->insertAction(OpenLog1, manual);
  connect(manual, &QAction::triggered, this, &TMainForm::Manual1Click);
  if (!Help1->actions().contains(OpenLog1)) Help1->addAction(OpenLog1);
  Help1->addSeparator();
  connect(Help1->addAction(tr("&About Trackdeck")), &QAction::triggered, this,
          &TMainForm::About1Click);
}

void TMainForm::Manual1Click() {
  const fs::path manual = manualFor(FEnv.executable);
  if (manual.empty()) {
    ShowMessage(tr("The guide is not installed; \"man trackdeck\" shows the manual."));
    return;
  }
  if (!OpenFile(manual))
    ShowMessage(
        tr("No program on this desktop opens %1.").arg(QString::fromStdString(manual.string())));
}

void TMainForm::About1Click() {
  auto* box = new QMessageBox(QMessageBox::Information, tr("About Trackdeck"),
                              QStringLiteral("Trackdeck %1").arg(QStringLiteral(TRACKDECK_VERSION)),
                              QMessageBox::Close, this);
  box->setInformativeText(
      tr("Music and playlists for the player's USB drive.\n\n"
         "Licence: GNU General Public License, version 3 or later. It comes with "
         "no warranty.\n\n"
         "Built with Qt %1, FFmpeg, LAME, TagLib, libebur128 and SQLite.")
          .arg(QString::fromLatin1(qVersion())));
  // With WA_DeleteOnClose the box frees itself when closed, so each About click leaves nothing
  // behind once dismissed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();  // no event loop nested in the handler
}
