// The ID3v1 tag: the fixed 128-byte block at the end of an MP3 file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "metadata/tagoptions.h"

namespace metadata {

class ByteSource;

// Short strings: CP932 bytes, at most 30 (String30) or 4 (String04) of them.
using String30 = std::string;
using String04 = std::string;

// Genre names by index (0-79 the format's own, 80-147 its usual extensions),
// spelled as users of the tool have always seen them.
inline constexpr std::size_t kMusicGenreCount = 148;
extern const std::array<std::string_view, kMusicGenreCount> MusicGenre;

class TID3v1 {
 public:
  static constexpr std::size_t kBlockSize = 128;

  TID3v1() { ResetData(); }

  void ResetData();

  // Reads the file's last 128 bytes. True when they could be read, tag or not;
  // false (defaults kept) for a missing, unreadable or shorter file.
  [[nodiscard]] bool ReadFromFile(const std::filesystem::path& path,
                                  const TagOptions& options = {});
  [[nodiscard]] bool ReadFromSource(ByteSource& src, const TagOptions& options = {});
  // Takes the values from a 128-byte block (the file's last bytes); the texts
  // are the block's bytes whatever the options, which add their spellings.
  void DecodeBlock(std::string_view block, const TagOptions& options = {});
  // The block of the current values, as the end of a file holds it.
  [[nodiscard]] std::array<char, kBlockSize> EncodeBlock() const;

  [[nodiscard]] bool HasTag() const { return hasTag_; }
  [[nodiscard]] std::uint8_t TagVersion() const { return tagVersion_; }
  [[nodiscard]] const String30& Title() const { return title_; }
  [[nodiscard]] const String30& Artist() const { return artist_; }
  [[nodiscard]] const String30& Album() const { return album_; }
  [[nodiscard]] const String04& Year() const { return year_; }
  [[nodiscard]] const String30& Comment() const { return comment_; }
  [[nodiscard]] std::uint8_t Track() const { return track_; }
  [[nodiscard]] std::uint8_t GenreID() const { return genreId_; }
  // The MusicGenre name of GenreID; empty for 148 and above.
  [[nodiscard]] std::string FGetGenre() const;
  [[nodiscard]] std::string Genre() const { return FGetGenre(); }
  // The texts spelled in the options' code page, after a Unicode read.
  [[nodiscard]] const TagSpellings& Spellings() const { return spellings_; }

  // Store the value without trailing bytes <= 0x20, at most the field's width.
  void FSetTitle(std::string_view value);
  void FSetArtist(std::string_view value);
  void FSetAlbum(std::string_view value);
  void FSetYear(std::string_view value);
  void FSetComment(std::string_view value);
  void FSetTrack(std::uint8_t value) { track_ = value; }
  void FSetGenreID(std::uint8_t value) { genreId_ = value; }

 private:
  bool hasTag_ = false;
  std::uint8_t tagVersion_ = 1;
  String30 title_;
  String30 artist_;
  String30 album_;
  String04 year_;
  String30 comment_;
  std::uint8_t track_ = 0;
  std::uint8_t genreId_ = 255;
  TagSpellings spellings_;
};

}  // namespace metadata
