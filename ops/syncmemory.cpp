// The sync memory: an SQLite file of the user's.
#include "ops/syncmemory.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/drive.h"
#include "platform/fileops.h"
#include "platform/sqlite.h"
#include "platform/userfolders.h"

namespace fs = std::filesystem;

namespace ops {

namespace {

// Version 1 held the conversions alone, and no version number.
constexpr char kConversions[] =
    "CREATE TABLE IF NOT EXISTS conversions ("
    "source_digest TEXT NOT NULL, mp3_digest TEXT NOT NULL, "
    "PRIMARY KEY (source_digest, mp3_digest)) WITHOUT ROWID";
constexpr const char* kVersion2[] = {
    "CREATE TABLE IF NOT EXISTS synced_tracks ("
    "player TEXT NOT NULL, name TEXT NOT NULL, source TEXT NOT NULL, size INTEGER NOT NULL, "
    "mtime INTEGER NOT NULL, source_digest TEXT NOT NULL, mp3_digest TEXT NOT NULL, "
    "settings TEXT NOT NULL, track_size INTEGER NOT NULL, track_mtime INTEGER NOT NULL, "
    "PRIMARY KEY (player, name)) WITHOUT ROWID",
    "CREATE INDEX IF NOT EXISTS synced_tracks_by_source ON synced_tracks (player, source)",
    "CREATE TABLE IF NOT EXISTS synced_lists ("
    "player TEXT NOT NULL, list TEXT NOT NULL, playlist TEXT NOT NULL, "
    "PRIMARY KEY (player, list)) WITHOUT ROWID",
    "PRAGMA user_version = 2"};
// Loudness figures are kept in hundredths (of a LU, dB, second): whole
// numbers read back the same whatever the locale.
constexpr const char* kVersion3[] = {
    "ALTER TABLE synced_lists ADD COLUMN name TEXT NOT NULL DEFAULT ''",
    "CREATE TABLE IF NOT EXISTS loudness ("
    "digest TEXT NOT NULL PRIMARY KEY, integrated INTEGER NOT NULL, true_peak INTEGER NOT NULL, "
    "seconds INTEGER NOT NULL) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS levelled_tracks ("
    "player TEXT NOT NULL, name TEXT NOT NULL, track_size INTEGER NOT NULL, "
    "track_mtime INTEGER NOT NULL, gain INTEGER NOT NULL, "
    "PRIMARY KEY (player, name)) WITHOUT ROWID",
    "PRAGMA user_version = 3"};

// Reads leading decimal digits as a 64-bit number; empty or non-numeric text, and values out of
// range (whose exception is also a std::exception), give 0, so a damaged column reads as zero
// instead of failing the whole read. Trailing text is ignored: "12abc" gives 12.
std::int64_t number(const std::string& text) {
  try {
    return std::stoll(text);
  } catch (const std::exception&) {
    return 0;
  }
}

// Rounds to the nearest hundredth, halves away from zero: -14.237 becomes -1423.7, then -1424,
// stored as the text "-1424".
std::string hundredths(double value) { return std::to_string(std::llround(value * 100)); }

// The inverse of hundredths: "-1424" reads back as -14.24; unparseable text gives 0.0.
double fromHundredths(const std::string& text) { return static_cast<double>(number(text)) / 100; }

}  // namespace

// Only regular files get a stamp (stat follows links); missing paths and folders give nullopt. The
// time is nanoseconds since the epoch: 5 s and 500 ns give 5000000500.
std::optional<FileStamp> stampOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileStamp{static_cast<std::int64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

std::optional<FileStamp> trackStamp(const platform::Drive& drive, const std::string& name) {
  const auto path = platform::isPlainName(name) ? drive.resolve("\\MUSIC\\" + name) : std::nullopt;
  return path ? stampOf(*path) : std::nullopt;
}

fs::path SyncMemory::defaultFile() {
  return platform::trackdeckFolder(platform::UserFolder::Data) / "sync.sqlite";
}

SyncMemory::SyncMemory(fs::path file) : file_(std::move(file)) {}

SyncMemory::~SyncMemory() = default;

// The opened database is cached, so migration runs at most once per successful open. A failed open
// keeps nothing, so the next call tries again; the folder-creation error is ignored because the
// database open then fails and reports it.
platform::SqliteDb* SyncMemory::open(bool create) {
  if (db_) return db_.get();
  std::error_code ec;
  // A lookup leaves no file behind on a computer that never converted.
  if (!create && !fs::exists(file_, ec)) return nullptr;
  fs::create_directories(file_.parent_path(), ec);
  auto db = std::make_unique<platform::SqliteDb>(file_);
  // migrate's own reason, when it set one, is preferred to the database's message.
  if (!db->isOpen() || !migrate(*db)) {
    problem_ = "the sync memory " + file_.string() +
               " cannot be opened: " + (problem_.empty() ? db->problem() : problem_);
    return nullptr;
  }
  db_ = std::move(db);
  return db_.get();
}

// Files at the current version pass untouched; a higher version is refused so newer tables are not
// misread. A file at 0 or 1 gets the conversions table plus both version steps, one at 2 gets only
// the version 3 steps.
bool SyncMemory::migrate(platform::SqliteDb& db) {
  std::vector<std::string> version;
  if (!db.run("PRAGMA user_version", {}, &version) || version.empty()) return false;
  const std::int64_t found = number(version.front());
  if (found > kSchemaVersion) {
    problem_ = "it was written by a newer version (schema " + version.front() + ")";
    return false;
  }
  if (found == kSchemaVersion) return true;
  // Another process may be migrating the same file: the first one's steps hold.
  if (!db.run("BEGIN IMMEDIATE")) return false;
  bool done = true;
  if (found < 2) {
    done = db.run(kConversions);
    // done short-circuits: after the first failed step no further step runs, and the rollback
    // below undoes the earlier ones.
    for (const char* step : kVersion2) done = done && db.run(step);
  }
  for (const char* step : kVersion3) done = done && db.run(step);
  if (done && db.run("COMMIT")) return true;
  (void)db.run("ROLLBACK");
  return false;
}

// Groups several writes into one commit: if steps returns false or the commit fails, everything
// steps wrote is rolled back.
bool SyncMemory::transaction(const std::function<bool()>& steps) {
  platform::SqliteDb* db = open(true);
  if (db == nullptr) return false;
  if (!db->run("BEGIN IMMEDIATE")) return false;
  if (steps() && db->run("COMMIT")) return true;
  (void)db->run("ROLLBACK");
  return false;
}

// Opens, creating the file if needed, and keeps the database's reason in problem_ for the caller
// to show.
bool SyncMemory::write(const std::string& sql, const std::vector<std::string>& texts) {
  platform::SqliteDb* db = open(true);
  if (db == nullptr) return false;
  if (db->run(sql, texts)) return true;
  problem_ = "the sync memory " + file_.string() + " cannot be written: " + db->problem();
  return false;
}

// Opened without creating, so with no file there is nothing to list; a failed query also yields an
// empty list, the same as a player with no tracks. Rows come sorted by track name.
std::vector<SyncedTrack> SyncMemory::tracksOf(const std::string& player) {
  std::vector<std::vector<std::string>> rows;
  platform::SqliteDb* db = open(false);
  if (db == nullptr ||
      !db->query("SELECT name, source, size, mtime, source_digest, mp3_digest, settings, "
                 "track_size, track_mtime "
                 "FROM synced_tracks WHERE player = ? ORDER BY name",
                 {player}, rows))
    return {};
  std::vector<SyncedTrack> tracks;
  for (const auto& r : rows)
    tracks.push_back(
        {r[0], r[1], number(r[2]), number(r[3]), r[4], r[5], r[6], number(r[7]), number(r[8])});
  return tracks;
}

// One entry per list path; the (player, list) primary key means no duplicates reach emplace.
std::map<std::string, SyncedList> SyncMemory::listsOf(const std::string& player) {
  std::vector<std::vector<std::string>> rows;
  platform::SqliteDb* db = open(false);
  if (db == nullptr ||
      !db->query("SELECT list, playlist, name FROM synced_lists WHERE player = ?", {player}, rows))
    return {};
  std::map<std::string, SyncedList> lists;
  for (const auto& r : rows) lists.emplace(r[0], SyncedList{r[1], r[2]});
  return lists;
}

// The (player, name) key makes this an upsert: remembering a track under a name already held
// replaces the old row.
bool SyncMemory::rememberTrack(const std::string& player, const SyncedTrack& t) {
  return write(
      "INSERT OR REPLACE INTO synced_tracks (player, name, source, size, mtime, source_digest, "
      "mp3_digest, settings, track_size, track_mtime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {player, t.name, t.source, std::to_string(t.size), std::to_string(t.mtime), t.sourceDigest,
       t.mp3Digest, t.settings, std::to_string(t.trackSize), std::to_string(t.trackMtime)});
}

bool SyncMemory::forgetTrack(const std::string& player, const std::string& name) {
  return write("DELETE FROM synced_tracks WHERE player = ? AND name = ?", {player, name});
}

bool SyncMemory::rememberList(const std::string& player, const std::string& list,
                              const SyncedList& playlist) {
  return write(
      "INSERT OR REPLACE INTO synced_lists (player, list, playlist, name) VALUES (?, ?, ?, ?)",
      {player, list, playlist.file, playlist.name});
}

bool SyncMemory::forgetList(const std::string& player, const std::string& list) {
  return write("DELETE FROM synced_lists WHERE player = ? AND list = ?", {player, list});
}

// Several MP3 digests can belong to one source digest, one per remembered conversion; with no file
// or a failed query the result is empty.
std::vector<std::string> SyncMemory::mp3sOf(const std::string& sourceDigest) {
  std::vector<std::string> digests;
  platform::SqliteDb* db = open(false);
  if (db == nullptr || !db->run("SELECT mp3_digest FROM conversions WHERE source_digest = ?",
                                {sourceDigest}, &digests))
    return {};
  return digests;
}

// A pair already remembered is ignored by the database and still counts as success.
bool SyncMemory::rememberConversion(const std::string& sourceDigest, const std::string& mp3Digest) {
  platform::SqliteDb* db = open(true);
  if (db == nullptr) return false;
  if (db->run("INSERT OR IGNORE INTO conversions (source_digest, mp3_digest) VALUES (?, ?)",
              {sourceDigest, mp3Digest}))
    return true;
  problem_ = "the sync memory " + file_.string() + " cannot be written: " + db->problem();
  return false;
}

// digest is the table's primary key, so at most one row matches; an empty digest finds nothing.
std::optional<KnownLoudness> SyncMemory::loudnessOf(const std::string& digest) {
  std::vector<std::vector<std::string>> rows;
  platform::SqliteDb* db = open(false);
  if (digest.empty() || db == nullptr ||
      !db->query("SELECT integrated, true_peak, seconds FROM loudness WHERE digest = ?", {digest},
                 rows) ||
      rows.empty())
    return std::nullopt;
  // Stored hundredths come back as doubles: 1423 seconds-hundredths read as 14.23.
  return KnownLoudness{fromHundredths(rows[0][0]), fromHundredths(rows[0][1]),
                       fromHundredths(rows[0][2])};
}

// An empty digest is never written; it returns false without touching the file.
bool SyncMemory::rememberLoudness(const std::string& digest, const KnownLoudness& loudness) {
  return !digest.empty() &&
         write(
             "INSERT OR REPLACE INTO loudness (digest, integrated, true_peak, seconds) "
             "VALUES (?, ?, ?, ?)",
             {digest, hundredths(loudness.integrated), hundredths(loudness.truePeak),
              hundredths(loudness.seconds)});
}

std::vector<LevelledTrack> SyncMemory::levelledOn(const std::string& player) {
  std::vector<std::vector<std::string>> rows;
  platform::SqliteDb* db = open(false);
  if (db == nullptr || !db->query("SELECT name, track_size, track_mtime, gain FROM levelled_tracks "
                                  "WHERE player = ?",
                                  {player}, rows))
    return {};
  std::vector<LevelledTrack> tracks;
  for (const auto& r : rows)
    tracks.push_back({r[0], number(r[1]), number(r[2]), fromHundredths(r[3])});
  return tracks;
}

// Replaces any earlier row for the same player and track name.
bool SyncMemory::rememberLevelled(const std::string& player, const LevelledTrack& track) {
  return write(
      "INSERT OR REPLACE INTO levelled_tracks (player, name, track_size, track_mtime, gain) "
      "VALUES (?, ?, ?, ?, ?)",
      {player, track.name, std::to_string(track.trackSize), std::to_string(track.trackMtime),
       hundredths(track.gainDb)});
}

}  // namespace ops
