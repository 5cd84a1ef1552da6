// Loudness by the audio's identity, measured once, and the gains it gives.
#include "ops/levelling.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <set>

#include "convert/levelling.h"
#include "convert/loudness.h"
#include "convert/sourcedigest.h"
#include "device/subitems.h"
#include "metadata/audiodigest.h"
#include "ops/parallelread.h"
#include "ops/sync.h"
#include "ops/syncmemory.h"
#include "ops/workspacestate.h"
#include "platform/drive.h"
#include "platform/fileops.h"

namespace fs = std::filesystem;

namespace ops {

namespace {

// Less than this is no change worth a converted file of its own.
constexpr double kNoGain = 0.1;  // dB

// One per distinct pending source; digest is its audio's identity, the key the memory files
// loudness under.
struct Source {
  std::string path;
  bool converted = false;
  std::string album;  // folder and album tag; empty: a track on its own
  std::string digest;
  convert::Loudness loudness;
};

// Takes pending rows only, each caption once. The album key joins folder and tag with a newline,
// so one tag in two folders makes two albums: "/a/x.mp3" tagged "Best" keys as "/a\nBest".
std::vector<Source> sourcesOf(const tracks::Rows& rows, Loudness mode) {
  std::vector<Source> sources;
  std::set<std::string> seen;
  for (const tracks::TrackRow& row : rows) {
    if (!row.pending() || !seen.insert(row.caption).second) continue;
    Source s{row.caption, row.convert, {}, {}, {}};
    const std::string& album = row.sub[device::kAlbum];
    if (mode == Loudness::Album && !album.empty())
      s.album = fs::path(row.caption).parent_path().string() + '\n' + album;
    sources.push_back(std::move(s));
  }
  return sources;
}

// Figures from the memory are marked valid; fromTags keeps its default, as only measured figures
// are ever remembered.
convert::Loudness fromMemory(const KnownLoudness& known) {
  convert::Loudness l;
  l.valid = true;
  l.integrated = known.integrated;
  l.truePeak = known.truePeak;
  l.seconds = known.seconds;
  return l;
}

// The figures of each source: the memory's, else measured (or read from its
// gain tags), every core at once.
bool measure(std::vector<Source>& sources, const ConvertProgress& measuring) {
  (void)forEachOnEveryCore(sources.size(), [&](std::size_t i) {
    // Converted sources and plain ones are digested by different functions; the lookup and
    // remembering below use whichever digest this chose.
    sources[i].digest = sources[i].converted ? convert::sourceAudioDigest(sources[i].path)
                                             : metadata::audioDigestOfFile(sources[i].path);
  });
  SyncMemory memory;
  std::vector<std::size_t> todo;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    // Only sources the memory has no figures for go on to be measured; when every one is known,
    // nothing is measured.
    if (const auto known = memory.loudnessOf(sources[i].digest))
      sources[i].loudness = fromMemory(*known);
    else
      todo.push_back(i);
  }
  if (todo.empty()) return true;
  std::atomic<bool> cancel{false};
  const int count = static_cast<int>(todo.size());
  const bool done = forEachOnEveryCore(
      todo.size(),
      [&](std::size_t k) {
        convert::ConvertControl control;
        control.cancel = &cancel;
        sources[todo[k]].loudness = convert::measureLoudness(sources[todo[k]].path, control);
      },
      [&](int finished, int) {
        const std::string& path =
            sources[todo[std::min(static_cast<std::size_t>(finished), todo.size() - 1)]].path;
        const double overall = count > 0 ? static_cast<double>(finished) / count : 1.0;
        // A false answer sets cancel, which both the running measurements (through control.cancel)
        // and the pool see.
        if (measuring && !measuring({finished, count, path, 0, overall})) cancel = true;
        return !cancel;
      });
  // A cancelled run remembers nothing, so no partial figures reach the memory.
  if (!done || cancel) return false;
  // Figures from tags follow the tags, not the audio: only measured ones are kept.
  for (const std::size_t i : todo) {
    const convert::Loudness& l = sources[i].loudness;
    if (l.valid && !l.fromTags)
      (void)memory.rememberLoudness(sources[i].digest, {l.integrated, l.truePeak, l.seconds});
  }
  return true;
}

// A converted file's encoding lifts its peak a little: it is levelled further under.
double gainOf(const convert::Loudness& loudness, bool converted) {
  // Converted sources get a lower true-peak ceiling by the encoding headroom, so the gain is
  // computed against less room.
  const double ceiling =
      convert::kLevellingCeiling - (converted ? convert::kEncodingHeadroom : 0.0);
  const double gain = convert::levellingGain(loudness, convert::kLevellingTarget, ceiling);
  // A gain under 0.1 dB either way counts as none: 0.05 gives 0, -0.2 stays.
  return std::abs(gain) < kNoGain ? 0.0 : gain;
}

}  // namespace

Levels levelsFor(const tracks::Rows& rows, Loudness mode, const ConvertProgress& measuring) {
  Levels levels;
  if (mode == Loudness::Off) return levels;
  std::vector<Source> sources = sourcesOf(rows, mode);
  if (sources.empty()) return levels;
  if (!measure(sources, measuring)) {
    levels.cancelled = true;
    return levels;
  }
  std::map<std::string, std::vector<const Source*>> albums;
  for (const Source& s : sources) {
    // A source without valid figures gets no gain, so it is written as it is, and its reason is
    // listed.
    if (!s.loudness.valid) {
      levels.unmeasured.push_back(
          s.path + ": " +
          (s.loudness.problem.empty() ? "it could not be measured" : s.loudness.problem));
    } else if (s.album.empty()) {
      levels.gainDb[s.path] = gainOf(s.loudness, s.converted);
    } else {
      albums[s.album].push_back(&s);
    }
  }
  // An album shares one gain from its combined loudness; one converted track lowers the ceiling
  // for the whole album, so its tracks stay level with each other.
  for (const auto& [album, tracks] : albums) {
    std::vector<convert::Loudness> figures;
    bool converted = false;
    for (const Source* s : tracks) {
      figures.push_back(s->loudness);
      converted = converted || s->converted;
    }
    const double gain = gainOf(convert::albumLoudness(figures), converted);
    for (const Source* s : tracks) levels.gainDb[s->path] = gain;
  }
  return levels;
}

// A remembered gain is reported only while the stored file keeps the size and time it had when
// written; a track rewritten since is left out.
std::map<std::string, double> levelledTracks(const platform::Drive& drive) {
  std::map<std::string, double> gains;
  SyncMemory memory;
  for (const LevelledTrack& t : memory.levelledOn(playerKey(toDriveRef(drive)))) {
    const auto now = trackStamp(drive, t.name);
    if (now && now->size == t.trackSize && now->mtime == t.trackMtime) gains[t.name] = t.gainDb;
  }
  return gains;
}

void rememberLevelled(const platform::Drive& drive, const std::string& name, double gainDb) {
  const auto now = trackStamp(drive, name);
  // A track whose stamp cannot be read is not remembered at all.
  if (!now) return;
  SyncMemory memory;
  (void)memory.rememberLevelled(playerKey(toDriveRef(drive)),
                                {name, now->size, now->mtime, gainDb});
}

// The sign is always printed: -4.5 gives "-4.5 dB", 3 gives "+3.0 dB".
std::string gainText(double gainDb) {
  char text[32];
  std::snprintf(text, sizeof text, "%+.1f dB", gainDb);
  // Whatever the locale says a decimal point is.
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  return text;
}

}  // namespace ops
