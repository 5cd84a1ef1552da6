// trackdeck-cli add and rm.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/driveargs.h"
#include "cli/help.h"
#include "cli/progressline.h"
#include "ops/drivelist.h"
#include "ops/importops.h"
#include "ops/listentries.h"
#include "ops/reporttext.h"
#include "ops/trackops.h"
#include "ops/workspace.h"

namespace fs = std::filesystem;

namespace {

// Runs the add and rm commands. add parses options and checks that every named path is a file or a
// folder. It expands folders into their audio files and sets aside lists that only a playlist
// import reads. It then locks and loads the drive and lets go of the lock while addFiles reads and
// converts the sources; writeTracks then writes under a progress line. rm locks the drive, selects
// stored tracks by name and removes the selected rows. Both commands print errors prefixed with
// their own name and exit with 0, 1, 2, or 130 for an interrupted add.
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

constexpr char kAddUsage[] =
    "usage: trackdeck-cli add [--init] [--copy-duplicates] [--format F] [--font FACE]\n"
    "                         [--loudness off|track|album] DRIVE FILE|FOLDER|LIST.m3u...\n"
    "Write audio files to the drive: files, the audio files of folders (below them\n"
    "too, in name order) and the files M3U lists name. An M3U8 or PLS list is made a\n"
    "playlist by 'trackdeck-cli playlist import'.\n"
    "  --init              make a folder without a player layout a player's drive\n"
    "  --copy-duplicates   add recordings the player already holds once more\n"
    "  --format F          the label format (%1 artist, %2 album, %3 track, %4 title,\n"
    "                      %7 two-digit track, %G genre, %Y year, %% percent sign)\n"
    "  --font FACE         the label font's face (default: the window's)\n"
    "  --loudness L        level what is written: off, track or album\n"
    "  --                  ends the options\n";
constexpr char kRmUsage[] =
    "usage: trackdeck-cli rm DRIVE NAME...\n"
    "Delete stored tracks (TRACK001.MP3 ...) from the player and its playlists.\n";

// Prints "trackdeck-cli COMMAND: message" to stderr and returns the status, which is 1 unless
// given, so callers can return its result directly.
int fail(const char* command, const std::string& message, int status = kFailed) {
  std::fprintf(stderr, "trackdeck-cli %s: %s\n", command, message.c_str());
  return status;
}

// Unlike fail, the problem is printed without the command's name, followed by the usage text; the
// result is always 2.
int usage(const char* text, const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "trackdeck-cli: %s\n", problem.c_str());
  std::fputs(text, stderr);
  return kUsageError;
}

// format and font are set only when given, so writeSettings overrides the label settings only for
// those options.
struct AddArgs {
  std::vector<std::string> positional;  // DRIVE, then the files
  std::optional<std::string> format;
  std::optional<std::string> font;
  std::optional<ops::Loudness> loudness;
  bool init = false;
  bool copyDuplicates = false;
};

// An error text when the arguments make no command.
std::string parseAdd(const cli::Args& args, AddArgs& out) {
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--format" || arg == "--font")) {
      if (i + 1 >= args.size()) return arg + " needs a value";
      (arg == "--format" ? out.format : out.font) = args[++i];
    } else if (options && arg == "--loudness") {
      if (i + 1 >= args.size()) return arg + " needs a value";
      if (std::string why = cli::takeLoudness(args[++i], out.loudness); !why.empty()) return why;
    } else if (options && arg == "--init") {
      out.init = true;
    } else if (options && arg == "--copy-duplicates") {
      out.copyDuplicates = true;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      return "unknown option '" + arg + "'";
    } else {
      out.positional.push_back(arg);
    }
  }
  return {};
}

ops::WriteSettings writeSettings(const AddArgs& args) {
  ops::WriteSettings settings;
  settings.label = cli::labelSettings();
  // The format text goes through toPlayerText before it is stored; the font face is stored exactly
  // as given.
  if (args.format) settings.label.format = ops::toPlayerText(*args.format);
  if (args.font) settings.label.font.face = *args.font;
  settings.convert = cli::convertSettings(args.loudness);
  // Only --init lets lockAndLoad make a layout where there is none.
  settings.layout = args.init ? ops::Layout::MakeIfMissing : ops::Layout::Existing;
  return settings;
}

// Prints the error itself and returns the empty optional, so callers only need to return 2.
std::optional<ops::DriveRef> driveArg(const char* command, const std::string& arg) {
  auto drive = cli::parseDriveArg(arg);
  if (!drive) {
    fail(command, "unknown drive '" + arg + "': neither a letter of the drive table nor a folder");
  }
  return drive;
}

// The reason an operation gave, with what the user can do about it; a folder
// that is no player's drive is no drive (2), any other refusal 1.
int refused(const char* command, const std::string& why) {
  // Compared by exact text with kNoLayout: only that refusal gets the --init hint and status 2.
  if (why == ops::kNoLayout)
    return fail(command, why + "; give --init to make it a player's drive", kUsageError);
  return fail(command, why);
}

bool isFolder(const std::string& name) {
  std::error_code ec;
  // The error_code overload makes a path that cannot be examined count as "not a folder" instead
  // of throwing.
  return fs::is_directory(name, ec);
}

// The first FILE that is neither a file nor a folder; empty when all are there.
std::string missingFile(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    std::error_code ec;
    // For example, with "a.mp3" present and "gone.mp3" absent, this returns "gone.mp3", and add
    // fails before taking any lock.
    if (!fs::is_regular_file(name, ec) && !isFolder(name)) return name;
  }
  return {};
}

// The word as a shell reads it back: quoted when it holds more than plain characters.
std::string shellWord(const std::string& word) {
  // A word is plain only if it is non-empty and every character is in this set, so an empty word
  // comes back as ''.
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789_-.,/:+=@%") == std::string::npos;
  if (plain) return word;
  std::string out = "'";
  // Each single quote becomes '\'' (close the quote, an escaped quote, reopen), so "it's" comes
  // back as 'it'\''s'.
  for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The names with each folder replaced by its audio files, as Add folder reads
// them; lists add does not read and folders without audio are said and left out.
struct AddSources {
  std::vector<std::string> files;
  // Set when any name was set aside, which later makes add's status 1 even if everything else is
  // written.
  bool leftOut = false;
};

AddSources expandSources(const std::string& drive, const std::vector<std::string>& names) {
  AddSources out;
  for (const std::string& name : names) {
    // Playlist-only lists are checked first; the message shows the import command with the drive
    // and the list quoted by shellWord so it can be pasted into a shell.
    if (ops::isPlaylistOnlyList(name)) {
      fail("add", "left out, a playlist: " + name +
                      " (to make it one on the player: " + "trackdeck-cli playlist import " +
                      shellWord(drive) + " " + shellWord(name) + ")");
      out.leftOut = true;
    } else if (!isFolder(name)) {
      out.files.push_back(name);
    } else if (const std::vector<std::string> files = ops::audioFilesOf(name); files.empty()) {
      fail("add", "left out, a folder without audio files: " + name);
      out.leftOut = true;
    } else {
      out.files.insert(out.files.end(), files.begin(), files.end());
    }
  }
  return out;
}

// batchWritten prints "name <- source" per track as each batch is recorded. The result is 0 on
// success, 130 when interrupted without a message, and 1 whenever there is a message, even after
// an interruption.
int writeAndReport(ops::Workspace& ws, ops::WriteSettings settings) {
  // Told as each batch is named by the index: a run killed later leaves this record.
  settings.batchWritten = [](const std::vector<ops::WrittenTrack>& batch) {
    for (const ops::WrittenTrack& track : batch)
      std::printf("%s <- %s\n", track.name.c_str(), track.source.c_str());
    std::fflush(stdout);
  };
  ops::TrackWriteReport report;
  {
    // The braces end the progress line's lifetime right after writeTracks, before the warnings and
    // messages below are printed.
    cli::ProgressLine progress;
    settings.progress = progress.callback();
    settings.converting = progress.converting();
    report = ops::writeTracks(ws, settings);
  }
  for (const std::string& warning : report.warnings)
    std::fprintf(stderr, "trackdeck-cli add: warning: %s\n", warning.c_str());
  const std::string message = report.message();
  if (report.cancelled)
    std::fputs("trackdeck-cli add: interrupted; the rest was not written\n", stderr);
  if (message.empty()) return report.cancelled ? 130 : 0;
  std::fprintf(stderr, "trackdeck-cli add: %s", message.c_str());
  return 1;
}

}  // namespace

int cli::runAdd(const Args& args, const ops::TagSettings& tags) {
  if (cli::helpAsked(args)) return cli::showHelp(kAddUsage);
  AddArgs parsed;
  if (const std::string problem = parseAdd(args, parsed); !problem.empty()) {
    return usage(kAddUsage, problem);
  }
  if (parsed.positional.empty()) return usage(kAddUsage, "add needs at least one FILE");
  // Folders are sources, unless --init makes the first one a drive; a path to
  // nothing first is a drive that is not there.
  const bool folderIsDrive = parsed.init || !isFolder(parsed.positional.front());
  // The flag passed here tells supplyDrive whether a leading folder may be taken as the drive.
  if (!cli::supplyDrive("add", parsed.positional, {0, 0, folderIsDrive})) return kUsageError;
  if (parsed.positional.size() < 2) return usage(kAddUsage, "add needs at least one FILE");
  const auto drive = driveArg("add", parsed.positional.front());
  if (!drive) return kUsageError;
  const std::vector<std::string> names(parsed.positional.begin() + 1, parsed.positional.end());
  if (const std::string missing = missingFile(names); !missing.empty()) {
    return fail("add", "no such file: " + missing);
  }
  const AddSources sources = expandSources(parsed.positional.front(), names);
  // Every name was set aside, and expandSources has already said why for each one.
  if (sources.files.empty()) return kFailed;
  const std::vector<std::string>& files = sources.files;
  const ops::WriteSettings settings = writeSettings(parsed);
  const ops::HeldWorkspace held = ops::lockAndLoad(*drive, settings.layout);
  if (!held.ws) return refused("add", held.outcome.error);
  ops::Workspace& ws = *held.ws;
  if (const std::string why = ops::unreadableReason(ws); !why.empty()) return fail("add", why);
  // Read under the lock, then let go: the files are read and converted
  // without it (a source may read slowly, or never), and the write takes it again.
  ops::releaseHold(ws);
  // The drive table is loaded after the hold is released, and the same table is used for the
  // left-out list entries and for addFiles.
  const ops::DriveEntries table = ops::loadDriveTable(false);
  const std::string leftOutEntries = ops::refusalList("These entries of the lists were left out:",
                                                      ops::listEntriesLeftOut(files, table));
  if (!leftOutEntries.empty())
    std::fprintf(stderr, "trackdeck-cli add: %s", leftOutEntries.c_str());
  const ops::AddReport added =
      ops::addFiles(ws, files, {tags, parsed.copyDuplicates, settings.convert, table});
  if (const std::string refusals = added.refusals(); !refusals.empty()) {
    std::fprintf(stderr, "trackdeck-cli add: %s", refusals.c_str());
  }
  for (const std::string& line : added.leftOut())
    std::fprintf(stderr, "trackdeck-cli add: %s\n", line.c_str());
  // Files left out make the status 1 (see the manual), though their recordings are there.
  const int leftOut =
      added.refused.empty() && added.alreadyThere == 0 && !sources.leftOut ? 0 : kFailed;
  // Only duplicates: nothing is written and leftOut is 1 here, since alreadyThere is above zero.
  if (added.added == 0 && added.refused.empty() && added.alreadyThere > 0) return leftOut;
  // Nothing to write: with no refusals, the lists named nothing that exists; with refusals, every
  // file was refused.
  if (added.added == 0) {
    return fail("add", added.refused.empty() ? "the lists name no file that exists"
                                             : "no file was left to write");
  }
  const int status = writeAndReport(ws, settings);
  // A nonzero left-out status wins over the write status, so an interruption returns 130 only when
  // nothing was left out.
  return leftOut != 0 ? leftOut : status;
}

// supplyDrive takes a modifiable vector, so the const input is copied first.
int cli::runRm(const Args& given) {
  if (cli::helpAsked(given)) return cli::showHelp(kRmUsage);
  Args args = given;
  if (args.empty()) return usage(kRmUsage, "rm needs at least one NAME");
  if (!cli::supplyDrive("rm", args, {0, 0})) return kUsageError;
  if (args.size() < 2) return usage(kRmUsage, "rm needs at least one NAME");
  const auto drive = driveArg("rm", args.front());
  if (!drive) return kUsageError;
  const ops::HeldWorkspace held = ops::lockAndLoad(*drive, ops::Layout::Existing);
  if (!held.ws) return refused("rm", held.outcome.error);
  ops::Workspace& ws = *held.ws;
  if (const std::string why = ops::unreadableReason(ws); !why.empty()) return fail("rm", why);
  // A non-empty result is a name that matches no stored track; nothing is removed in that case and
  // the status is 1.
  if (const auto missing = ops::selectTracksNamed(ws, Args(args.begin() + 1, args.end())))
    return fail("rm", "no stored track named " + *missing + " on the drive");
  // killRows acts on the selection made just above, so the selection must come first; a non-empty
  // message from it gives status 1.
  const ops::KillReport report = ops::killRows(ws, ops::List::Tracks);
  if (const std::string message = report.message(); !message.empty()) return fail("rm", message);
  return 0;
}
