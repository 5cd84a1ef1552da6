// The player's code page for characters it lacks: a spelling it has, "?" only where there is none.
#include "platform/transliteration.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/codepage.h"

namespace {

// Each row pairs a UTF-8 input with the exact CP932 bytes expected, under a name printed when the
// row fails.
struct Row {
  const char* name;
  std::string utf8;
  std::string cp932;
};

// The broken-input rows show how "?" is counted. A single bad lead byte gives one "?". Each of the
// three bytes of an encoded surrogate gives its own "?". A sequence cut off at the end gives one
// "?".
const Row kTransliterated[] = {
    {"accented Latin to its base letter", "Fr\xC3\xA5n PLS", "Fran PLS"},  // Från
    {"letters without a decomposition", "\xC3\x86r\xC3\xB8", "AEro"},      // Ærø
    {"sharp s",
     "Stra\xC3\x9F"
     "e",
     "Strasse"},                          // Straße
    {"Cyrillic the code page has stays",  // Москва
     "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
     "\x84\x4D\x84\x80\x84\x83\x84\x7B\x84\x72\x84\x70"},
    {"Greek keeps its letters, loses the tonos",  // Αθήνα
     "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", "\x83\x9F\x83\xC6\x83\xC5\x83\xCB\x83\xBF"},
    {"Hangul in Latin letters", "\xEC\x84\x9C\xEC\x9A\xB8", "seoul"},                  // 서울
    {"Arabic in Latin letters", "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", "mrhba"},  // مرحبا
    {"Japanese stays, accents go",  // 東京 Café
     "\xE6\x9D\xB1\xE4\xBA\xAC Caf\xC3\xA9", "\x93\x8C\x8B\x9E Cafe"},
    {"a combining accent leaves its letter", "Cafe\xCC\x81", "Cafe"},
    {"emoji has no spelling", "a\xF0\x9F\x8E\xB5z", "a?z"},
    {"wave dash as the code page maps it", "\xE3\x80\x9C", "\x81\x60"},  // 〜
    {"malformed lead byte",
     "a\xFF"
     "b",
     "a?b"},
    {"encoded surrogate, a \"?\" for each broken part",
     "a\xED\xA0\x80"
     "b",
     "a???b"},
    {"truncated sequence", "a\xE3\x81", "a?"},
    {"ascii", "Track 01 - Intro", "Track 01 - Intro"},
};

TEST(Transliteration, StoredBytes) {
  for (const Row& row : kTransliterated) {
    // The dedicated function and the Transliterate mode must give the same bytes for every row.
    EXPECT_EQ(platform::utf8ToCp932Transliterated(row.utf8), row.cp932) << row.name;
    EXPECT_EQ(platform::utf8ToCp932(row.utf8, platform::Unmappable::Transliterate), row.cp932)
        << row.name;
  }
}

// Classic mode is the plain conversion, byte for byte: "?" for each character CP932 lacks.
TEST(Transliteration, QuestionMarksAsBefore) {
  for (const Row& row : kTransliterated) {
    // For every row, Question mode must match the overload without a mode, so the default
    // conversion puts "?" for what CP932 lacks.
    EXPECT_EQ(platform::utf8ToCp932(row.utf8, platform::Unmappable::Question),
              platform::utf8ToCp932(row.utf8))
        << row.name;
  }
  EXPECT_EQ(platform::utf8ToCp932("Fr\xC3\xA5n", platform::Unmappable::Question), "Fr?n");
}

TEST(Transliteration, OfOneCharacterOnly) {
  // transliterations accepts exactly one valid character. Two characters, none, or an invalid byte
  // give an empty list. The first spelling of "å" is "a".
  EXPECT_TRUE(platform::transliterations("ab").empty());
  EXPECT_TRUE(platform::transliterations("").empty());
  EXPECT_TRUE(platform::transliterations("\xFF").empty());
  EXPECT_EQ(platform::transliterations("\xC3\xA5").front(), "a");
}

// Each thread builds its own transform; run under TSan this shows they share nothing unguarded.
TEST(Transliteration, FromSeveralThreads) {
  // The vector is sized before the threads start and never resized, so each lambda's reference
  // stays valid. Each thread writes only its own slot and is joined before the results are read,
  // so no lock is needed.
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (std::string& result : results) {
    threads.emplace_back(
        [&result] { result = platform::utf8ToCp932Transliterated("\xC3\x86r\xC3\xB8"); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& result : results) EXPECT_EQ(result, "AEro");
}

}  // namespace
