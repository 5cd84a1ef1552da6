// A player's drive in a temporary folder, with the files the playlist tests need.
#pragma once

#include <gtest/gtest.h>
#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "device/labelrenderer.h"
#include "platform/drive.h"
#include "tests/support/guiapp.h"
#include "tests/support/tempdir.h"

namespace playlisttest {

namespace fs = std::filesystem;

// A playlist label as the player reads it: the name at byte 192, zeros elsewhere.
inline std::string labelRecord(std::string_view name) {
  // Builds a 1024-byte record. replace overwrites name.size() zeros starting at byte 192, so the
  // size stays 1024 for any name that fits. For example, "A" puts 'A' at byte 192 and leaves zeros
  // in the other 1023 bytes.
  std::string record(1024, '\0');
  record.replace(192, name.size(), name);
  return record;
}

inline std::string playlistBytes(const std::vector<std::string>& entries) {
  // A count line comes first, then one line per entry: {"T1", "T2"} gives "2\nT1\nT2\n", and no
  // entries give "0\n".
  std::string bytes = std::to_string(entries.size()) + "\n";
  for (const auto& entry : entries) bytes += entry + "\n";
  return bytes;
}

inline std::string listFile(int number) {
  char name[16];
  // Three digits with leading zeros: 7 gives LIST007 and 999 gives LIST999.
  std::snprintf(name, sizeof name, "LIST%03d", number);
  return name;
}

class PlayerDrive {
 public:
  PlayerDrive() { fs::create_directories(root_); }

  [[nodiscard]] const platform::Drive& drive() const { return drive_; }
  [[nodiscard]] const fs::path& root() const { return root_; }
  // The temporary folder around root(), so paths built from it lie beside the drive, not on it.
  [[nodiscard]] const fs::path& outside() const { return tmp_.path(); }

  void put(const std::string& relative, std::string_view bytes) const {
    testsupport::writeFile(root_ / relative, bytes);
  }
  [[nodiscard]] std::string get(const std::string& relative) const {
    return testsupport::readFile(root_ / relative);
  }
  [[nodiscard]] bool has(const std::string& relative) const {
    // symlink_status does not follow a link, so a link counts as present even when its target is
    // missing.
    return fs::exists(fs::symlink_status(root_ / relative));
  }

  void addTrack(const std::string& name) const { put("MUSIC/" + name, "not an mp3"); }
  // PLAYLIST/LISTnnn.PL with the entries, and its label unless name is empty.
  void addPlaylist(int number, const std::string& name,
                   const std::vector<std::string>& entries = {}) const {
    put("PLAYLIST/" + listFile(number) + ".PL", playlistBytes(entries));
    if (!name.empty()) put("PLAYLIST/" + listFile(number) + ".inf", labelRecord(name));
  }
  void writeRootList(const std::vector<int>& numbers) const {
    std::string bytes =
        std::to_string(numbers.size()) + "," + std::to_string(numbers.size()) + "\n";
    // The header repeats the count around a comma: {1, 2} gives
    // "2,2\n\\LIST001.PL\n\\LIST002.PL\n".
    for (int number : numbers) bytes += "\\" + listFile(number) + ".PL\n";
    put("ROOT.PL", bytes);
  }

 private:
  // Declared first because root_ and drive_ are built from it; drive_ maps letter e to root_,
  // which is why the tests expect paths like e:\PLAYLIST\LIST001.PL.
  testsupport::TempDir tmp_;
  fs::path root_ = tmp_ / "player";
  platform::Drive drive_{'e', root_};
};

}  // namespace playlisttest
