// One folder of a drive, opened and listed once: names read from the drive are
// found in the listing and their files opened beneath the folder.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uniquefd.h"

namespace platform {

class Drive;

// A regular file of a DriveFolder, open for reading.
struct FolderFile {
  UniqueFd fd;
  std::int64_t size = 0;  // its length when it was opened
  std::string name;       // the host name it was found under
};

// Finds names as Drive::resolve finds the last component of a path, without a
// lookup of the whole path per name: a reload finds up to 999 tracks in one
// folder. Safe to use from several threads at once.
class DriveFolder {
 public:
  DriveFolder() = default;  // no folder: finds nothing

  // The folder at the device path ("\MUSIC"), resolved by the drive, opened
  // without following a link and listed. No folder when it is missing, is no
  // folder or does not open.
  DriveFolder(const Drive& drive, std::string_view devicePath);

  [[nodiscard]] bool valid() const { return fd_.valid(); }

  // The host name of the entry a name read from the drive names: the exact
  // name when it exists, else the first entry, in byte order, equal to it
  // ignoring ASCII case. nullopt when the name is no plain name or nothing
  // matches. Whatever the entry is, a link or a folder included.
  [[nodiscard]] std::optional<std::string> find(std::string_view name) const;

  // Whether find gives a regular file: no link, folder, fifo or device node.
  [[nodiscard]] bool hasFile(std::string_view name) const;

  // The regular file find gives, opened read-only; nullopt for anything else
  // (nothing else is opened at all) or when it does not open.
  [[nodiscard]] std::optional<FolderFile> openFile(std::string_view name) const;

 private:
  struct Entry {
    std::string folded;  // ASCII letters in lower case
    std::string name;
    unsigned char type = 0;  // DT_REG, DT_LNK ...; DT_UNKNOWN where the listing did not say

    // Names equal but for case sort together, in byte order.
    auto operator<=>(const Entry&) const = default;
  };

  // The entry find gives, with its type known.
  [[nodiscard]] std::optional<Entry> lookup(std::string_view name) const;

  UniqueFd fd_;
  std::vector<Entry> entries_;  // by folded name, then by name
};

}  // namespace platform
