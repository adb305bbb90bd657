#pragma once
// A desktop setting a test runs on: its window manager, compositor and screen size.
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "harness/e2e_test.h"

namespace e2e {

struct Desk {
  const char* name;
  bool window_manager;
  bool compositor;
  int width = 1024, height = 768;
};
inline void PrintTo(const Desk& d, std::ostream* os) { *os << d.name; }
inline std::string DeskName(const ::testing::TestParamInfo<Desk>& info) { return info.param.name; }

// Before each test: the server of the test's desk, its managers, the fixture and the program.
class DeskTest : public E2ETest, public ::testing::WithParamInterface<Desk> {
 protected:
  void SetUp() override {
    ServerOptions o;
    o.window_manager = GetParam().window_manager;
    o.compositor = GetParam().compositor;
    o.width = GetParam().width;
    o.height = GetParam().height;
    ASSERT_NO_FATAL_FAILURE(Start(o));
  }
};

}  // namespace e2e
