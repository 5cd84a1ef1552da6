// Text for the player's code page where it lacks a character: "?" as the
// player's own tools stored it, or a spelling with characters it has.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Unmappable {
  Question,       // "?", byte for byte what earlier versions stored
  Transliterate,  // the base letter ("å" -> "a"), else a Latin spelling ("서울" -> "seoul")
};

// What a character (UTF-8) CP932 lacks may be spelled as, best first: nothing
// for a combining mark (its letter is already there), the letter without its
// accents, then its ASCII transliteration. Empty for anything but one
// well-formed character.
[[nodiscard]] std::vector<std::string> transliterations(std::string_view character);

// UTF-8 to CP932, a character CP932 lacks spelled with ones it has where it
// can be, "?" where not (an emoji); characters CP932 has stay as they are.
[[nodiscard]] std::string utf8ToCp932Transliterated(std::string_view utf8);

// UTF-8 to CP932 the way asked.
[[nodiscard]] std::string utf8ToCp932(std::string_view utf8, Unmappable unmappable);

}  // namespace platform
