#include "harness/selection_read.h"

#include <X11/Xatom.h>

#include <cstdint>
#include <stdexcept>

#include "harness/wait.h"

namespace e2e {

SelectionRead::SelectionRead(const std::string& display, const std::string& selection, const std::string& target) {
  dpy_ = XOpenDisplay(display.c_str());
  if (!dpy_) throw std::runtime_error("cannot open display " + display);
  const Window root = DefaultRootWindow(dpy_);
  XSetWindowAttributes attrs{};
  attrs.event_mask = PropertyChangeMask;
  window_ = XCreateWindow(dpy_, root, 0, 0, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent, CWEventMask, &attrs);
  selection_ = XInternAtom(dpy_, selection.c_str(), False);
  target_ = XInternAtom(dpy_, target.c_str(), False);
  property_ = XInternAtom(dpy_, "LUMI_E2E_PASTE", False);
  incr_ = XInternAtom(dpy_, "INCR", False);
  XSync(dpy_, False);
}

SelectionRead::~SelectionRead() {
  if (dpy_) XCloseDisplay(dpy_);
}

bool SelectionRead::WaitEvent(int type, std::chrono::milliseconds timeout, XEvent* out) {
  return WaitUntil(
      [&] {
        while (XCheckTypedWindowEvent(dpy_, window_, type, out)) {
          if (type != PropertyNotify) return true;
          // Only a new value of our property counts: our own deletions notify too.
          if (out->xproperty.atom == property_ && out->xproperty.state == PropertyNewValue) return true;
        }
        return false;
      },
      timeout, std::chrono::milliseconds(5));
}

bool SelectionRead::TakeProperty(Atom* type, std::string* bytes) {
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // The whole property in one reply, deleted with it: for INCR that asks for the next chunk.
  if (XGetWindowProperty(dpy_, window_, property_, 0, 0x1fffffff, True, AnyPropertyType, type, &format, &items,
                         &after, &data) != Success) {
    if (data) XFree(data);
    return false;
  }
  const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
  if (format == 32) {
    // Xlib hands 32-bit items as longs: the bytes on the wire are their low 32 bits.
    const long* values = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < items; ++i) {
      const std::uint32_t v = static_cast<std::uint32_t>(values[i]);
      bytes->append(reinterpret_cast<const char*>(&v), 4);
    }
  } else if (data && unit > 0) {
    bytes->append(reinterpret_cast<const char*>(data), items * unit);
  }
  if (data) XFree(data);
  XFlush(dpy_);
  return *type != None;
}

SelectionRead::Answer SelectionRead::Request(std::chrono::milliseconds timeout) {
  XConvertSelection(dpy_, selection_, target_, property_, window_, CurrentTime);
  XFlush(dpy_);
  XEvent e;
  if (!WaitEvent(SelectionNotify, timeout, &e)) return Answer::kNone;
  if (e.xselection.property == None) return Answer::kRefused;
  // What the owner wrote before its answer is read below: its notices are stale.
  XEvent stale;
  while (XCheckTypedWindowEvent(dpy_, window_, PropertyNotify, &stale)) {
  }
  Atom type = None;
  std::string bytes;
  if (!TakeProperty(&type, &bytes)) return Answer::kRefused;
  if (type == incr_) {
    // Deleting the INCR property (done by TakeProperty) starts the transfer.
    incremental_ = true;
    if (bytes.size() >= 4) {
      std::uint32_t size = 0;
      for (int i = 3; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(bytes[i]);
      announced_ = size;
    }
    return Answer::kIncremental;
  }
  data_ = bytes;
  complete_ = ended_ = true;
  return Answer::kWhole;
}

bool SelectionRead::NextChunk(std::chrono::milliseconds timeout) {
  if (!incremental_ || ended_) return false;
  XEvent e;
  if (!WaitEvent(PropertyNotify, timeout, &e)) {
    ended_ = true;  // the owner gave up, or went: the data stays a fragment
    return false;
  }
  Atom type = None;
  std::string bytes;
  if (!TakeProperty(&type, &bytes)) {
    ended_ = true;
    return false;
  }
  if (bytes.empty()) {
    complete_ = ended_ = true;
    return false;
  }
  data_ += bytes;
  ++chunks_;
  return true;
}

bool PngOutlineWhole(const std::string& b) {
  static const char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (b.size() < 8 || b.compare(0, 8, kSignature, 8) != 0) return false;
  size_t at = 8;
  while (at + 12 <= b.size()) {
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length = (length << 8) | static_cast<unsigned char>(b[at + i]);
    const std::string type = b.substr(at + 4, 4);
    const size_t end = at + 12 + static_cast<size_t>(length);
    if (end > b.size()) return false;
    if (type == "IEND") return end == b.size();
    at = end;
  }
  return false;
}

}  // namespace e2e
