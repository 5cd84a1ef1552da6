// The conversion of a track list's pending rows, ahead of its write.
#include "ops/pendingconversion.h"

#include <filesystem>
#include <set>

#include "convert/sourcedigest.h"
#include "metadata/audiodigest.h"
#include "metadata/globalgain.h"
#include "ops/parallelread.h"
#include "ops/reporttext.h"

namespace fs = std::filesystem;

namespace ops {

namespace {

// Read before the drive is locked: a slow source must not hold it.
ConversionDigests digestConversions(const tracks::ConvertedSources& outputs) {
  // Copied into a vector so each parallel call can fill its own slot by index.
  const std::vector<std::pair<std::string, fs::path>> files(outputs.begin(), outputs.end());
  std::vector<std::pair<std::string, std::string>> digests(files.size());
  (void)forEachInParallel(files.size(), [&](std::size_t i) {
    // A source's digest paired with its converted file's.
    digests[i] = {convert::sourceAudioDigest(files[i].first),
                  metadata::audioDigestOfFile(files[i].second)};
  });
  ConversionDigests bySource;
  for (std::size_t i = 0; i < files.size(); ++i) bySource.emplace(files[i].first, digests[i]);
  return bySource;
}

}  // namespace

PendingConversion convertPending(const tracks::Rows& rows, const convert::ConvertOptions& options,
                                 const ConvertProgress& converting, const Levels& levels) {
  // Starts from the levelled copies of the rows not converted, so one result carries both kinds of
  // source.
  PendingConversion out = levelledCopies(rows, levels);
  // A file added twice is converted once.
  std::vector<fs::path> sources;
  std::set<std::string> seen;
  for (const tracks::TrackRow& row : rows) {
    if (row.pending() && row.convert && seen.insert(row.caption).second)
      sources.emplace_back(row.caption);
  }
  if (sources.empty()) return out;
  Conversion conversion(sources, options);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const auto gain = levels.gainDb.find(sources[i].string());
    // Gains go to the conversion by index, so sources must keep the order it was given.
    if (gain != levels.gainDb.end()) conversion.setGain(i, gain->second);
  }
  const int count = static_cast<int>(sources.size());
  const bool ran = conversion.run([&](const ConversionProgress& step) {
    if (!converting) return true;
    // step.file counts from 0; the caller is told it counting from 1.
    out.cancelled = !converting({static_cast<int>(step.file) + 1, count,
                                 sources[step.file].string(), step.fraction, step.overall});
    return !out.cancelled;
  });
  // On cancel no results are gathered; the levelled copies already made stay in out.
  if (out.cancelled) return out;
  static_cast<void>(ran);  // a folder that could not be made fails every file, with its reason
  tracks::ConvertedSources converted;
  for (const ConvertedFile& file : conversion.results()) {
    if (file.ok())
      converted.emplace(file.source.string(), file.output);
    else
      out.failures.push_back(
          {file.source.string(), "it could not be converted (" + file.problem + ")"});
    if (!file.warning.empty())
      out.warnings.push_back(shortened(file.source.string()) + ": " + file.warning);
  }
  // Converted outputs are digested without the drive's lock being held.
  out.digests.merge(digestConversions(converted));
  for (const auto& [source, mp3] : converted) {
    // Only a nonzero gain is recorded for a converted source.
    if (const auto gain = levels.gainDb.find(source);
        gain != levels.gainDb.end() && gain->second != 0)
      out.gains[source] = gain->second;
  }
  out.sources.merge(converted);
  // The conversion's folder moves into the result, so its outputs live as long as out.
  out.folder = conversion.takeFolder();
  return out;
}

PendingConversion levelledCopies(const tracks::Rows& rows, const Levels& levels) {
  PendingConversion out;
  std::vector<std::pair<std::string, int>> todo;  // source, steps
  std::set<std::string> seen;
  for (const tracks::TrackRow& row : rows) {
    if (!row.pending() || row.convert || !seen.insert(row.caption).second) continue;
    const auto gain = levels.gainDb.find(row.caption);
    // The gain becomes whole gain steps; a gain giving 0 steps needs no copy.
    const int steps = gain == levels.gainDb.end() ? 0 : metadata::gainStepsFor(gain->second);
    if (steps != 0) todo.emplace_back(row.caption, steps);
  }
  if (todo.empty()) return out;
  std::string why;
  // Without a folder no source is levelled, and each is written as it is, with a warning.
  out.levelledFolder = ConvertedFolder::create(&why);
  if (out.levelledFolder.empty()) {
    for (const auto& [source, steps] : todo)
      out.warnings.push_back(shortened(source) + ": written as it is, not levelled (" + why + ")");
    return out;
  }
  struct Copy {
    fs::path target;
    std::string problem;
    metadata::GainReport report;
    std::pair<std::string, std::string> digests;
  };
  std::vector<Copy> copies(todo.size());
  (void)forEachInParallel(todo.size(), [&](std::size_t i) {
    Copy& c = copies[i];
    // Names come from the index, so copies never collide in the folder.
    c.target = out.levelledFolder.path() / ("level-" + std::to_string(i) + ".mp3");
    if (!metadata::copyWithGain(todo[i].first, c.target, todo[i].second, &c.problem, &c.report)) {
      // An empty target marks the failure for the loop below.
      c.target.clear();
      return;
    }
    c.digests = {metadata::audioDigestOfFile(todo[i].first), metadata::audioDigestOfFile(c.target)};
  });
  for (std::size_t i = 0; i < todo.size(); ++i) {
    const auto& [source, steps] = todo[i];
    const Copy& c = copies[i];
    if (c.target.empty()) {
      out.warnings.push_back(shortened(source) + ": written as it is, not levelled (" + c.problem +
                             ")");
      continue;
    }
    if (!c.report.complete())
      out.warnings.push_back(shortened(source) +
                             ": levelled in part (frames the gain cannot move)");
    out.sources.emplace(source, c.target);
    out.digests.emplace(source, c.digests);
    // The gain recorded is the quantised one, steps times the step size, not the gain that was
    // asked for.
    out.gains[source] = steps * metadata::kGainStepDb;
  }
  return out;
}

}  // namespace ops
