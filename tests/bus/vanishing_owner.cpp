// Holds the program's name on the session bus and, at the first call to it, ends without
// answering: a Lumiscribe that closes just as a second start asks it something.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <cstdio>
#include <cstdlib>

#include "platform/qt/session_bus_names.h"

namespace {

class VanishingObject : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { std::_Exit(0); }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  VanishingObject object;
  if (!bus.registerVirtualObject(kBusPath, &object) || !bus.registerService(kBusName)) return 2;
  std::puts("ready");
  std::fflush(stdout);
  return app.exec();
}
