// ID3v2: size rule, frame walk, text rules, extended header and unsynchronisation.
#include "metadata/id3v2.h"

#include <gtest/gtest.h>

#include <string>

#include "metadata/bytesource.h"
#include "metadata/id3v2header.h"
#include "metadata/unsynchronisation.h"
#include "tests/metadata/mp3bytes.h"

namespace {

using metadata::TID3v2;
using mp3bytes::frameV2;
using mp3bytes::frameV3;
using mp3bytes::id3v2;
using mp3bytes::text;

// The two option sets differ only in the unicode flag. Both name CP932, so every converted byte
// string expected below is in CP932.
const metadata::TagOptions kClassic{false, "CP932"};
const metadata::TagOptions kUnicode{true, "CP932"};

struct Setting {
  const char* name;
  metadata::TagOptions options;
};
// Tests that must give the same result either way loop over both entries.
const Setting kBothSettings[] = {{"classic", kClassic}, {"unicode", kUnicode}};

TID3v2 read(const std::string& bytes, const metadata::TagOptions& options = kClassic) {
  metadata::MemorySource src(bytes);
  TID3v2 tag;
  EXPECT_TRUE(tag.ReadFromSource(src, options));
  return tag;
}

// UTF-16 code units of ASCII text, low byte first or high byte first.
std::string utf16(std::string_view ascii, bool bigEndian) {
  std::string out;
  // Each ASCII character becomes two bytes, its zero byte second for little-endian and first for
  // big-endian.
  for (const char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

// Builds the 10-byte tag header: "ID3", the major version, a zero revision byte, the flags, then
// the size bytes. The size bytes must number four for the header to keep its width.
std::string header(std::string_view sizeBytes, char flags = 0, char version = 3) {
  return std::string("ID3") + version + '\0' + flags + std::string(sizeBytes);
}

// The size is four 7-bit groups plus the 10-byte header: 00 00 02 01 is 2·128 + 1 = 257, giving
// 267, and the footer flag 0x10 adds ten more for 277. A size past the file end gives 0 while the
// tag is still found; one ending exactly at the file end is kept. A byte with its top bit set is
// taken whole, so 0x80 gives 128 + 10 = 138. The extended-header flag leaves the size unchanged.
TEST(ID3v2, TagSizeRule) {
  struct Row {
    const char* name;
    std::string header;
    std::size_t fileSize;
    std::int64_t tagSize;
  } rows[] = {
      {"plain", header({"\0\0\x02\x01", 4}), 1000, 267},
      {"footer", header({"\0\0\x02\x01", 4}, 0x10), 1000, 277},
      {"past the end", header({"\0\0\x02\x01", 4}), 200, 0},
      {"exactly the file", header({"\0\0\x02\x01", 4}), 267, 267},
      {"top bits taken whole", header({"\0\0\x00\x80", 4}), 1000, 138},
      {"extended header flag ignored", header({"\0\0\0\x0a", 4}, 0x40), 100, 20},
  };
  for (const Row& row : rows) {
    std::string bytes = row.header;
    // Zero padding brings the source to the row's file size, which the past-the-end and exact-fit
    // rows depend on.
    bytes.resize(row.fileSize, '\0');
    const TID3v2 tag = read(bytes);
    EXPECT_TRUE(tag.HasTag()) << row.name;
    EXPECT_EQ(tag.TagSize(), row.tagSize) << row.name;
  }
}

// Nine bytes cannot hold a header, so the read itself fails. A source without the marker reads
// fine but has no tag and size 0. A version 5 tag is recognised and sized at 46 (header, frame
// header, six data bytes, twenty of padding), but none of its frames are read.
TEST(ID3v2, HeaderCases) {
  metadata::MemorySource nine("ID3\x03\0\0\0\0\0");
  TID3v2 tag;
  EXPECT_FALSE(tag.ReadFromSource(nine));
  EXPECT_FALSE(tag.HasTag());

  const TID3v2 none = read(std::string(100, 'x'));
  EXPECT_FALSE(none.HasTag());
  EXPECT_EQ(none.TagSize(), 0);

  const TID3v2 v5 = read(id3v2(5, frameV3("TIT2", text("Title")) + std::string(20, '\0')));
  EXPECT_TRUE(v5.HasTag());
  EXPECT_EQ(v5.TagVersion(), 5);
  EXPECT_EQ(v5.TagSize(), 10 + 10 + 6 + 20);
  EXPECT_EQ(v5.Title(), "");

  // A size past the end of the file: no frame is read.
  std::string cut = id3v2(3, frameV3("TIT2", text("Title")) + std::string(100, '\0'));
  // Cutting to 60 bytes leaves the header claiming far more than the source holds.
  cut.resize(60);
  const TID3v2 past = read(cut);
  EXPECT_TRUE(past.HasTag());
  EXPECT_EQ(past.TagSize(), 0);
  EXPECT_EQ(past.Title(), "");
}

// DecodeText reads the encoding byte first. With 0, the bytes are kept and trimmed at both ends,
// unlike the ID3v1 rule. With 1, it reads UTF-16 low byte first after an optional FF FE mark. It
// stops at a zero unit, ignores an odd last byte and converts to CP932, writing '?' for what
// cannot be converted. The unit FF 00 is dropped outright, while FE FF taken as a unit becomes
// '?', like the unit after it.
TEST(ID3v2, TextRule) {
  struct Row {
    const char* name;
    std::string frame;
    std::string expected;
  } rows[] = {
      {"latin", std::string("\0  Title \0\0", 11), "Title"},
      {"inner zero kept", std::string("\0a\0b\0\0", 6), std::string("a\0b", 3)},
      {"utf-16 with BOM", std::string("\x01\xFF\xFE\x41\x00\x42\x00", 7), "AB"},
      {"utf-16 stops at zero unit", std::string("\x01\x41\x00\x00\x00\x42\x00", 7), "A"},
      {"utf-16 odd byte ignored", std::string("\x01\x41\x00\x42", 4), "A"},
      {"utf-16 to CP932", std::string("\x01\xFF\xFE\xE5\x65\x2C\x67", 7), "\x93\xfa\x96\x7b"},
      {"unit CP932 lacks", std::string("\x01\xFF\xFE\x41\x00\xAC\x20\x42\x00", 9), "A?B"},
      {"lone surrogate", std::string("\x01\x00\xD8\x41\x00", 5), "?A"},
      {"units ending in FF dropped", std::string("\x01\x41\x00\xFF\x00\x42\x00", 7), "AB"},
      {"big-endian BOM read low byte first", std::string("\x01\xFE\xFF\x00\x41", 5), "??"},
      {"utf-16 trimmed", std::string("\x01\x20\x00\x41\x00\x20\x00", 7), "A"},
      {"empty", "", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(TID3v2::DecodeText(row.frame), row.expected) << row.name;
  }
}

// The second argument counts the bytes between the encoding byte and the description: 3 for a
// comment's language, 0 for a link. The text after the description's terminator is decoded. In
// UTF-16 the terminator is a zero unit at an even offset from the description start. In the
// one-letter row, bytes 1 and 2 are both zero, but only the pair at offset 2 ends the description,
// leaving 54 00 78 00 for "Tx". A missing terminator or an empty frame gives an empty result.
TEST(ID3v2, DescribedTextRule) {
  struct Row {
    const char* name;
    std::string frame;
    std::size_t language;
    std::string expected;
  } rows[] = {
      {"comment, empty description", std::string("\0eng\0Text", 9), 3, "Text"},
      {"comment, description", std::string("\0engdesc\0Text", 13), 3, "Text"},
      {"comment, utf-16 one-letter description",
       std::string("\x01"
                   "eng"
                   "\x64\x00\x00\x00\x54\x00\x78\x00",
                   12),
       3, "Tx"},
      {"utf-16 terminator at an even offset only",
       std::string("\x01"
                   "eng"
                   "\x00\x64\x00\x00\x41\x00",
                   10),
       3, "A"},
      {"link with description", std::string("\0site\0http://x", 14), 0, "http://x"},
      {"no terminator", "\0eng" + std::string(496, 'a'), 3, ""},
      {"empty frame", "", 3, ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(TID3v2::DecodeDescribedText(row.frame, row.language), row.expected) << row.name;
  }
}

// The track is the leading decimal number up to an optional '/'. A '+' is allowed, a '-' gives 0,
// and so do letters after the digits or a '/' with no number before it. 70000 gives 4464, which is
// 70000 − 65536, while the eleven-digit value gives 0. Both settings agree on every row.
TEST(ID3v2, TrackRule) {
  struct Row {
    const char* text;
    int track;
  } rows[] = {{"3/12", 3}, {"7", 7},        {"abc", 0}, {"", 0},   {"-1", 0},         {"-3", 0},
              {"+4", 4},   {"70000", 4464}, {"3a", 0},  {"/5", 0}, {"99999999999", 0}};
  for (const Setting& setting : kBothSettings) {
    for (const Row& row : rows) {
      const TID3v2 tag = read(id3v2(3, frameV3("TRCK", text(row.text))), setting.options);
      EXPECT_EQ(tag.Track(), row.track) << setting.name << ", TRCK " << row.text;
    }
  }
}

// The classic read drops "(n)" references: "(17) Rock " gives " Rock", and "(17)" alone gives
// nothing, but a bare "17" stays as text. The unicode read trims the text after the references.
// When nothing is left, it names the first reference, a bare number, RX or CR, and ids past 147
// give nothing. Only the unicode read takes "((" as a literal parenthesis and keeps "Rock (Live)".
// An unclosed "(17" stays whole in both.
TEST(ID3v2, GenreRule) {
  struct Row {
    const char* text;
    const char* classic;
    const char* unicode;
  } rows[] = {
      {"(17)Rock", "Rock", "Rock"},
      {"(17)", "", "Rock"},
      {"17", "17", "Rock"},
      {"Rock", "Rock", "Rock"},
      {"(1)(2)Pop", "Pop", "Pop"},
      {"(1)(2)", "", "Classic Rock"},
      {"(0)", "", "Blues"},
      {"(147)", "", "Synthpop"},
      {"(148)", "", ""},
      {"255", "255", ""},
      {"(RX)", "", "Remix"},
      {"(CR)", "", "Cover"},
      {"(17) Rock ", " Rock", "Rock"},
      {"Rock (Live)", "", "Rock (Live)"},
      {"((Foo) Bar", " Bar", "(Foo) Bar"},
      {"(17", "(17", "(17"},
  };
  for (const Row& row : rows) {
    const std::string tag = id3v2(3, frameV3("TCON", text(row.text)));
    EXPECT_EQ(read(tag, kClassic).Genre(), row.classic) << "classic, TCON " << row.text;
    // In the unicode read the genre spelling equals the genre for every row, since all the names
    // are ASCII.
    const TID3v2 unicode = read(tag, kUnicode);
    EXPECT_EQ(unicode.Genre(), row.unicode) << "unicode, TCON " << row.text;
    EXPECT_EQ(unicode.Spellings().genre, row.unicode) << "unicode, TCON " << row.text;
  }
}

// The classic read ignores UTF-8 frames, and TIT1 stands in when TIT2 is empty or unusable. TIT2
// wins in either order, and a repeated TALB keeps the later one. TOPE, TOAL and the first four
// characters of TDRC fill artist, album and year. A lowercase identifier, or a size with its top
// bit set, ends the frame walk but keeps earlier frames. The extended-header flag alone makes the
// reader skip nothing.
TEST(ID3v2, SlotsAndFallbacks) {
  struct Row {
    const char* name;
    std::string tag;
    std::string title, artist, album, year;
    const char* unicodeTitle = nullptr;  // where the Unicode read finds another title
  } rows[] = {
      {"utf-8 title ignored", id3v2(4, frameV3("TIT2", "\x03Title")), "", "", "", "", "Title"},
      {"TIT1 when TIT2 unusable",
       id3v2(4, frameV3("TIT2", "\x03Title") + frameV3("TIT1", text("Group"))), "Group", "", "", "",
       "Title"},
      {"TIT1 when TIT2 is empty",
       id3v2(3, frameV3("TIT2", text("")) + frameV3("TIT1", text("Group"))), "Group", "", "", ""},
      {"TIT2 wins over TIT1",
       id3v2(3, frameV3("TIT1", text("Group")) + frameV3("TIT2", text("Title"))), "Title", "", "",
       ""},
      {"second TALB wins", id3v2(3, frameV3("TALB", text("One")) + frameV3("TALB", text("Two"))),
       "", "", "Two", ""},
      {"fallbacks",
       id3v2(3, frameV3("TOPE", text("Orig")) + frameV3("TOAL", text("OAlbum")) +
                    frameV3("TDRC", text("2004-05-06"))),
       "", "Orig", "OAlbum", "2004"},
      {"version 2 identifiers",
       id3v2(2, frameV2("TT2", text("T")) + frameV2("TP1", text("A")) + frameV2("TAL", text("B")) +
                    frameV2("TYE", text("1999"))),
       "T", "A", "B", "1999"},
      {"version 3 identifiers in a version 2 tag", id3v2(2, frameV2("TIT", text("x"))), "", "", "",
       ""},
      {"lowercase identifier ends the walk",
       id3v2(3, frameV3("tit2", text("x")) + frameV3("TPE1", text("A"))), "", "", "", ""},
      {"top-bit size ends the walk",
       id3v2(3, frameV3("TIT2", text("T")) + "TXXX" + mp3bytes::be32(0x80000010) +
                    std::string(2, '\0') + frameV3("TPE1", text("A"))),
       "T", "", "", ""},
      // Read whole, the frame would give its title: the walk must stop before it.
      {"top-bit size of a wanted frame",
       id3v2(3, "TIT2" + mp3bytes::be32(0x80000006) + std::string(2, '\0') + text("Title") +
                    std::string(600, '\0')),
       "", "", "", ""},
      {"extended header not skipped", id3v2(3, frameV3("TIT2", text("T")), 0x40), "T", "", "", ""},
  };
  for (const Setting& setting : kBothSettings) {
    for (const Row& row : rows) {
      const TID3v2 tag = read(row.tag, setting.options);
      const bool unicode = setting.options.unicode;
      // A null unicodeTitle means the unicode read expects the classic title.
      const std::string title = unicode && row.unicodeTitle ? row.unicodeTitle : row.title;
      EXPECT_EQ(tag.Title(), title) << setting.name << ", " << row.name;
      EXPECT_EQ(tag.Artist(), row.artist) << setting.name << ", " << row.name;
      EXPECT_EQ(tag.Album(), row.album) << setting.name << ", " << row.name;
      EXPECT_EQ(tag.Year(), row.year) << setting.name << ", " << row.name;
      // All text here is ASCII, so the spellings match the stored values.
      if (unicode) {
        EXPECT_EQ(tag.Spellings().title, title) << row.name;
        EXPECT_EQ(tag.Spellings().year, row.year) << row.name;
      }
    }
  }
}

// In the unicode read, Title() holds CP932 bytes and Spellings() holds UTF-8. The classic read
// keeps encoding 0 bytes as they are and reads UTF-16 low byte first even after a FE FF mark;
// encodings 2 and 3 stay empty. The unicode read follows either mark over the encoding byte and
// skips a UTF-8 mark. It takes the first of zero-separated values, trimmed. It writes '?' in the
// bytes for whatever CP932 lacks, while the spelling keeps it, as with the character outside the
// BMP. Encoding 4 gives nothing in either read.
TEST(ID3v2, TextEncodingsInBothSettings) {
  const std::string cafeUtf8 = "Caf\xc3\xa9";                   // Café
  const std::string leCafe = utf16("Caf", false) + "\xe9\x00";  // é is U+00E9
  const std::string beCafe = utf16("Caf", true) + std::string("\x00\xe9", 2);
  struct Row {
    const char* name;
    std::string frame;  // TIT2's data, encoding byte first
    std::string classic;
    std::string bytes;     // unicode: the CP932 bytes kept
    std::string spelling;  // unicode: the UTF-8 shown
  } rows[] = {
      {"latin-1 bytes kept", std::string("\0Caf\xe9", 5), "Caf\xe9", "Caf\xe9", "Caf?"},
      {"utf-16, little-endian mark", "\x01\xff\xfe" + leCafe, "Caf?", "Caf?", cafeUtf8},
      {"utf-16, big-endian mark", "\x01\xfe\xff" + beCafe, "??\x9c\xb5\xfa\xce?", "Caf?", cafeUtf8},
      {"utf-16 without mark is little-endian", "\x01" + leCafe, "Caf?", "Caf?", cafeUtf8},
      {"utf-16be", "\x02" + beCafe, "", "Caf?", cafeUtf8},
      {"utf-16be with a little-endian mark", "\x02\xff\xfe" + leCafe, "", "Caf?", cafeUtf8},
      {"utf-8", "\x03" + cafeUtf8, "", "Caf?", cafeUtf8},
      {"utf-8 with a byte-order mark", "\x03\xef\xbb\xbf" + cafeUtf8, "", "Caf?", cafeUtf8},
      {"utf-8 to CP932", "\x03\xe6\x97\xa5\xe6\x9c\xac", "", "\x93\xfa\x96\x7b",
       "\xe6\x97\xa5\xe6\x9c\xac"},
      {"utf-8, first of several values", std::string("\x03 A \0B", 6), "", "A", "A"},
      {"utf-8 not well formed",
       "\x03"
       "a\xff"
       "b",
       "", "a?b", "a?b"},
      {"utf-8 outside the BMP",
       "\x03"
       "a\xf0\x9f\x8e\xb5",
       "", "a?", "a\xf0\x9f\x8e\xb5"},
      {"utf-16 surrogate pair", std::string("\x01\xff\xfe\x3c\xd8\xb5\xdf", 7), "??", "?",
       "\xf0\x9f\x8e\xb5"},
      {"utf-16 lone surrogate", std::string("\x01\xff\xfe\x3c\xd8\x41\x00", 7), "?A", "?A",
       "\xef\xbf\xbd"
       "A"},
      {"utf-16 unit ending in FF", std::string("\x01\xff\xfe\xff\x00\x42\x00", 7), "B", "?B",
       "\xc3\xbf"
       "B"},
      {"encoding 4 is no text", "\x04" + cafeUtf8, "", "", ""},
  };
  rows[0].spelling = "Caf?";  // 0xE9 is a lead byte in CP932, here without its trail
  for (const Row& row : rows) {
    const std::string tag = id3v2(4, frameV3("TIT2", row.frame));
    EXPECT_EQ(read(tag, kClassic).Title(), row.classic) << "classic, " << row.name;
    // The classic read never fills the title spelling.
    EXPECT_TRUE(read(tag, kClassic).Spellings().title.empty()) << row.name;
    const TID3v2 unicode = read(tag, kUnicode);
    EXPECT_EQ(unicode.Title(), row.bytes) << "unicode, " << row.name;
    EXPECT_EQ(unicode.Spellings().title, row.spelling) << "unicode, " << row.name;
  }
}

// Artist() and Title() return the frame's bytes unchanged in every code page. Only the spellings,
// converted to UTF-8 from the named code page, differ per row.
TEST(ID3v2, RawBytesAreSpelledInTheTagCodePage) {
  // "Bröwn" in Latin-1, and a Shift-JIS title: their bytes stay, only the spelling follows.
  const std::string tag =
      id3v2(3, frameV3("TPE1", text("Br\xf6wn")) + frameV3("TIT2", text("\x93\xfa\x96\x7b")));
  struct Row {
    const char* codePage;
    std::string artist;
    std::string title;
  } rows[] = {
      // 0xF6 0x77 is one of CP932's user-defined characters.
      {"CP932", "Br\xee\x92\x9fn", "\xe6\x97\xa5\xe6\x9c\xac"},
      {"CP1252", "Br\xc3\xb6wn", "\xe2\x80\x9c\xc3\xba\xe2\x80\x93{"},
      {"ISO-8859-1", "Br\xc3\xb6wn", "\xc2\x93\xc3\xba\xc2\x96{"},
  };
  for (const Row& row : rows) {
    const TID3v2 v2 = read(tag, {true, row.codePage});
    EXPECT_EQ(v2.Artist(), "Br\xf6wn") << row.codePage;
    EXPECT_EQ(v2.Title(), "\x93\xfa\x96\x7b") << row.codePage;
    EXPECT_EQ(v2.Spellings().artist, row.artist) << row.codePage;
    EXPECT_EQ(v2.Spellings().title, row.title) << row.codePage;
  }
}

// The classic read keeps the last COMM frame it can read, trimmed, so a technical frame after the
// user's wins there. The unicode read ranks frames by description: empty first, then any other
// text, then technical names such as iTunNORM, with a description lacking its terminator last. The
// UTF-8 frame is skipped only by the classic read.
TEST(ID3v2, TheUsersCommentWins) {
  const auto comm = [](std::string_view description, std::string_view body) {
    return frameV3("COMM",
                   std::string("\0eng", 4) + std::string(description) + '\0' + std::string(body));
  };
  // The frame holds encoding 1 and the language, then a marked empty description ending in a zero
  // unit, then "Mine" with its own FF FE mark.
  const std::string utf16Comment =
      frameV3("COMM",
              "\x01"
              "eng"
              "\xff\xfe" +
                  std::string(2, '\0') + "\xff\xfe" + utf16("Mine", false));
  struct Row {
    const char* name;
    std::string frames;
    std::string classic;
    std::string unicode;
  } rows[] = {
      {"technical after the user's", comm("", "Mine") + comm("iTunNORM", " 0000 0A1B"), "0000 0A1B",
       "Mine"},
      {"technical before the user's", comm("iTunSMPB", " 0000") + comm("", "Mine"), "Mine", "Mine"},
      {"described after the user's", comm("", "Mine") + comm("Note", "Theirs"), "Theirs", "Mine"},
      {"described before a technical one", comm("Note", "Theirs") + comm("iTunPGAP", "0"), "0",
       "Theirs"},
      {"only a technical one", comm("iTunNORM", " 0000 0A1B"), "0000 0A1B", "0000 0A1B"},
      {"utf-16 user's comment, its empty description marked",
       utf16Comment + comm("iTunNORM", " 0A1B"), "0A1B", "Mine"},
      {"utf-8, ignored the classic way",
       comm("", "Mine") + frameV3("COMM", std::string("\x03"
                                                      "eng"
                                                      "iTunNORM\0"
                                                      " 0A1B",
                                                      18)),
       "Mine", "Mine"},
      {"a description that never ends ranks last",
       comm("", "Mine") + frameV3("COMM", std::string("\0engNoEnd", 9)), "", "Mine"},
  };
  for (const Row& row : rows) {
    const std::string tag = id3v2(3, row.frames);
    EXPECT_EQ(read(tag, kClassic).Comment(), row.classic) << "classic, " << row.name;
    const TID3v2 unicode = read(tag, kUnicode);
    EXPECT_EQ(unicode.Comment(), row.unicode) << "unicode, " << row.name;
    EXPECT_EQ(unicode.Spellings().comment, row.unicode) << "unicode, " << row.name;
  }
}

TEST(ID3v2, VersionFourFrameSizes) {
  // A 200-byte frame before the title: 00 00 01 48 is 200 in 7-bit groups, 328 as a plain number.
  const std::string big(199, 'x');
  // Writes the four size bytes exactly as given, followed by two zero flag bytes, so a row can
  // encode either reading of a size.
  const auto frameV4 = [](std::string_view id, std::string_view sizeBytes, std::string_view data) {
    return std::string(id) + std::string(sizeBytes) + std::string(2, '\0') + std::string(data);
  };
  // The classic read takes version 4 sizes as plain numbers, so 00 00 01 48 sends it 328 bytes on,
  // past the title. The unicode read still finds the title with 7-bit sizes, with plain sizes that
  // are not valid 7-bit groups, and with a plain 328-byte frame whose size bytes also read as 200.
  // So its result does not rest on the 7-bit reading alone. A bad size on the last frame cannot
  // hide the title before it.
  struct Row {
    const char* name;
    std::string body;
    std::string classic;
    std::string unicode;
  } rows[] = {
      {"7-bit sizes",
       frameV4("PRIV", {"\0\0\x01\x48", 4}, text(big)) + frameV3("TIT2", text("Title")) +
           std::string(400, '\0'),
       "", "Title"},
      {"plain sizes of an old writer",
       frameV4("PRIV", {"\0\0\0\xc8", 4}, text(big)) + frameV3("TIT2", text("Title")) +
           std::string(400, '\0'),
       "Title", "Title"},
      {"plain size that reads as 7 bits",
       frameV4("PRIV", {"\0\0\x01\x48", 4}, text(std::string(327, 'x'))) +
           frameV3("TIT2", text("Title")) + std::string(100, '\0'),
       "Title", "Title"},
      {"7-bit size of the last frame",
       frameV3("TIT2", text("Title")) + frameV4("PRIV", {"\0\0\x01\x48", 4}, text(big)), "Title",
       "Title"},
  };
  for (const Row& row : rows) {
    const std::string tag = id3v2(4, row.body);
    EXPECT_EQ(read(tag, kClassic).Title(), row.classic) << "classic, " << row.name;
    EXPECT_EQ(read(tag, kUnicode).Title(), row.unicode) << "unicode, " << row.name;
    // Version 3 sizes are plain numbers in either setting.
    if (row.classic == "Title") {
      EXPECT_EQ(read(id3v2(3, row.body), kUnicode).Title(), "Title") << "v3, " << row.name;
    }
  }
}

// The title frame holds the encoding byte and 599 letters. Only its first 500 bytes are decoded,
// leaving 499 letters, yet the walk still steps over all 600 and finds the album.
TEST(ID3v2, OnlyFiveHundredBytesOfAFrame) {
  const std::string long600 = text(std::string(599, 'x'));
  for (const Setting& setting : kBothSettings) {
    const TID3v2 tag =
        read(id3v2(3, frameV3("TIT2", long600) + frameV3("TALB", text("Album"))), setting.options);
    EXPECT_EQ(tag.Title(), std::string(499, 'x')) << setting.name;
    EXPECT_EQ(tag.Album(), "Album") << setting.name;
  }
}

TEST(ID3v2, FrameCutOffByTheTagEnd) {
  // The frame claims more than the file holds: the walk stops, earlier frames stay.
  std::string bytes = id3v2(3, frameV3("TIT2", text("T")) + frameV3("TPE1", text("Artist")));
  // Dropping the last three bytes cuts into the artist frame's seven data bytes.
  bytes.resize(bytes.size() - 3);
  std::string fixed = bytes;
  // Byte 9 is the last size byte of the tag header. Lowering it by 3 makes the tag end at the new
  // file end, since a tag running past the end would have no frames read at all.
  fixed[9] = static_cast<char>(fixed[9] - 3);
  const TID3v2 tag = read(fixed);
  EXPECT_EQ(tag.Title(), "T");
  EXPECT_EQ(tag.Artist(), "");
}

// The comment and link go through the described-text rule, the comment with a three-byte language
// and the link with none; the other four are plain text frames. Both settings agree.
TEST(ID3v2, CommentAndLink) {
  for (const Setting& setting : kBothSettings) {
    const TID3v2 tag =
        read(id3v2(3, frameV3("COMM", std::string("\0eng\0Text", 9)) +
                          frameV3("WXXX", std::string("\0desc\0http://example.org", 24)) +
                          frameV3("TCOM", text("Comp")) + frameV3("TENC", text("Enc")) +
                          frameV3("TCOP", text("Copy")) + frameV3("TLAN", text("jpn"))),
             setting.options);
    EXPECT_EQ(tag.Comment(), "Text") << setting.name;
    EXPECT_EQ(tag.Link(), "http://example.org") << setting.name;
    EXPECT_EQ(tag.Composer(), "Comp") << setting.name;
    EXPECT_EQ(tag.Encoder(), "Enc") << setting.name;
    EXPECT_EQ(tag.Copyright(), "Copy") << setting.name;
    EXPECT_EQ(tag.Language(), "jpn") << setting.name;
  }
}

}  // namespace

// The unicode read skips a version 3 extended header, whose size leaves out its own four bytes,
// and a version 4 one, whose size counts them. It undoes unsynchronisation for the whole tag
// (header flag 0x80) or a single frame (format flag 0x02), and it drops a four-byte data length
// indicator (0x01). It passes over an encrypted version 3 frame (0x40) or a compressed version 4
// frame (0x08), so TIT1 supplies the title. The classic read finds no title after an extended
// header, keeps the inserted zeros and takes the flagged frames' data as it is.
TEST(ID3v2, ExtendedHeaderAndUnsynchronisation) {
  // Title in UTF-16 with its byte-order mark FF FE: unsynchronised, FF 00 FE.
  const std::string title = "\x01\xFF\xFE" + utf16("Title", false);
  // Unsynchronisation puts a zero after each FF, so the mark FF FE becomes FF 00 FE; the letters'
  // UTF-16 bytes hold no FF and stay as they are.
  const std::string unsynced = "\x01\xFF" + std::string(1, '\0') + "\xFE" + utf16("Title", false);
  // A title frame with the given format flags (byte 9 of its header).
  const auto flagged = [](std::string_view data, char formatFlags) {
    // Byte 9 is the frame header's second flag byte, which holds the format flags.
    return frameV3("TIT2", data).replace(9, 1, 1, formatFlags);
  };
  // The indicator holds 13, the title data's length once unsynchronisation is undone: encoding
  // byte, two-byte mark and five UTF-16 units.
  const std::string dataLength = {"\0\0\0\x0d", 4};
  struct Row {
    const char* name;
    std::string tag;
    std::string classic;
  } rows[] = {
      {"v2.3 extended header of 6 bytes",
       id3v2(3, mp3bytes::be32(6) + std::string(6, '\0') + frameV3("TIT2", text("Title")), 0x40),
       ""},
      {"v2.3 extended header with a CRC",
       id3v2(3,
             mp3bytes::be32(10) + std::string("\x80\0\0\0\0\0\x12\x34\x56\x78", 10) +
                 frameV3("TIT2", text("Title")),
             0x40),
       ""},
      {"v2.4 extended header",
       id3v2(4, std::string("\0\0\0\x06\x01\0", 6) + frameV3("TIT2", text("Title")), 0x40), ""},
      {"v2.3 whole tag unsynchronised",
       id3v2(3, frameV3("TIT2", title).replace(10, title.size(), unsynced), 0x80),
       std::string("?\x98o??\x9d\xb3", 7)},
      {"v2.4 frame unsynchronised", id3v2(4, flagged(unsynced, 0x02)),
       std::string("?\x98o??\x9d\xb3", 7)},
      {"v2.4 every frame unsynchronised", id3v2(4, frameV3("TIT2", unsynced), 0x80),
       std::string("?\x98o??\x9d\xb3", 7)},
      {"v2.4 data length indicator", id3v2(4, flagged(dataLength + title, 0x01)),
       std::string("\xFF\xFET\0i\0t\0l\0e", 11)},
      {"v2.4 data length indicator and unsynchronised",
       id3v2(4, flagged(dataLength + unsynced, 0x03)), std::string("\xFF\0\xFET\0i\0t\0l\0e", 12)},
      {"v2.3 encrypted frame passed over",
       id3v2(3, flagged(text("Secret"), 0x40) + frameV3("TIT1", text("Title"))), "Secret"},
      {"v2.4 compressed frame passed over",
       id3v2(4, flagged(text("Secret"), 0x08) + frameV3("TIT1", text("Title"))), "Secret"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(read(row.tag, kUnicode).Title(), "Title") << "unicode, " << row.name;
    // With an indicator, the classic read takes its first zero byte as encoding 0. It trims the
    // following 00 0D 01 and the final zero, which leaves the title's bytes from FF FE onward.
    EXPECT_EQ(read(row.tag, kClassic).Title(), row.classic) << "classic, " << row.name;
  }
}

// Each zero directly after an FF is removed once. FF 00 00 keeps the second zero, FF FF 00 loses
// only the zero, and a zero before an FF or an FF before anything else stays.
TEST(ID3v2, UndoUnsynchronisation) {
  struct Row {
    std::string in;
    std::string out;
  } rows[] = {
      {"", ""},
      {{"\xFF\0", 2}, "\xFF"},
      {{"\xFF\0\0", 3}, {"\xFF\0", 2}},
      {{"\xFF\xFF\0", 3}, "\xFF\xFF"},
      {{"\xFF\0\xFF\0\xE0", 5}, "\xFF\xFF\xE0"},
      {{"\0\xFF", 2}, {"\0\xFF", 2}},
      {"\xFF\xE0", "\xFF\xE0"},
  };
  for (const Row& row : rows) EXPECT_EQ(metadata::undoUnsynchronisation(row.in), row.out);
}

// With the 0x40 flag, version 3 adds the four-byte size field to its value, so 6 gives 10 and a
// CRC form's 10 gives 14. Version 4 reads 7-bit groups that already count the field, so 0x40 is
// 64. The result is 0 when the flag is clear, in version 2, when the field is under four bytes, or
// when a version 4 byte has its top bit set or the size is below 6. It is also 0 when the header
// would not fit the 100-byte body: 96 + 4 = 100 and a wrapping 0xFFFFFFFF both give 0.
TEST(ID3v2, ExtendedHeaderSize) {
  struct Row {
    const char* name;
    std::uint8_t version;
    std::uint8_t flags;
    std::string sizeField;
    std::int64_t size;
  } rows[] = {
      {"not flagged", 3, 0, mp3bytes::be32(6), 0},
      {"v2.3 of 6 bytes", 3, 0x40, mp3bytes::be32(6), 10},
      {"v2.3 with a CRC", 3, 0x40, mp3bytes::be32(10), 14},
      {"v2.3 past the body", 3, 0x40, mp3bytes::be32(96), 0},
      {"v2.3 size field wrapping", 3, 0x40, mp3bytes::be32(0xFFFFFFFF), 0},
      {"v2.4 of 6 bytes", 4, 0x40, {"\0\0\0\x06", 4}, 6},
      {"v2.4 in 7-bit groups", 4, 0x40, {"\0\0\0\x40", 4}, 64},
      {"v2.4 top bit set", 4, 0x40, {"\0\0\0\x86", 4}, 0},
      {"v2.4 smaller than itself", 4, 0x40, {"\0\0\0\x05", 4}, 0},
      {"version 2 flag means compression", 2, 0x40, mp3bytes::be32(6), 0},
      {"size field cut short", 3, 0x40, {"\0\0", 2}, 0},
  };
  for (const Row& row : rows) {
    metadata::ID3v2Header header;
    header.version = row.version;
    header.flags = row.flags;
    EXPECT_EQ(metadata::extendedHeaderSize(header, row.sizeField, 100), row.size) << row.name;
  }
}
