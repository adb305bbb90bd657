#pragma once
// A session bus of the test's own: a dbus-daemon on a socket in a folder of its own, open to
// every name and message, stopped with its owner.
#include <QString>
#include <memory>
#include <string>

#include "support/process.h"

class PrivateSessionBus {
 public:
  // Starts the daemon and waits until it takes connections.
  PrivateSessionBus();
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  // The address to connect to; "" when the daemon did not come up (Log says why).
  const QString& Address() const { return address_; }
  std::string Log() const { return daemon_->Log(); }

 private:
  TempDir dir_;
  std::unique_ptr<ChildProcess> daemon_;
  QString address_;
};
