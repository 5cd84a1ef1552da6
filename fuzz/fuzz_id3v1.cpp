// Fuzzes the ID3v1 reader on arbitrary file contents, and its encoder on what it read.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "metadata/bytesource.h"
#include "metadata/id3v1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  metadata::MemorySource src(std::string_view(reinterpret_cast<const char*>(data), size));
  metadata::TID3v1 tag;
  if (!tag.ReadFromSource(src) || !tag.HasTag()) return 0;
  static_cast<void>(tag.Genre());
  // What was read must survive being written and read again.
  const auto block = tag.EncodeBlock();
  metadata::TID3v1 back;
  back.DecodeBlock(std::string_view(block.data(), block.size()));
  if (!back.HasTag() || back.Title() != tag.Title() || back.Artist() != tag.Artist() ||
      back.Album() != tag.Album() || back.Year() != tag.Year() || back.GenreID() != tag.GenreID()) {
    std::abort();
  }
  return 0;
}
