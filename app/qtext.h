// The edge between the player's CP932 bytes and Qt's strings.
#pragma once

#include <QString>

#include <algorithm>
#include <string>

#include "ops/vocabulary.h"

inline QString fromCp932(const std::string& bytes) {
  // Plain ASCII reads the same in CP932: most file names and many tags need no converter.
  if (std::all_of(bytes.begin(), bytes.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return QString::fromStdString(ops::fromPlayerText(bytes));
}

inline std::string toCp932(const QString& text) { return ops::toPlayerText(text.toStdString()); }
