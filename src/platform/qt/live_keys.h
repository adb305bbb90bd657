#pragma once
// The keyboard's state at this moment: either key of a kind, whichever window had the focus
// when it went down.
#include <QMetaObject>
#include <functional>
#include <optional>

#include "platform/desktop.h"

// The keyboard's state, asked at most once in each pass of the event loop: the loupe asks for Ctrl
// at every pointer move, and moves that queued up while the program was busy are then
// handled with one round trip to the server instead of one each. A pass starts when the
// loop wakes for new events, so a key pressed while the program waited counts at once.
// Made once the application object exists; read: how a key is asked of the window system (the
// keys a pointer event carries are the keyboard's at the time of that event, and are not used).
class LiveKeys {
 public:
  explicit LiveKeys(std::function<bool(TKey)> read);
  ~LiveKeys();
  LiveKeys(const LiveKeys&) = delete;
  LiveKeys& operator=(const LiveKeys&) = delete;

  bool down(TKey key);

 private:
  std::function<bool(TKey)> read_;
  std::optional<bool> shift_, ctrl_;  // read in this pass
  QMetaObject::Connection awake_;
};
