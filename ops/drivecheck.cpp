// The drive check: what an interrupted write left, and its repair in a kill-safe order.
#include "ops/drivecheck.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "device/indexfile.h"
#include "device/labelfile.h"
#include "ops/deleteintent.h"
#include "ops/drivelog.h"
#include "ops/workspacestate.h"
#include "ops/writesession.h"
#include "platform/asciifold.h"
#include "platform/codepage.h"
#include "platform/drive.h"
#include "platform/fileops.h"
#include "platform/uniquefd.h"
#include "playlists/catalogue.h"
#include "tracks/trackinfo.h"
#include "tracks/trackreplace.h"
#include "tracks/trackwriter.h"

namespace ops {

namespace fs = std::filesystem;

namespace {

using Kind = CheckFinding::Kind;

constexpr std::chrono::milliseconds kLockPoll{50};
constexpr std::size_t kShownPlaylists = playlists::MaxPlaylists;
constexpr char kMusic[] = "\\MUSIC\\";
constexpr char kInfo[] = "\\INFO\\";
constexpr char kPlaylist[] = "\\PLAYLIST\\";

bool lessFolded(const std::string& a, const std::string& b) {
  return platform::lowerAscii(a) < platform::lowerAscii(b);
}

// stem + 001..999 + extension, in any case ("TRACK" "123" ".MP3").
bool isNumberedName(std::string_view name, std::string_view stem, std::string_view extension) {
  if (name.size() != stem.size() + 3 + extension.size()) return false;
  const std::string_view digits = name.substr(stem.size(), 3);
  const bool numbered =
      std::all_of(digits.begin(), digits.end(),
                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }) &&
      digits != "000";
  return numbered && platform::equalsIgnoringAsciiCase(name.substr(0, stem.size()), stem) &&
         platform::equalsIgnoringAsciiCase(name.substr(stem.size() + 3), extension);
}

// The regular files of a layout folder ("\MUSIC\") whose names fit the pattern, ascending.
std::vector<std::string> numberedFiles(const platform::Drive& drive, std::string_view folder,
                                       std::string_view stem, std::string_view extension) {
  std::vector<std::string> names;
  const auto host = drive.resolve(folder);
  if (!host) return names;
  std::error_code ec;
  for (fs::directory_iterator it(*host, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!isNumberedName(name, stem, extension)) continue;
    // Through resolve, so a link in the folder is passed over like a missing file.
    const auto path = drive.resolve(std::string(folder) + name);
    if (path && platform::fileExists(*path)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), lessFolded);
  return names;
}

std::string devicePathOf(const platform::Drive& drive, const fs::path& host) {
  std::string path;
  for (const fs::path& part : host.lexically_relative(drive.root()))
    path += "\\" + platform::utf8ToCp932(part.string());
  return path;
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Refuses what is no player's drive, before anything is read or locked.
std::string refusal(const platform::Drive& drive) {
  if (!drive.valid()) return kNoDrive;
  std::error_code ec;
  if (fs::equivalent(drive.root(), "/", ec)) return kHostRoot;
  if (!platform::folderExists(drive.root())) return kGone;
  if (!hasPlayerLayout(drive)) return kNoLayout;
  return {};
}

// A reader's lock on the drive's root: writers take it exclusively, so none
// is halfway through a write while the drive is read.
std::optional<platform::UniqueFd> lockForReading(const platform::Drive& drive, std::string& why) {
  platform::UniqueFd fd(::open(drive.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) {
    why = drive.root().string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // As long as a writer waits: a check is no less patient than an add.
  const auto until = std::chrono::steady_clock::now() + WriteSession::Options{}.wait;
  while (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
      why = errno == EWOULDBLOCK || errno == EINTR
                ? std::string(kBusy)
                : std::string("cannot lock the drive: ") + std::strerror(errno);
      return std::nullopt;
    }
    std::this_thread::sleep_for(kLockPoll);
  }
  return fd;
}

// The drive's lists and numbered files as they are now.
struct Survey {
  std::vector<std::string> trackIndex;
  std::vector<std::string> rootLines;
  std::vector<std::string> tracks;     // \MUSIC\TRACKnnn.MP3
  std::vector<std::string> playlists;  // \PLAYLIST\LISTnnn.PL
};

// Empty when the drive could be read, else why not.
std::string survey(const platform::Drive& drive, Survey& out) {
  const IndexRead index = readIndex(drive, device::kTrackIndexPath, device::IndexKind::TrackIndex);
  if (index.exists && !index.readable) return unreadableIndexMessage("H2.PL", index);
  const IndexRead root = readIndex(drive, device::kRootListPath, device::IndexKind::RootList);
  // Rewriting a root list that could not be read would lose its playlists.
  if (root.exists && !root.readable) return unreadableIndexMessage("ROOT.PL", root);
  out.trackIndex = index.names;
  out.rootLines = root.names;
  out.tracks = numberedFiles(drive, kMusic, "TRACK", ".MP3");
  out.playlists = numberedFiles(drive, kPlaylist, "LIST", ".PL");
  return {};
}

// The findings of one drive and the repair they call for.
class DriveCheck {
 public:
  DriveCheck(const platform::Drive& drive, const tracks::WriteOptions& options, CheckReport& report)
      : drive_(drive), options_(options), report_(report) {}

  // With removed, the paths count as repaired when they are gone now.
  void noteTemporaries(const std::vector<fs::path>& paths, bool removed) {
    for (const fs::path& path : paths) {
      const std::size_t at =
          add(Kind::TemporaryFile, devicePathOf(drive_, path), "left by an interrupted write");
      report_.findings[at].repaired = removed && !platform::entryExists(path);
    }
  }

  // The tracks of interrupted deletes; those in finished count as repaired.
  void noteDeletes(const std::vector<std::string>& marked,
                   const std::vector<std::string>& finished) {
    for (const std::string& name : marked) {
      const std::size_t at = add(Kind::UnfinishedDelete, kMusic + name,
                                 "its delete was interrupted; a repair finishes it");
      report_.findings[at].repaired =
          std::find(finished.begin(), finished.end(), name) != finished.end();
      // The rest of what such a track shows is the delete's, not a fault of its own.
      passed_.insert(platform::lowerAscii(name));
    }
  }

  // The tracks of interrupted replaces; those in finished count as repaired.
  void noteReplaces(const std::vector<std::string>& recorded,
                    const std::vector<std::string>& finished) {
    for (const std::string& name : recorded) {
      const std::size_t at = add(
          Kind::UnfinishedReplace, kMusic + name,
          "its replace was interrupted: its label may still be the old one; a repair finishes it");
      report_.findings[at].repaired =
          std::find(finished.begin(), finished.end(), name) != finished.end();
    }
  }

  void find(const Survey& survey) {
    findTracks(survey);
    findLabels();
    findOrphanLabels();
    findRootList(survey);
    findPlaylistEntries();
  }

  // Files and labels first, then the lists that name them; names leave the
  // lists before their files are deleted. A drive that is gone stops it.
  void repair(const WriteSession& session) {
    using Step = void (DriveCheck::*)();
    for (const Step step : {&DriveCheck::freeSpace, &DriveCheck::writeLabels,
                            &DriveCheck::fixPlaylists, &DriveCheck::writeTrackIndex,
                            &DriveCheck::writeRootList, &DriveCheck::deleteIncomplete}) {
      report_.error = session.check();
      if (!report_.error.empty()) return;
      (this->*step)();
    }
  }

 private:
  struct LabelJob {
    std::string name;
    device::SubItems sub;
    std::optional<std::size_t> finding;  // a missing label; none for a track to adopt
    bool written = false;
  };
  struct Adoption {
    std::string name;
    std::optional<std::size_t> label;  // into jobs_
    std::size_t finding;
  };
  struct Doomed {
    std::string name;
    std::size_t finding;
    bool indexed = false;  // \H2.PL names it: it goes only once the index is rewritten
  };
  struct PlaylistFix {
    std::string file;
    std::vector<std::string> kept;
    std::set<std::string> dropped;  // folded
    std::vector<std::size_t> findings;
    bool written = false;
  };
  struct Listing {
    std::string file;
    std::size_t finding;
  };

  std::size_t add(Kind kind, std::string subject, std::string detail) {
    report_.findings.push_back({kind, std::move(subject), std::move(detail)});
    return report_.findings.size() - 1;
  }
  void markRepaired(const std::vector<std::size_t>& findings) {
    for (const std::size_t at : findings) report_.findings[at].repaired = true;
  }
  [[nodiscard]] std::optional<fs::path> labelPath(const std::string& name) const {
    return drive_.resolve(kInfo + name);
  }
  [[nodiscard]] bool hasLabel(const std::string& name) const {
    const auto path = labelPath(name);
    return path && platform::fileExists(*path);
  }

  void findTracks(const Survey& survey) {
    std::map<std::string, int> indexed;  // folded name: how often H2.PL names it
    for (const std::string& name : survey.trackIndex) {
      if (indexed[platform::lowerAscii(name)]++ > 0) continue;
      if (passed_.contains(platform::lowerAscii(name))) continue;
      if (const auto track = playlists::trackFileOf(drive_, name))
        judgeIndexed(name, *track);
      else
        dropped_.push_back(
            add(Kind::MissingTrack, name, "H2.PL names it; \\MUSIC\\ holds no such file"));
    }
    for (const std::string& name : index_) {
      const int times = indexed[platform::lowerAscii(name)];
      if (times > 1)
        dropped_.push_back(
            add(Kind::RepeatedEntry, name,
                "H2.PL names it " + std::to_string(times) + " times; a repair keeps the first"));
    }
    for (const std::string& name : survey.tracks) {
      const std::string key = platform::lowerAscii(name);
      if (!indexed.contains(key) && !passed_.contains(key)) judgeUnindexed(name);
    }
  }

  // An empty track holds nothing to lose: it leaves the lists and goes. One
  // shorter than its label says may still play in part: it stays, reported.
  void judgeIndexed(const std::string& name, const fs::path& track) {
    const std::int64_t size = platform::fileSize(track).value_or(0);
    if (size == 0) {
      doomed_.push_back({name,
                         add(Kind::ShortTrack, kMusic + name,
                             "zero bytes; a repair takes it out of the lists and deletes it"),
                         true});
      doomedNames_.insert(platform::lowerAscii(name));
      return;
    }
    index_.push_back(name);
    const std::int64_t expected = labelledSize(name);
    if (size < expected)
      (void)add(Kind::ShortTrack, kMusic + name,
                std::to_string(size) + " bytes, its label says at least " +
                    std::to_string(expected) + "; it stays: delete it or add it again");
  }

  // The least size a track's label implies; 0 without a label that says.
  [[nodiscard]] std::int64_t labelledSize(const std::string& name) const {
    const auto path = labelPath(name);
    if (!path || !platform::fileExists(*path)) return 0;
    const auto head = platform::readFileHead(*path, device::kLabelRecordSize);
    if (!head || !device::isLabelRecord(*head)) return 0;
    return device::labelledFileSize(device::decodeLabelRecord(*head)).value_or(0);
  }

  void judgeUnindexed(const std::string& name) {
    const std::string subject = kMusic + name;
    const auto path = drive_.resolve(subject);
    device::SubItems sub;
    const tracks::AudioFound found =
        path ? tracks::ReadTrackInfoFound(sub, *path) : tracks::AudioFound::NoFile;
    if (found == tracks::AudioFound::Empty || found == tracks::AudioFound::NoFrame) {
      const std::string what =
          found == tracks::AudioFound::Empty ? "zero bytes" : "no MPEG audio frame";
      doomed_.push_back({name, add(Kind::IncompleteTrack, subject, what + ", named by no index")});
      doomedNames_.insert(platform::lowerAscii(name));
      return;
    }
    if (found != tracks::AudioFound::Frame) {
      (void)add(Kind::UnindexedTrack, subject, "named by no index, and it cannot be read");
      return;
    }
    const bool labelled = hasLabel(name);
    Adoption adoption{name, std::nullopt,
                      add(Kind::UnindexedTrack, subject,
                          labelled ? "complete, named by no index"
                                   : "complete, named by no index, without its label")};
    if (!labelled) {
      adoption.label = jobs_.size();
      jobs_.push_back({name, sub, std::nullopt});
    }
    adoptions_.push_back(std::move(adoption));
  }

  void findLabels() {
    std::set<std::string> seen;
    for (const std::string& name : index_) {
      if (!seen.insert(platform::lowerAscii(name)).second || hasLabel(name)) continue;
      device::SubItems sub;
      if (const auto track = playlists::trackFileOf(drive_, name))
        tracks::ReadTrackInfo(sub, *track, {}, name);
      jobs_.push_back(
          {name, sub, add(Kind::MissingLabel, kInfo + name, "the label of an indexed track")});
    }
  }

  // Track labels in \INFO\ whose track file is gone: nothing will miss them.
  void findOrphanLabels() {
    for (const std::string& name : numberedFiles(drive_, kInfo, "TRACK", ".MP3")) {
      if (passed_.contains(platform::lowerAscii(name)) || playlists::trackFileOf(drive_, name))
        continue;
      orphans_.push_back({name, add(Kind::OrphanLabel, kInfo + name,
                                    "\\MUSIC\\ holds no such track; a repair "
                                    "deletes it")});
    }
  }

  void findRootList(const Survey& survey) {
    for (const std::string& line : survey.rootLines) {
      const std::string file = line.starts_with('\\') ? line.substr(1) : std::string();
      const bool plain = platform::isPlainName(file);
      if (plain && readIndex(drive_, kPlaylist + file, device::IndexKind::Playlist).exists) {
        rootList_.push_back(file);
        continue;
      }
      rootFindings_.push_back(add(Kind::MissingPlaylist, line,
                                  plain ? "a line of ROOT.PL; \\PLAYLIST\\ holds no such file"
                                        : "a line of ROOT.PL that names no playlist file"));
    }
    checked_ = rootList_;
    if (rootList_.size() > kShownPlaylists) {
      const auto shownEnd = rootList_.begin() + static_cast<std::ptrdiff_t>(kShownPlaylists);
      const std::vector<std::string> rest(shownEnd, rootList_.end());
      const std::string shown = std::to_string(kShownPlaylists);
      rootFindings_.push_back(
          add(Kind::LongRootList, device::kRootListPath,
              "names " + std::to_string(rootList_.size()) + " playlists, the player shows " +
                  shown + "; a repair keeps the first " + shown + ", and the files of the rest (" +
                  joined(rest) + ") stay on the drive, named by nothing"));
      rootList_.resize(kShownPlaylists);
    }
    findUnlisted(survey);
  }

  void findUnlisted(const Survey& survey) {
    std::set<std::string> named;
    for (const std::string& file : checked_) named.insert(platform::lowerAscii(file));
    for (const std::string& file : survey.playlists) {
      if (named.contains(platform::lowerAscii(file))) continue;
      // New writes the label first: a file without one is a New that was
      // stopped before the root list named it, never a playlist of the user's.
      const auto label = drive_.resolve(playlists::labelPathOf(kPlaylist + file));
      const IndexRead read = readIndex(drive_, kPlaylist + file, device::IndexKind::Playlist);
      if ((!label || !platform::fileExists(*label)) && read.names.empty()) {
        strays_.push_back({file, add(Kind::UnlistedPlaylist, kPlaylist + file,
                                     "an empty playlist without its label, left by an "
                                     "interrupted New; a repair deletes it")});
        continue;
      }
      if (rootList_.size() + listings_.size() < kShownPlaylists) {
        listings_.push_back(
            {file, add(Kind::UnlistedPlaylist, kPlaylist + file, "ROOT.PL does not name it")});
        checked_.push_back(file);
      } else {
        (void)add(Kind::UnlistedPlaylist, kPlaylist + file,
                  "ROOT.PL does not name it, and it already names the " +
                      std::to_string(kShownPlaylists) +
                      " playlists the player shows; it is left as it is");
      }
    }
  }

  // Entries of every playlist the root list names, or will name once repaired.
  void findPlaylistEntries() {
    std::set<std::string> seen;
    for (const std::string& file : checked_) {
      if (!seen.insert(platform::lowerAscii(file)).second) continue;
      const IndexRead read = readIndex(drive_, kPlaylist + file, device::IndexKind::Playlist);
      if (!read.readable) continue;
      if (read.names.empty())
        report_
            .findings[add(Kind::EmptyPlaylist, kPlaylist + file,
                          "it holds no entry: a new playlist, or an import that was stopped "
                          "before its entries were written")]
            .notice = true;
      PlaylistFix fix{file, {}, {}, {}};
      for (const std::string& entry : read.names) {
        if (!playlists::trackFileOf(drive_, entry)) {
          fix.findings.push_back(add(Kind::MissingEntry, kPlaylist + file,
                                     "names " + entry + ", which \\MUSIC\\ does not hold"));
          fix.dropped.insert(platform::lowerAscii(entry));
        } else if (doomedNames_.contains(platform::lowerAscii(entry))) {
          fix.dropped.insert(platform::lowerAscii(entry));
        } else {
          fix.kept.push_back(entry);
        }
      }
      if (!fix.dropped.empty()) fixes_.push_back(std::move(fix));
    }
  }

  // What no list names goes before any rewrite: on a full drive each rewrite
  // needs the room of a new file first.
  void freeSpace() {
    for (const Listing& orphan : orphans_) {
      const auto path = labelPath(orphan.file);
      if (path && platform::removeFile(*path)) report_.findings[orphan.finding].repaired = true;
    }
    const std::set<std::string> named = namedByPlaylists();
    for (const Doomed& doomed : doomed_) {
      if (!doomed.indexed && !named.contains(platform::lowerAscii(doomed.name)))
        deleteTrack(doomed);
    }
  }

  [[nodiscard]] std::set<std::string> namedByPlaylists() const {
    std::set<std::string> named;
    for (const PlaylistFix& fix : fixes_) named.insert(fix.dropped.begin(), fix.dropped.end());
    return named;
  }

  void deleteTrack(const Doomed& doomed) {
    if (report_.findings[doomed.finding].repaired) return;
    const auto track = drive_.resolve(kMusic + doomed.name);
    if (!track || !platform::removeFile(*track)) return;
    const auto label = labelPath(doomed.name);
    if (label && platform::fileExists(*label) && !platform::removeFile(*label)) return;
    report_.findings[doomed.finding].repaired = true;
  }

  void writeLabels() {
    if (jobs_.empty() && adoptions_.empty()) return;
    if (const auto info = drive_.resolve("\\INFO")) (void)platform::forceDirectories(*info);
    for (LabelJob& job : jobs_) {
      const auto path = labelPath(job.name);
      job.written =
          path && device::WriteLabelFile(*path, "", job.sub, options_.format, options_.font);
      if (job.written && job.finding) report_.findings[*job.finding].repaired = true;
    }
    // The tracks to adopt and their labels are on the medium before an index names them.
    (void)platform::syncFileSystem(drive_.root());
  }

  void fixPlaylists() {
    for (PlaylistFix& fix : fixes_) {
      fix.written = device::writeIndexFile(drive_, kPlaylist + fix.file,
                                           device::encodePlaylistFile(fix.kept));
      if (fix.written) markRepaired(fix.findings);
    }
  }

  [[nodiscard]] bool fixFailed(const std::string& file) const {
    return std::any_of(fixes_.begin(), fixes_.end(), [&file](const PlaylistFix& fix) {
      return !fix.written && platform::lowerAscii(fix.file) == platform::lowerAscii(file);
    });
  }

  void writeTrackIndex() {
    std::vector<std::string> index = index_;
    std::vector<std::size_t> repaired = dropped_;
    for (const Adoption& adoption : adoptions_) {
      // A track without its label is no track of the player's yet.
      if (adoption.label && !jobs_[*adoption.label].written) continue;
      index.push_back(adoption.name);
      repaired.push_back(adoption.finding);
    }
    const bool dropsDoomed = std::any_of(doomed_.begin(), doomed_.end(),
                                         [](const Doomed& doomed) { return doomed.indexed; });
    if (repaired.empty() && !dropsDoomed) return;
    indexWritten_ = device::writeTrackIndex(drive_, index);
    if (indexWritten_) markRepaired(repaired);
    // The tracks it no longer names are deleted only once that is on the medium.
    indexWritten_ = indexWritten_ && platform::syncFileSystem(drive_.root());
  }

  void writeRootList() {
    std::vector<std::string> list = rootList_;
    std::vector<std::size_t> repaired = rootFindings_;
    for (const Listing& listing : listings_) {
      // Listed only once it names no missing track.
      if (fixFailed(listing.file)) continue;
      list.push_back(listing.file);
      repaired.push_back(listing.finding);
    }
    if (repaired.empty()) return;
    if (device::writeIndexFile(drive_, device::kRootListPath, device::encodeRootList(list)))
      markRepaired(repaired);
  }

  void deleteIncomplete() {
    for (const Listing& stray : strays_) {
      const auto path = drive_.resolve(kPlaylist + stray.file);
      if (path && platform::removeFile(*path)) report_.findings[stray.finding].repaired = true;
    }
    std::set<std::string> stillNamed;
    for (const PlaylistFix& fix : fixes_) {
      if (!fix.written) stillNamed.insert(fix.dropped.begin(), fix.dropped.end());
    }
    for (const Doomed& doomed : doomed_) {
      if (stillNamed.contains(platform::lowerAscii(doomed.name)) ||
          (doomed.indexed && !indexWritten_))
        continue;
      deleteTrack(doomed);
    }
  }

  const platform::Drive& drive_;
  const tracks::WriteOptions& options_;
  CheckReport& report_;
  std::vector<std::string> index_;    // \H2.PL without its missing tracks
  std::vector<std::size_t> dropped_;  // findings repaired by writing index_
  std::vector<Adoption> adoptions_;
  std::vector<Doomed> doomed_;
  std::set<std::string> doomedNames_;  // folded
  std::vector<LabelJob> jobs_;
  std::vector<std::string> checked_;  // playlist files whose entries are checked
  std::vector<PlaylistFix> fixes_;
  std::vector<std::string> rootList_;      // the lines of \ROOT.PL that stay, at most 16
  std::vector<std::size_t> rootFindings_;  // repaired by writing the root list
  std::vector<Listing> listings_;          // unlisted playlists that fit
  std::vector<Listing> strays_;            // unlisted, empty and unlabelled: to delete
  std::vector<Listing> orphans_;           // track labels without their track
  std::set<std::string> passed_;           // folded: tracks of an interrupted delete
  bool indexWritten_ = false;
};

}  // namespace

std::string_view kindText(CheckFinding::Kind kind) {
  switch (kind) {
    case Kind::TemporaryFile:
      return "leftover temporary file";
    case Kind::IncompleteTrack:
      return "incomplete track file";
    case Kind::UnindexedTrack:
      return "track file missing from the index";
    case Kind::MissingTrack:
      return "index entry without its track file";
    case Kind::MissingLabel:
      return "missing track label";
    case Kind::MissingEntry:
      return "playlist entry without its track file";
    case Kind::MissingPlaylist:
      return "root list line without its playlist file";
    case Kind::LongRootList:
      return "root list longer than the player shows";
    case Kind::UnlistedPlaylist:
      return "playlist missing from the root list";
    case Kind::UnfinishedDelete:
      return "interrupted delete";
    case Kind::OrphanLabel:
      return "track label without its track file";
    case Kind::RepeatedEntry:
      return "track named more than once by the index";
    case Kind::EmptyPlaylist:
      return "empty playlist";
    case Kind::ShortTrack:
      return "indexed track shorter than its label says";
    case Kind::UnfinishedReplace:
      return "interrupted replace";
  }
  return "problem";
}

bool CheckReport::consistent() const { return error.empty() && repairedCount() == problemCount(); }

int CheckReport::repairedCount() const {
  return static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                        [](const CheckFinding& f) { return f.repaired; }));
}

int CheckReport::problemCount() const {
  return static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                        [](const CheckFinding& f) { return !f.notice; }));
}

namespace {

CheckReport checkOrRepair(const platform::Drive& drive, bool repair,
                          const tracks::WriteOptions& labels) {
  CheckReport report;
  report.error = refusal(drive);
  if (!report.error.empty()) return report;
  Survey found;
  std::vector<fs::path> temporaries;
  std::vector<std::string> marked;
  std::vector<std::string> replacing;
  {
    // Read with writers kept out, so no write in progress looks like a leftover.
    const auto lock = lockForReading(drive, report.error);
    if (!lock) return report;
    report.error = survey(drive, found);
    if (!report.error.empty()) return report;
    replacing = tracks::recordedReplaces(drive);
    temporaries = temporaryFiles(drive);
    marked = markedForDelete(drive);
    // Marks of a delete killed before it was recorded are leftovers like temporaries.
    if (marked.empty()) {
      for (const std::string& track : tracksMarked(drive)) {
        if (const auto path = drive.resolve(kMusic + markName(track))) temporaries.push_back(*path);
      }
    }
  }
  DriveCheck check(drive, labels, report);
  if (!repair) {
    check.noteReplaces(replacing, {});
    check.noteTemporaries(temporaries, false);
    check.noteDeletes(marked, {});
    check.find(found);
    return report;
  }
  // The session removes the temporary files it finds and finishes recorded
  // deletes: those listed above are reported.
  const auto session = WriteSession::open(drive, {}, report.error);
  if (!session) return report;
  // Read again under the write lock: another writer may have come and gone.
  found = {};
  report.error = survey(drive, found);
  if (!report.error.empty()) return report;
  check.noteReplaces(replacing, session->replacesFinished());
  check.noteTemporaries(temporaries, true);
  check.noteDeletes(marked, session->deletesFinished());
  check.find(found);
  check.repair(*session);
  return report;
}

}  // namespace

CheckReport checkDrive(const DriveRef& ref, CheckMode mode, const LabelSettings& labels) {
  const platform::Drive drive = toDrive(ref);
  const bool repair = mode == CheckMode::Repair;
  CheckReport report = checkOrRepair(drive, repair, toWriteOptions(labels));
  for (CheckFinding& finding : report.findings) {
    finding.subject = platform::cp932ToUtf8(finding.subject);
    finding.detail = platform::cp932ToUtf8(finding.detail);
    report.driveChanged |= finding.repaired;
  }
  // Only a repair changes the drive.
  if (repair) DriveLog(drive).record(report);
  return report;
}

}  // namespace ops
