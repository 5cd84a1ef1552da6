// One folder of a drive, listed once, its entries found and opened beneath it.
#include "platform/drivefolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/asciifold.h"
#include "platform/drive.h"

namespace platform {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Folded as Drive::resolve compares names.
}  // namespace

DriveFolder::DriveFolder(const Drive& drive, std::string_view devicePath) {
  const auto host = drive.resolve(devicePath);
  if (!host) return;
  // The root may itself be a link (the drive table's own); nothing below it may.
  const int noFollow = *host == drive.root() ? 0 : O_NOFOLLOW;
  UniqueFd folder(::open(host->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | noFollow));
  if (!folder.valid()) return;
  // The listing reads through a descriptor of its own, which closedir closes.
  UniqueFd listed(::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0));
  if (!listed.valid()) return;
  const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listed.get()));
  if (!dir) return;
  static_cast<void>(listed.release());  // the listing owns it now
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    entries_.push_back({lowerAscii(name), std::string(name), entry->d_type});
  }
  std::sort(entries_.begin(), entries_.end());
  fd_ = std::move(folder);
}

std::optional<DriveFolder::Entry> DriveFolder::lookup(std::string_view name) const {
  if (!valid()) return std::nullopt;
  Entry wanted{{}, hostNameOf(name), DT_UNKNOWN};
  if (wanted.name.empty()) return std::nullopt;
  wanted.folded = lowerAscii(wanted.name);
  // Among names equal but for case the byte order decides, so the exact name
  // and the first of its kind are both found by a binary search.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), wanted);
  std::optional<Entry> found;
  struct stat st {};
  if (it != entries_.end() && it->name == wanted.name) {
    found = *it;
  } else if (::fstatat(fd_.get(), wanted.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    // A file system that ignores case finds the exact name the listing spells otherwise.
    wanted.type = IFTODT(st.st_mode);
    return wanted;
  } else {
    it = std::lower_bound(entries_.begin(), entries_.end(), Entry{wanted.folded, {}, DT_UNKNOWN});
    if (it != entries_.end() && it->folded == wanted.folded) found = *it;
  }
  // Some file systems list no types.
  if (found && found->type == DT_UNKNOWN &&
      ::fstatat(fd_.get(), found->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    found->type = IFTODT(st.st_mode);
  }
  return found;
}

std::optional<std::string> DriveFolder::find(std::string_view name) const {
  std::optional<Entry> entry = lookup(name);
  if (!entry) return std::nullopt;
  return std::move(entry->name);
}

bool DriveFolder::hasFile(std::string_view name) const {
  const std::optional<Entry> entry = lookup(name);
  return entry && entry->type == DT_REG;
}

std::optional<FolderFile> DriveFolder::openFile(std::string_view name) const {
  std::optional<Entry> entry = lookup(name);
  // A fifo would block the open and a device node may act on it: only files are opened.
  if (!entry || entry->type != DT_REG) return std::nullopt;
  UniqueFd fd(
      ::openat(fd_.get(), entry->name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  // Checked again on what opened: the entry may have changed since the listing.
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FolderFile{std::move(fd), static_cast<std::int64_t>(st.st_size), std::move(entry->name)};
}

}  // namespace platform
