// A playlist's name as the user typed it and as its label can hold it.
#include "playlists/playlistname.h"

#include <algorithm>
#include <cstddef>

#include "device/labelfile.h"
#include "platform/codepage.h"

namespace playlists {

namespace {

// Bytes 0x81 to 0x9F and 0xE0 to 0xFC open a two-byte CP932 character. Every other byte stands
// alone, so the byte after a lead is taken as its trail whatever its value.
bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// At most max bytes, never the first half of a two-byte character.
std::string cutToField(std::string_view cp932, std::size_t max) {
  // The walk goes character by character and stops at the first character that would end past max.
  // For example, with max 3 and the bytes lead, trail, lead, trail, the first pair brings end to 2
  // and the second would reach 4, so two bytes are kept.
  std::size_t end = 0;
  while (end < cp932.size()) {
    const std::size_t length = isLeadByte(static_cast<unsigned char>(cp932[end])) ? 2 : 1;
    if (end + length > max) break;
    end += length;
  }
  // A lead byte that is the very last byte still counts as 2, which can push end one past the
  // size; the min keeps substr within the text.
  return std::string(cp932.substr(0, std::min(end, cp932.size())));
}

// "?" is never the second byte of a CP932 character: each one is a character.
std::ptrdiff_t questionMarks(std::string_view text) {
  return std::count(text.begin(), text.end(), '?');
}

}  // namespace

std::string PlaylistName::problem() const {
  std::string text;
  const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
  if (lineBreak) add("it holds a line break, which a playlist's name cannot");
  if (transliterated)
    add("the player's code page (CP932) lacks some of its characters, spelled with ones it has");
  if (substituted) add("the player's code page (CP932) lacks some of its characters");
  if (shortened)
    add("it is longer than the " + std::to_string(device::kLabelTextFieldSize) +
        " bytes the player's label holds");
  return text;
}

PlaylistName fitPlaylistName(std::string_view utf8, platform::Unmappable unmappable) {
  PlaylistName name;
  std::string oneLine;
  for (const char c : utf8) {
    if (c == '\r' || c == '\n') {
      name.lineBreak = true;
      // A run of CR and LF becomes one space, and none is added at the start. For example,
      // "A\r\nB" gives "A B", because the LF finds the space the CR left.
      if (!oneLine.empty() && oneLine.back() != ' ') oneLine += ' ';
    } else {
      oneLine += c;
    }
  }
  while (!oneLine.empty() && oneLine.back() == ' ' && name.lineBreak) oneLine.pop_back();
  std::string cp932 = platform::utf8ToCp932(oneLine);
  // Characters CP932 lacks do not come back unchanged from the round trip to UTF-8, so any
  // difference marks a substitution.
  name.substituted = platform::cp932ToUtf8(cp932) != oneLine;
  if (name.substituted && unmappable == platform::Unmappable::Transliterate) {
    std::string spelled = platform::utf8ToCp932Transliterated(oneLine);
    name.transliterated = spelled != cp932;
    // Transliteration may still leave some characters as "?". Only the "?" beyond those the typed
    // name already held count as substituted.
    name.substituted = questionMarks(spelled) > questionMarks(oneLine);
    cp932 = std::move(spelled);
  }
  name.stored = cutToField(cp932, device::kLabelTextFieldSize);
  // Shortened exactly when cutToField kept fewer bytes than the whole converted name.
  name.shortened = name.stored.size() < cp932.size();
  return name;
}

bool isStorableName(std::string_view cp932) {
  return cp932.size() <= device::kLabelTextFieldSize &&
         cp932.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace playlists
