// Fuzzes the M3U reader on a list file holding the input, in a folder of its own.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/drivetable.h"
#include "tracks/pending.h"

namespace {

namespace fs = std::filesystem;

// One folder for the whole run: a list named LIST.m3u in it, rewritten per input.
const fs::path& listFolder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "fuzz-m3u-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path list = listFolder() / "LIST.m3u";
  {
    std::ofstream out(list, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const platform::DriveTable table;
  const auto names = tracks::expandDroppedNames({list.string()}, table);
  // Each line gives at most two candidates, none of them empty.
  if (names.size() > 2 * (size + 1)) std::abort();
  for (const std::string& name : names) {
    if (name.empty()) std::abort();
  }
  return 0;
}
