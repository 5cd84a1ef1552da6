// A playlist's name as the user typed it and as its label can hold it.
#pragma once

#include <string>
#include <string_view>

namespace playlists {

// The name in the label's code page (CP932), fitted to its text field.
struct PlaylistName {
  std::string stored;        // the CP932 bytes that would be stored
  bool substituted = false;  // characters the code page lacks became "?"
  bool shortened = false;    // cut to the field, never inside a character
  bool lineBreak = false;    // line breaks were taken out (a label line holds none)

  [[nodiscard]] bool whole() const { return !substituted && !shortened && !lineBreak; }
  // What would change, in plain words ("it is longer than ..."); empty when whole.
  [[nodiscard]] std::string problem() const;
};

// The name (UTF-8) as it would be stored.
[[nodiscard]] PlaylistName fitPlaylistName(std::string_view utf8);

// Whether CP932 bytes can be a stored name: no line break, no longer than the field.
[[nodiscard]] bool isStorableName(std::string_view cp932);

}  // namespace playlists
