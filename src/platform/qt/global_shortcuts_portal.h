#pragma once
// A shortcut from any window through the desktop portal (org.freedesktop.portal.GlobalShortcuts):
// a Wayland compositor grabs no key for a client, but where the desktop's portal back end offers
// this interface (KDE's), the key the user gives it reaches us whichever window has the focus.
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QDBusMessage;
class PortalRequest;
struct PortalShortcutEntry;

class GlobalShortcutsPortal : public QObject {
  Q_OBJECT

 public:
  // What is asked for: the shortcut's `id`, the `description` the desktop shows for it and the
  // key it is offered (the portal's notation, "SHIFT+Tab"; the user may choose another).
  struct Shortcut {
    QString id;
    QString description;
    QString preferred_trigger;
  };

  // On a connection of its own to the session bus, or to the bus at `bus_address`.
  // `activated` runs from the event loop each time the portal reports the shortcut pressed.
  GlobalShortcutsPortal(Shortcut shortcut, std::function<void()> activated);
  GlobalShortcutsPortal(const QString& bus_address, Shortcut shortcut, std::function<void()> activated);
  ~GlobalShortcutsPortal() override;
  GlobalShortcutsPortal(const GlobalShortcutsPortal&) = delete;
  GlobalShortcutsPortal& operator=(const GlobalShortcutsPortal&) = delete;

  // Opens a session with the portal and binds the shortcut in it unless the session has it
  // already (kept from an earlier start); the answers come from the event loop. No bus, no portal, a refusal or a malformed answer leaves the shortcut unbound,
  // silently: the desktop's own key bindings remain.
  void Bind();
  // Closes the session: no further activations. Bind may open a new one.
  void Release();
  // The portal has bound the shortcut and its session is open.
  bool Bound() const { return bound_; }
  // A request to the portal awaits its answer.
  bool Binding() const { return request_ != nullptr; }

 private slots:
  void onActivated(const QDBusMessage& message);
  void onSessionClosed(const QDBusMessage& message);

 private:
  void SessionCreated(uint response, const QVariantMap& results);
  void ShortcutsListed(uint response, const QVariantMap& results);
  void ShortcutBound(uint response);
  // The shortcut as the portal takes it, a(sa{sv}).
  QList<PortalShortcutEntry> Entries() const;
  // Hears the session's activations and its closing, or stops; false when the bus cannot.
  bool ListenToSession(bool on);

  QDBusConnection bus_;
  Shortcut shortcut_;
  std::function<void()> activated_;
  std::unique_ptr<PortalRequest> request_;  // the one request awaiting its answer
  QString session_;                         // the open session's object path
  bool bound_ = false;
};
