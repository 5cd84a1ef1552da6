// Fuzzes the conversion into the player's code page: whatever the text, the
// transliterated bytes are CP932 that reads back as itself, and a text CP932
// holds whole is stored as the plain conversion stores it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/transliteration.h"

namespace {

void storedBytesReadBack(std::string_view utf8) {
  const std::string stored = platform::utf8ToCp932Transliterated(utf8);
  if (platform::utf8ToCp932(platform::cp932ToUtf8(stored)) != stored) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The input as UTF-8 (malformed too) and as CP932 made into UTF-8.
  storedBytesReadBack(bytes);
  const std::string fromCp932 = platform::cp932ToUtf8(bytes);
  storedBytesReadBack(fromCp932);
  const std::string plain = platform::utf8ToCp932(fromCp932);
  if (fromCp932.find('?') == std::string::npos && plain.find('?') == std::string::npos &&
      platform::utf8ToCp932Transliterated(fromCp932) != plain)
    std::abort();
  return 0;
}
