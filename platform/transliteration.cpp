// Spellings in the player's code page for characters it lacks, through ICU's transforms.
#include "platform/transliteration.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/codepage.h"

namespace platform {

namespace {

// Building a transform takes milliseconds and one may not be shared between
// threads: each thread builds its own once and frees it when it ends.
const icu::Transliterator* toAscii() {
  thread_local const std::unique_ptr<icu::Transliterator> transform = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> made(
        icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  return transform.get();
}

std::string utf8Of(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

// The first character of c's canonical decomposition ("a" of "å", "η" of "ή");
// empty when c has none.
std::string baseLetter(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  icu::UnicodeString decomposed;
  if (U_FAILURE(status) || !nfd->getDecomposition(c, decomposed) || decomposed.isEmpty()) return {};
  return utf8Of(icu::UnicodeString(decomposed.char32At(0)));
}

bool isCombiningMark(UChar32 c) {
  const auto type = static_cast<UCharCategory>(u_charType(c));
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
}

std::ptrdiff_t questionMarks(std::string_view text) {
  return std::count(text.begin(), text.end(), '?');
}

// The character in CP932, or the first of its spellings CP932 holds whole; "?" when none.
std::string spelledCharacter(std::string_view character) {
  std::string bytes = utf8ToCp932(character);
  if (bytes != "?") return bytes;
  for (const std::string& spelling : transliterations(character)) {
    bytes = utf8ToCp932(spelling);
    if (questionMarks(bytes) == questionMarks(spelling)) return bytes;
  }
  return "?";
}

}  // namespace

std::vector<std::string> transliterations(std::string_view character) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(character.data(), static_cast<int32_t>(character.size())));
  // A malformed sequence reads as U+FFFD, which has no spelling to offer.
  if (text.countChar32() != 1 || text.char32At(0) == 0xFFFD) return {};
  const UChar32 c = text.char32At(0);
  if (isCombiningMark(c)) return {std::string()};
  std::vector<std::string> spellings;
  if (std::string base = baseLetter(c); !base.empty()) spellings.push_back(std::move(base));
  if (const icu::Transliterator* transform = toAscii()) {
    icu::UnicodeString latin(text);
    transform->transliterate(latin);
    if (latin != text) spellings.push_back(utf8Of(latin));
  }
  return spellings;
}

std::string utf8ToCp932Transliterated(std::string_view utf8) {
  std::string plain = utf8ToCp932(utf8);
  if (cp932ToUtf8(plain) == utf8) return plain;
  // A character at a time: only one the code page lacks takes a spelling.
  std::string out;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
  const auto length = static_cast<std::int32_t>(utf8.size());
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    const std::string_view character =
        utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    if (c < 0)
      out += '?';  // malformed: one "?" for each broken part
    else if (c < 0x80)
      out += character;
    else
      out += spelledCharacter(character);
  }
  return out;
}

std::string utf8ToCp932(std::string_view utf8, Unmappable unmappable) {
  return unmappable == Unmappable::Transliterate ? utf8ToCp932Transliterated(utf8)
                                                 : utf8ToCp932(utf8);
}

}  // namespace platform
