// Files from the PC as pending rows of the track list, and dropped M3U lists.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convertoptions.h"
#include "metadata/tagoptions.h"
#include "tracks/trackrow.h"

namespace platform {
class DriveTable;
}

namespace tracks {

// Appends a pending row for the file at the host path (UTF-8) when it is a
// regular file holding MPEG audio (a frame found by the stream analysis,
// whatever its extension): caption = the path, sub-items from the file, key
// (row count) x 10. The same file may be added any number of times. True when
// a row was added. False with *whyNot left empty when no regular file is
// there (the silent skip); false with a plain reason in *whyNot when the file
// exists but is refused (empty, unreadable, no audio frame, a file of the
// kernel's such as /proc/kmsg, whose read may never end). A fifo or a device
// is never opened: it counts as no regular file. The tags are read as the
// options say.
// The row AddPendingTrack would append (its key left for the append), or
// nullopt with *whyNot as it says; reads only, so files can be read in parallel.
// Audio of another format the converter decodes becomes a row to be converted:
// its source's tags, its length, and in kFileSize the size of the MP3 the
// conversion options are expected to give (for VBR, at the rate a stretch of
// the source is measured to take); audio it cannot decode is refused with the
// converter's reason.
[[nodiscard]] std::optional<TrackRow> readPendingTrack(const std::string& hostPath,
                                                       std::string* whyNot,
                                                       const metadata::TagOptions& tags,
                                                       const convert::ConvertOptions& convert = {});

bool AddPendingTrack(Rows& rows, const std::string& hostPath, std::string* whyNot = nullptr,
                     const metadata::TagOptions& tags = {});

// True when the name's extension, case aside, is ".M3U" (x.m3u8 is not a list).
[[nodiscard]] bool isM3uList(std::string_view name);

// The dropped names in order, each M3U list replaced by the paths its entries
// may name, as readHostPlaylist reads them: a line relative to no folder of
// its own gives two candidates, the line against the current folder and then
// against the list's folder, the second left out when both are the same
// existing file (same device and inode, as for a list run from its own
// folder). A list that does not open gives nothing. Candidates may name
// nothing: the caller adds each with AddPendingTrack, which skips those.
[[nodiscard]] std::vector<std::string> expandDroppedNames(const std::vector<std::string>& names,
                                                          const platform::DriveTable& table);

// A line of a dropped list that names no file expandDroppedNames could add.
struct ListLineLeftOut {
  std::string text;    // the line as a host path would read (UTF-8, "/" separators)
  std::string reason;  // plain words: not on this computer, not a file, a network address
};

// The lines of the M3U lists among names that name no regular file under
// any of their candidates, in order, then those the reader skipped (network
// addresses, unknown drives) with its reason; no file is opened but the lists.
[[nodiscard]] std::vector<ListLineLeftOut> listLinesLeftOut(const std::vector<std::string>& names,
                                                            const platform::DriveTable& table);

}  // namespace tracks
