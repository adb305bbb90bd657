#pragma once
// A desktop setting a test runs on: its display, window manager and compositor.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace e2e {

struct Desk {
  const char* name;
  int display;
  bool window_manager;
  bool compositor;
  int width = 1024, height = 768;
};
inline void PrintTo(const Desk& d, std::ostream* os) { *os << d.name << " on :" << d.display; }
inline std::string DeskName(const ::testing::TestParamInfo<Desk>& info) { return info.param.name; }

}  // namespace e2e
