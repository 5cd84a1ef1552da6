// The sort key of a UTF-8 text: Latin letters folded to their base letter and case.
#include "platform/textorder.h"

#include <cstdint>
#include <utility>

#include "platform/asciifold.h"

namespace platform {

namespace {

constexpr char32_t kFirstFolded = 0xC0;

// [code point - U+00C0] for U+00C0 to U+017F: the base letter; "*" keeps the
// character (the signs x and /), capitals stand for two letters (see expanded()).
constexpr std::string_view kBaseLetters =
    "aaaaaaAceeeeiiiidnooooo*ouuuuyTSaaaaaaAceeeeiiiidnooooo*ouuuuyTy"  // U+00C0
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiiiIIjjkkkllllllllll"
    "nnnnnnnnnooooooOOrrrrrrsssssssstttttt"
    "uuuuuuuuuuuuwwyyyzzzzzzs";  // to U+017F
static_assert(kBaseLetters.size() == 0x180 - kFirstFolded);

std::string_view expanded(char letter) {
  switch (letter) {
    case 'A':
      return "ae";
    case 'T':
      return "th";
    case 'S':
      return "ss";
    case 'I':
      return "ij";
    case 'O':
      return "oe";
  }
  return {};
}

// The code point of the well-formed sequence at the start of s and its length; 0, 0 when none.
std::pair<char32_t, std::size_t> decode(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  std::size_t length = 0;
  char32_t value = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  }
  if (length == 0 || s.size() < length) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    const auto trail = static_cast<unsigned char>(s[i]);
    if ((trail & 0xC0) != 0x80) return {0, 0};
    value = (value << 6) | (trail & 0x3F);
  }
  return {value, length};
}

}  // namespace

std::string sortKey(std::string_view utf8) {
  std::string primary;
  primary.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      primary += lowerAscii(utf8[i++]);
      continue;
    }
    const auto [point, length] = decode(utf8.substr(i));
    if (length == 0) {
      primary += utf8[i++];
      continue;
    }
    const char base = point >= kFirstFolded && point - kFirstFolded < kBaseLetters.size()
                          ? kBaseLetters[point - kFirstFolded]
                          : '*';
    if (base == '*')
      primary.append(utf8.substr(i, length));
    else if (const std::string_view two = expanded(base); !two.empty())
      primary.append(two);
    else
      primary += base;
    i += length;
  }
  // Texts equal but for their marks: the plain one first, by the UTF-8 form.
  primary += '\0';
  primary += lowerAscii(utf8);
  return primary;
}

}  // namespace platform
