// A playlist's name as the user typed it and as its label can hold it.
#pragma once

#include <string>
#include <string_view>

#include "platform/transliteration.h"

namespace playlists {

// The name in the label's code page (CP932), fitted to its text field.
struct PlaylistName {
  std::string stored;           // the CP932 bytes that would be stored
  bool substituted = false;     // characters the code page lacks became "?"
  bool transliterated = false;  // characters the code page lacks were spelled with ones it has
  bool shortened = false;       // cut to the field, never inside a character
  bool lineBreak = false;       // line breaks were taken out (a label line holds none)

  [[nodiscard]] bool whole() const {
    return !substituted && !transliterated && !shortened && !lineBreak;
  }
  // The one change is a spelling the player can show: stored without asking, and said.
  [[nodiscard]] bool onlyTransliterated() const {
    return transliterated && !substituted && !shortened && !lineBreak;
  }
  // What would change, in plain words ("it is longer than ..."); empty when whole.
  [[nodiscard]] std::string problem() const;
};

// The name (UTF-8) as it would be stored, what CP932 lacks as unmappable says.
[[nodiscard]] PlaylistName fitPlaylistName(std::string_view utf8, platform::Unmappable unmappable);

// Whether CP932 bytes can be a stored name: no line break, no longer than the field.
[[nodiscard]] bool isStorableName(std::string_view cp932);

}  // namespace playlists
