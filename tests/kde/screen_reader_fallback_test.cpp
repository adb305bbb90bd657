// The screen reader that turns to the portal where KWin refuses: which reader fills the picture,
// and what the failure says when neither can.
#include "platform/qt/screen_reader_fallback.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// A reader that fills the picture with `color`, or throws `failure` when it is not empty; it
// counts its calls.
struct FakeReader {
  TColor color;
  std::string failure;
  int calls = 0;
  ScreenReader Reader() {
    return [this](TBitmap& dest, QPoint, QSize) {
      ++calls;
      if (!failure.empty()) throw std::runtime_error(failure);
      for (int y = 0; y < dest.Height(); ++y)
        for (int x = 0; x < dest.Width(); ++x) dest.ScanLine(y)[x] = ToPixel(color);
    };
  }
};

struct Case {
  const char* name;
  const char* first_failure;
  const char* second_failure;
  int first_calls, second_calls;
  TColor color;       // the picture's, when one came
  const char* error;  // what the failure holds; nullptr for none
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ScreenReaderFallback : public ::testing::TestWithParam<Case> {};

TEST_P(ScreenReaderFallback, TheSecondReadsOnlyWhereTheFirstFails) {
  const Case& c = GetParam();
  FakeReader first{0x0000FF, c.first_failure}, second{0x00FF00, c.second_failure};
  const ScreenReader read = WithFallback(first.Reader(), second.Reader());
  TBitmap dest(3, 2);
  std::string error;
  try {
    read(dest, QPoint(0, 0), QSize());
  } catch (const std::runtime_error& e) {
    error = e.what();
  }
  EXPECT_EQ(first.calls, c.first_calls);
  EXPECT_EQ(second.calls, c.second_calls);
  if (c.error) {
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    return;
  }
  EXPECT_EQ(error, "");
  for (int y = 0; y < dest.Height(); ++y)
    for (int x = 0; x < dest.Width(); ++x) EXPECT_EQ(dest.ScanLine(y)[x], ToPixel(c.color)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenReaderFallback,
    ::testing::Values(Case{"first_reads", "", "", 1, 0, 0x0000FF, nullptr},
                      Case{"first_refused", "KWin: not authorized", "", 1, 1, 0x00FF00, nullptr},
                      Case{"both_fail_first_named", "KWin: not authorized", "portal: none", 1, 1, 0, "KWin: not authorized"},
                      Case{"both_fail_second_named", "KWin: not authorized", "portal: none", 1, 1, 0, "portal: none"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
