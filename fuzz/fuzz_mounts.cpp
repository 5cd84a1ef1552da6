// Fuzzes the reader of the mount table that finds the volumes players may be on.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/mountinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)platform::unescapeUdevName(text);
  (void)platform::parseMountinfo(text);
  // Every mount is taken for a player, so the type filter is not all that runs.
  for (const auto& mount : platform::volumeMounts(text, [](const auto&) { return true; })) {
    // Only folders below the places volumes are mounted, never the root.
    if (!mount.point.is_absolute() || mount.point == mount.point.root_path()) std::abort();
  }
  return 0;
}
