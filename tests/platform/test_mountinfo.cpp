// Mountinfo lines, the volumes that may be players among them, and udev's label links.
#include "platform/mountinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

TEST(Mountinfo, ParsesLines) {
  // Going by these lines, the mount point comes from the fifth field and the type and source from
  // the two fields after the " - " separator. Octal escapes are decoded: \040 is a space, \134 a
  // backslash, \011 a tab. The "broken line" and the last line, which has no source, are dropped,
  // leaving four entries.
  const std::string mountinfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "31 22 8:33 / /run/media/bob/MY\\040STICK rw - exfat /dev/disk/by-id/usb\\134x rw\n"
      "36 22 0:50 / /media/a/FUSE rw,nosuid shared:5 master:2 - fuse.fusefat fusefat rw\n"
      "37 22 0:51 / /media/a/No\\011Tab rw - vfat /dev/sdb1\n"
      "broken line\n"
      "38 22 0:52 / /mnt/x rw - vfat\n";
  const std::vector<platform::MountEntry> mounts = platform::parseMountinfo(mountinfo);
  ASSERT_EQ(mounts.size(), 4u);
  EXPECT_EQ(mounts[0].point, "/");
  EXPECT_EQ(mounts[0].type, "ext4");
  EXPECT_EQ(mounts[1].point, "/run/media/bob/MY STICK");
  EXPECT_EQ(mounts[1].source, "/dev/disk/by-id/usb\\x");
  EXPECT_EQ(mounts[2].type, "fuse.fusefat") << "optional fields skipped up to the dash";
  EXPECT_EQ(mounts[2].source, "fusefat");
  EXPECT_EQ(mounts[3].point, "/media/a/No\tTab");
}

TEST(Mountinfo, VolumesThatMayBePlayers) {
  // The result keeps input order. Mounts under /media, /run/media and /mnt qualify, compared by
  // whole components, so /mediaX/y and the /srv mounts are out. vfat, exfat, ntfs3 and fuseblk
  // qualify by type alone. ext4, hfsplus and fuse.fusefat qualify only when holdsPlayer says the
  // folder holds a player's layout, which is why DATA is left out.
  const std::string mountinfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "30 22 8:17 / /media/alice/PLAYER rw,nosuid shared:5 - vfat /dev/sdb1 rw\n"
      "31 22 8:33 / /run/media/bob/MY\\040STICK rw - exfat /dev/sdc1 rw\n"
      "32 22 8:49 / /mnt rw - ntfs3 /dev/sdd1 rw\n"
      "33 22 8:65 / /srv/usb rw - vfat /dev/sde1 rw\n"
      "34 22 8:81 / /media/alice/DATA rw - ext4 /dev/sdf1 rw\n"
      "35 22 8:97 / /mediaX/y rw - vfat /dev/sdg1 rw\n"
      "36 22 0:50 / /media/alice/FUSE rw,nosuid - fuseblk /dev/sdh1 rw\n"
      "37 22 0:51 / /media/alice/IMAGE rw - fuse.fusefat fusefat rw\n"
      "38 22 8:98 / /run/media/bob/HFS\\040PLAYER rw - hfsplus /dev/sdi1 rw\n"
      "39 22 0:52 / /srv/PLAYER rw - fuse.fusefat fusefat rw\n"
      "40 22 0:53 / /mnt/net rw - nfs4 server:/music rw\n"
      "41 22 0:54 / /media/auto rw - autofs systemd-1 rw\n"
      "broken line\n";
  // Every folder holds a player's layout here, except DATA.
  std::vector<fs::path> asked;
  // Recording each folder asked about lets the test check which mounts were never looked into.
  const auto holdsPlayer = [&asked](const fs::path& point) {
    asked.push_back(point);
    return point.filename() != "DATA";
  };
  std::vector<fs::path> found;
  for (const platform::MountEntry& m : platform::volumeMounts(mountinfo, holdsPlayer))
    found.push_back(m.point);
  const std::vector<fs::path> want = {
      "/media/alice/PLAYER", "/run/media/bob/MY STICK", "/mnt",
      "/media/alice/FUSE",   "/media/alice/IMAGE",      "/run/media/bob/HFS PLAYER"};
  EXPECT_EQ(found, want);
  // The callback must never be called for the nfs4 or autofs mount, since looking into them could
  // block or mount something.
  for (const fs::path& point : asked) {
    EXPECT_NE(point, "/mnt/net") << "a network mount may hang a look";
    EXPECT_NE(point, "/media/auto") << "a look would mount it";
  }

  // Without a layout only the removable types count, as before.
  found.clear();
  // With no layout found anywhere, IMAGE and HFS PLAYER drop out and only the mounts qualifying by
  // type remain.
  for (const platform::MountEntry& m :
       platform::volumeMounts(mountinfo, [](const fs::path&) { return false; }))
    found.push_back(m.point);
  EXPECT_EQ(found, (std::vector<fs::path>{"/media/alice/PLAYER", "/run/media/bob/MY STICK", "/mnt",
                                          "/media/alice/FUSE"}));
}

// The mount that holds a path is the deepest above it (the last of equal
// ones), by whole components; FUSE is told by its type.
TEST(Mountinfo, TypeOfTheMountHoldingAPath) {
  const testsupport::TempDir tmp;
  // The path is made canonical because mount points in mountinfo are real paths, and a temporary
  // folder reached through a link would otherwise not match.
  const fs::path base = fs::canonical(tmp.path());
  fs::create_directories(base / "player" / "MUSIC");
  fs::create_directories(base / "player2");
  const std::string mountinfo =
      "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "30 22 0:40 / " +
      base.string() +
      "/player rw - vfat /dev/sdb1 rw\n"
      "31 30 0:41 / " +
      base.string() + "/player rw - fuse.fusefat fusefat rw\n";
  EXPECT_EQ(platform::mountTypeOf(mountinfo, base / "player" / "MUSIC"), "fuse.fusefat");
  EXPECT_EQ(platform::mountTypeOf(mountinfo, base / "player2"), "ext4") << "not a prefix by name";
  EXPECT_EQ(platform::mountTypeOf(mountinfo, base / "missing"), "");
  // "fuse", "fuseblk" and any "fuse."-prefixed type count as FUSE. fusectl, kernel file systems
  // and the empty string do not.
  for (const char* fuse : {"fuse", "fuseblk", "fuse.exfat", "fuse.fusefat"})
    EXPECT_TRUE(platform::isFuseType(fuse)) << fuse;
  for (const char* kernel : {"vfat", "exfat", "fusectl", "ntfs3", ""})
    EXPECT_FALSE(platform::isFuseType(kernel)) << kernel;
}

TEST(Mountinfo, UnescapesUdevNames) {
  // Only \x followed by two hex digits is decoded, one byte per escape. A shorter or non-hex
  // escape, and any other backslash, stays as written.
  const std::pair<const char*, std::string> rows[] = {
      {"PLAYER", "PLAYER"},
      {"MY\\x20PLAYER", "MY PLAYER"},
      {"A\\x2fB", "A/B"},
      {"\\xe3\\x83\\x97", "\xe3\x83\x97"},  // UTF-8 bytes escaped one by one
      {"tail\\x2", "tail\\x2"},             // too short to be an escape
      {"bad\\xg0", "bad\\xg0"},
      {"back\\slash", "back\\slash"},
  };
  for (const auto& [escaped, plain] : rows)
    EXPECT_EQ(platform::unescapeUdevName(escaped), plain) << escaped;
}

TEST(Mountinfo, VolumeLabelFromByLabelLinks) {
  testsupport::TempDir dir;
  // Stand-ins for device nodes and for /dev/disk/by-label, whose links are relative.
  testsupport::writeFile(dir / "dev" / "sdb1", "");
  testsupport::writeFile(dir / "dev" / "sdc1", "");
  const fs::path byLabel = dir / "dev" / "disk" / "by-label";
  fs::create_directories(byLabel);
  // The link's relative target resolves from the by-label folder up to dev/sdb1. volumeLabel finds
  // the link whose target is the source and returns its unescaped name.
  fs::create_symlink("../../sdb1", byLabel / "MY\\x20PLAYER");
  fs::create_symlink("../../sdz9", byLabel / "GONE");  // dangling: its device was pulled
  fs::create_symlink(dir / "dev" / "sdb1", dir / "dev" / "alias");

  // A source that is itself a link is followed first, so the alias finds the same label. No
  // matching link, a dangling one, a source that is no device path, or an empty source all give
  // "". A missing by-label folder also gives "".
  const std::pair<fs::path, std::string> rows[] = {
      {dir / "dev" / "sdb1", "MY PLAYER"},
      {dir / "dev" / "alias", "MY PLAYER"},  // a source that is itself a link
      {dir / "dev" / "sdc1", ""},            // no label
      {dir / "dev" / "sdz9", ""},
      {"fusefat", ""},  // no device path
      {"", ""},
  };
  for (const auto& [source, label] : rows)
    EXPECT_EQ(platform::volumeLabel(source, byLabel), label) << source;
  EXPECT_EQ(platform::volumeLabel(dir / "dev" / "sdb1", dir / "missing"), "");
}

}  // namespace
