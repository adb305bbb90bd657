#include "platform/x11/x11_capture.h"

#include <poll.h>
#include <xcb/damage.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_pixel_format.h"
#include "platform/x11/x11_shm_strips.h"
#include "platform/x11/x11_support.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kQuietPeriod{30};
constexpr milliseconds kLongestWait{200};
// The screen is read in strips whose replies stay below the C library's threshold for
// mapping fresh memory: each reply then reuses memory already touched instead of paying a
// page fault per 4 KB, which made the first screenful cost several times the later ones.
// A few requests are kept in flight so that the strips' round trips overlap.
constexpr std::size_t kBytesPerRequest = 120u << 10;
constexpr std::size_t kRequestsInFlight = 8;
// Through shared memory each strip costs the server one copy and us one read, with no socket
// in between. Small strips: their pages are touched once and stay cheap for later captures.
constexpr std::size_t kSharedStripBytes = 256u << 10;

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("Screen capture: " + what); }

std::string ErrorText(const xcb_generic_error_t* e) {
  return "X error " + std::to_string(e->error_code) + " (request " + std::to_string(e->major_code) + ")";
}

const xcb_screen_t* ScreenOf(xcb_connection_t* c, xcb_window_t root) {
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
    if (it.data->root == root) return it.data;
  return nullptr;
}

// The root window's size at this moment. The connection's setup keeps the size the screen had
// when the connection was made; a screen resized since (RandR) tells its new size only here.
struct RootSize {
  int width = 0, height = 0;
};
RootSize RootSizeNow(xcb_connection_t* c, xcb_window_t root, const xcb_screen_t& screen) {
  const X11Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
  if (!geometry) return {screen.width_in_pixels, screen.height_in_pixels};
  return {geometry->width, geometry->height};
}

// Returns when the root has had no damage for kQuietPeriod, or after kLongestWait.
void WaitUntilQuiet(xcb_connection_t* c, xcb_window_t root) {
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
  const Clock::time_point start = Clock::now();
  if (!ext || !ext->present) {
    // No way to watch the repaints: give the windows beneath a fixed time instead.
    poll(nullptr, 0, static_cast<int>(kQuietPeriod.count() * 2));
    return;
  }
  X11Reply<xcb_damage_query_version_reply_t> version(
      xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
  const std::uint8_t damage_notify = ext->first_event + XCB_DAMAGE_NOTIFY;
  const xcb_damage_damage_t damage = xcb_generate_id(c);
  X11Reply<xcb_generic_error_t> error(xcb_request_check(
      c, xcb_damage_create_checked(c, damage, root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES)));
  if (!version || error) {
    poll(nullptr, 0, static_cast<int>(kQuietPeriod.count() * 2));
    return;
  }
  Clock::time_point last_damage = start;
  for (;;) {
    while (X11Reply<xcb_generic_event_t> event{xcb_poll_for_event(c)})
      if ((event->response_type & 0x7f) == damage_notify) last_damage = Clock::now();
    const Clock::time_point now = Clock::now();
    const Clock::time_point until = std::min(last_damage + kQuietPeriod, start + kLongestWait);
    if (now >= until || xcb_connection_has_error(c)) break;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    const auto left = std::chrono::duration_cast<milliseconds>(until - now).count() + 1;
    poll(&fd, 1, static_cast<int>(left));
  }
  xcb_damage_destroy(c, damage);
  xcb_flush(c);
}

// A connection of our own, so that waiting for damage never reads events meant for Qt, with
// the shared strips that serve all its captures.
struct PrivateLink {
  xcb_connection_t* connection = nullptr;
  std::unique_ptr<X11ShmStrips> strips;
  int strip_width = 0;  // the screen width the strips were sized for
  // The screen's pixel format was found unreadable and said so: the format is the server's for
  // its whole life, so later captures leave their picture as it is instead of failing again.
  bool format_refused = false;
};

PrivateLink& Private() {
  static PrivateLink link;
  if (link.connection && xcb_connection_has_error(link.connection)) {
    link.strips.reset();
    xcb_disconnect(link.connection);
    link.connection = nullptr;
  }
  if (!link.connection) {
    const std::string name = X11DisplayName();
    xcb_connection_t* c = xcb_connect(name.empty() ? nullptr : name.c_str(), nullptr);
    if (xcb_connection_has_error(c)) {
      xcb_disconnect(c);
      Fail("cannot connect to the X display \"" + name + "\"");
    }
    xcb_prefetch_extension_data(c, &xcb_damage_id);
    xcb_prefetch_extension_data(c, &xcb_shm_id);
    link.connection = c;
  }
  return link;
}

// Reads rows [0, height) of the root through the shared strips, two in turn: the server fills
// one while the other is converted. False, with nothing thrown, when a request through them
// failed; the strips are then disabled.
bool CaptureShared(xcb_connection_t* c, xcb_window_t root, TBitmap& dest, const X11PixelConverter& converter,
                   X11ShmStrips& strips) {
  const int width = dest.Width(), height = dest.Height();
  const std::size_t stride = converter.RowBytes(width);
  const int rows_per_strip = static_cast<int>(std::min<std::size_t>(strips.Bytes() / stride, 0x7fff));
  if (rows_per_strip < 1) return false;
  const int count = (height + rows_per_strip - 1) / rows_per_strip;
  xcb_shm_get_image_cookie_t cookies[X11ShmStrips::kCount];
  bool pending[X11ShmStrips::kCount] = {};
  auto ask = [&](int strip) {
    const int slot = strip % X11ShmStrips::kCount;
    const int top = strip * rows_per_strip, rows = std::min(rows_per_strip, height - top);
    cookies[slot] = xcb_shm_get_image(c, root, 0, static_cast<std::int16_t>(top), static_cast<std::uint16_t>(width),
                                      static_cast<std::uint16_t>(rows), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP,
                                      strips.Segment(slot), 0);
    pending[slot] = true;
  };
  auto give_up = [&] {
    for (int i = 0; i < X11ShmStrips::kCount; ++i)
      if (pending[i]) xcb_discard_reply(c, cookies[i].sequence);
    strips.Disable();
    return false;
  };
  for (int strip = 0; strip < std::min(count, X11ShmStrips::kCount); ++strip) ask(strip);
  for (int strip = 0; strip < count; ++strip) {
    const int slot = strip % X11ShmStrips::kCount;
    const int top = strip * rows_per_strip, rows = std::min(rows_per_strip, height - top);
    xcb_generic_error_t* raw_error = nullptr;
    X11Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(c, cookies[slot], &raw_error));
    X11Reply<xcb_generic_error_t> error(raw_error);
    pending[slot] = false;
    if (error || !reply || reply->size < stride * rows) return give_up();
    const std::uint8_t* data = strips.Data(slot);
    for (int y = 0; y < rows; ++y) converter.ConvertRow(data + y * stride, dest.ScanLine(top + y), width);
    // Only now is the segment free for the server to fill again.
    if (strip + X11ShmStrips::kCount < count) ask(strip + X11ShmStrips::kCount);
  }
  return true;
}

// Reads rows [0, height) of the root through the socket.
void CapturePlain(xcb_connection_t* c, xcb_window_t root, TBitmap& dest, const X11PixelConverter& converter) {
  const int width = dest.Width(), height = dest.Height();
  const std::size_t stride = converter.RowBytes(width);
  const int rows_per_request = std::max<int>(1, static_cast<int>(kBytesPerRequest / stride));
  const int strips = (height + rows_per_request - 1) / rows_per_request;
  std::deque<xcb_get_image_cookie_t> in_flight;
  int asked = 0;
  auto ask_more = [&] {
    for (; asked < strips && in_flight.size() < kRequestsInFlight; ++asked) {
      const int top = asked * rows_per_request, rows = std::min(rows_per_request, height - top);
      in_flight.push_back(xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, static_cast<std::int16_t>(top),
                                        static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(rows), ~0u));
    }
  };
  // A failure leaves requests unanswered: their replies are dropped, not left queued.
  struct Discard {
    xcb_connection_t* c;
    std::deque<xcb_get_image_cookie_t>& cookies;
    ~Discard() {
      for (const xcb_get_image_cookie_t& cookie : cookies) xcb_discard_reply(c, cookie.sequence);
    }
  } discard{c, in_flight};
  for (int strip = 0; strip < strips; ++strip) {
    ask_more();
    const xcb_get_image_cookie_t cookie = in_flight.front();
    in_flight.pop_front();
    const int top = strip * rows_per_request, rows = std::min(rows_per_request, height - top);
    xcb_generic_error_t* raw_error = nullptr;
    X11Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(c, cookie, &raw_error));
    X11Reply<xcb_generic_error_t> error(raw_error);
    if (error) Fail("reading the screen failed: " + ErrorText(error.get()));
    if (!image) Fail("reading the screen failed: the connection to the X server broke");
    if (static_cast<std::size_t>(xcb_get_image_data_length(image.get())) < stride * rows)
      Fail("the X server returned a short image");
    const std::uint8_t* data = xcb_get_image_data(image.get());
    for (int y = 0; y < rows; ++y) converter.ConvertRow(data + y * stride, dest.ScanLine(top + y), width);
  }
}

}  // namespace

std::size_t X11CaptureStripBytes(int width) { return std::max<std::size_t>(kSharedStripBytes, 4u * std::max(width, 1)); }

void X11CaptureRoot(TBitmap& dest, bool wait_until_quiet) {
  PrivateLink& link = Private();
  xcb_connection_t* c = link.connection;
  const xcb_window_t root = X11RootWindow();
  if (!link.strips || link.strip_width != dest.Width()) {
    link.strips.reset();
    link.strips = std::make_unique<X11ShmStrips>(c, X11CaptureStripBytes(dest.Width()));
    link.strip_width = dest.Width();
  }
  if (link.format_refused) return;
  try {
    X11CaptureRoot(c, root ? root : xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, dest, wait_until_quiet,
                   link.strips.get());
  } catch (const X11UnreadablePixelFormat&) {
    link.format_refused = true;
    throw;
  }
}

void X11CaptureRoot(xcb_connection_t* c, xcb_window_t root, TBitmap& dest, bool wait_until_quiet) {
  std::unique_ptr<X11ShmStrips> strips;
  if (c && !xcb_connection_has_error(c) && dest.Width() > 0)
    strips = std::make_unique<X11ShmStrips>(c, X11CaptureStripBytes(dest.Width()));
  X11CaptureRoot(c, root, dest, wait_until_quiet, strips.get());
}

void X11CaptureRoot(xcb_connection_t* c, xcb_window_t root, TBitmap& dest, bool wait_until_quiet,
                    X11ShmStrips* strips) {
  if (!c || xcb_connection_has_error(c)) Fail("no connection to the X server");
  const xcb_screen_t* screen = ScreenOf(c, root);
  if (!screen) Fail("the root window is not one of the display's screens");
  const int width = dest.Width(), height = dest.Height();
  if (width <= 0 || height <= 0) return;
  const RootSize now = RootSizeNow(c, root, *screen);
  if (width > now.width || height > now.height)
    Fail("the area " + std::to_string(width) + " x " + std::to_string(height) + " is larger than the screen (" +
         std::to_string(now.width) + " x " + std::to_string(now.height) + ")");
  const X11PixelConverter converter(X11RootVisualFormat(c, screen));
  if (wait_until_quiet) WaitUntilQuiet(c, root);
  if (strips && strips->Usable() && strips->Connection() == c && CaptureShared(c, root, dest, converter, *strips)) return;
  CapturePlain(c, root, dest, converter);
}
