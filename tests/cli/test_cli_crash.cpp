// trackdeck-cli killed at random moments of add, rm and the playlist commands:
// after each kill the drive names no partial file, has lost nothing stored,
// and check --repair makes it consistent.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "tests/metadata/mp3bytes.h"
#include "tests/support/clirun.h"
#include "tests/support/playermount.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr unsigned kDefaultSeed = 20240611;
// Wall time is what is bounded: a slow (sanitized) build kills fewer commands
// per second, but never fewer than kMinKills in all.
constexpr auto kBudget = std::chrono::seconds(30);
constexpr auto kHardLimit = std::chrono::seconds(150);
constexpr int kMinKills = 30;
constexpr int kSources = 48;
constexpr int kLargeSources = 4;  // the last ones
// Above kManyTracks, an rm that is not killed takes the drive back to kFewTracks.
constexpr std::size_t kManyTracks = 120;
constexpr std::size_t kFewTracks = 40;
constexpr std::size_t kManyPlaylists = 8;
constexpr std::size_t kLabelBytes = 1024;

// A player folder, the PC's files and the user's configuration, all in one temporary folder.
class Fixture {
 public:
  Fixture() {
    fs::create_directories(tmp_ / "config");
    fs::create_directories(tmp_ / "runtime");
    fs::permissions(tmp_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  }
  [[nodiscard]] fs::path root() const { return tmp_ / "player"; }
  [[nodiscard]] std::string drive() const { return root().string(); }
  [[nodiscard]] const fs::path& scratch() const { return tmp_.path(); }
  [[nodiscard]] std::string source(int n, std::string_view bytes) const {
    const fs::path path = tmp_ / "pc" / ("s" + std::to_string(n) + ".mp3");
    testsupport::writeFile(path, bytes);
    return path.string();
  }
  testsupport::CliResult run(const std::vector<std::string>& args) const {
    return testsupport::runCli(args, tmp_.path());
  }
  // The file system itself, checked with the drive pulled; always clean for a plain folder.
  [[nodiscard]] testsupport::PlayerMount::Fsck fsck() { return drive_.fsck(); }

 private:
  testsupport::TempDir tmp_;
  // Room for kManyTracks and an add beyond: some 50 MB.
  testsupport::PlayerMount drive_{tmp_ / "player", 2 * testsupport::PlayerMount::kImageBytes};
};

// A trackdeck-cli the test may kill, with runCli's environment; output in scratch.
pid_t spawnCli(const std::vector<std::string>& args, const fs::path& scratch) {
  const char* cli = std::getenv("TRACKDECK_CLI");
  if (cli == nullptr) return -1;
  std::vector<std::string> argv = {cli};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view var(*e);
    if (!var.starts_with("XDG_CONFIG_HOME=") && !var.starts_with("XDG_RUNTIME_DIR=") &&
        !var.starts_with("QT_QPA_PLATFORM="))
      env.emplace_back(var);
  }
  env.push_back("XDG_CONFIG_HOME=" + (scratch / "config").string());
  env.push_back("XDG_RUNTIME_DIR=" + (scratch / "runtime").string());
  env.push_back("QT_QPA_PLATFORM=offscreen");
  auto pointers = [](std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
  };
  std::vector<char*> cargv = pointers(argv);
  std::vector<char*> cenv = pointers(env);
  const std::string outPath = (scratch / "stdout").string();
  const std::string errPath = (scratch / "stderr").string();

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execve(cli, cargv.data(), cenv.data());
    ::_exit(127);
  }
  return pid;
}

struct Ending {
  bool killed = false;
  int status = -1;  // exit status when it ended by itself
  milliseconds after{0};
};

// Waits for the child until the delay is over, then sends SIGKILL.
Ending endAfter(pid_t pid, milliseconds delay) {
  const auto start = Clock::now();
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() - start < delay)
    std::this_thread::sleep_for(milliseconds(2));
  if (ended == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  Ending end;
  end.after = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  if (WIFSIGNALED(status))
    end.killed = WTERMSIG(status) == SIGKILL;
  else if (WIFEXITED(status))
    end.status = WEXITSTATUS(status);
  return end;
}

// The lines of an index file after its count line, without the prefix; nullopt
// when the bytes are not exactly what a whole write of those lines gives.
std::optional<std::vector<std::string>> decodeWhole(const std::string& bytes, bool rootList) {
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  std::string header;
  if (!std::getline(in, header)) return std::nullopt;
  for (std::string line; std::getline(in, line);) {
    if (rootList && !line.starts_with('\\')) return std::nullopt;
    lines.push_back(rootList ? line.substr(1) : line);
  }
  const std::string n = std::to_string(lines.size());
  std::string again = (rootList ? n + "," + n : n) + "\n";
  for (const std::string& line : lines) again += (rootList ? "\\" : "") + line + "\n";
  if (again != bytes) return std::nullopt;
  return lines;
}

// The file in one read: the tracks are read after every command, and a
// character-wise read is slow under the sanitizers.
std::string readWhole(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) return {};
  std::string bytes(size, '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

bool isLabel(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec) && fs::file_size(path, ec) == kLabelBytes;
}

bool isTrackFile(const std::string& name) {
  return name.size() == 12 && name.starts_with("TRACK") && name.ends_with(".MP3");
}

// What the drive holds and lists, as the player would read it.
struct DriveState {
  std::map<std::string, int> tracks;  // indexed name -> the source its file equals
  std::vector<std::string> index;
  std::vector<std::string> rootList;                          // playlist files, in order
  std::map<std::string, std::vector<std::string>> playlists;  // listed file -> entries
};

class Sources {
 public:
  void add(const std::string& bytes, int n, std::string path) {
    byBytes_.emplace(bytes, n);
    paths_.push_back(std::move(path));
  }
  // The source the bytes are a copy of; -1 for none.
  [[nodiscard]] int find(const std::string& bytes) const {
    const auto it = byBytes_.find(bytes);
    return it == byBytes_.end() ? -1 : it->second;
  }
  [[nodiscard]] const std::string& path(int n) const { return paths_[static_cast<std::size_t>(n)]; }
  [[nodiscard]] int count() const { return static_cast<int>(paths_.size()); }

 private:
  std::unordered_map<std::string, int> byBytes_;
  std::vector<std::string> paths_;
};

// Reads the drive, failing the test where an index names a missing or
// partial file, a file that is no source's copy, or an unindexed track.
DriveState readDrive(const fs::path& root, const Sources& sources) {
  DriveState state;
  const auto index = decodeWhole(testsupport::readFile(root / "H2.PL"), false);
  if (!index) {
    ADD_FAILURE() << "H2.PL is missing or torn: " << testsupport::readFile(root / "H2.PL");
    return state;
  }
  state.index = *index;
  for (const std::string& name : state.index) {
    const fs::path track = root / "MUSIC" / name;
    if (!fs::is_regular_file(track)) {
      ADD_FAILURE() << "H2.PL names " << name << ", which is not in MUSIC";
      continue;
    }
    const int source = sources.find(readWhole(track));
    EXPECT_NE(source, -1) << "H2.PL names " << name << ", a partial or foreign file of "
                          << fs::file_size(track) << " bytes";
    EXPECT_TRUE(state.tracks.emplace(name, source).second) << "H2.PL names " << name << " twice";
    EXPECT_TRUE(isLabel(root / "INFO" / name)) << "the indexed " << name << " has no label";
  }
  if (!fs::exists(root / "ROOT.PL")) return state;
  const auto rootList = decodeWhole(testsupport::readFile(root / "ROOT.PL"), true);
  if (!rootList) {
    ADD_FAILURE() << "ROOT.PL is torn: " << testsupport::readFile(root / "ROOT.PL");
    return state;
  }
  state.rootList = *rootList;
  for (const std::string& file : state.rootList) {
    const fs::path path = root / "PLAYLIST" / file;
    const auto entries = decodeWhole(testsupport::readFile(path), false);
    if (!fs::is_regular_file(path) || !entries) {
      ADD_FAILURE() << "ROOT.PL lists " << file << ", which is missing or torn";
      continue;
    }
    // The player takes a playlist's name from its label beside it.
    EXPECT_TRUE(isLabel(fs::path(path).replace_extension(".inf")))
        << "the listed playlist " << file << " has no label";
    for (const std::string& entry : *entries) {
      EXPECT_TRUE(state.tracks.contains(entry))
          << "playlist " << file << " names " << entry << ", which H2.PL does not";
    }
    state.playlists[file] = *entries;
  }
  return state;
}

// After a repair: no temporary file is left, and every track file is indexed.
void expectSettled(const fs::path& root, const DriveState& state) {
  for (const char* folder : {"", "MUSIC", "INFO", "PLAYLIST"}) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root / folder, ec)) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(name.starts_with('.')) << "left over: " << entry.path();
      if (std::string(folder) == "MUSIC" && isTrackFile(name)) {
        EXPECT_TRUE(state.tracks.contains(name)) << name << " is in MUSIC but not in H2.PL";
      }
    }
  }
}

// One command of the schedule, and what it may take away when killed.
struct Command {
  std::string kind;
  std::vector<std::string> args;
  std::set<std::string> removesTracks;  // rm
  std::string removesPlaylist;          // playlist rm
  std::string appendsTo;                // playlist add: the file, and its new entries
  std::vector<std::string> appended;
};

std::string describe(const Command& c) {
  std::string text = c.kind + ":";
  for (std::size_t i = 0; i < c.args.size() && i < 8; ++i) text += " " + c.args[i];
  return c.args.size() > 8 ? text + " ... (" + std::to_string(c.args.size()) + " words)" : text;
}

std::vector<std::string> without(const std::vector<std::string>& names,
                                 const std::set<std::string>& gone) {
  std::vector<std::string> kept;
  for (const std::string& name : names)
    if (!gone.contains(name)) kept.push_back(name);
  return kept;
}

// A stored track leaves only through an rm that named it, a listed playlist
// only through its playlist rm; a playlist's entries are the old ones, or
// what the command made of them.
void expectNothingLost(const DriveState& before, const DriveState& now, const Command& c) {
  for (const auto& [name, source] : before.tracks) {
    const auto it = now.tracks.find(name);
    if (it == now.tracks.end())
      EXPECT_TRUE(c.removesTracks.contains(name)) << "lost the stored track " << name;
    else
      EXPECT_EQ(it->second, source) << name << " now holds another track";
  }
  for (const auto& [file, entries] : before.playlists) {
    const auto it = now.playlists.find(file);
    if (it == now.playlists.end()) {
      EXPECT_EQ(file, c.removesPlaylist) << "lost the listed playlist " << file;
      continue;
    }
    std::vector<std::vector<std::string>> allowed = {entries};
    if (!c.removesTracks.empty()) allowed.push_back(without(entries, c.removesTracks));
    if (file == c.appendsTo) {
      std::vector<std::string> longer = entries;
      longer.insert(longer.end(), c.appended.begin(), c.appended.end());
      allowed.push_back(std::move(longer));
    }
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), it->second), allowed.end())
        << "playlist " << file << " holds " << it->second.size() << " entries, had "
        << entries.size();
  }
}

class Schedule {
 public:
  // On a slow drive (fusefat makes a file in time growing with the folder) an
  // add lasts longer the more the drive holds, so an add killed in its later
  // part also raises what the next is expected to last: else, once rm has
  // emptied the drive, every add would be killed before it ends and nothing
  // else would run.
  Schedule(unsigned seed, const Fixture& f, const Sources& sources, bool slowDrive)
      : rng_(seed), f_(f), sources_(sources), slowDrive_(slowDrive) {}

  Command next(const DriveState& s) {
    const int pick = uniform(0, 9);
    if (pick < 4 || s.index.empty()) return add();
    if (pick < 6)
      return rm(s, static_cast<std::size_t>(pick == 4 ? uniform(1, 6) : uniform(7, 30)));
    if (s.rootList.empty() || (pick == 6 && s.rootList.size() < kManyPlaylists))
      return newPlaylist();
    if (pick < 9) return addToPlaylist(s);
    return removePlaylist(s);
  }

  [[nodiscard]] Command shrink(const DriveState& s) {
    return rm(s, s.index.size() > kFewTracks ? s.index.size() - kFewTracks : 0);
  }

  // Most commands last less than the longest delay, counted from when the
  // program is up (a sanitized build starts slowly). An add of many tracks
  // lasts longer: half of its kills are spread over the time the last whole
  // add took, so they meet its later tracks and, where copying is slow, an
  // index commit in the middle of it.
  milliseconds delay(const Command& c) {
    const int start = static_cast<int>(startup_.count());
    spread_ = c.kind == "add" && uniform(0, 1) == 1;
    if (spread_)
      return milliseconds(
          uniform(start + 150, std::max(start + 300, static_cast<int>(lastAdd_.count()))));
    return milliseconds(uniform(0, start + 150));
  }

  void startsIn(milliseconds startup) { startup_ = startup; }

  void ended(const Command& c, const Ending& end) {
    if (c.kind != "add") return;
    if (!end.killed)
      lastAdd_ = end.after;
    else if (slowDrive_ && spread_)
      lastAdd_ = lastAdd_ * 3 / 2;
  }

  int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

 private:
  static Command command(std::string kind, std::vector<std::string> args) {
    Command c;
    c.kind = std::move(kind);
    c.args = std::move(args);
    return c;
  }

  Command add() {
    std::vector<int> all(static_cast<std::size_t>(sources_.count()));
    for (int i = 0; i < sources_.count(); ++i) all[static_cast<std::size_t>(i)] = i;
    std::shuffle(all.begin(), all.end(), rng_);
    Command c = command("add", {"add", f_.drive()});
    for (int i = 0, n = uniform(30, 40); i < n; ++i)
      c.args.push_back(sources_.path(all[static_cast<std::size_t>(i)]));
    return c;
  }

  Command rm(const DriveState& s, std::size_t count) {
    std::vector<std::string> names = s.index;
    std::shuffle(names.begin(), names.end(), rng_);
    names.resize(std::min(count, names.size()));
    Command c = command("rm", {"rm", f_.drive()});
    c.args.insert(c.args.end(), names.begin(), names.end());
    c.removesTracks.insert(names.begin(), names.end());
    return c;
  }

  Command newPlaylist() {
    return command("playlist new",
                   {"playlist", "new", f_.drive(), "List " + std::to_string(++made_)});
  }

  Command addToPlaylist(const DriveState& s) {
    const int slot = uniform(1, static_cast<int>(s.rootList.size()));
    Command c = command("playlist add", {"playlist", "add", f_.drive(), std::to_string(slot)});
    c.appendsTo = s.rootList[static_cast<std::size_t>(slot - 1)];
    for (int i = 0, n = uniform(1, 8); i < n; ++i)
      c.appended.push_back(
          s.index[static_cast<std::size_t>(uniform(0, static_cast<int>(s.index.size()) - 1))]);
    c.args.insert(c.args.end(), c.appended.begin(), c.appended.end());
    return c;
  }

  Command removePlaylist(const DriveState& s) {
    const int slot = uniform(1, static_cast<int>(s.rootList.size()));
    Command c = command("playlist rm", {"playlist", "rm", f_.drive(), std::to_string(slot)});
    c.removesPlaylist = s.rootList[static_cast<std::size_t>(slot - 1)];
    return c;
  }

  std::mt19937 rng_;
  const Fixture& f_;
  const Sources& sources_;
  bool slowDrive_;
  bool spread_ = false;  // the last delay was spread over a whole add
  int made_ = 0;
  milliseconds lastAdd_{1000};
  milliseconds startup_{0};
};

// The shortest of a few runs that do nothing but start.
milliseconds startupTime(const Fixture& f) {
  milliseconds shortest = milliseconds::max();
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    (void)f.run({"--version"});
    shortest = std::min(shortest, std::chrono::duration_cast<milliseconds>(Clock::now() - start));
  }
  return shortest;
}

unsigned seedToUse() {
  const char* given = std::getenv("TRACKDECK_CRASH_SEED");
  return given != nullptr ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : kDefaultSeed;
}

// An add that met sources already on the player names each and exits 1, as
// the manual says for files left out; nothing else may be said.
bool onlyLeftOut(const std::string& err) {
  if (err.empty()) return false;
  std::size_t at = 0;
  while (at < err.size()) {
    const std::size_t end = err.find('\n', at);
    if (err.compare(at, 50, "trackdeck-cli add: left out, already on the player") != 0 ||
        end == std::string::npos)
      return false;
    at = end + 1;
  }
  return true;
}

TEST(CliCrash, KilledCommandsLoseNothingAndRepairToConsistent) {
  if (std::getenv("TRACKDECK_CLI") == nullptr) GTEST_FAIL() << "TRACKDECK_CLI is not set";
  const unsigned seed = seedToUse();
  std::cout << "seed " << seed << " (set TRACKDECK_CRASH_SEED to run another schedule)\n";
  Fixture f;
  Sources sources;
  {
    std::mt19937 sizes(seed);
    for (int n = 0; n < kSources; ++n) {
      // 50 to 200 KB: a copy takes long enough for kills to land inside it;
      // and a few of some MB, copied in several writes that a kill can part.
      const bool large = n >= kSources - kLargeSources;
      const auto frames =
          std::uniform_int_distribution<std::size_t>(large ? 3000 : 120, large ? 6000 : 480)(sizes);
      const std::string bytes = mp3bytes::recording(frames, std::to_string(n)) +
                                mp3bytes::id3v1("source " + std::to_string(n));
      sources.add(bytes, n, f.source(n, bytes));
    }
  }
  std::vector<std::string> first = {"add", "--init", f.drive()};
  for (int n = 0; n < 10; ++n) first.push_back(sources.path(n));
  for (const auto& args : std::vector<std::vector<std::string>>{
           first,
           {"playlist", "new", f.drive(), "First"},
           {"playlist", "add", f.drive(), "1", "TRACK001.MP3", "TRACK002.MP3"}}) {
    const testsupport::CliResult r = f.run(args);
    ASSERT_EQ(r.status, 0) << args[0] << ": " << r.err;
  }
  DriveState before = readDrive(f.root(), sources);
  ASSERT_FALSE(HasFailure());

  Schedule schedule(seed, f, sources, testsupport::PlayerMount::fatMode());
  schedule.startsIn(startupTime(f));
  std::map<std::string, std::pair<int, int>> tally;  // kind -> runs, kills
  int kills = 0;
  int round = 0;
  const auto start = Clock::now();
  while ((Clock::now() - start < kBudget || kills < kMinKills) &&
         Clock::now() - start < kHardLimit && !HasFailure()) {
    if (before.index.size() > kManyTracks) {
      const testsupport::CliResult r = f.run(schedule.shrink(before).args);
      ASSERT_EQ(r.status, 0) << "rm of most tracks: " << r.err;
      before = readDrive(f.root(), sources);
    }
    const Command c = schedule.next(before);
    const milliseconds delay = schedule.delay(c);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(++round) + ", " +
                 describe(c) + ", SIGKILL at " + std::to_string(delay.count()) + " ms");
    const pid_t pid = spawnCli(c.args, f.scratch());
    ASSERT_GT(pid, 0);
    const Ending end = endAfter(pid, delay);
    schedule.ended(c, end);
    ++tally[c.kind].first;
    if (end.killed) {
      ++kills;
      ++tally[c.kind].second;
      const testsupport::PlayerMount::Fsck fsck = f.fsck();
      EXPECT_TRUE(fsck.clean) << "the file system after the kill:\n" << fsck.output;
    } else {
      const std::string err = testsupport::readFile(f.scratch() / "stderr");
      EXPECT_EQ(end.status, onlyLeftOut(err) ? 1 : 0) << err;
    }

    const DriveState left = readDrive(f.root(), sources);
    expectNothingLost(before, left, c);
    const testsupport::CliResult check = f.run({"check", f.drive()});
    if (!end.killed) {
      EXPECT_EQ(check.status, 0) << "a finished command left: " << check.out << check.err;
      expectSettled(f.root(), left);
      before = left;
      continue;
    }
    EXPECT_TRUE(check.status == 0 || check.status == 1) << check.status << ": " << check.err;
    const testsupport::CliResult repair = f.run({"check", "--repair", f.drive()});
    EXPECT_EQ(repair.status, 0) << repair.out << repair.err;
    const testsupport::CliResult again = f.run({"check", f.drive()});
    EXPECT_EQ(again.status, 0) << "after the repair: " << again.out << again.err;

    const DriveState repaired = readDrive(f.root(), sources);
    expectSettled(f.root(), repaired);
    expectNothingLost(before, repaired, c);
    if (HasFailure()) {
      std::cout << "before the repair, check said:\n" << check.out << check.err;
      std::cout << "the repair said:\n" << repair.out << repair.err;
    }
    before = repaired;
  }
  const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::cout << kills << " kills in " << round << " commands, " << seconds << " s:";
  for (const auto& [kind, counts] : tally)
    std::cout << " " << kind << " " << counts.second << "/" << counts.first;
  std::cout << "\n";
  if (!HasFailure()) {
    EXPECT_GE(kills, kMinKills) << "too few kills within " << kHardLimit.count() << " s";
  }
}

// rm killed at moments spread over its whole run: the repair finishes every
// delete that reached a list, and undoes none (no deleted track comes back).
TEST(CliCrash, KilledRmIsFinishedNeverUndone) {
  if (std::getenv("TRACKDECK_CLI") == nullptr) GTEST_FAIL() << "TRACKDECK_CLI is not set";
  constexpr int kRounds = 16;
  constexpr std::size_t kDoomed = 6;
  Fixture f;
  Sources sources;
  for (int n = 0; n < 24; ++n) {
    const std::string bytes = mp3bytes::recording(100, "rm " + std::to_string(n)) +
                              mp3bytes::id3v1("rm " + std::to_string(n));
    sources.add(bytes, n, f.source(n, bytes));
  }
  auto refill = [&] {
    std::vector<std::string> args = {"add", "--init", f.drive()};
    for (int n = 0; n < sources.count(); ++n) args.push_back(sources.path(n));
    const testsupport::CliResult r = f.run(args);
    // What is still on the player is left out, and says so.
    ASSERT_TRUE(r.status == (onlyLeftOut(r.err) ? 1 : 0)) << r.err;
  };
  refill();
  DriveState before = readDrive(f.root(), sources);
  ASSERT_GE(before.index.size(), kDoomed);
  // How long a whole rm takes here, so the kills land all over it.
  milliseconds whole{0};
  {
    const auto start = Clock::now();
    std::vector<std::string> args = {"rm", f.drive()};
    args.insert(args.end(), before.index.begin(),
                before.index.begin() + static_cast<std::ptrdiff_t>(kDoomed));
    const testsupport::CliResult r = f.run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    whole = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
  }
  std::mt19937 rng(kDefaultSeed);
  int resumed = 0;
  for (int round = 0; round < kRounds && !HasFailure(); ++round) {
    refill();
    before = readDrive(f.root(), sources);
    std::vector<std::string> names = before.index;
    std::shuffle(names.begin(), names.end(), rng);
    names.resize(kDoomed);
    const std::set<std::string> doomed(names.begin(), names.end());
    std::vector<std::string> args = {"rm", f.drive()};
    args.insert(args.end(), names.begin(), names.end());
    const milliseconds delay(whole.count() * round / (kRounds - 1));
    SCOPED_TRACE("round " + std::to_string(round) + ", SIGKILL at " +
                 std::to_string(delay.count()) + " ms of " + std::to_string(whole.count()));
    const Ending end = endAfter(spawnCli(args, f.scratch()), delay);

    const std::string index = testsupport::readFile(f.root() / "H2.PL");
    const bool reachedIndex = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
      return index.find(n) == std::string::npos;
    });
    const testsupport::CliResult repair = f.run({"check", "--repair", f.drive()});
    EXPECT_EQ(repair.status, 0) << repair.out << repair.err;
    const DriveState after = readDrive(f.root(), sources);
    expectSettled(f.root(), after);
    const auto kept = std::count_if(names.begin(), names.end(),
                                    [&](const std::string& n) { return after.tracks.contains(n); });
    // All or nothing: a delete once recorded is finished.
    EXPECT_TRUE(kept == 0 || kept == static_cast<long>(kDoomed)) << kept << " of the doomed stay:\n"
                                                                 << repair.out;
    if (reachedIndex) {
      EXPECT_EQ(kept, 0) << "deleted tracks came back:\n" << repair.out;
    }
    if (end.killed && kept == 0) ++resumed;
    if (!end.killed) {
      EXPECT_EQ(end.status, 0) << testsupport::readFile(f.scratch() / "stderr");
    }
  }
  std::cout << resumed << " killed deletes were finished by the repair\n";
}

}  // namespace
