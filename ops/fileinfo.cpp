// A host file read as the track list reads it, with its stream analysed.
#include "ops/fileinfo.h"

#include <system_error>

#include "device/subitems.h"
#include "metadata/bytesource.h"
#include "metadata/mpegaudio.h"
#include "ops/levelling.h"
#include "ops/workspacestate.h"
#include "platform/asciifold.h"
#include "platform/codepage.h"
#include "platform/drive.h"
#include "platform/drivetable.h"
#include "tracks/trackinfo.h"

namespace fs = std::filesystem;

namespace ops {

namespace {

// Why a path names no file that can be read; empty when it can.
std::string unreadableReason(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) return "no such file";
  if (!fs::is_regular_file(status)) return "not a regular file";
  const metadata::FileSource src(path);
  return src.isOpen() ? std::string() : "cannot open it for reading";
}

StreamFigures figuresOf(const metadata::TMPEGaudio& audio) {
  StreamFigures figures;
  figures.valid = audio.FGetValid();
  figures.version = audio.FGetVersion();
  figures.layer = audio.FGetLayer();
  figures.channelMode = audio.FGetChannelMode();
  figures.bitRate = audio.FGetBitRate();
  figures.sampleRate = audio.FGetSampleRate();
  figures.duration = audio.FGetDuration();
  figures.frames = audio.FGetFrames();
  figures.encoder = platform::cp932ToUtf8(audio.FGetEncoder());
  return figures;
}

// The levelling a player's track was written with, when the file is one.
std::string gainOnPlayer(const fs::path& file) {
  std::error_code ec;
  const fs::path full = fs::absolute(file, ec).lexically_normal();
  const fs::path folder = full.parent_path();
  if (ec || !platform::equalsIgnoringAsciiCase(folder.filename().string(), "MUSIC") ||
      !platform::holdsPlayerLayout(folder.parent_path()))
    return {};
  const auto gains = levelledTracks(platform::Drive('?', folder.parent_path()));
  const auto gain = gains.find(full.filename().string());
  return gain == gains.end() ? std::string() : gainText(gain->second);
}

}  // namespace

FileInfo readFileInfo(const fs::path& file, const TagSettings& tags) {
  FileInfo info;
  info.error = unreadableReason(file);
  if (!info.error.empty()) return info;
  const metadata::TagOptions options = toTagOptions(tags);
  device::SubItems sub;
  tracks::ReadTrackInfo(sub, file, options);
  for (std::size_t i = 0; i < sub.size(); ++i) info.texts[i] = device::shownText(sub, i);
  metadata::TMPEGaudio audio;
  // A failed analysis still leaves figures worth showing (the reset state at worst).
  static_cast<void>(audio.ReadFromFile(file, options));
  info.stream = figuresOf(audio);
  info.gain = gainOnPlayer(file);
  return info;
}

}  // namespace ops
