// ID3v2 frame texts in their four encodings, the classic way and the Unicode way.
#include "metadata/id3v2text.h"

#include <algorithm>

#include "platform/codepage.h"

namespace metadata::id3v2text {

namespace {

bool isPadding(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Low byte first, whatever byte-order mark the text carries.
std::string decodeUtf16(std::string_view frame) {
  std::string out;
  const std::size_t units = (frame.size() - 1) / 2;
  for (std::size_t i = 0; i < units; ++i) {
    const auto lo = static_cast<unsigned char>(frame[1 + 2 * i]);
    const auto hi = static_cast<unsigned char>(frame[2 + 2 * i]);
    const char16_t unit = static_cast<char16_t>(lo | (hi << 8));
    if (unit == 0) break;
    // Drops the byte-order mark FF FE (and, with it, any unit ending in FF).
    if (lo == 0xFF) continue;
    // ASCII is the same byte in CP932; only the rest needs the converter.
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else {
      out += platform::utf16UnitToCp932(unit);
    }
  }
  return trim(out);
}

// a zero unit at an even offset for UTF-16).
std::string_view firstValue(std::string_view data, std::uint8_t encoding) {
  if (!isUtf16(encoding)) return data.substr(0, data.find('\0'));
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    if (data[i] == 0 && data[i + 1] == 0) return data.substr(0, i);
  }
  return data;
}

// UTF-16 whose byte-order mark, when there is one, decides the order.
std::string utf16Spelling(std::string_view data, bool bigEndianUnmarked) {
  bool bigEndian = bigEndianUnmarked;
  if (data.size() >= 2) {
    const auto a = static_cast<unsigned char>(data[0]);
    const auto b = static_cast<unsigned char>(data[1]);
    if ((a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF)) {
      bigEndian = a == 0xFE;
      data.remove_prefix(2);
    }
  }
  return platform::utf16ToUtf8(data, bigEndian);
}

}  // namespace

std::string trim(std::string_view text) {
  while (!text.empty() && isPadding(text.front())) text.remove_prefix(1);
  while (!text.empty() && isPadding(text.back())) text.remove_suffix(1);
  return std::string(text);
}

bool isUtf16(std::uint8_t encoding) { return encoding == kUtf16 || encoding == kUtf16Be; }

std::optional<DescribedParts> describedParts(std::string_view frame, std::size_t languageBytes) {
  if (frame.size() < 1 + languageBytes) return std::nullopt;
  const auto encoding = static_cast<std::uint8_t>(frame[0]);
  const std::string_view rest = frame.substr(1 + languageBytes);
  const std::string_view head = firstValue(rest, encoding);
  const std::size_t terminator = isUtf16(encoding) ? 2 : 1;
  if (head.size() + terminator > rest.size()) return std::nullopt;
  const std::string encodingByte(frame.substr(0, 1));
  return DescribedParts{encodingByte + std::string(head),
                        encodingByte + std::string(rest.substr(head.size() + terminator))};
}

Text readText(std::string_view frame, std::string_view codePage) {
  if (frame.empty()) return {};
  const auto encoding = static_cast<std::uint8_t>(frame[0]);
  const std::string_view value = firstValue(frame.substr(1), encoding);
  Text text;
  switch (encoding) {
    case kLatin:
      text.bytes = trim(value);
      text.spelling = platform::toUtf8(text.bytes, codePage);
      return text;
    case kUtf16:
    case kUtf16Be:
      text.spelling = trim(utf16Spelling(value, encoding == kUtf16Be));
      break;
    case kUtf8: {
      std::string_view utf8 = value;
      if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);  // a byte-order mark
      text.spelling = trim(platform::toUtf8(utf8, "UTF-8"));
      break;
    }
    default:
      return {};
  }
  text.bytes = platform::utf8ToCp932(text.spelling);
  return text;
}

Text readDescribedText(std::string_view frame, std::size_t languageBytes,
                       std::string_view codePage) {
  const std::optional<DescribedParts> parts = describedParts(frame, languageBytes);
  // A description that never ends leaves no text to show.
  return parts ? readText(parts->text, codePage) : Text{};
}

std::string decodeText(std::string_view frame) {
  if (!frame.empty() && static_cast<unsigned char>(frame[0]) == kUtf16) return decodeUtf16(frame);
  return trim(frame);
}

std::string decodeDescribedText(std::string_view frame, std::size_t languageBytes) {
  if (frame.empty()) return {};
  const char encoding = frame[0];
  std::string_view rest = frame.substr(std::min(frame.size(), 1 + languageBytes));
  std::size_t after = std::string_view::npos;
  if (static_cast<unsigned char>(encoding) == kUtf16) {
    for (std::size_t i = 0; i + 1 < rest.size(); i += 2) {
      if (rest[i] == 0 && rest[i + 1] == 0) {
        after = i + 2;
        break;
      }
    }
  } else {
    const std::size_t zero = rest.find('\0');
    if (zero != std::string_view::npos) after = zero + 1;
  }
  // A description that never ends leaves no text to show.
  if (after == std::string_view::npos) return {};
  std::string body(1, encoding);
  body.append(rest.substr(after));
  return decodeText(body);
}

}  // namespace metadata::id3v2text
