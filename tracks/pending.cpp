// Files from the PC as pending rows of the track list, and dropped M3U lists.
#include "tracks/pending.h"

#include <algorithm>
#include <array>
#include <cctype>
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
#include "platform/drivetable.h"
#include "platform/fileops.h"
#include "tracks/rowlist.h"
#include "tracks/sourcefile.h"
#include "tracks/trackinfo.h"

namespace fs = std::filesystem;

namespace tracks {

namespace {

// A list line is read into a 1000-byte buffer: a longer line is split into
// several entries of at most 999 bytes.
constexpr std::size_t kLineBufferBytes = 1000;
// Only the head of a list is read: a real one is a few kilobytes.
constexpr std::size_t kMaxListBytes = 16 * 1024 * 1024;
constexpr std::string_view kUtf8Bom = "\xef\xbb\xbf";

bool isUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    if (c < 0x80) {
      extra = 0;
    } else if (c >= 0xc2 && c <= 0xdf) {
      extra = 1;
    } else if (c >= 0xe0 && c <= 0xef) {
      extra = 2;
    } else if (c >= 0xf0 && c <= 0xf4) {
      extra = 3;
    } else {
      return false;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

struct ListEntry {
  std::string text;
  bool continued = false;  // the rest of a line longer than the buffer
};

// The entries of a list as the line buffer reads them, each cut at its first
// CR, LF or NUL (the rest of a C string is never seen).
std::vector<ListEntry> listEntries(std::string_view bytes) {
  std::vector<ListEntry> entries;
  std::size_t pos = 0;
  bool continued = false;
  while (pos < bytes.size()) {
    std::size_t end = pos;
    bool lineEnded = false;
    while (end < bytes.size() && end - pos < kLineBufferBytes - 1) {
      if (bytes[end++] == '\n') {
        lineEnded = true;
        break;
      }
    }
    std::string_view chunk = bytes.substr(pos, end - pos);
    chunk = chunk.substr(0, chunk.find_first_of(std::string_view("\r\n\0", 3)));
    entries.push_back({std::string(chunk), continued});
    continued = !lineEnded;
    pos = end;
  }
  return entries;
}

// Host text of a line with "/" as its only separator. CP932's second bytes may
// be 0x5C, so the line is decoded before separators are touched.
std::string hostLine(std::string_view line) {
  std::string text = isUtf8(line) ? std::string(line) : platform::cp932ToUtf8(line);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

// ExtractFileDir's manner: no trailing separator except at the root.
std::string joinPath(const fs::path& folder, std::string_view tail) {
  std::string head = folder.string();
  while (!head.empty() && head.back() == '/') head.pop_back();
  while (!tail.empty() && tail.front() == '/') tail.remove_prefix(1);
  return head + "/" + std::string(tail);
}

fs::path absoluteOf(const std::string& name) {
  std::error_code ec;
  fs::path abs = fs::absolute(name, ec);
  return ec ? fs::path(name) : abs.lexically_normal();
}

fs::path driveFolderOf(const fs::path& listPath, const platform::DriveTable& table) {
  const char letter = table.driveOf(listPath);
  if (letter != 0) {
    if (auto folder = table.folderOf(letter)) return *folder;
  }
  return fs::path("/");
}

// The line as it stands: a drive path ("e:/x.mp3") through the drive table,
// anything else against the current folder.
std::string withDriveLetter(const std::string& line, const platform::DriveTable& table) {
  const auto first = static_cast<unsigned char>(line[0]);
  if (line.size() >= 2 && line[1] == ':' && first < 0x80 && std::isalpha(first) != 0) {
    if (auto folder = table.folderOf(line[0])) return joinPath(*folder, line.substr(2));
  }
  return absoluteOf(line).string();
}

// One entry of a list: its text (host separators) and the paths it may name.
struct ListLine {
  std::string text;
  std::vector<std::string> candidates;
  bool continued = false;  // a further piece of a line longer than the buffer
};

std::vector<ListLine> listLines(const std::string& listName, const platform::DriveTable& table) {
  std::vector<ListLine> lines;
  const fs::path listPath = absoluteOf(listName);
  const auto bytes = platform::readFileHead(listPath, kMaxListBytes);
  if (!bytes) return lines;
  std::string_view content = *bytes;
  if (content.substr(0, kUtf8Bom.size()) == kUtf8Bom) content.remove_prefix(kUtf8Bom.size());
  const fs::path listFolder = listPath.parent_path();
  const fs::path driveFolder = driveFolderOf(listPath, table);
  for (const auto& [entry, continued] : listEntries(content)) {
    std::string line = hostLine(entry);
    if (line.empty()) continue;  // names no file under either rule
    ListLine& out = lines.emplace_back(ListLine{line, {}, continued});
    if (entry.front() == '\\') {
      out.candidates.push_back(joinPath(driveFolder, line));
      continue;
    }
    // Every player on this system writes host paths so; the file is the user's to name.
    if (entry.front() == '/') {
      out.candidates.push_back(fs::path(line).lexically_normal().string());
      continue;
    }
    std::string here = withDriveLetter(line, table);
    std::string underList = joinPath(listFolder, line);
    std::error_code ec;
    const bool sameFile = fs::equivalent(here, underList, ec) && !ec;
    out.candidates.push_back(std::move(here));
    if (!sameFile) out.candidates.push_back(std::move(underList));
  }
  return lines;
}

// "scheme://" with a scheme of letters: an address no file of this computer has.
bool isNetworkAddress(std::string_view line) {
  const std::size_t colon = line.find("://");
  if (colon == std::string_view::npos || colon < 2) return false;
  return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                     [](unsigned char c) { return std::isalpha(c) != 0; });
}

// Why a line names nothing that could be added; empty when one candidate is a file.
std::string lineLeftOut(const ListLine& line) {
  if (isNetworkAddress(line.text)) return "a network address, not a file of this computer";
  bool found = false;
  for (const std::string& candidate : line.candidates) {
    std::error_code ec;
    const fs::file_status status = fs::status(candidate, ec);
    if (!ec && fs::is_regular_file(status)) return {};
    found = found || (!ec && fs::exists(status));
  }
  if (found) return "not a file";
  return line.text.size() >= kLineBufferBytes - 1 ? "longer than a list line may be"
                                                  : "not on this computer";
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
  if (dot == std::string_view::npos) return false;
  const std::string_view ext = file.substr(dot);
  constexpr std::string_view kM3u = ".M3U";
  if (ext.size() != kM3u.size()) return false;
  for (std::size_t i = 0; i < ext.size(); ++i) {
    char c = ext[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kM3u[i]) return false;
  }
  return true;
}

std::vector<std::string> expandDroppedNames(const std::vector<std::string>& names,
                                            const platform::DriveTable& table) {
  std::vector<std::string> out;
  for (const std::string& name : names) {
    if (isM3uList(name)) {
      for (ListLine& line : listLines(name, table)) {
        for (std::string& candidate : line.candidates) out.push_back(std::move(candidate));
      }
    } else {
      out.push_back(name);
    }
  }
  return out;
}

std::vector<ListLineLeftOut> listLinesLeftOut(const std::vector<std::string>& names,
                                              const platform::DriveTable& table) {
  std::vector<ListLineLeftOut> out;
  for (const std::string& name : names) {
    if (!isM3uList(name)) continue;
    for (const ListLine& line : listLines(name, table)) {
      // A comment (#EXTM3U, #EXTINF) names nothing; a long line is told once.
      if (line.continued || line.text.front() == '#') continue;
      if (std::string reason = lineLeftOut(line); !reason.empty())
        out.push_back({line.text, std::move(reason)});
    }
  }
  return out;
}

}  // namespace tracks
