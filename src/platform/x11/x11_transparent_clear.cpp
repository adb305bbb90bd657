#include "platform/x11/x11_transparent_clear.h"

#include <vector>

#include "platform/x11/x11_support.h"

void X11ClearToTransparent(xcb_connection_t* c, xcb_window_t window) {
  if (!c || !window || xcb_connection_has_error(c)) return;
  // Pixel 0 of a 32-bit visual is transparent black; the clear paints the background.
  const std::uint32_t transparent = 0, none = XCB_BACK_PIXMAP_NONE;
  const std::vector<xcb_void_cookie_t> cookies = {
      xcb_change_window_attributes_checked(c, window, XCB_CW_BACK_PIXEL, &transparent),
      xcb_clear_area_checked(c, 0, window, 0, 0, 0, 0),
      xcb_change_window_attributes_checked(c, window, XCB_CW_BACK_PIXMAP, &none),
  };
  X11DiscardErrors(c, cookies);
}
