#pragma once
// The base of every end-to-end test: its own X server, the desktop fixture, Lumiscribe,
// and the input and screen helpers the tests share. Everything started is stopped in
// reverse order when the test ends, whatever the outcome.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "harness/core_model.h"
#include "harness/image.h"
#include "harness/program.h"
#include "harness/wait.h"
#include "harness/x_client.h"
#include "harness/x_session.h"

namespace e2e {

struct Point {
  int x = 0, y = 0;
};

// Toolbar geometry of the layout: the panel and points on its controls, in panel coordinates.
constexpr int kPanelWidth = 265, kPanelHeight = 31;
constexpr Point kQuitButton{17 + 15, 3 + 13};
constexpr Point kCopyButton{47 + 15, 3 + 13};
constexpr Point kColorList{78 + 27, 3 + 13};
constexpr Point kWidthList{133 + 26, 3 + 13};
constexpr Point kEraserButton{187 + 10, 3 + 13};
constexpr Point kPenButton{209 + 12, 3 + 13};
constexpr Point kBrowseButton{231 + 15, 3 + 13};
constexpr Point kPanelBare{8, 15};  // the margin left of the quit button
constexpr TColor kPanelColor = clMedGray;

class E2ETest : public ::testing::Test {
 protected:
  // Starts the X server (and managers), the full-screen fixture with pattern 1 and,
  // unless told otherwise, Lumiscribe; waits until its window covers the screen and
  // shows the snapshot. Use with ASSERT_NO_FATAL_FAILURE.
  void Start(const ServerOptions& options, bool start_program = true);
  // env: variables set for the program beyond the harness's own.
  void StartProgram(const std::vector<std::pair<std::string, std::string>>& env = {});
  // A session bus where the programs of this test look for it (Program::SessionBusAddress),
  // until the test ends. Use with ASSERT_NO_FATAL_FAILURE.
  void StartSessionBus();
  void TearDown() override;

  int W() const { return x->Width(); }
  int H() const { return x->Height(); }
  Rect Toolbar() const { return toolbar_; }
  void SetToolbar(Rect r) { toolbar_ = r; }

  // Waits until the screen, outside the toolbar and the excluded rectangles, equals
  // expected; on a timeout the failure names the difference.
  ::testing::AssertionResult ScreenBecomes(const Image& expected, std::vector<Rect> excluded = {},
                                           std::chrono::milliseconds timeout = 5000ms);

  // Waits until the screen has caught up with everything drawn so far, a compositing
  // manager's repaint included: a small window mapped over all others must show, and then
  // goes again. Call it before checking that a change beneath the program does NOT show,
  // or that check could pass on a screen not yet repainted. Use with ASSERT_NO_FATAL_FAILURE.
  void ScreenCaughtUp();

  // Waits until the clipboard's image (read as image/bmp) equals expected.
  ::testing::AssertionResult ClipboardBecomes(const Image& expected);

  // A press at the first point, moves through the others, a release at the last. After
  // every step it waits until the screen around the point has changed, so no move is
  // merged with the next; with a model the same events go to the core. press_shows false:
  // the press changes nothing on screen (under the loupe).
  void Stroke(const std::vector<Point>& points, int button = 1, CoreModel* model = nullptr,
              bool press_shows = true);
  // Points from a to b, step pixels apart (b included).
  static std::vector<Point> Line(Point a, Point b, int step);

  void HotKey();  // Shift+Tab
  // Ctrl (and Shift) held around one letter; the pointer rests, so no loupe shows.
  void CtrlKey(unsigned long letter, bool shift = false);
  // Waits until the window's shape (and its frame's) is see-through around the ink with
  // the toolbar taking input, or opaque everywhere (pen, eraser).
  bool WaitSeeThrough(bool see_through, std::chrono::milliseconds timeout = 5000ms);

  // Snapshots: the window is hidden for each (its opacity property set, then removed).
  // Take a mark before the action that snapshots, then wait for one whole snapshot after it.
  long SnapshotMark();
  bool WaitSnapshotAfter(long mark, std::chrono::milliseconds timeout = 5000ms);

  void ClickPanel(Point p, int button = 1);

  // The fixture's pattern with the ink layer's ink over it: what the screen shows in
  // browse mode, or after a fresh snapshot of that pattern.
  static Image PatternWithInk(int pattern, const Image& ink);

  // Waits until the program has handled every input sent so far: with Ctrl held a move
  // shows the loupe at (850, 650), a move without Ctrl hides it again.
  void SyncWithProgram();

  // Opens the swatch list, clicks entry index in it (found by its preview) and waits
  // until the list has closed; with a model the same pick goes to the core.
  void PickSwatch(int index, CoreModel* model = nullptr);
  // The open list of the toolbar's list at `control` (a point on it, panel coordinates), which
  // shows inside the program's window below the control: the bounding box of what differs there
  // from `before`, a capture taken before the list opened; empty where nothing does.
  std::optional<Rect> ListOnScreen(const Image& before, Point control);
  // The centre row of every entry of the swatch list once open, found by the previews of the
  // solid swatches 0..7 along the list's centre column; empty when not found.
  std::vector<Point> OpenListEntries(int count, const Image& before);
  // The bounding box of the screen's pixels in area that differ from the same pixels of before
  // (a capture of the whole screen); empty where none do.
  std::optional<Rect> ChangedOnScreen(const Image& before, Rect area);
  // The closing question or an error box, which shows inside the program's window centred on
  // the screen: the bounding box of what differs, around the screen's centre, from `before` (a
  // capture of the whole screen taken before the box was asked for); empty where nothing does.
  std::optional<Rect> BoxOnScreen(const Image& before);
  // Waits until the box shows with the keyboard on it (the program's window has the focus; the
  // box holds it inside the window), and no window of the program's but the main one shows.
  ::testing::AssertionResult WaitBoxWithFocus(const Image& before);
  // Waits until the box has gone from the screen.
  bool WaitBoxGone(const Image& before);
  // The toolbar's panel shows at (left, top): its grey inside at the margins and none
  // just outside it (where outside lies on the screen).
  bool PanelAt(int left, int top);

  TempDir dir;
  std::unique_ptr<XSession> session;
  std::unique_ptr<XClient> x;
  std::unique_ptr<DesktopFixture> desktop;
  std::unique_ptr<Program> program;
  std::unique_ptr<ChildProcess> bus;

 private:
  Rect toolbar_{0, 0, kPanelWidth, kPanelHeight};
};

// Before each test: a bare X server of the default size, the fixture and the program.
class BareServerTest : public E2ETest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(Start(ServerOptions{})); }
};

}  // namespace e2e
