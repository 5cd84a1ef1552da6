// The edge between the tool's CP932 bytes and Qt's strings.
#pragma once

#include <QString>

#include <algorithm>
#include <string>

#include "platform/codepage.h"

inline QString fromCp932(const std::string& bytes) {
  // Plain ASCII reads the same in CP932: most file names and many tags need no converter.
  if (std::all_of(bytes.begin(), bytes.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return QString::fromStdString(platform::cp932ToUtf8(bytes));
}

inline std::string toCp932(const QString& text) {
  return platform::utf8ToCp932(text.toStdString());
}
