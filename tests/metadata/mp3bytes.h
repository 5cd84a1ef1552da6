// Hand-made MP3 bytes for the tests: frames, VBR headers and tags.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mp3bytes {

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, stereo, no CRC: 417 bytes a frame.
inline constexpr char kHeader128[] = "\xFF\xFB\x90\x00";
inline constexpr std::size_t kFrame128 = 417;

inline std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// One frame: the header, then zero bytes up to length.
inline std::string frame(std::string_view header = {kHeader128, 4},
                         std::size_t length = kFrame128) {
  std::string out(header);
  out.resize(length, '\0');
  return out;
}

inline std::string frames(std::size_t count, std::string_view header = {kHeader128, 4},
                          std::size_t length = kFrame128) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += frame(header, length);
  return out;
}

// Frames of one recording: their bodies carry a pattern drawn from the seed,
// so files made from other seeds hold other audio (whatever their tags).
inline std::string recording(std::size_t count, std::string_view seed) {
  std::uint32_t state = 2166136261u;  // FNV-1a of the seed, then a linear congruence
  for (const char c : seed) state = (state ^ static_cast<std::uint8_t>(c)) * 16777619u;
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    std::string one = frame();
    for (std::size_t j = 4; j < one.size(); ++j) {
      state = state * 1664525u + 1013904223u;
      one[j] = static_cast<char>(state >> 24);
    }
    out += one;
  }
  return out;
}

// A first frame (stereo MPEG-1: the VBR header 36 bytes in) carrying a Xing header.
inline std::string xingFrame(std::int32_t frameCount, std::int32_t streamBytes,
                             std::string_view encoderTag) {
  std::string out = frame();
  std::string xing = "Xing" + be32(15) + be32(static_cast<std::uint32_t>(frameCount)) +
                     be32(static_cast<std::uint32_t>(streamBytes));
  xing.resize(120, '\0');
  xing += std::string(encoderTag).substr(0, 8);
  out.replace(36, xing.size(), xing);
  return out;
}

inline std::string vbriFrame(std::int32_t frameCount, std::int32_t streamBytes) {
  std::string out = frame();
  std::string vbri = std::string("VBRI\0\x01\0\0\0\x50", 10) +
                     be32(static_cast<std::uint32_t>(streamBytes)) +
                     be32(static_cast<std::uint32_t>(frameCount));
  out.replace(36, vbri.size(), vbri);
  return out;
}

// A 128-byte ID3v1.1 block (version 1.0 when track is 0).
inline std::string id3v1(std::string_view title, std::string_view album = {},
                         std::uint8_t track = 0, std::uint8_t genre = 255) {
  std::string out(128, '\0');
  out.replace(0, 3, "TAG");
  out.replace(3, title.size(), title);
  out.replace(63, album.size(), album);
  out[126] = static_cast<char>(track);
  out[127] = static_cast<char>(genre);
  return out;
}

// An APE tag of version 2000 with one item, its header and footer flagged as such.
inline std::string apeTag() {
  std::string items = std::string("\x05\0\0\0\0\0\0\0", 8) + "Title" + '\0' + "Hello";
  auto footer = [&items](std::uint32_t flags) {
    std::string f = "APETAGEX";
    f += std::string("\xD0\x07\0\0", 4);  // version 2000
    const auto size = static_cast<std::uint32_t>(items.size() + 32);
    for (int i = 0; i < 4; ++i) f += static_cast<char>(size >> (8 * i));
    f += std::string("\x01\0\0\0", 4);  // one item
    for (int i = 0; i < 4; ++i) f += static_cast<char>(flags >> (8 * i));
    f += std::string(8, '\0');
    return f;
  };
  return footer(0xA0000000u) + items + footer(0x80000000u);
}

// A version 3/4 frame with its 10-byte header; data as given (encoding byte included).
inline std::string frameV3(std::string_view id, std::string_view data) {
  return std::string(id) + be32(static_cast<std::uint32_t>(data.size())) + std::string(2, '\0') +
         std::string(data);
}

inline std::string frameV2(std::string_view id, std::string_view data) {
  const auto n = static_cast<std::uint32_t>(data.size());
  return std::string(id) + static_cast<char>(n >> 16) + static_cast<char>(n >> 8) +
         static_cast<char>(n) + std::string(data);
}

inline std::string text(std::string_view value) {
  return std::string(1, '\0') + std::string(value);
}

// A tag of the given major version holding body (frames and padding).
inline std::string id3v2(std::uint8_t version, std::string_view body, std::uint8_t flags = 0) {
  const auto n = static_cast<std::uint32_t>(body.size());
  std::string out = "ID3";
  out += static_cast<char>(version);
  out += '\0';
  out += static_cast<char>(flags);
  out += static_cast<char>((n >> 21) & 0x7f);
  out += static_cast<char>((n >> 14) & 0x7f);
  out += static_cast<char>((n >> 7) & 0x7f);
  out += static_cast<char>(n & 0x7f);
  return out + std::string(body);
}

}  // namespace mp3bytes
