// trackdeck-cli sync: the player made to follow folders and lists, with the plan shown first.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/driveargs.h"
#include "cli/help.h"
#include "cli/json.h"
#include "cli/progressline.h"
#include "ops/drivelist.h"
#include "ops/sync.h"
#include "ops/workspace.h"

namespace {

using cli::jsonString;

// Parses the sync command line, builds sync options from it, locks and loads the drive's
// workspace, and asks planSync for a plan that is printed as text or JSON before anything is
// written. Unless the run is a dry run, the plan failed or it changes nothing, that same plan
// object goes to applySync along with a progress line. The report from applySync is printed and
// becomes the exit status. Status 0 means everything planned was done. Status 1 covers failures
// and partial syncs: refused or left-out sources, refusals, or an interruption. Status 2 is a
// usage error or a folder without a player layout.
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

constexpr char kSyncUsage[] =
    "usage: trackdeck-cli sync [--dry-run] [--delete] [--fill] [--reconvert]\n"
    "                          [--loudness off|track|album] [--json] [DRIVE] SOURCE...\n"
    "Make the player hold what the sources (folders; M3U, M3U8 and PLS lists) hold;\n"
    "the plan is shown first.\n"
    "  --dry-run      show the plan only\n"
    "  --delete       also remove what sync put there that no source wants any more\n"
    "  --fill         when not all fits, add what fits and name what was left out\n"
    "  --reconvert    replace tracks converted or levelled with other settings\n"
    "  --loudness L   level what is written: off, track or album\n"
    "  --json         the plan (and the result) as one JSON object\n"
    "  --             ends the options\n";

// The parsed command line: words keeps the positional arguments in the order given, and loudness
// stays empty unless --loudness was given.
struct SyncArgs {
  std::vector<std::string> words;  // DRIVE, then the sources
  bool dryRun = false;
  bool json = false;
  bool removeUnwanted = false;
  bool fill = false;
  bool reconvert = false;
  std::optional<ops::Loudness> loudness;
};

// Prints the problem, when there is one, then the usage text, all to stderr, and returns 2 so
// callers can return its result directly.
int usage(const std::string& problem) {
  if (!problem.empty()) std::fprintf(stderr, "trackdeck-cli sync: %s\n", problem.c_str());
  std::fputs(kSyncUsage, stderr);
  return kUsageError;
}

// An error text when the arguments make no command.
std::string parseSync(const cli::Args& args, SyncArgs& out) {
  // Stays true until the first "--"; after that every argument, even one starting with '-',
  // becomes a word.
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options && arg == "--") {
      options = false;
    } else if (options && arg == "--dry-run") {
      out.dryRun = true;
    } else if (options && arg == "--json") {
      out.json = true;
    } else if (options && arg == "--delete") {
      out.removeUnwanted = true;
    } else if (options && arg == "--fill") {
      out.fill = true;
    } else if (options && arg == "--reconvert") {
      out.reconvert = true;
    } else if (options && arg == "--loudness") {
      // A trailing "--loudness" is an error and is not ignored; the ++i below steps over the value
      // so it is not taken as a word.
      if (i + 1 >= args.size()) return arg + " needs a value";
      // takeLoudness returns an empty text when it accepts the value and an error text otherwise;
      // that error text ends parsing.
      if (std::string why = cli::takeLoudness(args[++i], out.loudness); !why.empty()) return why;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      return "unknown option '" + arg + "'";
    } else {
      out.words.push_back(arg);
    }
  }
  return {};
}

ops::SyncOptions syncOptions(const SyncArgs& args, const ops::TagSettings& tags) {
  ops::SyncOptions options;
  // begin() + 1 skips the drive word; runSync has already checked that there are at least two
  // words, so at least one source remains.
  options.sources.assign(args.words.begin() + 1, args.words.end());
  options.removeUnwanted = args.removeUnwanted;
  options.fill = args.fill;
  options.reconvert = args.reconvert;
  options.tags = tags;
  options.label = cli::labelSettings();
  options.convert = cli::convertSettings(args.loudness);
  options.drives = ops::loadDriveTable(false);
  return options;
}

// Names an action for both the text and the JSON plan; Keep breaks out of the switch, so Keep and
// any value not listed both give "keep".
const char* actionName(ops::PlannedPlaylist::Action action) {
  switch (action) {
    case ops::PlannedPlaylist::Action::Create:
      return "create";
    case ops::PlannedPlaylist::Action::Update:
      return "update";
    case ops::PlannedPlaylist::Action::Remove:
      return "remove";
    case ops::PlannedPlaylist::Action::Keep:
      break;
  }
  return "keep";
}

// Every name, path and reason is passed through escapedText before it reaches the terminal.
std::string shown(const std::string& text) { return cli::escapedText(text); }

std::string bytesText(std::int64_t bytes) { return std::to_string(bytes) + " bytes"; }

// Prints one line per track, for example "  add TRACK001.MP3 <- a.flac (4000000 bytes,
// converted)"; with an empty name only the source is shown, and the arrow appears only when both
// name and source are present.
void printTracks(const char* verb, const std::vector<ops::PlannedTrack>& tracks) {
  for (const ops::PlannedTrack& track : tracks) {
    std::string line = std::string("  ") + verb + " ";
    if (!track.name.empty()) line += shown(track.name);
    if (!track.name.empty() && !track.source.empty()) line += " <- ";
    line += shown(track.source);
    line += " (" + bytesText(track.bytes) + (track.convert ? ", converted)" : ")");
    std::printf("%s\n", line.c_str());
  }
}

void printRefusals(const char* heading, const std::vector<ops::Refusal>& refusals) {
  for (const ops::Refusal& r : refusals)
    std::printf("  %s %s: %s\n", heading, shown(r.path).c_str(), shown(r.reason).c_str());
}

// Lists tracks, playlists, kept, missing, refused and left-out items, then the totals, then one
// verdict line; a shortfall always wins the verdict, even when --fill was given.
void printPlanText(const ops::SyncPlan& plan, bool fill) {
  std::puts("Plan:");
  printTracks("add", plan.add);
  printTracks("replace", plan.replace);
  printTracks("remove", plan.remove);
  for (const ops::PlannedPlaylist& p : plan.playlists) {
    std::printf("  playlist %s \"%s\"%s%s from %s: %d entries\n", actionName(p.action),
                shown(p.name).c_str(), p.file.empty() ? "" : " ", shown(p.file).c_str(),
                shown(p.list).c_str(), p.entries);
  }
  for (const std::string& name : plan.kept)
    std::printf("  kept, not managed by sync: %s\n", shown(name).c_str());
  printRefusals("missing", plan.missing);
  printRefusals("refused", plan.refused);
  for (const std::string& source : plan.leftOut)
    std::printf("  left out, no room: %s\n", shown(source).c_str());
  std::printf("Already on the player: %d\n", plan.reused);
  std::printf("To write: %s; to free: %s\n", bytesText(plan.bytesIn).c_str(),
              bytesText(plan.bytesOut).c_str());
  // A negative freeAfter with no shortfall skips this line; a shortfall shows "none". For example,
  // shortBy 1000 prints "Free after: none" and then "the player lacks 1000 bytes".
  if (plan.freeAfter >= 0 || plan.shortBy > 0)
    std::printf("Free after: %s\n", plan.shortBy > 0 ? "none" : bytesText(plan.freeAfter).c_str());
  if (plan.shortBy > 0) {
    std::printf("It does not fit: the player lacks %s; give --fill to add what fits\n",
                bytesText(plan.shortBy).c_str());
  } else if (!plan.leftOut.empty() && fill) {
    std::printf("It fits with %zu source%s left out\n", plan.leftOut.size(),
                plan.leftOut.size() == 1 ? "" : "s");
  } else {
    std::puts(plan.changesNothing() ? "Nothing to do" : "It fits");
  }
  // Flushed so the whole plan is out before applying starts, even if the run stops partway.
  std::fflush(stdout);
}

// Joins each(item) with commas and adds no trailing comma; an empty vector gives "[]".
template <typename Item, typename Fn>
std::string jsonArray(const std::vector<Item>& items, Fn&& each) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i > 0 ? "," : "") + each(items[i]);
  return out + "]";
}

std::string jsonBool(bool value) { return value ? "true" : "false"; }

std::string jsonTrack(const ops::PlannedTrack& track) {
  return "{\"source\":" + jsonString(track.source) + ",\"name\":" + jsonString(track.name) +
         ",\"bytes\":" + std::to_string(track.bytes) + ",\"convert\":" + jsonBool(track.convert) +
         "}";
}

std::string jsonRefusal(const ops::Refusal& r) {
  return "{\"path\":" + jsonString(r.path) + ",\"reason\":" + jsonString(r.reason) + "}";
}

std::string jsonPlaylist(const ops::PlannedPlaylist& p) {
  return "{\"action\":" + jsonString(actionName(p.action)) + ",\"list\":" + jsonString(p.list) +
         ",\"name\":" + jsonString(p.name) + ",\"file\":" + jsonString(p.file) +
         ",\"entries\":" + std::to_string(p.entries) + "}";
}

// Returns the plan's members without the enclosing braces, so printJson can add "result" to the
// same object; "fits" is true exactly when shortBy is 0.
std::string jsonPlan(const ops::SyncPlan& plan) {
  // Wraps plain strings for jsonArray; it is used for the kept and leftOut lists.
  const auto text = [](const std::string& s) { return jsonString(s); };
  return "\"add\":" + jsonArray(plan.add, jsonTrack) +
         ",\"replace\":" + jsonArray(plan.replace, jsonTrack) +
         ",\"remove\":" + jsonArray(plan.remove, jsonTrack) +
         ",\"playlists\":" + jsonArray(plan.playlists, jsonPlaylist) +
         ",\"reused\":" + std::to_string(plan.reused) + ",\"kept\":" + jsonArray(plan.kept, text) +
         ",\"leftOut\":" + jsonArray(plan.leftOut, text) +
         ",\"missing\":" + jsonArray(plan.missing, jsonRefusal) +
         ",\"refused\":" + jsonArray(plan.refused, jsonRefusal) +
         ",\"error\":" + jsonString(plan.error) + ",\"bytesIn\":" + std::to_string(plan.bytesIn) +
         ",\"bytesOut\":" + std::to_string(plan.bytesOut) +
         ",\"freeAfter\":" + std::to_string(plan.freeAfter) +
         ",\"fits\":" + jsonBool(plan.shortBy == 0) +
         ",\"shortBy\":" + std::to_string(plan.shortBy);
}

std::string jsonResult(const ops::SyncReport& report) {
  return "{\"written\":" + std::to_string(report.written) +
         ",\"replaced\":" + std::to_string(report.replaced) +
         ",\"removed\":" + std::to_string(report.removed) +
         ",\"cancelled\":" + jsonBool(report.cancelled) + ",\"error\":" + jsonString(report.error) +
         ",\"refused\":" + jsonArray(report.refused, jsonRefusal) + "}";
}

// Writes a single JSON object on one line; "result" is present only when a report is passed, so a
// dry run or a plan that stops before applying has none.
void printJson(const ops::SyncPlan& plan, const ops::SyncReport* report) {
  std::string out = "{" + jsonPlan(plan);
  if (report != nullptr) out += ",\"result\":" + jsonResult(*report);
  out += "}\n";
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
}

// Sources left out or unreadable make a sync partly done.
bool partly(const ops::SyncPlan& plan) { return !plan.refused.empty() || !plan.leftOut.empty(); }

// The plan printed is the plan carried out.
ops::SyncReport applyWithProgress(ops::Workspace& ws, ops::SyncOptions options,
                                  const ops::SyncPlan& plan) {
  // The progress line lives only while applySync runs; options was taken by value, so setting the
  // callbacks leaves the caller's const options untouched.
  cli::ProgressLine progress;
  options.progress = progress.callback();
  options.converting = progress.converting();
  return ops::applySync(ws, options, &plan);
}

// JSON output uses the plan carried in the report. The status is 0 only when the report is ok,
// nothing was refused, the run was not cancelled and the plan left nothing out.
int reportApplied(const ops::SyncReport& report, bool json) {
  if (json) {
    printJson(report.plan, &report);
  } else {
    std::printf("Written %d, replaced %d, removed %d\n", report.written, report.replaced,
                report.removed);
  }
  if (report.cancelled)
    std::fputs("trackdeck-cli sync: interrupted; the rest was not synced\n", stderr);
  if (const std::string message = report.message(); !message.empty())
    std::fprintf(stderr, "trackdeck-cli sync: %s", message.c_str());
  // Cancellation and refusals make the status 1 even when report.ok() is true.
  const bool done = report.ok() && report.refused.empty() && !report.cancelled;
  return done && !partly(report.plan) ? 0 : kFailed;
}

}  // namespace

int cli::runSync(const Args& args, const ops::TagSettings& tags) {
  if (cli::helpAsked(args)) return cli::showHelp(kSyncUsage);
  SyncArgs parsed;
  if (const std::string problem = parseSync(args, parsed); !problem.empty()) return usage(problem);
  // From here on, the first word is the drive and the remaining words are the sources.
  if (!cli::supplyDrive("sync", parsed.words, {0, 0, false})) return kUsageError;
  if (parsed.words.size() < 2) return usage("sync needs at least one SOURCE");
  const auto drive = cli::parseDriveArg(parsed.words.front());
  if (!drive) {
    std::fprintf(stderr, "trackdeck-cli sync: unknown drive '%s'\n", parsed.words[0].c_str());
    return kUsageError;
  }
  // Options are built before the lock is taken; the same options are used for both planning and
  // applying.
  const ops::SyncOptions options = syncOptions(parsed, tags);
  const ops::HeldWorkspace held = ops::lockAndLoad(*drive, ops::Layout::Existing);
  if (!held.ws) {
    std::fprintf(stderr, "trackdeck-cli sync: %s\n", held.outcome.error.c_str());
    return held.outcome.error == ops::kNoLayout ? kUsageError : kFailed;
  }
  ops::Workspace& ws = *held.ws;
  // A workspace that cannot be read is refused before any plan is made.
  if (const std::string why = ops::unreadableReason(ws); !why.empty()) {
    std::fprintf(stderr, "trackdeck-cli sync: %s\n", why.c_str());
    return kFailed;
  }
  const ops::SyncPlan plan = ops::planSync(ws, options);
  // Text plans are printed before deciding whether to apply; JSON waits so that one object can
  // hold both the plan and the result.
  if (!parsed.json) printPlanText(plan, parsed.fill);
  // Stops without writing on a dry run, a failed plan or a plan with nothing to change. Such a run
  // still returns 1 when the plan refused or left out sources, so a dry run with no room for
  // everything exits 1.
  if (parsed.dryRun || !plan.ok() || plan.changesNothing()) {
    if (parsed.json) printJson(plan, nullptr);
    if (!plan.ok()) std::fprintf(stderr, "trackdeck-cli sync: %s\n", plan.error.c_str());
    return plan.ok() && !partly(plan) ? 0 : kFailed;
  }
  return reportApplied(applyWithProgress(ws, options, plan), parsed.json);
}
