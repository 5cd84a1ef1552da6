// File > Drive: the drive box's choices as a menu, for the keyboard.
#include "app/drivemenu.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QMenu>

#include "app/drivecombobox.h"
#include "app/mainunit.h"

namespace {

// The drive box's items; reread, as the box does when it drops down, when the menu opens.
void fillDriveMenu(TMainForm& form, QMenu& menu, bool reread) {
  menu.clear();
  for (QActionGroup* old : menu.findChildren<QActionGroup*>(Qt::FindDirectChildrenOnly)) delete old;
  if (auto* box = dynamic_cast<TDriveComboBox*>(form.DriveComboBox1);
      reread && box != nullptr && box->OnDropDown)
    box->OnDropDown();
  auto* group = new QActionGroup(&menu);
  for (int i = 0; i < form.DriveComboBox1->count(); ++i) {
    const char letter = static_cast<char>(form.DriveComboBox1->itemData(i).toInt());
    QAction* action = menu.addAction(form.DriveComboBox1->itemText(i));
    action->setCheckable(true);
    action->setChecked(letter == form.DriveBoxDrive());
    group->addAction(action);
    QObject::connect(action, &QAction::triggered, &form,
                     [&form, letter] { form.DriveComboBox1Change(letter); });
  }
  if (menu.isEmpty()) menu.addAction(TMainForm::tr("No drive found"))->setEnabled(false);
}

}  // namespace

QMenu* AddDriveMenu(TMainForm& form) {
  auto* menu = new QMenu(TMainForm::tr("&Drive"), form.File1);
  form.File1->insertMenu(form.AddFiles1, menu);
  form.File1->insertSeparator(form.AddFiles1);
  QObject::connect(menu, &QMenu::aboutToShow, menu,
                   [&form, menu] { fillDriveMenu(form, *menu, true); });
  fillDriveMenu(form, *menu, false);
  return menu;
}
