// A delete's intent kept on the drive, so that a killed delete is finished and never undone.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Drive;
}

namespace ops {

// The names but those whose folded form is in doomed, in order.
[[nodiscard]] std::vector<std::string> withoutNames(const std::vector<std::string>& names,
                                                    const std::set<std::string>& doomed);

// One empty hidden file per doomed track beside it (\MUSIC\.TRACK012.MP3.delete),
// then, once they are on the medium, \MUSIC\.delete-recorded: empty files
// take no cluster, so a full drive can still record a delete, and the player
// reads nothing but its fixed names. The last file makes the record whole at
// one instant. False, with the reason, when it did not reach the medium (the
// marks made are removed again).
[[nodiscard]] bool markForDelete(const platform::Drive& drive,
                                 const std::vector<std::string>& tracks, std::string& why);
// The tracks (CP932 names) whose delete is recorded on the drive.
[[nodiscard]] std::vector<std::string> markedForDelete(const platform::Drive& drive);
// The name of a track's mark in \MUSIC\ (".TRACK012.MP3.delete").
[[nodiscard]] std::string markName(const std::string& track);
// The tracks that have a mark, recorded or not.
[[nodiscard]] std::vector<std::string> tracksMarked(const platform::Drive& drive);
// Removes the record, then the marks of these tracks; false when one stays.
bool unmarkForDelete(const platform::Drive& drive, const std::vector<std::string>& tracks);

// The playlist files of \PLAYLIST\ rewritten without the doomed names (folded
// to lower case); each rewritten file with what it now holds.
struct PlaylistsRewrite {
  std::vector<std::pair<std::string, std::vector<std::string>>> rewritten;
  std::string error;  // the first file that could not be rewritten
};
[[nodiscard]] PlaylistsRewrite removeFromPlaylistFiles(const platform::Drive& drive,
                                                       const std::set<std::string>& doomed);

// On a drive short of room, the labels of the recorded delete's tracks go
// first: each rewrite of a list needs a new file before the old one goes,
// and those labels are what no one will miss. Elsewhere they go with their
// tracks, so the player never meets an indexed track without its label.
void makeRoomForDelete(const platform::Drive& drive, const std::vector<std::string>& tracks);

struct FinishedDelete {
  std::vector<std::string> tracks;  // CP932 names whose delete was finished
  std::string error;                // why a recorded delete could not be finished
};
// Finishes every recorded delete, under the drive's write lock: the names
// leave the playlists and \H2.PL (room made first), then the track files,
// their labels and the marks go.
[[nodiscard]] FinishedDelete finishRecordedDeletes(const platform::Drive& drive);

}  // namespace ops
