// Sorting, filtering and duplicate selection of track rows, and the audio files of a PC folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tracks/trackrow.h"

namespace tracks {

enum class SortBy { Artist, Album, Title, FileName };

// Stable sort of the whole list, then keys renumbered 0, 10, 20 ... in the new
// order. Artist: artist, album, track number, title. Album: album, track
// number, title. Title: title. FileName: the caption's last path component.
// Texts compare as shown (a Unicode tag's own spelling, else the bytes read as
// CP932) by platform::sortKey: case aside, accented Latin letters beside their
// base letter; track numbers by the value of their leading digits, rows without
// one last. Reverse turns the order round, yet rows with equal keys keep
// their relative order.
void sortRows(Rows& rows, SortBy by, bool reverse);

// True when the filter is empty or the title, artist, album or file name
// contains it (UTF-8, ASCII case folded).
[[nodiscard]] bool rowMatches(const TrackRow& row, std::string_view filterUtf8);

// Selects exactly the rows that share title and artist (as shown, ASCII case folded) and
// duration in whole seconds with another row, and clears every other
// selection. A row with an empty title or without a duration is never a
// duplicate. Returns the number of selected rows.
int selectDuplicates(Rows& rows);

// Host paths (UTF-8) of the ordinary audio files (.mp3, .mp2 and the formats
// converted to MP3, any case) below the folder, recursively. Hidden files and folders (leading ".")
// are skipped; links to files count, links to folders are not entered, so a link loop ends. Sorted
// by path, component by component in byte order, so a folder's files stay together ("a/x.mp3"
// before "a b.mp3"). Never throws: an unreadable folder is skipped, another error ends the walk
// with the files found so far.
[[nodiscard]] std::vector<std::string> audioFilesIn(const std::filesystem::path& folder);

}  // namespace tracks
