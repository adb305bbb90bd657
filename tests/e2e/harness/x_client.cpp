/*
 * Drives and observes an X screen over one Xlib connection: input goes in through XTest, and
 * pixels, windows, properties and selections are read back. Xlib buffers requests and reports
 * protocol errors late, so the input and grab methods go through XSync, after which the server has
 * handled them. RecordError, installed by the constructor, keeps the last error code in
 * g_last_error; GrabShiftTab clears that, sends its requests, syncs and then reads it.
 * PropertyChanges needs an earlier SelectPropertyEvents and gathers what it reads in changed_.
 */
#include "harness/x_client.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>

#include <functional>
#include <stdexcept>

#include "harness/wait.h"

namespace e2e {
namespace {

// Errors of the tests' own requests are expected (BadAccess of a grab, BadWindow of a
// window that went away): they are recorded, never fatal.
int g_last_error = 0;
int RecordError(Display*, XErrorEvent* e) {
  g_last_error = e->error_code;
  return 0;
}

}  // namespace

XClient::XClient(const std::string& display) {
  dpy_ = XOpenDisplay(display.c_str());
  if (!dpy_) throw std::runtime_error("cannot open display " + display);
  // Xlib's default handler ends the process on a protocol error. The handler belongs to the
  // process, not to dpy_: a later XSetErrorHandler replaces it, and g_last_error is then no longer
  // updated.
  XSetErrorHandler(RecordError);
  int ev, er, maj, min;
  if (!XTestQueryExtension(dpy_, &ev, &er, &maj, &min)) throw std::runtime_error("no XTest on " + display);
}

XClient::~XClient() {
  if (dpy_) XCloseDisplay(dpy_);
}

Window XClient::Root() const { return DefaultRootWindow(dpy_); }
// The root's size now: the connection's own numbers are the screen's at the connection's
// start, and a screen can be resized since.
int XClient::Width() const { return RootGeometry(Root()).w; }
int XClient::Height() const { return RootGeometry(Root()).h; }

// r must lie within the root: a rectangle past its edge is a BadMatch, for which XGetImage gives
// null and this throws.
Image XClient::Capture(Rect r) const {
  XImage* xi = XGetImage(dpy_, Root(), r.x, r.y, r.w, r.h, AllPlanes, ZPixmap);
  if (!xi) throw std::runtime_error("XGetImage of the root failed");
  Image img(r.w, r.h);
  // Reading whole rows directly works only for 32-bit 0xRRGGBB pixels, least significant byte
  // first; XGetPixel handles other layouts.
  const bool fast = xi->bits_per_pixel == 32 && xi->red_mask == 0xFF0000 && xi->green_mask == 0xFF00 &&
                    xi->blue_mask == 0xFF && xi->byte_order == LSBFirst;
  for (int y = 0; y < r.h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(xi->data + static_cast<size_t>(y) * xi->bytes_per_line);
    for (int x = 0; x < r.w; ++x) {
      const unsigned long p = fast ? row[x] : XGetPixel(xi, x, y);
      const TColor red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
      // The stored colour has red in the low byte: pixel 0x112233 splits into red 0x11, green
      // 0x22, blue 0x33 and is stored as 0x332211.
      img.Set(x, y, red | (green << 8) | (blue << 16));
    }
  }
  XDestroyImage(xi);
  return img;
}

void XClient::MoveTo(int x, int y) {
  // The last argument is a delay in milliseconds; CurrentTime is 0, so the event is generated at
  // once.
  XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
  XSync(dpy_, False);
}
void XClient::ButtonDown(int button) {
  XTestFakeButtonEvent(dpy_, button, True, CurrentTime);
  XSync(dpy_, False);
}
void XClient::ButtonUp(int button) {
  XTestFakeButtonEvent(dpy_, button, False, CurrentTime);
  XSync(dpy_, False);
}
void XClient::Click(int x, int y, int button) {
  MoveTo(x, y);
  ButtonDown(button);
  ButtonUp(button);
}

void XClient::KeyDown(unsigned long keysym) {
  XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, keysym), True, CurrentTime);
  XSync(dpy_, False);
}
void XClient::KeyUp(unsigned long keysym) {
  XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, keysym), False, CurrentTime);
  XSync(dpy_, False);
}
void XClient::Tap(unsigned long keysym) {
  KeyDown(keysym);
  KeyUp(keysym);
}
// Shift goes down before Tab and up after it, so that both Tab's press and its release carry
// ShiftMask.
void XClient::ShiftTab() {
  KeyDown(XK_Shift_L);
  Tap(XK_Tab);
  KeyUp(XK_Shift_L);
}

// Finds the modifier bit that NumLock is bound to, which the keymap decides. The map has eight
// rows of max_keypermod keycodes, and row m stands for bit 1 << m: NumLock in row 4 gives 0x10.
// Returns 0 when it is bound to none.
unsigned XClient::NumLockMask() const {
  unsigned mask = 0;
  XModifierKeymap* map = XGetModifierMapping(dpy_);
  const KeyCode num = XKeysymToKeycode(dpy_, XK_Num_Lock);
  // Unused slots hold keycode 0, so num must be nonzero for a match to count; otherwise a keymap
  // without NumLock would match the empty slots.
  for (int m = 0; m < 8; ++m)
    for (int k = 0; k < map->max_keypermod; ++k)
      if (num && map->modifiermap[m * map->max_keypermod + k] == num) mask |= 1u << m;
  XFreeModifiermap(map);
  return mask;
}

bool XClient::NumLockOn() const {
  XkbStateRec state;
  XkbGetState(dpy_, XkbUseCoreKbd, &state);
  const unsigned mask = NumLockMask();
  return mask && (state.locked_mods & mask);
}

// A tap toggles the lock, so it is sent only when the state differs. With NumLock bound to no
// modifier, NumLockOn stays false and SetNumLock(true) throws after its deadline.
void XClient::SetNumLock(bool on) {
  if (NumLockOn() != on) Tap(XK_Num_Lock);
  if (!WaitUntil([&] { return NumLockOn() == on; }, 2000ms))
    throw std::runtime_error("NumLock did not change");
}

bool XClient::CapsLockOn() const {
  XkbStateRec state;
  XkbGetState(dpy_, XkbUseCoreKbd, &state);
  // CapsLock has the fixed core bit LockMask, so unlike NumLock it needs no search of the modifier
  // map.
  return state.locked_mods & LockMask;
}

void XClient::SetCapsLock(bool on) {
  if (CapsLockOn() != on) Tap(XK_Caps_Lock);
  if (!WaitUntil([&] { return CapsLockOn() == on; }, 2000ms))
    throw std::runtime_error("CapsLock did not change");
}

// Walks the window tree depth first from the root, because a window manager may have put the
// client windows inside its frames.
std::vector<Window> XClient::WindowsOfPid(long pid) const {
  std::vector<Window> found;
  const Atom pid_atom = XInternAtom(dpy_, "_NET_WM_PID", False);
  std::function<void(Window)> visit = [&](Window w) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) ==
            Success &&
        data) {
      // Xlib hands over format 32 items as longs, 8 bytes wide on 64-bit Linux, so the pid is read
      // as unsigned long, not as a 32-bit integer.
      if (n == 1 && format == 32 && static_cast<long>(*reinterpret_cast<unsigned long*>(data)) == pid &&
          Viewable(w))
        found.push_back(w);
      XFree(data);
    }
    Window root_ret, parent;
    Window* children = nullptr;
    unsigned count = 0;
    // A window destroyed during the walk makes the query fail, and only its branch is skipped.
    if (XQueryTree(dpy_, w, &root_ret, &parent, &children, &count)) {
      for (unsigned i = 0; i < count; ++i) visit(children[i]);
      if (children) XFree(children);
    }
  };
  g_last_error = 0;
  visit(Root());
  XSync(dpy_, False);
  return found;
}

// Prefers the UTF-8 _NET_WM_NAME and falls back to WM_NAME through XFetchName. The length 1024
// counts 4-byte units, so at most 4096 bytes of the name are read.
std::optional<std::string> XClient::WindowName(Window w) const {
  const Atom net_name = XInternAtom(dpy_, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy_, w, net_name, 0, 1024, False, utf8, &type, &format, &n, &after, &data) ==
          Success &&
      data) {
    std::string s(reinterpret_cast<char*>(data), n);
    XFree(data);
    return s;
  }
  char* name = nullptr;
  if (XFetchName(dpy_, w, &name) && name) {
    std::string s(name);
    XFree(name);
    return s;
  }
  return std::nullopt;
}

Window XClient::Focus() const {
  Window w = None;
  int revert = 0;
  XGetInputFocus(dpy_, &w, &revert);
  return w;
}

std::vector<std::string> XClient::WindowTypes(Window w) const {
  std::vector<std::string> out;
  Atom type;
  int format;
  unsigned long n = 0, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy_, w, XInternAtom(dpy_, "_NET_WM_WINDOW_TYPE", False), 0, 16, False, XA_ATOM, &type,
                         &format, &n, &after, &data) == Success &&
      data) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < n; ++i) {
      char* name = XGetAtomName(dpy_, atoms[i]);
      if (name) {
        out.emplace_back(name);
        XFree(name);
      }
    }
    XFree(data);
  }
  return out;
}

bool XClient::Viewable(Window w) const {
  XWindowAttributes a;
  g_last_error = 0;
  if (!XGetWindowAttributes(dpy_, w, &a)) return false;
  // IsViewable also requires mapped ancestors: a mapped window inside an unmapped frame gives
  // false.
  return a.map_state == IsViewable;
}

Rect XClient::RootGeometry(Window w) const {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy_, w, &a)) return {};
  int x = 0, y = 0;
  Window child;
  // a.x and a.y are relative to the parent, which may be a frame, so the window's own origin (0,0)
  // is translated to the root instead.
  XTranslateCoordinates(dpy_, w, Root(), 0, 0, &x, &y, &child);
  return {x, y, a.width, a.height};
}

Window XClient::TopLevel(Window w) const {
  for (;;) {
    Window root_ret, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy_, w, &root_ret, &parent, &children, &count)) return w;
    if (children) XFree(children);
    // The root itself has parent 0 and is returned as it is.
    if (parent == root_ret || parent == 0) return w;
    w = parent;
  }
}

bool XClient::IsAbove(Window a, Window b) const {
  const Window ta = TopLevel(a), tb = TopLevel(b);
  Window root_ret, parent;
  Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy_, Root(), &root_ret, &parent, &children, &count)) return false;
  int ia = -1, ib = -1;  // bottom to top
  for (unsigned i = 0; i < count; ++i) {
    if (children[i] == ta) ia = static_cast<int>(i);
    if (children[i] == tb) ib = static_cast<int>(i);
  }
  if (children) XFree(children);
  // An index stays -1 when that top-level is not a child of the root, which gives false. Two
  // windows under one top-level have equal indices and give false both ways round.
  return ia >= 0 && ib >= 0 && ia > ib;
}

namespace {
std::optional<ShapeRects> Shape(Display* dpy, Window w, int kind) {
  int count = 0, ordering = 0;
  XRectangle* rects = XShapeGetRectangles(dpy, w, kind, &count, &ordering);
  ShapeRects out;
  for (int i = 0; i < count; ++i) out.push_back({rects[i].x, rects[i].y, rects[i].width, rects[i].height});
  if (rects) XFree(rects);
  return out;
}
}  // namespace

std::optional<ShapeRects> XClient::BoundingShape(Window w) const {
  Bool bounding = False, clip = False;
  int xb, yb, xc, yc;
  unsigned wb, hb, wc, hc;
  XShapeQueryExtents(dpy_, w, &bounding, &xb, &yb, &wb, &hb, &clip, &xc, &yc, &wc, &hc);
  // Keeps an unshaped window (nullopt) apart from one shaped to an empty region (an empty list).
  if (!bounding) return std::nullopt;
  return Shape(dpy_, w, ShapeBounding);
}

std::optional<ShapeRects> XClient::InputShape(Window w) const { return Shape(dpy_, w, ShapeInput); }

bool XClient::GrabShiftTab() {
  const KeyCode tab = XKeysymToKeycode(dpy_, XK_Tab);
  const unsigned num = NumLockMask();
  g_last_error = 0;
  // A passive grab matches the modifier state exactly, so each lock combination needs its own.
  // With NumLock at 0x10 the masks are 0x01, 0x03, 0x11 and 0x13; with num 0 the first two are
  // merely repeated.
  for (unsigned locks : {0u, static_cast<unsigned>(LockMask), num, num | LockMask})
    XGrabKey(dpy_, tab, ShiftMask | locks, Root(), False, GrabModeAsync, GrabModeAsync);
  // XGrabKey has no reply: the sync lets a BadAccess reach RecordError before g_last_error is
  // read.
  XSync(dpy_, False);
  const bool ok = g_last_error == 0;
  // Another client may hold only some of the variants, so those granted here are given back.
  if (!ok) UngrabShiftTab();
  return ok;
}

void XClient::UngrabShiftTab() {
  const KeyCode tab = XKeysymToKeycode(dpy_, XK_Tab);
  const unsigned num = NumLockMask();
  for (unsigned locks : {0u, static_cast<unsigned>(LockMask), num, num | LockMask})
    XUngrabKey(dpy_, tab, ShiftMask | locks, Root());
  XSync(dpy_, False);
  g_last_error = 0;
}

void XClient::SelectPropertyEvents(Window w) {
  XSelectInput(dpy_, w, PropertyChangeMask);
  XSync(dpy_, False);
}

// Counts from the first selection on, not from the last call: changed_ is never emptied, so
// callers compare two readings. With A, B, A read, asking for A gives 2, and 2 again if nothing
// more came. Atoms are kept without their window, so changes of several selected windows add up.
long XClient::PropertyChanges(const std::string& atom) {
  XSync(dpy_, False);
  while (XPending(dpy_)) {
    XEvent e;
    XNextEvent(dpy_, &e);
    if (e.type == PropertyNotify) changed_.push_back(e.xproperty.atom);
  }
  const Atom a = XInternAtom(dpy_, atom.c_str(), False);
  long n = 0;
  for (Atom c : changed_) n += c == a;
  return n;
}

bool XClient::HasProperty(Window w, const std::string& atom) const {
  Atom type = None;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  XGetWindowProperty(dpy_, w, XInternAtom(dpy_, atom.c_str(), False), 0, 1, False, AnyPropertyType, &type,
                     &format, &n, &after, &data);
  if (data) XFree(data);
  // type keeps its initial None when the property is missing or the request fails, so a vanished
  // window gives false.
  return type != None;
}

bool XClient::CompositorRunning() const {
  const Atom sel = XInternAtom(dpy_, "_NET_WM_CM_S0", False);
  return XGetSelectionOwner(dpy_, sel) != None;
}

Window XClient::SelectionOwner(const std::string& selection) const {
  return XGetSelectionOwner(dpy_, XInternAtom(dpy_, selection.c_str(), False));
}

}  // namespace e2e
