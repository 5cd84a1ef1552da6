// A player drive for tests: a plain folder, or a FAT32 image made by mkfs.vfat and mounted by
// fusefat.
#include "tests/support/playermount.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Generous: a sanitized build on a busy machine mounts slowly.
constexpr auto kMountWait = std::chrono::seconds(20);
constexpr auto kExitWait = std::chrono::seconds(20);
constexpr auto kPoll = std::chrono::milliseconds(5);

// The full path of a program, looked up in PATH and in the sbin folders a user's PATH may lack
// (mkfs.vfat and fsck.vfat live there).
std::string findProgram(std::string_view name) {
  std::string folders = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  folders += ":/usr/sbin:/sbin";
  std::string_view rest = folders;
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (folder.empty()) continue;
    std::string path = std::string(folder) + "/" + std::string(name);
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  throw std::runtime_error(std::string(name) +
                           " is not installed (looked in PATH, /usr/sbin, /sbin)");
}

// The program's path and its arguments, as execv takes them.
std::vector<std::string> commandLine(std::string_view name, const std::vector<std::string>& args) {
  std::vector<std::string> words = {findProgram(name)};
  words.insert(words.end(), args.begin(), args.end());
  return words;
}

// Built before the fork: the child of a threaded program must not allocate.
std::vector<char*> argvOf(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

struct Ran {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string output;
};

// Runs a program to its end, stdout and stderr together in the result.
Ran runProgram(std::string_view name, const std::vector<std::string>& args) {
  std::vector<std::string> words = commandLine(name, args);
  const std::vector<char*> argv = argvOf(words);
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int why = errno;
    ::close(pipe[0]);
    ::close(pipe[1]);
    throw std::runtime_error("fork: " + std::string(std::strerror(why)));
  }
  if (pid == 0) {
    ::dup2(pipe[1], 1);
    ::dup2(pipe[1], 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipe[1]);
  Ran ran;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0)
      ran.output.append(buffer, static_cast<std::size_t>(n));
    else if (errno != EINTR)
      break;
  }
  ::close(pipe[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

// Whether the folder is the root of a mount: another device than its parent.
bool isMountPoint(const fs::path& folder) {
  struct stat self {};
  struct stat parent {};
  return ::stat(folder.c_str(), &self) == 0 && ::stat(folder.parent_path().c_str(), &parent) == 0 &&
         self.st_dev != parent.st_dev;
}

// Waits up to the limit for the child to end; its wait status, or nullopt while it runs.
std::optional<int> waitFor(pid_t pid, Clock::duration limit) {
  const auto until = Clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid || (ended < 0 && errno != EINTR)) return status;
    if (Clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(kPoll);
  }
}

std::string describeStatus(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "was killed by signal " + std::to_string(WTERMSIG(status));
  return "ended";
}

}  // namespace

bool PlayerMount::fatMode() {
  const char* fat = std::getenv("TRACKDECK_TEST_FAT");
  return fat != nullptr && std::string_view(fat) == "1";
}

PlayerMount::PlayerMount(fs::path folder, std::uint64_t imageBytes) : folder_(std::move(folder)) {
  fs::create_directories(folder_);
  if (!fatMode()) return;
  const fs::path image = folder_.parent_path() / (folder_.filename().string() + ".img");
  const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error(image.string() + ": " + std::strerror(errno));
  image_ = image;
  try {
    const int sized = ::ftruncate(fd, static_cast<off_t>(imageBytes));
    const int why = errno;
    ::close(fd);
    if (sized != 0) throw std::runtime_error(image_.string() + ": " + std::strerror(why));
    const Ran mkfs = runProgram("mkfs.vfat", {"-F", "32", "-n", "PLAYER", image_.string()});
    if (mkfs.status != 0) throw std::runtime_error("mkfs.vfat failed:\n" + mkfs.output);
    mount();
  } catch (...) {
    std::error_code ec;
    fs::remove(image_, ec);
    throw;
  }
}

PlayerMount::~PlayerMount() {
  if (image_.empty()) return;
  const std::string why = unmount();
  if (!why.empty()) ADD_FAILURE() << why;
  std::error_code ec;
  fs::remove(image_, ec);
}

void PlayerMount::mount() {
  // -f keeps fusefat our child, so that its end, when it has written the
  // image's last state, can be waited for. Its output is a trace of every
  // cluster it touches: far too much to keep.
  std::vector<std::string> words =
      commandLine("fusefat", {"-f", "-o", "rw+", image_.string(), folder_.string()});
  const std::vector<char*> argv = argvOf(words);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
  if (pid == 0) {
    // Should the test program die without unmounting, fusefat ends too and
    // takes its mount with it.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(1);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  const auto until = Clock::now() + kMountWait;
  while (!isMountPoint(folder_)) {
    if (const auto status = waitFor(pid, Clock::duration::zero())) {
      throw std::runtime_error("fusefat " + describeStatus(*status) + " without mounting " +
                               image_.string());
    }
    if (Clock::now() >= until) {
      ::kill(pid, SIGTERM);
      if (!waitFor(pid, kExitWait)) {
        ::kill(pid, SIGKILL);
        waitFor(pid, kExitWait);
      }
      throw std::runtime_error("fusefat did not mount " + image_.string() + " within " +
                               std::to_string(kMountWait.count()) + " s");
    }
    std::this_thread::sleep_for(kPoll);
  }
  server_ = pid;
}

std::string PlayerMount::unmount() noexcept {
  if (server_ < 0) return {};
  std::string why;
  try {
    const Ran plain = runProgram("fusermount", {"-u", folder_.string()});
    if (plain.status != 0) {
      // Busy: something still holds a file on the drive. Detached, the mount
      // goes when that lets go; the test is told.
      why = "the drive was busy at unmount: " + plain.output;
      runProgram("fusermount", {"-u", "-z", folder_.string()});
    }
  } catch (const std::exception& e) {
    why = std::string("fusermount: ") + e.what();
  }
  if (const auto status = waitFor(server_, kExitWait)) {
    if (why.empty() && !(WIFEXITED(*status) && WEXITSTATUS(*status) == 0))
      why = "fusefat " + describeStatus(*status) + " at unmount";
  } else {
    // Killed, it leaves the image as it was; the mount, if still there, is gone with it.
    ::kill(server_, SIGKILL);
    waitFor(server_, kExitWait);
    why += (why.empty() ? "" : "; ") + std::string("fusefat did not end after the unmount");
  }
  server_ = -1;
  return why;
}

PlayerMount::Fsck PlayerMount::fsck() {
  if (image_.empty()) return {true, {}};
  Fsck result;
  if (std::string why = unmount(); !why.empty()) {
    result.output = std::move(why);
  } else {
    const Ran check = runProgram("fsck.vfat", {"-n", image_.string()});
    result.clean = check.status == 0;
    result.output = check.output;
  }
  mount();
  return result;
}

}  // namespace testsupport
