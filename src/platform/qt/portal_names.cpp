/*
 * Builds portal object paths and names unique within the process; the counters are atomic, so
 * concurrent callers never draw the same number.
 */
#include "platform/qt/portal_names.h"

#include <QCoreApplication>
#include <atomic>

QString PortalObjectPath(const QString& kind, const QString& unique_name, const QString& token) {
  QString sender = unique_name;
  // A unique name of ":1.42" becomes "1.42" here and "1_42" below.
  if (sender.startsWith(u':')) sender.remove(0, 1);
  sender.replace(u'.', u'_');
  return kPortalPath + u'/' + kind + u'/' + sender + u'/' + token;
}

QString NextPortalToken() {
  static std::atomic<unsigned> count{0};
  return QStringLiteral("lumiscribe_%1_%2").arg(QCoreApplication::applicationPid()).arg(++count);
}

QString NextPortalConnectionName() {
  static std::atomic<unsigned> count{0};
  return QStringLiteral("lumiscribe-portal-%1").arg(++count);
}
