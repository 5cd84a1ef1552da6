// How the tag readers take texts: as the player's own tools always did, or in full Unicode.
#pragma once

#include <string>

namespace metadata {

struct TagOptions {
  // On: every ID3v2 text encoding, genre numbers as names, the plain comment
  // before technical ones, and each text's full spelling beside its code-page
  // bytes. Off: the readers give exactly what they always gave.
  bool unicode = true;
  // The code page (an iconv name) raw tag bytes are spelled in: ID3v1 fields
  // and ID3v2 frames of encoding 0. Only the spelling depends on it; the bytes
  // are kept as they are.
  std::string codePage = "CP932";
};

// A tag's texts as UTF-8, filled by a read with TagOptions::unicode (empty otherwise).
struct TagSpellings {
  std::string title;
  std::string artist;
  std::string album;
  std::string year;
  std::string genre;
  std::string comment;
};

}  // namespace metadata
