/*
 * Tells whether Shift or Ctrl is held by asking the server for its 256-bit keymap on each call and
 * testing the bits of the keycodes that carry those keysyms. X11KeyDown fetches the bitmap,
 * KeyCodesOf supplies the keycodes from a static cache, and AnyDown joins the two.
 */
#include "platform/x11/x11_live_keys.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <memory>
#include <vector>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_support.h"

namespace {

constexpr xcb_keysym_t kShiftL = 0xffe1, kShiftR = 0xffe2, kControlL = 0xffe3, kControlR = 0xffe4;

// The keycodes of both keys of each kind. Looking them up walks the whole keyboard mapping,
// so it is done once per connection.
struct KeyCodes {
  xcb_connection_t* connection = nullptr;
  std::vector<xcb_keycode_t> shift, ctrl;
};

std::vector<xcb_keycode_t> CodesOf(xcb_key_symbols_t* symbols, std::initializer_list<xcb_keysym_t> keysyms) {
  std::vector<xcb_keycode_t> out;
  for (const xcb_keysym_t sym : keysyms) {
    X11Reply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, sym));
    // A keysym that no key carries adds nothing, so a keyboard with one Ctrl key still works.
    if (!codes) continue;
    for (const xcb_keycode_t* code = codes.get(); *code != XCB_NO_SYMBOL; ++code) out.push_back(*code);
  }
  return out;
}

const KeyCodes* KeyCodesOf(xcb_connection_t* c) {
  static KeyCodes codes;
  if (codes.connection != c) {
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(xcb_key_symbols_alloc(c),
                                                                                  &xcb_key_symbols_free);
    if (!symbols) return nullptr;
    codes.shift = CodesOf(symbols.get(), {kShiftL, kShiftR});
    codes.ctrl = CodesOf(symbols.get(), {kControlL, kControlR});
    // Set last: when the symbols cannot be allocated the cache stays unmatched and the next call
    // tries again.
    codes.connection = c;
  }
  return &codes;
}

bool AnyDown(const xcb_query_keymap_reply_t& keymap, const std::vector<xcb_keycode_t>& codes) {
  // One bit per keycode, lowest bit first: keycode 50 is bit 2 of byte 6.
  for (const xcb_keycode_t code : codes)
    if (keymap.keys[code / 8] & (1u << (code % 8))) return true;
  return false;
}

}  // namespace

bool X11KeyDown(TKey key) {
  xcb_connection_t* c = X11Connection();
  if (!c || xcb_connection_has_error(c)) return false;
  X11Reply<xcb_query_keymap_reply_t> keymap(
      xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
  if (!keymap) return false;
  const KeyCodes* codes = KeyCodesOf(c);
  if (!codes) return false;
  // Any key other than Shift is answered as Ctrl.
  return AnyDown(*keymap, key == TKey::Shift ? codes->shift : codes->ctrl);
}
