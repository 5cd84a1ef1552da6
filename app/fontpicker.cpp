// The label font picker. Underline, strike-out and colour are not offered.
#include "app/fontpicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFontInfo>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>

#include "ops/labels.h"

namespace {

// The text drawLabel renders in the preview.
constexpr char kPreviewText[] =
    "\xe3\x83\x97\xe3\x83\xac\xe3\x83\x93\xe3\x83\xa5\xe3\x83\xbc Preview 123";

}  // namespace

TFontPicker::TFontPicker(QWidget* parent)
    : QDialog(parent),
      FFamily(new QFontComboBox(this)),
      FBold(new QCheckBox(tr("&Bold"), this)),
      FItalic(new QCheckBox(tr("&Italic"), this)),
      FSize(new QComboBox(this)),
      FPreview(new QLabel(this)) {
  setWindowTitle(tr("Select Font"));
  auto* form = new QFormLayout;
  form->addRow(tr("&Font:"), FFamily);
  form->addRow(tr("&Size:"), FSize);
  form->addRow(QString(), FBold);
  form->addRow(QString(), FItalic);
  // Room for the 16 label rows at the preview's scale of 4, plus 8 pixels of margin: 72.
  FPreview->setMinimumHeight(16 * 4 + 8);
  FPreview->setFrameShape(QFrame::StyledPanel);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(new QLabel(tr("Label as the player shows it:"), this));
  layout->addWidget(FPreview);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The size box has no connection here: the preview draws face, bold and italic only.
  connect(FFamily, &QFontComboBox::currentFontChanged, this, &TFontPicker::UpdatePreview);
  connect(FBold, &QCheckBox::toggled, this, &TFontPicker::UpdatePreview);
  connect(FItalic, &QCheckBox::toggled, this, &TFontPicker::UpdatePreview);
}

void TFontPicker::SetFont(const QFont& font) {
  FFamily->setCurrentFont(font);
  FBold->setChecked(font.bold());
  FItalic->setChecked(font.italic());
  // A font set in pixels (the default is 12 px) reports no point size of its own.
  FPointSize = font.pointSize() > 0 ? font.pointSize() : QFontInfo(font).pointSize();
  FSize->setCurrentText(QString::number(FPointSize));
  UpdatePreview();
}

QFont TFontPicker::Font() const {
  QFont font = FFamily->currentFont();
  font.setBold(FBold->isChecked());
  font.setItalic(FItalic->isChecked());
  bool ok = false;
  const int size = FSize->currentText().toInt(&ok);
  // A size text that is not a positive whole number leaves the size the family box gave.
  if (ok && size > 0) font.setPointSize(size);
  return font;
}

bool TFontPicker::Execute() {
  FSize->clear();
  // Unset limits fall back to 6 and 72; with 8 and 14 set, a remembered 20 is clamped to 14, which
  // selects the list's last entry.
  const int lo = FMinSize > 0 ? FMinSize : 6;
  const int hi = FMaxSize > 0 ? FMaxSize : 72;
  for (int s = lo; s <= hi; ++s) FSize->addItem(QString::number(s));
  const int at = FSize->findText(QString::number(std::clamp(FPointSize, lo, hi)));
  FSize->setCurrentIndex(at >= 0 ? at : 0);
  UpdatePreview();
  return exec() == QDialog::Accepted;
}

void TFontPicker::UpdatePreview() {
  const QFont font = Font();
  ops::LabelFont label;
  label.face = font.family().toStdString();
  label.bold = font.bold();
  label.italic = font.italic();
  const ops::LabelImage bitmap = ops::drawLabel(kPreviewText, label);
  constexpr int kScale = 4;
  // At least one column wide, so a label that draws nothing still makes a 4 by 64 white image.
  QImage image(std::max(bitmap.width, 1) * kScale, 16 * kScale, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int x = 0; x < bitmap.width; ++x) {
    for (int y = 0; y < 16; ++y) {
      if (!bitmap.ink(x, y)) continue;
      for (int dy = 0; dy < kScale; ++dy)
        for (int dx = 0; dx < kScale; ++dx) image.setPixel(x * kScale + dx, y * kScale + dy, 0);
    }
  }
  FPreview->setPixmap(QPixmap::fromImage(image));
}
