// Folders among dropped names stand for the audio files under them, as File > Add folder reads.
#pragma once

#include <QStringList>

#include <string>
#include <vector>

struct TDroppedNames {
  std::vector<std::string> files;  // in the order dropped, each folder's files in its place
  QStringList emptyFolders;        // folders holding no audio file
};

[[nodiscard]] TDroppedNames ExpandDroppedFolders(const QStringList& names);
