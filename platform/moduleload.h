// Loading one of the tool's own modules from where moduleCandidates looks, and nowhere else.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Opens each candidate for the running program in turn (never closed: the
// modules hold Qt, which does not survive being unloaded) and hands the
// address of its symbol to accept, which returns empty when it takes the
// module, else why not. True once one is taken; false with the last reason
// in problem (left as the caller set it when no candidate exists).
[[nodiscard]] bool loadModule(std::string_view fileName, const char* symbol,
                              const std::function<std::string(void* address)>& accept,
                              std::string& problem);

}  // namespace platform
