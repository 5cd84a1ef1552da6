// Resynchronising ID3v2 bytes.
#include "metadata/unsynchronisation.h"

namespace metadata {

std::string undoUnsynchronisation(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out.push_back(bytes[i]);
    // Only the zero directly after an FF is skipped: FF 00 00 gives FF 00, and a final FF is kept.
    if (bytes[i] == '\xFF' && i + 1 < bytes.size() && bytes[i + 1] == '\0') ++i;
  }
  return out;
}

}  // namespace metadata
