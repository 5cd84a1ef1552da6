// dlopen of the tool's modules.
#include "platform/moduleload.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "platform/drivetable.h"
#include "platform/modulepath.h"

namespace platform {

namespace fs = std::filesystem;

bool loadModule(std::string_view fileName, const char* symbol,
                const std::function<std::string(void* address)>& accept, std::string& problem) {
  for (const fs::path& candidate : moduleCandidates(executablePath(), fileName)) {
    std::error_code ec;
    // Missing candidates and ones that are not files are skipped without touching problem. When
    // none exists, the caller's text stays.
    if (!fs::is_regular_file(candidate, ec)) continue;
    void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      problem = ::dlerror();
      continue;
    }
    // accept also receives null when dlsym finds no such symbol. A refused module is not closed,
    // and its reason is kept while the next candidate is tried.
    const std::string refused = accept(::dlsym(handle, symbol));
    if (refused.empty()) return true;
    problem = candidate.string() + " " + refused;
  }
  return false;
}

}  // namespace platform
