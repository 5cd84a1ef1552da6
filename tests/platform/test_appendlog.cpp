// The append-only log file: made private, bounded by rotation, whole entries from several
// processes.
#include "platform/appendlog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempDir;

// Masking with 07777 keeps the permission and special bits and drops the file type; if stat fails,
// the zeroed struct gives 0.
mode_t modeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// getline drops each newline, and a final newline adds no empty last line.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(AppendLog, MadePrivateOnFirstUseAndAppended) {
  const TempDir dir;
  // Neither parent folder exists yet; the first append creates both, with the modes checked below.
  const platform::AppendLog log(dir / "state" / "trackdeck" / "trackdeck.log");
  EXPECT_TRUE(log.tail(5).empty()) << "no file yet";
  ASSERT_TRUE(log.append("first\n  detail\n"));
  ASSERT_TRUE(log.append("second\n"));
  EXPECT_EQ(readFile(log.file()), "first\n  detail\nsecond\n");
  EXPECT_EQ(modeOf(log.file().parent_path()), 0700u);
  EXPECT_EQ(modeOf(log.file()), 0600u);
  // tail counts lines, not appends: the first append gave two lines.
  EXPECT_EQ(log.tail(2), (std::vector<std::string>{"  detail", "second"}));
  EXPECT_EQ(log.tail(9).size(), 3u);
}

TEST(AppendLog, AFolderThatCannotBeMadeFailsQuietly) {
  const TempDir dir;
  // A plain file named state blocks the folder, and append reports false instead of throwing.
  testsupport::writeFile(dir / "state", "a file where the folder should be");
  const platform::AppendLog log(dir / "state" / "trackdeck" / "trackdeck.log");
  EXPECT_FALSE(log.append("lost\n"));
}

TEST(AppendLog, RotationKeepsTheSizeBounded) {
  const TempDir dir;
  constexpr std::uint64_t kLimit = 1000;
  const platform::AppendLog log(dir / "trackdeck.log", kLimit);
  const std::string entry = std::string(90, 'x') + "\n";  // 91 bytes
  // 100 entries of 92 bytes each (a digit, 90 x's, a newline) come to 9200 bytes against a limit
  // of 1000, so the log rotates several times; the test expects a single rotated file.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(log.append(std::to_string(i % 10) + entry));
  // Each file holds at most the limit and the entry that crossed it.
  EXPECT_LE(fs::file_size(log.file()), kLimit + 92);
  ASSERT_TRUE(fs::exists(log.rotated()));
  EXPECT_LE(fs::file_size(log.rotated()), kLimit + 92);
  EXPECT_FALSE(fs::exists(dir / "trackdeck.log.2"));
  // The tail reaches back into the rotated file and ends with the newest entry.
  const std::vector<std::string> tail = log.tail(10);
  ASSERT_EQ(tail.size(), 10u);
  // The last ten entries are i = 90 to 99, whose leading digits run 0 to 9 in order.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(tail[static_cast<std::size_t>(i)], std::to_string(i) + std::string(90, 'x'));
}

TEST(AppendLog, EntriesOfSeveralProcessesStayWhole) {
  const TempDir dir;
  // 800 entries of about 230 bytes each come to far more than 8 KiB, so only the latest entries
  // survive in the two files.
  const platform::AppendLog log(dir / "trackdeck.log", 8 * 1024);  // rotates under the writers
  constexpr int kWriters = 4;
  constexpr int kEntries = 200;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child leaves with _exit, so gtest's teardown and the static destructors never run in it;
    // its exit code reports whether any append failed.
    if (pid == 0) {
      bool ok = true;
      for (int e = 0; e < kEntries; ++e) {
        const std::string id = std::to_string(w) + "." + std::to_string(e);
        // append comes before && ok, so every entry is tried even after one fails.
        ok = log.append("entry " + id + std::string(200, '-') + "\n  detail " + id + "\n") && ok;
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Every line is whole, and each detail line directly follows its own entry line.
  std::vector<std::string> lines = linesOf(readFile(log.rotated()));
  for (const std::string& line : linesOf(readFile(log.file()))) lines.push_back(line);
  ASSERT_EQ(lines.size() % 2, 0u);
  std::set<std::string> seen;
  for (std::size_t i = 0; i < lines.size(); i += 2) {
    ASSERT_TRUE(lines[i].starts_with("entry ")) << lines[i];
    // The id runs from after "entry " up to the first dash, for example "3.17".
    const std::string id = lines[i].substr(6, lines[i].find('-') - 6);
    EXPECT_EQ(lines[i], "entry " + id + std::string(200, '-'));
    EXPECT_EQ(lines[i + 1], "  detail " + id);
    EXPECT_TRUE(seen.insert(id).second) << id << " twice";
  }
  EXPECT_FALSE(seen.empty());
  // The 300-byte margin covers the one entry that crosses the limit.
  EXPECT_LE(fs::file_size(log.file()), 8 * 1024 + 300u);
}

}  // namespace
