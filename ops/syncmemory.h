// What the computer remembers of the recordings it put on players, in $XDG_DATA_HOME/trackdeck/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class SqliteDb;
}

namespace platform {
class Drive;
}

namespace ops {

// A track sync put on a player, as it was when written.
struct SyncedTrack {
  std::string name;    // TRACKnnn.MP3
  std::string source;  // the source's path on this computer
  std::int64_t size = 0;
  std::int64_t mtime = 0;    // the source's modification time, nanoseconds
  std::string sourceDigest;  // of the source's audio (a converted source's own)
  std::string mp3Digest;     // of the MP3 written
  std::string settings;      // the conversion settings it was made with; empty: copied
  // The track file on the player as written: a file of that name that differs
  // is no longer sync's (the user deleted it, and another took its number).
  std::int64_t trackSize = 0;
  std::int64_t trackMtime = 0;
};

// A playlist sync mirrors a list to.
struct SyncedList {
  std::string file;  // LISTnnn.PL
  // Its name as sync wrote it (UTF-8): a file of that number under another
  // name is the user's (they deleted sync's, and theirs took the number).
  // Empty when remembered by the second version, which kept no name.
  std::string name;
};

// A file's size and modification time (nanoseconds): what the memory checks a
// track it knows against.
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t mtime = 0;
};
// The regular file at path, or nothing.
[[nodiscard]] std::optional<FileStamp> stampOf(const std::filesystem::path& path);
// The player's \MUSIC\<name> as it is now, or nothing.
[[nodiscard]] std::optional<FileStamp> trackStamp(const platform::Drive& drive,
                                                  const std::string& name);

// How loud a recording is, measured once.
struct KnownLoudness {
  double integrated = 0;  // LUFS
  double truePeak = 0;    // dBTP
  double seconds = 0;
};

// A track written levelled, and its file as written: a file of that name
// that differs is another track.
struct LevelledTrack {
  std::string name;
  std::int64_t trackSize = 0;
  std::int64_t trackMtime = 0;
  double gainDb = 0;
};

// The memory file, opened on first use: which MP3 audio a source's audio was
// converted to, so that the source is known again whatever its tags; and per
// player, the tracks and lists sync mirrors there. Losing it loses nothing:
// sync then finds the player's tracks by their audio.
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

  // What sync put on the player known by key (its volume's serial or UUID, or
  // its root folder); empty when nothing.
  [[nodiscard]] std::vector<SyncedTrack> tracksOf(const std::string& player);
  // List path on this computer -> the playlist it is mirrored to.
  [[nodiscard]] std::map<std::string, SyncedList> listsOf(const std::string& player);
  // Changes of one sync, all or none: the steps call the setters below.
  [[nodiscard]] bool transaction(const std::function<bool()>& steps);
  [[nodiscard]] bool rememberTrack(const std::string& player, const SyncedTrack& track);
  [[nodiscard]] bool forgetTrack(const std::string& player, const std::string& name);
  [[nodiscard]] bool rememberList(const std::string& player, const std::string& list,
                                  const SyncedList& playlist);
  [[nodiscard]] bool forgetList(const std::string& player, const std::string& list);
  // The loudness measured of an audio identity (an MP3's frames or a converted
  // source's stream); none when never measured.
  [[nodiscard]] std::optional<KnownLoudness> loudnessOf(const std::string& digest);
  [[nodiscard]] bool rememberLoudness(const std::string& digest, const KnownLoudness& loudness);
  [[nodiscard]] std::vector<LevelledTrack> levelledOn(const std::string& player);
  [[nodiscard]] bool rememberLevelled(const std::string& player, const LevelledTrack& track);

  // The schema this build writes; an older file is migrated when opened.
  static constexpr int kSchemaVersion = 3;

 private:
  // The open database, made when create allows; nullptr otherwise.
  platform::SqliteDb* open(bool create);
  [[nodiscard]] bool migrate(platform::SqliteDb& db);
  [[nodiscard]] bool write(const std::string& sql, const std::vector<std::string>& texts);

  std::filesystem::path file_;
  std::unique_ptr<platform::SqliteDb> db_;
  std::string problem_;
};

}  // namespace ops
