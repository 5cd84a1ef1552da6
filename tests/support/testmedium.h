// A medium for tests over a real folder: room in clusters, written apart from durable, and a plug.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/medium.h"

namespace testsupport {

// The files stay in a real folder, so the code under test reads them as ever;
// this medium only decides what a power cut leaves. Room is counted in whole
// clusters against a set number of them. A file's data is durable once it is
// flushed; a name made, changed or removed once its folder is (flushAll does
// both, unless the medium flushes each file, as a FUSE mount must). After the
// set number of changing calls the drive is unplugged: every call fails.
class TestMedium final : public platform::Medium {
 public:
  // What a power cut does with names whose folder was never flushed: the
  // medium may have written them (Kept) or not (Undone). Data never flushed is lost.
  enum class Names { Kept, Undone };

  TestMedium(std::filesystem::path root, std::int64_t cluster, std::int64_t clusters);

  // Unplugged after that many more calls that change the drive.
  void unplugAfter(int calls);
  [[nodiscard]] bool unplugged() const;
  // Every flush fails with that errno from now on (a writeback error), the drive still there.
  void failFlushes(int error);
  // syncfs does not reach this medium: only a file's or folder's own flush does.
  void flushOnlyEachFile() { eachFile_ = true; }
  // What the drive holds after a power cut now: files whose data was never
  // flushed are left empty, and names as the mode says.
  void powerCut(Names names);
  // Clusters in use now (whole clusters of every file, one per folder).
  [[nodiscard]] std::int64_t usedClusters() const;

  std::optional<std::filesystem::path> copyToTemporary(const std::filesystem::path& src,
                                                       const std::filesystem::path& folder,
                                                       std::string_view stem,
                                                       const platform::CopyProgress& progress,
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
  platform::DiskSpace space(const std::filesystem::path& folder) override;
  [[nodiscard]] bool flushesEachFile() const override { return eachFile_; }

 private:
  // A change of names not yet durable, and how to undo it.
  struct NameChange {
    std::filesystem::path folder;
    std::filesystem::path made;           // the name it made (none for an unlink)
    std::filesystem::path was;            // the name it took the file from (a rename)
    std::optional<std::string> replaced;  // the bytes a name stood on before
  };

  // False, with ENODEV, once unplugged; counts the call when it changes the drive.
  bool plugged(bool changes, std::string* why);
  bool flushed(std::string* why);
  bool roomFor(std::int64_t bytes, std::string* why) const;
  void made(const std::filesystem::path& path);
  void renamed(const std::filesystem::path& from, const std::filesystem::path& to,
               std::optional<std::string> replaced);

  const std::filesystem::path root_;
  const std::int64_t cluster_;
  const std::int64_t clusters_;
  mutable std::recursive_mutex mutex_;
  int callsLeft_ = -1;  // -1: never unplugged
  bool unplugged_ = false;
  bool eachFile_ = false;
  int flushError_ = 0;
  std::set<std::filesystem::path> dirty_;  // data written, not flushed
  std::vector<NameChange> names_;          // oldest first
};

}  // namespace testsupport
