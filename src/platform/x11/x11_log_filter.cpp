/*
 * Puts a handler in front of Qt's message output that drops a message only when its category and
 * both phrases match.
 */
#include "platform/x11/x11_log_filter.h"

#include <QString>
#include <QtGlobal>
#include <cstring>

namespace {

QtMessageHandler previous = nullptr;

bool IsWindowManagerStateNotice(const QMessageLogContext& context, const QString& message) {
  return context.category && std::strcmp(context.category, "qt.qpa.xcb") == 0 &&
         message.contains(QLatin1String("Unhandled client message")) &&
         message.contains(QLatin1String("_KDE_WM_CHANGE_STATE"));
}

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (IsWindowManagerStateNotice(context, message)) return;
  if (previous) {
    previous(type, context, message);
  }
}

}  // namespace

// Call once: a second call would get Filter back as the previous handler, and it would forward to
// itself without end.
void InstallX11LogFilter() { previous = qInstallMessageHandler(Filter); }
