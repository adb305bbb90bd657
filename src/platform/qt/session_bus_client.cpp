#include "platform/qt/session_bus_client.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusError>
#include <QDBusMessage>
#include <cstdio>
#include <memory>

#include "platform/qt/session_bus_names.h"

namespace {

// A connection of its own, not the application's shared one: it goes with the call.
const QString kConnectionName = QStringLiteral("lumiscribe-remote");
// The running program answers at once, before the action runs; one that has not answered by
// then is hung.
constexpr int kAnswerTimeoutMs = 10000;

// The program took the call and left the bus without answering: it was closing. Nothing did
// what was asked, and the name is free for a new start.
bool ClosedWithoutAnswer(QDBusConnection& bus, const QString& error) {
  if (error != QLatin1String("org.freedesktop.DBus.Error.NoReply")) return false;
  const QDBusReply<bool> owned = bus.interface()->isServiceRegistered(kBusName);
  return owned.isValid() && !owned.value();
}

RemoteAnswer Ask(const std::string& action) {
  QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnectionName);
  if (!bus.isConnected())
    return {RemoteAnswer::Outcome::NoBus,
            "no session bus to reach a running Lumiscribe: " + bus.lastError().message().toStdString()};
  QDBusMessage call = QDBusMessage::createMethodCall(kBusName, kBusPath, kBusInterface, BusMethodName(action));
  call.setAutoStartService(false);  // the bus must not start anything for us
  const QDBusMessage reply = bus.call(call, QDBus::Block, kAnswerTimeoutMs);
  if (reply.type() != QDBusMessage::ErrorMessage) return {};
  const QString error = reply.errorName();
  if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
      error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") || ClosedWithoutAnswer(bus, error))
    return {RemoteAnswer::Outcome::NoProgram, "no Lumiscribe is running"};
  return {RemoteAnswer::Outcome::Refused,
          "the running Lumiscribe did not do it: " + reply.errorMessage().toStdString()};
}

}  // namespace

RemoteAnswer AskRunningProgram(const std::string& action) {
  static int argc = 1;
  static char name[] = "lumiscribe";
  static char* argv[] = {name, nullptr};
  std::unique_ptr<QCoreApplication> app;
  if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
  const RemoteAnswer answer = Ask(action);
  QDBusConnection::disconnectFromBus(kConnectionName);
  return answer;
}

int ReportRemoteAnswer(const RemoteAnswer& answer) {
  if (answer.outcome == RemoteAnswer::Outcome::Done) return 0;
  std::fprintf(stderr, "lumiscribe: %s\n", answer.message.c_str());
  return 1;
}
