#include "platform/x11/x11_shm_backing_warmup.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "platform/x11/x11_support.h"

namespace {

// Rows read per request: few requests, and a pixmap of our own that stays small.
constexpr int kRowsPerRead = 8;

}  // namespace

xcb_shm_seg_t X11NextGeneratedId(xcb_connection_t* c, std::uint32_t just_generated) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const std::uint32_t mask = setup->resource_id_mask;
  if (mask == 0) return 0;
  const std::uint32_t step = mask & (~mask + 1);
  return (just_generated & ~mask) | (((just_generated & mask) + step) & mask);
}

X11ServerWarmup::X11ServerWarmup(const char* display) {
  c_ = xcb_connect(display && *display ? display : nullptr, nullptr);
  if (xcb_connection_has_error(c_)) {
    xcb_disconnect(c_);
    c_ = nullptr;
  }
}

X11ServerWarmup::~X11ServerWarmup() {
  if (!c_) return;
  if (gc_) xcb_free_gc(c_, gc_);
  if (pixmap_) xcb_free_pixmap(c_, pixmap_);
  xcb_disconnect(c_);
}

bool X11ServerWarmup::Start(const X11SharedImage& image) {
  if (!c_ || xcb_connection_has_error(c_) || pixmap_ || image.segment == 0 || image.width <= 0 ||
      image.height <= 0 || image.width > 0x7fff || image.height > 0x7fff)
    return false;
  const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_shm_id);
  if (!ext || !ext->present) return false;
  X11Reply<xcb_get_geometry_reply_t> window(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, image.window), nullptr));
  if (!window) return false;
  const std::uint8_t depth = window->depth;
  const auto width = static_cast<std::uint16_t>(image.width);
  const auto height = static_cast<std::uint16_t>(image.height);
  const auto rows = static_cast<std::uint16_t>(std::min(kRowsPerRead, image.height));
  pixmap_ = xcb_generate_id(c_);
  gc_ = xcb_generate_id(c_);
  const xcb_void_cookie_t made = xcb_create_pixmap_checked(c_, depth, pixmap_, window->root, width, rows);
  const xcb_void_cookie_t gc = xcb_create_gc_checked(c_, gc_, pixmap_, 0, nullptr);
  // The last row read first and checked: an id that is no segment, or a segment smaller than
  // the image, is refused here, and nothing more is asked.
  const xcb_void_cookie_t probe =
      xcb_shm_put_image_checked(c_, pixmap_, gc_, width, height, 0, static_cast<std::uint16_t>(height - 1), width, 1,
                                0, 0, depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, image.segment, 0);
  X11Reply<xcb_generic_error_t> made_error(xcb_request_check(c_, made));
  X11Reply<xcb_generic_error_t> gc_error(xcb_request_check(c_, gc));
  X11Reply<xcb_generic_error_t> probe_error(xcb_request_check(c_, probe));
  if (made_error) pixmap_ = 0;
  if (gc_error) gc_ = 0;
  if (made_error || gc_error || probe_error || xcb_connection_has_error(c_)) return false;
  for (int top = 0; top < image.height - 1; top += rows) {
    const auto count = static_cast<std::uint16_t>(std::min<int>(rows, image.height - 1 - top));
    xcb_shm_put_image(c_, pixmap_, gc_, width, height, 0, static_cast<std::uint16_t>(top), width, count, 0, 0,
                      depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, image.segment, 0);
  }
  xcb_flush(c_);
  return true;
}

void X11ServerWarmup::Sync() {
  if (c_) free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

PageWarmup::PageWarmup(std::uint8_t* pixels, std::size_t bytes) {
  if (!pixels || bytes == 0) return;
  auto touch = [pixels, bytes] {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#ifdef MADV_POPULATE_WRITE
    // Populating the whole range in one call costs far less than a fault per page; where the
    // system lacks it, the loop below does all the work.
    const auto start = reinterpret_cast<std::uintptr_t>(pixels) / page * page;
    madvise(reinterpret_cast<void*>(start), reinterpret_cast<std::uintptr_t>(pixels) + bytes - start,
            MADV_POPULATE_WRITE);
#endif
    // Our own first access of each page still costs a fault of its own: paid here as well.
    volatile std::uint8_t* p = pixels;
    for (std::size_t i = 0; i < bytes; i += page) p[i] = p[i];
    if (bytes > 0) p[bytes - 1] = p[bytes - 1];
  };
  try {
    thread_ = std::thread(touch);
  } catch (const std::system_error&) {
    // No thread to be had: the pages are touched on first use as before.
  }
}

void PageWarmup::Wait() {
  if (thread_.joinable()) thread_.join();
}
