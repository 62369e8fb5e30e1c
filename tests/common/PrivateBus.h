// A session bus of a test's own (dbus-daemon with the session
// configuration), as a user's desktop has one: the application serves its
// automation interface there and waits on it.
#pragma once

#include <string>

namespace qvtest {

class PrivateBus {
 public:
  PrivateBus();  // starts dbus-daemon and reads the address it prints
  ~PrivateBus();  // stops it
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;
  bool ok() const { return pid_ && !address_.empty(); }
  const std::string& address() const { return address_; }

 private:
  int pid_ = 0;
  std::string address_;
};

}  // namespace qvtest
