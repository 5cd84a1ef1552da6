// trackdeck-cli ls and playlist.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/driveargs.h"
#include "cli/help.h"
#include "cli/json.h"
#include "cli/progressline.h"
#include "ops/drivelist.h"
#include "ops/importops.h"
#include "ops/playlistops.h"
#include "ops/workspace.h"

namespace {

using cli::JsonShape;
using cli::jsonShapeOf;

// Exit status for a command the drive or the operation refused.
constexpr int kFailed = 1;
// Exit status for bad arguments or a DRIVE that names no drive.
constexpr int kUsageError = 2;

constexpr char kLsUsage[] =
    "usage: trackdeck-cli ls [--json] DRIVE\n"
    "The tracks and playlists stored on the drive.\n"
    "  --json     one JSON object: tracks (file, tags, size, duration, bitrate,\n"
    "             samplerate, gain) and playlists (name, file, entries)\n"
    "  --json=1   the JSON of earlier versions, track fields in a positional array\n"
    "             (deprecated)\n";

constexpr char kPlaylistUsage[] =
    "usage: trackdeck-cli playlist new [--init] [--font FACE] DRIVE NAME\n"
    "       trackdeck-cli playlist rename [--font FACE] DRIVE N NAME\n"
    "       trackdeck-cli playlist rm DRIVE N\n"
    "       trackdeck-cli playlist up|down DRIVE N\n"
    "       trackdeck-cli playlist add DRIVE N TRACK...\n"
    "       trackdeck-cli playlist drop DRIVE N POSITION...\n"
    "       trackdeck-cli playlist import [--init] [--copy-duplicates] [--font FACE]\n"
    "                                     [--loudness off|track|album] DRIVE LIST [NAME]\n"
    "The playlists of the drive; N is a playlist's number (from 1) as ls shows it.\n"
    "  --init              make a folder without a player layout a player's drive\n"
    "  --font FACE         the label font's face (default: the window's)\n"
    "  --copy-duplicates   import writes listed tracks the player holds once more\n"
    "  --loudness L        level what import writes: off, track or album\n";

// Prints the message alone and returns 2. Callers that want the usage shown pass it as the
// message.
int usageError(const std::string& message) {
  std::fprintf(stderr, "trackdeck-cli: %s\n", message.c_str());
  return kUsageError;
}

// Reports an unresolvable DRIVE on stderr and passes the empty result on for the caller to turn
// into status 2.
std::optional<ops::DriveRef> openDrive(const std::string& arg) {
  auto drive = cli::parseDriveArg(arg);
  if (!drive)
    std::fprintf(stderr, "trackdeck-cli: unknown drive or missing folder '%s'\n", arg.c_str());
  return drive;
}

// Joins `each(item)` for every item with commas, so an empty range gives "[]".
template <typename Range, typename Fn>
std::string jsonArray(const Range& items, Fn&& each) {
  std::string out = "[";
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ',';
    first = false;
    out += each(item);
  }
  return out + "]";
}

// A stored track as earlier versions printed it: its columns in a positional array.
std::string positionalTrack(const ops::Row& row) {
  return "{\"caption\":" + cli::jsonString(row.caption) +
         ",\"fields\":" + jsonArray(row.texts, cli::jsonString) +
         (row.gain.empty() ? "" : ",\"gain\":" + cli::jsonString(row.gain)) + "}";
}

std::string namedTrack(const ops::Row& row) {
  // Reads a column by its enum position and writes it as a whole number.
  const auto number = [&row](ops::Column column) {
    return cli::jsonWholeNumber(row.texts[static_cast<std::size_t>(column)]);
  };
  return "{\"file\":" + cli::jsonString(row.caption) +
         ",\"tags\":" + cli::jsonTags(row.texts, false) + ",\"size\":" + number(ops::kFileSize) +
         ",\"duration\":" + number(ops::kDuration) + ",\"bitrate\":" + number(ops::kBitRate) +
         ",\"samplerate\":" + number(ops::kSampleRate) +
         ",\"gain\":" + (row.gain.empty() ? "null" : cli::jsonString(row.gain)) + "}";
}

std::string lsJson(const ops::Rows& rows, const std::vector<ops::PlaylistInfo>& playlists,
                   cli::JsonShape shape) {
  // The shape picks between the named and the positional form of each track; playlists have one
  // form.
  const std::string tracksJson =
      jsonArray(rows, shape == cli::JsonShape::Named ? namedTrack : positionalTrack);
  const std::string playlistsJson = jsonArray(playlists, [](const ops::PlaylistInfo& playlist) {
    return "{\"name\":" + cli::jsonString(playlist.name) +
           ",\"file\":" + cli::jsonString(playlist.file) +
           ",\"entries\":" + jsonArray(playlist.entries, cli::jsonString) + "}";
  });
  return "{\"tracks\":" + tracksJson + ",\"playlists\":" + playlistsJson + "}\n";
}

// Drive text as a terminal may show it.
std::string shown(std::string_view utf8Text) { return cli::escapedText(utf8Text); }

// Playlists are numbered from 1, the same N that the playlist commands take.
void printLsText(const ops::Rows& rows, const std::vector<ops::PlaylistInfo>& playlists) {
  std::printf("Tracks: %zu\n", rows.size());
  for (const ops::Row& row : rows) {
    // A levelled track says its gain in a fifth column.
    std::printf("  %s\t%s\t%s\t%s%s%s\n", shown(row.caption).c_str(),
                shown(row.texts[ops::kTitle]).c_str(), shown(row.texts[ops::kArtist]).c_str(),
                shown(row.texts[ops::kAlbum]).c_str(), row.gain.empty() ? "" : "\t",
                row.gain.c_str());
  }
  std::printf("Playlists: %zu\n", playlists.size());
  for (std::size_t slot = 0; slot < playlists.size(); ++slot) {
    const ops::PlaylistInfo& playlist = playlists[slot];
    std::printf("  %zu\t%s\t%s\t%zu entries\n", slot + 1, shown(playlist.name).c_str(),
                shown(playlist.file).c_str(), playlist.entries.size());
    for (const std::string& entry : playlist.entries) std::printf("    %s\n", shown(entry).c_str());
  }
}

// Arguments of one playlist command: the words, and --font FACE anywhere.
struct Words {
  std::vector<std::string> words;
  std::optional<std::string> font;
  std::optional<ops::Loudness> loudness;
  bool init = false;
  bool copyDuplicates = false;
};

// Gives nullopt when `--font` or `--loudness` ends the arguments, or when `takeLoudness` returns a
// non-empty message. There is no "--": every other word, even one starting with '-', becomes a
// word.
std::optional<Words> splitOptions(const cli::Args& args) {
  Words out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--init") {
      out.init = true;
    } else if (args[i] == "--copy-duplicates") {
      out.copyDuplicates = true;
    } else if (args[i] == "--font") {
      if (i + 1 == args.size()) return std::nullopt;
      out.font = args[++i];
    } else if (args[i] == "--loudness") {
      if (i + 1 == args.size() || !cli::takeLoudness(args[++i], out.loudness).empty())
        return std::nullopt;
    } else {
      out.words.push_back(args[i]);
    }
  }
  return out;
}

// Only a whole-string integer of at least 1 passes: "0", "-1", "3a" and "" all give nullopt.
std::optional<int> parsePositive(const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

ops::Layout layoutFor(bool init) {
  return init ? ops::Layout::MakeIfMissing : ops::Layout::Existing;
}

// The drive of a playlist command, locked and read; without it (said why), the
// command's status: no drive is 2, a drive that refuses 1.
struct Session {
  ops::WorkspacePtr ws;
  int status = 0;
};

// A DRIVE that does not resolve gives status 2. A folder without a player layout also gives 2,
// with a hint about `--init`. Any other load failure gives 1. A load notice is printed, but the
// session still opens.
Session openSession(const std::string& driveArg, bool init = false) {
  const auto drive = openDrive(driveArg);
  if (!drive) return {nullptr, kUsageError};
  ops::HeldWorkspace held = ops::lockAndLoad(*drive, layoutFor(init));
  if (!held.ws) {
    std::string why = held.outcome.error;
    const bool noLayout = why == ops::kNoLayout;
    if (noLayout) why += "; give --init to make it a player's drive";
    std::fprintf(stderr, "trackdeck-cli: %s\n", why.c_str());
    return {nullptr, noLayout ? kUsageError : kFailed};
  }
  if (const std::string notice = ops::loadNotice(*held.ws); !notice.empty())
    std::fprintf(stderr, "trackdeck-cli: %s\n", notice.c_str());
  return {held.ws, 0};
}

// Turns the 1-based N into a 0-based slot: "2" on a drive holding 3 playlists gives 1, and "4" is
// refused with the count.
std::optional<int> slotOf(const ops::Workspace& s, const std::string& text) {
  const auto n = parsePositive(text);
  const int count = ops::playlistCount(s);
  if (!n || *n > count) {
    std::fprintf(stderr, "trackdeck-cli: no playlist %s on the drive (it holds %d)\n", text.c_str(),
                 count);
    return std::nullopt;
  }
  return *n - 1;
}

// Turns a playlist result into 0, or prints its error and gives status 1.
int report(const ops::PlaylistResult& result) {
  if (result.ok()) return 0;
  std::fprintf(stderr, "trackdeck-cli: %s\n", result.error.c_str());
  return kFailed;
}

// The window's label font from the settings, as New and Replace there use it.
ops::LabelFont labelFont(const Words& w) {
  ops::LabelFont font = cli::labelSettings().font;
  if (w.font) font.face = *w.font;
  return font;
}

// The name in the label's code page, or nullopt (said why) when it cannot be
// stored as typed; characters the code page lacks only spelled with its own do not stop it.
std::optional<ops::PlaylistName> storableName(const std::string& typed,
                                              const ops::TagSettings& tags) {
  ops::PlaylistName name = ops::playlistNameFor(typed, tags);
  if (name.storableAsIs()) return name;
  std::fprintf(
      stderr,
      "trackdeck-cli: the playlist name cannot be stored as typed: %s (it would be \"%s\")\n",
      name.problem.c_str(), ops::fromPlayerText(name.stored).c_str());
  return std::nullopt;
}

// A name stored in other characters than typed is said: the player shows the stored one.
void sayStoredName(const ops::PlaylistName& name) {
  if (name.whole()) return;
  std::fprintf(stderr, "trackdeck-cli: the playlist is named \"%s\" (%s)\n",
               ops::fromPlayerText(name.stored).c_str(), name.problem.c_str());
}

// Where the verb's DRIVE stands; nullopt for no verb of playlist.
std::optional<cli::DriveSlot> driveSlotOf(const std::string& verb) {
  if (verb == "new" || verb == "rm" || verb == "up" || verb == "down") return cli::DriveSlot{1, 2};
  if (verb == "rename") return cli::DriveSlot{1, 3};
  if (verb == "add" || verb == "drop" || verb == "import") return cli::DriveSlot{1, 0};
  return std::nullopt;
}

// The words are verb, DRIVE and NAME.
int playlistNew(const Words& w, const ops::TagSettings& tags) {
  if (w.words.size() != 3) return usageError("usage: playlist new [--init] DRIVE NAME");
  if (w.words[2].empty()) return usageError("the playlist name is empty");
  const auto name = storableName(w.words[2], tags);
  if (!name) return kFailed;
  const Session session = openSession(w.words[1], w.init);
  if (!session.ws) return session.status;
  ops::Workspace* s = session.ws.get();
  if (const int status =
          report(ops::createPlaylist(*s, name->stored, labelFont(w), layoutFor(w.init)));
      status != 0)
    return status;
  // The new playlist is taken to be the last one, so its number and file are printed from the end
  // of the list.
  sayStoredName(*name);
  const std::vector<ops::PlaylistInfo> playlists = ops::playlistsOf(*s);
  std::printf("%zu\t%s\n", playlists.size(), playlists.back().file.c_str());
  return 0;
}

int playlistRename(const Words& w, const ops::TagSettings& tags) {
  if (w.words.size() != 4) return usageError("usage: playlist rename DRIVE N NAME");
  if (w.words[3].empty()) return usageError("the playlist name is empty");
  const auto name = storableName(w.words[3], tags);
  if (!name) return kFailed;
  const Session session = openSession(w.words[1]);
  if (!session.ws) return session.status;
  ops::Workspace* s = session.ws.get();
  const auto slot = slotOf(*s, w.words[2]);
  if (!slot) return kFailed;
  // The playlist must be chosen first, because `replacePlaylistName` works on the chosen one.
  ops::choosePlaylist(*s, *slot);
  const int status = report(ops::replacePlaylistName(*s, name->stored, labelFont(w)));
  if (status == 0) sayStoredName(*name);
  return status;
}

int playlistRemove(const Words& w) {
  if (w.words.size() != 3) return usageError("usage: playlist rm DRIVE N");
  const Session session = openSession(w.words[1]);
  if (!session.ws) return session.status;
  ops::Workspace* s = session.ws.get();
  const auto slot = slotOf(*s, w.words[2]);
  if (!slot) return kFailed;
  // As with `rename`, `deletePlaylist` acts on the playlist chosen just before.
  ops::choosePlaylist(*s, *slot);
  return report(ops::deletePlaylist(*s));
}

int playlistMove(const Words& w, ops::Direction direction) {
  if (w.words.size() != 3) return usageError("usage: playlist up|down DRIVE N");
  const Session session = openSession(w.words[1]);
  if (!session.ws) return session.status;
  ops::Workspace* s = session.ws.get();
  const auto slot = slotOf(*s, w.words[2]);
  if (!slot) return kFailed;
  ops::choosePlaylist(*s, *slot);
  const ops::PlaylistResult result = ops::movePlaylist(*s, direction);
  // A move that succeeds but changes nothing means the playlist was already at that end; this is
  // reported and exits 1.
  if (result.ok() && !result.driveChanged) {
    std::fprintf(stderr, "trackdeck-cli: playlist %s is already the %s one\n", w.words[2].c_str(),
                 direction == ops::Direction::Up ? "first" : "last");
    return kFailed;
  }
  return report(result);
}

int playlistAdd(const Words& w) {
  // Every word after N is a track name to append.
  if (w.words.size() < 4) return usageError("usage: playlist add DRIVE N TRACKnnn.MP3...");
  const Session session = openSession(w.words[1]);
  if (!session.ws) return session.status;
  ops::Workspace* s = session.ws.get();
  const auto slot = slotOf(*s, w.words[2]);
  if (!slot) return kFailed;
  return report(ops::appendToPlaylist(
      *s, *slot, std::vector<std::string>(w.words.begin() + 3, w.words.end())));
}

int playlistDrop(const Words& w) {
  if (w.words.size() < 4) return usageError("usage: playlist drop DRIVE N POSITION...");
  const Session session = openSession(w.words[1]);
  if (!session.ws) return session.status;
  ops::Workspace* s = session.ws.get();
  const auto slot = slotOf(*s, w.words[2]);
  if (!slot) return kFailed;
  std::vector<int> positions;
  for (std::size_t i = 3; i < w.words.size(); ++i) {
    const auto position = parsePositive(w.words[i]);
    // Only the form of a position is checked here (an integer of at least 1). The entry count is
    // read only for the message.
    if (!position) {
      const std::size_t entries =
          ops::playlistsOf(*s)[static_cast<std::size_t>(*slot)].entries.size();
      std::fprintf(stderr, "trackdeck-cli: playlist %s has no entry %s (it holds %zu)\n",
                   w.words[2].c_str(), w.words[i].c_str(), entries);
      return kFailed;
    }
    positions.push_back(*position);
  }
  return report(ops::removeFromPlaylist(*s, *slot, positions));
}

int playlistImport(const Words& w, const ops::TagSettings& tags) {
  if (w.words.size() != 3 && w.words.size() != 4)
    return usageError(
        "usage: playlist import [--init] [--copy-duplicates] [--loudness off|track|album] DRIVE "
        "LIST [NAME]");
  // Without a fourth word the name is derived from LIST by `importName`, and it is checked like a
  // typed name.
  const std::string name = w.words.size() == 4 ? w.words[3] : ops::importName(w.words[2]);
  if (name.empty()) return usageError("the playlist name is empty");
  if (!storableName(name, tags)) return kFailed;
  const Session session = openSession(w.words[1], w.init);
  if (!session.ws) return session.status;
  ops::Workspace* s = session.ws.get();
  // The import takes the lock itself once its files are read and converted:
  // a source that reads slowly, or never, must not keep the drive locked.
  ops::releaseHold(*s);
  ops::readTagsAs(*s, tags);
  ops::ImportOptions options;
  options.name = name;
  options.tags = tags;
  options.copyDuplicates = w.copyDuplicates;
  options.label = cli::labelSettings();
  options.label.font = labelFont(w);
  options.convert = cli::convertSettings(w.loudness);
  options.layout = layoutFor(w.init);
  options.drives = ops::loadDriveTable(false);
  // The braces end the `ProgressLine`'s life before the outcome is printed below.
  ops::ImportReport report;
  {
    cli::ProgressLine progress;
    options.progress = progress.callback();
    options.converting = progress.converting();
    report = ops::importPlaylist(*s, w.words[2], options);
  }
  // The summary line appears only when a playlist was created.
  if (report.created) {
    std::printf("Playlist %d \"%s\": %d track%s, %d written, %d already on the player\n",
                report.playlist, report.name.c_str(), report.entries,
                report.entries == 1 ? "" : "s", report.written, report.reused);
  }
  if (const std::string message = report.message(); !message.empty())
    std::fprintf(stderr, "trackdeck-cli playlist import: %s", message.c_str());
  // Entries left out are said, but the playlist the user asked for is there.
  return report.created && report.ok() ? 0 : kFailed;
}

}  // namespace

// Accepts the JSON options and one DRIVE; every other option is refused with the usage appended.
int cli::runLs(const Args& args, const ops::TagSettings& tags) {
  if (cli::helpAsked(args)) return cli::showHelp(kLsUsage);
  JsonShape json = JsonShape::Text;
  std::vector<std::string> words;
  for (const std::string& arg : args) {
    if (const auto shape = jsonShapeOf(arg))
      json = *shape;
    else if (arg.size() > 1 && arg[0] == '-')
      return usageError(("unknown option '" + arg + "'\n" + kLsUsage).c_str());
    else
      words.push_back(arg);
  }
  if (!cli::supplyDrive("ls", words, {0, 1})) return kUsageError;
  if (words.size() != 1) return usageError(kLsUsage);
  const auto drive = openDrive(words[0]);
  if (!drive) return kUsageError;
  // An empty listing would pass a folder that is no player's drive for one.
  if (!ops::holdsPlayerLayout(drive->root)) return usageError(ops::kNoLayout);
  ops::LoadSettings settings;
  settings.tags = tags;
  // `ls` reads through a fresh workspace and `reloadWorkspace` rather than `openSession`, so no
  // `lockAndLoad` is done here.
  const ops::WorkspacePtr ws = ops::emptyWorkspace();
  ops::reloadWorkspace(*ws, *drive, settings);
  const ops::Rows rows = ops::listRows(*ws, ops::List::Tracks);
  const std::vector<ops::PlaylistInfo> playlists = ops::playlistsOf(*ws);
  if (json != JsonShape::Text)
    std::fputs(lsJson(rows, playlists, json).c_str(), stdout);
  else
    printLsText(rows, playlists);
  if (const std::string notice = ops::loadNotice(*ws); !notice.empty())
    std::fprintf(stderr, "trackdeck-cli: %s\n", notice.c_str());
  // Tracks that could not be read still leave the listing printed, but the exit status is 1.
  const std::string unreadable = ops::unreadableReason(*ws);
  if (unreadable.empty()) return 0;
  std::fprintf(stderr, "trackdeck-cli: %s\n", unreadable.c_str());
  return kFailed;
}

int cli::runPlaylist(const Args& args, const ops::TagSettings& tags) {
  if (cli::helpAsked(args)) return cli::showHelp(kPlaylistUsage);
  // Options are split off first, so they may stand before or after the verb.
  auto w = splitOptions(args);
  if (!w) return usageError("--font needs a face name; --loudness one of off, track and album");
  if (!w->words.empty()) {
    // The verb is the first word. Its slot tells `supplyDrive` where DRIVE stands, and an unknown
    // verb is refused before any drive is touched.
    const auto slot = driveSlotOf(w->words[0]);
    if (!slot) {
      std::fprintf(stderr, "trackdeck-cli: unknown playlist command '%s'\n", w->words[0].c_str());
      return kUsageError;
    }
    if (!cli::supplyDrive("playlist", w->words, *slot)) return kUsageError;
  }
  // A bare verb, or no words at all, prints the whole usage and exits 2.
  if (w->words.size() < 2) return usageError(kPlaylistUsage);
  const std::string& verb = w->words[0];
  if (verb == "new") return playlistNew(*w, tags);
  if (verb == "rename") return playlistRename(*w, tags);
  if (verb == "rm") return playlistRemove(*w);
  if (verb == "up") return playlistMove(*w, ops::Direction::Up);
  if (verb == "down") return playlistMove(*w, ops::Direction::Down);
  if (verb == "add") return playlistAdd(*w);
  if (verb == "drop") return playlistDrop(*w);
  if (verb == "import") return playlistImport(*w, tags);
  std::fprintf(stderr, "trackdeck-cli: unknown playlist command '%s'\n", verb.c_str());
  return kUsageError;
}
