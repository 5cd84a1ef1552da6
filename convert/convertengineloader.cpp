// The conversion functions of trackdeck-cli: FFmpeg, LAME and TagLib, loaded
// as a module on first use, cost more to start than a whole listing, so only
// commands that meet a file to convert pay for them.
#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "convert/audioprobe.h"
#include "convert/convertengine.h"
#include "convert/loudness.h"
#include "convert/mp3tags.h"
#include "convert/sourcedigest.h"
#include "convert/transcoder.h"
#include "metadata/mpegaudio.h"
#include "platform/asciifold.h"
#include "platform/moduleload.h"

namespace fs = std::filesystem;

namespace convert {

namespace {

// The module's table, or why there is none.
struct Loaded {
  // Set only after the module's entry function returned a table whose version equals this build's
  // kVersion; null means every public function below falls back or reports problem.
  const ConvertEngine* engine = nullptr;
  std::string problem;
};

Loaded load() {
  // The reason starts as "not found" and is cleared only when loadModule returns true. The lambda
  // returns an empty text when it accepts the symbol's address, or the reason it refuses the
  // module.
  Loaded loaded{nullptr,
                std::string("the conversion module ") + kConvertModuleName + " was not found"};
  const auto accept = [&loaded](void* address) -> std::string {
    const auto entry = reinterpret_cast<ConvertEngineEntry>(address);
    // A null address gives no table instead of a call through a null pointer.
    const ConvertEngine* table = entry != nullptr ? entry() : nullptr;
    // A module left from another build reports another version, such as 4 against 5. Its table is
    // refused, so no function pointer is read from a layout that may differ.
    if (table == nullptr || table->version != ConvertEngine::kVersion)
      return "is not a conversion module of this build";
    loaded.engine = table;
    return {};
  };
  if (platform::loadModule(kConvertModuleName, kConvertEngineSymbol, accept, loaded.problem))
    loaded.problem.clear();
  return loaded;
}

// The process has one converter, loaded at most once.
const Loaded& engine() {
  // A function-local static is initialised once, even with threads. A failed load is never
  // retried: later calls see the same problem.
  static const Loaded loaded = load();
  return loaded;
}

// For example: "conversion is not available: the conversion module trackdeck-convert.so was not
// found".
std::string unavailable() { return "conversion is not available: " + engine().problem; }

// [lower-case extension]: the names MPEG audio files go by.
constexpr std::array<std::string_view, 4> kMpegExtensions = {".mp3", ".mp2", ".mp1", ".mpa"};

// Without the module an MP3 is still told by the tool's own stream analysis.
AudioProbe probeMpegOnly(const fs::path& path) {
  AudioProbe probe;
  probe.problem = unavailable();
  // Lower-cased so that "song.MP3" matches ".mp3". A file with any other extension keeps kind
  // Unusable and the unavailable reason.
  const std::string extension = platform::lowerAscii(path.extension().string());
  if (std::find(kMpegExtensions.begin(), kMpegExtensions.end(), extension) == kMpegExtensions.end())
    return probe;
  metadata::TMPEGaudio mpeg;
  // The name alone is not enough: the file must also parse as valid MPEG audio, or the probe stays
  // Unusable.
  if (!mpeg.ReadFromFile(path) || !mpeg.FGetValid()) return probe;
  probe.kind = AudioProbe::Kind::Mpeg;
  probe.seconds = mpeg.FGetDuration();
  // The reason is cleared only once the file is recognised. The codec stays empty because no
  // decoder is named without the module.
  probe.problem.clear();
  return probe;
}

void reportProgress(void* context, double fraction) {
  // context is the ConvertControl handed to the module by measureLoudness or convertToMp3. An
  // empty progress callback is skipped.
  const auto* control = static_cast<const ConvertControl*>(context);
  if (control->progress) control->progress(fraction);
}

int askCancelled(void* context) {
  const auto* control = static_cast<const ConvertControl*>(context);
  // A control without a cancel flag never cancels. Otherwise the atomic is read at each call.
  return control->cancel != nullptr && control->cancel->load() ? 1 : 0;
}

}  // namespace

AudioProbe probeAudio(const fs::path& path) {
  if (engine().engine == nullptr) return probeMpegOnly(path);
  ConvertEngineProbe plain;
  engine().engine->probe(path.c_str(), &plain);
  AudioProbe probe;
  // Relies on the enum order Mpeg=0, Convertible=1, Unusable=2. A kind of 7 from the module
  // becomes Unusable, and -1 becomes Mpeg.
  probe.kind = static_cast<AudioProbe::Kind>(
      std::clamp(plain.kind, 0, static_cast<int>(AudioProbe::Kind::Unusable)));
  probe.seconds = plain.seconds;
  // The module's zero-terminated arrays are copied as C strings.
  probe.codec = plain.codec;
  probe.problem = plain.problem;
  return probe;
}

SourceTags readSourceTags(const fs::path& path) {
  SourceTags tags;
  if (engine().engine == nullptr) return tags;
  // On the heap: the texts' buffers are several kilobytes.
  const auto plain = std::make_unique<ConvertEngineTags>();
  engine().engine->tags(path.c_str(), plain.get());
  tags.title = plain->title;
  tags.artist = plain->artist;
  tags.album = plain->album;
  tags.genre = plain->genre;
  tags.comment = plain->comment;
  tags.track = plain->track;
  tags.year = plain->year;
  return tags;
}

namespace {

ConvertEngineOptions plainOptions(const ConvertOptions& options) {
  // Positional: the order must match ConvertEngineOptions' fields (cbr, quality, bitrate,
  // keepCover, gainDb).
  return {options.mode == ConvertOptions::Mode::Cbr, options.quality, options.bitrate,
          options.keepCover, options.gainDb};
}

}  // namespace

double sampledKbps(const fs::path& source, const ConvertOptions& options) {
  if (engine().engine == nullptr) return 0;
  const ConvertEngineOptions plain = plainOptions(options);
  return engine().engine->sampledKbps(source.c_str(), &plain);
}

std::string sourceAudioDigest(const fs::path& path) {
  if (engine().engine == nullptr) return {};
  ConvertEngineDigest plain;
  engine().engine->digest(path.c_str(), &plain);
  // Empty when the module is absent, or when it wrote no digest.
  return plain.hex;
}

Loudness measureLoudness(const fs::path& path, const ConvertControl& control) {
  Loudness loudness;
  if (engine().engine == nullptr) {
    loudness.problem = unavailable();
    return loudness;
  }
  ConvertEngineLoudness plain;
  // The C table passes context as a void*. The const_cast only fits that type: reportProgress and
  // askCancelled read the control through a const pointer.
  engine().engine->measure(path.c_str(), reportProgress, askCancelled,
                           const_cast<ConvertControl*>(&control), &plain);
  loudness.valid = plain.valid;
  loudness.cancelled = plain.cancelled;
  loudness.problem = plain.problem;
  loudness.fromTags = plain.fromTags;
  loudness.integrated = plain.integrated;
  loudness.truePeak = plain.truePeak;
  loudness.seconds = plain.seconds;
  loudness.albumFromTags = plain.albumFromTags;
  loudness.albumIntegrated = plain.albumIntegrated;
  loudness.albumPeak = plain.albumPeak;
  return loudness;
}

ConvertResult convertToMp3(const fs::path& source, const fs::path& target,
                           const ConvertOptions& options, const ConvertControl& control) {
  ConvertResult result;
  if (engine().engine == nullptr) {
    result.problem = unavailable();
    return result;
  }
  const ConvertEngineOptions plain = plainOptions(options);
  ConvertEngineResult done;
  // The module reports progress and asks about cancelling through the two static adapters, with
  // this control as their context.
  engine().engine->convert(source.c_str(), target.c_str(), &plain, reportProgress, askCancelled,
                           const_cast<ConvertControl*>(&control), &done);
  result.ok = done.ok;
  result.cancelled = done.cancelled;
  result.problem = done.problem;
  result.warning = done.warning;
  return result;
}

}  // namespace convert
