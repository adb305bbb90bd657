// A stand-in for the desktop beneath the program: a window painted with one of the
// known patterns that writes down every button press it receives.
//
//   desktop_fixture --rect X,Y,W,H --pattern N --state FILE --clicks FILE [--managed] [--server-repaints]
//   desktop_fixture --demo      a calm sample desktop for demonstrations (pattern 0)
//
// The window is of the desktop type (kept beneath everything by a window manager),
// or with --managed an ordinary window. With --server-repaints the pattern is the window's
// background, which the server paints wherever the window is exposed, at once: a desktop that
// never lags behind, whatever its size and the machine's load. After every paint
// that has reached the server it writes "pattern N" to the state file. SIGUSR1 makes it
// read a new pattern number from "<state file>.next" and repaint. Each press is appended
// to the clicks file as "BUTTON X Y" in root coordinates.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "harness/fixture_pattern.h"

namespace {

int g_wake[2] = {-1, -1};
void OnSignal(int sig) {
  const char c = sig == SIGUSR1 ? 'u' : 'q';
  (void)!write(g_wake[1], &c, 1);
}

void WriteAtomically(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << text;
  }
  std::rename(tmp.c_str(), path.c_str());
}

// Pattern 0: a sample desktop, a blue-grey gradient with three plain program windows.
TColor DemoPixel(int x, int y, int width, int height) {
  struct Box {
    int x, y, w, h;
    TColor face;
  };
  const Box boxes[] = {{width / 12, height / 8, width / 3, height / 2, 0xF4F1EE},
                       {width / 2, height / 5, width * 2 / 5, height / 3, 0xE8F4FA},
                       {width / 3, height * 3 / 5, width / 2, height / 4, 0xEEF8EE}};
  for (int i = 2; i >= 0; --i) {
    const Box& b = boxes[i];
    if (x < b.x || y < b.y || x >= b.x + b.w || y >= b.y + b.h) continue;
    if (x == b.x || y == b.y || x == b.x + b.w - 1 || y == b.y + b.h - 1) return 0x505050;
    if (y < b.y + 22) return 0x805838;  // title bar
    return (y - b.y) % 24 == 12 && x > b.x + 16 && x < b.x + b.w * 2 / 3 ? 0xB0B0B0 : b.face;
  }
  const unsigned t = static_cast<unsigned>(y * 80 / std::max(1, height));
  return (0x30 + t / 3) | ((0x50 + t / 2) << 8) | ((0x70 + t) << 16);
}

// background: with --server-repaints, the window's background pixmap (None until the first
// paint), else nullptr.
void Paint(Display* dpy, Window w, GC gc, int pattern, int x0, int y0, int width, int height, Pixmap* background) {
  const int screen = DefaultScreen(dpy);
  XImage* img = XCreateImage(dpy, DefaultVisual(dpy, screen), DefaultDepth(dpy, screen), ZPixmap, 0, nullptr,
                             width, height, 32, 0);
  img->data = static_cast<char*>(std::malloc(static_cast<size_t>(img->bytes_per_line) * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const TColor c = pattern == 0 ? DemoPixel(x0 + x, y0 + y, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen))
                                    : e2e::FixturePattern(pattern, x0 + x, y0 + y);
      const unsigned long rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
      XPutPixel(img, x, y, rgb);
    }
  if (background) {
    if (*background == None) *background = XCreatePixmap(dpy, w, width, height, DefaultDepth(dpy, screen));
    XPutImage(dpy, *background, gc, img, 0, 0, 0, 0, width, height);
    XSetWindowBackgroundPixmap(dpy, w, *background);
    XClearWindow(dpy, w);
  } else {
    XPutImage(dpy, w, gc, img, 0, 0, 0, 0, width, height);
  }
  XDestroyImage(img);
  XSync(dpy, False);
}

}  // namespace

int main(int argc, char** argv) {
  int x = 0, y = 0, width = 0, height = 0, pattern = 1;
  bool managed = false, server_repaints = false;
  std::string state_path, clicks_path;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--rect" && i + 1 < argc) std::sscanf(argv[++i], "%d,%d,%d,%d", &x, &y, &width, &height);
    else if (a == "--pattern" && i + 1 < argc) pattern = std::atoi(argv[++i]);
    else if (a == "--state" && i + 1 < argc) state_path = argv[++i];
    else if (a == "--clicks" && i + 1 < argc) clicks_path = argv[++i];
    else if (a == "--managed") managed = true;
    else if (a == "--server-repaints") server_repaints = true;
    else if (a == "--demo") pattern = 0;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "desktop_fixture: no display\n");
    return 1;
  }
  const int screen = DefaultScreen(dpy);
  if (width <= 0) width = DisplayWidth(dpy, screen);
  if (height <= 0) height = DisplayHeight(dpy, screen);

  XSetWindowAttributes attrs{};
  attrs.event_mask = ExposureMask | ButtonPressMask | StructureNotifyMask;
  attrs.background_pixmap = None;
  const Window w = XCreateWindow(dpy, RootWindow(dpy, screen), x, y, width, height, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWEventMask | CWBackPixmap,
                                 &attrs);
  XStoreName(dpy, w, managed ? "fixture-window" : "fixture-desktop");
  XSizeHints hints{};
  hints.flags = USPosition | USSize | PPosition | PSize;
  hints.x = x, hints.y = y, hints.width = width, hints.height = height;
  XSetWMNormalHints(dpy, w, &hints);
  const Atom type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
  const Atom kind = XInternAtom(dpy, managed ? "_NET_WM_WINDOW_TYPE_NORMAL" : "_NET_WM_WINDOW_TYPE_DESKTOP", False);
  XChangeProperty(dpy, w, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&kind), 1);
  const long pid = getpid();
  XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  const GC gc = XCreateGC(dpy, w, 0, nullptr);
  XMapWindow(dpy, w);

  if (pipe(g_wake) != 0) return 1;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGUSR1, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  FILE* clicks = clicks_path.empty() ? nullptr : std::fopen(clicks_path.c_str(), "a");
  bool mapped = false;
  Pixmap background = None;
  Pixmap* own_background = server_repaints ? &background : nullptr;
  for (;;) {
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == MapNotify) mapped = true;
      if ((e.type == Expose && e.xexpose.count == 0) || e.type == MapNotify) {
        // A background the server paints has shown the pattern already.
        if (background == None) Paint(dpy, w, gc, pattern, x, y, width, height, own_background);
        if (mapped && !state_path.empty()) WriteAtomically(state_path, "pattern " + std::to_string(pattern) + "\n");
      } else if (e.type == ButtonPress && clicks) {
        std::fprintf(clicks, "%u %d %d\n", e.xbutton.button, e.xbutton.x_root, e.xbutton.y_root);
        std::fflush(clicks);
      }
    }
    pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {g_wake[0], POLLIN, 0}};
    // A window manager that is still starting may drop the map request: ask again.
    const int ready = poll(fds, 2, mapped ? -1 : 100);
    if (ready == 0 && !mapped) {
      XMapWindow(dpy, w);
      XFlush(dpy);
    }
    if (ready <= 0) continue;  // < 0: interrupted by a signal, which the pipe has
    if (fds[1].revents & POLLIN) {
      char c = 0;
      if (read(g_wake[0], &c, 1) == 1) {
        if (c == 'q') break;
        std::ifstream next(state_path + ".next");
        next >> pattern;
        Paint(dpy, w, gc, pattern, x, y, width, height, own_background);
        WriteAtomically(state_path, "pattern " + std::to_string(pattern) + "\n");
      }
    }
  }
  if (clicks) std::fclose(clicks);
  XCloseDisplay(dpy);
  return 0;
}
