// trackdeck-cli info: the track summary and the stream figures of MP3 files.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/help.h"
#include "cli/json.h"
#include "ops/fileinfo.h"

namespace {

using cli::jsonString;

constexpr char kInfoUsage[] =
    "usage: trackdeck-cli info [--json] FILE...\n"
    "The tags and stream figures of MP3 files.\n"
    "  --json     one JSON object per file and line, fields named\n"
    "  --json=1   the JSON of earlier versions, tag fields in a positional array\n"
    "             (deprecated)\n"
    "  --         ends the options\n";

// Shortest text that reads back as the same double, always with a fraction.
std::string jsonNumber(double value) {
  // NaN and infinity have no JSON form, so they are written as 0.0.
  if (!std::isfinite(value)) value = 0;
  char buf[64];
  // `to_chars` without a format gives the shortest text that reads back as the same double.
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  std::string out(buf, result.ptr);
  // Example: 3 becomes "3.0" and 2.5 stays "2.5". "1e+20" already has an 'e' and is left as it is.
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

// The tags: named, or the earlier versions' array of every column.
std::string jsonTexts(const ops::FileInfo& info, cli::JsonShape shape) {
  // The named shape puts the tags in an object plus the file size as a whole number. The
  // positional shape lists every text column in order, the status column included.
  if (shape == cli::JsonShape::Named) {
    return "\"tags\": " + cli::jsonTags(info.texts, true) +
           ", \"size\": " + cli::jsonWholeNumber(info.texts[ops::kFileSize]);
  }
  std::string out = "\"fields\": [";
  for (std::size_t i = 0; i < info.texts.size(); ++i) {
    if (i > 0) out += ", ";
    out += jsonString(info.texts[i]);
  }
  return out + "]";
}

// Gives one newline-terminated JSON object per file. The gain key appears only when a gain is
// known.
std::string jsonLine(const std::string& path, const ops::FileInfo& info, cli::JsonShape shape) {
  const ops::StreamFigures& audio = info.stream;
  std::string out = "{\"path\": " + jsonString(path) + ", " + jsonTexts(info, shape);
  out += ", \"valid\": ";
  out += audio.valid ? "true" : "false";
  out += ", \"version\": " + jsonString(audio.version);
  out += ", \"layer\": " + jsonString(audio.layer);
  out += ", \"channel_mode\": " + jsonString(audio.channelMode);
  out += ", \"bitrate\": " + std::to_string(audio.bitRate);
  out += ", \"samplerate\": " + std::to_string(audio.sampleRate);
  out += ", \"duration\": " + jsonNumber(audio.duration);
  out += ", \"frames\": " + std::to_string(audio.frames);
  out += ", \"encoder\": " + jsonString(audio.encoder);
  if (!info.gain.empty()) out += ", \"gain\": " + jsonString(info.gain);
  out += "}\n";
  return out;
}

// `kLabels` is indexed by the same position as `info.texts`; the status column is skipped.
std::string textBlock(const std::string& path, const ops::FileInfo& info) {
  static constexpr const char* kLabels[] = {"Title",    "Artist",   "Album",   "File size",
                                            "Track",    "Year",     "Genre",   "Status",
                                            "Duration", "Bit rate", "Comment", "Sample rate"};
  const ops::StreamFigures& audio = info.stream;
  std::string out = path + "\n";
  for (std::size_t i = 0; i < info.texts.size(); ++i) {
    if (i == ops::kStatus) continue;
    char label[32];
    // The label and its colon are left-aligned in 13 columns, so "Title:" is padded to line up
    // with "Sample rate:".
    std::snprintf(label, sizeof label, "  %-13s", (std::string(kLabels[i]) + ":").c_str());
    out += label + info.texts[i] + "\n";
  }
  // `snprintf` cuts the stream block at 255 characters if the texts are longer.
  char stream[256];
  std::snprintf(stream, sizeof stream,
                "  Stream:      %s %s, %s, %u kbit/s, %u Hz\n"
                "  Length:      %.3f s, %lld frames\n"
                "  Encoder:     %s\n"
                "  Valid:       %s\n",
                audio.version.c_str(), audio.layer.c_str(), audio.channelMode.c_str(),
                audio.bitRate, audio.sampleRate, audio.duration,
                static_cast<long long>(audio.frames), audio.encoder.c_str(),
                audio.valid ? "yes" : "no");
  out += stream;
  if (!info.gain.empty()) out += "  Levelled:    " + info.gain + " when written\n";
  return out;
}

}  // namespace

int cli::runInfo(const Args& args, const ops::TagSettings& tags) {
  if (cli::helpAsked(args)) return cli::showHelp(kInfoUsage);
  JsonShape json = JsonShape::Text;
  bool optionsDone = false;
  Args files;
  for (const std::string& arg : args) {
    // `jsonShapeOf` recognises the JSON options and gives their shape. After "--", even these are
    // taken as file names.
    if (const auto shape = jsonShapeOf(arg); !optionsDone && shape) {
      json = *shape;
    } else if (!optionsDone && arg == "--") {
      optionsDone = true;
    } else if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "trackdeck-cli: info: unknown option '%s'\n%s", arg.c_str(), kInfoUsage);
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  // With no FILE, the usage goes to stderr and the exit status is 2.
  if (files.empty()) {
    std::fputs(kInfoUsage, stderr);
    return 2;
  }

  int status = 0;
  bool first = true;
  for (const std::string& file : files) {
    // A file that cannot be read is reported and sets status 1, but the remaining files are still
    // shown. Because `first` stays unchanged, no stray blank line appears.
    const ops::FileInfo info = ops::readFileInfo(file, tags);
    if (!info.error.empty()) {
      std::fprintf(stderr, "trackdeck-cli: info: %s: %s\n", file.c_str(), info.error.c_str());
      status = 1;
      continue;
    }
    const std::string out = json != JsonShape::Text ? jsonLine(file, info, json)
                                                    : (first ? "" : "\n") + textBlock(file, info);
    std::fwrite(out.data(), 1, out.size(), stdout);
    first = false;
  }
  std::fflush(stdout);
  return status;
}
