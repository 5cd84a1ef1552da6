// ID3v1: version and text rules, genre names, and the file operations.
#include "metadata/id3v1.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "metadata/bytesource.h"
#include "tests/metadata/mp3bytes.h"
#include "tests/support/tempdir.h"

namespace {

using metadata::TID3v1;
namespace fs = std::filesystem;

// Builds a standard tag titled "Title", overwrites the start of the comment field at offset 97
// with the given text, then sets bytes 125 and 126, the pair the version rule looks at. Both
// replace calls swap equal counts of bytes, so the block keeps its length only while bytes125to126
// is exactly two bytes. A 30-byte comment reaches into 125–126 and is then partly overwritten, as
// the "letters" row expects.
std::string block(std::string_view bytes125to126, std::string_view comment = "comment") {
  std::string b = mp3bytes::id3v1("Title");
  b.replace(97, comment.size(), comment);
  b.replace(125, 2, bytes125to126);
  return b;
}

// When byte 125 is zero or a space and byte 126 is neither, the tag reads as version 2, with byte
// 126 as the track and a 28-byte comment. Otherwise it is version 1, with track 0 and all 30
// comment bytes. In "space then letter" the track is 'A', 65. In "letters", 'y' and 'z' stay as
// the comment's last two bytes.
TEST(ID3v1, VersionRuleDecidesTrackAndCommentWidth) {
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  struct Row {
    const char* name;
    std::string block;
    int version;
    int track;
    std::string comment;
  } rows[] = {
      {"zero then track", block(std::string("\0\x07", 2)), 2, 7, "comment"},
      {"both zero", block(std::string("\0\0", 2)), 1, 0, "comment"},
      {"space then letter", block(" A"), 2, 65, "comment"},
      {"space then space", block("  "), 1, 0, "comment"},
      {"letters", block("yz", thirty), 1, 0, thirty.substr(0, 28) + "yz"},
      {"29th space, 30th letter", block(" 3", thirty.substr(0, 28)), 2, '3', thirty.substr(0, 28)},
  };
  for (const Row& row : rows) {
    // A fresh tag per row, so no field carries over from an earlier row.
    TID3v1 tag;
    tag.DecodeBlock(row.block);
    EXPECT_TRUE(tag.HasTag()) << row.name;
    EXPECT_EQ(tag.TagVersion(), row.version) << row.name;
    EXPECT_EQ(tag.Track(), row.track) << row.name;
    EXPECT_EQ(tag.Comment(), row.comment) << row.name;
  }
}

// Only the trailing run of zeros, spaces and bytes below 0x20 is removed. The same bytes inside or
// before the text, and bytes of 0x80 and above, are kept.
TEST(ID3v1, TextRuleTrimsOnlyTrailingPadding) {
  struct Row {
    const char* name;
    std::string field;
    std::string expected;
  } rows[] = {
      {"spaces", "abc" + std::string(27, ' '), "abc"},
      {"inner zero kept", std::string("ab\0cd", 5) + std::string(25, '\0'),
       std::string("ab\0cd", 5)},
      {"control bytes", std::string("x\t\x01\x1f", 4) + std::string(26, '\0'), "x"},
      {"leading spaces kept", "  a" + std::string(27, '\0'), "  a"},
      {"full width", std::string(30, 'z'), std::string(30, 'z')},
      {"shift-jis bytes", std::string("\x93\xfa\x96\x7b") + std::string(26, ' '),
       "\x93\xfa\x96\x7b"},
  };
  for (const Row& row : rows) {
    // Each row's field is exactly 30 bytes, so replacing offsets 3 to 32 fills the title field and
    // leaves the block length unchanged.
    std::string b = mp3bytes::id3v1("");
    b.replace(3, 30, row.field);
    TID3v1 tag;
    tag.DecodeBlock(b);
    EXPECT_EQ(tag.Title(), row.expected) << row.name;
  }
}

// With "tag" in place of the marker no field is decoded, so the title stays empty even though its
// bytes are present.
TEST(ID3v1, MarkerIsCaseSensitive) {
  std::string b = mp3bytes::id3v1("Title");
  b.replace(0, 3, "tag");
  TID3v1 tag;
  tag.DecodeBlock(b);
  EXPECT_FALSE(tag.HasTag());
  EXPECT_EQ(tag.Title(), "");
}

// Title() keeps the stored bytes in every row. Only Spellings() depends on the options: it stays
// empty in the classic read and follows the named code page in the others.
TEST(ID3v1, BytesStayAndTheCodePageOnlySpellsThem) {
  // "Café Å" in Latin-1; 0xC5 alone is a half-width katakana in CP932, 0xE9 a lead byte.
  const std::string latin = "Caf\xe9 \xc5";
  struct Row {
    const char* name;
    metadata::TagOptions options;
    std::string title;  // spelling; empty after a classic read
    std::string genre;
  } rows[] = {
      {"classic", {false, "CP1252"}, "", ""},
      {"Windows-1252", {true, "CP1252"}, "Caf\xc3\xa9 \xc3\x85", "Rock"},
      {"ISO-8859-1", {true, "ISO-8859-1"}, "Caf\xc3\xa9 \xc3\x85", "Rock"},
      {"CP932: a lead byte without its trail, a katakana",
       {true, "CP932"},
       "Caf? \xef\xbe\x85",
       "Rock"},
  };
  for (const Row& row : rows) {
    TID3v1 tag;
    tag.DecodeBlock(mp3bytes::id3v1(latin, "Album", 3, 17), row.options);
    EXPECT_EQ(tag.Title(), latin) << row.name;
    EXPECT_EQ(tag.Genre(), "Rock") << row.name;
    EXPECT_EQ(tag.Spellings().title, row.title) << row.name;
    // ASCII album text spells the same in every code page, so this only checks that spellings are
    // filled when unicode is on.
    EXPECT_EQ(tag.Spellings().album, row.options.unicode ? "Album" : "") << row.name;
    EXPECT_EQ(tag.Spellings().genre, row.genre) << row.name;
  }
}

// Ids 0 to 147 have names, compared exactly as the table stores them. Both 148 and the no-genre
// value 255 give an empty name.
TEST(ID3v1, GenreNamesAtTheTableEnds) {
  struct Row {
    int id;
    const char* name;
  } rows[] = {{0, "Blues"},
              {79, "Hard Rock"},
              {92, "Progessive Rock"},
              {144, "Trash Metal"},
              {147, "Synthpop"},
              {148, ""},
              {255, ""}};
  for (const Row& row : rows) {
    TID3v1 tag;
    tag.FSetGenreID(static_cast<std::uint8_t>(row.id));
    EXPECT_EQ(tag.Genre(), row.name) << "genre " << row.id;
  }
}

// Setters drop trailing spaces and zeros and cut to the field width: 40 artist bytes become 30,
// and the five-character year keeps its first four.
TEST(ID3v1, SettersTrimAndCut) {
  TID3v1 tag;
  tag.FSetTitle("Hello   ");
  tag.FSetArtist(std::string(40, 'a'));
  tag.FSetYear("19999");
  tag.FSetComment(std::string("c\0\0", 3));
  EXPECT_EQ(tag.Title(), "Hello");
  EXPECT_EQ(tag.Artist(), std::string(30, 'a'));
  EXPECT_EQ(tag.Year(), "1999");
  EXPECT_EQ(tag.Comment(), "c");
}

// Without a track, the comment fills all 30 bytes up to offset 126, and byte 127 holds 255, the
// genre a new tag starts with. Once a track is set, the comment is cut to 28 bytes, byte 125
// becomes the zero marker and byte 126 carries the track.
TEST(ID3v1, EncodeCutsCommentOnlyForATrack) {
  const std::string comment(30, 'c');
  TID3v1 tag;
  tag.FSetComment(comment);
  auto b = tag.EncodeBlock();
  EXPECT_EQ(std::string(b.data() + 97, 30), comment);
  EXPECT_EQ(static_cast<unsigned char>(b[127]), 255);

  tag.FSetTrack(5);
  b = tag.EncodeBlock();
  EXPECT_EQ(std::string(b.data() + 97, 28), comment.substr(0, 28));
  EXPECT_EQ(b[125], 0);
  EXPECT_EQ(b[126], 5);
}

// A file shorter than 128 bytes fails and leaves the defaults. A longer file without the marker
// succeeds with no tag. The tag is found in the last 128 bytes even after other data.
TEST(ID3v1, ReadingFiles) {
  testsupport::TempDir dir;
  struct Row {
    const char* name;
    std::string bytes;
    bool result;
    bool hasTag;
  } rows[] = {
      {"127 bytes", std::string(127, 'x'), false, false},
      {"exactly a tag", mp3bytes::id3v1("T"), true, true},
      {"no marker", std::string(1000, 'x'), true, false},
      {"tag after audio", std::string(500, 'a') + mp3bytes::id3v1("T"), true, true},
  };
  for (const Row& row : rows) {
    const fs::path file = dir / row.name;
    testsupport::writeFile(file, row.bytes);
    TID3v1 tag;
    EXPECT_EQ(tag.ReadFromFile(file), row.result) << row.name;
    EXPECT_EQ(tag.HasTag(), row.hasTag) << row.name;
    // Defaults are checked only where the read failed: genre 255 and version 1.
    if (!row.result) {
      EXPECT_EQ(tag.GenreID(), 255) << row.name;
      EXPECT_EQ(tag.TagVersion(), 1) << row.name;
    }
  }
  // A missing path and a directory must each fail, on the same reused object.
  TID3v1 tag;
  EXPECT_FALSE(tag.ReadFromFile(dir / "missing"));
  EXPECT_FALSE(tag.ReadFromFile(dir.path()));
  // A named pipe with no writer: turned away at once, not waited on.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  EXPECT_FALSE(tag.ReadFromFile(dir / "pipe"));
}

// Reading a file with no tag after one with a tag still returns true, and it resets title, track
// and genre to their defaults.
TEST(ID3v1, ReadResetsTheLastFile) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "a", mp3bytes::id3v1("Title", "", 3, 17));
  testsupport::writeFile(dir / "b", std::string(200, 'x'));
  TID3v1 tag;
  ASSERT_TRUE(tag.ReadFromFile(dir / "a"));
  ASSERT_TRUE(tag.ReadFromFile(dir / "b"));
  EXPECT_FALSE(tag.HasTag());
  EXPECT_EQ(tag.Title(), "");
  EXPECT_EQ(tag.Track(), 0);
  EXPECT_EQ(tag.GenreID(), 255);
}

}  // namespace
