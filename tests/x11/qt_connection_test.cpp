#include <QGuiApplication>
#include <gtest/gtest.h>

#include "platform/x11/x11_capture.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_hotkey.h"
#include "x_helpers.h"

namespace {

// The functions without a connection argument use Qt's: they must reach the display Qt was
// told to use, even when DISPLAY names another one.
TEST(QtConnection, DefaultsFollowTheDisplayQtOpened) {
  Xvfb server(320, 240);
  XcbConnection painter = Connect(server);
  MapWindow(painter.get(), 0, 0, 320, 240, clFuchsia);

  setenv("DISPLAY", kDisplayWithoutServer, 1);  // not ours: nothing may go there
  std::string display = server.Display();
  char arg0[] = "x11_tests", arg1[] = "-platform", arg2[] = "xcb", arg3[] = "-display";
  char* argv[] = {arg0, arg1, arg2, arg3, display.data(), nullptr};
  int argc = 5;
  QGuiApplication app(argc, argv);

  ASSERT_NE(X11Connection(), nullptr);
  EXPECT_EQ(X11RootWindow(), Root(painter.get()));
  EXPECT_EQ(X11DisplayName(), server.Display());

  TBitmap shot(16, 8);
  X11CaptureRoot(shot, true);
  EXPECT_EQ(shot.Pixel(0, 0), clFuchsia);
  EXPECT_EQ(shot.Pixel(15, 7), clFuchsia);

  X11HotKey key;
  key.Grab();
  EXPECT_TRUE(key.Grabbed());
  key.Ungrab();
}

}  // namespace
