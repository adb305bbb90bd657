#include "sway_desktop.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "core/palette.h"
#include "raster/color.h"
#include "screen_picture.h"
#include "support/wait.h"

namespace {

using namespace std::chrono_literals;

// A window floating at r's place (in sway's logical pixels); at r's size too, unless it sizes
// itself (xterm, by its cells).
std::string Placed(const std::string& criteria, QRect r, bool sized) {
  std::string rule = "for_window " + criteria + " floating enable, ";
  if (sized) rule += "resize set " + std::to_string(r.width()) + " " + std::to_string(r.height()) + ", ";
  return rule + "move position " + std::to_string(r.x()) + " " + std::to_string(r.y()) + "\n";
}

// A terminal's command: a line of text, the text cursor hidden, then nothing more.
const char* const kTerminalText = "printf '\\033[?25l'; echo 'a %s client'; exec sleep 600";

std::string TerminalCommand(const char* kind) {
  char text[128];
  std::snprintf(text, sizeof text, kTerminalText, kind);
  return text;
}

std::string Text(QRect r) {
  return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
         std::to_string(r.y());
}

}  // namespace

void SwayDesktop::SetUp() {
  const QRect foot_at = Logical(kFoot), xterm_at = Logical(kXterm);
  const std::string output = scale == 1 ? "" : "output HEADLESS-1 scale " + std::to_string(scale) + "\n";
  // The focus moves on clicks only, so that a focus change tells where a click went.
  const std::string skip = sway.Start(output + "focus_follows_mouse no\n" + Placed("[app_id=\"foot\"]", foot_at, true) +
                                      Placed("[class=\"XTerm\"]", xterm_at, false) +
                                      // The program's window where it runs on XWayland.
                                      "for_window [class=\"Lumiscribe\"] floating enable, move position 0 0\n");
  ASSERT_FALSE(HasFailure());
  if (!skip.empty()) GTEST_SKIP() << skip;
  // xterm's cells are 6 x 13 pixels, or 6 x 14 with the font it falls back on.
  // XWayland's pixels are sway's logical ones.
  const std::string geometry = std::to_string(xterm_at.width() / 6) + "x" + std::to_string(xterm_at.height() / 14);
  foot = sway.Run({"foot", "sh", "-c", TerminalCommand("native")}, sway.File("foot.log"));
  xterm = sway.Run({"xterm", "-geometry", geometry, "-e", "sh", "-c", TerminalCommand("X11")}, sway.File("xterm.log"));
  ASSERT_TRUE(WaitUntil(
      [&] { return sway.WindowRect("foot") == foot_at && sway.WindowRect("XTerm").topLeft() == xterm_at.topLeft(); },
      10s))
      << "foot at " << Text(sway.WindowRect("foot")) << ":\n"
      << foot->Log() << "xterm at " << Text(sway.WindowRect("XTerm")) << ":\n"
      << xterm->Log();
  // Both have drawn: their top-left corners no longer show the background.
  const QRgb background = qRgb(0x33, 0x66, 0x99);
  ASSERT_TRUE(WaitUntil(
      [&] {
        const QImage now = sway.Screen();
        return !now.isNull() && now.pixel(kFoot.topLeft()) != background && now.pixel(kXterm.topLeft()) != background;
      },
      10s))
      << "the terminals did not draw";
  ASSERT_FALSE(SettledScreen().isNull());
  desktop = sway.GrimPicture("desktop.png");
  desktop_cursor_ = sway.CursorArea();
  ASSERT_FALSE(desktop.isNull()) << "grim took no picture";
}

void SwayDesktop::TearDown() {
  if (HasFailure() && program) std::cerr << "--- the program's output ---\n" << program->Log() << "\n";
  if (HasFailure() && std::getenv("LUMI_E2E_KEEP_SCREEN")) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    sway.Screen().save(QString::fromStdString(name + ".png"));
  }
}

void SwayDesktop::StartProgram() {
  program = sway.Run({LUMI_WAYLAND_PROGRAM}, sway.File("program.log"));
  // The toolbar's panel shows, and the picture is the desktop as it was.
  const QRgb panel = 0xFF000000u | ColorToRgb(clMedGray);
  ASSERT_TRUE(WaitUntil(
      [&] {
        const QImage now = sway.Screen();
        return !now.isNull() && now.pixel(8, 15) == panel && now.pixel(260, 15) == panel;
      },
      15s))
      << "no toolbar showed\n" << program->Log();
  ASSERT_EQ(ScreenBecomes(desktop), "") << "the picture is not the desktop's";
}

bool SwayDesktop::Tell(const std::string& option) { return sway.RunToEnd({LUMI_WAYLAND_PROGRAM, option}) == 0; }

std::string SwayDesktop::ScreenBecomes(const QImage& expected, std::vector<QRect> excluded,
                                       std::chrono::milliseconds timeout) {
  excluded.push_back(kToolbar);
  excluded.push_back(sway.CursorArea());
  // The headless output draws its cursor into every copy of it, grim's and the program's
  // snapshots too: where it rested when the desktop's picture was taken, too.
  excluded.push_back(desktop_cursor_);
  return PictureBecomes([&] { return sway.Screen(); }, expected, excluded, timeout);
}

QImage SwayDesktop::SettledScreen() {
  const QImage settled = SettledPicture([&] { return sway.Screen(); });
  EXPECT_FALSE(settled.isNull()) << "the screen never settled";
  return settled;
}

std::vector<QPoint> SwayDesktop::Line(QPoint a, QPoint b, int step) {
  std::vector<QPoint> out;
  const int dx = b.x() - a.x(), dy = b.y() - a.y();
  const int n = std::max(1, std::max(std::abs(dx), std::abs(dy)) / step);
  for (int i = 0; i <= n; ++i) out.push_back({a.x() + dx * i / n, a.y() + dy * i / n});
  return out;
}

void SwayDesktop::Stroke(const std::vector<QPoint>& points, e2e::CoreModel& model, int button) {
  ASSERT_FALSE(points.empty());
  const TMouseButton b = button == 1 ? mbLeft : button == 3 ? mbRight : mbMiddle;
  const TShiftState held = button == 1 ? ssLeft : button == 3 ? ssRight : ssMiddle;
  const QRect output(0, 0, SwaySession::kWidth, SwaySession::kHeight);
  // Each move must show before the next is sent, or the program could take two moves as one.
  // What a move drew lies between its point and the one before, less the cursor over it: the
  // points lie far enough apart (Line's step of 20 or more, rightwards or downwards) that part of
  // it shows beside the cursor.
  const auto shown = [&](QPoint from, QPoint to) {
    const QRect drawn = QRect(from, to).normalized().adjusted(-24, -24, 24, 24) & output;
    const QImage expected = ToPicture(model.Picture()).copy(drawn);
    std::string difference;
    const bool ok = WaitUntil(
        [&] {
          difference =
              Differences(sway.Screen().copy(drawn), expected, {sway.CursorArea().translated(-drawn.topLeft())});
          return difference.empty();
        },
        3s, 10ms);
    EXPECT_TRUE(ok) << "the move to " << to.x() << "," << to.y() << " did not show: " << difference;
  };
  ASSERT_TRUE(sway.PointerMove(points[0].x(), points[0].y()));
  ASSERT_TRUE(sway.PointerPress(button));
  model.Down(b, points[0].x(), points[0].y());
  for (size_t i = 1; i < points.size(); ++i) {
    ASSERT_TRUE(sway.PointerMove(points[i].x(), points[i].y()));
    model.Move(points[i].x(), points[i].y(), held);
    shown(points[i - 1], points[i]);
  }
  ASSERT_TRUE(sway.PointerRelease(button));
  model.Up(b, points.back().x(), points.back().y());
}

std::optional<QPoint> SwayDesktop::OpenSwatchList(int index) {
  if (!sway.Click(kColorList.x(), kColorList.y())) return std::nullopt;
  const auto is = [](QRgb pixel, TColor colour) { return (pixel & 0xFFFFFFu) == ColorToRgb(colour); };
  // A half-tone entry's bar has its colour on every other pixel; white's shows the key colour.
  const TColor colour = index == 15 ? KeyColor : SwatchColor(index);
  // Entry 1's bar is found down the list's centre column: entry 0 may lie over the face.
  std::optional<QPoint> entry;
  WaitUntil(
      [&] {
        const QImage now = sway.Screen();
        entry.reset();
        for (int y = 0; y + 1 < now.height() && !entry; ++y)
          if (is(now.pixel(kColorList.x(), y), SwatchColor(1)) && is(now.pixel(kColorList.x(), y + 1), SwatchColor(1)))
            entry = QPoint(kColorList.x(), y + 7 + 20 * (index - 1));
        return entry && (is(now.pixel(*entry), colour) || is(now.pixel(*entry + QPoint(1, 0)), colour));
      },
      5s, 20ms);
  return entry;
}

bool SwayDesktop::ShowsPenMode() {
  // The swatch list's face shows the chosen swatch in pen mode only; the first is pure blue.
  const QImage face = sway.Screen().copy(QRect(kColorList - QPoint(24, 10), QSize(48, 20)));
  for (int y = 0; y < face.height(); ++y)
    for (int x = 0; x < face.width(); ++x)
      if ((face.pixel(x, y) & 0xFFFFFFu) == 0x0000FFu) return true;
  return false;
}

QRect SwayDesktop::Logical(QRect device) const {
  return QRect(device.topLeft() / scale, device.size() / scale);
}

void SwayDesktop::MoveWindow(const std::string& criteria, QPoint device) {
  const QPoint to = device / scale;
  ASSERT_EQ(sway.RunToEnd({"swaymsg", criteria + " move position " + std::to_string(to.x()) + " " +
                                          std::to_string(to.y())}),
            0);
  ASSERT_FALSE(SettledScreen().isNull());
}
