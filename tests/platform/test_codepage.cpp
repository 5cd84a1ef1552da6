// CP932 conversions: the Windows table's own characters and "?" for what it lacks.
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Row {
  const char* name;
  std::string utf8;
  std::string cp932;
};

std::string everyAsciiByte() {
  std::string bytes;
  for (int c = 0; c < 0x80; ++c) bytes.push_back(static_cast<char>(c));
  return bytes;
}

// Characters that round-trip, including those where CP932 and Shift-JIS differ.
const Row kRoundTrips[] = {
    {"ascii", "Track 01 - Intro", "Track 01 - Intro"},
    {"empty", "", ""},
    {"hiragana", "\xE3\x81\x82", "\x82\xA0"},                   // あ
    {"kanji", "\xE6\x97\xA2\xE6\x9C\xAA", "\x8A\xF9\x96\xA2"},  // 既未
    {"half-width katakana", "\xEF\xBD\xB1", "\xB1"},            // ｱ
    {"fullwidth tilde", "\xEF\xBD\x9E", "\x81\x60"},            // ～ U+FF5E
    {"fullwidth hyphen-minus", "\xEF\xBC\x8D", "\x81\x7C"},     // － U+FF0D
    {"fullwidth yen", "\xEF\xBF\xA5", "\x81\x8F"},              // ￥ U+FFE5
    {"NEC circled digit", "\xE2\x91\xA0", "\x87\x40"},          // ①
    {"backslash stays backslash", "\\MUSIC", "\\MUSIC"},
    {"tilde stays tilde", "~", "~"},
    {"every ASCII byte", everyAsciiByte(), everyAsciiByte()},
    // Text with a character beyond ASCII goes through the converter: ASCII must
    // come out of it as it comes out of plain ASCII text.
    {"every ASCII byte and a kana", everyAsciiByte() + "\xE3\x81\x82",
     everyAsciiByte() + "\x82\xA0"},
};

TEST(Codepage, RoundTrips) {
  for (const Row& row : kRoundTrips) {
    EXPECT_EQ(platform::utf8ToCp932(row.utf8), row.cp932) << row.name;
    EXPECT_EQ(platform::cp932ToUtf8(row.cp932), row.utf8) << row.name;
  }
}

// One way only: characters the table maps onto another one, and what it lacks.
const Row kToCp932[] = {
    {"wave dash", "\xE3\x80\x9C", "\x81\x60"},   // 〜 U+301C, Shift-JIS's 0x8160
    {"minus sign", "\xE2\x88\x92", "\x81\x7C"},  // − U+2212, Shift-JIS's 0x817C
    {"yen sign is 0x5C", "\xC2\xA5", "\x5C"},    // ¥: what a Japanese system shows for 0x5C
    {"emoji", "a\xF0\x9F\x8E\xB5z", "a?z"},      // one ? per character, not per byte
    {"hangul", "\xED\x95\x9C", "?"},
    {"malformed lead byte",
     "a\xFF"
     "b",
     "a?b"},
    {"truncated sequence", "a\xE3\x81", "a?"},
    {"lone continuation", "\x80x", "?x"},
};

TEST(Codepage, Utf8ToCp932) {
  for (const Row& row : kToCp932) {
    EXPECT_EQ(platform::utf8ToCp932(row.utf8), row.cp932) << row.name;
  }
}

const Row kToUtf8[] = {
    {"undefined single byte", "a\xA0z", "a?z"},
    {"undefined lead byte", "\xFD", "?"},
    {"lead byte before line feed keeps the line feed", "\x81\n", "?\n"},
    {"lead byte at the end", "ab\x82", "ab?"},
};

TEST(Codepage, Cp932ToUtf8) {
  for (const Row& row : kToUtf8) {
    EXPECT_EQ(platform::cp932ToUtf8(row.utf8), row.cp932) << row.name;
  }
}

TEST(Codepage, Utf16Units) {
  struct UnitRow {
    char16_t unit;
    std::string cp932;
  };
  const UnitRow rows[] = {
      {u'A', "A"},      {0x3042, "\x82\xA0"}, {0xFF5E, "\x81\x60"}, {0x2212, "\x81\x7C"},
      {0xFF71, "\xB1"}, {0xD83C, "?"},        {0xDFB5, "?"},        {0xAC00, "?"},
  };
  for (const UnitRow& row : rows) {
    EXPECT_EQ(platform::utf16UnitToCp932(row.unit), row.cp932)
        << "unit U+" << std::hex << static_cast<int>(row.unit);
  }
}

}  // namespace
