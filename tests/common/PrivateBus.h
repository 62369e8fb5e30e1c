// A session bus of the test's own: dbus-daemon, its address read from what
// it prints, stopped when the object goes. Services the bus starts on demand
// (the desktop portal among them) inherit the daemon's environment.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

class PrivateBus {
 public:
  // services: the session's service files, so that the bus starts the
  // services they name (the XDG desktop portal and its back ends); without
  // them no service can be started on the bus. environment: NAME=VALUE
  // pairs the daemon (and so each service it starts) gets on top of the
  // test's own.
  explicit PrivateBus(bool services = true, const std::vector<std::string>& environment = {});
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
  bool ok() const { return pid_ && !address_.empty(); }
  const std::string& address() const { return address_; }

 private:
  int pid_ = 0;
  std::string address_;
  std::string socketFolder_;  // made for the bus without services, removed with it
};

}  // namespace qvtest
