#include "platform/x11/x11_transparent_clear.h"

#include <gtest/gtest.h>

#include "x_helpers.h"

namespace {

// The screen's 32-bit visual (Xvfb offers one with its Composite extension); 0 when none.
xcb_visualid_t ArgbVisual(xcb_connection_t* c) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem; xcb_depth_next(&depth))
    if (depth.data->depth == 32)
      for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual))
        if (visual.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) return visual.data->visual_id;
  return 0;
}

// Fills the 32-bit window with one opaque colour (0xAARRGGBB).
void FillOpaque(xcb_connection_t* c, xcb_window_t w, int width, int height, std::uint32_t argb) {
  const xcb_gcontext_t gc = xcb_generate_id(c);
  xcb_create_gc(c, gc, w, XCB_GC_FOREGROUND, &argb);
  const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)};
  xcb_poly_fill_rectangle(c, w, gc, 1, &all);
  xcb_free_gc(c, gc);
  Sync(c);
}

// The window's own 32-bit pixels, row by row.
std::vector<std::uint32_t> WindowPixels(xcb_connection_t* c, xcb_window_t w, int width, int height) {
  XcbPtr<xcb_get_image_reply_t> image(xcb_get_image_reply(
      c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, width, height, ~0u), nullptr));
  if (!image) return {};
  const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
  return std::vector<std::uint32_t>(data, data + width * height);
}

// XWayland shows a window's own pixels, so hiding ours for a snapshot writes them all with
// alpha 0; a pixel left opaque would be in the picture.
TEST(X11TransparentClear, EveryPixelOfAnArgbWindowEndsFullyTransparent) {
  Xvfb server(320, 240);
  XcbConnection connection = Connect(server);
  xcb_connection_t* c = connection.get();
  const xcb_visualid_t visual = ArgbVisual(c);
  ASSERT_NE(visual, 0u) << "the server has no 32-bit visual";
  const xcb_colormap_t colormap = xcb_generate_id(c);
  xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, Root(c), visual);
  const xcb_window_t w = xcb_generate_id(c);
  const std::uint32_t values[] = {0, 0, colormap};  // no background pixmap, border pixel, colormap
  xcb_create_window(c, 32, w, Root(c), 10, 10, 64, 48, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                    XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP, values);
  xcb_map_window(c, w);
  FillOpaque(c, w, 64, 48, 0xFF3366CCu);
  ASSERT_EQ(WindowPixels(c, w, 64, 48), std::vector<std::uint32_t>(64 * 48, 0xFF3366CCu));

  X11ClearToTransparent(c, w);
  EXPECT_EQ(WindowPixels(c, w, 64, 48), std::vector<std::uint32_t>(64 * 48, 0u));
}

}  // namespace
