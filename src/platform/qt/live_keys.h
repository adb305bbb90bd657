#pragma once
// The keyboard's state at this moment: either key of a kind, whichever window had the focus
// when it went down.
#include "platform/desktop.h"

// True when either key of the kind is down; false when it cannot be asked. While a pointer
// event is being handled (see PointerEventKeys) it is read from that event; otherwise it is
// asked of the X server.
bool LiveKeyDown(TKey key);

// A pointer event carries the modifier state of the moment it happened, taken from the whole
// keyboard and not only from key events this program saw: exactly the live state a handler
// of that event needs, without a round trip to the server for every move. While an object of
// this class lives, LiveKeyDown answers from the given state.
class PointerEventKeys {
 public:
  PointerEventKeys(bool shift, bool ctrl);
  ~PointerEventKeys();
  PointerEventKeys(const PointerEventKeys&) = delete;
  PointerEventKeys& operator=(const PointerEventKeys&) = delete;

 private:
  const PointerEventKeys* outer_;
  bool shift_, ctrl_;
  friend bool LiveKeyDown(TKey key);
};
