// Fuzzes the ID3v2 reader and text rules on arbitrary bytes, and the tag
// builder on what was read.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "metadata/bytesource.h"
#include "metadata/id3v2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static_cast<void>(metadata::TID3v2::DecodeText(bytes));
  static_cast<void>(metadata::TID3v2::DecodeDescribedText(bytes, 3));

  metadata::MemorySource src(bytes);
  metadata::TID3v2 tag;
  if (!tag.ReadFromSource(src)) return 0;

  metadata::TagInfo info;
  info.DecodeHeader(bytes);
  info.FileSize = static_cast<std::int64_t>(size);
  tag.FillFrames(info);
  const std::optional<std::string> built = metadata::TID3v2::BuildTag(info);
  if (!built) return 0;
  // The built tag read back gives the values it was built from.
  metadata::MemorySource again(*built);
  metadata::TID3v2 back;
  if (!back.ReadFromSource(again) || back.Title() != tag.Title() || back.Artist() != tag.Artist() ||
      back.Album() != tag.Album() || back.Track() != tag.Track()) {
    std::abort();
  }
  return 0;
}
