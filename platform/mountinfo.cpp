// Reading mountinfo lines and the udev by-label links.
#include "platform/mountinfo.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "platform/fileops.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// A mount of these types is taken as a possible player without asking holdsPlayer.
constexpr std::array<std::string_view, 6> kRemovableTypes = {"vfat",  "exfat",   "ntfs",
                                                             "ntfs3", "fuseblk", "msdos"};
// These types are dropped before holdsPlayer is called, so no callback ever touches them.
constexpr std::array<std::string_view, 8> kUnexaminedTypes = {
    "autofs", "nfs", "nfs4", "cifs", "smb3", "fuse.sshfs", "fuse.rclone", "9p"};
constexpr std::array<std::string_view, 3> kMountParents = {"/media", "/run/media", "/mnt"};

template <std::size_t N>
bool isOneOf(const std::array<std::string_view, N>& table, std::string_view value) {
  return std::find(table.begin(), table.end(), value) != table.end();
}

// True when parent is a leading part of path by components.
bool isUnder(const fs::path& parent, const fs::path& path) {
  // Compares component by component: "/mnt/usb" is under "/mnt" but "/mntx" is not. An empty
  // parent holds every path.
  auto p = path.begin();
  for (const fs::path& part : parent) {
    if (p == path.end() || *p != part) return false;
    ++p;
  }
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// mountinfo escapes blanks, tabs, newlines and backslashes as \ooo.
std::string unescapeMountField(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Only a backslash followed by three octal digits is decoded; for example "\040" is 4*8 = 32,
    // a blank. Any other backslash is copied as it is.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out.push_back(
            static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

// An empty path means the path is missing or could not be resolved.
fs::path resolved(const fs::path& path) {
  std::error_code ec;
  fs::path real = fs::canonical(path, ec);
  return ec ? fs::path() : real;
}

}  // namespace

std::vector<MountEntry> parseMountinfo(std::string_view mountinfo) {
  std::vector<MountEntry> mounts;
  std::istringstream lines{std::string(mountinfo)};
  std::string line;
  while (std::getline(lines, line)) {
    // id parent major:minor root mount-point options [optional fields] - type source ...
    std::istringstream fields(line);
    std::string id, parent, device, root, point, word, type, source;
    // The first five fields are required; shorter lines are dropped.
    if (!(fields >> id >> parent >> device >> root >> point)) continue;
    // Skips the options and optional fields up to the lone "-" that ends them. Without a "-", the
    // stream runs dry and the type read below fails, so the line is dropped.
    while (fields >> word && word != "-") {
    }
    if (!(fields >> type >> source)) continue;
    // Only the mount point and source are unescaped; the type is kept as read.
    mounts.push_back({unescapeMountField(point), type, unescapeMountField(source)});
  }
  return mounts;
}

std::vector<MountEntry> volumeMounts(std::string_view mountinfo,
                                     const std::function<bool(const fs::path&)>& holdsPlayer) {
  std::vector<MountEntry> found;
  for (MountEntry& mount : parseMountinfo(mountinfo)) {
    const auto under = [&](std::string_view parent) { return isUnder(parent, mount.point); };
    // A mount outside the three parent folders is never passed to holdsPlayer.
    if (std::none_of(kMountParents.begin(), kMountParents.end(), under)) continue;
    if (isOneOf(kUnexaminedTypes, mount.type)) continue;
    // A removable type short-circuits, so holdsPlayer runs only for other local types.
    if (isOneOf(kRemovableTypes, mount.type) || holdsPlayer(mount.point)) {
      found.push_back(std::move(mount));
    }
  }
  return found;
}

std::string unescapeUdevName(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Needs \x and two hex digits; for example "\x20" gives 2*16+0 = 32, a blank. An incomplete
    // escape is copied unchanged.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
      const int high = hexDigit(name[i + 2]);
      const int low = hexDigit(name[i + 3]);
      if (high >= 0 && low >= 0) {
        out.push_back(static_cast<char>(high * 16 + low));
        i += 3;
        continue;
      }
    }
    out.push_back(name[i]);
  }
  return out;
}

std::string volumeLabel(const fs::path& source, const fs::path& byLabel) {
  // "fusefat", "tmpfs", "portal": sources that are no path name no device.
  if (!source.is_absolute()) return {};
  // Resolving both sides lets a source given through a link match the device node that each label
  // link points to.
  const fs::path device = resolved(source);
  if (device.empty()) return {};
  std::error_code ec;
  // Errors, a missing byLabel folder among them, end the loop quietly and give an empty label. The
  // first matching link wins.
  for (fs::directory_iterator it(byLabel, ec), end; !ec && it != end; it.increment(ec)) {
    if (resolved(it->path()) == device) return unescapeUdevName(it->path().filename().string());
  }
  return {};
}

std::optional<MountEntry> mountHolding(std::string_view mountinfo, const fs::path& path) {
  const fs::path real = resolved(path);
  if (real.empty()) return std::nullopt;
  std::optional<MountEntry> holder;
  std::size_t depth = 0;
  // The last of equal mount points is the one on top.
  for (const MountEntry& mount : parseMountinfo(mountinfo)) {
    // Counts path components: "/" is 1 and "/media/usb" is 3.
    const auto parts =
        static_cast<std::size_t>(std::distance(mount.point.begin(), mount.point.end()));
    // With >=, a later mount of the same depth replaces an earlier one. For /media/usb/Music, with
    // "/" and "/media/usb" mounted, depths 1 and 3 pick /media/usb. Mount points are compared as
    // written, not resolved.
    if (isUnder(mount.point, real) && parts >= depth) {
      depth = parts;
      holder = mount;
    }
  }
  return holder;
}

std::string mountTypeOf(std::string_view mountinfo, const fs::path& path) {
  const auto holder = mountHolding(mountinfo, path);
  return holder ? holder->type : std::string();
}

std::optional<MountEntry> liveMountHolding(const fs::path& path) {
  // The table is read with a 16 MiB (16 << 20) limit. An unreadable table gives nullopt, the same
  // result as no holder.
  const auto table = readFileHead("/proc/self/mountinfo", std::size_t{16} << 20);
  return table ? mountHolding(*table, path) : std::nullopt;
}

bool isFuseType(std::string_view type) {
  return type == "fuse" || type == "fuseblk" || type.starts_with("fuse.");
}

bool onFuseMount(const fs::path& path) {
  const auto table = readFileHead("/proc/self/mountinfo", std::size_t{16} << 20);
  // Also false when the table cannot be read or no mount holds path, because the type is then
  // empty.
  return table && isFuseType(mountTypeOf(*table, path));
}

}  // namespace platform
