// Folders among dropped names stand for the audio files under them, as File > Add folder reads.
#include "app/droppedfolders.h"

#include <filesystem>
#include <system_error>

#include "ops/trackops.h"

TDroppedNames ExpandDroppedFolders(const QStringList& names) {
  TDroppedNames dropped;
  for (const QString& name : names) {
    const std::string path = name.toStdString();
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) {
      dropped.files.push_back(path);
      continue;
    }
    const std::vector<std::string> files = ops::audioFilesOf(path);
    if (files.empty()) dropped.emptyFolders.append(name);
    dropped.files.insert(dropped.files.end(), files.begin(), files.end());
  }
  return dropped;
}
