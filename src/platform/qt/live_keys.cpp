#include "platform/qt/live_keys.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "platform/qt/x11_connection.h"

namespace {

constexpr xcb_keysym_t kShiftL = 0xffe1, kShiftR = 0xffe2, kControlL = 0xffe3, kControlR = 0xffe4;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

bool AnyDown(const xcb_query_keymap_reply_t& keymap, xcb_key_symbols_t* symbols,
             std::array<xcb_keysym_t, 2> keysyms) {
  for (const xcb_keysym_t sym : keysyms) {
    std::unique_ptr<xcb_keycode_t, FreeDeleter> codes(xcb_key_symbols_get_keycode(symbols, sym));
    if (!codes) continue;
    for (const xcb_keycode_t* code = codes.get(); *code != XCB_NO_SYMBOL; ++code)
      if (keymap.keys[*code / 8] & (1u << (*code % 8))) return true;
  }
  return false;
}

}  // namespace

bool LiveKeyDown(TKey key) {
  xcb_connection_t* c = X11Connection();
  if (!c || xcb_connection_has_error(c)) return false;
  std::unique_ptr<xcb_query_keymap_reply_t, FreeDeleter> keymap(
      xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
  if (!keymap) return false;
  // The keyboard mapping is fetched once per connection (it is asked at every pointer move).
  static xcb_connection_t* symbols_connection = nullptr;
  static std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(nullptr, &xcb_key_symbols_free);
  if (!symbols || symbols_connection != c) {
    symbols.reset(xcb_key_symbols_alloc(c));
    symbols_connection = c;
  }
  if (!symbols) return false;
  return key == TKey::Shift ? AnyDown(*keymap, symbols.get(), {kShiftL, kShiftR})
                            : AnyDown(*keymap, symbols.get(), {kControlL, kControlR});
}
