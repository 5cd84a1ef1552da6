// The installed layout, recognised by its shape rather than a prefix fixed at build time,
// so a package unpacked anywhere behaves as installed.
#include "platform/modulepath.h"

#include <system_error>

namespace platform {

namespace fs = std::filesystem;

std::vector<fs::path> moduleCandidates(const fs::path& executable, std::string_view fileName) {
  const fs::path folder = executable.parent_path();
  if (folder.empty()) return {};
  return {folder / fileName, (folder / kInstalledModuleFolder / fileName).lexically_normal()};
}

bool runsInstalled(const fs::path& executable) {
  const fs::path folder = executable.parent_path();
  if (folder.filename() != "bin") return false;
  std::error_code ec;
  return fs::is_directory(folder / kInstalledModuleFolder, ec);
}

}  // namespace platform
