// The converter as a module beside trackdeck-cli, loaded on the first file that needs it.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "convert/audioprobe.h"
#include "convert/convertengine.h"
#include "convert/loudness.h"
#include "convert/mp3tags.h"
#include "convert/sourcedigest.h"
#include "convert/transcoder.h"

namespace {

// Cut at a UTF-8 character boundary when the text is longer than the buffer.
template <std::size_t N>
void copyText(char (&to)[N], const std::string& text) {
  // Leaves room for the terminator. For example, with N=4 and the bytes a b C3 A9 '!', size
  // becomes 3.
  std::size_t size = std::min(text.size(), N - 1);
  if (size < text.size())
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  std::memcpy(to, text.data(), size);
  to[size] = '\0';
}

void probe(const char* path, convert::ConvertEngineProbe* out) {
  const convert::AudioProbe probe = convert::probeAudio(path);
  // Sent as an int in the enum's order, which probeAudio on the program side clamps back.
  out->kind = static_cast<int>(probe.kind);
  out->seconds = probe.seconds;
  copyText(out->codec, probe.codec);
  copyText(out->problem, probe.problem);
}

// The inverse of the program's plainOptions; the cbr flag picks Cbr, otherwise Vbr.
convert::ConvertOptions settingsOf(const convert::ConvertEngineOptions& options) {
  convert::ConvertOptions settings;
  settings.mode =
      options.cbr ? convert::ConvertOptions::Mode::Cbr : convert::ConvertOptions::Mode::Vbr;
  settings.quality = options.quality;
  settings.bitrate = options.bitrate;
  settings.keepCover = options.keepCover;
  settings.gainDb = options.gainDb;
  return settings;
}

double sampledKbps(const char* path, const convert::ConvertEngineOptions* options) {
  return convert::sampledKbps(path, settingsOf(*options));
}

// The caller's callbacks as a ConvertControl: its flag is asked for at each
// report, which comes once per frame.
class CallerControl {
 public:
  CallerControl(convert::ConvertEngineProgress progress, convert::ConvertEngineCancelled cancelled,
                void* context)
      : cancel_(cancelled != nullptr && cancelled(context) != 0) {
    control_.cancel = &cancel_;
    // The lambda captures this and control_.cancel points into the object. Copying is deleted so
    // these never point at a copy's storage.
    control_.progress = [this, progress, cancelled, context](double fraction) {
      if (progress != nullptr) progress(context, fraction);
      // cancel_ is only ever set, never cleared: once the caller asks to stop, the flag stays up.
      if (cancelled != nullptr && cancelled(context) != 0) cancel_ = true;
    };
  }
  CallerControl(const CallerControl&) = delete;
  CallerControl& operator=(const CallerControl&) = delete;

  [[nodiscard]] const convert::ConvertControl& control() const { return control_; }

 private:
  // Atomic because the transcoder reads it through ConvertControl::cancel with load().
  std::atomic<bool> cancel_;
  convert::ConvertControl control_;
};

void convertFile(const char* source, const char* target,
                 const convert::ConvertEngineOptions* options,
                 convert::ConvertEngineProgress progress, convert::ConvertEngineCancelled cancelled,
                 void* context, convert::ConvertEngineResult* out) {
  // Lives on the stack for the whole call, which outlasts every callback made through it.
  const CallerControl control(progress, cancelled, context);
  const convert::ConvertResult result =
      convert::convertToMp3(source, target, settingsOf(*options), control.control());
  out->ok = result.ok;
  out->cancelled = result.cancelled;
  copyText(out->problem, result.problem);
  copyText(out->warning, result.warning);
}

void tags(const char* path, convert::ConvertEngineTags* out) {
  const convert::SourceTags tags = convert::readSourceTags(path);
  copyText(out->title, tags.title);
  copyText(out->artist, tags.artist);
  copyText(out->album, tags.album);
  copyText(out->genre, tags.genre);
  copyText(out->comment, tags.comment);
  out->track = tags.track;
  out->year = tags.year;
}

void digest(const char* path, convert::ConvertEngineDigest* out) {
  // The 64 hex digits fit the 65-byte buffer along with the terminator.
  copyText(out->hex, convert::sourceAudioDigest(path));
}

void measure(const char* path, convert::ConvertEngineProgress progress,
             convert::ConvertEngineCancelled cancelled, void* context,
             convert::ConvertEngineLoudness* out) {
  const CallerControl control(progress, cancelled, context);
  const convert::Loudness loudness = convert::measureLoudness(path, control.control());
  out->valid = loudness.valid;
  out->cancelled = loudness.cancelled;
  out->fromTags = loudness.fromTags;
  out->albumFromTags = loudness.albumFromTags;
  out->integrated = loudness.integrated;
  out->truePeak = loudness.truePeak;
  out->seconds = loudness.seconds;
  out->albumIntegrated = loudness.albumIntegrated;
  out->albumPeak = loudness.albumPeak;
  copyText(out->problem, loudness.problem);
}

}  // namespace

// extern "C" and default visibility keep this name unmangled and exported. It must equal
// kConvertEngineSymbol for the program to find it.
extern "C" __attribute__((visibility("default"))) const convert::ConvertEngine*
trackdeck_convert_engine() {
  // Static, so the returned pointer stays valid while the module is loaded. The initialisers
  // follow ConvertEngine's field order.
  static const convert::ConvertEngine engine{
      convert::ConvertEngine::kVersion, probe, convertFile, tags, sampledKbps, digest, measure};
  return &engine;
}
