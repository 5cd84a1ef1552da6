// The ID3v2 tag at the start of an MP3 file, read in versions 2 to 4.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "metadata/id3v2header.h"
#include "metadata/id3v2text.h"
#include "metadata/tagoptions.h"

namespace metadata {

class ByteSource;

inline constexpr std::size_t kID3v2FrameCount = 16;

// One known frame: its identifier in tags of versions 3 and 4, and in version 2.
struct ID3v2FrameId {
  std::string_view v34;
  std::string_view v2;
};

// Slot order: the properties they feed. Slots 12-15 are fallbacks, read when
// the slot they stand in for gives nothing.
inline constexpr std::array<ID3v2FrameId, kID3v2FrameCount> ID3V2_FRAME = {{
    {"TIT2", "TT2"},  // 0 Title
    {"TPE1", "TP1"},  // 1 Artist
    {"TALB", "TAL"},  // 2 Album
    {"TRCK", "TRK"},  // 3 Track
    {"TYER", "TYE"},  // 4 Year
    {"TCON", "TCO"},  // 5 Genre
    {"COMM", "COM"},  // 6 Comment
    {"TCOM", "TCM"},  // 7 Composer
    {"TENC", "TEN"},  // 8 Encoder
    {"TCOP", "TCR"},  // 9 Copyright
    {"TLAN", "TLA"},  // 10 Language
    {"WXXX", "WXX"},  // 11 Link
    {"TDRC", "TOR"},  // 12 Year when slot 4 gives nothing
    {"TOPE", "TOA"},  // 13 Artist when slot 1 gives nothing
    {"TIT1", "TT1"},  // 14 Title when slot 0 gives nothing
    {"TOAL", "TOT"},  // 15 Album when slot 2 gives nothing
}};

// The working record of one read.
struct TagInfo {
  std::array<char, 3> ID{};
  std::uint8_t Version = 0;
  std::uint8_t Revision = 0;
  std::uint8_t Flags = 0;
  std::array<std::uint8_t, 4> Size{};
  std::int64_t FileSize = 0;
  // A frame's raw data, always 500 bytes; empty means absent.
  std::array<std::string, kID3v2FrameCount> Frame;

  [[nodiscard]] bool isID3() const { return std::string_view(ID.data(), ID.size()) == "ID3"; }
  // Header, body and a footer when flagged; the size bytes are taken whole (top
  // bits included). 0 when that would reach past the end of the file.
  [[nodiscard]] std::int64_t TagSize() const;
  // Takes the 10 header bytes; false when fewer are given.
  bool DecodeHeader(std::string_view header);
};

class TID3v2 {
 public:
  static constexpr std::size_t kHeaderSize = ID3v2Header::kSize;
  // Of a longer frame only this much is ever read.
  static constexpr std::size_t kMaxFrameData = 500;

  TID3v2() { ResetData(); }

  void ResetData();

  // Reads the header and then, frame by frame, at most 500 bytes of each
  // frame. True when the first 10 bytes could be read, tag or not. Without
  // options.unicode only frames of encodings 0 and 1 count and the texts
  // follow DecodeText; with it see ReadText, genre numbers give their names,
  // a comment without description wins over described ones, version 4
  // frame sizes are read 7 bits a byte, and the extended header,
  // unsynchronisation and version 4 data-length indicators are undone;
  // compressed and encrypted frames are passed over.
  [[nodiscard]] bool ReadFromFile(const std::filesystem::path& path,
                                  const TagOptions& options = {});
  [[nodiscard]] bool ReadFromSource(ByteSource& src, const TagOptions& options = {});

  [[nodiscard]] bool HasTag() const { return hasTag_; }
  [[nodiscard]] std::uint8_t TagVersion() const { return tagVersion_; }
  [[nodiscard]] std::int64_t TagSize() const { return tagSize_; }
  [[nodiscard]] const std::string& Title() const { return title_; }
  [[nodiscard]] const std::string& Artist() const { return artist_; }
  [[nodiscard]] const std::string& Album() const { return album_; }
  [[nodiscard]] std::uint16_t Track() const { return track_; }
  [[nodiscard]] const std::string& Year() const { return year_; }
  [[nodiscard]] const std::string& Genre() const { return genre_; }
  [[nodiscard]] const std::string& Comment() const { return comment_; }
  [[nodiscard]] const std::string& Composer() const { return composer_; }
  [[nodiscard]] const std::string& Encoder() const { return encoder_; }
  [[nodiscard]] const std::string& Copyright() const { return copyright_; }
  [[nodiscard]] const std::string& Language() const { return language_; }
  [[nodiscard]] const std::string& Link() const { return link_; }
  // Title to comment as UTF-8, after a Unicode read.
  [[nodiscard]] const TagSpellings& Spellings() const { return spellings_; }

  // A frame's data as a property text: UTF-16 (encoding byte 1) converted to
  // CP932 a unit at a time, anything else byte for byte; trimmed of bytes <= 0x20.
  [[nodiscard]] static std::string DecodeText(std::string_view frame);
  // The text after a comment's (languageBytes 3) or link's (0) description.
  [[nodiscard]] static std::string DecodeDescribedText(std::string_view frame,
                                                       std::size_t languageBytes);

  // A text read the Unicode way, as UTF-8 and as the CP932 bytes a row keeps.
  using Text = id3v2text::Text;
  // A frame's data (encoding byte first) the Unicode way: encodings 0 to 3
  // (UTF-16 in the order its byte-order mark gives, UTF-16BE without one), the
  // first value up to its terminator, trimmed of bytes <= 0x20. Encoding 0 is
  // spelled in codePage and keeps its bytes; the others become CP932 bytes
  // ("?" for what CP932 lacks). Any other encoding gives nothing.
  [[nodiscard]] static Text ReadText(std::string_view frame, std::string_view codePage);
  // The text after a comment's (languageBytes 3) or link's (0) description,
  // the Unicode way; nothing when the description has no terminator.
  [[nodiscard]] static Text ReadDescribedText(std::string_view frame, std::size_t languageBytes,
                                              std::string_view codePage);
  // A genre text with its references resolved: "(17)" and "17" give "Rock",
  // "(17)Rock" gives "Rock", "(RX)" and "(CR)" give "Remix" and "Cover".
  [[nodiscard]] static std::string GenreName(std::string_view text);

 private:
  void deriveProperties(const TagInfo& info);
  void deriveUnicodeProperties(const TagInfo& info, std::string_view codePage);

  bool hasTag_ = false;
  std::uint8_t tagVersion_ = 0;
  std::int64_t tagSize_ = 0;
  std::string title_;
  std::string artist_;
  std::string album_;
  std::uint16_t track_ = 0;
  std::string year_;
  std::string genre_;
  std::string comment_;
  std::string composer_;
  std::string encoder_;
  std::string copyright_;
  std::string language_;
  std::string link_;
  TagSpellings spellings_;
};

}  // namespace metadata
