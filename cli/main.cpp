// trackdeck-cli: the window's operations on a player's drive, headless.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/driveargs.h"

namespace {

// This text goes to stderr with status 2 when no command is given, to stdout with status 0 when
// help is asked for, and after the error line for an unknown command.
constexpr char kUsage[] =
    "Usage: trackdeck-cli [--classic-tags] COMMAND [ARGS...]\n"
    "       trackdeck-cli COMMAND --help\n"
    "\n"
    "Manage the tracks and playlists on a portable player's drive.\n"
    "DRIVE is a drive letter of the drive table (e) or the player's mount folder;\n"
    "it may be left out when exactly one player is plugged in.\n"
    "\n"
    "Commands:\n"
    "  info [--json] FILE...             tags and stream figures of MP3 files\n"
    "  label [--png PNG] FILE            show a label file\n"
    "  label --text TEXT [--font FACE] [--bold] [--italic] [--png PNG]\n"
    "                                    render a text as a track label\n"
    "  ls [--json] DRIVE                 tracks and playlists stored on the drive\n"
    "  add [--init] [--copy-duplicates] [--format F] [--font FACE] [--loudness L]\n"
    "      DRIVE FILE|FOLDER|LIST.m3u... write audio files, and those of folders (below\n"
    "                                    them too), to the drive (a recording already\n"
    "                                    there is left out unless asked)\n"
    "  rm DRIVE NAME...                  delete stored tracks (TRACK001.MP3 ...)\n"
    "  playlist new [--init] [--font FACE] DRIVE NAME\n"
    "                                    create a playlist\n"
    "  playlist rename [--font FACE] DRIVE N NAME\n"
    "                                    rename playlist N (from 1)\n"
    "  playlist rm DRIVE N               delete playlist N\n"
    "  playlist up|down DRIVE N          move playlist N one place\n"
    "  playlist add DRIVE N TRACK...     append stored tracks to playlist N\n"
    "  playlist drop DRIVE N POSITION... remove entries (from 1) of playlist N\n"
    "  playlist import [--init] [--copy-duplicates] [--font FACE] [--loudness L]\n"
    "      DRIVE LIST [NAME]             an M3U, M3U8 or PLS list of the PC as a new playlist\n"
    "  check [--repair] [--json] DRIVE   report (and repair) what a killed write left\n"
    "  eject DRIVE                       flush, unmount and power off the player\n"
    "  export [--json] DRIVE DIR [TRACK...]\n"
    "                                    copy tracks (all, or those named) and playlists\n"
    "                                    to DIR as Artist/Album/NN Title.mp3 and M3U8 lists\n"
    "  log [--lines N]                   the last N lines (20) of the log of changes to drives\n"
    "  sync [--dry-run] [--delete] [--fill] [--reconvert] [--loudness L] [--json] [DRIVE]\n"
    "       SOURCE...                    make the player hold these folders and lists\n"
    "                                    (M3U, M3U8, PLS); the plan is shown first\n"
    "  devices [--json]                  the players plugged in\n"
    "  demo [--afresh] [DIR]             make a practice player with a dozen short tracks\n"
    "                                    in DIR (~/.local/share/trackdeck/practice-player),\n"
    "                                    or reuse the one there\n"
    "\n"
    "Options:\n"
    "  --classic-tags     read tags as the player's own tools did (UnicodeTags off)\n"
    "  --init             make a folder without a player layout a player's drive\n"
    "  --copy-duplicates  write recordings the player already holds once more\n"
    "  --format F         the label format (default: the window's, else %1 - %4)\n"
    "  --font FACE        the label font's face (default: the window's)\n"
    "  --bold, --italic   the style of label --text's face\n"
    "  --png PNG          also write a label's bitmap as a PNG image\n"
    "  --text TEXT        the text label draws\n"
    "  --loudness L       level what add, playlist import and sync write: off, track\n"
    "                     (each to -18 LUFS) or album (one gain per album); MP3s without\n"
    "                     re-encoding; the default is [Convert] Loudness of the settings\n"
    "  --repair           check repairs what it finds\n"
    "  --lines N          how many lines log shows\n"
    "  --dry-run          sync shows its plan only\n"
    "  --delete           sync removes what it put there that no source wants any more\n"
    "  --fill             sync adds what fits when not all does\n"
    "  --reconvert        sync replaces tracks converted or levelled otherwise\n"
    "  --json             JSON with named fields (--json=1: the deprecated shape of\n"
    "                     ls and info of earlier versions)\n"
    "  --                 ends a command's options\n"
    "  -h, --help         show this help, or after a COMMAND its own\n"
    "  --version          show the version\n"
    "\n"
    "Exit status: 0 done, 1 done in part or refused, 2 a wrong command line or no drive.\n";

// This word is taken out of the arguments here, so no command sees it. It only picks how
// tagSettings reads tags.
constexpr char kClassicTags[] = "--classic-tags";

}  // namespace

// main gathers the leading --classic-tags words, takes the next word as the command and passes the
// rest on as Args. It then handles help and --version and hands off to one run function, whose
// return value becomes the exit status.
int main(int argc, char** argv) {
  // --classic-tags may come before the command or among its arguments (up to "--").
  bool classicTags = false;
  // first ends as the argv index of the command; any number of leading --classic-tags words are
  // skipped. For "trackdeck-cli --classic-tags ls e", first becomes 2 and the command is "ls".
  int first = 1;
  while (first < argc && std::strcmp(argv[first], kClassicTags) == 0) {
    classicTags = true;
    ++first;
  }
  // A command line that is empty or holds only --classic-tags is a wrong command line, so the
  // usage goes to stderr with status 2.
  if (first >= argc) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The command is matched exactly as typed; case is not folded, so "LS" is unknown.
  const std::string command = argv[first];
  cli::Args args;
  bool optionsDone = false;
  for (int i = first + 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Before "--", --classic-tags is dropped from the arguments wherever it stands. After "--" it
    // stays, as an ordinary word such as a file name.
    if (!optionsDone && arg == kClassicTags) {
      classicTags = true;
      continue;
    }
    // The "--" itself is kept, so the command's own parsing and helpAsked still see where its
    // options end.
    if (arg == "--") optionsDone = true;
    args.push_back(arg);
  }
  // These words count only in the command's place. A --help after a real command stays in args,
  // and that command shows its own usage.
  if (command == "-h" || command == "--help" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // TRACKDECK_VERSION must expand to a C string for the %s.
  if (command == "--version") {
    std::printf("trackdeck-cli %s\n", TRACKDECK_VERSION);
    return 0;
  }
  // tagSettings loads the window's settings only for the commands that read tags. label, rm,
  // check, eject, log, devices and demo are called without them.
  if (command == "info") return cli::runInfo(args, cli::tagSettings(classicTags));
  if (command == "label") return cli::runLabel(args);
  if (command == "ls") return cli::runLs(args, cli::tagSettings(classicTags));
  if (command == "add") return cli::runAdd(args, cli::tagSettings(classicTags));
  if (command == "rm") return cli::runRm(args);
  if (command == "playlist") return cli::runPlaylist(args, cli::tagSettings(classicTags));
  if (command == "check") return cli::runCheck(args);
  if (command == "eject") return cli::runEject(args);
  if (command == "export") return cli::runExport(args, cli::tagSettings(classicTags));
  if (command == "log") return cli::runLog(args);
  if (command == "sync") return cli::runSync(args, cli::tagSettings(classicTags));
  if (command == "devices") return cli::runDevices(args);
  if (command == "demo") return cli::runDemo(args);
  // The unknown word is named, then the full usage follows. Status 2 matches "a wrong command
  // line" in the usage's exit status list.
  std::fprintf(stderr, "trackdeck-cli: unknown command '%s'\n\n%s", command.c_str(), kUsage);
  return 2;
}
