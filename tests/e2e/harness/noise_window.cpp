/*
 * Paints seeded random noise into a window and keeps the same pixels as an Image to compare the
 * screen with. The constructor fills the picture, maps the window, then converts and uploads the
 * pixels, so everything is done when it returns. The window lasts as long as its connection, which
 * the destructor closes.
 */
#include "harness/noise_window.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>

namespace e2e {

NoiseWindow::NoiseWindow(const std::string& display, Rect r, unsigned seed) : picture_(r.w, r.h) {
  dpy_ = XOpenDisplay(display.c_str());
  if (!dpy_) throw std::runtime_error("cannot open display " + display);
  const int screen = DefaultScreen(dpy_);
  if (DefaultDepth(dpy_, screen) != 24) throw std::runtime_error("the noise window needs a 24-bit screen");
  std::mt19937 random(seed);
  std::uniform_int_distribution<unsigned> channel(0x10, 0x6F);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) picture_.Set(x, y, channel(random) | (channel(random) << 8) | (channel(random) << 16));

  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  attrs.background_pixmap = None;
  const Window w = XCreateWindow(dpy_, RootWindow(dpy_, screen), r.x, r.y, r.w, r.h, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixmap, &attrs);
  // Mapped before painting, because what is drawn into an unmapped window is lost.
  XMapRaised(dpy_, w);
  XSync(dpy_, False);
  XImage* image = XCreateImage(dpy_, DefaultVisual(dpy_, screen), 24, ZPixmap, 0, nullptr, r.w, r.h, 32, 0);
  if (!image) throw std::runtime_error("XCreateImage failed");
  // Must come from malloc, since XDestroyImage releases it with free.
  image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * r.h));
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const TColor c = picture_.At(x, y);
      // Swaps red and blue: the TColor 0x102030 has red 0x30 and becomes 0x302010.
      XPutPixel(image, x, y, ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    }
  const GC gc = XCreateGC(dpy_, w, 0, nullptr);
  XPutImage(dpy_, w, gc, image, 0, 0, 0, 0, r.w, r.h);
  XFreeGC(dpy_, gc);
  XDestroyImage(image);  // frees the pixels too
  XSync(dpy_, False);
}

NoiseWindow::~NoiseWindow() {
  if (dpy_) XCloseDisplay(dpy_);
}

}  // namespace e2e
