#pragma once
// Readies a window's fresh backing store before its first frame.
//
// A screen-sized store is thousands of fresh 4 KB pages, and the first write of each costs a
// page fault: paid on a helper thread while start-up does other work, not by the first paint.
#include <cstddef>
#include <cstdint>
#include <thread>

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
