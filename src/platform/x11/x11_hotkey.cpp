#include "platform/x11/x11_hotkey.h"

#include <xcb/xcbext.h>

#include <algorithm>
#include <vector>

#include "platform/x11/x11_support.h"

namespace {

constexpr xcb_keysym_t kTab = 0xff09;
constexpr xcb_keysym_t kNumLock = 0xff7f;

// Every keycode whose keysyms include `sym`, in order; empty when the keyboard has none.
std::vector<xcb_keycode_t> KeycodesOf(xcb_connection_t* c, xcb_keysym_t sym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const int first = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  X11Reply<xcb_get_keyboard_mapping_reply_t> reply(
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr));
  std::vector<xcb_keycode_t> codes;
  if (!reply || reply->keysyms_per_keycode == 0) return codes;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
  const int per_code = reply->keysyms_per_keycode;
  const int total = xcb_get_keyboard_mapping_keysyms_length(reply.get());
  for (int i = 0; i < total; ++i) {
    const auto code = static_cast<xcb_keycode_t>(first + i / per_code);
    if (syms[i] == sym && (codes.empty() || codes.back() != code)) codes.push_back(code);
  }
  return codes;
}

// The modifier bit NumLock is mapped to (usually Mod2); 0 when it is on none.
std::uint16_t NumLockMask(xcb_connection_t* c) {
  const std::vector<xcb_keycode_t> num_locks = KeycodesOf(c, kNumLock);
  if (num_locks.empty()) return 0;
  X11Reply<xcb_get_modifier_mapping_reply_t> reply(
      xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
  if (!reply) return 0;
  const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
  const int per_modifier = reply->keycodes_per_modifier;
  for (int mod = 0; mod < 8; ++mod)
    for (int k = 0; k < per_modifier; ++k)
      if (std::find(num_locks.begin(), num_locks.end(), codes[mod * per_modifier + k]) != num_locks.end()) return static_cast<std::uint16_t>(1u << mod);
  return 0;
}

// The XKEYBOARD extension, whose events tell a client that uses it (Qt does) of keymap changes
// instead of the core MappingNotify.
xcb_extension_t kXkbExtension = {"XKEYBOARD", 0};

}  // namespace

void X11HotKey::Grab() {
  wanted_ = true;
  if (!connection_ || !root_) return;
  GrabEveryTabKey(KeycodesOf(connection_, kTab), NumLockMask(connection_));
}

void X11HotKey::Ungrab() {
  wanted_ = false;
  ReleaseAll();
}

std::array<std::uint16_t, 4> X11HotKey::Variants() const {
  return {XCB_MOD_MASK_SHIFT, XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK, static_cast<std::uint16_t>(XCB_MOD_MASK_SHIFT | num_lock_mask_),
          static_cast<std::uint16_t>(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | num_lock_mask_)};
}

void X11HotKey::GrabEveryTabKey(const std::vector<xcb_keycode_t>& tab_keys, std::uint16_t num_lock_mask) {
  keycodes_.clear();
  tab_keys_ = tab_keys;
  num_lock_mask_ = num_lock_mask;
  const int variants = num_lock_mask_ ? 4 : 2;
  for (const xcb_keycode_t code : tab_keys) {
    xcb_void_cookie_t cookies[4];
    for (int i = 0; i < variants; ++i)
      cookies[i] = xcb_grab_key_checked(connection_, 1, root_, Variants()[i], code, XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC);
    // BadAccess: another client holds this combination. Nothing to tell anyone.
    X11Reply<xcb_generic_error_t> plain_refused(xcb_request_check(connection_, cookies[0]));
    X11DiscardErrors(connection_, std::vector<xcb_void_cookie_t>(cookies + 1, cookies + variants));
    keycodes_.push_back(code);
    // Without the plain combination this key is no hot key: the lock variants that were taken
    // are given back, or Shift+Tab with CapsLock or NumLock on would reach no program at all.
    if (plain_refused) {
      Release(code);
      keycodes_.pop_back();
    }
  }
}

void X11HotKey::Release(xcb_keycode_t code) {
  const int variants = num_lock_mask_ ? 4 : 2;
  std::vector<xcb_void_cookie_t> cookies;
  for (int i = 0; i < variants; ++i) cookies.push_back(xcb_ungrab_key_checked(connection_, code, root_, Variants()[i]));
  X11DiscardErrors(connection_, cookies);
}

void X11HotKey::ReleaseAll() {
  if (!connection_ || !root_) return;
  for (const xcb_keycode_t code : keycodes_) Release(code);
  keycodes_.clear();
}

bool X11HotKey::FollowKeyboard(const xcb_generic_event_t* event) {
  if (!event || !connection_ || !wanted_) return false;
  const int type = event->response_type & 0x7f;
  bool changed = false;
  if (type == XCB_MAPPING_NOTIFY) {
    const auto* mapping = reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
    changed = mapping->request == XCB_MAPPING_KEYBOARD || mapping->request == XCB_MAPPING_MODIFIER;
  } else if (const xcb_query_extension_reply_t* xkb = xcb_get_extension_data(connection_, &kXkbExtension);
             xkb && xkb->present && type == xkb->first_event) {
    // The second byte tells the kind of XKB event: 0 a new keyboard, 1 a changed keymap.
    changed = event->pad0 == 0 || event->pad0 == 1;
  }
  if (!changed) return false;
  // Another input device taking over the keyboard is reported the same way, at the first key
  // a program fakes for instance, with the same keys: the grabs then stay as they are, or a
  // Shift+Tab arriving while they were given back and taken again would be lost.
  std::vector<xcb_keycode_t> tab_keys = KeycodesOf(connection_, kTab);
  const std::uint16_t num_lock_mask = NumLockMask(connection_);
  if (tab_keys == tab_keys_ && num_lock_mask == num_lock_mask_) return true;
  ReleaseAll();
  GrabEveryTabKey(tab_keys, num_lock_mask);
  return true;
}

bool X11HotKey::Matches(const xcb_generic_event_t* event) const {
  if (!event || keycodes_.empty() || (event->response_type & 0x7f) != XCB_KEY_PRESS) return false;
  const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
  // Modifier bits only (the pointer buttons' bits do not matter), lock keys ignored.
  const std::uint16_t modifiers = press->state & 0xff & ~(XCB_MOD_MASK_LOCK | num_lock_mask_);
  const bool tab = std::find(keycodes_.begin(), keycodes_.end(), press->detail) != keycodes_.end();
  return tab && press->event == root_ && modifiers == XCB_MOD_MASK_SHIFT;
}
