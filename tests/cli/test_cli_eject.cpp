// trackdeck-cli eject against a fake UDisks2 on a private bus: what is called,
// in which order, and what the user is told. Never the machine's own bus.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ops/eject.h"
#include "ops/writesession.h"
#include "platform/uniquefd.h"
#include "tests/support/clirun.h"
#include "tests/support/privatebus.h"
#include "tests/support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// The expected call logs name these object paths: each Unmount goes to the block device and each
// PowerOff goes to the drive.
constexpr char kFs[] = "/org/freedesktop/UDisks2/block_devices/sdx1";
constexpr char kDrive[] = "/org/freedesktop/UDisks2/drives/Fake_Player";

// Each test gets a fresh temporary folder that holds a player folder and a link to it. The CLI
// runs with that folder as its working folder, and its system bus is the private bus the test
// starts.
class Eject : public ::testing::Test {
 protected:
  void SetUp() override {
    // unavailable() returns the reason the private bus cannot run, or an empty text when it can.
    // On a machine without it, the tests are skipped with that reason instead of failing.
    if (const std::string missing = testsupport::PrivateBus::unavailable(); !missing.empty())
      GTEST_SKIP() << "no private bus for the eject tests: " << missing;
    // An H2.PL listing zero tracks is enough to make the folder a player the eject command
    // accepts.
    testsupport::writeFile(player() / "H2.PL", "0\n");
    // The fake reports the mount point through a link: the match is on real paths.
    fs::create_directory_symlink(player(), tmp_ / "link");
  }

  [[nodiscard]] fs::path player() const { return tmp_ / "player"; }
  // Each case in AsTheServiceAnswers removes this folder first, so its bus starts empty.
  [[nodiscard]] fs::path busFolder() const { return tmp_ / "dbus"; }
  [[nodiscard]] std::string link() const { return (tmp_ / "link").string(); }

  // The CLI with the private bus as its system bus (it inherits this environment).
  testsupport::CliResult eject(const testsupport::PrivateBus& bus, const std::string& drive) {
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.address().c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // The drive argument is passed as given, and the temporary folder is the working folder of the
    // run.
    return testsupport::runCli({"eject", drive}, tmp_.path());
  }

  testsupport::TempDir tmp_;
};

TEST_F(Eject, AsTheServiceAnswers) {
  const std::string unmount = std::string("Unmount ") + kFs + " []\n";
  const std::string powerOff = std::string("PowerOff ") + kDrive + " []\n";
  const std::string elsewhere = (tmp_ / "elsewhere").string();
  // When service is false, no fake answers on the bus. fakeArgs set what the fake reports and how
  // it fails. said is a text expected on either output stream. calls is the exact log the fake
  // must record, one line per method with its object path.
  struct Case {
    const char* name;
    bool service;
    std::vector<std::string> fakeArgs;
    int status;
    const char* said;
    std::string calls;
  };
  // Unmount comes before PowerOff, and a failed Unmount is never followed by a PowerOff. A system
  // disk is refused before any call. When the mount reported is elsewhere, or no service runs,
  // there is nothing to unmount, and the exit is still 0.
  const Case cases[] = {
      {"powered off", true, {"--mount", link()}, 0, ops::kEjectPoweredOff, unmount + powerOff},
      {"no power off",
       true,
       {"--mount", link(), "--no-power-off"},
       0,
       ops::kEjectUnmounted,
       unmount},
      {"busy",
       true,
       {"--mount", link(), "--fail", "org.freedesktop.UDisks2.Error.DeviceBusy"},
       1,
       ops::kEjectBusy,
       unmount},
      {"not authorised",
       true,
       {"--mount", link(), "--fail", "org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain"},
       1,
       ops::kEjectNotAuthorized,
       unmount},
      {"other failure",
       true,
       {"--mount", link(), "--fail", "org.freedesktop.UDisks2.Error.Failed"},
       1,
       "the fake says no",
       unmount},
      {"system disk", true, {"--mount", link(), "--system"}, 1, ops::kEjectSystemDisk, ""},
      {"not managed", true, {"--mount", elsewhere}, 0, ops::kEjectNotManaged, ""},
      {"no service", false, {}, 0, ops::kEjectNoService, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty bus folder with its own bus, so calls() shows this case's
    // calls alone.
    fs::remove_all(busFolder());
    const testsupport::PrivateBus bus(busFolder(), c.service, c.fakeArgs);
    const testsupport::CliResult result = eject(bus, player().string());
    EXPECT_EQ(result.status, c.status) << result.out << result.err;
    // The message may go to stdout or stderr depending on the outcome, so both streams are
    // searched.
    EXPECT_NE((result.out + result.err).find(c.said), std::string::npos)
        << result.out << result.err;
    EXPECT_EQ(bus.calls(), c.calls);
    // This holds in the two cases that exit 0 without any call. The user must still be told that
    // the writes were flushed.
    if (c.status == 0 && c.calls.empty()) {
      EXPECT_NE(result.out.find(ops::kEjectFlushed), std::string::npos) << result.out;
    }
  }
}

TEST_F(Eject, RefusesWhatItMustNotTouch) {
  const testsupport::PrivateBus bus(busFolder(), true, {"--mount", link()});
  {
    SCOPED_TRACE("another Trackdeck writing");
    // An exclusive, non-blocking flock on the player's root folder plays the part of another
    // Trackdeck writing. While it is held, the CLI must refuse with kBusy and exit 1.
    const platform::UniqueFd root(::open(player().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_EQ(::flock(root.get(), LOCK_EX | LOCK_NB), 0);
    const testsupport::CliResult result = eject(bus, player().string());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(ops::kBusy), std::string::npos) << result.err;
  }
  // Both a drive letter and the root of the host are refused as the host's own disk.
  for (const char* drive : {"z:", "/"}) {
    SCOPED_TRACE(drive);
    const testsupport::CliResult result = eject(bus, drive);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(ops::kHostRoot), std::string::npos) << result.err;
  }
  // None of the refusals above reached the service.
  EXPECT_EQ(bus.calls(), "");
  // A drive path that does not exist exits 2, apart from the refusals above, which exit 1.
  EXPECT_EQ(eject(bus, player().string() + "/missing").status, 2);
}

}  // namespace
