#include "platform/x11/x11_hotkey.h"

#include <vector>

#include "platform/x11/x11_support.h"


namespace {

constexpr xcb_keysym_t kTab = 0xff09;
constexpr xcb_keysym_t kNumLock = 0xff7f;

// The first keycode whose keysyms include `sym`; 0 when the keyboard has none.
xcb_keycode_t KeycodeOf(xcb_connection_t* c, xcb_keysym_t sym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int first = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  X11Reply<xcb_get_keyboard_mapping_reply_t> reply(
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr));
  if (!reply) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
  const int per_code = reply->keysyms_per_keycode;
  const int total = xcb_get_keyboard_mapping_keysyms_length(reply.get());
  for (int i = 0; i < total; ++i)
    if (syms[i] == sym && per_code > 0) return static_cast<xcb_keycode_t>(first + i / per_code);
  return 0;
}

// The modifier bit NumLock is mapped to (usually Mod2); 0 when it is on none.
std::uint16_t NumLockMask(xcb_connection_t* c) {
  const xcb_keycode_t num_lock = KeycodeOf(c, kNumLock);
  if (num_lock == 0) return 0;
  X11Reply<xcb_get_modifier_mapping_reply_t> reply(
      xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
  if (!reply) return 0;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
  const int per_modifier = reply->keycodes_per_modifier;
  for (int mod = 0; mod < 8; ++mod)
    for (int k = 0; k < per_modifier; ++k)
      if (codes[mod * per_modifier + k] == num_lock) return static_cast<std::uint16_t>(1u << mod);
  return 0;
}

}  // namespace

void X11HotKey::Grab() {
  if (!connection_ || !root_) return;
  keycode_ = KeycodeOf(connection_, kTab);
  num_lock_mask_ = NumLockMask(connection_);
  grabbed_ = false;
  if (keycode_ == 0) return;

  const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, num_lock_mask_,
                                 static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | num_lock_mask_)};
  xcb_void_cookie_t cookies[4];
  const int variants = num_lock_mask_ ? 4 : 2;
  for (int i = 0; i < variants; ++i)
    cookies[i] = xcb_grab_key_checked(connection_, 1, root_, XCB_MOD_MASK_SHIFT | locks[i], keycode_,
                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
  for (int i = 0; i < variants; ++i) {
    // BadAccess: another client holds this combination. Nothing to tell anyone.
    X11Reply<xcb_generic_error_t> error(xcb_request_check(connection_, cookies[i]));
    if (i == 0) grabbed_ = !error;
  }
  // Without the plain combination there is no hot key: the lock variants that were taken
  // are given back, or Shift+Tab with CapsLock or NumLock on would reach no program at all.
  if (!grabbed_) Ungrab();
}

void X11HotKey::Ungrab() {
  if (!connection_ || !root_ || keycode_ == 0) return;
  const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, num_lock_mask_,
                                 static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | num_lock_mask_)};
  xcb_void_cookie_t cookies[4];
  const int variants = num_lock_mask_ ? 4 : 2;
  for (int i = 0; i < variants; ++i)
    cookies[i] = xcb_ungrab_key_checked(connection_, keycode_, root_, XCB_MOD_MASK_SHIFT | locks[i]);
  X11DiscardErrors(connection_, std::vector<xcb_void_cookie_t>(cookies, cookies + variants));
  grabbed_ = false;
}

bool X11HotKey::Matches(const xcb_generic_event_t* event) const {
  if (!event || keycode_ == 0 || (event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
  const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
  // Modifier bits only (the pointer buttons' bits do not matter), lock keys ignored.
  const std::uint16_t modifiers = press->state & 0xff & ~(XCB_MOD_MASK_LOCK | num_lock_mask_);
  return press->detail == keycode_ && press->event == root_ && modifiers == XCB_MOD_MASK_SHIFT;
}
