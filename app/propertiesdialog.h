// TPropertiesDialog: a track's tags and stream figures, read-only.
#pragma once

#include <QDialog>
#include <QString>

#include <utility>
#include <vector>

#include "ops/fileinfo.h"

class TPropertiesDialog : public QDialog {
  Q_OBJECT

 public:
  using Fields = std::vector<std::pair<QString, QString>>;

  TPropertiesDialog(const QString& name, const Fields& fields, QWidget* parent = nullptr);

  // What the file holds, in the order shown; fields it lacks are left out.
  [[nodiscard]] static Fields FieldsOf(const ops::FileInfo& info);
  // The row's texts alone, for a file that cannot be read.
  [[nodiscard]] static Fields FieldsOf(const ops::Row& row);

  // Label and value per line, as the dialog shows them.
  [[nodiscard]] QString Text() const;

 private:
  Fields FFields;
};
