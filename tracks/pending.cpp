// Files from the PC as pending rows of the track list, and dropped M3U lists.
#include "tracks/pending.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "convert/audioprobe.h"
#include "convert/mp3estimate.h"
#include "convert/mp3tags.h"
#include "convert/transcoder.h"
#include "platform/asciifold.h"
#include "platform/codepage.h"
#include "platform/fileops.h"
#include "tracks/hostplaylist.h"
#include "tracks/rowlist.h"
#include "tracks/sourcefile.h"
#include "tracks/trackinfo.h"

namespace fs = std::filesystem;

namespace tracks {

namespace {

// The paths a drop tries for an entry, in order: a line relative to no
// folder of its own against the current folder first, then against the list's
// folder, that one left out when both are the same file (a list dropped from
// the current folder).
std::vector<std::string> dropCandidates(const HostListEntry& entry) {
  std::vector<std::string> out;
  if (!entry.fromCurrentFolder.empty()) {
    std::error_code ec;
    const bool sameFile = fs::equivalent(entry.fromCurrentFolder, entry.path, ec) && !ec;
    out.push_back(entry.fromCurrentFolder);
    if (sameFile) return out;
  }
  out.push_back(entry.path);
  return out;
}

// Why an entry names nothing that could be added; empty when a candidate is a file.
std::string entryLeftOut(const HostListEntry& entry) {
  bool found = false;
  for (const std::string& candidate : dropCandidates(entry)) {
    std::error_code ec;
    const fs::file_status status = fs::status(candidate, ec);
    if (!ec && fs::is_regular_file(status)) return {};
    found = found || (!ec && fs::exists(status));
  }
  if (found) return "not a file";
  return entry.piece == LinePiece::Head ? "longer than a list line may be" : "not on this computer";
}

// A list's text as a host path would read.
std::string withHostSeparators(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// A text, an image or a list named in a list would go to the player as a
// track it cannot play: only what holds an MPEG audio frame goes in.
std::string_view refusalOf(AudioFound found) {
  switch (found) {
    case AudioFound::Unreadable:
      return "the file cannot be read";
    case AudioFound::Empty:
      return "the file is empty";
    case AudioFound::NoFrame:
      return "no MPEG audio frame was found in it";
    case AudioFound::NoFile:
    case AudioFound::Frame:
      break;
  }
  return {};
}

// [lower-case extension]: names under which a file is taken for MPEG audio
// first, so adding MP3s never loads the converter.
constexpr std::array<std::string_view, 4> kMpegExtensions = {".mp3", ".mp2", ".mp1", ".mpa"};

bool hasMpegName(const fs::path& path) {
  const std::string ext = platform::lowerAscii(path.extension().string());
  return std::find(kMpegExtensions.begin(), kMpegExtensions.end(), ext) != kMpegExtensions.end();
}

// A text of the source's tags as the MP3 readers give it: CP932 bytes, and
// the full spelling when tags are read in Unicode.
void putText(device::SubItems& sub, int item, const std::string& utf8, bool unicode) {
  if (utf8.empty()) return;
  const auto at = static_cast<std::size_t>(item);
  sub[at] = platform::utf8ToCp932(utf8);
  sub.unicode[at] = unicode ? utf8 : std::string();
}

TrackRow convertRow(const std::string& hostPath, const convert::AudioProbe& probe,
                    const metadata::TagOptions& tags, const convert::ConvertOptions& options) {
  TrackRow row;
  row.caption = hostPath;
  row.convert = true;
  device::SubItems& sub = row.sub;
  const bool unicode = tags.unicode;
  putText(sub, device::kTitle, fs::path(hostPath).stem().string(), unicode);
  const convert::SourceTags source = convert::readSourceTags(hostPath);
  putText(sub, device::kTitle, source.title, unicode);
  putText(sub, device::kArtist, source.artist, unicode);
  putText(sub, device::kAlbum, source.album, unicode);
  putText(sub, device::kGenre, source.genre, unicode);
  putText(sub, device::kComment, source.comment, unicode);
  if (source.track > 0) sub[device::kTrackNumber] = std::to_string(source.track);
  if (source.year > 0) sub[device::kYear] = std::to_string(source.year);
  if (probe.seconds > 0)
    sub[device::kDuration] = std::to_string(static_cast<std::int64_t>(std::trunc(probe.seconds)));
  // VBR follows the music: the rate is measured on a stretch of the source.
  const double kbps = options.mode == convert::ConvertOptions::Mode::Vbr
                          ? convert::sampledKbps(hostPath, options)
                          : 0;
  sub[device::kFileSize] = std::to_string(convert::estimateMp3Bytes(probe.seconds, options, kbps));
  sub[device::kStatus] = device::kPendingMarker;
  return row;
}

}  // namespace

std::optional<TrackRow> readPendingTrack(const std::string& hostPath, std::string* whyNot,
                                         const metadata::TagOptions& tags,
                                         const convert::ConvertOptions& convert) {
  if (whyNot != nullptr) whyNot->clear();
  const fs::path path(hostPath);
  // A fifo or a device is passed over as a missing file is, unopened: its
  // read could wait for ever. Kernel files look regular and are refused.
  if (!platform::fileExists(path)) return std::nullopt;
  if (std::string refused = sourceRefusal(path); !refused.empty()) {
    if (whyNot != nullptr) *whyNot = std::move(refused);
    return std::nullopt;
  }
  std::optional<convert::AudioProbe> probe;
  if (!hasMpegName(path) && platform::fileExists(path)) {
    probe = convert::probeAudio(path);
    if (probe->kind == convert::AudioProbe::Kind::Convertible)
      return convertRow(hostPath, *probe, tags, convert);
  }
  TrackRow row;
  row.caption = hostPath;
  const AudioFound found = ReadTrackInfoFound(row.sub, path, tags);
  if (found == AudioFound::NoFile) return std::nullopt;
  if (found == AudioFound::Frame) {
    row.sub[device::kStatus] = device::kPendingMarker;
    return row;
  }
  // A file named as MPEG audio that holds none may still be another format.
  if (found == AudioFound::NoFrame && !probe) {
    const convert::AudioProbe other = convert::probeAudio(path);
    if (other.kind == convert::AudioProbe::Kind::Convertible)
      return convertRow(hostPath, other, tags, convert);
  }
  if (whyNot != nullptr) {
    // The converter's words say why a file of another kind is no use.
    const bool told = found == AudioFound::NoFrame && probe && !probe->problem.empty();
    *whyNot = told ? probe->problem : std::string(refusalOf(found));
  }
  return std::nullopt;
}

bool AddPendingTrack(Rows& rows, const std::string& hostPath, std::string* whyNot,
                     const metadata::TagOptions& tags) {
  std::optional<TrackRow> row = readPendingTrack(hostPath, whyNot, tags);
  if (!row) return false;
  appendRow(rows, std::move(*row));
  return true;
}

bool isM3uList(std::string_view name) {
  const std::size_t slash = name.find_last_of('/');
  const std::string_view file = slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::size_t dot = file.find_last_of('.');
  return dot != std::string_view::npos &&
         platform::equalsIgnoringAsciiCase(file.substr(dot), ".m3u");
}

std::vector<std::string> expandDroppedNames(const std::vector<std::string>& names,
                                            const platform::DriveTable& table) {
  std::vector<std::string> out;
  for (const std::string& name : names) {
    if (!isM3uList(name)) {
      out.push_back(name);
      continue;
    }
    if (const auto list = readHostPlaylist(name, table)) {
      for (const HostListEntry& entry : list->entries) {
        for (std::string& candidate : dropCandidates(entry)) out.push_back(std::move(candidate));
      }
    }
  }
  return out;
}

std::vector<ListLineLeftOut> listLinesLeftOut(const std::vector<std::string>& names,
                                              const platform::DriveTable& table) {
  std::vector<ListLineLeftOut> out;
  for (const std::string& name : names) {
    const auto list = isM3uList(name) ? readHostPlaylist(name, table) : std::nullopt;
    if (!list) continue;
    for (const HostListEntry& entry : list->entries) {
      // A long line is told once.
      if (entry.piece == LinePiece::Tail) continue;
      if (std::string reason = entryLeftOut(entry); !reason.empty())
        out.push_back({withHostSeparators(entry.text), std::move(reason)});
    }
    for (const HostListSkip& skip : list->skipped)
      out.push_back({withHostSeparators(skip.text), skip.reason});
  }
  return out;
}

}  // namespace tracks
