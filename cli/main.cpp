// trackdeck-cli: the window's operations on a player's drive, headless.
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/commands.h"

namespace {

constexpr char kUsage[] =
    "Usage: trackdeck-cli COMMAND [ARGS...]\n"
    "\n"
    "Manage the tracks and playlists on a portable player's drive.\n"
    "DRIVE is a drive letter of the drive table (e) or the player's mount folder.\n"
    "\n"
    "Commands:\n"
    "  info [--json] FILE...             tags and stream figures of MP3 files\n"
    "  label FILE                        show a label file\n"
    "  label --text TEXT [--font FACE] [--bold] [--italic] [--png FILE]\n"
    "                                    render a text as a track label\n"
    "  ls [--json] DRIVE                 tracks and playlists stored on the drive\n"
    "  add [--format F] [--font FACE] DRIVE FILE|LIST.m3u...\n"
    "                                    write MP3 files to the drive\n"
    "  rm DRIVE NAME...                  delete stored tracks (TRACK001.MP3 ...)\n"
    "  playlist new DRIVE NAME           create a playlist\n"
    "  playlist rename DRIVE N NAME      rename playlist N (from 1)\n"
    "  playlist rm DRIVE N               delete playlist N\n"
    "  playlist up|down DRIVE N          move playlist N one place\n"
    "  playlist add DRIVE N TRACK...     append stored tracks to playlist N\n"
    "  playlist drop DRIVE N POSITION... remove entries (from 1) of playlist N\n"
    "  check [--repair] DRIVE            report (and repair) what a killed write left\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help\n"
    "  --version      show the version\n";

// Qt's own notes (a missing runtime folder, font fallbacks) are not for the user of a command.
void quietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv) {
  // Label rendering needs a GUI application but never a display.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string command = argv[1];
  if (command == "-h" || command == "--help" || command == "help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (command == "--version") {
    std::printf("trackdeck-cli %s\n", TRACKDECK_VERSION);
    return 0;
  }
  qInstallMessageHandler(quietQt);
  QGuiApplication app(argc, argv);
  const cli::Args args(argv + 2, argv + argc);
  if (command == "info") return cli::runInfo(args);
  if (command == "label") return cli::runLabel(args);
  if (command == "ls") return cli::runLs(args);
  if (command == "add") return cli::runAdd(args);
  if (command == "rm") return cli::runRm(args);
  if (command == "playlist") return cli::runPlaylist(args);
  if (command == "check") return cli::runCheck(args);
  std::fprintf(stderr, "trackdeck-cli: unknown command '%s'\n\n%s", command.c_str(), kUsage);
  return 2;
}
