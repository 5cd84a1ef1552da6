// The ID3v1 tag: reading, writing and removing the 128-byte block.
#include "metadata/id3v1.h"

#include <algorithm>

#include "metadata/bytes.h"
#include "metadata/bytesource.h"
#include "platform/codepage.h"

namespace metadata {

// Index order: the genre byte of the tag.
constexpr std::array<std::string_view, kMusicGenreCount> MusicGenre = {"Blues",
                                                                       "Classic Rock",
                                                                       "Country",
                                                                       "Dance",
                                                                       "Disco",
                                                                       "Funk",
                                                                       "Grunge",
                                                                       "Hip-Hop",
                                                                       "Jazz",
                                                                       "Metal",
                                                                       "New Age",
                                                                       "Oldies",
                                                                       "Other",
                                                                       "Pop",
                                                                       "R&B",
                                                                       "Rap",
                                                                       "Reggae",
                                                                       "Rock",
                                                                       "Techno",
                                                                       "Industrial",
                                                                       "Alternative",
                                                                       "Ska",
                                                                       "Death Metal",
                                                                       "Pranks",
                                                                       "Soundtrack",
                                                                       "Euro-Techno",
                                                                       "Ambient",
                                                                       "Trip-Hop",
                                                                       "Vocal",
                                                                       "Jazz+Funk",
                                                                       "Fusion",
                                                                       "Trance",
                                                                       "Classical",
                                                                       "Instrumental",
                                                                       "Acid",
                                                                       "House",
                                                                       "Game",
                                                                       "Sound Clip",
                                                                       "Gospel",
                                                                       "Noise",
                                                                       "AlternRock",
                                                                       "Bass",
                                                                       "Soul",
                                                                       "Punk",
                                                                       "Space",
                                                                       "Meditative",
                                                                       "Instrumental Pop",
                                                                       "Instrumental Rock",
                                                                       "Ethnic",
                                                                       "Gothic",
                                                                       "Darkwave",
                                                                       "Techno-Industrial",
                                                                       "Electronic",
                                                                       "Pop-Folk",
                                                                       "Eurodance",
                                                                       "Dream",
                                                                       "Southern Rock",
                                                                       "Comedy",
                                                                       "Cult",
                                                                       "Gangsta",
                                                                       "Top 40",
                                                                       "Christian Rap",
                                                                       "Pop/Funk",
                                                                       "Jungle",
                                                                       "Native American",
                                                                       "Cabaret",
                                                                       "New Wave",
                                                                       "Psychadelic",
                                                                       "Rave",
                                                                       "Showtunes",
                                                                       "Trailer",
                                                                       "Lo-Fi",
                                                                       "Tribal",
                                                                       "Acid Punk",
                                                                       "Acid Jazz",
                                                                       "Polka",
                                                                       "Retro",
                                                                       "Musical",
                                                                       "Rock & Roll",
                                                                       "Hard Rock",
                                                                       "Folk",
                                                                       "Folk-Rock",
                                                                       "National Folk",
                                                                       "Swing",
                                                                       "Fast Fusion",
                                                                       "Bebob",
                                                                       "Latin",
                                                                       "Revival",
                                                                       "Celtic",
                                                                       "Bluegrass",
                                                                       "Avantgarde",
                                                                       "Gothic Rock",
                                                                       "Progessive Rock",
                                                                       "Psychedelic Rock",
                                                                       "Symphonic Rock",
                                                                       "Slow Rock",
                                                                       "Big Band",
                                                                       "Chorus",
                                                                       "Easy Listening",
                                                                       "Acoustic",
                                                                       "Humour",
                                                                       "Speech",
                                                                       "Chanson",
                                                                       "Opera",
                                                                       "Chamber Music",
                                                                       "Sonata",
                                                                       "Symphony",
                                                                       "Booty Bass",
                                                                       "Primus",
                                                                       "Porn Groove",
                                                                       "Satire",
                                                                       "Slow Jam",
                                                                       "Club",
                                                                       "Tango",
                                                                       "Samba",
                                                                       "Folklore",
                                                                       "Ballad",
                                                                       "Power Ballad",
                                                                       "Rhythmic Soul",
                                                                       "Freestyle",
                                                                       "Duet",
                                                                       "Punk Rock",
                                                                       "Drum Solo",
                                                                       "A capella",
                                                                       "Euro-House",
                                                                       "Dance Hall",
                                                                       "Goa",
                                                                       "Drum & Bass",
                                                                       "Club-House",
                                                                       "Hardcore",
                                                                       "Terror",
                                                                       "Indie",
                                                                       "BritPop",
                                                                       "Negerpunk",
                                                                       "Polsk Punk",
                                                                       "Beat",
                                                                       "Christian Gangsta Rap",
                                                                       "Heavy Metal",
                                                                       "Black Metal",
                                                                       "Crossover",
                                                                       "Contemporary Christian",
                                                                       "Christian Rock",
                                                                       "Merengue",
                                                                       "Salsa",
                                                                       "Trash Metal",
                                                                       "Anime",
                                                                       "JPop",
                                                                       "Synthpop"};

namespace {

// Block offsets.
constexpr std::size_t kTitleAt = 3;
// Each offset is the one before it plus that field's width. The title starts at 3, right after
// "TAG", so 3+30=33, 33+30=63 and 63+30=93 for the year. Then 93+4=97 for the comment, whose 30
// bytes run to 126. So 125 and 126 are the comment's last two bytes, and the genre is byte 127,
// the block's last.
constexpr std::size_t kArtistAt = 33;
constexpr std::size_t kAlbumAt = 63;
constexpr std::size_t kYearAt = 93;
constexpr std::size_t kCommentAt = 97;
constexpr std::size_t kZeroAt = 125;
constexpr std::size_t kTrackAt = 126;
constexpr std::size_t kGenreAt = 127;
constexpr std::size_t kTextWidth = 30;
constexpr std::size_t kYearWidth = 4;
// In version 1.1 the comment ends before kZeroAt: 97+28=125, leaving bytes 125 and 126 for the
// zero and the track.
constexpr std::size_t kShortCommentWidth = 28;

// Padding is anything up to and including a space; inner zero bytes stay.
std::string trimRight(std::string_view text, std::size_t width) {
  // substr clamps a width larger than the text, so a short value or a cut-off block gives what
  // there is rather than throwing.
  text = text.substr(0, width);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  return std::string(text);
}

// Version 1.1 keeps a track byte where the comment's last two bytes were.
std::uint8_t versionOf(std::string_view block) {
  // Both bytes are read whatever the version, since only their pairing decides it.
  const ByteView v(block);
  const std::uint8_t zero = v.u8(kZeroAt);
  const std::uint8_t track = v.u8(kTrackAt);
  // 0 then 7 gives 2, with track 7. 0 then 0 gives 1, a comment padded with zeros. 0x20 then 0x20
  // gives 1, a comment padded with spaces. Any other byte after a space, such as 0x20 then 5, also
  // gives 2.
  if ((zero == 0 && track != 0) || (zero == 0x20 && track != 0x20)) return 2;
  return 1;
}

// The last 128 bytes, or false when the source holds fewer or will not read.
bool readLastBlock(ByteSource& src, std::string& block) {
  // For a 100-byte source, at is -28, so the check fails before any read is tried.
  const std::int64_t at = src.size() - static_cast<std::int64_t>(TID3v1::kBlockSize);
  // The block is filled only through readExact; a failed read makes the caller return false with
  // the defaults kept.
  return at >= 0 && readExact(src, at, TID3v1::kBlockSize, block);
}

// substr keeps this from throwing on blocks shorter than three bytes. The match is case-sensitive.
bool startsWithTag(std::string_view block) { return block.substr(0, 3) == "TAG"; }

}  // namespace

// These values double as "no tag". Genre 255 lies outside MusicGenre, so FGetGenre gives an empty
// name, and track 0 makes EncodeBlock leave bytes 125 and 126 to the comment.
void TID3v1::ResetData() {
  hasTag_ = false;
  tagVersion_ = 1;
  title_.clear();
  artist_.clear();
  album_.clear();
  year_.clear();
  comment_.clear();
  track_ = 0;
  genreId_ = 255;
  spellings_ = {};
}

bool TID3v1::ReadFromFile(const std::filesystem::path& path, const TagOptions& options) {
  // Resetting before opening means a path that will not open still leaves no values from an
  // earlier read.
  ResetData();
  FileSource src(path);
  // The source is only read when it opened; short-circuiting returns false otherwise.
  return src.isOpen() && ReadFromSource(src, options);
}

// The reset here covers callers that pass their own source without going through ReadFromFile.
bool TID3v1::ReadFromSource(ByteSource& src, const TagOptions& options) {
  ResetData();
  std::string block;
  // Only a source too short or unreadable fails. A block without "TAG" still returns true below,
  // with HasTag false.
  if (!readLastBlock(src, block)) return false;
  // DecodeBlock gets exactly 128 bytes here, so whether there is a tag depends only on the "TAG"
  // check.
  DecodeBlock(block, options);
  return true;
}

void TID3v1::DecodeBlock(std::string_view block, const TagOptions& options) {
  // Because the decode resets itself, it can be called directly on any block. A wrong size or a
  // missing "TAG" leaves every value at its default.
  ResetData();
  if (block.size() != kBlockSize || !startsWithTag(block)) return;
  hasTag_ = true;
  // The version must be known before the comment is cut, since it decides the comment's width.
  tagVersion_ = versionOf(block);
  // substr from the offset, then the width cut in trimRight, picks bytes 3..32 without reading
  // past the field.
  title_ = trimRight(block.substr(kTitleAt), kTextWidth);
  artist_ = trimRight(block.substr(kArtistAt), kTextWidth);
  album_ = trimRight(block.substr(kAlbumAt), kTextWidth);
  year_ = trimRight(block.substr(kYearAt), kYearWidth);
  // Version 1 reads the comment through byte 126 and keeps track 0. Version 1.1 stops the comment
  // at byte 124 and takes byte 126 as the track.
  if (tagVersion_ == 1) {
    comment_ = trimRight(block.substr(kCommentAt), kTextWidth);
  } else {
    comment_ = trimRight(block.substr(kCommentAt), kShortCommentWidth);
    track_ = static_cast<std::uint8_t>(block[kTrackAt]);
  }
  // Any value 0..255 is kept as read. Values of 148 and above stay stored but give an empty genre
  // name.
  genreId_ = static_cast<std::uint8_t>(block[kGenreAt]);
  // Without Unicode, spellings_ stays empty from ResetData, and the texts are the raw block bytes.
  if (!options.unicode) return;
  // Each text is passed through the options' code page. The texts themselves keep the original
  // bytes.
  const auto spell = [&options](const std::string& bytes) {
    return platform::toUtf8(bytes, options.codePage);
  };
  // The order is title, artist, album, year, genre, comment. The genre entry is the table name,
  // already plain ASCII, so it is not converted.
  spellings_ = {spell(title_), spell(artist_), spell(album_),
                spell(year_),  FGetGenre(),    spell(comment_)};
}

std::array<char, TID3v1::kBlockSize> TID3v1::EncodeBlock() const {
  // Value-initialising fills the block with zeros, so a shorter text is padded with zero bytes,
  // not spaces.
  std::array<char, kBlockSize> block{};
  const auto put = [&block](std::size_t at, const std::string& text, std::size_t width) {
    // Texts longer than the width are cut at width bytes. Nothing is written past the field, so
    // neighbouring fields stay intact.
    std::copy_n(text.begin(), std::min(text.size(), width), block.begin() + at);
  };
  put(0, "TAG", 3);
  put(kTitleAt, title_, kTextWidth);
  put(kArtistAt, artist_, kTextWidth);
  put(kAlbumAt, album_, kTextWidth);
  put(kYearAt, year_, kYearWidth);
  // The comment is first written at its full 30 bytes. The track branch below then overwrites
  // bytes 125 and 126, so a 30-byte comment with track 5 keeps only its first 28 bytes, followed
  // by 0 and 5.
  put(kCommentAt, comment_, kTextWidth);
  // A track number takes the comment's last two bytes (version 1.1).
  if (track_ > 0) {
    block[kZeroAt] = 0;
    block[kTrackAt] = static_cast<char>(track_);
  }
  // The genre byte is written as stored, 255 by default, whether or not it names a table entry.
  block[kGenreAt] = static_cast<char>(genreId_);
  return block;
}

std::string TID3v1::FGetGenre() const {
  // The range check keeps genre IDs 148 to 255 from indexing past MusicGenre.
  return genreId_ < kMusicGenreCount ? std::string(MusicGenre[genreId_]) : std::string();
}

// Each setter cuts to the field's width first and then trims, so a 35-byte title keeps its first
// 30 bytes less any trailing bytes <= 0x20 among them. For example, "Song   " is stored as "Song".
void TID3v1::FSetTitle(std::string_view value) { title_ = trimRight(value, kTextWidth); }
void TID3v1::FSetArtist(std::string_view value) { artist_ = trimRight(value, kTextWidth); }
void TID3v1::FSetAlbum(std::string_view value) { album_ = trimRight(value, kTextWidth); }
void TID3v1::FSetYear(std::string_view value) { year_ = trimRight(value, kYearWidth); }
void TID3v1::FSetComment(std::string_view value) { comment_ = trimRight(value, kTextWidth); }

}  // namespace metadata
