// The player's 1024-byte label record: layout, label text, playlist name, writer.
#include "device/labelfile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

#include "device/labelrenderer.h"
#include "platform/codepage.h"
#include "platform/fileops.h"
#include "platform/transliteration.h"

namespace device {

namespace {

// Record offsets, in file order.
constexpr std::size_t kKindOffset = 1;         // 1 in a track label
constexpr std::size_t kWidthOffset = 4;        // W, the bitmap's columns
constexpr std::size_t kHeightOffset = 6;       // 16 in a track label
constexpr std::size_t kBytesPerSecOffset = 8;  // u16
constexpr std::size_t kDurationOffset = 10;    // u32
constexpr std::size_t kStreamTagOffset = 64;   // 1, 3, 2 in a track label
constexpr std::size_t kSampleRateOffset = 68;  // u32
constexpr std::size_t kBitRateOffset = 72;     // u32, bits per second
constexpr std::size_t kTextOffset = 192;       // four text fields
constexpr std::size_t kTextFieldSize = kLabelTextFieldSize;
constexpr std::size_t kTextFieldCount = 4;
constexpr std::size_t kBitmapOffset = 512;  // two runs of W bytes
constexpr std::size_t kBitmapArea = 2 * kLabelMaxWidth;
constexpr std::size_t kTailSize = 2;  // never written: the runs end at 1021 at most

static_assert(kTextOffset + kTextFieldCount * kTextFieldSize == kBitmapOffset);
static_assert(kBitmapOffset + kBitmapArea + kTailSize == kLabelRecordSize);

// Sub-items of text fields 1 to 4, in field order.
constexpr std::array<int, kTextFieldCount> kTextFieldItems = {kTitle, kArtist, kAlbum, kComment};

constexpr std::uint32_t kDefaultBitRate = 128;
constexpr std::uint32_t kDefaultDuration = 331;
constexpr std::uint32_t kDefaultFileSize = 2000;
constexpr std::uint32_t kDefaultSampleRate = 44100;

// A decimal integer filling the whole text, as a 32-bit value; the default
// for empty or other text. Values that only fit unsigned 32 bits (a file of
// more than 2 GiB) are kept rather than replaced.
std::uint32_t figure(const std::string& text, std::uint32_t fallback) {
  std::int64_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  const auto [end, ec] = std::from_chars(first, last, value);
  if (first == last || ec != std::errc{} || end != last) return fallback;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::uint32_t>::max()) {
    return fallback;
  }
  return static_cast<std::uint32_t>(value);
}

void putLe(std::string& record, std::size_t offset, std::uint32_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    record[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

// Bytes after the 80th are dropped, even mid-character; a shorter text
// leaves the zeros of the field after it.
void putText(std::string& record, std::size_t field, std::string_view text) {
  const auto size = std::min(text.size(), kTextFieldSize);
  std::copy_n(text.data(), size, record.begin() + kTextOffset + field * kTextFieldSize);
}

// A text field's bytes: a spelling the code page could not hold whole
// ("?" in the row's bytes) is spelled with characters it has. Rows read the
// classic way have no spelling and keep their bytes; so do bytes that already
// read as the spelling.
std::string fieldText(const SubItems& sub, std::size_t item) {
  const std::string& spelling = sub.unicode[item];
  if (spelling.empty() || platform::cp932ToUtf8(sub[item]) == spelling) return sub[item];
  return platform::utf8ToCp932Transliterated(spelling);
}

void putBitmap(std::string& record, const LabelBitmap& bitmap) {
  const auto width = static_cast<std::size_t>(std::clamp(bitmap.width, 0, kLabelMaxWidth));
  record[kWidthOffset] = static_cast<char>(width);
  for (std::size_t x = 0; x < width && x < bitmap.columns.size(); ++x) {
    const std::uint16_t column = bitmap.columns[x];
    record[kBitmapOffset + x] = static_cast<char>(column & 0xFF);
    record[kBitmapOffset + width + x] = static_cast<char>(column >> 8);
  }
}

std::uint32_t getLe(std::string_view record, std::size_t offset, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(record[offset + i])) << (8 * i);
  }
  return value;
}

// The bytes of a zero-terminated text inside [offset, offset + size).
std::string getText(std::string_view record, std::size_t offset, std::size_t size) {
  const auto field = record.substr(offset, size);
  return std::string(field.substr(0, field.find('\0')));
}

}  // namespace

namespace {

// The scan of the label format, over bytes; textOf(item) gives a sub-item's text.
template <typename TextOf>
std::string scanLabelFormat(std::string_view format, TextOf textOf) {
  std::string text;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      text += format[i];
      continue;
    }
    if (i + 1 == format.size()) break;  // a trailing "%" gives nothing
    switch (format[i + 1]) {
      case '%':
        text += '%';
        break;
      case '1':
        text += textOf(kArtist);
        break;
      case '2':
        text += textOf(kAlbum);
        break;
      case '3':
        text += textOf(kTrackNumber);
        break;
      case '4':
        text += textOf(kTitle);
        break;
      case '7': {
        const std::string track = textOf(kTrackNumber);
        if (track.size() == 1) text += '0';
        text += track;
        break;
      }
      case 'G':
        text += textOf(kGenre);
        break;
      case 'Y':
        text += textOf(kYear);
        break;
      default:
        continue;  // only the "%" is dropped; the next byte scans as usual
    }
    ++i;
  }
  return text;
}

}  // namespace

std::string buildLabelText(std::string_view format, const SubItems& sub) {
  return scanLabelFormat(format, [&sub](int item) { return sub[static_cast<std::size_t>(item)]; });
}

// "%" is never part of a multi-byte character in CP932 or in UTF-8, so the
// scan finds the same placeholders in either.
std::string buildLabelTextUtf8(std::string_view format, const SubItems& sub) {
  return scanLabelFormat(platform::cp932ToUtf8(format), [&sub](int item) {
    return shownText(sub, static_cast<std::size_t>(item));
  });
}

std::string encodeTrackLabel(const SubItems& sub, const LabelBitmap& bitmap) {
  std::string record(kLabelRecordSize, '\0');
  const auto bitRate = figure(sub[kBitRate], kDefaultBitRate);
  const auto duration = figure(sub[kDuration], kDefaultDuration);
  const auto fileSize = figure(sub[kFileSize], kDefaultFileSize);
  const auto sampleRate = figure(sub[kSampleRate], kDefaultSampleRate);
  // A track shorter than a second has no rate to speak of: 0, not a crash.
  const std::uint32_t bytesPerSecond = duration == 0 ? 0 : fileSize / duration;

  record[kKindOffset] = 1;
  record[kHeightOffset] = 16;
  putLe(record, kBytesPerSecOffset, bytesPerSecond & 0xFFFF, 2);
  putLe(record, kDurationOffset, duration, 4);
  record[kStreamTagOffset] = 1;
  record[kStreamTagOffset + 1] = 3;
  record[kStreamTagOffset + 2] = 2;
  putLe(record, kSampleRateOffset, sampleRate, 4);
  putLe(record, kBitRateOffset, bitRate * 1000U, 4);
  for (std::size_t field = 0; field < kTextFieldCount; ++field) {
    putText(record, field, fieldText(sub, static_cast<std::size_t>(kTextFieldItems[field])));
  }
  putBitmap(record, bitmap);
  return record;
}

std::string encodePlaylistLabel(std::string_view name, const LabelBitmap& bitmap) {
  std::string record(kLabelRecordSize, '\0');
  putText(record, 0, name);
  putBitmap(record, bitmap);
  return record;
}

std::string playlistNameFromLabel(std::string_view record) {
  if (record.size() <= kTextOffset) return {};
  return getText(record.substr(0, kLabelRecordSize), kTextOffset, kLabelRecordSize - kTextOffset);
}

bool isLabelRecord(std::string_view bytes) {
  if (bytes.size() != kLabelRecordSize) return false;
  const auto at = [&bytes](std::size_t offset) {
    return static_cast<unsigned char>(bytes[offset]);
  };
  for (const std::size_t zero : {0, 2, 3, 5, 7, 67}) {
    if (at(zero) != 0) return false;
  }
  const bool track = at(kKindOffset) == 1;
  if (!track && at(kKindOffset) != 0) return false;
  if (at(kHeightOffset) != (track ? 16 : 0)) return false;
  const unsigned char streamTag[] = {1, 3, 2};
  for (std::size_t i = 0; i < 3; ++i) {
    if (at(kStreamTagOffset + i) != (track ? streamTag[i] : 0)) return false;
  }
  return true;
}

LabelRecord decodeLabelRecord(std::string_view bytes) {
  std::string record(bytes.substr(0, kLabelRecordSize));
  record.resize(kLabelRecordSize, '\0');
  LabelRecord label;
  label.track = record[kKindOffset] != 0;
  label.bytesPerSecond = static_cast<std::uint16_t>(getLe(record, kBytesPerSecOffset, 2));
  label.duration = getLe(record, kDurationOffset, 4);
  label.sampleRate = getLe(record, kSampleRateOffset, 4);
  label.bitRate = getLe(record, kBitRateOffset, 4);
  for (std::size_t field = 0; field < kTextFieldCount; ++field) {
    label.texts[field] = getText(record, kTextOffset + field * kTextFieldSize, kTextFieldSize);
  }
  const auto width = static_cast<std::size_t>(static_cast<unsigned char>(record[kWidthOffset]));
  label.bitmap.width = static_cast<int>(width);
  label.bitmap.columns.resize(width);
  for (std::size_t x = 0; x < width; ++x) {
    const auto low = static_cast<unsigned char>(record[kBitmapOffset + x]);
    const auto high = static_cast<unsigned char>(record[kBitmapOffset + width + x]);
    label.bitmap.columns[x] = static_cast<std::uint16_t>(low | (high << 8));
  }
  return label;
}

std::optional<std::int64_t> labelledFileSize(const LabelRecord& record) {
  constexpr std::uint32_t kStandInRate = kDefaultFileSize / kDefaultDuration;
  if (!record.track ||
      (record.duration == kDefaultDuration && record.bytesPerSecond == kStandInRate))
    return std::nullopt;
  return static_cast<std::int64_t>(record.bytesPerSecond) * record.duration;
}

std::optional<std::string> renderTrackLabel(const SubItems& sub, std::string_view format,
                                            const LabelFont& font) {
  if (!canRenderLabels()) return std::nullopt;
  // The bitmap is only pixels: it can show what the code page of the fields lacks.
  const LabelBitmap bitmap = sub.spelled() ? renderLabelUtf8(buildLabelTextUtf8(format, sub), font)
                                           : renderLabel(buildLabelText(format, sub), font);
  return encodeTrackLabel(sub, bitmap);
}

bool WriteLabelFile(const std::filesystem::path& path, std::string_view text, const SubItems& sub,
                    std::string_view format, const LabelFont& font, std::string* why) {
  if (!canRenderLabels()) {
    if (why != nullptr) *why = labelEngineProblem();
    return false;
  }
  std::string record;
  if (text.empty()) {
    std::optional<std::string> track = renderTrackLabel(sub, format, font);
    if (!track) return false;
    record = std::move(*track);
  } else {
    record = encodePlaylistLabel(text, renderLabel(text, font));
  }
  // Under a temporary name: a failed rename of a playlist must not cost it the old label.
  return platform::writeFileAtomic(path, record, why);
}

}  // namespace device
