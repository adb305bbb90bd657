/*
 * Drives the real program on an X server started for the test and judges it by screen pixels,
 * window shapes, properties and focus. Start must come first, since the other helpers work through
 * the session and client it creates. Input helpers send X events, and waiting helpers poll until
 * the result shows or a timeout passes. Where a CoreModel is given, it receives the same input, so
 * that its picture can serve as the expected one.
 */
#include "harness/e2e_test.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "core/palette.h"
#include "harness/clipboard.h"
#include "harness/fixture_pattern.h"
#include "harness/noise_window.h"

namespace e2e {

void E2ETest::Start(const ServerOptions& options, bool start_program) {
  session = std::make_unique<XSession>(options, dir);
  x = std::make_unique<XClient>(session->DisplayName());
  // The fixture has to be up before the program, which is expected to show a snapshot of it as
  // soon as it starts.
  desktop = std::make_unique<DesktopFixture>(session->DisplayName(), dir, "desktop", Rect{}, 1);
  if (start_program) {
    ASSERT_NO_FATAL_FAILURE(StartProgram());
  }
}

void E2ETest::StartProgram(const std::vector<std::pair<std::string, std::string>>& env) {
  program = std::make_unique<Program>(session->DisplayName(), dir, *x, env);
  ASSERT_TRUE(program->WaitForMainWindow(15000ms))
      << "no window of the program covers the screen; exit status "
      << (program->Process().ExitStatus() ? std::to_string(*program->Process().ExitStatus()) : "none (running)")
      << "; output:\n"
      << program->Process().Log();
  // SnapshotMark and WaitSnapshotAfter count property changes, which arrive only after this
  // selection.
  x->SelectPropertyEvents(program->MainWindow());
  ASSERT_TRUE(ScreenBecomes(FixtureImage(desktop->Pattern(), W(), H())))
      << "the window does not show the desktop's snapshot";
}

void E2ETest::TearDown() {
  if (HasFailure() && program) std::cerr << "--- the program's output ---\n" << program->Process().Log() << "\n";
  if (HasFailure() && std::getenv("LUMI_E2E_KEEP_SCREEN") && x) {
    // The screen at the failure, as a PPM in the working directory.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Names of parameterized tests contain a slash, which would be read as a directory: Keys/bare
    // is saved as Keys_bare.ppm.
    std::replace(name.begin(), name.end(), '/', '_');
    WritePpm(x->Capture(), name + ".ppm");
  }
  // The program was given *x and the others talk to the session's display, so the server goes
  // last. The log and the screen above are read while these objects still exist.
  program.reset();
  bus.reset();
  desktop.reset();
  x.reset();
  session.reset();
}

void E2ETest::StartSessionBus() {
  const std::vector<std::string> argv{"dbus-daemon", "--session", "--nofork",
                                      "--address=" + Program::SessionBusAddress(dir)};
  bus = std::make_unique<ChildProcess>(argv, std::vector<std::pair<std::string, std::string>>{}, dir.File("dbus.log"));
  // A daemon that dies ends the wait early; the second assertion then tells that case from a
  // socket that appeared.
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(dir.File("bus")) || !bus->Running(); }))
      << "no session bus: " << bus->Log();
  ASSERT_TRUE(bus->Running()) << bus->Log();
}

// Maps a window last and waits for its picture in the bottom right corner, at (1008,752) on a
// 1024x768 screen. Once it is seen, the screen has caught up at least as far as that mapping.
void E2ETest::ScreenCaughtUp() {
  const Rect corner{W() - 16, H() - 16, 16, 16};
  const NoiseWindow marker(session->DisplayName(), corner, 99);
  ASSERT_TRUE(WaitUntil([&] { return Compare(x->Capture(corner), marker.Picture()).count == 0; }, 5000ms))
      << "a window mapped over all others never showed on screen";
}

::testing::AssertionResult E2ETest::ClipboardBecomes(const Image& expected) {
  // These values survive only if no picture was ever read, so a count of -2 in the failure message
  // means an empty or unreadable clipboard, not a wrong picture.
  Difference last{-2, "nothing on the clipboard"};
  const bool ok = WaitUntil(
      [&] {
        const auto clip = ReadClipboardImage(session->DisplayName(), dir.Path());
        if (!clip) return false;
        last = Compare(*clip, expected);
        return last.count == 0;
      },
      10000ms, 100ms);
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << last.count << " pixels differ, first " << last.first.value_or("?");
}

::testing::AssertionResult E2ETest::ScreenBecomes(const Image& expected, std::vector<Rect> excluded,
                                                   std::chrono::milliseconds timeout) {
  // The toolbar lies over the picture and is not part of expected. The list was passed by value,
  // so the caller's copy stays as it was.
  excluded.push_back(toolbar_);
  Difference last;
  const bool ok = WaitUntil(
      [&] {
        last = Compare(x->Capture(), expected, excluded);
        return last.count == 0;
      },
      timeout, 30ms);
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << last.count << " pixels differ from the expected picture, first at "
                                       << last.first.value_or("?") << " (screen vs expected)";
}

// Both ends are always included: (0,0) to (10,4) with step 5 gives (0,0), (5,2), (10,4). The step
// is approximate, because the division rounds down: a length of 11 with step 4 makes two gaps of 5
// and 6. Equal ends give the same point twice. step must not be 0.
std::vector<Point> E2ETest::Line(Point a, Point b, int step) {
  std::vector<Point> out;
  const int dx = b.x - a.x, dy = b.y - a.y;
  const int len = std::max(std::abs(dx), std::abs(dy));
  const int n = std::max(1, len / step);
  for (int i = 0; i <= n; ++i) out.push_back({a.x + dx * i / n, a.y + dy * i / n});
  return out;
}

// Waits after each move until pixels near the pointer change, so that the program has drawn one
// point before the next is sent. Every move must therefore alter something within 24 pixels, or
// the test records a failure after 3 seconds. The release is not waited for; a caller that
// compares afterwards has to poll.
void E2ETest::Stroke(const std::vector<Point>& points, int button, CoreModel* model, bool press_shows) {
  ASSERT_FALSE(points.empty());
  const TMouseButton b = button == 1 ? mbLeft : button == 3 ? mbRight : mbMiddle;
  const TShiftState held = button == 1 ? ssLeft : button == 3 ? ssRight : ssMiddle;
  // The square is cut at the screen's edges: at x = 1020 on a 1024 wide screen it starts at 996
  // and is 28 wide.
  auto around = [&](Point p) {
    const int r = 24;  // wide enough for the eraser's frame
    const int x0 = std::clamp(p.x - r, 0, W() - 1), y0 = std::clamp(p.y - r, 0, H() - 1);
    return Rect{x0, y0, std::min(2 * r + 1, W() - x0), std::min(2 * r + 1, H() - y0)};
  };
  auto step = [&](Point p, auto&& act) {
    const Rect r = around(p);
    // Captured before the action, as a change drawn quickly would otherwise already be in the
    // reference picture.
    const Image before = x->Capture(r);
    act();
    EXPECT_TRUE(WaitUntil([&] { return Compare(x->Capture(r), before).count != 0; }, 3000ms))
        << "the screen did not change around (" << p.x << "," << p.y << ")";
  };
  // The press's own mark must be on screen before the first move, or the change it makes
  // would pass for the move's (under the loupe a press shows nothing: no wait there).
  x->MoveTo(points[0].x, points[0].y);
  if (press_shows)
    step(points[0], [&] { x->ButtonDown(button); });
  else
    x->ButtonDown(button);
  if (model) model->Down(b, points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) {
    step(points[i], [&] { x->MoveTo(points[i].x, points[i].y); });
    if (model) model->Move(points[i].x, points[i].y, held);
  }
  x->ButtonUp(button);
  if (model) model->Up(b, points.back().x, points.back().y);
}

void E2ETest::ClickPanel(Point p, int button) { x->Click(toolbar_.x + p.x, toolbar_.y + p.y, button); }

bool E2ETest::WaitSeeThrough(bool see_through, std::chrono::milliseconds timeout) {
  const Rect full{0, 0, W(), H()};
  // Full means one rectangle that matches the screen exactly; a missing shape or several
  // rectangles do not qualify.
  auto is_full = [&](const std::optional<ShapeRects>& s) {
    return s && s->size() == 1 && (*s)[0].x == 0 && (*s)[0].y == 0 && (*s)[0].w == full.w && (*s)[0].h == full.h;
  };
  // Under a window manager the frame around the window must follow too: clicks meet it first.
  auto opaque = [&](Window w) {
    const auto bounding = x->BoundingShape(w);
    // A window without a bounding shape counts as whole, but the input shape has to be reported
    // and full.
    return (!bounding || is_full(bounding)) && is_full(x->InputShape(w));
  };
  // While a shape is being built it is empty for a moment: see-through is complete when
  // the toolbar takes input again.
  auto inside = [](const std::optional<ShapeRects>& s, Point p) {
    if (!s) return true;
    for (const Rect& r : *s)
      if (r.Contains(p.x, p.y)) return true;
    return false;
  };
  auto toolbar_takes_input = [&](Window w) {
    // Shape rectangles are relative to their window, so the toolbar's screen position is converted
    // for the frame and the inner window separately.
    const Rect g = x->RootGeometry(w);
    const Point p{toolbar_.x + kPanelBare.x - g.x, toolbar_.y + kPanelBare.y - g.y};
    return inside(x->BoundingShape(w), p) && inside(x->InputShape(w), p);
  };
  // The shape lies on the outermost window (a frame's shape holds for the window inside).
  return WaitUntil(
      [&] {
        // The outermost window is looked up again on each poll, as a window manager can put a
        // frame around the window at any time.
        const Window w = program->MainWindow(), frame = x->TopLevel(w);
        return see_through ? !opaque(frame) && toolbar_takes_input(frame) && toolbar_takes_input(w)
                           : opaque(w) && opaque(frame);
      },
      timeout);
}

namespace {
constexpr const char* kOpacity = "_NET_WM_WINDOW_OPACITY";
}

// Take the mark before the action that causes the snapshot; one taken later may already include
// its changes and make the wait time out.
long E2ETest::SnapshotMark() { return x->PropertyChanges(kOpacity); }

bool E2ETest::WaitSnapshotAfter(long mark, std::chrono::milliseconds timeout) {
  return WaitUntil(
             [&] {
               // Two changes are needed, such as the property being set and then removed: a mark
               // of 4 waits for a count of 6. The property must also be gone, so a snapshot still
               // under way does not pass. The shape check that follows has a full timeout of its
               // own.
               return x->PropertyChanges(kOpacity) >= mark + 2 && !x->HasProperty(program->MainWindow(), kOpacity);
             },
             timeout) &&
         WaitSeeThrough(false, timeout);
}

// KeyColor in the ink layer stands for no ink, so the pattern shows through there.
Image E2ETest::PatternWithInk(int pattern, const Image& ink) {
  Image out = FixtureImage(pattern, ink.width, ink.height);
  for (int y = 0; y < ink.height; ++y)
    for (int x0 = 0; x0 < ink.width; ++x0)
      if (ink.At(x0, y) != KeyColor) out.Set(x0, y, ink.At(x0, y));
  return out;
}

void E2ETest::HotKey() { x->ShiftTab(); }

// The modifiers go down before the letter and come up after it, so the letter arrives with them
// held and none stays down for later input.
void E2ETest::CtrlKey(unsigned long letter, bool shift) {
  x->KeyDown(XK_Control_L);
  if (shift) x->KeyDown(XK_Shift_L);
  x->Tap(letter);
  if (shift) x->KeyUp(XK_Shift_L);
  x->KeyUp(XK_Control_L);
}

}  // namespace e2e

namespace e2e {

// Four points inside must have the panel's colour and four just outside must not, which rules out
// a spot within a larger area of that colour. Off the screen an inside point fails, while an
// outside one passes, so a panel at left = 0 can still match.
bool E2ETest::PanelAt(int left, int top) {
  const Image img = x->Capture();
  auto at = [&](int px, int py) -> std::optional<TColor> {
    if (px < 0 || py < 0 || px >= img.width || py >= img.height) return std::nullopt;
    return img.At(px, py);
  };
  for (Point inside : {Point{3, 3}, Point{8, 15}, Point{3, 27}, Point{260, 15}})
    if (at(left + inside.x, top + inside.y) != kPanelColor) return false;
  for (Point outside : {Point{-1, 15}, Point{kPanelWidth, 15}, Point{8, -1}, Point{8, kPanelHeight}}) {
    const auto c = at(left + outside.x, top + outside.y);
    if (c && *c == kPanelColor) return false;
  }
  return true;
}

// before is a capture of the whole screen and now covers only area, hence the offset in the
// comparison. area must lie within the screen.
std::optional<Rect> E2ETest::ChangedOnScreen(const Image& before, Rect area) {
  const Image now = x->Capture(area);
  int x0 = area.w, y0 = area.h, x1 = -1, y1 = -1;
  for (int y = 0; y < area.h; ++y)
    for (int px = 0; px < area.w; ++px)
      if (now.At(px, y) != before.At(area.x + px, area.y + y)) {
        x0 = std::min(x0, px), x1 = std::max(x1, px);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 < 0) return std::nullopt;
  // Both ends are inclusive: changes in columns 3 to 7 give a width of 5.
  return Rect{area.x + x0, area.y + y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Looks at up to 600x300 pixels around the centre, from (212,234) on a 1024x768 screen. Any change
// there counts as a box, so before must be taken once the screen has settled.
std::optional<Rect> E2ETest::BoxOnScreen(const Image& before) {
  const int left = std::max(0, W() / 2 - 300), top = std::max(0, H() / 2 - 150);
  const Rect area{left, top, std::min(W(), W() / 2 + 300) - left, std::min(H(), H() / 2 + 150) - top};
  return ChangedOnScreen(before, area);
}

::testing::AssertionResult E2ETest::WaitBoxWithFocus(const Image& before) {
  if (!WaitUntil([&] { return BoxOnScreen(before).has_value(); }))
    return ::testing::AssertionFailure() << "no box showed inside the window";
  // A separate window over the centre would change the same pixels, so it has to be ruled out
  // before the change passes for a box inside the program's window.
  if (const std::optional<Window> other = program->OtherWindow())
    return ::testing::AssertionFailure() << "the program showed a window of its own: " << *other;
  if (!WaitUntil([&] {
        const Window f = x->Focus();
        // None and PointerRoot are not windows and must be excluded before TopLevel is asked about
        // them.
        return f != None && f != PointerRoot && x->TopLevel(f) == x->TopLevel(program->MainWindow());
      }))
    return ::testing::AssertionFailure() << "the window with the box never takes the keyboard focus";
  return ::testing::AssertionSuccess();
}

// The area must match before exactly, so any other lasting change there keeps this waiting until
// it fails.
bool E2ETest::WaitBoxGone(const Image& before) {
  return WaitUntil([&] { return !BoxOnScreen(before).has_value(); });
}

std::optional<Rect> E2ETest::ListOnScreen(const Image& before, Point control) {
  // From the control's lower edge (the list may cover the panel's last rows) down, and on
  // either side of the control as far as a list could reach.
  const int left = std::max(0, toolbar_.x + control.x - 100), top = std::max(0, toolbar_.y + 29);
  const Rect area{left, top, std::min(W(), toolbar_.x + control.x + 100) - left, H() - top};
  // A toolbar near the lower edge can leave no room below the control; nothing is captured then.
  if (area.w <= 0 || area.h <= 0) return std::nullopt;
  return ChangedOnScreen(before, area);
}

// Returns the screen centres of the first count entries, or an empty vector if the list did not
// show properly, so callers check the size. It does not check that the list really has count
// entries.
std::vector<Point> E2ETest::OpenListEntries(int count, const Image& before) {
  std::vector<Point> entries;
  std::optional<Rect> popup;
  if (!WaitUntil([&] { return (popup = ListOnScreen(before, kColorList)).has_value(); }, 5000ms)) return entries;
  if (program->OtherWindow()) return entries;  // the list must show inside the window
  const Rect r = *popup;
  const int cx = r.x + r.w / 2;
  std::optional<int> first_blue;
  // Wait until the previews are painted: the blue bar of entry 0 shows.
  WaitUntil(
      [&] {
        const Image col = x->Capture({cx, r.y, 1, r.h});
        // Two blue rows in succession are required, so a single blue line is not taken for the
        // bar.
        for (int y = 0; y + 1 < r.h; ++y)
          if (col.At(0, y) == clBlue && col.At(0, y + 1) == clBlue) {
            first_blue = r.y + y;
            return true;
          }
        return false;
      },
      5000ms);
  if (!first_blue) return entries;
  // The bar is 16 rows tall inside its outline; its first colour row is 1 below the outline.
  const int centre0 = *first_blue + 7;
  // Entries are 20 rows apart: with the first blue row at 100 the centres are 107, 127, 147 and so
  // on.
  for (int i = 0; i < count; ++i) entries.push_back({cx, centre0 + 20 * i});
  return entries;
}

// index runs from 0 to 15, and the last entry is expected to show KeyColor instead of a swatch
// colour. The model's selection follows only after the program's list has closed, which keeps the
// two in step.
void E2ETest::PickSwatch(int index, CoreModel* model) {
  const Image before = x->Capture();
  ClickPanel(kColorList);
  const std::vector<Point> entries = OpenListEntries(16, before);
  ASSERT_EQ(entries.size(), 16u) << "the swatch list did not open with its previews";
  // The list may still be opening: wait until the entry shows its colour.
  const Point e = entries[index];
  const TColor colour = index == 15 ? KeyColor : SwatchColor(index);
  ASSERT_TRUE(WaitUntil([&] {
    const Image two = x->Capture({e.x, e.y, 2, 1});
    return two.At(0, 0) == colour || two.At(1, 0) == colour;
  })) << "swatch entry " << index << " does not show its colour";
  x->Click(e.x, e.y);
  ASSERT_TRUE(WaitUntil([&] { return !ListOnScreen(before, kColorList); }, 5000ms)) << "the swatch list did not close";
  if (model) model->Form().cbCOlor.UserSelect(index);
  // Closing the list can make the window system send a late move: let it land first.
  SyncWithProgram();
}

// Input is handled in order, so once the loupe answers this Ctrl move, everything sent earlier has
// been handled too. It needs a mode in which the loupe can show and a screen at least 975 pixels
// wide, as the frame's ends are read at x = 725 and 974. The pointer is left at (851,650).
void E2ETest::SyncWithProgram() {
  const Point p{850, 650};
  auto frame_shown = [&] {
    const Image row = x->Capture({p.x - 125, p.y, 250, 1});
    return row.At(0, 0) == clBlack && row.At(249, 0) == clBlack;
  };
  x->KeyDown(XK_Control_L);
  x->MoveTo(p.x, p.y);
  EXPECT_TRUE(WaitUntil(frame_shown)) << "no loupe with Ctrl held: cannot tell when input is handled";
  x->KeyUp(XK_Control_L);
  // Moving to the same point would send no motion event, so the pointer shifts by one pixel to
  // make the program notice that Ctrl is up.
  x->MoveTo(p.x + 1, p.y);
  EXPECT_TRUE(WaitUntil([&] { return !frame_shown(); })) << "the loupe stays after a move without Ctrl";
}

}  // namespace e2e
