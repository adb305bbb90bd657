// Every pointer position the X server reports during a held stroke reaches the stroke, in
// order: moves that arrive faster than the program handles them (a burst, or a program busy
// for a moment) are queued, never merged.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

// After the test headers: Xlib's macros would break GoogleTest's.
#include <X11/extensions/XTest.h>

namespace e2e {
namespace {

constexpr int kVertices = 600;

// A zigzag across the screen: every vertex a turn, 3 pixels right of the one before and 60
// pixels above or below it. A pen of 6 pixels inks no turn but through its own move: without
// it, the line goes straight between its neighbours, which lie 60 pixels away.
std::vector<Point> Zigzag(int width) {
  const int left = 60, top = 300, step = 3, depth = 60;
  const int per_row = (width - 2 * left) / step;
  std::vector<Point> points;
  for (int i = 0; i < kVertices; ++i) {
    const int row = i / per_row, column = i % per_row;
    points.push_back({left + column * step, top + row * (depth + 40) + (i % 2 ? depth : 0)});
  }
  return points;
}

class PointerBurst : public E2ETest {
 protected:
  void StartSized(int width, int height) {
    ServerOptions o;
    o.width = width;
    o.height = height;
    ASSERT_NO_FATAL_FAILURE(Start(o));
  }

  // The stroke through every point: the press at the first, one move per point after it,
  // gap apart (zero: all sent as one burst, flushed once), the release at the last.
  void SendStroke(const std::vector<Point>& points, std::chrono::microseconds gap) {
    Display* d = x->Dpy();
    XTestFakeMotionEvent(d, -1, points[0].x, points[0].y, CurrentTime);
    XSync(d, False);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    for (size_t i = 1; i < points.size(); ++i) {
      XTestFakeMotionEvent(d, -1, points[i].x, points[i].y, CurrentTime);
      if (gap.count()) {
        XFlush(d);
        std::this_thread::sleep_for(gap);
      }
    }
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XSync(d, False);
  }

  // Draws the stroke both on the program and on the drawing core beside it; the screen must
  // come to show what the core drew, and a failure counts the turns left without ink.
  void ExpectEveryVertexInked(std::chrono::microseconds gap) {
    CoreModel model(FixtureImage(1, W(), H()));
    const std::vector<Point> points = Zigzag(W());
    x->MoveTo(points[0].x, points[0].y);
    ASSERT_NO_FATAL_FAILURE(SyncWithProgram());
    model.Down(mbLeft, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) model.Move(points[i].x, points[i].y, ssLeft);
    model.Up(mbLeft, points.back().x, points.back().y);
    const Image fixture = FixtureImage(1, W(), H());
    const Image expected = model.Picture();
    for (const Point& p : points)
      ASSERT_NE(expected.At(p.x, p.y), fixture.At(p.x, p.y)) << "the core inks every turn";

    SendStroke(points, gap);
    ASSERT_NO_FATAL_FAILURE(SyncWithProgram());
    const bool same = ScreenBecomes(expected, {}, 10000ms);
    if (same) return;
    const Image shown = x->Capture();
    int bare = 0;
    for (const Point& p : points) bare += shown.At(p.x, p.y) != expected.At(p.x, p.y);
    ADD_FAILURE() << bare << " of " << points.size() << " turns of the zigzag without ink";
  }
};

TEST_F(PointerBurst, ZigzagSentAsOneBurstInksEveryVertex) {
  ASSERT_NO_FATAL_FAILURE(StartSized(1920, 1080));
  ExpectEveryVertexInked(std::chrono::microseconds(0));
}

TEST_F(PointerBurst, MovesOneMillisecondApartLoseNoneAt1080p) {
  ASSERT_NO_FATAL_FAILURE(StartSized(1920, 1080));
  ExpectEveryVertexInked(std::chrono::milliseconds(1));
}

TEST_F(PointerBurst, MovesOneMillisecondApartLoseNoneAt4K) {
  ASSERT_NO_FATAL_FAILURE(StartSized(3840, 2160));
  ExpectEveryVertexInked(std::chrono::milliseconds(1));
}

}  // namespace
}  // namespace e2e
