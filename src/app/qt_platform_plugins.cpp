#include "app/qt_platform_plugins.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

bool QtWaylandPlatformInstalled() {
  // Before the application exists: Qt's own plugin folder and those of QT_PLUGIN_PATH.
  for (const QString& folder : QCoreApplication::libraryPaths()) {
    const QDir platforms(folder + QStringLiteral("/platforms"));
    if (!platforms.entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty()) return true;
  }
  return false;
}
