// The desktop portal's shortcut against a fake portal on a private session bus.
#include "platform/qt/global_shortcuts_portal.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <string>

#include "platform/wayland/wayland_window_system.h"
#include "private_session_bus.h"
#include "support/wait.h"

namespace {

using namespace std::chrono_literals;

const QString kDesktop = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

const GlobalShortcutsPortal::Shortcut kNextMode{QStringLiteral("next-mode"), QStringLiteral("Next mode"),
                                                QStringLiteral("SHIFT+Tab")};

// One shortcut as the portal passes it: (sa{sv}).
struct FakeShortcut {
  QString id;
  QVariantMap properties;
};

// The shortcuts in a portal argument, a(sa{sv}).
QList<FakeShortcut> ShortcutsIn(const QVariant& value) {
  QList<FakeShortcut> shortcuts;
  const QDBusArgument list = value.value<QDBusArgument>();
  list.beginArray();
  while (!list.atEnd()) {
    FakeShortcut shortcut;
    list.beginStructure();
    list >> shortcut.id >> shortcut.properties;
    list.endStructure();
    shortcuts << shortcut;
  }
  list.endArray();
  return shortcuts;
}

}  // namespace

Q_DECLARE_METATYPE(FakeShortcut)

QDBusArgument& operator<<(QDBusArgument& argument, const FakeShortcut& shortcut) {
  argument.beginStructure();
  argument << shortcut.id << shortcut.properties;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, FakeShortcut& shortcut) {
  argument.beginStructure();
  argument >> shortcut.id >> shortcut.properties;
  argument.endStructure();
  return argument;
}

namespace {

// The caller's part of a request or session path: its unique name without the colon, dots as
// underscores.
QString SenderPart(const QDBusMessage& message) { return message.service().mid(1).replace(u'.', u'_'); }

// The portal's GlobalShortcuts interface and its session objects, as far as the client uses
// them. Each request is answered after the method's reply with the Response signal on the path
// the portal documents for the caller's token, unless the test holds the answers back.
class FakeShortcutsPortal : public QDBusVirtualObject {
 public:
  explicit FakeShortcutsPortal(QDBusConnection bus) : bus_(std::move(bus)) {
    qDBusRegisterMetaType<FakeShortcut>();
    qDBusRegisterMetaType<QList<FakeShortcut>>();
  }

  // How it answers. offered false: the desktop has no such interface (an error reply).
  bool offered = true;
  uint create_response = 0, bind_response = 0;
  bool hold_answers = false;

  // The shortcuts the session has from the start, as kept from an earlier one.
  QStringList kept;

  // What it was asked.
  QVariantMap create_options, bind_options;
  QList<FakeShortcut> created_with;  // the shortcuts in CreateSession's options
  QString session;                   // the last session it made
  QString listed_session, bound_session;
  QList<FakeShortcut> bound;
  int bind_calls = 0;
  QStringList closed;
  QString last_request;

  void SendHeldAnswers() {
    for (const QDBusMessage& answer : held_) bus_.send(answer);
    held_.clear();
  }
  void Emit(const QString& member, const QString& session_path, const QString& id) {
    bus_.send(ShortcutSignal(member, session_path, id));
  }
  static QDBusMessage ShortcutSignal(const QString& member, const QString& session_path, const QString& id) {
    QDBusMessage signal = QDBusMessage::createSignal(kDesktop, kShortcuts, member);
    signal << QVariant::fromValue(QDBusObjectPath(session_path)) << id << qulonglong(1234) << QVariantMap{};
    return signal;
  }
  // The desktop ends the session, as when its user withdraws the shortcut.
  void CloseSession() {
    QDBusMessage signal =
        QDBusMessage::createSignal(session, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed"));
    signal << QVariantMap{};
    bus_.send(signal);
  }

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
    const QList<QVariant> args = message.arguments();
    if (message.interface() == QStringLiteral("org.freedesktop.portal.Session") &&
        message.member() == QStringLiteral("Close")) {
      closed << message.path();
      bus_.send(message.createReply());
      return true;
    }
    if (message.path() != kDesktop || message.interface() != kShortcuts || !offered) {
      bus_.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), "no such method"));
      return true;
    }
    if (message.member() == QStringLiteral("CreateSession") && args.size() == 1) {
      create_options = qdbus_cast<QVariantMap>(args[0]);
      created_with = ShortcutsIn(create_options.value(QStringLiteral("shortcuts")));
      session = kDesktop + QStringLiteral("/session/") + SenderPart(message) + u'/' +
                create_options.value(QStringLiteral("session_handle_token")).toString();
      Answer(message, create_options, create_response, {{QStringLiteral("session_handle"), session}});
      return true;
    }
    if (message.member() == QStringLiteral("ListShortcuts") && args.size() == 2) {
      listed_session = args[0].value<QDBusObjectPath>().path();
      QList<FakeShortcut> listed;
      for (const QString& id : kept) listed << FakeShortcut{id, {{QStringLiteral("description"), QStringLiteral("kept")}}};
      Answer(message, qdbus_cast<QVariantMap>(args[1]), 0,
             {{QStringLiteral("shortcuts"), QVariant::fromValue(listed)}});
      return true;
    }
    if (message.member() == QStringLiteral("BindShortcuts") && args.size() == 4) {
      ++bind_calls;
      bound_session = args[0].value<QDBusObjectPath>().path();
      bound = ShortcutsIn(args[1]);
      bind_options = qdbus_cast<QVariantMap>(args[3]);
      Answer(message, bind_options, bind_response, {});
      return true;
    }
    bus_.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"), "bad call"));
    return true;
  }

 private:
  void Answer(const QDBusMessage& call, const QVariantMap& options, uint response, const QVariantMap& results) {
    last_request = kDesktop + QStringLiteral("/request/") + SenderPart(call) + u'/' +
                   options.value(QStringLiteral("handle_token")).toString();
    bus_.send(call.createReply(QVariant::fromValue(QDBusObjectPath(last_request))));
    QDBusMessage signal =
        QDBusMessage::createSignal(last_request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
    signal << response << results;
    if (hold_answers)
      held_ << signal;
    else
      bus_.send(signal);
  }

  QDBusConnection bus_;
  QList<QDBusMessage> held_;
};

// Runs the event loop's pending work until pred holds or the deadline passes.
template <class Pred>
bool PumpUntil(Pred&& pred, std::chrono::milliseconds timeout = 5s) {
  return WaitUntil([&] {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return pred();
  }, timeout);
}

class GlobalShortcutsPortalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(session.Address().isEmpty()) << "the session bus did not come up: " << session.Log();
    for (const QString& name : {QStringLiteral("portal"), QStringLiteral("impostor")})
      ASSERT_TRUE(QDBusConnection::connectToBus(session.Address(), name).isConnected());
    client = std::make_unique<GlobalShortcutsPortal>(session.Address(), kNextMode, [this] { ++reported; });
  }
  void TearDown() override {
    client.reset();
    QDBusConnection portal_bus(QStringLiteral("portal"));
    portal_bus.unregisterObject(kDesktop, QDBusConnection::UnregisterTree);
    portal.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
  }

  void StartPortal() {
    QDBusConnection portal_bus(QStringLiteral("portal"));
    portal = std::make_unique<FakeShortcutsPortal>(portal_bus);
    ASSERT_TRUE(portal_bus.registerVirtualObject(kDesktop, portal.get(), QDBusConnection::SubPath));
    ASSERT_TRUE(portal_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
  }
  // Binds and waits until the portal's answers are in.
  void BindAndSettle() {
    client->Bind();
    ASSERT_TRUE(PumpUntil([&] { return !client->Binding(); })) << "the portal's answers never arrived";
  }
  // A signal from another connection than the portal's, on the bus before anything the portal
  // sends next (the bus passes a connection's messages on in order, and the call's answer comes
  // after them).
  static void SendAsImpostor(const QDBusMessage& signal) {
    QDBusConnection impostor(QStringLiteral("impostor"));
    impostor.send(signal);
    impostor.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop"));
  }
  // Ends the portal's session and waits until the client has heard it: everything the portal
  // sent before has been handled by then.
  void CloseAndWait() {
    portal->CloseSession();
    ASSERT_TRUE(PumpUntil([&] { return !client->Bound(); })) << "the session's end was never heard";
  }

  PrivateSessionBus session;
  std::unique_ptr<FakeShortcutsPortal> portal;
  std::unique_ptr<GlobalShortcutsPortal> client;
  int reported = 0;
};

// The shortcut as asked for: its id, description and preferred key.
void ExpectNextMode(const QList<FakeShortcut>& shortcuts) {
  ASSERT_EQ(shortcuts.size(), 1);
  EXPECT_EQ(shortcuts[0].id, QStringLiteral("next-mode"));
  EXPECT_EQ(shortcuts[0].properties.value(QStringLiteral("description")), QVariant(QStringLiteral("Next mode")));
  EXPECT_EQ(shortcuts[0].properties.value(QStringLiteral("preferred_trigger")), QVariant(QStringLiteral("SHIFT+Tab")));
}

TEST_F(GlobalShortcutsPortalTest, TheShortcutIsBoundInTheSessionThePortalMade) {
  ASSERT_NO_FATAL_FAILURE(StartPortal());
  ASSERT_NO_FATAL_FAILURE(BindAndSettle());
  EXPECT_TRUE(client->Bound());
  EXPECT_FALSE(portal->create_options.value(QStringLiteral("handle_token")).toString().isEmpty());
  EXPECT_FALSE(portal->create_options.value(QStringLiteral("session_handle_token")).toString().isEmpty());
  EXPECT_EQ(portal->listed_session, portal->session);
  EXPECT_EQ(portal->bound_session, portal->session);
  EXPECT_EQ(portal->bind_calls, 1);
  EXPECT_FALSE(portal->bind_options.value(QStringLiteral("handle_token")).toString().isEmpty());
  EXPECT_NE(portal->bind_options.value(QStringLiteral("handle_token")),
            portal->create_options.value(QStringLiteral("handle_token")));
  ExpectNextMode(portal->bound);
  // Plasma 5.27 takes the shortcut from the session's options alone.
  ExpectNextMode(portal->created_with);
  EXPECT_EQ(reported, 0);
}

// Binding again opens the desktop's shortcut settings on KDE at every start.
TEST_F(GlobalShortcutsPortalTest, AShortcutTheSessionHasAlreadyIsNotBoundAgain) {
  ASSERT_NO_FATAL_FAILURE(StartPortal());
  portal->kept = {QStringLiteral("other"), QStringLiteral("next-mode")};
  ASSERT_NO_FATAL_FAILURE(BindAndSettle());
  EXPECT_TRUE(client->Bound());
  EXPECT_EQ(portal->bind_calls, 0);
  portal->Emit(QStringLiteral("Activated"), portal->session, QStringLiteral("next-mode"));
  ASSERT_NO_FATAL_FAILURE(CloseAndWait());
  EXPECT_EQ(reported, 1);
}

TEST_F(GlobalShortcutsPortalTest, AListWithoutOurShortcutStillBindsIt) {
  ASSERT_NO_FATAL_FAILURE(StartPortal());
  portal->kept = {QStringLiteral("other")};
  ASSERT_NO_FATAL_FAILURE(BindAndSettle());
  EXPECT_TRUE(client->Bound());
  EXPECT_EQ(portal->bind_calls, 1);
}

// KDE names the shortcut's owner after the session's token: a new name at each start would
// leave the key with the owner an earlier start left behind, and this one without it.
TEST_F(GlobalShortcutsPortalTest, EveryStartNamesItsSessionAlike) {
  ASSERT_NO_FATAL_FAILURE(StartPortal());
  ASSERT_NO_FATAL_FAILURE(BindAndSettle());
  const QVariant first = portal->create_options.value(QStringLiteral("session_handle_token"));
  client = std::make_unique<GlobalShortcutsPortal>(session.Address(), kNextMode, [this] { ++reported; });
  ASSERT_NO_FATAL_FAILURE(BindAndSettle());
  EXPECT_TRUE(client->Bound());
  EXPECT_EQ(portal->create_options.value(QStringLiteral("session_handle_token")), first);
}

TEST_F(GlobalShortcutsPortalTest, EachActivationIsReportedOnce) {
  ASSERT_NO_FATAL_FAILURE(StartPortal());
  ASSERT_NO_FATAL_FAILURE(BindAndSettle());
  ASSERT_TRUE(client->Bound());
  portal->Emit(QStringLiteral("Activated"), portal->session, QStringLiteral("next-mode"));
  ASSERT_TRUE(PumpUntil([&] { return reported >= 1; }));
  portal->Emit(QStringLiteral("Activated"), portal->session, QStringLiteral("next-mode"));
  ASSERT_NO_FATAL_FAILURE(CloseAndWait());
  EXPECT_EQ(reported, 2);
}

// Each sent once the shortcut is bound, then one activation of ours; only that one counts.
struct ForeignSignalCase {
  const char* name;
  const char* member;
  bool other_session;
  const char* id;
  bool from_impostor;
};
void PrintTo(const ForeignSignalCase& c, std::ostream* os) { *os << c.name; }

class GlobalShortcutsForeignSignal : public GlobalShortcutsPortalTest,
                                     public ::testing::WithParamInterface<ForeignSignalCase> {};

TEST_P(GlobalShortcutsForeignSignal, IsNotReportedAsAPress) {
  const ForeignSignalCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartPortal());
  ASSERT_NO_FATAL_FAILURE(BindAndSettle());
  ASSERT_TRUE(client->Bound());
  const QString session_path = c.other_session ? kDesktop + QStringLiteral("/session/other/token") : portal->session;
  const QDBusMessage foreign =
      FakeShortcutsPortal::ShortcutSignal(QString::fromUtf8(c.member), session_path, QString::fromUtf8(c.id));
  if (c.from_impostor)
    SendAsImpostor(foreign);
  else
    QDBusConnection(QStringLiteral("portal")).send(foreign);
  portal->Emit(QStringLiteral("Activated"), portal->session, QStringLiteral("next-mode"));
  ASSERT_NO_FATAL_FAILURE(CloseAndWait());
  EXPECT_EQ(reported, 1);
}

const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(
    Signals, GlobalShortcutsForeignSignal,
    ::testing::Values(ForeignSignalCase{"another_shortcut", "Activated", false, "other", false},
                      ForeignSignalCase{"another_session", "Activated", true, "next-mode", false},
                      ForeignSignalCase{"the_key_released", "Deactivated", false, "next-mode", false},
                      ForeignSignalCase{"not_from_the_portal", "Activated", false, "next-mode", true}),
    kCaseName);

// A refusal sent by another connection on our request's path is no answer of the portal's.
TEST_F(GlobalShortcutsPortalTest, AnAnswerNotFromThePortalIsIgnored) {
  ASSERT_NO_FATAL_FAILURE(StartPortal());
  portal->hold_answers = true;
  client->Bind();
  ASSERT_TRUE(PumpUntil([&] { return !portal->last_request.isEmpty(); }));
  QDBusMessage refusal = QDBusMessage::createSignal(portal->last_request, QStringLiteral("org.freedesktop.portal.Request"),
                                                    QStringLiteral("Response"));
  refusal << 1u << QVariantMap{};
  SendAsImpostor(refusal);
  portal->hold_answers = false;
  portal->SendHeldAnswers();
  ASSERT_TRUE(PumpUntil([&] { return !client->Binding(); }));
  EXPECT_TRUE(client->Bound());
}

TEST_F(GlobalShortcutsPortalTest, NoPortalOnTheBusBindsNothing) {
  ASSERT_NO_FATAL_FAILURE(BindAndSettle());
  EXPECT_FALSE(client->Bound());
  EXPECT_EQ(reported, 0);
}

TEST_F(GlobalShortcutsPortalTest, APortalWithoutShortcutsBindsNothing) {
  ASSERT_NO_FATAL_FAILURE(StartPortal());
  portal->offered = false;
  ASSERT_NO_FATAL_FAILURE(BindAndSettle());
  EXPECT_FALSE(client->Bound());
  EXPECT_TRUE(portal->session.isEmpty());
}

struct RefusalCase {
  const char* name;
  uint create_response, bind_response;
  bool session_closed;  // the client closes the session the portal made
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class GlobalShortcutsRefusal : public GlobalShortcutsPortalTest, public ::testing::WithParamInterface<RefusalCase> {};

// Refused, the shortcut is not bound and the session's activations go unreported; a later bind
// that the portal grants works (its answers, coming after the activation, show that the
// activation has been handled).
TEST_P(GlobalShortcutsRefusal, BindsNothingAndReportsNothing) {
  const RefusalCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartPortal());
  portal->create_response = c.create_response;
  portal->bind_response = c.bind_response;
  ASSERT_NO_FATAL_FAILURE(BindAndSettle());
  EXPECT_FALSE(client->Bound());
  const QString refused_session = portal->session;
  if (c.session_closed) {
    EXPECT_TRUE(PumpUntil([&] { return portal->closed.contains(refused_session); })) << "the session stayed open";
  }
  portal->Emit(QStringLiteral("Activated"), refused_session, QStringLiteral("next-mode"));
  portal->create_response = portal->bind_response = 0;
  ASSERT_NO_FATAL_FAILURE(BindAndSettle());
  EXPECT_TRUE(client->Bound());
  EXPECT_EQ(reported, 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, GlobalShortcutsRefusal,
                         ::testing::Values(RefusalCase{"no_session", 1, 0, false},
                                           RefusalCase{"session_ended_otherwise", 2, 0, false},
                                           RefusalCase{"shortcut_refused", 0, 1, true},
                                           RefusalCase{"shortcut_ended_otherwise", 0, 2, true}),
                         kCaseName);

TEST_F(GlobalShortcutsPortalTest, AfterReleaseTheSessionIsClosedAndPressesGoUnreported) {
  ASSERT_NO_FATAL_FAILURE(StartPortal());
  ASSERT_NO_FATAL_FAILURE(BindAndSettle());
  const QString first_session = portal->session;
  client->Release();
  EXPECT_FALSE(client->Bound());
  ASSERT_TRUE(PumpUntil([&] { return portal->closed.contains(first_session); })) << "the session stayed open";
  portal->Emit(QStringLiteral("Activated"), first_session, QStringLiteral("next-mode"));
  ASSERT_NO_FATAL_FAILURE(BindAndSettle());
  EXPECT_EQ(reported, 0);
}

// The native overlay's hot key from anywhere: its grab binds Shift+Tab at the session's portal,
// and each activation comes as the hot key's report; its release closes the session.
TEST_F(GlobalShortcutsPortalTest, TheOverlaysHotKeyComesFromThePortal) {
  ASSERT_NO_FATAL_FAILURE(StartPortal());
  const QByteArray before = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("DBUS_SESSION_BUS_ADDRESS", session.Address().toUtf8());
  WaylandWindowSystem system([](TBitmap&, QPoint, QSize) {});
  int pressed = 0;
  system.reports.hotKeyPressed = [&] { ++pressed; };
  system.GrabHotKey();
  qputenv("DBUS_SESSION_BUS_ADDRESS", before);
  ASSERT_TRUE(PumpUntil([&] { return portal->bind_calls == 1; })) << "nothing was bound";
  ExpectNextMode(portal->bound);
  const QString bound_session = portal->session;
  ASSERT_TRUE(PumpUntil([&] {
    // Sent again until heard: the grab's answers may still be on their way.
    if (pressed == 0) portal->Emit(QStringLiteral("Activated"), bound_session, QStringLiteral("next-mode"));
    return pressed > 0;
  })) << "the activation was not reported";
  system.ReleaseHotKey();
  EXPECT_TRUE(PumpUntil([&] { return portal->closed.contains(bound_session); })) << "the session stayed open";
}

}  // namespace
