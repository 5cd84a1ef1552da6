// The calls a write makes to the player's drive, behind one seam: the real one, or a test's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/diskspace.h"
#include "platform/fileops.h"

namespace platform {

// Every call that creates, flushes, names or removes a file of a track write,
// so that a test can count blocks, keep what was written apart from what is
// durable, and pull the drive between any two of them. Calls may come from
// two threads at once (the copier and the writer). Failures give false or
// nullopt with the reason in *why when given, and errno set.
class Medium {
 public:
  Medium() = default;
  virtual ~Medium() = default;
  Medium(const Medium&) = delete;
  Medium& operator=(const Medium&) = delete;

  // src copied into a new hidden file ".STEM.tmp-XXXXXX" of folder, not flushed;
  // nothing is left on failure.
  [[nodiscard]] virtual std::optional<std::filesystem::path> copyToTemporary(
      const std::filesystem::path& src, const std::filesystem::path& folder, std::string_view stem,
      const CopyProgress& progress, std::string* why) = 0;
  // The bytes in a new hidden file ".STEM.tmp-XXXXXX" of folder, not flushed.
  [[nodiscard]] virtual std::optional<std::filesystem::path> writeTemporary(
      const std::filesystem::path& folder, std::string_view stem, std::string_view bytes,
      std::string* why) = 0;
  // The file's data on the medium.
  [[nodiscard]] virtual bool flushFile(const std::filesystem::path& path, std::string* why) = 0;
  // The folder's entries on the medium: names made or changed in it last a power cut.
  [[nodiscard]] virtual bool flushFolder(const std::filesystem::path& folder, std::string* why) = 0;
  // Everything written to the file system holding root on the medium.
  [[nodiscard]] virtual bool flushAll(const std::filesystem::path& root, std::string* why) = 0;
  // EEXIST in errno when to is taken: a stored file is never replaced.
  [[nodiscard]] virtual bool renameNoReplace(const std::filesystem::path& from,
                                             const std::filesystem::path& to, std::string* why) = 0;
  [[nodiscard]] virtual bool renameOver(const std::filesystem::path& from,
                                        const std::filesystem::path& to, std::string* why) = 0;
  virtual bool remove(const std::filesystem::path& path) = 0;
  [[nodiscard]] virtual DiskSpace space(const std::filesystem::path& folder) = 0;
  // True where flushAll does not reach the medium (a FUSE mount: syncfs never
  // gets to its daemon): each file and folder is then flushed by itself.
  [[nodiscard]] virtual bool flushesEachFile() const = 0;
};

// The drive as the kernel gives it.
class PosixMedium final : public Medium {
 public:
  explicit PosixMedium(bool eachFile = false) : eachFile_(eachFile) {}
  // For the drive at root: each file flushed by itself on a FUSE mount.
  [[nodiscard]] static bool needsEachFileFlushed(const std::filesystem::path& root);

  std::optional<std::filesystem::path> copyToTemporary(const std::filesystem::path& src,
                                                       const std::filesystem::path& folder,
                                                       std::string_view stem,
                                                       const CopyProgress& progress,
                                                       std::string* why) override;
  std::optional<std::filesystem::path> writeTemporary(const std::filesystem::path& folder,
                                                      std::string_view stem, std::string_view bytes,
                                                      std::string* why) override;
  bool flushFile(const std::filesystem::path& path, std::string* why) override;
  bool flushFolder(const std::filesystem::path& folder, std::string* why) override;
  bool flushAll(const std::filesystem::path& root, std::string* why) override;
  bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::string* why) override;
  bool renameOver(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::string* why) override;
  bool remove(const std::filesystem::path& path) override;
  DiskSpace space(const std::filesystem::path& folder) override;
  [[nodiscard]] bool flushesEachFile() const override { return eachFile_; }

 private:
  bool eachFile_;
};

}  // namespace platform
