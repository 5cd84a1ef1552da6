// The practice player made, reused or made afresh through the same add, write and playlist
// operations as any drive.
#include "ops/practiceplayer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <system_error>

#include "ops/conversion.h"
#include "ops/drivelist.h"
#include "ops/playlistops.h"
#include "ops/practicetracks.h"
#include "ops/trackops.h"
#include "ops/workspace.h"
#include "ops/workspacestate.h"
#include "platform/asciifold.h"
#include "platform/fileops.h"
#include "platform/userfolders.h"

namespace fs = std::filesystem;

namespace ops {

namespace {

// Hidden, so the player and check pass it over; its text says whether the making finished.
constexpr char kMarker[] = ".trackdeck-practice";
// The marker's whole text must equal one of these, newline included, for markerIs to match.
constexpr char kMaking[] = "making\n";
constexpr char kReady[] = "ready\n";

// What a practice player holds at its root besides the marker: the player's layout alone.
constexpr std::array<std::string_view, 5> kLayoutNames = {"music", "info", "playlist", "h2.pl",
                                                          "root.pl"};

// Reads at most 64 bytes, trimmed to what was read. A missing or unreadable file gives an empty
// string, which matches neither state.
std::string readSmallFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text(64, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// The marker must be a regular file, and its text must be exactly state.
bool markerIs(const fs::path& folder, std::string_view state) {
  return isPracticePlayer(folder) && readSmallFile(folder / kMarker) == state;
}

// True when nothing, not even a link, is at the path. Otherwise only an empty directory passes,
// and any error makes it false.
bool emptyOrMissing(const fs::path& folder) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(folder, ec))) return true;
  return fs::is_directory(folder, ec) && fs::is_empty(folder, ec) && !ec;
}

// Names are matched case-insensitively in ASCII, so "MUSIC" and "Root.PL" count. Temporary names
// left by an interrupted write count too.
bool isLayoutEntry(const fs::path& entry) {
  const std::string name = platform::lowerAscii(entry.filename().string());
  return std::find(kLayoutNames.begin(), kLayoutNames.end(), name) != kLayoutNames.end() ||
         platform::isTemporaryName(entry.filename().string());
}

// The layout goes, then the marker: an interrupted clearing is still a practice player.
std::string clearPractice(const fs::path& folder) {
  std::error_code ec;
  // All entries are gathered before any removal, so removing never disturbs the directory walk. A
  // read error removes nothing.
  std::vector<fs::path> doomed;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (isLayoutEntry(it->path())) doomed.push_back(it->path());
  if (ec) return "the folder could not be read: " + ec.message();
  for (const fs::path& entry : doomed) {
    // Links are removed themselves, never what they point to.
    fs::remove_all(entry, ec);
    // The first failed removal stops the clearing. The marker stays, so the folder is still
    // recognised as a practice player.
    if (ec) return "could not remove " + entry.string() + ": " + ec.message();
  }
  fs::remove(folder / kMarker, ec);
  return ec ? "could not remove " + (folder / kMarker).string() + ": " + ec.message() : "";
}

bool mark(const fs::path& folder, std::string_view state, std::string& why) {
  return platform::writeFileAtomic(folder / kMarker, state, &why);
}

// The modern tune is converted here and retagged, so it reaches the drive as
// an MP3 with the tags a current tagger writes; nullopt with the reason.
std::optional<fs::path> modernMp3(const fs::path& wav, const practice::Tune& tune,
                                  std::string& why) {
  // Default conversion settings, as an added file with no settings would get.
  Conversion conversion({wav}, toConvertOptions(ConvertSettings{}));
  if (!conversion.run() || !conversion.results().front().ok()) {
    why = "the converter made no MP3: " + conversion.results().front().problem;
    return std::nullopt;
  }
  // The converted folder is held in converted until the function returns, past the read of its
  // output below.
  const ConvertedFolder converted = conversion.takeFolder();
  std::ifstream in(conversion.results().front().output, std::ios::binary);
  const std::string mp3{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  fs::path out = wav;
  out.replace_extension(".mp3");
  // The MP3's own ID3 tags are replaced by an ID3v2.4 tag from the tune's tags. The result is
  // written beside the WAV with the same stem, tune1.wav giving tune1.mp3.
  if (!platform::writeFileWhole(out, practice::retagged(mp3, practice::renderId3v24(tune.tags)),
                                &why))
    return std::nullopt;
  return out;
}

// The tunes as files to add, in order, inside scratch.
std::vector<std::string> tuneFiles(const fs::path& scratch, std::string& why) {
  // Each tune becomes tuneN.wav, N counting from 1. Only modern tunes are converted, and the
  // others are added as WAV. Any failure gives an empty list with why set, which fill treats as
  // failure.
  std::vector<std::string> files;
  const std::vector<practice::Tune>& tunes = practice::tunes();
  for (std::size_t i = 0; i < tunes.size(); ++i) {
    const fs::path wav = scratch / ("tune" + std::to_string(i + 1) + ".wav");
    if (!platform::writeFileWhole(wav, practice::renderWav(tunes[i]), &why)) return {};
    if (!tunes[i].modern) {
      files.push_back(wav.string());
      continue;
    }
    const std::optional<fs::path> mp3 = modernMp3(wav, tunes[i], why);
    if (!mp3) return {};
    files.push_back(mp3->string());
  }
  return files;
}

std::string addPlaylists(Workspace& ws, const LabelSettings& labels) {
  std::vector<std::string> stored;
  // The stored captions in track list order. A practice list's tune numbers index this list, so it
  // must hold the tracks in the order the tunes were added; at() throws on a number past its end.
  for (const Row& row : listRows(ws, List::Tracks)) stored.push_back(row.caption);
  for (const practice::PracticeList& list : practice::practiceLists()) {
    PlaylistResult made =
        createPlaylist(ws, playlistNameFor(list.name, TagSettings{}).stored, labels.font);
    if (!made.ok()) return made.error;
    std::vector<std::string> names;
    for (const int tune : list.tunes) names.push_back(stored.at(static_cast<std::size_t>(tune)));
    // The playlist just created is the last catalogue row, playlistCount - 1.
    made = appendToPlaylist(ws, playlistCount(ws) - 1, names);
    if (!made.ok()) return made.error;
  }
  return {};
}

std::string orSaid(std::string message, const char* otherwise) {
  // Falls back to otherwise when message is empty, so a failure always gives a reason.
  return message.empty() ? std::string(otherwise) : message;
}

// The tracks written and the playlists made; the reason when not.
std::string fill(const DriveRef& drive, const LabelSettings& labels) {
  std::string why;
  ConvertedFolder scratch = ConvertedFolder::create(&why);
  if (scratch.empty()) return "no temporary folder: " + why;
  const std::vector<std::string> files = tuneFiles(scratch.path(), why);
  if (files.empty()) return why;
  const HeldWorkspace held = lockAndLoad(drive, Layout::MakeIfMissing);
  if (!held.ws) return held.outcome.error;
  Workspace& ws = *held.ws;
  // The hold lockAndLoad took is given up before the add and the write run.
  releaseHold(ws);
  // The tunes are told apart by the folder, not by what the sync memory remembers of others.
  const AddReport added = addFiles(ws, files, {TagSettings{}, true, {}, {}});
  // Every file must be added and then written: twelve tunes need added and written both equal to
  // twelve, or nothing further is done.
  if (added.added != static_cast<int>(files.size()))
    return orSaid(added.message(), "not every track could be added");
  WriteSettings settings;
  settings.label = labels;
  settings.layout = Layout::MakeIfMissing;
  const TrackWriteReport written = writeTracks(ws, settings);
  if (!written.ok() || written.written != added.added)
    return orSaid(written.message(), "not every track was written");
  return addPlaylists(ws, labels);
}

// The marker says "making" until the last playlist is written: a practice
// player left half made is made afresh by the next run, never reused.
std::string make(const DriveRef& drive, bool practice, const LabelSettings& labels) {
  const fs::path& folder = drive.root;
  if (practice) {
    // Only an existing practice player is cleared. A missing or empty folder goes straight to
    // creation.
    if (std::string why = clearPractice(folder); !why.empty()) return why;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return ec.message();
  std::string why;
  // "making" is written before any track, and "ready" only after fill succeeds. Any failure in
  // between leaves "making", so the next run makes the player afresh.
  if (!mark(folder, kMaking, why)) return "the marker was not written: " + why;
  if (why = fill(drive, labels); !why.empty()) return why;
  if (!mark(folder, kReady, why)) return "the marker was not written: " + why;
  return {};
}

PracticeReport contentsOf(const DriveRef& drive, bool made) {
  PracticeReport report;
  report.folder = drive.root;
  report.made = made;
  report.driveChanged = made;
  // Counts and names are read back from the drive into a fresh workspace, not taken from what was
  // made.
  const WorkspacePtr ws = emptyWorkspace();
  reloadWorkspace(*ws, drive, {false, {}, {}});
  report.tracks = static_cast<int>(rowCount(*ws, List::Tracks));
  for (const PlaylistInfo& list : playlistsOf(*ws)) report.playlists.push_back(list.name);
  return report;
}

}  // namespace

fs::path practicePlayerFolder() {
  return platform::trackdeckFolder(platform::UserFolder::Data) / "practice-player";
}

bool isPracticePlayer(const fs::path& folder) {
  std::error_code ec;
  // symlink_status is used, so a link or folder named like the marker does not count.
  return fs::is_regular_file(fs::symlink_status(folder / kMarker, ec));
}

// Two playlists A and B give "...: 12 tracks, 2 playlists (A, B)." With no playlists there are no
// parentheses.
std::string PracticeReport::summary() const {
  std::string text = (made ? "Made a practice player in " : "Reused the practice player in ") +
                     folder.string() + ": " + std::to_string(tracks) + " tracks, " +
                     std::to_string(playlists.size()) + " playlists";
  for (std::size_t i = 0; i < playlists.size(); ++i)
    text += (i == 0 ? " (" : ", ") + playlists[i] + (i + 1 == playlists.size() ? ")" : "");
  return text + ".";
}

PracticeReport preparePracticePlayer(const fs::path& given, Practice how,
                                     const LabelSettings& labels) {
  std::error_code ec;
  // Any error from absolute is ignored. The normal form of the path is both the folder and the
  // drive's root, with its letter looked up in the drive table.
  const fs::path folder = fs::absolute(given, ec).lexically_normal();
  const DriveRef drive{letterForFolder(loadDriveTable(false), folder), folder};
  // Only a "ready" marker with the player's layout is reused. A "making" marker or a layout with
  // parts missing is made again even under MakeOrReuse.
  const bool ready = markerIs(folder, kReady) && holdsPlayerLayout(folder);
  if (how == Practice::MakeOrReuse && ready) return contentsOf(drive, false);
  const bool practice = isPracticePlayer(folder);
  if (!practice && !emptyOrMissing(folder)) {
    PracticeReport report;
    report.folder = folder;
    report.error =
        folder.string() + " is not a practice player and is not empty: nothing there was touched";
    return report;
  }
  if (const std::string why = make(drive, practice, labels); !why.empty()) {
    PracticeReport report;
    report.folder = folder;
    report.error = "the practice player could not be made: " + why;
    // driveChanged is set because clearing or partial writing may already have changed the folder.
    report.driveChanged = true;
    return report;
  }
  return contentsOf(drive, true);
}

}  // namespace ops
