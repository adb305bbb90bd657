#pragma once
// Hands the X events Qt reads to the handlers that need them (the hot key, staying on top).
#include <QAbstractNativeEventFilter>
#include <functional>
#include <vector>
#include <xcb/xcb.h>

class NativeEventFilter : public QAbstractNativeEventFilter {
 public:
  // Returns true when it consumed the event (Qt then does not see it).
  using Handler = std::function<bool(const xcb_generic_event_t* event)>;
  void add(Handler handler) { handlers_.push_back(std::move(handler)); }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  std::vector<Handler> handlers_;
};
