// Browse mode over dense half-tone ink, more dots than the window's bounding shape may hold
// without a compositing manager: the ink stays shown while the see-through is made, the desktop
// shows around it, and clicks reach the desktop around the ink and between its dots.
#include <memory>
#include <optional>

#include "harness/desk.h"
#include "harness/fixture_pattern.h"

// After the test headers: Xlib's macros would spoil them.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace e2e {
namespace {

struct CloseDisplay {
  void operator()(Display* d) const { XCloseDisplay(d); }
};

class DenseBrowse : public DeskTest {};

TEST_P(DenseBrowse, InkStaysShownAndTheDesktopTakesClicksAroundAndBetweenTheDots) {
  CoreModel model(FixtureImage(1, W(), H()));
  ASSERT_NO_FATAL_FAILURE(PickSwatch(10, &model));  // half-tone lime
  // A band of half-tone across the screen: about 30,000 dots.
  const Rect band{0, 190, W(), 66};
  for (int y = 200; y <= 248; y += 6) Stroke(Line({20, y}, {W() - 20, y}, 100), 1, &model);
  ASSERT_TRUE(ScreenBecomes(model.Picture())) << "the strokes";
  const Image ink = model.Ink();
  auto is_ink = [&](int px, int py) { return ink.At(px, py) != KeyColor; };
  std::optional<Point> gap;
  for (int px = W() / 2; px < W() / 2 + 20 && !gap; ++px)
    if (!is_ink(px, 224) && is_ink(px - 1, 224) && is_ink(px + 1, 224)) gap = Point{px, 224};
  ASSERT_TRUE(gap) << "the half-tone band has no gap between its dots";

  // Another client watches the shapes of the window and of its frame: an empty bounding shape,
  // even for a moment, hides the ink and lets the desktop paint over it.
  std::unique_ptr<Display, CloseDisplay> watcher(XOpenDisplay(session->DisplayName().c_str()));
  ASSERT_TRUE(watcher);
  int shape_event = 0, shape_error = 0;
  ASSERT_TRUE(XShapeQueryExtension(watcher.get(), &shape_event, &shape_error));
  const Window w = program->MainWindow(), frame = x->TopLevel(w);
  XShapeSelectInput(watcher.get(), w, ShapeNotifyMask);
  if (frame != w) XShapeSelectInput(watcher.get(), frame, ShapeNotifyMask);
  XSync(watcher.get(), False);

  // Rows through the band, read while the see-through is made: every dot must show.
  int looks = 0, dots_missing = 0;
  auto look = [&] {
    for (const int py : {196, 224, 251}) {
      const Image row = x->Capture({0, py, W(), 1});
      for (int px = 0; px < W(); ++px)
        if (is_ink(px, py) && row.At(px, 0) != ink.At(px, py)) ++dots_missing;
    }
    ++looks;
  };
  HotKey();
  HotKey();
  const bool see_through = WaitUntil([&] {
    look();
    return WaitSeeThrough(true, 0ms);
  });
  look();
  ASSERT_TRUE(see_through) << "no browse mode";
  EXPECT_EQ(dots_missing, 0) << "dots of the ink not shown in " << looks << " looks while browse mode came";
  XSync(watcher.get(), False);
  int bounding_changes = 0;
  while (XPending(watcher.get())) {
    XEvent e;
    XNextEvent(watcher.get(), &e);
    if (e.type != shape_event + ShapeNotify) continue;
    const auto& s = reinterpret_cast<const XShapeEvent&>(e);
    if (s.kind != ShapeBounding) continue;
    ++bounding_changes;
    EXPECT_FALSE(s.shaped && (s.width == 0 || s.height == 0)) << "the bounding shape went empty";
  }
  if (!GetParam().compositor) {
    EXPECT_GE(bounding_changes, 1) << "the bounding shape was not seen to change";
  }

  // The live desktop around the band; the dots in it.
  desktop->SetPattern(2);
  EXPECT_TRUE(ScreenBecomes(PatternWithInk(2, ink), {band})) << "the desktop does not show around the ink";
  const Image shown = x->Capture(band);
  int dots_wrong = 0;
  for (int py = band.y; py < band.y + band.h; ++py)
    for (int px = 0; px < W(); ++px)
      if (is_ink(px, py) && shown.At(px, py - band.y) != ink.At(px, py)) ++dots_wrong;
  EXPECT_EQ(dots_wrong, 0) << "dots of the ink not shown in browse mode";

  x->Click(W() / 2, 400);
  EXPECT_TRUE(WaitUntil([&] { return desktop->Clicks().size() == 1; })) << "a click beside the ink did not reach the desktop";
  x->Click(gap->x, gap->y);
  EXPECT_TRUE(WaitUntil([&] {
    const auto clicks = desktop->Clicks();
    return clicks.size() == 2 && clicks[1].x == gap->x && clicks[1].y == gap->y;
  })) << "a click between the dots did not reach the desktop";
}
INSTANTIATE_TEST_SUITE_P(Desks, DenseBrowse,
                         ::testing::Values(Desk{"bare", false, false}, Desk{"openbox", true, false},
                                           Desk{"picom", false, true}),
                         DeskName);

}  // namespace
}  // namespace e2e
