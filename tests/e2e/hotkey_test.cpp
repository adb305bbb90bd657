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
  // The program is held back so that the test's grab is in place before the program can ask for
  // the same key.
  ASSERT_NO_FATAL_FAILURE(Start(o, /*start_program=*/false));
  ASSERT_TRUE(x->GrabShiftTab());
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // A stroke proves the program is alive and past its start-up.
  Stroke(Line({300, 300}, {400, 300}, 10));
  EXPECT_TRUE(program->Process().Running());
  // The log must be empty: a failed grab may not produce even a warning.
  EXPECT_EQ(program->Process().Log(), "");
}

struct Keyboard {
  const char* name;
  bool num_lock;
  bool window_manager;
  bool caps_lock = false;
};
// GoogleTest finds this by argument lookup and prints the name in its messages instead of the
// struct's raw bytes.
void PrintTo(const Keyboard& k, std::ostream* os) { *os << k.name; }

class ModeCycle : public E2ETest, public ::testing::WithParamInterface<Keyboard> {};

TEST_P(ModeCycle, ShiftTabGoesEraserBrowsePenAndTakesAFreshSnapshot) {
  ServerOptions o;
  o.window_manager = GetParam().window_manager;
  ASSERT_NO_FATAL_FAILURE(Start(o));
  // The locks are set before the first hot key, because a key grab matches the exact modifier
  // state: Shift+Tab with NumLock on is another combination than without.
  x->SetNumLock(GetParam().num_lock);
  x->SetCapsLock(GetParam().caps_lock);

  CoreModel model(FixtureImage(1, W(), H()));
  Stroke(Line({100, 200}, {400, 200}, 10), 1, &model);  // pen
  ASSERT_TRUE(ScreenBecomes(model.Picture())) << "pen mode did not draw the stroke";

  HotKey();  // eraser
  // The model receives no X events, so the same mode change is sent to it directly; otherwise it
  // would draw the next stroke with the pen.
  model.Form().WMHotKey(TMessage{WM_HOTKEY, kHotKeyId, 0});
  Stroke(Line({250, 140}, {250, 260}, 10), 1, &model);
  // Checks the test itself: the strokes cross at (250, 200), and unless the model's ink is gone
  // there, the comparison below would prove nothing about the eraser.
  ASSERT_NE(model.Picture().At(250, 200), SwatchColor(0));
  EXPECT_TRUE(ScreenBecomes(model.Picture())) << "the first Shift+Tab did not give the eraser";

  HotKey();  // browse
  ASSERT_TRUE(WaitSeeThrough(true)) << "the second Shift+Tab did not give browse mode";
  desktop->SetPattern(2);
  const Image live = PatternWithInk(2, model.Ink());
  EXPECT_TRUE(ScreenBecomes(live)) << "browse mode does not show the live desktop around the ink";

  // The mark is taken before the key, so that a snapshot made at once still counts as a later one.
  const long mark = SnapshotMark();
  HotKey();  // pen, with a fresh snapshot
  ASSERT_TRUE(WaitSnapshotAfter(mark)) << "the third Shift+Tab did not leave browse mode with a snapshot";
  // The desktop moves on to pattern 3 while the screen must still equal live, which was built from
  // pattern 2: only a frozen picture passes.
  desktop->SetPattern(3);
  EXPECT_TRUE(ScreenBecomes(live)) << "leaving browse mode did not freeze the desktop as it was then";
  // The model is left out from here on; one pixel halfway along the stroke, at (550, 500), shows
  // that the pen draws again.
  Stroke(Line({500, 500}, {600, 500}, 10));
  EXPECT_TRUE(WaitUntil([&] { return x->Capture({550, 500, 1, 1}).At(0, 0) == SwatchColor(0); }))
      << "not back in pen mode";
}
// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Keyboards, ModeCycle,
                         ::testing::Values(Keyboard{"plain", false, false}, Keyboard{"num_lock", true, false},
                                           Keyboard{"num_lock_openbox", true, true},
                                           Keyboard{"num_lock_and_caps_lock", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
