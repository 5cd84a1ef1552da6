// The order of texts shown to the user: case aside, accented Latin letters beside their base
// letter.
#include "platform/textorder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextOrder, SortsAsAReaderExpects) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"Apple",
       "\xc3\x9c"
       "ber"},  // Über with the u's
      {"\xc3\x9c"
       "ber",
       "Zebra"},
      {"apple", "Banana"},  // case aside
      {"Uber",
       "\xc3\x9c"
       "ber"},  // equal but for the mark: the plain one first
      {"\xc3\x9c"
       "ber",
       "uberx"},  // the mark decides only a tie
      {"Ada",
       "\xc3\x86"
       "on"},  // Æ as "ae"
      {"Strasse",
       "Stra\xc3\x9f"
       "e"},  // ß as "ss", then the mark
      {"\xc5\x81"
       "odz",
       "Lwow"},                          // Ł beside l ("lo" before "lw")
      {"Zebra", "\xe3\x82\xa2"},         // kana after Latin
      {"\xe3\x82\xa2", "\xe3\x82\xa4"},  // kana by code point
      {"\xc3\x97", "\xd7"},              // the sign x kept as it is, then a stray byte
  };
  for (const Case& c : cases) {
    EXPECT_LT(platform::sortKey(c.before), platform::sortKey(c.after))
        << c.before << " before " << c.after;
  }
  EXPECT_EQ(platform::sortKey("ABC"), platform::sortKey("abc"));
}

}  // namespace
