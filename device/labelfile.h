// The player's 1024-byte label record of a track or a playlist.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/labelfont.h"
#include "device/subitems.h"

namespace device {

inline constexpr std::size_t kLabelRecordSize = 1024;
inline constexpr int kLabelMaxWidth = 255;
// Bytes of each of the record's four text fields (a playlist's name is the first).
inline constexpr std::size_t kLabelTextFieldSize = 80;

// A rendered label: width columns, 16 rows; bit k of columns[x] is row k.
struct LabelBitmap {
  int width = 0;
  std::vector<std::uint16_t> columns;
};

// The label text of a track from the label format and the row's sub-items,
// bytewise (CP932 passes through).
[[nodiscard]] std::string buildLabelText(std::string_view format, const SubItems& sub);
// The same label text in UTF-8, each placeholder taking the sub-item's shown
// text (its full spelling when it has one) and the format read as CP932.
[[nodiscard]] std::string buildLabelTextUtf8(std::string_view format, const SubItems& sub);

// The record of a track label / a playlist label for an already rendered bitmap.
// A track's text fields take the row's bytes, or, where they hold "?" for what
// CP932 lacks of the text's full spelling, that spelling transliterated.
[[nodiscard]] std::string encodeTrackLabel(const SubItems& sub, const LabelBitmap& bitmap);
[[nodiscard]] std::string encodePlaylistLabel(std::string_view name, const LabelBitmap& bitmap);

// Whether the bytes are a label record: 1024 of them, with the fixed bytes of a
// track label or of a playlist label where the layout puts them.
[[nodiscard]] bool isLabelRecord(std::string_view bytes);

// A playlist's name from the head of its label: bytes 192 up to the first zero
// byte; a short record counts as padded with zeros.
[[nodiscard]] std::string playlistNameFromLabel(std::string_view record);

// What a label record holds, for display. Figures are as stored (bytes per
// second is the low 16 bits of the quotient); texts end at their first zero.
struct LabelRecord {
  bool track = false;  // byte 1 set; a playlist label has zero there
  std::uint16_t bytesPerSecond = 0;
  std::uint32_t duration = 0;
  std::uint32_t sampleRate = 0;
  std::uint32_t bitRate = 0;  // bits per second
  std::array<std::string, 4> texts;
  LabelBitmap bitmap;
};

// Decodes the first 1024 bytes; a short record counts as padded with zeros.
[[nodiscard]] LabelRecord decodeLabelRecord(std::string_view bytes);

// The least size of the track's file by its label: bytes per second by
// seconds (the quotient was rounded down). nullopt for a playlist label, and
// for one drawn with the stand-in figures of a track whose size or length was
// not known.
[[nodiscard]] std::optional<std::int64_t> labelledFileSize(const LabelRecord& record);

// The record of a track's label built from sub with the label format, its
// bitmap drawn from the texts' full spellings when the row has them; nullopt
// when no label can be drawn (no font engine).
[[nodiscard]] std::optional<std::string> renderTrackLabel(const SubItems& sub,
                                                          std::string_view format,
                                                          const LabelFont& font);

// Builds, renders and writes a label record at the host path. An empty text
// means a track label built from sub (with the label format), its bitmap
// drawn from the texts' full spellings when the row has them; otherwise a
// playlist label named text. True only when all 1024 bytes reached the file;
// on failure no partial file is left and a label already there stays as it was.
[[nodiscard]] bool WriteLabelFile(const std::filesystem::path& path, std::string_view text,
                                  const SubItems& sub, std::string_view format,
                                  const LabelFont& font, std::string* why = nullptr);

}  // namespace device
