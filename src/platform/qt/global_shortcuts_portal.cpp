#include "platform/qt/global_shortcuts_portal.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QList>
#include <QVariantMap>
#include <algorithm>
#include <utility>

#include "platform/qt/portal_names.h"

namespace {

const QString kShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
// What a request that ends in an error (no portal, no such interface) counts as: the portal's
// own code for "ended in some other way".
constexpr uint kEndedOtherwise = 2;

// The object path a portal argument holds, whether sent as a path or as a string; "" when none.
QString PathOf(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
  if (value.metaType() == QMetaType::fromType<QString>()) return value.toString();
  return {};
}

}  // namespace

// One shortcut as BindShortcuts takes it: its id and its properties, (sa{sv}).
struct PortalShortcutEntry {
  QString id;
  QVariantMap properties;
};
Q_DECLARE_METATYPE(PortalShortcutEntry)

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcutEntry& entry) {
  argument.beginStructure();
  argument << entry.id << entry.properties;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcutEntry& entry) {
  argument.beginStructure();
  argument >> entry.id >> entry.properties;
  argument.endStructure();
  return argument;
}

// One method call of the portal that answers later, with the Response signal of a request
// object at a path made from our token. Listens there before it asks, as the answer may come
// before the call returns; only the portal's own signal counts (the connection matches the
// sender against the service's owner). Calls `answer` once; an error reply counts as an ending
// in some other way.
class PortalRequest : public QObject {
  Q_OBJECT

 public:
  using Answer = std::function<void(uint response, const QVariantMap& results)>;

  // `call` carries every argument but the options, which are `options` with our token added.
  PortalRequest(QDBusConnection bus, QDBusMessage call, QVariantMap options, Answer answer)
      : bus_(std::move(bus)), answer_(std::move(answer)) {
    const QString token = NextPortalToken();
    options.insert(QStringLiteral("handle_token"), token);
    call << options;
    if (!Listen(PortalObjectPath(QStringLiteral("request"), bus_.baseService(), token))) {
      // Not from inside the constructor: the caller is still assigning this request.
      QMetaObject::invokeMethod(this, [this] { Finish(kEndedOtherwise, {}); }, Qt::QueuedConnection);
      return;
    }
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* pending) {
      pending->deleteLater();
      const QDBusMessage reply = pending->reply();
      if (reply.type() != QDBusMessage::ReplyMessage) return Finish(kEndedOtherwise, {});
      // A portal older than the handle token answers on a path of its own choosing.
      const QString handle = PathOf(reply.arguments().value(0));
      if (!handle.isEmpty() && handle != path_ && !Listen(handle)) Finish(kEndedOtherwise, {});
    });
  }
  ~PortalRequest() override { Listen({}); }

 private slots:
  void onResponse(const QDBusMessage& message) {
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2 || args[0].metaType() != QMetaType::fromType<uint>()) return Finish(kEndedOtherwise, {});
    Finish(args[0].toUInt(), qdbus_cast<QVariantMap>(args[1]));
  }

 private:
  // Listens on `path` alone ("": nowhere); false when the connection cannot.
  bool Listen(const QString& path) {
    const QString name = QStringLiteral("Response");
    const char* slot = SLOT(onResponse(QDBusMessage));
    if (!path_.isEmpty()) bus_.disconnect(kPortalService, path_, kPortalRequestInterface, name, this, slot);
    path_.clear();
    if (path.isEmpty() || !bus_.connect(kPortalService, path, kPortalRequestInterface, name, this, slot)) return false;
    path_ = path;
    return true;
  }
  // The answer may end this request: nothing of it is touched afterwards.
  void Finish(uint response, const QVariantMap& results) {
    Listen({});
    if (Answer answer = std::exchange(answer_, nullptr)) answer(response, results);
  }

  QDBusConnection bus_;
  Answer answer_;
  QString path_;
};

GlobalShortcutsPortal::GlobalShortcutsPortal(Shortcut shortcut, std::function<void()> activated)
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, NextPortalConnectionName())),
      shortcut_(std::move(shortcut)),
      activated_(std::move(activated)) {}

GlobalShortcutsPortal::GlobalShortcutsPortal(const QString& bus_address, Shortcut shortcut,
                                             std::function<void()> activated)
    : bus_(QDBusConnection::connectToBus(bus_address, NextPortalConnectionName())),
      shortcut_(std::move(shortcut)),
      activated_(std::move(activated)) {}

GlobalShortcutsPortal::~GlobalShortcutsPortal() {
  Release();
  QDBusConnection::disconnectFromBus(bus_.name());
}

void GlobalShortcutsPortal::Bind() {
  if (request_ || !session_.isEmpty() || !bus_.isConnected()) return;
  // KDE's back end of Plasma 5.27 takes the shortcuts from the session's options and names
  // their owner after the session's token; later ones take them from BindShortcuts and ignore
  // the option. One token for every start: under a token of its own each time, the key would
  // stay with the owner that an earlier start left behind.
  const QVariantMap options{{QStringLiteral("session_handle_token"), QStringLiteral("lumiscribe")},
                            {QStringLiteral("shortcuts"), QVariant::fromValue(Entries())}};
  request_ = std::make_unique<PortalRequest>(
      bus_, QDBusMessage::createMethodCall(kPortalService, kPortalPath, kShortcutsInterface, QStringLiteral("CreateSession")),
      options, [this](uint response, const QVariantMap& results) { SessionCreated(response, results); });
}

// The request that answered stays until the event loop has left its handler.
void GlobalShortcutsPortal::SessionCreated(uint response, const QVariantMap& results) {
  request_.release()->deleteLater();
  if (response != 0) return;
  session_ = PathOf(results.value(QStringLiteral("session_handle")));
  if (session_.isEmpty() || !ListenToSession(true)) {
    session_.clear();
    return;
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(kPortalService, kPortalPath, kShortcutsInterface, QStringLiteral("ListShortcuts"));
  call << QVariant::fromValue(QDBusObjectPath(session_));
  request_ = std::make_unique<PortalRequest>(bus_, call, QVariantMap{}, [this](uint response, const QVariantMap& results) {
    ShortcutsListed(response, results);
  });
}

// A shortcut the session has already (from its options, or kept from an earlier start) needs
// no binding: binding it again opens the desktop's shortcut settings on KDE.
void GlobalShortcutsPortal::ShortcutsListed(uint response, const QVariantMap& results) {
  request_.release()->deleteLater();
  if (response == 0) {
    const auto listed = qdbus_cast<QList<PortalShortcutEntry>>(results.value(QStringLiteral("shortcuts")));
    if (std::ranges::any_of(listed, [this](const PortalShortcutEntry& e) { return e.id == shortcut_.id; })) {
      bound_ = true;
      return;
    }
  }
  QDBusMessage call =
      QDBusMessage::createMethodCall(kPortalService, kPortalPath, kShortcutsInterface, QStringLiteral("BindShortcuts"));
  call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(Entries()) << QString();
  request_ = std::make_unique<PortalRequest>(bus_, call, QVariantMap{},
                                             [this](uint response, const QVariantMap&) { ShortcutBound(response); });
}

void GlobalShortcutsPortal::ShortcutBound(uint response) {
  request_.release()->deleteLater();
  if (response == 0)
    bound_ = true;
  else
    Release();
}

QList<PortalShortcutEntry> GlobalShortcutsPortal::Entries() const {
  static const bool registered = [] {
    qDBusRegisterMetaType<PortalShortcutEntry>();
    qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
    return true;
  }();
  (void)registered;
  return {{shortcut_.id,
           {{QStringLiteral("description"), shortcut_.description},
            {QStringLiteral("preferred_trigger"), shortcut_.preferred_trigger}}}};
}

void GlobalShortcutsPortal::Release() {
  request_.reset();
  bound_ = false;
  if (session_.isEmpty()) return;
  ListenToSession(false);
  bus_.send(QDBusMessage::createMethodCall(kPortalService, session_, kPortalSessionInterface, QStringLiteral("Close")));
  session_.clear();
}

bool GlobalShortcutsPortal::ListenToSession(bool on) {
  const QString activated = QStringLiteral("Activated"), closed = QStringLiteral("Closed");
  const char* on_activated = SLOT(onActivated(QDBusMessage));
  const char* on_closed = SLOT(onSessionClosed(QDBusMessage));
  if (!on) {
    bus_.disconnect(kPortalService, kPortalPath, kShortcutsInterface, activated, this, on_activated);
    bus_.disconnect(kPortalService, session_, kPortalSessionInterface, closed, this, on_closed);
    return true;
  }
  if (!bus_.connect(kPortalService, kPortalPath, kShortcutsInterface, activated, this, on_activated)) return false;
  if (bus_.connect(kPortalService, session_, kPortalSessionInterface, closed, this, on_closed)) return true;
  bus_.disconnect(kPortalService, kPortalPath, kShortcutsInterface, activated, this, on_activated);
  return false;
}

// Activated(o session_handle, s shortcut_id, t timestamp, a{sv} options): ours only when it
// names our session and our shortcut, once the portal has bound it.
void GlobalShortcutsPortal::onActivated(const QDBusMessage& message) {
  const QList<QVariant> args = message.arguments();
  if (!bound_ || args.size() < 2 || PathOf(args[0]) != session_ || args[1].toString() != shortcut_.id) return;
  if (activated_) activated_();
}

// The desktop ended the session (its user withdrew the shortcut): nothing more comes from it.
void GlobalShortcutsPortal::onSessionClosed(const QDBusMessage&) {
  ListenToSession(false);
  session_.clear();
  bound_ = false;
}

#include "global_shortcuts_portal.moc"
