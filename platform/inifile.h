// Windows INI files: sections, keys, CP932 values; keeps what it does not know.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Read with CRLF or LF line ends, written with CRLF. Section and key names
// compare case-insensitively, as the platform's INI functions do. Writing a key
// replaces its value in place or appends it to its section (made at the end
// when missing); every other section, key and line is kept as it was.
class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(std::filesystem::path path);  // loads it; a missing file is empty

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  [[nodiscard]] std::string readString(std::string_view section, std::string_view key,
                                       std::string_view def) const;
  // Decimal, leading blanks and a sign allowed; anything unreadable gives def.
  [[nodiscard]] int readInteger(std::string_view section, std::string_view key, int def) const;
  // An integer; any value other than 0 is true.
  [[nodiscard]] bool readBool(std::string_view section, std::string_view key, bool def) const;

  void writeString(std::string_view section, std::string_view key, std::string_view value);
  void writeInteger(std::string_view section, std::string_view key, int value);
  void writeBool(std::string_view section, std::string_view key, bool value);

  // Writes the whole file (temporary name, then rename); false on failure.
  [[nodiscard]] bool save() const;
  // The text as save() would write it.
  [[nodiscard]] std::string serialize() const;
  void parse(std::string_view text);

 private:
  struct Line {
    std::string text;     // the raw line, without its line end
    std::string section;  // lower-cased section it belongs to
    std::string key;      // lower-cased key; empty for other lines
  };
  std::filesystem::path path_;
  std::vector<Line> lines_;
};

}  // namespace platform
