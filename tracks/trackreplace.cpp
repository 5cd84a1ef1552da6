// Replacing a stored track's file and label by renames over them.
#include "tracks/trackreplace.h"

#include <algorithm>
#include <system_error>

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
constexpr std::string_view kRecordSuffix = ".replace";
constexpr std::size_t kMaxRecordBytes = 512;

// \INFO\.TRACK012.MP3.replace: not a temporary name, so no cleanup removes it.
std::string recordName(const std::string& track) {
  return "." + track + std::string(kRecordSuffix);
}

// The staged copy and label, flushed, named in a record that is on the medium
// before either takes its name: from then on the replace is finished, never undone.
bool recordReplace(platform::Medium& medium, const fs::path& record, const fs::path& copy,
                   const fs::path& label, std::string& why) {
  const std::string text = copy.filename().string() + "\n" + label.filename().string() + "\n";
  const auto staged = medium.writeTemporary(record.parent_path(), "replace", text, &why);
  if (!staged) return false;
  if (!medium.flushFile(*staged, &why) || !medium.renameOver(*staged, record, &why)) {
    (void)medium.remove(*staged);
    return false;
  }
  return medium.flushFolder(record.parent_path(), &why);
}

// The staged file a record names, when it is one this program stages.
std::optional<fs::path> stagedFile(const fs::path& folder, const std::string& name) {
  if (!platform::isPlainName(name) || !platform::isTemporaryName(name)) return std::nullopt;
  return folder / name;
}

// Carries out one record: each staged file that is still there takes its name.
bool finishOne(const platform::Drive& drive, platform::Medium& medium, const std::string& track,
               const fs::path& recordPath, std::string& why) {
  const auto trackPath = drive.resolve("\\MUSIC\\" + track);
  const auto labelPath = drive.resolve("\\INFO\\" + track);
  if (!trackPath || !labelPath) return medium.remove(recordPath);
  const std::string text = platform::readFileHead(recordPath, kMaxRecordBytes).value_or("");
  const std::size_t cut = text.find('\n');
  const std::size_t end = cut == std::string::npos ? cut : text.find('\n', cut + 1);
  const auto copy = stagedFile(trackPath->parent_path(), text.substr(0, cut));
  const auto label = end == std::string::npos ? std::nullopt
                                              : stagedFile(labelPath->parent_path(),
                                                           text.substr(cut + 1, end - cut - 1));
  // Only a whole record is carried out; a track deleted since keeps no copy.
  const bool whole = copy && label && platform::fileExists(*trackPath);
  for (const auto& [from, to] : {std::pair{copy, *trackPath}, std::pair{label, *labelPath}}) {
    if (!from || !platform::fileExists(*from)) continue;
    if (whole ? !medium.renameOver(*from, to, &why) : !medium.remove(*from)) return false;
  }
  if (!medium.flushFolder(trackPath->parent_path(), &why) ||
      !medium.flushFolder(labelPath->parent_path(), &why))
    return false;
  return medium.remove(recordPath);
}

}  // namespace

std::vector<std::string> recordedReplaces(const platform::Drive& drive) {
  std::vector<std::string> tracks;
  const auto info = drive.resolve("\\INFO");
  if (!info) return tracks;
  std::error_code ec;
  for (fs::directory_iterator it(*info, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= 1 + kRecordSuffix.size() || name.front() != '.' ||
        !name.ends_with(kRecordSuffix) || !it->is_regular_file(ec))
      continue;
    std::string track = name.substr(1, name.size() - 1 - kRecordSuffix.size());
    if (platform::isPlainName(track) && !track.starts_with('.')) tracks.push_back(std::move(track));
  }
  std::sort(tracks.begin(), tracks.end());
  return tracks;
}

FinishedReplaces finishRecordedReplaces(const platform::Drive& drive, platform::Medium* medium) {
  platform::PosixMedium kernel(platform::PosixMedium::needsEachFileFlushed(drive.root()));
  platform::Medium& m = medium != nullptr ? *medium : kernel;
  FinishedReplaces finished;
  for (const std::string& track : recordedReplaces(drive)) {
    const auto path = drive.resolve("\\INFO\\" + recordName(track));
    std::string why;
    if (!path || !finishOne(drive, m, track, *path, why)) {
      finished.error = track + ": " + (why.empty() ? "it could not be carried out" : why);
      return finished;
    }
    finished.tracks.push_back(track);
  }
  return finished;
}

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
  // The staged names too: the record must never name a copy a power cut took.
  if (!medium.flushFile(*copy, &why) || !medium.flushFile(*staged, &why) ||
      !medium.flushFolder(copy->parent_path(), &why))
    return abandon("the copy could not be flushed (" + why + ")");
  const fs::path recordPath = label->parent_path() / recordName(row.caption);
  if (!recordReplace(medium, recordPath, *copy, *staged, why))
    return abandon("the replace could not be recorded (" + why + ")");
  if (!medium.renameOver(*copy, *track, &why)) {
    (void)medium.remove(recordPath);
    return abandon("the copy could not take the track's name (" + why + ")");
  }
  // The track is new from here on, whatever becomes of its label.
  row.sub = sub;
  if (!medium.renameOver(*staged, *label, &why))
    return "the track was replaced, but its label not yet (" + why +
           "): the next write or a repair gives it its label";
  (void)medium.flushFolder(track->parent_path(), &why);
  (void)medium.flushFolder(label->parent_path(), &why);
  (void)medium.remove(recordPath);
  return {};
}

}  // namespace tracks
