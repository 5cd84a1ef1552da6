// Settings of the operations as the tests most often give them.
#pragma once

#include <utility>

#include "ops/importops.h"
#include "ops/trackops.h"

namespace testsupport {

// A write that may make a folder without the player's layout a player.
inline ops::WriteSettings makingLayout() {
  ops::WriteSettings settings;
  settings.layout = ops::Layout::MakeIfMissing;
  return settings;
}

inline ops::WriteSettings withProgress(ops::WriteProgress progress) {
  ops::WriteSettings settings;
  settings.progress = std::move(progress);
  return settings;
}

inline ops::WriteSettings withConverting(ops::ConvertProgress converting) {
  ops::WriteSettings settings;
  settings.converting = std::move(converting);
  return settings;
}

// An add that copies a recording the list holds already once more.
inline ops::AddOptions copyingDuplicates() {
  ops::AddOptions options;
  options.copyDuplicates = true;
  return options;
}

inline ops::ImportOptions importing(std::string name, ops::WriteProgress progress = {}) {
  ops::ImportOptions options;
  options.name = std::move(name);
  options.progress = std::move(progress);
  return options;
}

}  // namespace testsupport
