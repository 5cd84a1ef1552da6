// Fuzzes the reader of the PC's playlists (M3U, M3U8, PLS) on the input's bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/drivetable.h"
#include "tracks/hostplaylist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const platform::DriveTable table({{'e', "/nonexistent/player", ""}});
  for (const auto format :
       {tracks::HostListFormat::M3u, tracks::HostListFormat::M3u8, tracks::HostListFormat::Pls}) {
    const tracks::HostPlaylist list =
        tracks::parseHostPlaylist(bytes, format, "/nonexistent/lists/x.m3u", table);
    // Every entry is one line's at most, and names a path from the root.
    if (list.entries.size() + list.skipped.size() > size) std::abort();
    for (const auto& entry : list.entries) {
      if (entry.path.empty() || entry.path.front() != '/') std::abort();
    }
  }
  return 0;
}
