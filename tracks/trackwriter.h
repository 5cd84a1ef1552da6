// Writing the track list to the device: pending tracks and the track index.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "convert/convertoptions.h"
#include "device/labelfont.h"
#include "tracks/trackrow.h"

namespace platform {
class Drive;
class Medium;
}  // namespace platform

namespace tracks {

struct WriteOptions {
  std::string format = "%1 - %4";  // label format, CP932
  device::LabelFont font;
  convert::ConvertOptions convert = {};  // how rows of other formats become MP3s
  platform::Medium* medium = nullptr;    // the drive's calls; none: the drive's file system
};

// The MP3s made of rows to be converted, by the row's caption (its source's host path).
using ConvertedSources = std::map<std::string, std::filesystem::path>;

struct WriteFailure {
  std::string source;  // the pending row's caption (host path, UTF-8)
  std::string reason;  // plain English
};

struct WriteReport {
  int written = 0;
  std::vector<WriteFailure> failures;
  bool noFreeNumber = false;  // TRACK001 to TRACK999 all taken; the rest stay pending
  bool cancelled = false;
  bool indexWritten = false;
  bool nothingFits = false;  // every pending row was refused for room; the drive is untouched
  std::string stopReason;    // the guard stopped the write

  // One plain UTF-8 text for the user: the files not written and why, a full
  // numbering, an index that could not be written. Empty when all went well
  // (a cancel is the user's own doing and needs no message).
  [[nodiscard]] std::string message() const;
};

// done tracks of count copied; bytesFlushed of the bytesTotal of the pending
// sources are on the medium, not just in the host's cache (on a USB stick the
// two differ by seconds). Returning false cancels after the current track: the
// rest stay pending.
using WriteProgress =
    std::function<bool(int done, int count, std::int64_t bytesFlushed, std::int64_t bytesTotal)>;

struct WrittenTrack {
  std::string name;    // TRACKnnn.MP3
  std::string source;  // the row's caption before (host path, UTF-8)
};
// Called each time the index is written with the tracks it names for the
// first time: what a kill from then on no longer loses.
using BatchWritten = std::function<void(const std::vector<WrittenTrack>&)>;

// Checked before each track and each index commit: a non-empty reason stops
// the write at once (the drive was pulled, say); it is reported as stopReason.
using WriteGuard = std::function<std::string()>;

// Writes every pending row in list order: a flushed copy under a hidden
// temporary name, renamed to the next free \MUSIC\TRACKnnn.MP3 without
// replacing anything (a name taken meanwhile moves on to the next number),
// then its label \INFO\TRACKnnn.MP3; only then is the row stored under its
// device name. A row that fails keeps its caption, stays pending and leaves no
// file behind. The index is rewritten after each batch of about a second of
// copying, once the batch is on the medium, so a kill loses at most the batch
// in flight; and once at the end (even with nothing pending). Keys and order
// are untouched. A row to be converted is copied from its MP3 in converted;
// one without stays pending, untouched and unreported (its conversion failed:
// the caller says why).
//
// Room is counted in the drive's blocks (each track and label rounded up, the
// index rewrite included), and a reserve is kept so that a later delete or
// repair can always write its index: a row that would not fit is refused
// before it is copied. A drive that does not tell its size refuses nothing
// (a full one then fails the copy cleanly). A failed flush, or a drive
// pulled meanwhile, stops the write before anything names the batch.
WriteReport writePendingTracks(Rows& trackList, const platform::Drive& drive,
                               const WriteOptions& options, const WriteProgress& progress = {},
                               const WriteGuard& guard = {}, const ConvertedSources& converted = {},
                               const BatchWritten& batchWritten = {});

}  // namespace tracks
