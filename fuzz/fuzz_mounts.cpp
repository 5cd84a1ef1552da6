// Fuzzes the reader of the mount table that finds removable volumes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/drivetable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const auto& point : platform::removableMounts(text)) {
    // Only folders below the places volumes are mounted, never the root.
    if (!point.is_absolute() || point == point.root_path()) std::abort();
  }
  return 0;
}
