// Fuzzes the reload and the check of a whole drive built from the input.
//
// The input is cut at each "\n--\n" into the drive's files, in this order:
// H2.PL, ROOT.PL, PLAYLIST\LIST001.PL and its label LIST001.inf, then MUSIC\TRACK001.MP3,
// TRACK002.MP3 and so on. The drive is made afresh for each input.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "ops/drivecheck.h"
#include "ops/workspacestate.h"
#include "platform/drive.h"
#include "tracks/trackwriter.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCut = "\n--\n";
constexpr std::size_t kMostTracks = 8;

const fs::path& scratch() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "fuzz-drive-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  return folder;
}

std::vector<std::string_view> parts(std::string_view bytes) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t cut = bytes.find(kCut);
    out.push_back(bytes.substr(0, cut));
    if (cut == std::string_view::npos) return out;
    bytes.remove_prefix(cut + kCut.size());
  }
}

void put(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

fs::path driveOf(std::string_view bytes) {
  const fs::path root = scratch() / "drive";
  std::error_code ec;
  fs::remove_all(root, ec);
  const std::vector<std::string_view> files = parts(bytes);
  const char* const named[] = {"H2.PL", "ROOT.PL", "PLAYLIST/LIST001.PL", "PLAYLIST/LIST001.inf"};
  for (std::size_t i = 0; i < files.size() && i < kMostTracks + 4; ++i) {
    if (i < 4) {
      put(root / named[i], files[i]);
    } else {
      char name[24];
      std::snprintf(name, sizeof name, "MUSIC/TRACK%03zu.MP3", i - 3);
      put(root / name, files[i]);
    }
  }
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::Drive drive('e',
                              driveOf(std::string_view(reinterpret_cast<const char*>(data), size)));
  const ops::Workspace ws = ops::loadWorkspace(drive);
  if (ws.tracks.size() != ws.base.trackIndex.size()) std::abort();
  const ops::CheckReport report = ops::checkDrive(ops::toDriveRef(drive), ops::CheckMode::Look);
  // A drive that read is checked; only an unreadable list stops the check.
  if (!report.error.empty() && ws.unreadable.empty()) std::abort();
  return 0;
}
