// Sort orders, the filter, duplicate selection and the audio files of a PC folder.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/subitems.h"
#include "tests/support/tempdir.h"
#include "tracks/rowsort.h"

namespace {

namespace fs = std::filesystem;

// CP932 kana whose trail bytes are the ASCII letters "A" and "a": folding the
// CP932 bytes instead of their UTF-8 form would make them equal.
constexpr char kKanaA[] = "\x83\x41";   // ア
constexpr char kKanaDi[] = "\x83\x61";  // ヂ
// The UTF-8 form of the first kana, which the filter test matches against the CP932 title.
constexpr char kKanaAUtf8[] = "\xe3\x82\xa2";

struct Fields {
  const char* id;  // kept in the comment sub-item, which nothing here reads
  const char* caption;
  bool pending;
  const char* title;
  const char* artist = "";
  const char* album = "";
  const char* track = "";
  const char* duration = "";
};

tracks::TrackRow makeRow(const Fields& f) {
  tracks::TrackRow r;
  r.caption = f.caption;
  // Rows in these tests differ in status only by this marker; the pending ones are those whose
  // caption is a PC path.
  r.sub[device::kStatus] = f.pending ? device::kPendingMarker : device::kStoredMarker;
  r.sub[device::kTitle] = f.title;
  r.sub[device::kArtist] = f.artist;
  r.sub[device::kAlbum] = f.album;
  r.sub[device::kTrackNumber] = f.track;
  r.sub[device::kDuration] = f.duration;
  r.sub[device::kComment] = f.id;
  return r;
}

tracks::Rows makeRows(const std::vector<Fields>& fields) {
  tracks::Rows rows;
  for (const Fields& f : fields) rows.push_back(makeRow(f));
  return rows;
}

std::string order(const tracks::Rows& rows) {
  std::string out;
  // Reads the comment sub-item, where each row's id is kept, so a result reads as a string of ids.
  for (const auto& r : rows) out += r.sub[device::kComment];
  return out;
}

// B and E tie on every Album key ("2" = "02", "alpha" = "Alpha"), so only
// stability orders them. D's file name is "TRACK002.mp3", not its path.
const std::vector<Fields> kSortRows = {
    {"A", "TRACK003.MP3", false, "beta", "Zed", "Live", "10"},
    {"B", "/home/u/Music/alpha.mp3", true, "Alpha", "abba", "Gold", "2"},
    {"C", "TRACK001.MP3", false, "gamma", "ABBA", "Gold", ""},
    {"D", "/home/u/zz/TRACK002.mp3", true, "Beta", "zed", "live", "2"},
    {"E", "TRACK004.MP3", false, "alpha", "Zed", "Gold", "02"},
};

struct SortCase {
  const char* what;
  tracks::SortBy by;
  bool reverse;
  const char* expected;
};

// Artist sort folds case: B and C are both abba and both Gold, and B's number 2 goes before C's
// none; among the Zed rows E's Gold goes first, then D's 2 before A's 10. Reversing inverts the
// comparison, not the list, so tied rows keep their order: album reversed gives ADCBE, not the
// mirror ADCEB. File names compare only a pending row's last component, which puts D's
// TRACK002.mp3 between TRACK001 and TRACK003.
constexpr SortCase kSorts[] = {
    {"artist, album, number (2 before 10), title", tracks::SortBy::Artist, false, "BCEDA"},
    {"artist reversed", tracks::SortBy::Artist, true, "ADECB"},
    {"album, number (none last), title; B E stable", tracks::SortBy::Album, false, "BECDA"},
    {"album reversed; B E keep their order", tracks::SortBy::Album, true, "ADCBE"},
    {"title, case aside", tracks::SortBy::Title, false, "BEADC"},
    {"title reversed", tracks::SortBy::Title, true, "CADBE"},
    {"file name: a pending row's last component", tracks::SortBy::FileName, false, "BCDAE"},
    {"file name reversed", tracks::SortBy::FileName, true, "EADCB"},
};

TEST(RowSort, SortsAndRenumbers) {
  for (const SortCase& c : kSorts) {
    tracks::Rows rows = makeRows(kSortRows);
    // Keys 99, 98, ... are preset so renumbering to 10 x position is checked, not merely
    // inherited.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].key = static_cast<std::int32_t>(99 - i);
    tracks::sortRows(rows, c.by, c.reverse);
    EXPECT_EQ(order(rows), c.expected) << c.what;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].key, static_cast<std::int32_t>(10 * i)) << c.what << ": renumbered";
    }
  }
}

// A title the player's bytes cannot hold ("?ber") sorts and matches by its own spelling.
TEST(RowSort, ComparesTheSpellingAUnicodeTagGave) {
  // Both ?ber rows hold the same player bytes; only their Unicode spellings differ.
  tracks::Rows rows = makeRows({
      {"Z", "1", false, "Zebra", "", "", "", "200"},
      {"U", "2", false, "?ber", "", "", "", "200"},
      {"A", "3", false, "Apple", "", "", "", "200"},
      {"O", "4", false, "?ber", "", "", "", "200"},
  });
  rows[1].sub.unicode[device::kTitle] =
      "\xc3\x9c"
      "ber";  // Über
  rows[3].sub.unicode[device::kTitle] =
      "\xc3\x96"
      "ber";  // Öber
  tracks::sortRows(rows, tracks::SortBy::Title, false);
  // The Unicode titles sort Apple, Öber, Über, Zebra.
  EXPECT_EQ(order(rows), "AOUZ");
  EXPECT_EQ(tracks::selectDuplicates(rows), 0) << "two spellings, not one title twice";
  // After the sort rows[2] is the Über row and rows[1] the Öber row.
  EXPECT_TRUE(tracks::rowMatches(rows[2],
                                 "\xc3\x9c"
                                 "b"));
  EXPECT_FALSE(tracks::rowMatches(rows[1],
                                  "\xc3\x9c"
                                  "b"));
}

// All rows share the album, so only the track numbers order them: 0, then "3/12" as 3, 9, and
// 10^20, past the largest 64-bit value, with the non-number "abc" last.
TEST(RowSort, TrackNumbersCompareByValueAtAnyLength) {
  tracks::Rows rows = makeRows({
      {"A", "a", false, "t", "", "x", "100000000000000000000"},
      {"B", "b", false, "t", "", "x", "abc"},
      {"C", "c", false, "t", "", "x", "9"},
      {"D", "d", false, "t", "", "x", "3/12"},
      {"E", "e", false, "t", "", "x", "0"},
  });
  tracks::sortRows(rows, tracks::SortBy::Album, false);
  EXPECT_EQ(order(rows), "EDCAB");
}

struct FilterCase {
  const char* what;
  std::size_t row;
  const char* filter;
  bool matches;
};

const std::vector<Fields> kFilterRows = {
    {"0", "/home/u/Music/Track Nine.mp3", true, "Hello World", "ABBA", "Gold"},
    {"1", "TRK007.MP3", false, kKanaA, "Xyz", ""},  // no "a" but the kana's trail byte
};

// A pending row's caption is matched by its file name alone, so a word of its folder matches
// nothing. Row 1's title is matched through its UTF-8 form, so the ASCII letter that one of its
// CP932 bytes equals does not match.
constexpr FilterCase kFilters[] = {
    {"empty filter", 0, "", true},
    {"title, other case", 0, "WORLD", true},
    {"artist", 0, "bb", true},
    {"album", 0, "gOLD", true},
    {"pending file name", 0, "track nine", true},
    {"folder of a pending path", 0, "music", false},
    {"nowhere", 0, "xyz", false},
    {"stored caption", 1, "trk007", true},
    {"kana title in UTF-8", 1, kKanaAUtf8, true},
    {"a CP932 trail byte is no letter", 1, "a", false},
};

TEST(RowSort, FilterMatches) {
  const tracks::Rows rows = makeRows(kFilterRows);
  for (const FilterCase& c : kFilters) {
    EXPECT_EQ(tracks::rowMatches(rows[c.row], c.filter), c.matches) << c.what;
  }
}

// a and b match by title and artist with case aside and the same length, so both are selected. c
// differs in length, d and e have empty titles, f and g are different kana, and i and j have no
// duration. h is selected beforehand and ends unselected, and the return value 2 counts the rows
// selected as duplicates.
TEST(RowSort, SelectsDuplicatesOnly) {
  tracks::Rows rows = makeRows({
      {"a", "1", false, "Song", "Band", "", "", "200"},
      {"b", "2", true, "SONG", "band", "", "", "200"},
      {"c", "3", false, "Song", "Band", "", "", "201"},  // another length
      {"d", "4", false, "", "Band", "", "", "200"},
      {"e", "5", false, "", "Band", "", "", "200"},  // empty titles never match
      {"f", "6", false, kKanaA, "X", "", "", "100"},
      {"g", "7", false, kKanaDi, "X", "", "", "100"},
      {"h", "8", false, "Other", "Band", "", "", "200"},
      {"i", "9", false, "NoTime", "Band", "", "", ""},
      {"j", "10", false, "NoTime", "Band", "", "", ""},  // no duration, no match
  });
  rows[7].selected = true;
  EXPECT_EQ(tracks::selectDuplicates(rows), 2);
  std::string selected;
  for (const auto& r : rows) {
    if (r.selected) selected += r.sub[device::kComment];
  }
  EXPECT_EQ(selected, "ab");
}

TEST(RowSort, AudioFilesInWalksTheTree) {
  const testsupport::TempDir dir;
  const fs::path& root = dir.path();
  for (const char* name : {"b.mp3", "a b.mp3", "a/x.mp3", "a/deep/y.mp3", "UPPER.MP3", "song.Mp2",
                           "notes.txt", ".hidden.mp3", ".cache/inside.mp3", "dir.mp3/inner.mp3"}) {
    testsupport::writeFile(root / name, "x");
  }
  // A link back to the root: the walk must not follow it, or it would loop and list every file
  // again under a/loop.
  fs::create_directory_symlink(root, root / "a" / "loop");
  // A link to a file is listed under the link's own path.
  fs::create_symlink(root / "b.mp3", root / "link.mp3");
  // A link that points at itself names no file and is left out.
  fs::create_symlink("self.mp3", root / "self.mp3");

  std::vector<std::string> expected;
  // Hidden files and dot folders, notes.txt and the folder dir.mp3 itself are left out, while
  // files inside dir.mp3 are listed. The expected order compares paths component by component, as
  // std::filesystem::path does: "a/..." precedes "a b.mp3", and upper case precedes lower.
  for (const char* name : {"UPPER.MP3", "a/deep/y.mp3", "a/x.mp3", "a b.mp3", "b.mp3",
                           "dir.mp3/inner.mp3", "link.mp3", "song.Mp2"}) {
    expected.push_back((root / name).string());
  }
  EXPECT_EQ(tracks::audioFilesIn(root), expected);
}

TEST(RowSort, AudioFilesInOfNoFolderIsEmpty) {
  const testsupport::TempDir dir;
  testsupport::writeFile(dir / "file.mp3", "x");
  EXPECT_TRUE(tracks::audioFilesIn(dir / "missing").empty());
  // A missing path and a regular file both give an empty list, not an error.
  EXPECT_TRUE(tracks::audioFilesIn(dir / "file.mp3").empty());
}

}  // namespace
