// A D-Bus daemon of a test's own, optionally with the fake UDisks2 on it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class PrivateBus {
 public:
  // Empty when dbus-daemon and /usr/bin/python3 with its dbus and gi modules
  // are there; else what is missing, for the test's skip message.
  [[nodiscard]] static std::string unavailable();

  // Starts a bus listening in folder (no service activation, so nothing else
  // ever answers on it). With withFake, starts tests/support/fake_udisks2.py
  // on it with fakeArgs (--mount FOLDER at least) and waits until it owns its name;
  // throws std::runtime_error when either does not start.
  PrivateBus(const std::filesystem::path& folder, bool withFake,
             const std::vector<std::string>& fakeArgs = {});
  // Stops the fake and the bus.
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  [[nodiscard]] const std::string& address() const { return address_; }
  // The calls the fake got, one a line ("Unmount /org/freedesktop/UDisks2/... []").
  [[nodiscard]] std::string calls() const;

 private:
  std::filesystem::path folder_;
  std::string address_;
  pid_t daemon_ = -1;
  pid_t fake_ = -1;
};

}  // namespace testsupport
