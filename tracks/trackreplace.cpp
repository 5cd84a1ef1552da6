// Replacing a stored track's file and label by renames over them.
#include "tracks/trackreplace.h"

#include "device/labelfile.h"
#include "device/labelrenderer.h"
#include "platform/drive.h"
#include "platform/medium.h"

namespace fs = std::filesystem;

namespace tracks {

namespace {

// The same stems as a write's, so a check finds what a kill leaves.
constexpr std::string_view kTrackStem = "track";
constexpr std::string_view kLabelStem = "label";

}  // namespace

std::string replaceStoredTrack(const platform::Drive& drive, TrackRow& row, const fs::path& source,
                               const device::SubItems& fresh, const WriteOptions& options) {
  platform::PosixMedium kernel(platform::PosixMedium::needsEachFileFlushed(drive.root()));
  platform::Medium& medium = options.medium != nullptr ? *options.medium : kernel;
  const auto track = drive.resolve("\\MUSIC\\" + row.caption);
  const auto label = drive.resolve("\\INFO\\" + row.caption);
  if (row.pending() || !platform::isPlainName(row.caption) || !track || !label)
    return "it is not a stored track of the drive";
  device::SubItems sub = fresh;
  sub[device::kStatus] = device::kStoredMarker;
  const auto record = device::renderTrackLabel(sub, options.format, options.font);
  if (!record) return "its label cannot be drawn (" + device::labelEngineProblem() + ")";
  std::string why;
  const auto copy = medium.copyToTemporary(source, track->parent_path(), kTrackStem, {}, &why);
  if (!copy) return "the copy failed (" + why + ")";
  const auto staged = medium.writeTemporary(label->parent_path(), kLabelStem, *record, &why);
  const auto abandon = [&](const std::string& problem) {
    (void)medium.remove(*copy);
    if (staged) (void)medium.remove(*staged);
    return problem;
  };
  if (!staged) return abandon("its label file could not be written (" + why + ")");
  if (!medium.flushFile(*copy, &why) || !medium.flushFile(*staged, &why))
    return abandon("the copy could not be flushed (" + why + ")");
  if (!medium.renameOver(*copy, *track, &why))
    return abandon("the copy could not take the track's name (" + why + ")");
  // The track is new from here on, whatever becomes of its label.
  row.sub = sub;
  if (!medium.renameOver(*staged, *label, &why)) {
    (void)medium.remove(*staged);
    return "the track was replaced, but its label could not be (" + why +
           "): the player shows the old one";
  }
  (void)medium.flushFolder(track->parent_path(), &why);
  (void)medium.flushFolder(label->parent_path(), &why);
  row.sub = sub;
  return {};
}

}  // namespace tracks
