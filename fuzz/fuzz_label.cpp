// Fuzzes the reader of the 1024-byte label record and the playlist name taken from it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "device/labelfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const device::LabelRecord label = device::decodeLabelRecord(bytes);
  if (label.bitmap.width < 0 || label.bitmap.width > device::kLabelMaxWidth ||
      label.bitmap.columns.size() != static_cast<std::size_t>(label.bitmap.width)) {
    std::abort();
  }
  const std::string name = device::playlistNameFromLabel(bytes);
  // A name that fits the field, written into a label, reads back as it was written.
  if (name.size() > device::kLabelTextFieldSize) return 0;
  const std::string again =
      device::playlistNameFromLabel(device::encodePlaylistLabel(name, label.bitmap));
  if (again != name) std::abort();
  return 0;
}
