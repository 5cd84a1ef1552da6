// The sync memory: an SQLite file of the user's.
#include "ops/syncmemory.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "platform/sqlite.h"

namespace fs = std::filesystem;

namespace ops {

namespace {

constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS conversions ("
    "source_digest TEXT NOT NULL, mp3_digest TEXT NOT NULL, "
    "PRIMARY KEY (source_digest, mp3_digest)) WITHOUT ROWID";

}  // namespace

fs::path SyncMemory::defaultFile() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative value is invalid and is to be ignored.
  if (data != nullptr && *data == '/') return fs::path(data) / "trackdeck" / "sync.sqlite";
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "/") / ".local" / "share" / "trackdeck" / "sync.sqlite";
}

SyncMemory::SyncMemory(fs::path file) : file_(std::move(file)) {}

SyncMemory::~SyncMemory() = default;

platform::SqliteDb* SyncMemory::open(bool create) {
  if (db_) return db_.get();
  std::error_code ec;
  // A lookup leaves no file behind on a computer that never converted.
  if (!create && !fs::exists(file_, ec)) return nullptr;
  fs::create_directories(file_.parent_path(), ec);
  auto db = std::make_unique<platform::SqliteDb>(file_);
  if (!db->isOpen() || !db->run(kSchema)) {
    problem_ = "the sync memory " + file_.string() + " cannot be opened: " + db->problem();
    return nullptr;
  }
  db_ = std::move(db);
  return db_.get();
}

std::vector<std::string> SyncMemory::mp3sOf(const std::string& sourceDigest) {
  std::vector<std::string> digests;
  platform::SqliteDb* db = open(false);
  if (db == nullptr || !db->run("SELECT mp3_digest FROM conversions WHERE source_digest = ?",
                                {sourceDigest}, &digests))
    return {};
  return digests;
}

bool SyncMemory::rememberConversion(const std::string& sourceDigest, const std::string& mp3Digest) {
  platform::SqliteDb* db = open(true);
  if (db == nullptr) return false;
  if (db->run("INSERT OR IGNORE INTO conversions (source_digest, mp3_digest) VALUES (?, ?)",
              {sourceDigest, mp3Digest}))
    return true;
  problem_ = "the sync memory " + file_.string() + " cannot be written: " + db->problem();
  return false;
}

}  // namespace ops
