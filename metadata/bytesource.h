// Random-access reads from a file or from bytes in memory, for the tag readers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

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

// A file opened read-only for the life of the object; each read is one pread.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(const std::filesystem::path& path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // A regular file that opened.
  [[nodiscard]] bool isOpen() const { return fd_ >= 0; }
  [[nodiscard]] std::int64_t size() const override { return size_; }
  [[nodiscard]] bool readAt(std::int64_t pos, std::size_t count, std::string& out) override;

 private:
  int fd_ = -1;
  std::int64_t size_ = 0;
};

// Exactly count bytes at pos, else false.
[[nodiscard]] inline bool readExact(ByteSource& src, std::int64_t pos, std::size_t count,
                                    std::string& out) {
  return src.readAt(pos, count, out) && out.size() == count;
}

}  // namespace metadata
