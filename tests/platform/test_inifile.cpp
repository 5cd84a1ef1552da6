// INI files: defaults, parsing of numbers, CRLF on write, and keeping what is not ours.
#include "platform/inifile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/tempdir.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

TEST(IniFile, MissingFileGivesDefaults) {
  TempDir dir;
  // A path to a file that does not exist loads nothing: every reader returns its default and
  // serialize produces nothing.
  const platform::IniFile ini(dir / "trackdeck.INI");
  EXPECT_EQ(ini.readString("Label", "Format", "%1 - %4"), "%1 - %4");
  EXPECT_EQ(ini.readInteger("Form", "Left", 42), 42);
  EXPECT_TRUE(ini.readBool("Mode", "DirectWrite", true));
  EXPECT_EQ(ini.serialize(), "");
}

TEST(IniFile, ReadsLfAndCrlfAlike) {
  for (const char* eol : {"\n", "\r\n"}) {
    platform::IniFile ini;
    // Section and key names match in any case. Spaces around keys and values are trimmed, so
    // "Drive = e " reads as "e". A CR before the LF is dropped, and the last line needs no line
    // end.
    ini.parse(std::string("[Drive]") + eol + "Drive = e " + eol + "[form]" + eol + "LEFT=10");
    EXPECT_EQ(ini.readString("drive", "DRIVE", ""), "e") << "line end " << (eol[1] ? "CRLF" : "LF");
    EXPECT_EQ(ini.readInteger("Form", "Left", 0), 10) << "line end " << (eol[1] ? "CRLF" : "LF");
  }
}

TEST(IniFile, ValueAfterFirstEquals) {
  platform::IniFile ini;
  // The value is everything after the first '=', later '=' signs included. A line that starts with
  // ';' is a comment, so ";Format" is never a key. Keys are looked up only in their own section.
  ini.parse("[Label]\nFormat=%1 = %4\n;Format=commented\n");
  EXPECT_EQ(ini.readString("Label", "Format", ""), "%1 = %4");
  EXPECT_EQ(ini.readString("Label", ";Format", "none"), "none");
  EXPECT_EQ(ini.readString("Other", "Format", "none"), "none");
}

TEST(IniFile, Numbers) {
  struct Row {
    const char* value;
    int integer;  // read with the default 7
    bool flag;    // read with the default true
  };
  const Row rows[] = {
      {"0", 0, false},
      {"1", 1, true},
      {"  -12", -12, true},
      {"+5", 5, true},
      {"12abc", 12, true},
      {"abc", 7, true},
      {"", 7, true},
      {"-", 7, true},
      {"2147483647", 2147483647, true},
      {"-2147483648", -2147483647 - 1, true},
      {"99999999999", 7, true},
      {"00", 0, false},
  };
  // readInteger skips leading spaces, takes an optional sign and the digits up to the first other
  // character ("12abc" gives 12). No digits, or a number outside int, gives the default 7.
  // readBool is false only for a value read as zero ("0", "00"), and it returns its default where
  // no number can be read.
  for (const Row& row : rows) {
    platform::IniFile ini;
    ini.parse(std::string("[S]\nK=") + row.value + "\n");
    EXPECT_EQ(ini.readInteger("S", "K", 7), row.integer) << '"' << row.value << '"';
    EXPECT_EQ(ini.readBool("S", "K", true), row.flag) << '"' << row.value << '"';
  }
}

TEST(IniFile, WritingKeepsForeignLines) {
  platform::IniFile ini;
  ini.parse(
      "; settings\r\n"
      "[Form]\r\n"
      "Left=1\r\n"
      "Width=100\r\n"
      "\r\n"
      "[Other]\r\n"
      "Keep=me\r\n");
  // A key found in any case is rewritten in place and keeps the file's spelling "Left". A new key
  // goes after the last key of its section, before the blank line. New sections go at the end, a
  // bool is written as 1, and every line ends in CRLF. A value is cut at its first line break, so
  // it cannot start a section.
  ini.writeInteger("form", "LEFT", 5);    // in place, original spelling
  ini.writeInteger("Form", "Height", 7);  // appended to its section
  ini.writeBool("Mode", "DirectWrite", true);
  ini.writeString("Label", "Format", "%1 - %4\r\n[Evil]");  // no line of its own
  EXPECT_EQ(ini.serialize(),
            "; settings\r\n"
            "[Form]\r\n"
            "Left=5\r\n"
            "Width=100\r\n"
            "Height=7\r\n"
            "\r\n"
            "[Other]\r\n"
            "Keep=me\r\n"
            "[Mode]\r\n"
            "DirectWrite=1\r\n"
            "[Label]\r\n"
            "Format=%1 - %4\r\n");
}

TEST(IniFile, SaveRoundTrip) {
  TempDir dir;
  // The file is read with LF endings and written back entirely with CRLF. The unknown section is
  // kept ahead of the new one, and the font name's bytes are stored exactly as given.
  writeFile(dir / "trackdeck.INI", "[Unknown]\nx=y\n");
  platform::IniFile ini(dir / "trackdeck.INI");
  ini.writeString("Font", "Name", "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E");
  ini.writeInteger("Font", "Size", -11);
  ASSERT_TRUE(ini.save());
  EXPECT_EQ(readFile(dir / "trackdeck.INI"),
            "[Unknown]\r\nx=y\r\n[Font]\r\nName=\x82\x6C\x82\x72 "
            "\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E\r\nSize=-11\r\n");
  const platform::IniFile again(dir / "trackdeck.INI");
  EXPECT_EQ(again.readString("font", "name", ""),
            "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E");
  EXPECT_EQ(again.readInteger("Font", "Size", 0), -11);
  EXPECT_EQ(again.readString("Unknown", "x", ""), "y");
}

TEST(IniFile, SaveFailsWhereNothingCanBeWritten) {
  TempDir dir;
  writeFile(dir / "file", "x");
  // Saving fails when the parent is a file, and also for an IniFile built without a path. The
  // later chmod back to 0755 lets the temporary folder be removed.
  platform::IniFile ini(dir / "file" / "trackdeck.INI");  // the parent is a file
  ini.writeInteger("Form", "Left", 1);
  EXPECT_FALSE(ini.save());
  EXPECT_FALSE(platform::IniFile().save()) << "no path";
  if (::geteuid() == 0) return;  // root writes into read-only folders
  ::chmod(dir.path().c_str(), 0555);
  platform::IniFile readOnly(dir / "trackdeck.INI");
  readOnly.writeInteger("Form", "Left", 1);
  EXPECT_FALSE(readOnly.save());
  ::chmod(dir.path().c_str(), 0755);
}

}  // namespace
