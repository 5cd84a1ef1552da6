// The mount table as /proc/self/mountinfo tells it, and volume labels as udev names them.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MountEntry {
  std::filesystem::path point;  // where it is mounted, unescaped
  std::string type;             // the file system type ("vfat", "fuseblk", ...)
  std::string source;           // the mount source ("/dev/sdb1"), unescaped
};

// The mounts of a mountinfo text, in its order; lines that do not parse are skipped.
[[nodiscard]] std::vector<MountEntry> parseMountinfo(std::string_view mountinfo);

// The mounts under /media, /run/media or /mnt that may be a player: a removable file
// system type (FAT, exFAT, NTFS), or any other local type for which holdsPlayer(point) is
// true. Network and automount types are never examined: a stat there may hang or mount.
[[nodiscard]] std::vector<MountEntry> volumeMounts(
    std::string_view mountinfo,
    const std::function<bool(const std::filesystem::path&)>& holdsPlayer);

// The mount holding path (the longest mount point above it, after links) in a
// mountinfo text, and in the live mount table; nullopt when none holds it.
[[nodiscard]] std::optional<MountEntry> mountHolding(std::string_view mountinfo,
                                                     const std::filesystem::path& path);
[[nodiscard]] std::optional<MountEntry> liveMountHolding(const std::filesystem::path& path);

// The type of the mount holding path (the longest mount point above it, after links) in
// a mountinfo text; empty when none holds it.
[[nodiscard]] std::string mountTypeOf(std::string_view mountinfo,
                                      const std::filesystem::path& path);

// True for the types of FUSE mounts ("fuse.*", "fuseblk"): syncfs does not reach their daemon.
[[nodiscard]] bool isFuseType(std::string_view type);

// The same from the live mount table (/proc/self/mountinfo).
[[nodiscard]] bool onFuseMount(const std::filesystem::path& path);

// A name as udev escapes it in /dev/disk/by-label ("MY\x20PLAYER"), decoded.
[[nodiscard]] std::string unescapeUdevName(std::string_view name);

// The label of a device among the links of a by-label folder (each resolved and compared
// with the source resolved); empty when none names it or the source is no device path.
[[nodiscard]] std::string volumeLabel(const std::filesystem::path& source,
                                      const std::filesystem::path& byLabel);

}  // namespace platform
