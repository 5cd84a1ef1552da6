// Tags read with TagLib from any format it knows, written in the forms the tool reads.
#include "convert/mp3tags.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/fileref.h>
#include <taglib/id3v2tag.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>

#include <algorithm>
#include <array>
#include <memory>

#include "metadata/id3v1.h"
#include "platform/asciifold.h"
#include "platform/codepage.h"

namespace convert {

namespace {

std::string utf8(const TagLib::String& text) { return text.to8Bit(true); }

// Frames are made with their encoding each rather than through TagLib's
// process-wide default, which converting threads would share.
void addText(TagLib::ID3v2::Tag& tag, const char* id, const std::string& text) {
  if (text.empty()) return;
  auto frame = std::make_unique<TagLib::ID3v2::TextIdentificationFrame>(TagLib::ByteVector(id),
                                                                        TagLib::String::UTF16);
  frame->setText(TagLib::String(text, TagLib::String::UTF8));
  tag.addFrame(frame.release());
}

void addComment(TagLib::ID3v2::Tag& tag, const std::string& text) {
  if (text.empty()) return;
  auto frame = std::make_unique<TagLib::ID3v2::CommentsFrame>(TagLib::String::UTF16);
  frame->setLanguage("eng");
  frame->setText(TagLib::String(text, TagLib::String::UTF8));
  tag.addFrame(frame.release());
}

void addCover(TagLib::ID3v2::Tag& tag, std::string_view jpeg) {
  if (jpeg.empty()) return;
  auto frame = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
  frame->setMimeType("image/jpeg");
  frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
  frame->setPicture(TagLib::ByteVector(jpeg.data(), static_cast<unsigned>(jpeg.size())));
  tag.addFrame(frame.release());
}

std::string first(const TagLib::PropertyMap& properties, const char* key) {
  const auto found = properties.find(key);
  return found == properties.end() || found->second.isEmpty() ? std::string()
                                                              : utf8(found->second.front());
}

// "3/12" gives 3, "2001-05-04" 2001; 0 for none.
unsigned leadingNumber(const std::string& text) {
  unsigned value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9' || value > 100000) break;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value;
}

std::string number(unsigned value) { return value > 0 ? std::to_string(value) : std::string(); }

bool isLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// CP932 bytes of at most width, never half a double-byte character.
std::string fitted(const std::string& utf8Text, std::size_t width) {
  const std::string bytes = platform::utf8ToCp932(utf8Text);
  std::size_t end = 0;
  while (end < bytes.size()) {
    const std::size_t step = isLeadByte(static_cast<unsigned char>(bytes[end])) ? 2 : 1;
    if (end + step > width) break;
    end += step;
  }
  return bytes.substr(0, end);
}

std::uint8_t genreNumber(const std::string& name) {
  const auto same = [&name](std::string_view known) {
    return platform::equalsIgnoringAsciiCase(name, known);
  };
  const auto found = std::find_if(metadata::MusicGenre.begin(), metadata::MusicGenre.end(), same);
  // 255: no genre.
  return found == metadata::MusicGenre.end()
             ? 255
             : static_cast<std::uint8_t>(found - metadata::MusicGenre.begin());
}

// ID3v1 field widths; a track number leaves the comment 28 bytes.
constexpr std::size_t kTextWidth = 30;
constexpr std::size_t kCommentWithTrack = 28;
constexpr std::size_t kYearWidth = 4;

// A file stream without a name: TagLib then tells the format by the content.
class NamelessStream : public TagLib::FileStream {
 public:
  using TagLib::FileStream::FileStream;
  [[nodiscard]] TagLib::FileName name() const override { return ""; }
};

bool noTags(const SourceTags& tags) {
  return tags.title.empty() && tags.artist.empty() && tags.album.empty() && tags.genre.empty() &&
         tags.comment.empty() && tags.track == 0 && tags.year == 0;
}

SourceTags tagsOf(const TagLib::FileRef& file) {
  SourceTags tags;
  if (file.isNull()) return tags;
  // The property map, unlike tag(), merges every tag a file holds (RIFF INFO
  // beside an empty ID3v2 chunk in a WAV file).
  const TagLib::PropertyMap properties = file.file()->properties();
  tags.title = first(properties, "TITLE");
  tags.artist = first(properties, "ARTIST");
  tags.album = first(properties, "ALBUM");
  tags.genre = first(properties, "GENRE");
  tags.comment = first(properties, "COMMENT");
  // What Vorbis comments usually call it.
  if (tags.comment.empty()) tags.comment = first(properties, "DESCRIPTION");
  tags.track = leadingNumber(first(properties, "TRACKNUMBER"));
  tags.year = leadingNumber(first(properties, "DATE"));
  return tags;
}

}  // namespace

SourceTags readSourceTags(const std::filesystem::path& path) {
  {
    const TagLib::FileRef file(path.c_str(), false);
    SourceTags tags = tagsOf(file);
    if (!noTags(tags)) return tags;
  }
  // A file whose name says another format than it holds (an M4A called .mp3).
  NamelessStream stream(path.c_str(), true);
  if (!stream.isOpen()) return {};
  const TagLib::FileRef file(&stream, false);
  return tagsOf(file);
}

std::string renderId3v2(const SourceTags& tags, std::string_view jpegCover) {
  TagLib::ID3v2::Tag tag;
  addText(tag, "TIT2", tags.title);
  addText(tag, "TPE1", tags.artist);
  addText(tag, "TALB", tags.album);
  addText(tag, "TRCK", number(tags.track));
  addText(tag, "TYER", number(tags.year));
  addText(tag, "TCON", tags.genre);
  addComment(tag, tags.comment);
  addCover(tag, jpegCover);
  const TagLib::ByteVector bytes = tag.render(TagLib::ID3v2::v3);
  return std::string(bytes.data(), bytes.size());
}

std::string renderId3v1(const SourceTags& tags) {
  metadata::TID3v1 tag;
  tag.FSetTitle(fitted(tags.title, kTextWidth));
  tag.FSetArtist(fitted(tags.artist, kTextWidth));
  tag.FSetAlbum(fitted(tags.album, kTextWidth));
  tag.FSetYear(fitted(number(tags.year), kYearWidth));
  const bool hasTrack = tags.track > 0 && tags.track <= 255;
  tag.FSetComment(fitted(tags.comment, hasTrack ? kCommentWithTrack : kTextWidth));
  if (hasTrack) tag.FSetTrack(static_cast<std::uint8_t>(tags.track));
  tag.FSetGenreID(genreNumber(tags.genre));
  const auto block = tag.EncodeBlock();
  return std::string(block.data(), block.size());
}

}  // namespace convert
