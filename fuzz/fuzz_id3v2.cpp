// Fuzzes the ID3v2 reader and its text rules on arbitrary bytes, in both readings.
#include <cstdint>
#include <string_view>

#include "metadata/bytesource.h"
#include "metadata/id3v2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  static_cast<void>(metadata::TID3v2::DecodeText(bytes));
  static_cast<void>(metadata::TID3v2::DecodeDescribedText(bytes, 3));
  static_cast<void>(metadata::TID3v2::ReadText(bytes, "CP932"));
  static_cast<void>(metadata::TID3v2::GenreName(bytes));

  for (const bool unicode : {false, true}) {
    metadata::MemorySource src(bytes);
    metadata::TID3v2 tag;
    static_cast<void>(tag.ReadFromSource(src, {unicode, "CP932"}));
  }
  return 0;
}
