// The edge between the tool's CP932 bytes and Qt's strings.
#pragma once

#include <QString>

#include <string>

#include "platform/codepage.h"

inline QString fromCp932(const std::string& bytes) {
  return QString::fromStdString(platform::cp932ToUtf8(bytes));
}

inline std::string toCp932(const QString& text) {
  return platform::utf8ToCp932(text.toStdString());
}
