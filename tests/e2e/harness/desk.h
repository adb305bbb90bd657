#pragma once
// A desktop setting a test runs on: its window manager, compositor and screen size.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace e2e {

struct Desk {
  const char* name;
  bool window_manager;
  bool compositor;
  int width = 1024, height = 768;
};
inline void PrintTo(const Desk& d, std::ostream* os) { *os << d.name; }
inline std::string DeskName(const ::testing::TestParamInfo<Desk>& info) { return info.param.name; }

}  // namespace e2e
