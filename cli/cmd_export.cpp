// trackdeck-cli export: the player's tracks copied to a folder under readable names.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/driveargs.h"
#include "cli/help.h"
#include "cli/json.h"
#include "ops/exportops.h"

namespace {

constexpr char kExportUsage[] =
    "usage: trackdeck-cli export [--json] DRIVE DIR [TRACK...]\n"
    "Copy the stored tracks (all, or those named) to DIR as Artist/Album/NN Title.mp3,\n"
    "and each playlist as DIR/NAME.m3u8.\n"
    "  --json     one JSON object: target, count, exported, alreadyThere, playlists,\n"
    "             missingTracks, skippedEntries, cancelled and error\n"
    "  --         ends the options\n";

// "exporting track 3 of 12" on a terminal; nothing when stderr is a file.
ops::ExportProgress progressLine() {
  // Without a terminal on stderr an empty callback is returned, so no progress is drawn into a
  // redirected file.
  if (::isatty(STDERR_FILENO) != 1) return {};
  return [](int done, int count, std::int64_t, std::int64_t) {
    // "\r" redraws the same line, and the trailing spaces cover a longer earlier text. The shown
    // number is one ahead of `done` until `done` reaches `count`: `done` 2 of 12 shows "track 3 of
    // 12", and 12 of 12 shows "12 of 12". The byte counts are ignored.
    std::fprintf(stderr, "\rexporting track %d of %d   ", done < count ? done + 1 : count, count);
    return true;
  };
}

std::string jsonReport(const ops::ExportReport& report) {
  return "{\"target\":" + cli::jsonString(report.target.string()) +
         ",\"count\":" + std::to_string(report.count) +
         ",\"exported\":" + std::to_string(report.exported) +
         ",\"alreadyThere\":" + std::to_string(report.alreadyThere) +
         ",\"playlists\":" + std::to_string(report.playlists) +
         ",\"missingTracks\":" + std::to_string(report.missingTracks) +
         ",\"skippedEntries\":" + std::to_string(report.skippedEntries) +
         ",\"cancelled\":" + (report.cancelled ? "true" : "false") +
         ",\"error\":" + cli::jsonString(report.error) + "}\n";
}

int usage(const std::string& problem) {
  std::fprintf(stderr, "trackdeck-cli: %s\n%s", problem.c_str(), kExportUsage);
  return 2;
}

}  // namespace

int cli::runExport(const Args& given, const ops::TagSettings& tags) {
  if (cli::helpAsked(given)) return cli::showHelp(kExportUsage);
  Args args;
  bool options = true;
  bool json = false;
  for (const std::string& arg : given) {
    // "--" ends the options, so later words starting with '-' are DIR or TRACK names.
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--json") {
      json = true;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      return usage("unknown option '" + arg + "'");
    } else {
      args.push_back(arg);
    }
  }
  if (args.empty()) return usage("export needs a DIR");
  // TRACK names hold no '/': a path second is the DIR after a DRIVE.
  const bool dirSecond = args.size() >= 2 && args[1].find('/') != std::string::npos;
  if (!dirSecond && !cli::supplyDrive("export", args, {0, 0, false})) return 2;
  if (args.size() < 2) return usage("export needs a DRIVE and a DIR");
  const auto drive = parseDriveArg(args[0]);
  if (!drive) {
    std::fprintf(stderr, "trackdeck-cli export: unknown drive '%s'\n", args[0].c_str());
    return 2;
  }
  ops::ExportRequest request;
  request.target = args[1];
  request.tags = tags;
  // `request.only` is set only when TRACK names follow DIR; otherwise it stays empty and every
  // track is exported.
  if (args.size() > 2) {
    request.only.emplace();
    for (auto name = args.begin() + 2; name != args.end(); ++name) request.only->push_back(*name);
  }
  const ops::ExportReport report = ops::exportTracks(*drive, request, progressLine());
  // Ends the progress line on the terminal, but only when there were tracks to count.
  if (::isatty(STDERR_FILENO) == 1 && report.count > 0) std::fputc('\n', stderr);
  // JSON is written even when the export failed, so its error field carries the failure.
  if (json) std::fputs(jsonReport(report).c_str(), stdout);
  if (!report.ok()) {
    std::fprintf(stderr, "trackdeck-cli export: %s\n", report.message().c_str());
    // A folder that is no player's drive is no drive.
    return report.error == ops::kNoLayout ? 2 : 1;
  }
  if (!json) std::printf("%s\n", report.message().c_str());
  // Tracks or entries left out, their files missing on the player: done in part.
  const bool partly = report.missingTracks > 0 || report.skippedEntries > 0 || report.cancelled;
  // The exit status is 1 when tracks were missing, entries were skipped or the export was
  // cancelled, even though the run itself succeeded.
  return partly ? 1 : 0;
}
