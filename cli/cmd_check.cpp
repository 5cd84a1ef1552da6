// trackdeck-cli check: what a killed write left on the drive, and its repair.
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/driveargs.h"
#include "cli/help.h"
#include "cli/json.h"
#include "ops/drivecheck.h"

namespace {

// The same text serves `--help` through `showHelp` and follows the problem line that `usage`
// prints.
constexpr char kCheckUsage[] =
    "usage: trackdeck-cli check [--repair] [--json] DRIVE\n"
    "Report what an interrupted write left on the drive.\n"
    "  --repair   repair each finding where it can be\n"
    "  --json     one JSON object: findings (kind, subject, detail, repaired,\n"
    "             notice), problems, repaired, consistent and error\n";

// Prints the problem and then the usage to stderr, and returns 2, the status `runCheck` also gives
// for a DRIVE it cannot resolve.
int usage(const std::string& problem) {
  std::fprintf(stderr, "trackdeck-cli: %s\n%s", problem.c_str(), kCheckUsage);
  return 2;
}

// Example: 1 gives "1 problem", 3 gives "3 problems", and 0 gives "0 problems".
std::string plural(int count) {
  return std::to_string(count) + (count == 1 ? " problem" : " problems");
}

// Each finding gets one indented line. When a finding is both repaired and a notice, the repaired
// suffix wins; with neither flag, nothing follows the closing parenthesis.
void printFindings(const ops::CheckReport& report) {
  for (const ops::CheckFinding& finding : report.findings) {
    std::printf("  %s: %s (%s)%s\n", std::string(ops::kindText(finding.kind)).c_str(),
                finding.subject.c_str(), finding.detail.c_str(),
                finding.repaired ? ", repaired"
                : finding.notice ? ", left as it is"
                                 : "");
  }
}

std::string jsonFinding(const ops::CheckFinding& finding) {
  return "{\"kind\":" + cli::jsonString(ops::kindText(finding.kind)) +
         ",\"subject\":" + cli::jsonString(finding.subject) +
         ",\"detail\":" + cli::jsonString(finding.detail) +
         ",\"repaired\":" + (finding.repaired ? "true" : "false") +
         ",\"notice\":" + (finding.notice ? "true" : "false") + "}";
}

// Findings are joined by commas with none trailing, so an empty list prints "[]". The error field
// is written even when it is empty.
void printJson(const ops::CheckReport& report) {
  std::string out = "{\"findings\":[";
  for (std::size_t i = 0; i < report.findings.size(); ++i)
    out += (i > 0 ? "," : "") + jsonFinding(report.findings[i]);
  out += "],\"problems\":" + std::to_string(report.problemCount()) +
         ",\"repaired\":" + std::to_string(report.repairedCount()) +
         ",\"consistent\":" + (report.consistent() ? "true" : "false") +
         ",\"error\":" + cli::jsonString(report.error) + "}\n";
  std::fputs(out.c_str(), stdout);
}

// Example: 3 found in repair mode with 2 repaired gives "3 problems found, 2 repaired". With 0
// found the drive is called consistent whatever the mode.
std::string summary(const ops::CheckReport& report, bool repair) {
  const int found = report.problemCount();
  const int repaired = report.repairedCount();
  if (found == 0) return "the drive is consistent";
  if (!repair) return plural(found) + " found";
  if (repaired == found) return plural(found) + " repaired";
  return plural(found) + " found, " + std::to_string(repaired) + " repaired";
}

}  // namespace

int cli::runCheck(const Args& args) {
  if (cli::helpAsked(args)) return cli::showHelp(kCheckUsage);
  bool repair = false;
  bool json = false;
  Args words;
  // Options may stand anywhere among the words. A lone "-" is kept as a word, because only
  // arguments longer than one character count as options.
  for (const std::string& arg : args) {
    if (arg == "--repair") {
      repair = true;
    } else if (arg == "--json") {
      json = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage("unknown option '" + arg + "'");
    } else {
      words.push_back(arg);
    }
  }
  // `supplyDrive` sees the words before the count is checked, so what it does with them decides
  // whether exactly one DRIVE is left.
  if (!cli::supplyDrive("check", words, {0, 1})) return 2;
  if (words.size() != 1) return usage("check takes one DRIVE");
  const std::string& driveName = words.front();
  const auto drive = cli::parseDriveArg(driveName);
  if (!drive) {
    std::fprintf(stderr,
                 "trackdeck-cli check: unknown drive '%s': neither a letter of the drive table "
                 "nor a folder\n",
                 driveName.c_str());
    return 2;
  }
  // Only Repair mode is given the label settings; Look mode calls `checkDrive` without them.
  const ops::CheckReport report =
      repair ? ops::checkDrive(*drive, ops::CheckMode::Repair, cli::labelSettings())
             : ops::checkDrive(*drive, ops::CheckMode::Look);
  // JSON and text output exclude each other. JSON is written even when the check failed, so its
  // error field carries the failure.
  if (json) printJson(report);
  if (!json) printFindings(report);
  // On failure the text summary is skipped and the error also goes to stderr.
  if (!report.ok()) {
    std::fprintf(stderr, "trackdeck-cli check: %s\n", report.error.c_str());
    // A folder that is no player's drive is no drive; a drive that cannot be checked refuses.
    return report.error == ops::kNoLayout ? 2 : 1;
  }
  if (!json) std::printf("%s\n", summary(report, repair).c_str());
  // The exit status follows `report.consistent()`, not whether `--repair` was given.
  return report.consistent() ? 0 : 1;
}
