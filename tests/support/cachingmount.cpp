// A FUSE drive for tests whose daemon keeps written data until fsync, and drops it on command.
#include "tests/support/cachingmount.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// The interpreter is named by its full path, and execv and execl do no PATH search, so no other
// python3 on PATH is used.
constexpr char kPython[] = "/usr/bin/python3";
// kPatience bounds both the wait for the mount and the wait for a cache drop to be acknowledged;
// with kTick that is at most about 10 s / 20 ms = 500 polls.
constexpr auto kPatience = std::chrono::seconds(10);
constexpr auto kTick = std::chrono::milliseconds(20);

// A file that cannot be opened gives an empty string, which powerCut's loop reads as not yet
// acknowledged.
std::string readAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Both substrings must appear in the mount table, checked separately: the folder between spaces,
// as a mount point field is printed, and the fuse.cachingfs type.
bool mounted(const fs::path& folder) {
  const std::string table = readAll("/proc/self/mountinfo");
  return table.find(" " + folder.string() + " ") != std::string::npos &&
         table.find("fuse.cachingfs") != std::string::npos;
}

// Runs the command quietly; its exit status, or -1.
int quietly(const char* const argv[]) {
  // The child's stdout and stderr go to /dev/null; exit code 127 marks a failed execv, which
  // callers see as a nonzero status.
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(argv[0], const_cast<char* const*>(argv));
    ::_exit(127);
  }
  int status = 0;
  // A failed fork, a failed wait and a death by signal all give -1.
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The backing folder and the ack file sit beside the folder, named by suffix: for /tmp/x they are
// /tmp/x.backing and /tmp/x.drops.
CachingMount::CachingMount(fs::path folder)
    : folder_(std::move(folder)),
      backing_(folder_.string() + ".backing"),
      ack_(folder_.string() + ".drops") {
  fs::create_directories(folder_);
  fs::create_directories(backing_);
  // Opening /dev/fuse only checks access; on failure why_ is set and server_ stays -1, so ok() is
  // false.
  const int fuse = ::open("/dev/fuse", O_RDWR);
  if (fuse < 0) {
    why_ = "/dev/fuse cannot be opened";
    return;
  }
  ::close(fuse);
  const char* const probe[] = {kPython, "-c", "import pyfuse3, trio", nullptr};
  if (quietly(probe) != 0) {
    why_ = std::string(kPython) + " has no pyfuse3";
    return;
  }
  const char* source = std::getenv("TRACKDECK_SOURCE_DIR");
  const std::string script =
      std::string(source != nullptr ? source : ".") + "/tests/support/cachingfs.py";
  server_ = ::fork();
  if (server_ == 0) {
    ::execl(kPython, kPython, script.c_str(), backing_.c_str(), folder_.c_str(), ack_.c_str(),
            nullptr);
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  // waitpid with WNOHANG returns nonzero once the daemon has exited or cannot be waited for, so a
  // daemon that dies ends the wait early instead of after the full 10 s.
  while (!mounted(folder_)) {
    int status = 0;
    if (std::chrono::steady_clock::now() > deadline || ::waitpid(server_, &status, WNOHANG) != 0) {
      why_ = "the FUSE daemon did not mount " + folder_.string();
      ::kill(server_, SIGKILL);
      ::waitpid(server_, nullptr, 0);
      // Setting -1 makes ok() false and makes the destructor skip the kill.
      server_ = -1;
      return;
    }
    std::this_thread::sleep_for(kTick);
  }
}

CachingMount::~CachingMount() {
  if (server_ <= 0) return;
  ::kill(server_, SIGTERM);
  int status = 0;
  ::waitpid(server_, &status, 0);
  // A lazy detach removes a mount that is still listed after the daemon has ended.
  if (mounted(folder_)) ::umount2(folder_.c_str(), MNT_DETACH);
}

void CachingMount::powerCut() {
  // Each drop gets a new number, and the wait ends only when the ack file's whole text equals it,
  // e.g. "2" after the second call; an ack left from an earlier cut never matches.
  ++cuts_;
  ::kill(server_, SIGUSR1);
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (readAll(ack_) != std::to_string(cuts_)) {
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("the FUSE daemon did not drop its cache");
    std::this_thread::sleep_for(kTick);
  }
}

}  // namespace testsupport
