// The conversion of a track list's pending rows, ahead of its write.
#include "ops/pendingconversion.h"

#include <filesystem>
#include <set>

#include "convert/sourcedigest.h"
#include "metadata/audiodigest.h"
#include "ops/parallelread.h"
#include "ops/reporttext.h"

namespace fs = std::filesystem;

namespace ops {

namespace {

// Read before the drive is locked: a slow source must not hold it.
ConversionDigests digestConversions(const tracks::ConvertedSources& outputs) {
  const std::vector<std::pair<std::string, fs::path>> files(outputs.begin(), outputs.end());
  std::vector<std::pair<std::string, std::string>> digests(files.size());
  (void)forEachInParallel(files.size(), [&](std::size_t i) {
    digests[i] = {convert::sourceAudioDigest(files[i].first),
                  metadata::audioDigestOfFile(files[i].second)};
  });
  ConversionDigests bySource;
  for (std::size_t i = 0; i < files.size(); ++i) bySource.emplace(files[i].first, digests[i]);
  return bySource;
}

}  // namespace

PendingConversion convertPending(const tracks::Rows& rows, const convert::ConvertOptions& options,
                                 const ConvertProgress& converting) {
  PendingConversion out;
  // A file added twice is converted once.
  std::vector<fs::path> sources;
  std::set<std::string> seen;
  for (const tracks::TrackRow& row : rows) {
    if (row.pending() && row.convert && seen.insert(row.caption).second)
      sources.emplace_back(row.caption);
  }
  if (sources.empty()) return out;
  Conversion conversion(sources, options);
  const int count = static_cast<int>(sources.size());
  const bool ran = conversion.run([&](const ConversionProgress& step) {
    if (!converting) return true;
    out.cancelled = !converting({static_cast<int>(step.file) + 1, count,
                                 sources[step.file].string(), step.fraction, step.overall});
    return !out.cancelled;
  });
  if (out.cancelled) return out;
  static_cast<void>(ran);  // a folder that could not be made fails every file, with its reason
  for (const ConvertedFile& file : conversion.results()) {
    if (file.ok())
      out.sources.emplace(file.source.string(), file.output);
    else
      out.failures.push_back(
          {file.source.string(), "it could not be converted (" + file.problem + ")"});
    if (!file.warning.empty())
      out.warnings.push_back(shortened(file.source.string()) + ": " + file.warning);
  }
  out.digests = digestConversions(out.sources);
  out.folder = conversion.takeFolder();
  return out;
}

}  // namespace ops
