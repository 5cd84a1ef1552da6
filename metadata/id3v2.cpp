// The ID3v2 tag: its pieces put together and the property rules.
#include "metadata/id3v2.h"

#include <algorithm>
#include <limits>

#include "metadata/bytes.h"
#include "metadata/bytesource.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2frames.h"
#include "metadata/unsynchronisation.h"

namespace metadata {

namespace {

// These two slots are decoded as described text, with a description before the value; every other
// slot is read as plain text.
constexpr std::size_t kCommentSlot = 6;
constexpr std::size_t kLinkSlot = 11;

// A larger unsynchronised tag (pictures, not texts) is walked as it stands
// rather than held whole in memory.
constexpr std::int64_t kMaxResynchronisedTag = std::int64_t{16} << 20;

using id3v2text::trim;

// An optionally signed decimal after leading spaces, as the platform's
// text-to-integer conversion reads it; nullopt for anything else.
std::optional<std::int32_t> parseInt(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // Only a single leading sign is taken. "+-5" fails at the '-' in the digit loop.
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // An empty text, or a sign alone, is no number.
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    // Any other character fails the whole text, including a trailing space or a '/'. So "5/12"
    // must be cut before it gets here.
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // The limit is INT32_MAX+1 = 2147483648, so "-2147483648" still fits. Stopping here also keeps
    // the int64 accumulator from overflowing on long digit runs.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  // "2147483648" without a sign is rejected here, while its negative passes as INT32_MIN.
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::uint16_t trackOf(std::string_view text) {
  const std::size_t slash = text.find('/');
  // The part before the slash is the track, so "5/12" gives 5.
  if (slash != std::string_view::npos) text = text.substr(0, slash);
  const std::optional<std::int32_t> number = parseInt(text);
  // A negative number is no track: wrapped, "-3" would show as 65533.
  if (!number || *number < 0) return 0;
  // Numbers above 65535 keep their low 16 bits: 70000 gives 70000-65536=4464.
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(*number) & 0xffff);
}

// "(17)Rock" gives "Rock"; "(17)" alone gives nothing.
std::string genreOf(std::string text) {
  const std::size_t close = text.rfind(')');
  // Everything up to the last ')' is dropped, wherever it stands: "(17)(RX)Rock" gives "Rock".
  if (close != std::string::npos) text.erase(0, close + 1);
  return text;
}

// Up to count characters of UTF-8 text.
std::string firstChars(const std::string& utf8, std::size_t count) {
  std::size_t end = 0;
  // Each step takes one lead byte plus the continuation bytes (10xxxxxx) after it. So a count of 2
  // over three-byte characters yields 6 bytes, and "2024-05" yields "2024".
  for (std::size_t n = 0; end < utf8.size() && n < count; ++n) {
    ++end;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
  }
  return utf8.substr(0, end);
}

// Descriptions of comments that tools keep for themselves (iTunNORM, iTunSMPB ...).
bool technicalDescription(std::string_view description) {
  // A case-sensitive prefix; substr keeps descriptions shorter than four bytes from throwing.
  return description.substr(0, 4) == "iTun";
}

// Of several comments the one without description is the user's, and a
// technical one is shown only when nothing else is there.
int commentRank(std::string_view frame, std::string_view codePage) {
  // The 3 is the frame's language bytes. A frame that cannot be split ranks lowest, like a
  // technical one.
  const std::optional<id3v2text::DescribedParts> parts = id3v2text::describedParts(frame, 3);
  if (!parts) return 0;
  const std::string description = id3v2text::readText(parts->description, codePage).spelling;
  if (description.empty()) return 2;
  return technicalDescription(description) ? 0 : 1;
}

// A reference inside parentheses: a genre number, RX or CR.
std::string referenceName(std::string_view ref) {
  if (ref == "RX") return "Remix";
  if (ref == "CR") return "Cover";
  // Only one to three digits can name a genre: "999" passes here but gives an empty name below,
  // and "0017" is rejected.
  if (ref.empty() || ref.size() > 3) return {};
  std::size_t index = 0;
  for (const char c : ref) {
    if (c < '0' || c > '9') return {};
    index = index * 10 + static_cast<std::size_t>(c - '0');
  }
  return index < kMusicGenreCount ? std::string(MusicGenre[index]) : std::string();
}

bool readHeader(ByteSource& src, TagInfo& info) {
  std::string header;
  // FileSize is set before the read, so TagSize can use it even when this header proves not to be
  // ID3.
  info.FileSize = src.size();
  // A header that cannot be read or decoded fails the whole read.
  return src.readAt(0, TID3v2::kHeaderSize, header) && info.DecodeHeader(header);
}

// The copy lets ID3v2Header's own size rules (tagSize, extendedHeaderSize) work from a TagInfo.
ID3v2Header headerOf(const TagInfo& info) {
  ID3v2Header header;
  header.id = info.ID;
  header.version = info.Version;
  header.revision = info.Revision;
  header.flags = info.Flags;
  header.size = info.Size;
  return header;
}

// Fills info.Frame from the frames layout gives.
void takeFrames(ByteSource& src, const ID3v2FrameLayout& layout, TagInfo& info,
                const TagOptions& options) {
  // Version 2 tags use the short frame IDs, versions 3 and 4 the long ones.
  const bool v2 = layout.version == 2;
  // Frames whose encoding byte is above this limit are skipped: kUtf8 in a Unicode read, kUtf16 in
  // the classic one.
  const std::uint8_t lastEncoding = options.unicode ? id3v2text::kUtf8 : id3v2text::kUtf16;
  const auto take = [&](std::string_view id, const std::string& data) {
    const auto encoding = static_cast<unsigned char>(data[0]);
    // The loop does not stop at the first match, so a frame fills every slot whose ID it matches.
    for (std::size_t slot = 0; slot < kID3v2FrameCount; ++slot) {
      const std::string_view wanted = v2 ? ID3V2_FRAME[slot].v2 : ID3V2_FRAME[slot].v34;
      if (id != wanted || encoding > lastEncoding) continue;
      // A later comment replaces the earlier one unless it ranks lower, so ties go to the later
      // frame. After "iTunNORM" (rank 0), a comment without description (rank 2) replaces it, and
      // a later described one (rank 1) is skipped.
      if (options.unicode && slot == kCommentSlot && !info.Frame[slot].empty() &&
          commentRank(data, options.codePage) < commentRank(info.Frame[slot], options.codePage)) {
        continue;
      }
      // In every other case the last frame with a matching ID wins.
      info.Frame[slot] = data;
    }
  };
  walkID3v2Frames(src, layout, TID3v2::kMaxFrameData, take);
}

void takeFramesAfterExtendedHeader(ByteSource& src, ID3v2FrameLayout layout, TagInfo& info,
                                   const TagOptions& options) {
  std::string sizeField;
  // When the four bytes after the header cannot be read, no frames are taken.
  if (!src.readAt(layout.start, 4, sizeField)) return;
  // The extended header's size is bounded by the bytes left in the tag, and frames start after it.
  layout.start += extendedHeaderSize(headerOf(info), sizeField, layout.end - layout.start);
  takeFrames(src, layout, info, options);
}

// The classic reading takes frames from byte 10 on, as the player's own tools
// wrote them; the current one also undoes what other taggers add.
void readFrames(ByteSource& src, std::int64_t tagSize, TagInfo& info, const TagOptions& options) {
  const auto start = static_cast<std::int64_t>(ID3v2Header::kSize);
  // Frames start right after the 10-byte header; tagSize bounds the walk.
  ID3v2FrameLayout layout{info.Version, start, tagSize, options.unicode, false};
  // The classic reading neither skips an extended header nor undoes unsynchronisation.
  if (!options.unicode) return takeFrames(src, layout, info, options);
  const bool unsynchronised = info.Flags & ID3v2Header::kUnsynchronised;
  // Only tags before version 4 of at most 16 MiB (16,777,216 bytes) are resynchronised in memory.
  // Larger ones fall through and are walked as stored, with allUnsynchronised false.
  if (unsynchronised && info.Version < 4 && tagSize <= kMaxResynchronisedTag) {
    // Before version 4 the whole tag is unsynchronised, frame headers and sizes included.
    std::string body;
    // A body that cannot be read whole leaves every frame slot empty.
    if (!readExact(src, start, static_cast<std::size_t>(tagSize - start), body)) return;
    // Zero bytes stand in for the header, so layout.start still points at the first frame in the
    // copy. The copy is usually shorter than tagSize, because undoing unsynchronisation drops
    // bytes.
    const std::string tag = std::string(ID3v2Header::kSize, '\0') + undoUnsynchronisation(body);
    MemorySource resynchronised(tag);
    layout.end = static_cast<std::int64_t>(tag.size());
    return takeFramesAfterExtendedHeader(resynchronised, layout, info, options);
  }
  // In version 4 the flag marks every frame as unsynchronised, which the frame walker is told
  // through the layout.
  layout.allUnsynchronised = unsynchronised && info.Version == 4;
  takeFramesAfterExtendedHeader(src, layout, info, options);
}

}  // namespace

bool TagInfo::DecodeHeader(std::string_view header) {
  ID3v2Header decoded;
  // On a failed decode every field keeps its earlier value.
  if (!decoded.decode(header)) return false;
  ID = decoded.id;
  Version = decoded.version;
  Revision = decoded.revision;
  Flags = decoded.flags;
  Size = decoded.size;
  return true;
}

std::int64_t TagInfo::TagSize() const { return headerOf(*this).tagSize(FileSize); }

void TID3v2::ResetData() {
  hasTag_ = false;
  tagVersion_ = 0;
  tagSize_ = 0;
  for (std::string* text : {&title_, &artist_, &album_, &year_, &genre_, &comment_, &composer_,
                            &encoder_, &copyright_, &language_, &link_}) {
    text->clear();
  }
  track_ = 0;
  spellings_ = {};
}

bool TID3v2::ReadFromFile(const std::filesystem::path& path, const TagOptions& options) {
  ResetData();
  FileSource src(path);
  return src.isOpen() && ReadFromSource(src, options);
}

bool TID3v2::ReadFromSource(ByteSource& src, const TagOptions& options) {
  ResetData();
  TagInfo info;
  if (!readHeader(src, info)) return false;
  // A header without the ID3 marker still counts as a successful read, with HasTag false.
  if (!info.isID3()) return true;
  hasTag_ = true;
  tagVersion_ = info.Version;
  tagSize_ = info.TagSize();
  // Versions outside 2..4, or a zero size, keep the tag's version and size but give no properties.
  if (tagVersion_ < 2 || tagVersion_ > 4 || tagSize_ == 0) return true;
  readFrames(src, tagSize_, info, options);
  if (options.unicode)
    deriveUnicodeProperties(info, options.codePage);
  else
    deriveProperties(info);
  return true;
}

void TID3v2::deriveProperties(const TagInfo& info) {
  std::array<std::string, kID3v2FrameCount> text;
  for (std::size_t slot = 0; slot < kID3v2FrameCount; ++slot) {
    // The comment and link slots are skipped here, because they are decoded below as described
    // text.
    if (slot != kCommentSlot && slot != kLinkSlot) text[slot] = DecodeText(info.Frame[slot]);
  }
  // Each property falls back to a second slot only when the first decodes empty. The year takes
  // the first four bytes of slot 12.
  title_ = !text[0].empty() ? text[0] : text[14];
  artist_ = !text[1].empty() ? text[1] : text[13];
  album_ = !text[2].empty() ? text[2] : text[15];
  track_ = trackOf(text[3]);
  year_ = !text[4].empty() ? text[4] : text[12].substr(0, 4);
  // The classic genre only drops leading references; GenreName is used in the Unicode reading.
  genre_ = genreOf(text[5]);
  comment_ = DecodeDescribedText(info.Frame[kCommentSlot], 3);
  composer_ = text[7];
  encoder_ = text[8];
  copyright_ = text[9];
  language_ = text[10];
  link_ = DecodeDescribedText(info.Frame[kLinkSlot], 0);
}

void TID3v2::deriveUnicodeProperties(const TagInfo& info, std::string_view codePage) {
  std::array<Text, kID3v2FrameCount> text;
  for (std::size_t slot = 0; slot < kID3v2FrameCount; ++slot) {
    if (slot != kCommentSlot && slot != kLinkSlot)
      text[slot] = ReadText(info.Frame[slot], codePage);
  }
  // The choice is made on the spelling, and the whole Text is taken, so bytes and spelling always
  // come from the same frame.
  const auto either = [](const Text& first, const Text& second) {
    return !first.spelling.empty() ? first : second;
  };
  const Text title = either(text[0], text[14]);
  const Text artist = either(text[1], text[13]);
  const Text album = either(text[2], text[15]);
  // The fallback cuts the bytes at four bytes but the spelling at four characters, so a multibyte
  // year keeps all of its characters in the spelling.
  const Text year = !text[4].spelling.empty()
                        ? text[4]
                        : Text{text[12].bytes.substr(0, 4), firstChars(text[12].spelling, 4)};
  const Text comment = ReadDescribedText(info.Frame[kCommentSlot], 3, codePage);
  title_ = title.bytes;
  artist_ = artist.bytes;
  album_ = album.bytes;
  track_ = trackOf(text[3].bytes);
  year_ = year.bytes;
  // GenreName runs separately on the bytes and on the spelling, so each keeps its own reading of
  // the references.
  genre_ = GenreName(text[5].bytes);
  comment_ = comment.bytes;
  composer_ = text[7].bytes;
  encoder_ = text[8].bytes;
  copyright_ = text[9].bytes;
  language_ = text[10].bytes;
  link_ = ReadDescribedText(info.Frame[kLinkSlot], 0, codePage).bytes;
  spellings_ = {
      title.spelling,  artist.spelling, album.spelling, year.spelling, GenreName(text[5].spelling),
      comment.spelling};
}

TID3v2::Text TID3v2::ReadText(std::string_view frame, std::string_view codePage) {
  return id3v2text::readText(frame, codePage);
}

TID3v2::Text TID3v2::ReadDescribedText(std::string_view frame, std::size_t languageBytes,
                                       std::string_view codePage) {
  return id3v2text::readDescribedText(frame, languageBytes, codePage);
}

std::string TID3v2::DecodeText(std::string_view frame) { return id3v2text::decodeText(frame); }

std::string TID3v2::DecodeDescribedText(std::string_view frame, std::size_t languageBytes) {
  return id3v2text::decodeDescribedText(frame, languageBytes);
}

std::string TID3v2::GenreName(std::string_view text) {
  std::string first;
  // References lead ("(17)", "(RX)(CR)"); "((" starts text that itself begins with "(".
  while (text.size() >= 2 && text[0] == '(' && text[1] != '(') {
    const std::size_t close = text.find(')');
    // An unclosed reference stops the loop and stays as text: "(17" comes back as "(17".
    if (close == std::string_view::npos) break;
    if (first.empty()) first = referenceName(text.substr(1, close - 1));
    text.remove_prefix(close + 1);
  }
  // "((Live)" skips the loop because of its second '(', and only one '(' is dropped here, giving
  // "(Live)".
  if (text.substr(0, 2) == "((") text.remove_prefix(1);
  const std::string rest = trim(text);
  // With no text after the references, the first name wins: "(RX)(CR)" gives "Remix", and "(200)"
  // gives nothing.
  if (rest.empty()) return first;
  // A bare number is a reference too (version 4 writes them so).
  if (std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return referenceName(rest);
  return rest;
}

}  // namespace metadata
