/*
 * Writes a bus configuration into the object's own folder, runs dbus-daemon with it, and tries the
 * socket until a connection succeeds, the daemon ends or the wait gives up.
 */
#include "private_session_bus.h"

#include <QDBusConnection>
#include <fstream>

#include "support/wait.h"

PrivateSessionBus::PrivateSessionBus() {
  const std::string config = dir_.File("bus.conf");
  // The stream is a temporary, so the file is closed and complete before the daemon starts.
  std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>unix:path="
                        << dir_.File("bus")
                        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                           "<allow own=\"*\"/></policy></busconfig>\n";
  daemon_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile"}, Environment{},
      dir_.File("dbus.log"));
  const QString address = QString::fromStdString("unix:path=" + dir_.File("bus"));
  const QString probe_name = QStringLiteral("private-session-bus-probe");
  const bool up = WaitUntil([&] {
    // A daemon that has ended stops the wait at once; the second look at Running() below keeps
    // that from counting as up.
    if (!daemon_->Running()) return true;
    const bool connected = QDBusConnection::connectToBus(address, probe_name).isConnected();
    // Without this, Qt would hand the next try the failed connection kept under this name.
    QDBusConnection::disconnectFromBus(probe_name);
    return connected;
  });
  if (up && daemon_->Running()) address_ = address;
}

PrivateSessionBus::~PrivateSessionBus() = default;
