// ejectVolume for trackdeck-cli: the disk service's bus library is loaded as a
// module when a drive is ejected, so the other commands start without Qt.
#include <string>

#include "platform/moduleload.h"
#include "platform/udisks/ejectmodule.h"
#include "platform/volumeeject.h"

namespace platform {

namespace {

struct Loaded {
  const EjectModule* module = nullptr;
  std::string problem = std::string("the module ") + kEjectModuleName + " was not found";
};

Loaded load() {
  Loaded loaded;
  const auto accept = [&loaded](void* address) -> std::string {
    const auto entry = reinterpret_cast<EjectModuleEntry>(address);
    const EjectModule* module = entry != nullptr ? entry() : nullptr;
    if (module == nullptr || module->version != EjectModule::kVersion)
      return "is not this build's disk service module";
    loaded.module = module;
    return {};
  };
  if (loadModule(kEjectModuleName, kEjectModuleSymbol, accept, loaded.problem))
    loaded.problem.clear();
  return loaded;
}

}  // namespace

EjectResult ejectVolume(const std::filesystem::path& mountFolder) {
  static const Loaded loaded = load();
  if (loaded.module == nullptr) return {EjectStatus::NoService, loaded.problem};
  int status = static_cast<int>(EjectStatus::Failed);
  char detail[EjectModule::kDetailSize] = {};
  loaded.module->eject(mountFolder.c_str(), &status, detail);
  if (status < 0 || status > static_cast<int>(EjectStatus::Failed))
    status = static_cast<int>(EjectStatus::Failed);
  return {static_cast<EjectStatus>(status), detail};
}

}  // namespace platform
