// TDriveComboBox: the drive box; it reads the drive table afresh each time it drops down,
// so a player plugged in after start-up shows up.
#pragma once

#include <QComboBox>

#include <functional>

class TDriveComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;

  std::function<void()> OnDropDown;

  void showPopup() override {
    if (OnDropDown) OnDropDown();
    QComboBox::showPopup();
  }
};
