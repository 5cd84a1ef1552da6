// The private bus: a dbus-daemon with a configuration of its own, and the fake service.
#include "tests/support/privatebus.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "tests/support/tempdir.h"

namespace testsupport {

namespace {

namespace fs = std::filesystem;

// Both programs are started by full path, because spawn does no PATH search; unavailable() checks
// that this one is executable.
constexpr char kDaemon[] = "/usr/bin/dbus-daemon";
constexpr char kPython[] = "/usr/bin/python3";
// How long waitFor polls for a ready file. It applies both to the daemon's socket and to the
// fake's ready file.
constexpr auto kStartLimit = std::chrono::seconds(20);

// Children get no path to the real buses: the system bus is the private one,
// and there is no session bus at all.
std::vector<std::string> childEnvironment(const std::string& address) {
  // Copies the parent's environment minus both bus addresses, then adds the private address as the
  // system bus. A child never inherits a session bus.
  std::vector<std::string> env;
  for (char** var = environ; *var != nullptr; ++var) {
    const std::string text(*var);
    if (!text.starts_with("DBUS_SYSTEM_BUS_ADDRESS=") &&
        !text.starts_with("DBUS_SESSION_BUS_ADDRESS="))
      env.push_back(text);
  }
  env.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + address);
  return env;
}

// Starts argv[0] with its output in log; its process id, or -1.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> env, const fs::path& log) {
  // Opens the log for appending on fd 1 and duplicates it onto fd 2, so the child's stdout and
  // stderr both land in the same log.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> cargv;
  // argv and env are taken by value because posix_spawn wants non-const char*. These local strings
  // outlive the call.
  for (std::string& arg : argv) cargv.push_back(arg.data());
  cargv.push_back(nullptr);
  std::vector<char*> cenv;
  for (std::string& var : env) cenv.push_back(var.data());
  cenv.push_back(nullptr);
  pid_t pid = -1;
  // A nonzero result means no child was started, and the -1 in pid is what gets returned.
  const int failed = ::posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0 ? pid : -1;
}

int exitStatus(pid_t pid) {
  int status = 0;
  // Blocks until the child ends and reaps it. It gives -1 for a negative pid, a failed wait or
  // death by a signal, so only a normal exit yields 0 to 255.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void stop(pid_t pid) {
  // kill with 0 or -1 would signal a whole process group or every process, so a child that never
  // started is left alone.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  // Blocking wait after SIGTERM, so no zombie is left behind.
  static_cast<void>(exitStatus(pid));  // reaped; how it ended does not matter
}

// Waits for the file a child makes when it is ready; false when it died or took too long.
bool waitFor(const fs::path& file, pid_t child) {
  const auto until = std::chrono::steady_clock::now() + kStartLimit;
  while (std::chrono::steady_clock::now() < until) {
    std::error_code ec;
    // The error_code form treats an unreadable or absent path as not ready yet instead of
    // throwing.
    if (fs::exists(file, ec)) return true;
    // WNOHANG gives 0 while the child still runs. Anything else means it exited and was reaped, or
    // the wait failed, and either way readiness cannot come.
    if (::waitpid(child, nullptr, WNOHANG) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The bus listens only on the socket in the test folder, with EXTERNAL auth. Its default policy
// lets any client send, eavesdrop and own any name.
std::string configFor(const fs::path& socket) {
  return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig>\n"
         "  <type>session</type>\n"
         "  <listen>unix:path=" +
         socket.string() +
         "</listen>\n"
         "  <auth>EXTERNAL</auth>\n"
         "  <policy context=\"default\">\n"
         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
         "    <allow eavesdrop=\"true\"/>\n"
         "    <allow own=\"*\"/>\n"
         "  </policy>\n"
         "</busconfig>\n";
}

}  // namespace

std::string PrivateBus::unavailable() {
  if (::access(kDaemon, X_OK) != 0) return std::string(kDaemon) + " is missing (dbus-daemon)";
  // The probe runs with a bus address that points nowhere, so the imports cannot reach a real bus.
  // A failed spawn also gives a nonzero status.
  const pid_t probe = spawn({kPython, "-c", "import dbus, dbus.mainloop.glib, gi.repository.GLib"},
                            childEnvironment("unix:path=/nonexistent"), "/dev/null");
  if (exitStatus(probe) != 0)
    return std::string(kPython) + " lacks its dbus or gi module (python3-dbus, python3-gi)";
  return {};
}

PrivateBus::PrivateBus(const fs::path& folder, bool withFake,
                       const std::vector<std::string>& fakeArgs)
    : folder_(folder) {
  // The folder must exist first, because the config, socket and logs all live in it.
  fs::create_directories(folder);
  const fs::path socket = folder / "bus";
  writeFile(folder / "bus.conf", configFor(socket));
  address_ = "unix:path=" + socket.string();
  const std::vector<std::string> env = childEnvironment(address_);
  // --nofork keeps the daemon as this very child, so its pid can later be signalled and waited on.
  daemon_ =
      spawn({kDaemon, "--nofork", "--nopidfile", "--config-file=" + (folder / "bus.conf").string()},
            env, folder / "daemon.log");
  // The socket appearing is the sign that the daemon listens; its log explains a failure.
  if (daemon_ < 0 || !waitFor(socket, daemon_))
    throw std::runtime_error("dbus-daemon did not start: " + readFile(folder / "daemon.log"));
  if (!withFake) return;
  // The script is found under TRACKDECK_SOURCE_DIR, or under the current directory when that is
  // unset.
  const char* source = std::getenv("TRACKDECK_SOURCE_DIR");
  const std::string script =
      (fs::path(source != nullptr ? source : ".") / "tests/support/fake_udisks2.py").string();
  // The fake gets the private address, a file it logs calls to (read back by calls()), and a ready
  // file whose appearance ends the wait below.
  std::vector<std::string> argv = {kPython,     script,
                                   "--address", address_,
                                   "--log",     (folder / "calls").string(),
                                   "--ready",   (folder / "ready").string()};
  argv.insert(argv.end(), fakeArgs.begin(), fakeArgs.end());
  fake_ = spawn(argv, env, folder / "fake.log");
  // A throwing constructor runs no destructor, so both children are stopped here before the throw.
  if (fake_ < 0 || !waitFor(folder / "ready", fake_)) {
    const std::string why = readFile(folder / "fake.log");
    stop(fake_);
    stop(daemon_);
    throw std::runtime_error("the fake UDisks2 did not start: " + why);
  }
}

PrivateBus::~PrivateBus() {
  // The fake is a client of the bus, so it is stopped before the daemon.
  stop(fake_);
  stop(daemon_);
}

std::string PrivateBus::calls() const { return readFile(folder_ / "calls"); }

}  // namespace testsupport
