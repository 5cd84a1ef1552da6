// SQLite through its C API: every connection and statement closed on every path.
#include "platform/sqlite.h"

#include <sqlite3.h>

namespace platform {

namespace {

// Lets a unique_ptr finalize a prepared statement on every way out of step.
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Another process of the tool may hold the file for a moment.
constexpr int kBusyMilliseconds = 5000;

}  // namespace

void SqliteDb::Closer::operator()(sqlite3* db) const { sqlite3_close(db); }

SqliteDb::SqliteDb(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  const int status =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // A handle comes back even on failure, holding the reason.
  std::unique_ptr<sqlite3, Closer> db(raw);
  // On failure, db closes the handle on return and db_ stays null, so isOpen is false and step
  // refuses.
  if (status != SQLITE_OK) {
    // The message is copied into problem_ before the handle is closed.
    problem_ = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(status);
    return;
  }
  // A locked file is retried for up to 5000 ms before the call fails as busy.
  sqlite3_busy_timeout(raw, kBusyMilliseconds);
  db_ = std::move(db);
}

SqliteDb::~SqliteDb() = default;

bool SqliteDb::run(std::string_view sql, const std::vector<std::string>& texts,
                   std::vector<std::string>* column) {
  std::vector<Row> rows;
  // Rows are gathered only when column is given, and they are appended, never cleared. With
  // columns at 1, each row holds one entry, so front() exists.
  if (!step(sql, texts, 1, column != nullptr ? &rows : nullptr)) return false;
  for (Row& row : rows) column->push_back(std::move(row.front()));
  return true;
}

bool SqliteDb::query(std::string_view sql, const std::vector<std::string>& texts,
                     std::vector<std::vector<std::string>>& rows) {
  return step(sql, texts, -1, &rows);
}

bool SqliteDb::step(std::string_view sql, const std::vector<std::string>& texts, int columns,
                    std::vector<Row>* rows) {
  if (!db_) return false;
  sqlite3_stmt* raw = nullptr;
  // The size is passed, so sql needs no terminator. Only its first statement is prepared.
  if (sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr) !=
      SQLITE_OK) {
    problem_ = sqlite3_errmsg(db_.get());
    return false;
  }
  const Statement statement(raw);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Parameters are numbered from 1. SQLITE_TRANSIENT makes SQLite copy each text.
    if (sqlite3_bind_text(raw, static_cast<int>(i + 1), texts[i].data(),
                          static_cast<int>(texts[i].size()), SQLITE_TRANSIENT) != SQLITE_OK) {
      problem_ = sqlite3_errmsg(db_.get());
      return false;
    }
  }
  int status = SQLITE_ROW;
  while ((status = sqlite3_step(raw)) == SQLITE_ROW) {
    // Rows that are not wanted are still stepped through, so the statement runs to its end.
    if (rows == nullptr) continue;
    const int count = columns < 0 ? sqlite3_column_count(raw) : columns;
    Row& row = rows->emplace_back();
    for (int c = 0; c < count; ++c) {
      // The text is fetched first, then its byte count. A NULL becomes an empty string.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, c));
      row.emplace_back(text != nullptr ? text : "",
                       static_cast<std::size_t>(sqlite3_column_bytes(raw, c)));
    }
  }
  // Anything but SQLITE_DONE is a failure. Rows already added stay in rows.
  if (status != SQLITE_DONE) {
    problem_ = sqlite3_errmsg(db_.get());
    return false;
  }
  return true;
}

}  // namespace platform
