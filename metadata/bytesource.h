// Random-access reads from a file or from bytes in memory, for the tag readers.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/uniquefd.h"

namespace metadata {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Length in bytes at the time the source was opened.
  [[nodiscard]] virtual std::int64_t size() const = 0;
  // Up to count bytes from pos into out (replaced); false on a read error or a
  // negative position. Fewer bytes than asked means the end was reached.
  [[nodiscard]] virtual bool readAt(std::int64_t pos, std::size_t count, std::string& out) = 0;
};

// Reads bytes held elsewhere; they must outlive the source.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  [[nodiscard]] std::int64_t size() const override {
    return static_cast<std::int64_t>(bytes_.size());
  }
  [[nodiscard]] bool readAt(std::int64_t pos, std::size_t count, std::string& out) override;

 private:
  std::string_view bytes_;
};

// A file opened read-only for the life of the object. The readers ask for
// many small pieces (a frame header, 500 bytes of a frame, a block): the
// file's head and its tail are each read once, whole, and a piece elsewhere
// brings a window of the file with it, so a summary takes a few reads. The
// buffers are the object's own: a summary allocates nothing for its reads.
class FileSource final : public ByteSource {
 public:
  // Holds most tags whole, and the stream's first block after them.
  static constexpr std::size_t kHeadBytes = 8192;
  // Holds the ID3v1 block and the stream's last block before it.
  static constexpr std::size_t kTailBytes = 4096;
  // Read at a piece outside both: the frames after a picture, the stream
  // after a long tag. A larger piece is read on its own.
  static constexpr std::size_t kWindowBytes = 8192;

  explicit FileSource(const std::filesystem::path& path);
  // A regular file opened elsewhere, and its length then.
  FileSource(platform::UniqueFd fd, std::int64_t size);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // A regular file that opened.
  [[nodiscard]] bool isOpen() const { return fd_.valid(); }
  [[nodiscard]] std::int64_t size() const override { return size_; }
  // The same bytes as a read of each piece would give, while the file does
  // not change; its length is taken as it was when opened.
  [[nodiscard]] bool readAt(std::int64_t pos, std::size_t count, std::string& out) override;

 private:
  // Bytes of the file from at on, read in one piece into a buffer of the source.
  struct Window {
    explicit Window(std::span<char> into) : buffer(into) {}

    [[nodiscard]] bool holds(std::int64_t pos, std::size_t count) const {
      return at >= 0 && pos >= at && static_cast<std::uint64_t>(pos - at) <= length &&
             count <= length - static_cast<std::size_t>(pos - at);
    }

    std::span<char> buffer;
    std::int64_t at = -1;  // -1: nothing read yet
    std::size_t length = 0;
  };

  // The window holding count bytes at pos, read first where needed; nullptr
  // when no window does: the piece is then read on its own.
  [[nodiscard]] const Window* windowFor(std::int64_t pos, std::size_t count);
  [[nodiscard]] bool fill(Window& window, std::int64_t at);
  [[nodiscard]] bool readDirect(std::int64_t pos, std::size_t count, std::string& out);

  platform::UniqueFd fd_;
  std::int64_t size_ = 0;
  // Left unset: only what a read put there is ever used.
  std::array<char, kHeadBytes> headBytes_;
  std::array<char, kTailBytes> tailBytes_;
  std::array<char, kWindowBytes> windowBytes_;
  Window head_{headBytes_};
  Window tail_{tailBytes_};
  Window window_{windowBytes_};
};

// Exactly count bytes at pos, else false.
[[nodiscard]] inline bool readExact(ByteSource& src, std::int64_t pos, std::size_t count,
                                    std::string& out) {
  return src.readAt(pos, count, out) && out.size() == count;
}

}  // namespace metadata
