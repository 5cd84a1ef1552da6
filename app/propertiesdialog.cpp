// TPropertiesDialog: a track's tags and stream figures, read-only.
#include "app/propertiesdialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <array>

namespace {

// The table's order is the order of the rows in the dialog and in Text(). Labels are only marked
// for translation here; addField translates them in the TPropertiesDialog context when a row is
// made, and each column indexes the texts array.
constexpr std::array<std::pair<ops::Column, const char*>, 11> kTagFields{{
    {ops::kTitle, QT_TRANSLATE_NOOP("TPropertiesDialog", "Title")},
    {ops::kArtist, QT_TRANSLATE_NOOP("TPropertiesDialog", "Artist")},
    {ops::kAlbum, QT_TRANSLATE_NOOP("TPropertiesDialog", "Album")},
    {ops::kTrackNumber, QT_TRANSLATE_NOOP("TPropertiesDialog", "Track")},
    {ops::kYear, QT_TRANSLATE_NOOP("TPropertiesDialog", "Year")},
    {ops::kGenre, QT_TRANSLATE_NOOP("TPropertiesDialog", "Genre")},
    {ops::kComment, QT_TRANSLATE_NOOP("TPropertiesDialog", "Comment")},
    {ops::kDuration, QT_TRANSLATE_NOOP("TPropertiesDialog", "Length")},
    {ops::kBitRate, QT_TRANSLATE_NOOP("TPropertiesDialog", "Bit rate")},
    {ops::kSampleRate, QT_TRANSLATE_NOOP("TPropertiesDialog", "Sample rate")},
    {ops::kFileSize, QT_TRANSLATE_NOOP("TPropertiesDialog", "File size")},
}};

// Drops an empty value, so a field the file lacks gets no row at all rather than a blank one.
void addField(TPropertiesDialog::Fields& fields, const char* label, const QString& value) {
  if (!value.isEmpty()) fields.emplace_back(TPropertiesDialog::tr(label), value);
}

// The texts array holds one string per column, so every column in kTagFields must be below
// ops::kColumnCount.
void addTexts(TPropertiesDialog::Fields& fields,
              const std::array<std::string, ops::kColumnCount>& texts) {
  for (const auto& [column, label] : kTagFields)
    addField(fields, label, QString::fromStdString(texts[column]));
}

}  // namespace

// The fields are kept so that Text() can later give back exactly what the form shows.
TPropertiesDialog::TPropertiesDialog(const QString& name, const Fields& fields, QWidget* parent)
    : QDialog(parent), FFields(fields) {
  setWindowTitle(tr("Properties of %1").arg(name));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  for (const auto& [label, value] : FFields) {
    auto* shown = new QLabel(value, this);
    // The values can be selected so that they can be copied; word wrap keeps a long comment from
    // widening the dialog.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    shown->setWordWrap(true);
    form->addRow(label + QLatin1Char(':'), shown);
  }
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // The Close button emits rejected, and reject() closes the dialog.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

// The rows come in a fixed order: the tags, then the stream rows only when the stream is valid,
// and the levelling gain last. For example, with s.valid false the Stream, Frames and Encoder rows
// are left out, but "Levelled by" still shows if gain is set.
TPropertiesDialog::Fields TPropertiesDialog::FieldsOf(const ops::FileInfo& info) {
  Fields fields;
  addTexts(fields, info.texts);
  const ops::StreamFigures& s = info.stream;
  if (s.valid) {
    // The format adds a space and a comma, so this value is never empty and the row shows whenever
    // the stream is valid, even if its parts are blank.
    addField(fields, QT_TRANSLATE_NOOP("TPropertiesDialog", "Stream"),
             QStringLiteral("%1 %2, %3")
                 .arg(QString::fromStdString(s.version), QString::fromStdString(s.layer),
                      QString::fromStdString(s.channelMode)));
    // The count is written with the locale's digit grouping. A count of 0 gives "0", which is not
    // empty, so the row still shows.
    addField(fields, QT_TRANSLATE_NOOP("TPropertiesDialog", "Frames"),
             QLocale().toString(static_cast<qlonglong>(s.frames)));
    addField(fields, QT_TRANSLATE_NOOP("TPropertiesDialog", "Encoder"),
             QString::fromStdString(s.encoder));
  }
  addField(fields, QT_TRANSLATE_NOOP("TPropertiesDialog", "Levelled by"),
           QString::fromStdString(info.gain));
  return fields;
}

TPropertiesDialog::Fields TPropertiesDialog::FieldsOf(const ops::Row& row) {
  Fields fields;
  addTexts(fields, row.texts);
  addField(fields, QT_TRANSLATE_NOOP("TPropertiesDialog", "Levelled by"),
           QString::fromStdString(row.gain));
  return fields;
}

// Each row becomes "label: value" plus a newline. Empty Fields give an empty string.
QString TPropertiesDialog::Text() const {
  QString text;
  for (const auto& [label, value] : FFields)
    text += label + QStringLiteral(": ") + value + QLatin1Char('\n');
  return text;
}
