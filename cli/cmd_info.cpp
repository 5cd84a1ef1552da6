// trackdeck-cli info: the track summary and the stream figures of MP3 files.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/json.h"
#include "device/subitems.h"
#include "metadata/bytesource.h"
#include "metadata/mpegaudio.h"
#include "platform/codepage.h"
#include "tracks/trackinfo.h"

namespace {

using cli::jsonString;
namespace fs = std::filesystem;

constexpr char kInfoUsage[] = "Usage: trackdeck-cli info [--json] FILE...\n";

// Shortest text that reads back as the same double, always with a fraction.
std::string jsonNumber(double value) {
  if (!std::isfinite(value)) value = 0;
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  std::string out(buf, result.ptr);
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

std::string jsonLine(const std::string& path, const device::SubItems& sub,
                     const metadata::TMPEGaudio& audio) {
  std::string out = "{\"path\": " + jsonString(path) + ", \"fields\": [";
  for (std::size_t i = 0; i < sub.size(); ++i) {
    if (i > 0) out += ", ";
    out += jsonString(device::shownText(sub, i));
  }
  out += "], \"valid\": ";
  out += audio.FGetValid() ? "true" : "false";
  out += ", \"version\": " + jsonString(audio.FGetVersion());
  out += ", \"layer\": " + jsonString(audio.FGetLayer());
  out += ", \"channel_mode\": " + jsonString(audio.FGetChannelMode());
  out += ", \"bitrate\": " + std::to_string(audio.FGetBitRate());
  out += ", \"samplerate\": " + std::to_string(audio.FGetSampleRate());
  out += ", \"duration\": " + jsonNumber(audio.FGetDuration());
  out += ", \"frames\": " + std::to_string(audio.FGetFrames());
  out += ", \"encoder\": " + jsonString(platform::cp932ToUtf8(audio.FGetEncoder()));
  out += "}\n";
  return out;
}

std::string textBlock(const std::string& path, const device::SubItems& sub,
                      const metadata::TMPEGaudio& audio) {
  static constexpr const char* kLabels[] = {"Title",    "Artist",   "Album",   "File size",
                                            "Track",    "Year",     "Genre",   "Status",
                                            "Duration", "Bit rate", "Comment", "Sample rate"};
  std::string out = path + "\n";
  for (std::size_t i = 0; i < sub.size(); ++i) {
    if (i == device::kStatus) continue;
    char label[32];
    std::snprintf(label, sizeof label, "  %-13s", (std::string(kLabels[i]) + ":").c_str());
    out += label + device::shownText(sub, i) + "\n";
  }
  char stream[256];
  std::snprintf(
      stream, sizeof stream,
      "  Stream:      %s %s, %s, %u kbit/s, %u Hz\n"
      "  Length:      %.3f s, %lld frames\n"
      "  Encoder:     %s\n"
      "  Valid:       %s\n",
      audio.FGetVersion().c_str(), audio.FGetLayer().c_str(), audio.FGetChannelMode().c_str(),
      unsigned{audio.FGetBitRate()}, unsigned{audio.FGetSampleRate()}, audio.FGetDuration(),
      static_cast<long long>(audio.FGetFrames()),
      platform::cp932ToUtf8(audio.FGetEncoder()).c_str(), audio.FGetValid() ? "yes" : "no");
  return out + stream;
}

// Why a path names no file this command can read; empty when it can.
std::string unreadableReason(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) return "no such file";
  if (!fs::is_regular_file(status)) return "not a regular file";
  const metadata::FileSource src(path);
  return src.isOpen() ? std::string() : "cannot open it for reading";
}

}  // namespace

int cli::runInfo(const Args& args, const metadata::TagOptions& tags) {
  bool json = false;
  bool optionsDone = false;
  Args files;
  for (const std::string& arg : args) {
    if (!optionsDone && arg == "--json") {
      json = true;
    } else if (!optionsDone && arg == "--") {
      optionsDone = true;
    } else if (!optionsDone && arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "trackdeck-cli: info: unknown option '%s'\n%s", arg.c_str(), kInfoUsage);
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    std::fputs(kInfoUsage, stderr);
    return 2;
  }

  int status = 0;
  bool first = true;
  for (const std::string& file : files) {
    const std::string why = unreadableReason(file);
    if (!why.empty()) {
      std::fprintf(stderr, "trackdeck-cli: info: %s: %s\n", file.c_str(), why.c_str());
      status = 1;
      continue;
    }
    device::SubItems sub;
    tracks::ReadTrackInfo(sub, file, tags);
    metadata::TMPEGaudio audio;
    // A failed analysis still leaves figures worth showing (the reset state at worst).
    static_cast<void>(audio.ReadFromFile(file, tags));
    const std::string out =
        json ? jsonLine(file, sub, audio) : (first ? "" : "\n") + textBlock(file, sub, audio);
    std::fwrite(out.data(), 1, out.size(), stdout);
    first = false;
  }
  std::fflush(stdout);
  return status;
}
