// What the computer remembers of the recordings it put on players, in $XDG_DATA_HOME/trackdeck/.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class SqliteDb;
}

namespace ops {

// The memory file, opened on first use. For now it holds which MP3 audio a
// source's audio was converted to, so that the source is known again when it
// is added once more, whatever its tags.
class SyncMemory {
 public:
  // $XDG_DATA_HOME/trackdeck/sync.sqlite (default ~/.local/share/trackdeck/).
  [[nodiscard]] static std::filesystem::path defaultFile();

  explicit SyncMemory(std::filesystem::path file = defaultFile());
  ~SyncMemory();
  SyncMemory(const SyncMemory&) = delete;
  SyncMemory& operator=(const SyncMemory&) = delete;

  // The digests of the MP3 audio a source of this audio digest became; none
  // when there is no memory yet or it cannot be read.
  [[nodiscard]] std::vector<std::string> mp3sOf(const std::string& sourceDigest);
  // Remembers one conversion (folder and file made when missing); false, with
  // problem(), when the memory cannot be written.
  [[nodiscard]] bool rememberConversion(const std::string& sourceDigest,
                                        const std::string& mp3Digest);
  [[nodiscard]] const std::string& problem() const { return problem_; }

 private:
  // The open database, made when create allows; nullptr otherwise.
  platform::SqliteDb* open(bool create);

  std::filesystem::path file_;
  std::unique_ptr<platform::SqliteDb> db_;
  std::string problem_;
};

}  // namespace ops
