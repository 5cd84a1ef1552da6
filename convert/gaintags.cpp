// ReplayGain and R128 tags read and checked: a value that does not parse is ignored, never guessed
// at.
#include "convert/gaintags.h"

#include <taglib/fileref.h>
#include <taglib/mp4file.h>
#include <taglib/tpropertymap.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/asciifold.h"

namespace convert {

namespace {

constexpr char kTrackGain[] = "REPLAYGAIN_TRACK_GAIN";
constexpr char kTrackPeak[] = "REPLAYGAIN_TRACK_PEAK";
constexpr char kAlbumGain[] = "REPLAYGAIN_ALBUM_GAIN";
constexpr char kAlbumPeak[] = "REPLAYGAIN_ALBUM_PEAK";
constexpr char kReference[] = "REPLAYGAIN_REFERENCE_LOUDNESS";
constexpr char kR128Track[] = "R128_TRACK_GAIN";
constexpr char kR128Album[] = "R128_ALBUM_GAIN";
constexpr std::array<const char*, 7> kGainKeys = {kTrackGain, kTrackPeak, kAlbumGain, kAlbumPeak,
                                                  kReference, kR128Track, kR128Album};

// ReplayGain 2's reference; its gains without a stated reference are taken as relative to it.
constexpr double kReplayGainReference = -18.0;  // LUFS
// ReplayGain 1 states its reference as a sound pressure: its 89 dB is the level of -18 LUFS.
constexpr double kSplToLufs = -18.0 - 89.0;
// R128 gains are Q7.8 fixed-point dB towards EBU R128's -23 LUFS.
constexpr double kR128Reference = -23.0;
constexpr double kR128Step = 256.0;
// Beyond these no scanner writes: such a value is damage, not a measurement.
constexpr double kMaxGain = 64.0;   // dB
constexpr double kMaxPeak = 100.0;  // linear, 40 dB over full scale
constexpr double kQuietestReference = -70.0;

std::string_view trimmed(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// A decimal number at the start of text (a leading '+' allowed), and what follows, trimmed.
struct Number {
  double value = 0;
  std::string_view unit;
};
std::optional<Number> leadingNumber(std::string_view text) {
  text = trimmed(text);
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  Number number;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number.value,
                                            std::chars_format::fixed);
  if (error != std::errc() || !std::isfinite(number.value)) return std::nullopt;
  number.unit = trimmed(text.substr(static_cast<std::size_t>(end - text.data())));
  return number;
}

bool isUnit(std::string_view unit, std::string_view name) {
  return platform::equalsIgnoringAsciiCase(unit, name);
}

const std::string* find(const GainTags& tags, const char* key) {
  const auto found = tags.find(key);
  return found == tags.end() ? nullptr : &found->second;
}

// "-6.48 dB", "+2.1", as ReplayGain writes gains.
std::optional<double> gainOf(const std::string* text) {
  if (text == nullptr) return std::nullopt;
  const auto number = leadingNumber(*text);
  if (!number || (!number->unit.empty() && !isUnit(number->unit, "dB")) ||
      std::abs(number->value) > kMaxGain)
    return std::nullopt;
  return number->value;
}

// A linear sample peak ("0.988525") in dB.
std::optional<double> peakOf(const std::string* text) {
  if (text == nullptr) return std::nullopt;
  const auto number = leadingNumber(*text);
  if (!number || !number->unit.empty() || number->value <= 0 || number->value > kMaxPeak)
    return std::nullopt;
  return 20 * std::log10(number->value);
}

// "-18.00 LUFS", or ReplayGain 1's "89 dB"; a bare number by its sign.
std::optional<double> referenceOf(const std::string* text) {
  if (text == nullptr) return kReplayGainReference;
  const auto number = leadingNumber(*text);
  if (!number) return std::nullopt;
  const std::string_view unit = number->unit;
  const bool lufs = isUnit(unit, "LUFS") || isUnit(unit, "LKFS");
  const bool spl = isUnit(unit, "dB") || isUnit(unit, "dB SPL");
  double reference = 0;
  if (lufs || (unit.empty() && number->value < 0))
    reference = number->value;
  else if (spl || (unit.empty() && number->value > 0))
    reference = number->value + kSplToLufs;
  else
    return std::nullopt;
  if (reference < kQuietestReference || reference > 0) return std::nullopt;
  return reference;
}

// A whole number of 1/256 dB, within 16 bits.
std::optional<double> r128Of(const std::string* text) {
  if (text == nullptr) return std::nullopt;
  std::string_view digits = trimmed(*text);
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') digits.remove_prefix(1);
  std::int16_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return kR128Reference - value / kR128Step;
}

// ReplayGain's loudness when its gain and reference parse, else R128's.
std::optional<double> levelOf(const GainTags& tags, const char* replayGain, const char* r128,
                              std::optional<double> reference) {
  const auto gain = gainOf(find(tags, replayGain));
  if (gain && reference) return *reference - *gain;
  return r128Of(find(tags, r128));
}

std::string upperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// MP4 freeform items ("----:com.apple.iTunes:replaygain_track_gain"), named
// in either case, which TagLib's property map leaves out.
void addFreeformItems(const TagLib::MP4::File& file, GainTags& tags) {
  const TagLib::MP4::Tag* tag = file.tag();
  if (tag == nullptr) return;
  constexpr std::string_view kFreeform = "----:com.apple.iTunes:";
  for (const auto& [name, item] : tag->itemMap()) {
    const std::string key = name.to8Bit(true);
    if (key.size() <= kFreeform.size() ||
        !platform::equalsIgnoringAsciiCase(std::string_view(key).substr(0, kFreeform.size()),
                                           kFreeform))
      continue;
    const std::string gainKey = upperAscii(key.substr(kFreeform.size()));
    const TagLib::StringList values = item.toStringList();
    const bool known = std::find(kGainKeys.begin(), kGainKeys.end(), gainKey) != kGainKeys.end();
    if (known && !values.isEmpty()) tags.emplace(gainKey, values.front().to8Bit(true));
  }
}

}  // namespace

Loudness loudnessFromGainTags(const GainTags& tags) {
  Loudness loudness;
  const auto reference = referenceOf(find(tags, kReference));
  const auto track = levelOf(tags, kTrackGain, kR128Track, reference);
  const auto peak = peakOf(find(tags, kTrackPeak));
  // Without a peak the gain could clip: the audio is measured instead.
  if (!track || !peak) return loudness;
  loudness.valid = true;
  loudness.fromTags = true;
  loudness.integrated = *track;
  loudness.truePeak = *peak;
  if (const auto album = levelOf(tags, kAlbumGain, kR128Album, reference)) {
    loudness.albumFromTags = true;
    loudness.albumIntegrated = *album;
    loudness.albumPeak = peakOf(find(tags, kAlbumPeak)).value_or(*peak);
  }
  return loudness;
}

Loudness loudnessFromTags(const std::filesystem::path& path) {
  const TagLib::FileRef file(path.c_str(), false);
  if (file.isNull()) return {};
  GainTags tags;
  const TagLib::PropertyMap properties = file.file()->properties();
  for (const char* key : kGainKeys) {
    const auto found = properties.find(key);
    if (found != properties.end() && !found->second.isEmpty())
      tags.emplace(key, found->second.front().to8Bit(true));
  }
  if (const auto* mp4 = dynamic_cast<const TagLib::MP4::File*>(file.file()))
    addFreeformItems(*mp4, tags);
  return loudnessFromGainTags(tags);
}

}  // namespace convert
