// The label font picker: face, bold, italic and a size from 8 to 14, with a label preview.
#pragma once

#include <QDialog>
#include <QFont>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;

class TFontPicker : public QDialog {
  Q_OBJECT

 public:
  explicit TFontPicker(QWidget* parent = nullptr);

  void SetMinSize(int points) { FMinSize = points; }
  void SetMaxSize(int points) { FMaxSize = points; }
  void SetFont(const QFont& font);
  [[nodiscard]] QFont Font() const;
  // Shows the dialog modally with the size range applied; true when confirmed.
  bool Execute();

 private:
  void UpdatePreview();

  int FMinSize = 0;
  int FMaxSize = 0;
  int FPointSize = 9;
  QFontComboBox* FFamily;
  QCheckBox* FBold;
  QCheckBox* FItalic;
  QComboBox* FSize;
  QLabel* FPreview;
};
