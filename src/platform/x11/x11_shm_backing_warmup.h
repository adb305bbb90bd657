#pragma once
// Readies a window's fresh shared-memory backing store before its first frame.
//
// A screen-sized store is thousands of fresh 4 KB pages. The first write of each page by us,
// and the first read of each page by the X server when the frame is copied to the window,
// costs a page fault apiece: on a virtual machine that was most of the time from start to
// the first frame. Both can be paid while start-up does other work: a helper thread touches
// our side, and the server is asked to read the store row by row into a small pixmap of our
// own, through a connection of our own.
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <thread>

// Which segment id the next xcb_generate_id on c hands out, given the one it just handed out:
// libxcb counts ids up in steps of the lowest bit of the resource mask. A guess, to be checked.
xcb_shm_seg_t X11NextGeneratedId(xcb_connection_t* c, std::uint32_t just_generated);

// Where the server reads a shared image: the segment, the image's size (32 bits a pixel, rows
// without padding) and the window it is shown in (whose depth it has).
struct X11SharedImage {
  xcb_shm_seg_t segment = 0;
  int width = 0;
  int height = 0;
  xcb_window_t window = 0;
};

// Opens a connection to `display`, checks that `image` really names a segment as large as the
// image, and queues the reads of all its rows. True when the reads were queued; false (and
// nothing else happens) on any failure. The connection stays open until the object goes.
class X11ServerWarmup {
 public:
  explicit X11ServerWarmup(const char* display);
  ~X11ServerWarmup();
  X11ServerWarmup(const X11ServerWarmup&) = delete;
  X11ServerWarmup& operator=(const X11ServerWarmup&) = delete;

  bool Start(const X11SharedImage& image);
  // Waits until the server has done every read queued (for tests and measurements).
  void Sync();

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_pixmap_t pixmap_ = 0;
  xcb_gcontext_t gc_ = 0;
};

// Touches every page of [pixels, pixels + bytes) on a helper thread, leaving the bytes as
// they are. Wait() (or the destructor) returns once every page has been touched.
class PageWarmup {
 public:
  PageWarmup(std::uint8_t* pixels, std::size_t bytes);
  ~PageWarmup() { Wait(); }
  PageWarmup(const PageWarmup&) = delete;
  PageWarmup& operator=(const PageWarmup&) = delete;

  void Wait();

 private:
  std::thread thread_;
};
