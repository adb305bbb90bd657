/*
 * Drives an X server through plain xcb: opens connections, creates and fills windows, reads the
 * screen back, fakes input and waits for events. The drawing and input helpers end with a round
 * trip, so the server has handled their requests when they return and another connection may rely
 * on that. Colours swap red and blue on the way in and out. Waits are bounded by deadlines, and
 * failed queries yield a marker value, an empty list or nullptr, whereas a failed connection
 * throws.
 */
#include "x_helpers.h"

#include <poll.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

XcbConnection Connect(const Xvfb& server) {
  XcbConnection c(xcb_connect(server.Display().c_str(), nullptr));
  // xcb_connect returns an object even on failure, so the error flag has to be asked. On the
  // throw, c still disconnects it.
  if (xcb_connection_has_error(c.get())) throw std::runtime_error("cannot connect to " + server.Display());
  return c;
}

xcb_window_t Root(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

namespace {

// TColor ($00BBGGRR) to the server's 24-bit TrueColor pixel ($00RRGGBB).
std::uint32_t ServerPixel(TColor color) {
  // Swaps the outer bytes and keeps green: 0x0000FF becomes 0xFF0000, and 0x00FF00 stays as it is.
  return ((color & 0xff) << 16) | (color & 0xff00) | ((color >> 16) & 0xff);
}

}  // namespace

xcb_window_t MapWindow(xcb_connection_t* c, int x, int y, int w, int h, TColor background, std::uint32_t event_mask,
                       bool override_redirect) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  const bool none = background == kNoBackground;
  // The values must follow the order of the mask bits, lowest first. Back pixmap and back pixel
  // both come before override-redirect, so the first slot serves whichever of the two is chosen.
  const std::uint32_t values[] = {none ? std::uint32_t{XCB_BACK_PIXMAP_NONE} : ServerPixel(background),
                                  override_redirect ? 1u : 0u, event_mask};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<std::int16_t>(x),
                    static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    (none ? XCB_CW_BACK_PIXMAP : XCB_CW_BACK_PIXEL) | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                    values);
  xcb_map_window(c, window);
  Sync(c);
  return window;
}

void PutPixels(xcb_connection_t* c, xcb_window_t w, const std::vector<TPixel>& pixels, int width, int height) {
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, w, 0, nullptr);
  std::vector<std::uint32_t> data(pixels.size());
  for (std::size_t i = 0; i < pixels.size(); ++i) data[i] = ServerPixel(ToColor(pixels[i]));
  // Splits the image into bands of at most 16000 pixels, or 64000 bytes, to stay below the
  // server's request limit; a wider image goes row by row. At width 320 a band is 50 rows, so 240
  // rows go as four bands of 50 and one of 40. The width must be at least 1.
  const int rows_per_request = std::max(1, 16000 / width);
  for (int top = 0; top < height; top += rows_per_request) {
    const int rows = std::min(rows_per_request, height - top);
    xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, gc, static_cast<std::uint16_t>(width),
                  static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(top), 0, 24,
                  static_cast<std::uint32_t>(4 * width * rows),
                  reinterpret_cast<const std::uint8_t*>(data.data() + static_cast<std::size_t>(top) * width));
  }
  xcb_free_gc(c, gc);
  Sync(c);
}

TColor RootPixel(xcb_connection_t* c, int x, int y) {
  XcbPtr<xcb_get_image_reply_t> image(xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, Root(c), static_cast<std::int16_t>(x),
                       static_cast<std::int16_t>(y), 1, 1, ~0u),
      nullptr));
  // No 24-bit colour has this value, so a failed read, such as a point off the screen, matches no
  // expected colour.
  if (!image) return 0xFFFFFFFFu;
  std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
  return ((p & 0xff) << 16) | (p & 0xff00) | ((p >> 16) & 0xff);
}

std::vector<TColor> RootArea(xcb_connection_t* c, int x, int y, int w, int h) {
  XcbPtr<xcb_get_image_reply_t> image(xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, Root(c), static_cast<std::int16_t>(x),
                       static_cast<std::int16_t>(y), static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), ~0u),
      nullptr));
  std::vector<TColor> out;
  if (!image) return out;
  const auto* p = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
  // The same red and blue swap as for a single pixel; the pixel at column i and row j ends up at
  // index j * w + i.
  for (int i = 0; i < w * h; ++i) out.push_back(((p[i] & 0xff) << 16) | (p[i] & 0xff00) | ((p[i] >> 16) & 0xff));
  return out;
}

// Any request with a reply would do: the server handles one connection's requests in order, so the
// reply proves that the earlier ones are done. It says nothing about requests of other
// connections.
void Sync(xcb_connection_t* c) {
  XcbPtr<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

xcb_keycode_t Keycode(xcb_connection_t* c, xcb_keysym_t sym) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  // Both ends count: keycodes 8 to 255 make 248.
  const int count = setup->max_keycode - setup->min_keycode + 1;
  XcbPtr<xcb_get_keyboard_mapping_reply_t> reply(
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr));
  if (!reply || reply->keysyms_per_keycode == 0) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
  // The table holds keysyms_per_keycode entries for each keycode in turn. With a lowest keycode of
  // 8 and 7 entries each, index 100 belongs to keycode 8 + 100 / 7 = 22.
  for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(reply.get()); ++i)
    if (syms[i] == sym) return static_cast<xcb_keycode_t>(setup->min_keycode + i / reply->keysyms_per_keycode);
  return 0;
}

void FakeKey(xcb_connection_t* c, xcb_keycode_t key, bool press) {
  xcb_test_fake_input(c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  Sync(c);
}

void FakeTap(xcb_connection_t* c, xcb_keycode_t key) {
  FakeKey(c, key, true);
  // Without the release the server would go on treating the key as held down.
  FakeKey(c, key, false);
}

void FakeClick(xcb_connection_t* c, int x, int y) {
  // The pointer moves first, because the button events go to wherever it is then.
  xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, Root(c), static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 0);
  xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  Sync(c);
}

// Events that do not match are taken off the queue and dropped, so a caller waiting for two events
// must ask for them in their order of arrival.
XcbPtr<xcb_generic_event_t> WaitForEvent(xcb_connection_t* c,
                                         const std::function<bool(const xcb_generic_event_t*)>& wanted,
                                         int deadline_ms) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(deadline_ms);
  for (;;) {
    // The queue is emptied before sleeping: events that xcb has already read no longer make the
    // socket readable, and poll would miss them.
    while (XcbPtr<xcb_generic_event_t> e{xcb_poll_for_event(c)})
      if (wanted(e.get())) return e;
    // Worked out afresh each round, so that unrelated events do not extend the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || xcb_connection_has_error(c)) return nullptr;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left));
  }
}

// The 50 ms start again after each event, so collecting ends at the first gap of that length. X
// errors are collected too, and the round trip brings in those of earlier requests.
std::vector<XcbPtr<xcb_generic_event_t>> DrainEvents(xcb_connection_t* c) {
  Sync(c);
  std::vector<XcbPtr<xcb_generic_event_t>> events;
  while (auto e = WaitForEvent(c, [](const xcb_generic_event_t*) { return true; }, 50)) events.push_back(std::move(e));
  return events;
}

xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
  XcbPtr<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr));
  return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool WaitForWindowManager(xcb_connection_t* c, int deadline_ms) {
  // Interning creates the atom if need be, so it can be fetched once, even before the manager has
  // started.
  const xcb_atom_t check = Intern(c, "_NET_SUPPORTING_WM_CHECK");
  return WaitUntil(
      [&] {
        XcbPtr<xcb_get_property_reply_t> r(
            xcb_get_property_reply(c, xcb_get_property(c, 0, Root(c), check, XCB_ATOM_WINDOW, 0, 1), nullptr));
        return r && xcb_get_property_value_length(r.get()) == 4;
      },
      std::chrono::milliseconds(deadline_ms));
}

xcb_window_t MapManagedWindow(xcb_connection_t* c, int x, int y, int w, int h, std::uint32_t event_mask) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, std::int16_t(x), std::int16_t(y),
                    std::uint16_t(w), std::uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_EVENT_MASK, &event_mask);
  const std::uint32_t no_decorations[5] = {2, 0, 0, 0, 0};
  const xcb_atom_t motif = Intern(c, "_MOTIF_WM_HINTS");
  // Set before the map request, as that is when a manager decides on the frame.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, motif, motif, 32, 5, no_decorations);
  // A map request that arrives while the manager is still starting up is dropped: ask again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    xcb_map_window(c, window);
    Sync(c);
    if (WaitUntil(
            [&] {
              XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
              // Being framed means having a parent other than the root. Without a manager the
              // window is mapped directly and stays a child of the root, so all five attempts time
              // out and the result is 0.
              return tree && tree->parent != tree->root;
            },
            std::chrono::milliseconds(1000)))
      return window;
  }
  return 0;
}
