// The log of every change made to a drive, in $XDG_STATE_HOME/trackdeck/, for a person to read.
#include "ops/drivelog.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>

#include "ops/drivecheck.h"
#include "ops/eject.h"
#include "ops/importops.h"
#include "ops/playlistops.h"
#include "ops/sync.h"
#include "ops/trackops.h"
#include "platform/appendlog.h"
#include "platform/codepage.h"
#include "platform/drive.h"
#include "platform/mountinfo.h"
#include "platform/userfolders.h"

namespace fs = std::filesystem;

namespace ops {

namespace {

// The standard udev folder of label links, where platform::volumeLabel looks up the label of the
// mount's source device.
constexpr char kByLabel[] = "/dev/disk/by-label";

// Gives local time with its UTC offset, about 25 bytes and well within the 40-byte buffer; a
// failed conversion or an empty strftime result gives the placeholder rather than an entry without
// a time.
std::string localTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  char text[40] = {};
  if (::localtime_r(&now, &local) == nullptr ||
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local) == 0)
    return "(time unknown)";
  return text;
}

// The label of the volume mounted at or above the root; empty when it has none.
std::string volumeLabelOf(const fs::path& root) {
  // The nearest live mount at or above the root is what carries the label, so a folder drive
  // inside a labelled volume is named by that volume; no mount found gives no label.
  const auto holder = platform::liveMountHolding(root);
  return holder ? platform::volumeLabel(holder->source, kByLabel) : std::string();
}

// A name from the drive or the computer may hold a line break: it must not
// forge an entry of its own.
std::string oneLine(std::string_view text) {
  // Only C0 controls and DEL become '?', so "a\nb" gives "a?b", while bytes from 0x80 up pass
  // unchanged and UTF-8 names stay readable.
  std::string line(text);
  for (char& c : line) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return line;
}

// The text's lines, each indented under the entry's heading.
void addLines(std::vector<std::string>& lines, std::string_view text) {
  // Splits on '\n' and drops empty lines: "x\n\ny\n" adds "x" and "y" only. write() later passes
  // each line through oneLine, so a stray '\r' still cannot break an entry.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (const std::string_view line = text.substr(0, end); !line.empty()) lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// Singular only for exactly 1: counted(0, "track", "tracks") gives "0 tracks".
std::string counted(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

fs::path driveLogFile() {
  return platform::trackdeckFolder(platform::UserFolder::State) / "trackdeck.log";
}

// A fresh AppendLog on the same file each call; no state is kept between calls.
std::vector<std::string> driveLogTail(std::size_t count) {
  return platform::AppendLog(driveLogFile()).tail(count);
}

// Built once, when the log is made, so every entry names the drive as it was then, even after an
// unmount.
DriveLog::DriveLog(const platform::Drive& drive) {
  const std::string label = volumeLabelOf(drive.root());
  // The label part is left out when the volume has none, giving just "e: /some/folder".
  drive_ = std::string(1, drive.letter()) + ": " + oneLine(drive.root().string()) +
           (label.empty() ? "" : " [" + oneLine(label) + "]");
}

void DriveLog::write(std::string_view operation, const std::vector<std::string>& lines) const {
  // Heading line: time, two spaces, drive, two spaces, operation; each detail line follows,
  // indented four spaces and made single-line.
  std::string entry = localTime() + "  " + drive_ + "  " + std::string(operation) + "\n";
  for (const std::string& line : lines) entry += "    " + oneLine(line) + "\n";
  // The operation is done: a log that cannot be written must not undo or fail it.
  (void)platform::AppendLog(driveLogFile()).append(entry);
}

void DriveLog::record(std::string_view operation, const TrackWriteReport& report) const {
  std::vector<std::string> lines;
  // Nothing written and no file refused, but an error set: the operation was refused as a whole,
  // so only the reason is logged.
  if (!report.error.empty() && report.written == 0 && report.refused.empty()) {
    lines.push_back("refused: " + report.error);
  } else {
    // written 1 with 2 refused files and a cancel gives "1 track written, 2 files failed,
    // cancelled".
    lines.push_back(counted(report.written, "track", "tracks") + " written" +
                    (report.refused.empty()
                         ? ""
                         : ", " +
                               counted(static_cast<int>(report.refused.size()), "file", "files") +
                               " failed") +
                    (report.cancelled ? ", cancelled" : ""));
    addLines(lines, report.message());
  }
  write(operation, lines);
}

void DriveLog::record(const KillReport& report) const {
  std::vector<std::string> lines{
      report.error.empty() ? counted(report.removed, "row", "rows") + " removed" : "refused"};
  addLines(lines, report.message());
  write("rm/kill", lines);
}

void DriveLog::record(std::string_view operation, const PlaylistResult& result) const {
  // A result that is ok but changed nothing on the drive leaves no entry at all.
  if (result.ok() && !result.driveChanged) return;
  write(operation, {result.ok() ? "done" : "refused: " + result.error});
}

void DriveLog::record(const ImportReport& report) const {
  std::vector<std::string> lines;
  // Only a made playlist has a number, name and counts worth logging; otherwise the message and
  // warnings still explain why.
  if (report.created) {
    lines.push_back("playlist " + std::to_string(report.playlist) + " \"" + report.name +
                    "\" made: " + counted(report.entries, "entry", "entries") + ", " +
                    counted(report.written, "track", "tracks") + " written, " +
                    std::to_string(report.reused) + " already there");
  } else {
    lines.emplace_back("no playlist made");
  }
  addLines(lines, report.message());
  for (const std::string& warning : report.warnings) lines.push_back("warning: " + warning);
  write("playlist import", lines);
}

void DriveLog::record(const CheckReport& report) const {
  std::vector<std::string> lines;
  // The stop reason goes first, above the counts, so a partial check reads as partial.
  if (!report.error.empty()) lines.push_back("stopped: " + report.error);
  lines.push_back(std::to_string(report.problemCount()) + " found, " +
                  std::to_string(report.repairedCount()) + " repaired");
  // One line per finding, repaired or not, so the log shows what was left as it was too.
  for (const CheckFinding& finding : report.findings) {
    lines.push_back(std::string(kindText(finding.kind)) + ": " + finding.subject + " (" +
                    finding.detail + ")" + (finding.repaired ? ", repaired" : ""));
  }
  write("check --repair", lines);
}

void DriveLog::record(const SyncReport& report) const {
  std::vector<std::string> lines{counted(report.written, "track", "tracks") + " written, " +
                                 std::to_string(report.replaced) + " replaced, " +
                                 std::to_string(report.removed) + " removed" +
                                 (report.cancelled ? ", cancelled" : "")};
  addLines(lines, report.message());
  write("sync", lines);
}

void DriveLog::recordRefusal(std::string_view operation, std::string_view why) const {
  write(operation, {"refused: " + std::string(why)});
}

void DriveLog::record(const EjectReport& report) const {
  // The report's message is logged either way, prefixed by whether the drive may now be removed.
  write("eject", {(report.ok() ? "done: " : "refused: ") + report.message});
}

}  // namespace ops
