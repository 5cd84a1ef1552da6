// Export: the player's tracks to a folder of the PC under names from their tags, and its playlists.
#include "ops/exportops.h"
#include "ops/workspacestate.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "device/subitems.h"
#include "ops/parallelread.h"
#include "ops/workspace.h"
#include "ops/writesession.h"
#include "platform/asciifold.h"
#include "platform/codepage.h"
#include "platform/drive.h"
#include "platform/drivefolder.h"
#include "platform/fileops.h"
#include "platform/uniquefd.h"
#include "playlists/catalogue.h"
#include "tracks/trackinfo.h"

namespace ops {

namespace fs = std::filesystem;

namespace {

constexpr char kUnknownArtist[] = "Unknown Artist";
constexpr char kUnknownAlbum[] = "Unknown Album";
constexpr char kTrackExtension[] = ".mp3";
constexpr char kListExtension[] = ".m3u8";
// " (2)" ... past this many a folder is not worth filling further.
constexpr int kMaxSuffix = 9999;
// What FAT, exFAT and NTFS refuse in a name, besides control characters.
constexpr std::string_view kRefused = "\\/:*?\"<>|";
// The names Windows keeps for devices, with or without an extension.
constexpr std::array<std::string_view, 4> kDeviceNames = {"con", "prn", "aux", "nul"};
constexpr std::array<std::string_view, 2> kNumberedDevices = {"com", "lpt"};
constexpr std::chrono::milliseconds kLockPoll{50};

// Names compare as a case-insensitive file system would compare them; a
// file system that also folds other letters refuses the rename, and the next
// name is taken.
std::string folded(std::string_view name) { return platform::lowerAscii(name); }

// The length of the UTF-8 sequence at text[i]; 0 when none starts there
// (overlong forms and surrogates included).
std::size_t utf8Length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char c = byte(0);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3;
    if (c == 0xe0) low = 0xa0;
    if (c == 0xed) high = 0x9f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4;
    if (c == 0xf0) low = 0x90;
    if (c == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (i + n > text.size() || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < n; ++k) {
    if ((byte(k) & 0xc0) != 0x80) return 0;
  }
  return n;
}

// One character of a name as it may stand in a file name.
void appendSafe(std::string& out, std::string_view text, std::size_t at, std::size_t length) {
  const auto c = static_cast<unsigned char>(text[at]);
  const bool c1Control =
      length == 2 && c == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0;
  if (length == 0) {
    out += '_';
  } else if ((length == 1 && (c < 0x20 || c == 0x7f)) || c1Control) {
    out += ' ';
  } else if (length == 1 && kRefused.find(static_cast<char>(c)) != std::string_view::npos) {
    out += '_';
  } else {
    out.append(text.substr(at, length));
  }
}

// Spaces and dots at either end: a leading dot hides a file, and Windows drops trailing ones.
void trimEnds(std::string& name) {
  const std::size_t first = name.find_first_not_of(" .");
  if (first == std::string::npos) {
    name.clear();
    return;
  }
  name.erase(0, first);
  name.erase(name.find_last_not_of(" .") + 1);
}

bool isDeviceName(std::string_view name) {
  const std::string base = folded(name.substr(0, name.find('.')));
  for (std::string_view device : kDeviceNames) {
    if (base == device) return true;
  }
  for (std::string_view device : kNumberedDevices) {
    if (base.size() == 4 && base.starts_with(device) && base[3] >= '1' && base[3] <= '9')
      return true;
  }
  return false;
}

std::string counted(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A shared lock on the drive's root: no write of this tool runs meanwhile.
// Reading needs no write access, so a read-only drive exports too.
std::optional<platform::UniqueFd> lockForReading(const platform::Drive& drive,
                                                 const DriveIdentity& expected,
                                                 std::chrono::milliseconds wait, std::string& why) {
  platform::UniqueFd fd = openDriveRoot(drive, why);
  if (!fd.valid()) return std::nullopt;
  const auto until = std::chrono::steady_clock::now() + wait;
  while (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
      why = kBusy;
      return std::nullopt;
    }
    std::this_thread::sleep_for(kLockPoll);
  }
  const DriveIdentity locked = identifyDrive(fd.get());
  if (!(identifyDrive(drive.root()) == locked)) {
    why = kGone;
  } else if (expected.known() && !(expected == locked)) {
    why = kOtherDrive;
  } else if (!hasPlayerLayout(drive)) {
    why = kNoLayout;
  }
  if (!why.empty()) return std::nullopt;
  return fd;
}

// Whether the path lies in the folder or is the folder, both made canonical as far as they exist.
bool isWithin(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  const fs::path inner = fs::weakly_canonical(path, ec);
  const fs::path outer = fs::weakly_canonical(folder, ec);
  auto it = inner.begin();
  for (const fs::path& part : outer) {
    if (part.empty()) continue;  // a trailing separator
    if (it == inner.end() || *it != part) return false;
    ++it;
  }
  return true;
}

// A temporary file an export of this tool leaves when it is killed: a copy
// (".export.tmp-XXXXXX") or a list (".NAME.m3u8.tmp-XXXXXX"), a plain file.
bool isOwnTemporary(const fs::path& path) {
  const std::string name = path.filename().string();
  if (!platform::isTemporaryName(name)) return false;
  const std::string stem = name.substr(0, name.rfind(".tmp-"));
  if (stem != ".export" && !folded(stem).ends_with(kListExtension)) return false;
  std::error_code ec;
  return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

// A plain file (no link) holding exactly these bytes.
bool holdsBytes(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  if (fs::symlink_status(path, ec).type() != fs::file_type::regular ||
      fs::file_size(path, ec) != bytes.size() || ec)
    return false;
  const auto held = platform::readFileHead(path, bytes.size());
  return held && *held == bytes;
}

// Whether two files hold the same bytes; the first must be a plain file (no link).
bool sameContent(const fs::path& existing, const fs::path& source, std::int64_t size) {
  std::error_code ec;
  if (fs::symlink_status(existing, ec).type() != fs::file_type::regular ||
      static_cast<std::int64_t>(fs::file_size(existing, ec)) != size || ec)
    return false;
  std::ifstream a(existing, std::ios::binary);
  std::ifstream b(source, std::ios::binary);
  constexpr std::size_t kBlock = 1 << 16;
  std::string x(kBlock, '\0');
  std::string y(kBlock, '\0');
  while (a && b) {
    a.read(x.data(), kBlock);
    b.read(y.data(), kBlock);
    if (a.gcount() != b.gcount() ||
        std::string_view(x).substr(0, static_cast<std::size_t>(a.gcount())) !=
            std::string_view(y).substr(0, static_cast<std::size_t>(b.gcount())))
      return false;
  }
  return a.eof() && b.eof();
}

// The folders of the export and the names in each, so that every new name is
// unique there, against what was in it before too.
class ExportTree {
 public:
  // The folder for the name in parent: one already of that name (no link),
  // else a new one. nullopt with the reason when none can be made.
  std::optional<fs::path> folder(const fs::path& parent, const std::string& name,
                                 std::string& why) {
    for (int n = 1; n <= kMaxSuffix; ++n) {
      const std::string candidate = withSuffix(name, n, {});
      auto& names = namesIn(parent);
      const auto known = names.find(folded(candidate));
      const fs::path path = parent / (known != names.end() ? known->second : candidate);
      std::error_code ec;
      if (known != names.end()) {
        if (fs::symlink_status(path, ec).type() == fs::file_type::directory) return path;
        continue;  // a file or a link of that name
      }
      if (fs::create_directory(path, ec)) {
        names.emplace(folded(candidate), candidate);
        made_.push_back(path);
        return path;
      }
      names.emplace(folded(candidate), candidate);
      std::error_code type;
      if (fs::symlink_status(path, type).type() == fs::file_type::directory) return path;
      // Taken by a file or a link (not reported as an error when it leads to a folder).
      if (ec && ec != std::errc::file_exists) {
        why = "cannot make the folder " + path.string() + ": " + ec.message();
        return std::nullopt;
      }
    }
    why = "too many folders named " + name + " in " + parent.string();
    return std::nullopt;
  }

  // The names "stem.ext", "stem (2).ext" ... the folder holds, up to the first free one.
  std::vector<std::string> takenNames(const fs::path& folder, const std::string& stem,
                                      std::string_view ext) {
    std::vector<std::string> taken;
    const auto& names = namesIn(folder);
    for (int n = 1; n <= kMaxSuffix; ++n) {
      const auto it = names.find(folded(withSuffix(stem, n, ext)));
      if (it == names.end()) break;
      taken.push_back(it->second);
    }
    return taken;
  }

  // The first of "stem.ext", "stem (2).ext" ... no entry of the folder has,
  // now reserved; empty when every one is taken.
  std::string freeName(const fs::path& folder, const std::string& stem, std::string_view ext) {
    auto& names = namesIn(folder);
    for (int n = 1; n <= kMaxSuffix; ++n) {
      std::string candidate = withSuffix(stem, n, ext);
      if (names.emplace(folded(candidate), candidate).second) return candidate;
    }
    return {};
  }

  // Flushes every folder that got an entry, so the names outlive a power loss.
  void syncFolders() const {
    for (const auto& [folder, names] : names_) (void)platform::syncFolder(folder);
  }

  // The folders made by the export that stayed empty, removed (a stopped export leaves none).
  void removeEmptyFolders() const {
    std::error_code ec;
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      if (fs::is_empty(*it, ec)) fs::remove(*it, ec);
    }
  }

 private:
  static std::string withSuffix(const std::string& stem, int n, std::string_view ext) {
    std::string name = stem;
    if (n > 1) name += " (" + std::to_string(n) + ")";
    return name + std::string(ext);
  }

  // Folded name -> the name, listed from the folder at first use.
  std::map<std::string, std::string>& namesIn(const fs::path& folder) {
    auto [it, added] = names_.try_emplace(folder);
    if (added) {
      std::error_code ec;
      for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end;
           entry.increment(ec)) {
        const std::string name = entry->path().filename().string();
        if (isOwnTemporary(entry->path())) {
          // A killed export's partial copy: ours to remove, never the user's file.
          std::error_code removing;
          if (fs::remove(entry->path(), removing)) continue;
        }
        it->second.emplace(folded(name), name);
      }
    }
    return it->second;
  }

  std::map<fs::path, std::map<std::string, std::string>> names_;
  std::vector<fs::path> made_;
};

struct Track {
  std::string name;  // as the track index spells it (CP932)
  fs::path source;
  std::int64_t size = 0;
  device::SubItems sub;
  std::string relative;  // "Artist/Album/01 Title.mp3" once exported
};

std::string artistOf(const Track& t) {
  const std::string artist = device::shownText(t.sub, device::kArtist);
  return artist.empty() ? kUnknownArtist : artist;
}

// The stored name without its extension: the title of a track whose tags give none.
std::string captionOf(const Track& t) {
  const std::string caption = platform::cp932ToUtf8(t.name);
  return caption.substr(0, caption.rfind('.'));
}

std::string titleOf(const Track& t) {
  const std::string title = device::shownText(t.sub, device::kTitle);
  return title.empty() ? captionOf(t) : title;
}

// "07 Title": the track number tag in two digits, when there is one.
std::string fileStem(const Track& t) {
  const std::string title = safeFileName(titleOf(t), safeFileName(captionOf(t), "Track"));
  int number = 0;
  const std::string& tag = t.sub[device::kTrackNumber];
  if (std::sscanf(tag.c_str(), "%d", &number) != 1 || number <= 0) return title;
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "%02d ", number);
  return prefix + title;
}

// The stored tracks to export, each once, in the index's order; missing files counted.
std::vector<Track> chosenTracks(const Workspace& ws, const ExportRequest& request,
                                ExportReport& report) {
  std::set<std::string> wanted;
  if (request.only) {
    std::set<std::string> stored;
    for (const std::string& name : ws.base.trackIndex) stored.insert(folded(name));
    for (const std::string& utf8 : *request.only) {
      const std::string name = platform::utf8ToCp932(utf8);
      if (!stored.contains(folded(name))) {
        report.error = "no track named " + utf8 + " is stored on the drive";
        return {};
      }
      wanted.insert(folded(name));
    }
  }
  std::vector<Track> chosen;
  std::set<std::string> seen;
  for (const std::string& name : ws.base.trackIndex) {
    if ((request.only && !wanted.contains(folded(name))) || !seen.insert(folded(name)).second)
      continue;
    const auto source = playlists::trackFileOf(ws.drive, name);
    if (!source) {
      ++report.missingTracks;
      continue;
    }
    chosen.push_back({name, *source, platform::fileSize(*source).value_or(0), {}, {}});
  }
  return chosen;
}

bool flushFile(const fs::path& path, std::string& why) {
  platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.valid() && ::fsync(fd.get()) == 0) return true;
  why = std::string("fsync: ") + std::strerror(errno);
  return false;
}

// Renames the flushed temporary file to the first free name for the stem;
// the name it got, or empty with the reason (the temporary file removed).
std::string placeFile(ExportTree& tree, const fs::path& temp, const fs::path& folder,
                      const std::string& stem, std::string& why) {
  for (;;) {
    const std::string name = tree.freeName(folder, stem, kTrackExtension);
    if (name.empty()) {
      why = "every name for " + stem + " is taken in " + folder.string();
      break;
    }
    if (platform::renameNoReplace(temp, folder / name, &why)) return name;
    if (errno != EEXIST) break;  // else a name that folds alike: the next one
  }
  (void)platform::removeFile(temp);
  return {};
}

class TrackCopy {
 public:
  TrackCopy(const fs::path& root, const ExportProgress& progress, ExportReport& report)
      : root_(root), progress_(progress), report_(report) {}

  // Copies every track in turn; false when the export stopped.
  bool run(std::vector<Track>& tracks) {
    for (const Track& t : tracks) total_ += t.size;
    report_.count = static_cast<int>(tracks.size());
    for (Track& t : tracks) {
      if (!report(0) || !copy(t)) {
        tree_.removeEmptyFolders();
        return false;
      }
      ++report_.exported;
      done_ += t.size;
    }
    (void)report(0);
    return true;
  }

  ExportTree& tree() { return tree_; }

 private:
  bool report(std::int64_t copied) {
    if (!progress_ || progress_(report_.exported, report_.count, done_ + copied, total_))
      return true;
    report_.cancelled = true;
    return false;
  }

  bool copy(Track& t) {
    std::string why;
    const std::string artist = safeFileName(artistOf(t), kUnknownArtist);
    const std::string album = safeFileName(device::shownText(t.sub, device::kAlbum), kUnknownAlbum);
    std::optional<fs::path> folder = tree_.folder(root_, artist, why);
    if (folder) folder = tree_.folder(*folder, album, why);
    if (!folder) return fail(t, why);
    // An earlier export's copy counts: exporting again resumes, never duplicates.
    for (const std::string& name : tree_.takenNames(*folder, fileStem(t), kTrackExtension)) {
      if (sameContent(*folder / name, t.source, t.size)) {
        t.relative = (folder->lexically_relative(root_) / name).generic_string();
        ++report_.alreadyThere;
        return true;
      }
    }
    const auto temp = platform::copyToTemporary(
        t.source, *folder, "export", [this](std::int64_t n) { return report(n); }, &why);
    if (!temp) return report_.cancelled ? false : fail(t, why);
    if (!flushFile(*temp, why)) {
      (void)platform::removeFile(*temp);
      return fail(t, why);
    }
    const std::string name = placeFile(tree_, *temp, *folder, fileStem(t), why);
    if (name.empty()) return fail(t, why);
    t.relative = (folder->lexically_relative(root_) / name).generic_string();
    return true;
  }

  bool fail(const Track& t, const std::string& why) {
    report_.error = platform::cp932ToUtf8(t.name) + ": " + why;
    return false;
  }

  const fs::path root_;
  const ExportProgress& progress_;
  ExportReport& report_;
  ExportTree tree_;
  std::int64_t total_ = 0;
  std::int64_t done_ = 0;
};

// A text on one line of a list: line breaks and other controls become spaces.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  return text;
}

// The line after "#EXTM3U" by which an export knows the list as its own (a comment to players).
std::string exportMark(const std::string& playlistFile) {
  return "# exported by trackdeck from " + oneLine(platform::cp932ToUtf8(playlistFile)) + "\n";
}

std::string m3u8Of(const std::vector<const Track*>& entries, const std::string& mark) {
  std::string text = "#EXTM3U\n" + mark;
  for (const Track* t : entries) {
    const std::string& seconds = t->sub[device::kDuration];
    text += "#EXTINF:" + (seconds.empty() ? std::string("-1") : seconds) + "," +
            oneLine(artistOf(*t) + " - " + titleOf(*t)) + "\n";
    // A line starting with "#" would read as a comment.
    text += (t->relative.front() == '#' ? "./" : "") + t->relative + "\n";
  }
  return text;
}

// The list an earlier export wrote for this playlist (its mark after
// "#EXTM3U"), brought up to date in place: true when done, false (with why)
// when it could not be rewritten, nullopt when there is none. A file without
// the mark is the user's and is never touched.
std::optional<bool> updateEarlierList(const fs::path& root, ExportTree& tree,
                                      const std::string& stem, const std::string& bytes,
                                      const std::string& mark, std::string& why) {
  const std::string head = "#EXTM3U\n" + mark;
  for (const std::string& name : tree.takenNames(root, stem, kListExtension)) {
    const fs::path path = root / name;
    if (holdsBytes(path, bytes)) return true;
    std::error_code ec;
    if (fs::symlink_status(path, ec).type() != fs::file_type::regular) continue;
    const auto start = platform::readFileHead(path, head.size());
    if (start && *start == head) return platform::writeFileAtomic(path, bytes, &why);
  }
  return std::nullopt;
}

// Each playlist of the catalogue over the exported tracks; false when one
// could not be written (the reason in the report).
bool writePlaylists(const Workspace& ws, const std::vector<Track>& tracks, const fs::path& root,
                    ExportTree& tree, bool all, ExportReport& report) {
  std::map<std::string, const Track*> exported;
  for (const Track& t : tracks) exported.emplace(folded(t.name), &t);
  const playlists::Catalogue& cat = ws.catalogue;
  for (std::size_t slot = 0; slot < cat.names.size(); ++slot) {
    // The entries as the file holds them: the catalogue has dropped the missing ones.
    const auto file = ws.base.playlists.find(playlists::fileNameOf(cat.PlaylistPath[slot]));
    const auto& names = file != ws.base.playlists.end() ? file->second : cat.PlaylistEntries[slot];
    std::vector<const Track*> entries;
    for (const std::string& name : names) {
      const auto it = exported.find(folded(name));
      if (it != exported.end())
        entries.push_back(it->second);
      else if (!playlists::trackFileOf(ws.drive, name))
        ++report.skippedEntries;
    }
    if (entries.empty() && !all) continue;
    std::string label = platform::cp932ToUtf8(cat.names[slot]);
    // A playlist without a label shows its file's name: its list needs no ".PL" in the name.
    if (file != ws.base.playlists.end() && folded(cat.names[slot]) == folded(file->first))
      label = label.substr(0, label.rfind('.'));
    const std::string stem = safeFileName(label, "Playlist");
    const std::string mark = exportMark(playlists::fileNameOf(cat.PlaylistPath[slot]));
    const std::string bytes = m3u8Of(entries, mark);
    std::string why;
    if (const auto updated = updateEarlierList(root, tree, stem, bytes, mark, why)) {
      if (!*updated) {
        report.error = "the playlist " + stem + ": " + why;
        return false;
      }
      ++report.playlists;
      continue;
    }
    for (;;) {
      const std::string name = tree.freeName(root, stem, kListExtension);
      if (name.empty()) why = "every name for the playlist " + stem + " is taken";
      if (name.empty() || platform::createFileExclusive(root / name, bytes, &why)) break;
      if (errno != EEXIST) break;
      why.clear();
    }
    if (!why.empty()) {
      report.error = "the playlist " + stem + ": " + why;
      return false;
    }
    ++report.playlists;
  }
  return true;
}

// Why nothing can be written into the target folder (made when missing); empty when it can.
std::string targetProblem(const fs::path& target) {
  std::error_code ec;
  fs::create_directories(target, ec);
  int error = ec.value();
  if (!ec && ::access(target.c_str(), W_OK) != 0) error = errno;
  if (error == 0) return {};
  if (error == EROFS) return "the folder " + target.string() + " is on a read-only file system";
  return "cannot write into the folder " + target.string() + ": " + std::strerror(error);
}

}  // namespace

std::string safeFileName(std::string_view utf8, std::string_view fallback, std::size_t maxBytes) {
  std::string name;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = utf8Length(utf8, i);
    if (name.size() + std::max<std::size_t>(length, 1) > maxBytes) break;
    appendSafe(name, utf8, i, length);
    i += std::max<std::size_t>(length, 1);
  }
  trimEnds(name);
  if (isDeviceName(name)) name.insert(std::min(name.find('.'), name.size()), "_");
  if (!name.empty()) return name;
  return fallback.empty() ? "_" : safeFileName(fallback, {}, maxBytes);
}

std::string ExportReport::message() const {
  const std::string where = target.string();
  if (cancelled)
    return "The export was cancelled after " + std::to_string(exported) + " of " +
           counted(count, "track", "tracks") + " (no partial file was left in " + where + ").";
  if (!error.empty()) {
    if (count == 0 && exported == 0) return "Nothing was exported: " + error + ".";
    return "The export stopped after " + std::to_string(exported) + " of " +
           counted(count, "track", "tracks") + ", with no partial file left: " + error + ".";
  }
  std::string text = "Exported " + counted(exported, "track", "tracks") + " and " +
                     counted(playlists, "playlist", "playlists") + " to " + where;
  if (alreadyThere > 0)
    text += " (" + std::to_string(alreadyThere) + " of the tracks were there already)";
  if (missingTracks > 0)
    text += "; " + counted(missingTracks, "track", "tracks") +
            " of the track index had no file on the player";
  if (skippedEntries > 0)
    text += "; " + counted(skippedEntries, "playlist entry", "playlist entries") +
            " left out, their files missing on the player";
  return text;
}

ExportReport exportTracks(const DriveRef& ref, const ExportRequest& request,
                          const ExportProgress& progress) {
  const platform::Drive drive = toDrive(ref);
  const metadata::TagOptions tags = toTagOptions(request.tags);
  ExportReport report;
  report.target = request.target;
  const auto lock = lockForReading(drive, request.expected, request.wait, report.error);
  if (!lock) return report;
  // Written into the player, the export would change it: the one thing it must not do.
  if (isWithin(request.target, drive.root())) {
    report.error = "the export folder is on the player's drive";
    return report;
  }
  LoadOptions bare;
  bare.summaries = false;  // only the exported tracks' tags are read, below
  const Workspace ws = loadWorkspace(drive, bare);
  if (!ws.unreadable.empty()) {
    report.error = ws.unreadable;
    return report;
  }
  std::vector<Track> tracks = chosenTracks(ws, request, report);
  if (!report.error.empty()) return report;
  if (const std::string why = targetProblem(request.target); !why.empty()) {
    report.error = why;
    return report;
  }
  const platform::DriveFolder music(drive, "\\MUSIC");
  (void)forEachInParallel(tracks.size(), [&](std::size_t i) {
    tracks::ReadTrackInfo(tracks[i].sub, music, tracks[i].name, tags);
  });
  TrackCopy copy(request.target, progress, report);
  const bool copied = copy.run(tracks);
  if (copied) (void)writePlaylists(ws, tracks, request.target, copy.tree(), !request.only, report);
  copy.tree().syncFolders();
  return report;
}

}  // namespace ops
