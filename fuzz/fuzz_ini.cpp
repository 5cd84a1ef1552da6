// Fuzzes the settings file parser: what is written after a parse survives a save and a parse.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/inifile.h"

namespace {

// A value as the file can hold it: one line, no blanks at its ends.
std::string valueFrom(std::string_view bytes) {
  std::string value(bytes.substr(0, bytes.find_first_of("\r\n")).substr(0, 40));
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!value.empty() && blank(value.back())) value.pop_back();
  while (!value.empty() && blank(value.front())) value.erase(0, 1);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::IniFile ini;
  ini.parse(text);
  const std::string before = ini.readString("Label", "Format", "\x01");
  const std::string value = valueFrom(text.substr(text.size() / 2));
  ini.writeString("Trackdeck", "Key", value);
  ini.writeInteger("Fuzz", "Number", -7);

  platform::IniFile again;
  again.parse(ini.serialize());
  if (again.readString("Trackdeck", "Key", "\x01") != value) std::abort();
  if (again.readInteger("Fuzz", "Number", 0) != -7) std::abort();
  // A key the writes did not touch reads as it did.
  if (again.readString("Label", "Format", "\x01") != before) std::abort();
  return 0;
}
