// Runs the built trackdeck-cli in a child process.
#include "tests/support/clirun.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "tests/support/tempdir.h"

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// The command started with stdout and stderr to files in scratch; -1 when there is no CLI.
pid_t spawnCli(const std::vector<std::string>& args, const fs::path& scratch) {
  // Without TRACKDECK_CLI the test fails without stopping, and -1 tells callers there is no child
  // to wait for.
  const char* cli = std::getenv("TRACKDECK_CLI");
  if (cli == nullptr) {
    ADD_FAILURE() << "TRACKDECK_CLI is not set";
    return -1;
  }
  const fs::path outPath = scratch / "stdout";
  const fs::path errPath = scratch / "stderr";
  const std::string configHome = (scratch / "config").string();
  const std::string runtime = (scratch / "runtime").string();
  // The runtime folder gets exactly mode 0700 (owner_all with replace), as XDG_RUNTIME_DIR
  // requires; the other XDG folders are only named, not created.
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  std::vector<std::string> argv = {cli};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // These pointers point into argv's strings, so argv must outlive the execve; both stay in this
  // frame past the fork.
  for (auto& arg : argv) cargv.push_back(arg.data());
  cargv.push_back(nullptr);

  // The environment is built before the fork: a test that runs this from a
  // thread must not allocate in the child, where another thread's lock of the
  // allocator may be held for ever.
  std::vector<std::string> env;
  // The four XDG variables are filtered out before the scratch values are appended, so each one
  // appears only once in the child's environment.
  for (char** var = environ; *var != nullptr; ++var) {
    const std::string_view text(*var);
    if (!text.starts_with("XDG_CONFIG_HOME=") && !text.starts_with("XDG_RUNTIME_DIR=") &&
        !text.starts_with("XDG_DATA_HOME=") && !text.starts_with("XDG_STATE_HOME="))
      env.emplace_back(text);
  }
  env.push_back("XDG_CONFIG_HOME=" + configHome);
  env.push_back("XDG_DATA_HOME=" + (scratch / "data").string());
  env.push_back("XDG_STATE_HOME=" + (scratch / "state").string());
  env.push_back("XDG_RUNTIME_DIR=" + runtime);
  std::vector<char*> cenv;
  for (auto& var : env) cenv.push_back(var.data());
  cenv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    // The files are opened in the child, so the parent holds no descriptors to them; a rerun with
    // the same scratch truncates the earlier output.
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execve(cli, cargv.data(), cenv.data());
    ::_exit(127);
  }
  return pid;
}

CliResult collect(int status, const fs::path& scratch) {
  CliResult result;
  // A death by signal, including the SIGKILL of a timeout, gives status -1; the output files are
  // read only after the child has been reaped.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = readFile(scratch / "stdout");
  result.err = readFile(scratch / "stderr");
  return result;
}

}  // namespace

CliResult runCli(const std::vector<std::string>& args, const fs::path& scratch,
                 std::chrono::seconds limit) {
  const pid_t pid = spawnCli(args, scratch);
  if (pid < 0) return {};
  int status = 0;
  bool timedOut = false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // A zero limit skips polling and blocks in waitpid below; otherwise the loop polls every 10 ms
  // and kills with SIGKILL past the deadline.
  while (limit.count() > 0 && ::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      timedOut = true;
      break;
    }
    ::usleep(10000);
  }
  // A killed child still has to be reaped, and this blocking wait fills status; when polling saw
  // the exit, status is already set and no second wait happens.
  if (limit.count() == 0 || timedOut) ::waitpid(pid, &status, 0);
  CliResult result = collect(status, scratch);
  result.timedOut = timedOut;
  return result;
}

bool driveLockFree(const fs::path& root) {
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A non-blocking exclusive flock succeeds only when nobody holds the lock; closing the
  // descriptor releases it again. A root that cannot be opened counts as not free.
  const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0) ::close(fd);
  return free;
}

CliResult runCliSignalled(const std::vector<std::string>& args, const fs::path& scratch, int signal,
                          const std::function<bool()>& when) {
  const pid_t pid = spawnCli(args, scratch);
  if (pid < 0) return {};
  int status = 0;
  bool sent = false;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    // sent stays false when kill fails, so the signal is tried again at the next poll where when()
    // holds; there is no time limit in this loop.
    if (!sent && when()) sent = ::kill(pid, signal) == 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return collect(status, scratch);
}

}  // namespace testsupport
