// Tunes made from a pentatonic scale, written as WAV with ID3v2.4 tags, for the practice player.
#include "ops/practicetracks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

namespace ops::practice {

namespace {

// The WAV rate, the notes per tune, the ID3v2 header or footer size, and the fixed ID3v1 tag size
// at a file's end.
constexpr int kSampleRate = 44100;
constexpr int kNotes = 8;
constexpr std::size_t kID3v2HeaderSize = 10;
constexpr std::size_t kID3v1Size = 128;

// Semitones above the tune's key note.
constexpr std::array<int, 8> kPentatonic = {0, 2, 4, 7, 9, 12, 14, 16};

// Least significant byte first: 0x12345678 in 2 bytes gives 0x78 then 0x56.
void putLE(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// ID3v2.4 sizes: 7 bits a byte, most significant first.
void putSyncsafe(std::string& out, std::size_t value) {
  for (int shift = 21; shift >= 0; shift -= 7)
    out.push_back(static_cast<char>((value >> shift) & 0x7F));
}

// The inverse of putSyncsafe over the four bytes at at. The caller must ensure they exist.
std::size_t syncsafeAt(std::string_view bytes, std::size_t at) {
  std::size_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = (value << 7) | (static_cast<unsigned char>(bytes[at + i]) & 0x7F);
  return value;
}

// An empty text adds no frame. The size counts the encoding byte plus the text, with no
// terminator, so "Hi" gives size 3.
void addTextFrame(std::string& frames, std::string_view id, const std::string& text) {
  if (text.empty()) return;
  frames += id;
  putSyncsafe(frames, text.size() + 1);
  frames.append(2, '\0');  // no frame flags
  frames.push_back('\x03');
  frames += text;
}

// Each note rises and fades with a fifth above it, so the tune sounds like a small bell.
std::vector<std::int16_t> melody(int seed) {
  // The key is 196 Hz raised by seed % 7 semitones. For seed 1 that is about 207.65 Hz, with notes
  // of 0.31 s, or 13671 samples each.
  const double key = 196.0 * std::pow(2.0, (seed % 7) / 12.0);
  const double noteSeconds = 0.30 + 0.01 * seed;  // no two tunes share a length
  const auto noteSamples = static_cast<std::size_t>(noteSeconds * kSampleRate);
  std::vector<std::int16_t> samples;
  samples.reserve(noteSamples * kNotes);
  for (int n = 0; n < kNotes; ++n) {
    // Always 0 to 7, within kPentatonic. For seed 1 the first note has step 3, or 7 semitones up.
    const int step = (seed * 3 + n * (seed % 4 + 1) + (n * n * seed) % 5) % 8;
    const double frequency = key * std::pow(2.0, kPentatonic.at(step) / 12.0);
    for (std::size_t i = 0; i < noteSamples; ++i) {
      const double t = static_cast<double>(i) / kSampleRate;
      // A linear rise reaching full level at 20 ms, then an exponential fade. The peak is 0.8 ×
      // 0.8 of full scale, well inside int16.
      const double envelope = std::min(1.0, t * 50.0) * std::exp(-3.0 * t);
      const double phase = 2.0 * std::numbers::pi * frequency * t;
      const double value = envelope * (0.6 * std::sin(phase) + 0.2 * std::sin(1.5 * phase));
      samples.push_back(static_cast<std::int16_t>(value * 32767.0 * 0.8));
    }
  }
  return samples;
}

Tune tune(const char* title, const char* artist, const char* album, const char* genre, int track,
          int seed, bool modern = false) {
  // Every tune gets the same year. Seed selects its melody, and modern marks it for conversion to
  // MP3.
  return {{title, artist, album, genre, track, 2026}, seed, modern};
}

}  // namespace

const std::vector<Tune>& tunes() {
  // Built once on first use. The seeds are 1 to 12, so every tune's length differs, and only the
  // first is modern. practiceLists refers to these by position.
  static const std::vector<Tune> all = {
      tune("Café Crème", "Chloé Lefèvre", "Études Légères", "Electronic", 1, 1, true),
      tune("Noël à Québec", "Chloé Lefèvre", "Études Légères", "Electronic", 2, 2),
      tune("Straße nach Köln", "Chloé Lefèvre", "Études Légères", "Electronic", 3, 3),
      tune("Señor Piñata", "Chloé Lefèvre", "Études Légères", "Electronic", 4, 4),
      tune("朝の散歩", "山田花子", "夏のスケッチ", "J-Pop", 1, 5),
      tune("さくら色の風", "山田花子", "夏のスケッチ", "J-Pop", 2, 6),
      tune("東京の雨", "山田花子", "夏のスケッチ", "J-Pop", 3, 7),
      tune("花火", "山田花子", "夏のスケッチ", "J-Pop", 4, 8),
      tune("Снежинка", "Ольга Петрова", "Зимние мелодии", "Folk", 1, 9),
      tune("Весна идёт", "Ольга Петрова", "Зимние мелодии", "Folk", 2, 10),
      tune("Ночной поезд", "Ольга Петрова", "Зимние мелодии", "Folk", 3, 11),
      tune("Тройка", "Ольга Петрова", "Зимние мелодии", "Folk", 4, 12),
  };
  return all;
}

const std::vector<PracticeList>& practiceLists() {
  // Tune numbers from 0 in tunes() order, so the highest allowed is 11.
  static const std::vector<PracticeList> lists = {
      {"お気に入り", {0, 4, 8, 5, 9}},
      {"Дорога домой", {11, 2, 6, 1}},
  };
  return lists;
}

std::string renderId3v24(const TuneTags& tags) {
  std::string frames;
  addTextFrame(frames, "TIT2", tags.title);
  addTextFrame(frames, "TPE1", tags.artist);
  addTextFrame(frames, "TALB", tags.album);
  addTextFrame(frames, "TRCK", tags.track > 0 ? std::to_string(tags.track) : std::string());
  addTextFrame(frames, "TDRC", tags.year > 0 ? std::to_string(tags.year) : std::string());
  addTextFrame(frames, "TCON", tags.genre);
  // "ID3", major version 4. The size counts the frames only, not the 10-byte header.
  std::string tag = "ID3";
  tag.push_back('\x04');
  tag.append(2, '\0');  // revision 0, no flags
  putSyncsafe(tag, frames.size());
  return tag + frames;
}

std::string renderWav(const Tune& tune) {
  const std::vector<std::int16_t> samples = melody(tune.seed);
  const std::string id3 = renderId3v24(tune.tags);
  // Always even, two bytes per mono sample: seed 1 gives 8 × 13671 samples, or 218736 bytes.
  const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
  const auto id3Size = static_cast<std::uint32_t>(id3.size());
  const std::uint32_t id3Padded = id3Size + (id3Size & 1U);  // RIFF chunks start on even bytes
  std::string wav = "RIFF";
  // "WAVE" plus the fmt, data and id3 chunks, each with its 8-byte header. The id3 chunk counts
  // its pad byte here, but its own size field does not.
  putLE(wav, 4 + (8 + 16) + (8 + dataSize) + (8 + id3Padded), 4);
  wav += "WAVEfmt ";
  putLE(wav, 16, 4);
  putLE(wav, 1, 2);  // PCM
  putLE(wav, 1, 2);  // mono
  putLE(wav, kSampleRate, 4);
  putLE(wav, kSampleRate * 2, 4);  // bytes a second
  putLE(wav, 2, 2);                // bytes a frame
  putLE(wav, 16, 2);               // bits a sample
  wav += "data";
  putLE(wav, dataSize, 4);
  for (const std::int16_t sample : samples) putLE(wav, static_cast<std::uint16_t>(sample), 2);
  wav += "id3 ";
  putLE(wav, id3Size, 4);
  wav += id3;
  if (id3Padded != id3Size) wav.push_back('\0');
  return wav;
}

std::string retagged(std::string_view mp3, std::string_view id3v2) {
  std::size_t start = 0;
  if (mp3.size() >= kID3v2HeaderSize && mp3.substr(0, 3) == "ID3") {
    const bool footer = (static_cast<unsigned char>(mp3[5]) & 0x10) != 0;
    // Skips the existing ID3v2 tag: its header, its syncsafe size, and a footer when flag 0x10 is
    // set. A size of 1000 without a footer starts the audio at 1010, clamped to the file's length.
    start = std::min(mp3.size(), kID3v2HeaderSize * (footer ? 2 : 1) + syncsafeAt(mp3, 6));
  }
  std::size_t end = mp3.size();
  // A trailing "TAG" block is dropped only when 128 bytes remain after the start, so it never
  // overlaps the skipped ID3v2 tag.
  if (end - start >= kID3v1Size && mp3.substr(end - kID3v1Size, 3) == "TAG") end -= kID3v1Size;
  return std::string(id3v2) + std::string(mp3.substr(start, end - start));
}

}  // namespace ops::practice
