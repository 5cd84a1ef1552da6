// The table through which trackdeck-cli reaches the disk service module it loads.
#pragma once

#include <cstddef>

namespace platform {

// Only plain data crosses: the program carries its own copy of the C++
// library, the module the system's, and the two never hand each other a string.
struct EjectModule {
  static constexpr int kVersion = 1;
  static constexpr std::size_t kDetailSize = 512;
  int version = kVersion;
  // folder: UTF-8, zero-terminated. *status gets an EjectStatus, detail a
  // zero-terminated text cut to kDetailSize.
  void (*eject)(const char* folder, int* status, char* detail) = nullptr;
};

inline constexpr char kEjectModuleName[] = "trackdeck-udisks.so";
// The module's one exported symbol: starts what the bus needs and returns the
// table, or null when it cannot start.
inline constexpr char kEjectModuleSymbol[] = "trackdeck_eject_module";
using EjectModuleEntry = const EjectModule* (*)();

}  // namespace platform
