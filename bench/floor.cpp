// The I/O floor of a reload: per stored track only the bytes its summary needs, in few reads.
//
// usage: bench_floor [-j N] DRIVE
//
// For each track named by DRIVE/H2.PL: open, fstat, one 4 KiB read of the head
// (the ID3v2 header and, mostly, its frames), a read of header + 500 bytes for
// each frame beyond it, the 3458-byte block where the stream starts (unless the
// head already holds it), the middle block when no frame starts there, and the
// last 128 bytes (ID3v1), widened to the last block when there is no VBR header
// (the end of the stream is then looked at too), close. Then the root list, each
// playlist, a stat of each entry and the head of each playlist's label. With -j N,
// N threads share the tracks. One line per track and per playlist is printed so
// the reads cannot be skipped; nothing is converted or decoded beyond that.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/uniquefd.h"

namespace {

constexpr std::size_t kHead = 4096;
constexpr std::size_t kBlock = 3458;
constexpr std::size_t kV1 = 128;
constexpr std::size_t kFrameCap = 500;
constexpr std::size_t kLabelHead = 192 + 80;

// [version bits][bit-rate index] for Layer III, kbit/s; version bits 1 are reserved.
constexpr std::array<std::array<int, 16>, 4> kBitRate = {{
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
}};
// [version bits][sample-rate index], Hz.
constexpr std::array<std::array<int, 4>, 4> kSampleRate = {{
    {11025, 12000, 8000, 0},
    {},
    {22050, 24000, 16000, 0},
    {44100, 48000, 32000, 0},
}};

std::uint32_t be32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t syncsafe(const unsigned char* p) {
  return std::uint32_t{p[0] & 0x7fu} << 21 | std::uint32_t{p[1] & 0x7fu} << 14 |
         std::uint32_t{p[2] & 0x7fu} << 7 | (p[3] & 0x7fu);
}

// Layer III frame length in bytes, 0 for no valid header (Layers I and II count as none here).
int frameLength(const unsigned char* h) {
  if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return 0;
  const int version = (h[1] >> 3) & 3;
  if (version == 1 || ((h[1] >> 1) & 3) != 1) return 0;
  const int kbps = kBitRate[version][h[2] >> 4];
  const int rate = kSampleRate[version][(h[2] >> 2) & 3];
  if (kbps == 0 || rate == 0) return 0;
  return (version == 3 ? 144 : 72) * kbps * 1000 / rate + ((h[2] >> 1) & 1);
}

struct FirstFrame {
  long offset = -1;
  int kbps = 0;
  bool vbr = false;
};

// A frame counts when a second one follows it: a lone sync pattern is payload.
FirstFrame searchFrame(const unsigned char* block, std::size_t size) {
  FirstFrame found;
  for (std::size_t p = 0; p + 4 <= size; ++p) {
    const int length = frameLength(block + p);
    if (length == 0 || p + length + 4 > size || frameLength(block + p + length) == 0) continue;
    const unsigned char* h = block + p;
    const int version = (h[1] >> 3) & 3;
    const bool mono = (h[3] >> 6) == 3;
    const std::size_t side = version == 3 ? (mono ? 21 : 36) : (mono ? 13 : 21);
    found.offset = static_cast<long>(p);
    found.kbps = kBitRate[version][h[2] >> 4];
    if (p + side + 4 <= size) {
      const std::string_view tag(reinterpret_cast<const char*>(h) + side, 4);
      found.vbr = tag == "Xing" || tag == "VBRI";
    }
    return found;
  }
  return found;
}

// The whole of a small file (an index or a playlist); empty when it does not open.
std::string readSmall(int dir, const char* name) {
  const platform::UniqueFd fd(::openat(dir, name, O_RDONLY | O_CLOEXEC));
  std::string bytes;
  if (!fd.valid()) return bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

// The names after the count line of an index file, line ends removed.
std::vector<std::string> indexLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = bytes.find('\n');
  while (at != std::string::npos && at + 1 < bytes.size()) {
    const std::size_t end = bytes.find('\n', at + 1);
    std::string line =
        bytes.substr(at + 1, (end == std::string::npos ? bytes.size() : end) - at - 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    at = end;
  }
  return lines;
}

std::string oneTrack(int music, const std::string& name) {
  const platform::UniqueFd fd(::openat(music, name.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return name + "\tmissing\n";
  const long size = st.st_size;
  unsigned char head[kHead];
  const ssize_t got = ::pread(fd.get(), head, kHead, 0);
  const long headLength = got > 0 ? got : 0;

  long tagEnd = 0;
  int frames = 0;
  if (headLength >= 10 && std::memcmp(head, "ID3", 3) == 0 && head[3] >= 2 && head[3] <= 4) {
    const int version = head[3];
    tagEnd = 10 + static_cast<long>(syncsafe(head + 6)) + ((head[5] & 0x10) ? 10 : 0);
    const long frameHeader = version == 2 ? 6 : 10;
    unsigned char frame[10 + kFrameCap];
    for (long pos = 10; pos + frameHeader <= tagEnd && pos < size;) {
      const bool inHead = pos + frameHeader <= headLength;
      const unsigned char* h = inHead ? head + pos : frame;
      if (!inHead && ::pread(fd.get(), frame, sizeof frame, pos) < frameHeader) break;
      if (h[0] < 'A' || h[0] > 'Z') break;  // padding
      const std::uint32_t length = version == 2   ? (be32(h + 2) & 0xffffff)
                                   : version == 4 ? syncsafe(h + 4)
                                                  : be32(h + 4);
      const long wanted = frameHeader + std::min<long>(length, kFrameCap);
      if (inHead && pos + wanted > headLength &&
          ::pread(fd.get(), frame, static_cast<std::size_t>(wanted), pos) < frameHeader) {
        break;
      }
      ++frames;
      pos += frameHeader + static_cast<long>(length);
    }
  }

  unsigned char block[kBlock + kV1];
  const unsigned char* start = head + tagEnd;
  std::size_t startLength = headLength > tagEnd ? headLength - tagEnd : 0;
  if (tagEnd + static_cast<long>(kBlock) > headLength) {
    const ssize_t n = ::pread(fd.get(), block, kBlock, tagEnd);
    start = block;
    startLength = n > 0 ? n : 0;
  }
  startLength = std::min(startLength, kBlock);
  FirstFrame first = searchFrame(start, startLength);
  if (first.offset < 0 && startLength == kBlock) {
    const ssize_t n = ::pread(fd.get(), block, kBlock, tagEnd + (size - tagEnd) / 2);
    first = searchFrame(block, n > 0 ? n : 0);
  }
  const long tail = first.offset >= 0 && !first.vbr ? kBlock + kV1 : kV1;
  const long tailAt = std::max(0L, size - tail);
  const ssize_t n = ::pread(fd.get(), block, static_cast<std::size_t>(size - tailAt), tailAt);
  const bool v1 = n >= static_cast<ssize_t>(kV1) && std::memcmp(block + n - kV1, "TAG", 3) == 0;

  char line[512];
  std::snprintf(line, sizeof line, "%s\t%ld\t%d\t%ld\t%d\t%d\n", name.c_str(), tagEnd, frames,
                first.offset, first.kbps, v1 ? 1 : 0);
  return line;
}

int usage() {
  std::fputs("usage: bench_floor [-j N] DRIVE\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int jobs = 1;
  int i = 1;
  if (i + 1 < argc && std::strcmp(argv[i], "-j") == 0) {
    jobs = std::atoi(argv[i + 1]);
    i += 2;
  }
  if (i + 1 != argc || jobs < 1) return usage();
  const platform::UniqueFd root(::open(argv[i], O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const platform::UniqueFd music(::openat(root.get(), "MUSIC", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.valid() || !music.valid()) {
    std::fprintf(stderr, "bench_floor: %s is no player's drive\n", argv[i]);
    return 1;
  }
  const std::vector<std::string> names = indexLines(readSmall(root.get(), "H2.PL"));
  std::vector<std::string> out(names.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t k; (k = next++) < names.size();) out[k] = oneTrack(music.get(), names[k]);
  };
  std::vector<std::thread> threads;
  for (int t = 1; t < jobs; ++t) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();

  std::string text = "Tracks: " + std::to_string(names.size()) + "\n";
  for (const std::string& line : out) text += line;
  const platform::UniqueFd lists(
      ::openat(root.get(), "PLAYLIST", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const std::vector<std::string> playlists = indexLines(readSmall(root.get(), "ROOT.PL"));
  int slot = 0;
  for (const std::string& line : playlists) {
    if (line.size() < 2 || line[0] != '\\' || !lists.valid()) continue;
    const std::string file = line.substr(1);
    int entries = 0;
    struct stat st {};
    for (const std::string& entry : indexLines(readSmall(lists.get(), file.c_str()))) {
      entries += ::fstatat(music.get(), entry.c_str(), &st, 0) == 0 ? 1 : 0;
    }
    char label[kLabelHead] = {};
    const std::string inf = file.substr(0, file.rfind('.')) + ".inf";
    const platform::UniqueFd fd(::openat(lists.get(), inf.c_str(), O_RDONLY | O_CLOEXEC));
    const ssize_t n = fd.valid() ? ::pread(fd.get(), label, sizeof label, 0) : 0;
    const std::string name =
        n > 192 ? std::string(label + 192, ::strnlen(label + 192, n - 192)) : "";
    text += "  " + std::to_string(++slot) + "\t" + name + "\t" + file + "\t" +
            std::to_string(entries) + " entries\n";
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
