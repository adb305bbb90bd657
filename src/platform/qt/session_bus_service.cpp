#include "platform/qt/session_bus_service.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QThread>
#include <QWidget>
#include <algorithm>

#include "platform/qt/session_bus_names.h"

namespace {

const std::string kActivate = "activate";

// A modal box runs an event loop of its own, inside the handler that opened it: an action
// run from there would enter the form while that handler is still in it.
bool ModalBoxOpen() { return QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1; }

}  // namespace

// The object at kBusPath. Every call on it comes here, in the application's thread; calls to
// any other path never reach the program.
class SessionBusObject : public QDBusVirtualObject {
 public:
  SessionBusObject(SessionBusService& service, std::vector<std::string> actions)
      : service_(service), actions_(std::move(actions)) {}

  QString introspect(const QString&) const override {
    QString xml = QStringLiteral("<interface name=\"%1\">\n").arg(kBusInterface);
    for (const std::string& action : actions_)
      xml += QStringLiteral("  <method name=\"%1\"/>\n").arg(BusMethodName(action));
    return xml + QStringLiteral("</interface>\n");
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    // The bus's standard interfaces (introspection among them) are the bus library's.
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    const bool ours = message.interface() == kBusInterface;
    if (!ours && !message.interface().isEmpty()) return false;
    const auto action = std::find_if(actions_.begin(), actions_.end(),
                                     [&](const std::string& a) { return BusMethodName(a) == message.member(); });
    if (action == actions_.end()) {
      if (!ours) return false;
      connection.send(message.createErrorReply(QDBusError::UnknownMethod,
                                               QStringLiteral("no action '%1'").arg(message.member())));
      return true;
    }
    if (!message.signature().isEmpty()) {
      connection.send(message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("actions take no arguments")));
      return true;
    }

    if (ModalBoxOpen()) {
      // A second start shows the open box instead; it needs nothing of the form.
      if (*action == kActivate) {
        QWidget* box = QApplication::activeModalWidget();
        if (box) {
          box->raise();
          box->activateWindow();
        }
        connection.send(message.createReply());
        return true;
      }
      connection.send(message.createErrorReply(
          kBusErrorBusy, QStringLiteral("it is waiting for an answer in a dialog box; answer it and ask again")));
      return true;
    }
    // The answer first: the action may open a question and wait for the user.
    connection.send(message.createReply());
    // Run from the event loop itself, not from inside the bus library's delivery.
    QMetaObject::invokeMethod(
        this,
        [this, name = *action] {
          if (ModalBoxOpen() || !service_.perform) return;  // a box opened meanwhile: too late to say
          service_.perform(name);
          if (name == kActivate && service_.present) service_.present();
        },
        Qt::QueuedConnection);
    return true;
  }

 private:
  SessionBusService& service_;
  const std::vector<std::string> actions_;
};

SessionBusService::SessionBusService(std::vector<std::string> actions)
    : object_(std::make_unique<SessionBusObject>(*this, std::move(actions))) {}

SessionBusService::~SessionBusService() { release(); }

SessionBusService::Claim SessionBusService::claim() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface()) return Claim::NoBus;
  // The object before the name: whoever sees the name finds the object.
  if (!bus.registerVirtualObject(kBusPath, object_.get())) return Claim::NoBus;
  const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
      kBusName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
  if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
    owned_ = true;
    return Claim::Owned;
  }
  bus.unregisterObject(kBusPath);
  return reply.isValid() ? Claim::Taken : Claim::NoBus;
}

void SessionBusService::release() {
  if (!owned_) return;
  owned_ = false;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.interface()) bus.interface()->unregisterService(kBusName);
  bus.unregisterObject(kBusPath);
}
