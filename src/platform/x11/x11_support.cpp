/*
 * Finds out whether the server offers the SHAPE extension, and waits for checked requests one by
 * one, freeing any error they return.
 */
#include "platform/x11/x11_support.h"

#include <xcb/shape.h>

bool X11HasShapeExtension(xcb_connection_t* c) {
  if (!c || xcb_connection_has_error(c)) return false;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shape_id);
  return ext && ext->present;
}

void X11DiscardErrors(xcb_connection_t* c, const std::vector<xcb_void_cookie_t>& cookies) {
  for (const xcb_void_cookie_t& cookie : cookies) X11Reply<xcb_generic_error_t>(xcb_request_check(c, cookie));
}
