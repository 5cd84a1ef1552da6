// TDriveComboBox: the drive box; it reads the drive table afresh each time it drops down,
// so a player plugged in after start-up shows up.
#pragma once

#include <QComboBox>
#include <QKeyEvent>
#include <QWheelEvent>

#include <functional>

class TDriveComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;

  std::function<void()> OnDropDown;

  void showPopup() override {
    if (OnDropDown) OnDropDown();
    QComboBox::showPopup();
  }

 protected:
  // Reached by Tab, the box must not change the drive on a stray key: keys that would
  // step or search open the list instead, where only a choice changes it.
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    const bool steps = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                       key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End ||
                       key == Qt::Key_Space || key == Qt::Key_F4 ||
                       !event->text().trimmed().isEmpty();
    const bool altArrow =
        event->modifiers() == Qt::AltModifier && (key == Qt::Key_Up || key == Qt::Key_Down);
    if (altArrow || (steps && event->modifiers() == Qt::NoModifier)) {
      showPopup();
      return;
    }
    if (steps) {
      event->ignore();  // the window's shortcuts have it
      return;
    }
    QComboBox::keyPressEvent(event);
  }
  // Scrolling past the box is no choice of a drive either.
  void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};
