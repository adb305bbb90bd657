// The global hot key: held with NumLock on, silent when another client has it, and the
// mode cycle pen, eraser, browse, pen with a fresh snapshot at its end.
#include <X11/keysym.h>

#include "core/palette.h"
#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

class HotKeyTaken : public E2ETest {};

TEST_F(HotKeyTaken, ProgramRunsAndSaysNothing) {
  ServerOptions o;
  o.display = 74;
  ASSERT_NO_FATAL_FAILURE(Start(o, /*start_program=*/false));
  ASSERT_TRUE(x->GrabShiftTab());
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // A stroke proves the program is alive and past its start-up.
  Stroke(Line({300, 300}, {400, 300}, 10));
  EXPECT_TRUE(program->Process().Running());
  EXPECT_EQ(program->Process().Log(), "");
}

class ModeCycle : public E2ETest, public ::testing::WithParamInterface<bool> {};

TEST_P(ModeCycle, ShiftTabGoesEraserBrowsePenAndTakesAFreshSnapshot) {
  ServerOptions o;
  o.display = GetParam() ? 76 : 75;
  ASSERT_NO_FATAL_FAILURE(Start(o));
  x->SetNumLock(GetParam());

  Stroke(Line({100, 200}, {400, 200}, 10));  // pen
  ASSERT_TRUE(WaitUntil([&] { return x->Capture({150, 200, 1, 1}).At(0, 0) == SwatchColor(0); }))
      << "pen mode drew no blue ink";

  HotKey();  // eraser
  Stroke(Line({250, 140}, {250, 260}, 10));
  EXPECT_TRUE(WaitUntil([&] { return x->Capture({250, 200, 1, 1}).At(0, 0) == FixturePattern(1, 250, 200); }))
      << "the first Shift+Tab did not give the eraser";
  EXPECT_EQ(x->Capture({150, 200, 1, 1}).At(0, 0), SwatchColor(0)) << "the eraser rubbed out too much";
  const Image with_ink = x->Capture();

  HotKey();  // browse
  ASSERT_TRUE(WaitSeeThrough(true)) << "the second Shift+Tab did not give browse mode";
  desktop->SetPattern(2);
  Image live = FixtureImage(2, W(), H());
  for (int y = 0; y < H(); ++y)
    for (int x0 = 0; x0 < W(); ++x0)
      if (with_ink.At(x0, y) != FixturePattern(1, x0, y) && !Toolbar().Contains(x0, y))
        live.Set(x0, y, with_ink.At(x0, y));
  EXPECT_TRUE(ScreenBecomes(live)) << "browse mode does not show the live desktop around the ink";

  HotKey();  // pen, with a fresh snapshot
  ASSERT_TRUE(WaitSeeThrough(false)) << "the third Shift+Tab did not leave browse mode";
  desktop->SetPattern(3);
  EXPECT_TRUE(ScreenBecomes(live)) << "leaving browse mode did not freeze the desktop as it was then";
  Stroke(Line({500, 500}, {600, 500}, 10));
  EXPECT_TRUE(WaitUntil([&] { return x->Capture({550, 500, 1, 1}).At(0, 0) == SwatchColor(0); }))
      << "not back in pen mode";
}
INSTANTIATE_TEST_SUITE_P(NumLock, ModeCycle, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "on" : "off"; });

}  // namespace
}  // namespace e2e
