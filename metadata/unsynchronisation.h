// Undoing the unsynchronisation scheme that keeps tag bytes from looking like audio sync.
#pragma once

#include <string>
#include <string_view>

namespace metadata {

// The bytes with every zero that follows a byte 0xFF dropped (FF 00 gives FF).
[[nodiscard]] std::string undoUnsynchronisation(std::string_view bytes);

}  // namespace metadata
