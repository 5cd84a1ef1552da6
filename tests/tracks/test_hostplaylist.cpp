// Playlists from the PC's music players: the entries each format gives, and what is skipped.
#include "tracks/hostplaylist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/drivetable.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using tracks::HostListFormat;

// e: is a drive folder that does not exist, so nothing is canonicalised away.
const platform::DriveTable& table() {
  // The table is a function-local static built on first use and shared by every case; only the
  // letter e is mapped, so a line such as "q:\b.mp3" names an unknown drive and is skipped.
  static const platform::DriveTable t({{'e', "/nonexistent/player", ""}});
  return t;
}

// One parse of a whole list: the expected paths are compared in full and in order, titles only
// when a case gives them, and skipped lines by count only.
struct Case {
  const char* what;
  HostListFormat format;
  const char* list;  // the list's path
  std::string bytes;
  std::vector<std::string> paths;  // the entries, in order
  // Left empty, the case's titles go unchecked, because the loop compares titles only when this
  // vector is non-empty.
  std::vector<std::string> titles = {};
  // How many lines the parse names as left out; the loop also requires each of them to carry a
  // reason.
  std::size_t skipped = 0;
};

TEST(ParseHostPlaylist, EntriesOfEachFormat) {
  // This list lies on no drive of the table, so relative lines resolve against /home/u/lists:
  // "..\other\b.mp3" has its backslashes read as separators and ".." drops "lists", giving
  // /home/u/other/b.mp3.
  const char* pc = "/home/u/lists/mix.m3u";
  // In the file URL case the three skipped lines are the http stream, the other host and the URL
  // whose %00 would put a NUL in the path. In the PLS case File1, File2 and file10 are ordered by
  // their number, not by where they stand, and the key's case is ignored; the empty File3 and the
  // https File4 are the two skipped, while NumberOfEntries, Version, Length1 and FileX are neither
  // entries nor skips.
  const Case cases[] = {
      {"relative, rooted and absolute lines; comments and #EXTINF passed over",
       HostListFormat::M3u,
       pc,
       "#EXTM3U\n#EXTINF:123,A - B\na.mp3\r\n..\\other\\b.mp3\r\n/music/c.mp3\n  # note\n\n",
       {"/home/u/lists/a.mp3", "/home/u/other/b.mp3", "/music/c.mp3"}},
      {"a line rooted with a backslash is on the list's drive",
       HostListFormat::M3u,
       "/nonexistent/player/PL/x.m3u",
       "\\MUSIC\\a.mp3\n",
       {"/nonexistent/player/MUSIC/a.mp3"}},
      {"off every drive a rooted line is under /",
       HostListFormat::M3u,
       pc,
       "\\srv\\a.mp3",
       {"/srv/a.mp3"}},
      {"a drive letter goes through the table; an unknown one is skipped",
       HostListFormat::M3u,
       pc,
       "E:\\MUSIC\\a.mp3\nq:\\b.mp3\n",
       {"/nonexistent/player/MUSIC/a.mp3"},
       {},
       1},
      {"legacy bytes that are no UTF-8 are CP932 (0x5C a second byte)",
       HostListFormat::M3u,
       pc,
       "\x95\x5c.mp3\n",
       {"/home/u/lists/\xe8\xa1\xa8.mp3"}},
      {"UTF-8 in an 8-bit list stays UTF-8",
       HostListFormat::M3u,
       pc,
       "\xe8\xa1\xa8.mp3",
       {"/home/u/lists/\xe8\xa1\xa8.mp3"}},
      {"M3U8 with a BOM and CR line ends",
       HostListFormat::M3u8,
       "/l/x.m3u8",
       "\xef\xbb\xbf#EXTM3U\r\xc3\xa9.mp3\rb.mp3",
       {"/l/\xc3\xa9.mp3", "/l/b.mp3"}},
      {"M3U8 lines that are no UTF-8 are skipped",
       HostListFormat::M3u8,
       "/l/x.m3u8",
       "\x95\x5c.mp3\nok.mp3\n",
       {"/l/ok.mp3"},
       {},
       1},
      {"file URLs decoded, http skipped",
       HostListFormat::M3u,
       pc,
       "file:///music/a%20b.mp3\nFILE://localhost/m/%E3%81%82.mp3\nfile:///E:/x.mp3\n"
       "http://radio.example/stream\nfile://otherhost/x.mp3\nfile:///a%00b.mp3\n",
       {"/music/a b.mp3", "/m/\xe3\x81\x82.mp3", "/nonexistent/player/x.mp3"},
       {},
       3},
      {"a NUL ends a line's text",
       HostListFormat::M3u,
       pc,
       std::string("a.mp3\0junk\nb.mp3", 16),
       {"/home/u/lists/a.mp3", "/home/u/lists/b.mp3"}},
      {"PLS in N order with titles; other keys, empty and network entries left out",
       HostListFormat::Pls,
       "/l/x.pls",
       "[playlist]\r\nFile2=/m/two.mp3\r\nTitle2=Two\r\nfile10=ten.mp3\r\nFile1=file:///m/one%21."
       "mp3\r\nTitle1=One\r\nFile3=\r\nFile4=https://x/y\r\nNumberOfEntries=4\r\nVersion=2\r\n"
       "Length1=-1\r\nFileX=bad\r\n",
       {"/m/one!.mp3", "/m/two.mp3", "/l/ten.mp3"},
       {"One", "Two", ""},
       2},
      {"an empty list", HostListFormat::Pls, "/l/x.pls", "", {}},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE adds c.what to every failure in this iteration, so a failing case is named
    // without a message of its own.
    SCOPED_TRACE(c.what);
    // Only bytes are parsed; the list's path gives just the folder and drive that relative and
    // rooted lines resolve against.
    const tracks::HostPlaylist list = tracks::parseHostPlaylist(c.bytes, c.format, c.list, table());
    std::vector<std::string> paths;
    std::vector<std::string> titles;
    for (const auto& entry : list.entries) {
      paths.push_back(entry.path);
      titles.push_back(entry.title);
      // readHostPlaylist is the call that sets exists, as the last test shows.
      EXPECT_FALSE(entry.exists);  // the parse looks at no file
    }
    EXPECT_EQ(paths, c.paths);
    if (!c.titles.empty()) {
      EXPECT_EQ(titles, c.titles);
    }
    EXPECT_EQ(list.skipped.size(), c.skipped);
    // An empty reason fails here, so every left-out line must say why.
    for (const auto& skip : list.skipped) EXPECT_FALSE(skip.reason.empty());
  }
}

// One .m3u line each: the entry it gives (its text, path and the current
// folder's reading a drop also tries) or the reason it gives none.
TEST(ParseHostPlaylist, M3uLinesToEntries) {
  struct Row {
    const char* what;
    std::string bytes;
    std::string text;  // the entry's text; empty when the line gives none
    std::string path;
    // True only for relative lines, whose second reading re-roots the same relative part at the
    // process's current folder.
    bool fromCurrentFolder = false;
    bool skipped = false;  // named with a reason
  };
  // The list lies off every drive, so "\MUSIC\a.mp3" resolves under / rather than under a drive
  // folder.
  const Row rows[] = {
      {"relative", "sub\\a.mp3\n", "sub\\a.mp3", "/home/u/lists/sub/a.mp3", true},
      {"absolute", "/music/a.mp3\n", "/music/a.mp3", "/music/a.mp3"},
      {"rooted at the list's drive", "\\MUSIC\\a.mp3", "\\MUSIC\\a.mp3", "/MUSIC/a.mp3"},
      {"a drive letter", "e:\\a.mp3", "e:\\a.mp3", "/nonexistent/player/a.mp3"},
      {"BOM and CRLF",
       "\xef\xbb\xbf"
       "a.mp3\r\n",
       "a.mp3", "/home/u/lists/a.mp3", true},
      {"a CR alone ends a line", "\ra.mp3\r", "a.mp3", "/home/u/lists/a.mp3", true},
      {"a comment", "#EXTINF:1,a\n", "", ""},
      {"a comment after blanks", " \t#x.mp3\n", "", ""},
      {"a blank line", " \t\r\n", "", ""},
      {"a file URL", "file:///m/a%20b.mp3\n", "file:///m/a%20b.mp3", "/m/a b.mp3"},
      {"a network URL", "http://radio.example/a.mp3\n", "http://radio.example/a.mp3", "", false,
       true},
      {"an unknown drive", "q:\\a.mp3\n", "q:\\a.mp3", "", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const tracks::HostPlaylist list =
        tracks::parseHostPlaylist(row.bytes, HostListFormat::M3u, "/home/u/lists/mix.m3u", table());
    // A skipped line gives no entry and exactly one skip, whose text is the line as written.
    if (row.skipped) {
      EXPECT_TRUE(list.entries.empty());
      ASSERT_EQ(list.skipped.size(), 1u);
      EXPECT_EQ(list.skipped[0].text, row.text);
      continue;
    }
    EXPECT_TRUE(list.skipped.empty());
    // With nothing skipped, an empty expected text means a comment or blank line that gives
    // nothing.
    if (row.text.empty()) {
      EXPECT_TRUE(list.entries.empty());
      continue;
    }
    ASSERT_EQ(list.entries.size(), 1u);
    const tracks::HostListEntry& entry = list.entries[0];
    EXPECT_EQ(entry.text, row.text);
    EXPECT_EQ(entry.path, row.path);
    // Every line here is under 999 bytes, so none is cut.
    EXPECT_EQ(entry.piece, tracks::LinePiece::Whole);
    if (row.fromCurrentFolder) {
      // The expected value takes the path relative to the list folder and puts it under the
      // current folder: "sub\a.mp3" gives <cwd>/sub/a.mp3; lexically_normal keeps the comparison
      // free of "." parts.
      EXPECT_EQ(entry.fromCurrentFolder,
                (fs::current_path() / fs::path(row.path).lexically_relative("/home/u/lists"))
                    .lexically_normal()
                    .string());
    } else {
      // Absolute, rooted, drive and URL lines have no current-folder reading.
      EXPECT_EQ(entry.fromCurrentFolder, "");
    }
  }
}

// An .m3u line is read in 999-byte pieces as the player's tools read it; the
// other formats take a line whole.
TEST(ParseHostPlaylist, LongLinesArePiecesOnlyInM3u) {
  // The line is 999 + 999 + 5 = 2003 bytes before its "\n", so M3U reading cuts it at 999 and
  // 1998.
  const std::string line = std::string(999, 'x') + std::string(999, 'y') + "a.mp3\n";
  const tracks::HostPlaylist m3u =
      tracks::parseHostPlaylist(line, HostListFormat::M3u, "/l/x.m3u", table());
  ASSERT_EQ(m3u.entries.size(), 3u);
  EXPECT_EQ(m3u.entries[0].piece, tracks::LinePiece::Head);
  EXPECT_EQ(m3u.entries[1].piece, tracks::LinePiece::Tail);
  // Each piece resolves as a relative name of its own against /l.
  EXPECT_EQ(m3u.entries[1].path, "/l/" + std::string(999, 'y'));
  EXPECT_EQ(m3u.entries[2].path, "/l/a.mp3");
  const tracks::HostPlaylist m3u8 =
      tracks::parseHostPlaylist(line, HostListFormat::M3u8, "/l/x.m3u8", table());
  ASSERT_EQ(m3u8.entries.size(), 1u);
  EXPECT_EQ(m3u8.entries[0].piece, tracks::LinePiece::Whole);
  // The M3U8 entry keeps all 2003 bytes, the line without its "\n".
  EXPECT_EQ(m3u8.entries[0].text.size(), line.size() - 1);
}

TEST(ReadHostPlaylist, NameFormatAndExistence) {
  testsupport::TempDir dir;
  testsupport::writeFile(dir / "music" / "a.mp3", "x");
  // The upper-case ".M3U8" must still be taken as UTF-8 M3U, and the list's name is its file name
  // without the extension, space included.
  testsupport::writeFile(dir / "lists" / "Road Trip.M3U8", "../music/a.mp3\n../music/gone.mp3\n");
  testsupport::writeFile(dir / "lists" / "notes.txt", "a.mp3\n");

  std::string why;
  const auto list = tracks::readHostPlaylist(dir / "lists" / "Road Trip.M3U8", table(), &why);
  ASSERT_TRUE(list) << why;
  EXPECT_EQ(list->name, "Road Trip");
  ASSERT_EQ(list->entries.size(), 2u);
  // The entry's path has the "../" folded away, so it equals the joined path to the file.
  EXPECT_EQ(list->entries[0].path, (dir / "music" / "a.mp3").string());
  EXPECT_TRUE(list->entries[0].exists);
  // gone.mp3 was never written, so its entry stays with exists false.
  EXPECT_FALSE(list->entries[1].exists);

  // Of a cut line only a piece that names a file is kept.
  testsupport::writeFile(dir / "lists" / "long.m3u", std::string(999, 'x') + "a.mp3\n");
  // Written after the list, so the piece "a.mp3" names an existing file when the list is read.
  testsupport::writeFile(dir / "lists" / "a.mp3", "x");
  const auto cut = tracks::readHostPlaylist(dir / "lists" / "long.m3u", table(), &why);
  ASSERT_TRUE(cut) << why;
  // The 999-byte head and the piece that names a.mp3.
  ASSERT_EQ(cut->entries.size(), 2u);
  EXPECT_EQ(cut->entries[0].piece, tracks::LinePiece::Head);
  EXPECT_EQ(cut->entries[1].path, (dir / "lists" / "a.mp3").string());
  EXPECT_TRUE(cut->entries[1].exists);
  testsupport::writeFile(dir / "lists" / "longer.m3u", std::string(999, 'x') + "gone.mp3\n");
  const auto gone = tracks::readHostPlaylist(dir / "lists" / "longer.m3u", table(), &why);
  ASSERT_TRUE(gone) << why;
  // With no piece naming a file, the cut line gives a single entry instead of one for each piece.
  EXPECT_EQ(gone->entries.size(), 1u) << "the line is told once";

  // A .txt file is none of the list formats, so no list comes back and why is filled in.
  EXPECT_FALSE(tracks::readHostPlaylist(dir / "lists" / "notes.txt", table(), &why));
  EXPECT_FALSE(why.empty());
  // Cleared so the next check proves the missing file sets a reason of its own.
  why.clear();
  EXPECT_FALSE(tracks::readHostPlaylist(dir / "lists" / "missing.pls", table(), &why));
  EXPECT_FALSE(why.empty());
}

}  // namespace
