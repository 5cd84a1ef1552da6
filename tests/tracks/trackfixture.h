// Shared pieces of the track tests: a player drive in a temporary folder, rows,
// a tmpfs mount, and the GUI application that label rendering needs.
#pragma once

#include <sys/mount.h>

#include <QGuiApplication>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "device/indexfile.h"
#include "device/labelrenderer.h"
#include "device/subitems.h"
#include "platform/drive.h"
#include "tests/support/tempdir.h"
#include "tracks/trackrow.h"

namespace trackstest {

namespace fs = std::filesystem;

inline tracks::TrackRow row(std::string caption, bool pending, bool selected = false) {
  tracks::TrackRow r;
  r.caption = std::move(caption);
  r.sub[device::kStatus] = pending ? device::kPendingMarker : device::kStoredMarker;
  r.selected = selected;
  return r;
}

// The rows a reload gives for the track index as it is on the drive, without
// their columns: what a write needs of the stored tracks.
inline tracks::Rows storedRows(const platform::Drive& drive) {
  tracks::Rows rows;
  for (std::string& name :
       device::readIndexFile(drive, device::kTrackIndexPath, device::IndexKind::TrackIndex))
    rows.push_back(row(std::move(name), false));
  return rows;
}

// A player drive e: at <temp>/player, beside a PC folder <temp>/pc.
class PlayerDrive {
 public:
  PlayerDrive() : root_(dir_ / "player"), pc_(dir_ / "pc") {
    fs::create_directories(root_);
    fs::create_directories(pc_);
    drive_ = platform::Drive('e', root_);
  }
  [[nodiscard]] const fs::path& outer() const { return dir_.path(); }
  [[nodiscard]] const fs::path& root() const { return root_; }
  [[nodiscard]] const fs::path& pc() const { return pc_; }
  [[nodiscard]] const platform::Drive& drive() const { return drive_; }

  // Writes a file on the drive, e.g. put("MUSIC/TRACK001.MP3", "...").
  void put(std::string_view relative, std::string_view bytes) const {
    testsupport::writeFile(root_ / relative, bytes);
  }
  // Writes a file on the PC side and returns its path.
  [[nodiscard]] std::string source(std::string_view name, std::string_view bytes) const {
    testsupport::writeFile(pc_ / name, bytes);
    return (pc_ / name).string();
  }
  [[nodiscard]] std::string read(std::string_view relative) const {
    return testsupport::readFile(root_ / relative);
  }
  [[nodiscard]] bool has(std::string_view relative) const {
    std::error_code ec;
    return fs::exists(fs::symlink_status(root_ / relative, ec));
  }

 private:
  testsupport::TempDir dir_;
  fs::path root_;
  fs::path pc_;
  platform::Drive drive_;
};

// A size-limited tmpfs over a folder, unmounted on every path. ok() is false
// (and reason() says why) where mounting is not permitted.
class TmpfsMount {
 public:
  TmpfsMount(const fs::path& folder, const std::string& options) : folder_(folder) {
    fs::create_directories(folder);
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!mounted_) reason_ = std::strerror(errno);
  }
  ~TmpfsMount() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  [[nodiscard]] bool ok() const { return mounted_; }
  [[nodiscard]] const std::string& reason() const { return reason_; }
  [[nodiscard]] bool remountReadOnly() {
    const bool done =
        ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    if (!done) reason_ = std::strerror(errno);
    return done;
  }

 private:
  fs::path folder_;
  bool mounted_ = false;
  std::string reason_;
};

}  // namespace trackstest
