// Hiding for a snapshot while a compositing manager (picom) draws the screen.
#include <gtest/gtest.h>


#include "support/process.h"
#include "platform/x11/x11_capture.h"
#include "platform/x11/x11_window_state.h"
#include "x_helpers.h"

namespace {

// picom takes its time to start and to repaint.
constexpr std::chrono::milliseconds kPicomDeadline{8000};

TEST(Compositor, HiddenWindowIsLeftOutOfTheCapture) {
  Xvfb server(320, 240);
  XcbConnection app = Connect(server);
  XcbConnection other = Connect(server);
  XcbConnection reader = Connect(server);
  // A lime backdrop over the whole screen: lime where the red window stood shows that the window
  // is gone.
  MapWindow(other.get(), 0, 0, 320, 240, clLime);
  const xcb_window_t w = MapWindow(app.get(), 40, 40, 100, 80, clRed);
  ChildProcess picom({"picom", "--backend", "xrender", "--no-fading-openclose"}, {{"DISPLAY", server.Display()}});
  ASSERT_TRUE(WaitUntil([&] { return X11CompositorRunning(app.get(), 0); }, kPicomDeadline)) << "picom did not start";
  // Red must be on the screen before hiding, or lime in the shot could mean that the window was
  // never drawn.
  ASSERT_TRUE(WaitUntil([&] { return RootPixel(app.get(), 90, 80) == clRed; }, kPicomDeadline)) << "the window is not shown";

  X11SetHidden(app.get(), w, true);
  TBitmap shot(320, 240);
  // No polling before this: with true the capture itself has to wait until picom has repainted
  // without the window.
  X11CaptureRoot(reader.get(), Root(reader.get()), shot, true);
  EXPECT_EQ(shot.Pixel(90, 80), clLime);
  // The window's first and last pixels: 40 + 100 - 1 = 139 across, 40 + 80 - 1 = 119 down.
  EXPECT_EQ(shot.Pixel(40, 40), clLime);
  EXPECT_EQ(shot.Pixel(139, 119), clLime);

  X11SetHidden(app.get(), w, false);
  EXPECT_TRUE(WaitUntil([&] { return RootPixel(app.get(), 90, 80) == clRed; }, kPicomDeadline)) << "the window did not come back";
}

}  // namespace
