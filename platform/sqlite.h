// An SQLite database file behind a small RAII wrapper of the C API.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace platform {

class SqliteDb {
 public:
  // Opens the file, creating it when missing; problem() says why it did not open.
  explicit SqliteDb(const std::filesystem::path& file);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  [[nodiscard]] bool isOpen() const { return db_ != nullptr; }
  // The reason of the last failure, in SQLite's words.
  [[nodiscard]] const std::string& problem() const { return problem_; }

  // Runs one statement with its ? parameters bound to texts, in order; the
  // first column of every row it yields goes to column when one is given.
  [[nodiscard]] bool run(std::string_view sql, const std::vector<std::string>& texts = {},
                         std::vector<std::string>* column = nullptr);
  // The same, every column of every row as text (NULL as empty).
  [[nodiscard]] bool query(std::string_view sql, const std::vector<std::string>& texts,
                           std::vector<std::vector<std::string>>& rows);

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };
  using Row = std::vector<std::string>;
  // Runs the statement, handing each row's first columns (all of them when
  // columns is negative) to rows when given.
  [[nodiscard]] bool step(std::string_view sql, const std::vector<std::string>& texts, int columns,
                          std::vector<Row>* rows);

  std::unique_ptr<sqlite3, Closer> db_;
  std::string problem_;
};

}  // namespace platform
