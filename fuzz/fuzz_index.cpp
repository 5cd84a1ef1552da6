// Fuzzes the readers of the track index, the root list and playlist files.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "device/indexfile.h"

namespace {

// Names a writer can store whole: each line, its line feed included, fits one read.
bool storable(const std::string& name, device::IndexKind kind) {
  if (name.size() > 98 || name.find_first_of(std::string_view("\n\0", 2)) != std::string::npos)
    return false;
  return kind != device::IndexKind::Playlist || name.empty() || name.back() != '\r';
}

// What was read, written again, reads the same.
void roundTrip(const std::vector<std::string>& read, device::IndexKind kind) {
  std::vector<std::string> names;
  for (const std::string& name : read) {
    if (storable(name, kind)) names.push_back(name);
  }
  const std::string bytes = kind == device::IndexKind::Playlist ? device::encodePlaylistFile(names)
                                                                : device::encodeTrackIndex(names);
  if (device::decodeIndex(bytes, kind) != names) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const auto kind :
       {device::IndexKind::TrackIndex, device::IndexKind::RootList, device::IndexKind::Playlist}) {
    const std::vector<std::string> names = device::decodeIndex(bytes, kind);
    if (names.size() > static_cast<std::size_t>(device::kMaxIndexRows)) std::abort();
    if (kind != device::IndexKind::RootList) roundTrip(names, kind);
  }
  return 0;
}
