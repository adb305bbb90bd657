/*
 * Offers XCB events to the handlers in the order added.
 */
#include "platform/qt/native_event_filter.h"

#include <QByteArray>

bool NativeEventFilter::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t" || !message) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  bool consumed = false;
  // The call stands left of || so that later handlers still run once one has consumed the event.
  for (const Handler& handler : handlers_) consumed = handler(event) || consumed;
  return consumed;
}
