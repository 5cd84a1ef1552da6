// JSON string literals for the commands' --json output.
#include "cli/json.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace cli {

namespace {

// Length of the well-formed UTF-8 sequence at the start of s; 0 when malformed.
std::size_t utf8Length(std::string_view s) {
  // Callers pass a non-empty view, since s[0] is read unchecked; escapedText only calls while text
  // remains. A lead byte below 0x80 is plain ASCII and stands alone.
  const auto lead = static_cast<unsigned char>(s[0]);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  std::uint32_t min = 0;
  // Leads 0xC0 and 0xC1 are left out because they could only spell code points below 0x80; leads
  // 0xF5 to 0xFF and stray continuation bytes keep length 0 and count as malformed.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, min = 0x80;
  if ((lead & 0xF0) == 0xE0) length = 3, min = 0x800;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4, min = 0x10000;
  if (length == 0 || s.size() < length) return 0;
  // 0x7F >> length keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. For "é" (C3 A9), cp = 3, then (3 << 6) | 0x29 = 0xE9, which is at least 0x80, so the
  // length is 2.
  std::uint32_t cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // This rejects overlong forms (below min), values past U+10FFFF and surrogates; ED A0 80, for
  // example, decodes to 0xD800 and is refused.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::optional<JsonShape> jsonShapeOf(std::string_view arg) {
  // A bare --json and --json=2 both give the named shape; any other spelling, such as --json=3, is
  // not taken as --json.
  if (arg == "--json" || arg == "--json=2") return JsonShape::Named;
  if (arg == "--json=1") return JsonShape::Positional;
  return std::nullopt;
}

std::string jsonTags(const std::array<std::string, ops::kColumnCount>& texts, bool spaced) {
  // Key and column, in the order the columns show them.
  static constexpr std::pair<const char*, ops::Column> kTags[] = {
      {"title", ops::kTitle},       {"artist", ops::kArtist}, {"album", ops::kAlbum},
      {"track", ops::kTrackNumber}, {"year", ops::kYear},     {"genre", ops::kGenre},
      {"comment", ops::kComment}};
  const char* between = spaced ? ", " : ",";
  const char* colon = spaced ? ": " : ":";
  std::string out = "{";
  for (const auto& [key, column] : kTags) {
    // Once out holds more than the opening brace, a pair has been written, so the separator goes
    // only between pairs.
    if (out.size() > 1) out += between;
    // texts is indexed by the column's enum value. The order of kTags alone sets the key order of
    // the object.
    out += jsonString(key) + colon + jsonString(texts[static_cast<std::size_t>(column)]);
  }
  return out + "}";
}

std::string jsonWholeNumber(std::string_view text) {
  // Only plain ASCII digits, at most 18 of them, so the value stays below 10^18 and inside a
  // signed 64-bit range. A sign, dot, space or empty text gives null.
  const bool whole =
      !text.empty() && text.size() <= 18 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!whole) return "null";
  // Leading zeros are no JSON.
  const std::size_t first = text.find_first_not_of('0');
  // "007" becomes "7", and an all-zero text such as "000" becomes "0".
  return first == std::string_view::npos ? "0" : std::string(text.substr(first));
}

std::string jsonString(std::string_view utf8) { return '"' + escapedText(utf8, true) + '"'; }

std::string escapedText(std::string_view utf8, bool json) {
  std::string out;
  while (!utf8.empty()) {
    const char c = utf8[0];
    const std::size_t length = utf8Length(utf8);
    // Each byte that starts no valid sequence becomes its own U+FFFD escape, and scanning resumes
    // at the next byte. A broken two-byte run therefore yields two escapes.
    if (length == 0) {
      out += "\\ufffd";
      utf8.remove_prefix(1);
      continue;
    }
    // Valid multibyte characters pass through unchanged; only single bytes are ever escaped.
    if (length > 1) {
      out.append(utf8.substr(0, length));
    } else if (json && (c == '"' || c == '\\')) {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x",
                    static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += buf;
    } else {
      out += c;
    }
    // Here length is always at least 1, because the malformed case has already skipped one byte.
    utf8.remove_prefix(length);
  }
  return out;
}

}  // namespace cli
