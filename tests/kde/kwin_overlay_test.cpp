// The program in a headless KWin session over a native window (maximized) and an X11 terminal
// (xterm, placed on the right), each logging the presses it gets: the window its own, xterm the
// mouse reports it sends to its reader. The pictures come from KWin itself, without the cursor.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/palette.h"
#include "harness/core_model.h"
#include "kwin_session.h"
#include "raster/color.h"
#include "screen_picture.h"
#include "support/wait.h"

namespace {

using namespace std::chrono_literals;

// The picture with the ink's pixels over it.
QImage WithInk(const QImage& picture, const e2e::Image& ink) {
  e2e::Image out = ToModelImage(picture);
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x)
      if (ink.At(x, y) != KeyColor) out.Set(x, y, ink.At(x, y));
  return ToPicture(out);
}

// The pixels the desktop's wait looks at, for a failure's message.
std::string Described(const QImage& screen) {
  if (screen.isNull()) return "no picture";
  char text[160];
  std::snprintf(text, sizeof text, "xterm's centre #%06x, the native window's places #%06x #%06x",
                screen.pixel(920, 274) & 0xFFFFFFu, screen.pixel(300, 400) & 0xFFFFFFu, screen.pixel(660, 274) & 0xFFFFFFu);
  return text;
}

// The terminal's text cursor hidden, mouse reports on, every byte it sends logged as it comes.
std::string ReportingTerminal(const std::string& log) {
  return "stty raw -echo; printf '\\033[?25l\\033[?1000h'; exec cat > " + log;
}

class KWinOverlay : public ::testing::Test {
 protected:
  static constexpr QRect kXterm{680, 120, 480, 308};  // xterm at 80 x 22 cells of 6 x 14
  static constexpr QRect kToolbar{0, 0, 265, 31};
  static constexpr QPoint kQuitButton{17 + 15, 3 + 13};

  // The desktop entries KWin's screenshots go by; none: KWin hands them to every client.
  virtual std::optional<std::vector<KWinSession::DesktopEntry>> Entries() { return std::nullopt; }

  void SetUp() override {
    const std::string skip = kwin.Start(Entries());
    ASSERT_FALSE(HasFailure());
    if (!skip.empty()) GTEST_SKIP() << skip;
    std::cout << "KWin with XWayland and the input up in " << kwin.StartTime().count() << " ms\n";
    native = kwin.Run({"env", "QT_QPA_PLATFORM=wayland", LUMI_KDE_NATIVE}, kwin.File("native.log"));
    // Mapped after it, xterm lies above the native window: it starts once that window shows.
    const QRgb native_colour = qRgb(0x20, 0x30, 0x40);
    ASSERT_TRUE(WaitUntil(
        [&] {
          const QImage now = kwin.Screen();
          return !now.isNull() && now.pixel(300, 400) == native_colour && now.pixel(1000, 700) == native_colour;
        },
        10s))
        << "the native window did not show\n" << native->Log() << Described(kwin.Screen());
    xterm = kwin.Run({"xterm", "-geometry", "80x22+680+120", "-e", "sh", "-c", ReportingTerminal(kwin.File("xterm-input"))},
                     kwin.File("xterm.log"));
    // xterm's white shows at its place, the native window's colour everywhere else.
    ASSERT_TRUE(WaitUntil(
        [&] {
          const QImage now = kwin.Screen();
          return !now.isNull() && now.pixel(kXterm.center()) == qRgb(255, 255, 255) &&
                 now.pixel(300, 400) == native_colour && now.pixel(kXterm.left() - 20, kXterm.center().y()) == native_colour;
        },
        10s))
        << "the windows did not show\n" << native->Log() << xterm->Log() << Described(kwin.Screen());
    desktop = SettledScreen();
    ASSERT_FALSE(desktop.isNull());
  }

  void TearDown() override {
    if (HasFailure() && program) std::cerr << "--- the program's output ---\n" << program->Log() << "\n";
  }

  // `options`: the program's command line beyond its name.
  void StartProgram(const std::vector<std::string>& options = {}) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::string> argv = {LUMI_KDE_PROGRAM};
    argv.insert(argv.end(), options.begin(), options.end());
    program = kwin.Run(argv, kwin.File("program.log"));
    const QRgb panel = 0xFF000000u | ColorToRgb(clMedGray);
    ASSERT_TRUE(WaitUntil(
        [&] {
          const QImage now = kwin.Screen();
          return !now.isNull() && now.pixel(8, 15) == panel && now.pixel(260, 15) == panel;
        },
        15s))
        << "no toolbar showed\n" << program->Log();
    std::cout << "the toolbar showed "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()
              << " ms after the program's start\n";
    ASSERT_EQ(ScreenBecomes(desktop), "") << "the picture is not the desktop's";
  }

  // Whether the toolbar and a box in the middle of the screen show: the row far below the box
  // shows what lies beneath it.
  static bool BoxIn(const QImage& screen) {
    const QRect middle(340, 280, 600, 240);
    if (screen.isNull() || screen.pixel(8, 15) != (0xFF000000u | ColorToRgb(clMedGray))) return false;
    for (int y = middle.top(); y <= middle.bottom(); y += 2)
      for (int x = middle.left(); x <= middle.right(); x += 2)
        if (screen.pixel(x, y) != screen.pixel(x, 700)) return true;
    return false;
  }

  bool Tell(const std::string& option) { return kwin.RunToEnd({LUMI_KDE_PROGRAM, option}) == 0; }

  // Waits until the output, outside the toolbar and `excluded`, equals expected; "" when it
  // does, else the last difference.
  std::string ScreenBecomes(const QImage& expected, std::vector<QRect> excluded = {},
                            std::chrono::milliseconds timeout = 5s) {
    excluded.push_back(kToolbar);
    return PictureBecomes([&] { return kwin.Screen(); }, expected, excluded, timeout);
  }

  QImage SettledScreen() {
    const QImage settled = SettledPicture([&] { return kwin.Screen(); });
    EXPECT_FALSE(settled.isNull()) << "the screen never settled";
    return settled;
  }

  // A press at a, moves rightwards to b 40 pixels apart and a release at b, each move shown on
  // screen before the next: the same events go to the model.
  void Stroke(QPoint a, QPoint b, e2e::CoreModel& model) {
    const auto shown = [&](QPoint to) {
      EXPECT_EQ(ScreenBecomes(ToPicture(model.Picture()), {}, 3s), "") << "the move to " << to.x() << " did not show";
    };
    ASSERT_TRUE(kwin.Input().PointerMove(a.x(), a.y()));
    ASSERT_TRUE(kwin.Input().PointerPress());
    model.Down(mbLeft, a.x(), a.y());
    for (int x = a.x() + 40; x <= b.x(); x += 40) {
      ASSERT_TRUE(kwin.Input().PointerMove(x, a.y()));
      model.Move(x, a.y(), ssLeft);
      shown({x, a.y()});
    }
    ASSERT_TRUE(kwin.Input().PointerRelease());
    model.Up(mbLeft, b.x(), a.y());
  }

  // The presses the native window logged so far; -1 before it showed.
  int Presses(const std::string& log) {
    const std::string text = ReadFile(kwin.File(log));
    if (text.find("shown\n") == std::string::npos) return -1;
    int n = 0;
    for (size_t at = text.find("press "); at != std::string::npos; at = text.find("press ", at + 1)) ++n;
    return n;
  }
  // How much the window whose presses go to `log` has logged: xterm's reader, or the native window.
  size_t Logged(const std::string& log) {
    return log == "native.log" ? size_t(std::max(Presses(log), 0)) : size_t(std::filesystem::file_size(kwin.File(log)));
  }
  // Whether a click at `where` reaches the window whose presses go to `log`.
  bool ClickReaches(QPoint where, const std::string& log) {
    const size_t before = Logged(log);
    return kwin.Click(where.x(), where.y()) && WaitUntil([&] { return Logged(log) > before; }, 3s, 20ms);
  }

  KWinSession kwin;
  std::unique_ptr<ChildProcess> native, xterm, program;
  QImage desktop;  // KWin's picture of the desktop before the program started
};

TEST_F(KWinOverlay, ThePictureIsTheScreenBeforeStaysFrozenAndTakesAStroke) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // xterm goes: a picture that showed the live desktop would lose it.
  xterm.reset();
  EXPECT_EQ(ScreenBecomes(desktop), "") << "the picture followed the desktop";
  e2e::CoreModel model(ToModelImage(desktop));
  ASSERT_NO_FATAL_FAILURE(Stroke({200, 500}, {1000, 500}, model));
  EXPECT_EQ(ScreenBecomes(ToPicture(model.Picture())), "") << "the stroke does not show exact";
  EXPECT_TRUE(program->Running()) << program->Log();
}

// On XWayland (the toolkit's X11 platform named) the window is an X11 one, and its picture comes
// from KWin all the same: the root window's pixels are refused there.
TEST_F(KWinOverlay, OnXWaylandThePictureIsTheScreenBeforeAndStaysFrozen) {
  ASSERT_NO_FATAL_FAILURE(StartProgram({"-platform", "xcb"}));
  xterm.reset();
  EXPECT_EQ(ScreenBecomes(desktop), "") << "the picture followed the desktop";
  EXPECT_TRUE(program->Running()) << program->Log();
}

TEST_F(KWinOverlay, BrowseModeShowsTheLiveDesktopAndClicksBesideTheInkReachBothTerminals) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  e2e::CoreModel model(ToModelImage(desktop));
  ASSERT_NO_FATAL_FAILURE(Stroke({200, 500}, {1000, 500}, model));
  const auto entered = std::chrono::steady_clock::now();
  ASSERT_TRUE(Tell("--next-mode"));
  ASSERT_TRUE(Tell("--next-mode"));
  model.Form().NextMode();
  model.Form().NextMode();
  EXPECT_EQ(ScreenBecomes(WithInk(desktop, model.Ink())), "")
      << "browse mode does not show the desktop with the ink over it";
  std::cout << "browse mode showed "
            << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - entered).count()
            << " ms after the first --next-mode\n";

  EXPECT_TRUE(ClickReaches({900, 300}, "xterm-input")) << "a click beside the ink did not reach xterm";
  // On the ink the click is the program's: of a click there and one beside it, the native
  // window gets one press (KWin delivers them in order).
  const size_t before = Logged("native.log");
  ASSERT_TRUE(kwin.Click(600, 500));
  EXPECT_TRUE(ClickReaches({300, 300}, "native.log")) << "a click beside the ink did not reach the native window";
  EXPECT_EQ(Logged("native.log"), before + 1) << "a click on the ink reached the native window";

  // The desktop beneath is live: xterm's going shows.
  xterm.reset();
  EXPECT_TRUE(WaitUntil([&] { return kwin.Screen().pixel(kXterm.center()) == qRgb(0x20, 0x30, 0x40); }, 5s))
      << "xterm's going does not show through";
}

TEST_F(KWinOverlay, TheClosingQuestionAnswersTheKeyboard) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_TRUE(kwin.Click(kQuitButton.x(), kQuitButton.y()));
  const QImage toolbar = kwin.Screen().copy(kToolbar);
  // The question: where the output differs from the desktop's picture and the toolbar.
  QRect question;
  WaitUntil(
      [&] {
        const QImage now = kwin.Screen();
        question = QRect();
        for (int y = 0; y < now.height(); ++y)
          for (int x = 0; x < now.width(); ++x) {
            const QRgb was = kToolbar.contains(x, y) ? toolbar.pixel(x, y) : desktop.pixel(x, y);
            if (now.pixel(x, y) != was) question |= QRect(x, y, 1, 1);
          }
        return question.width() > 150 && question.height() > 60;
      },
      5s, 50ms);
  ASSERT_TRUE(question.width() > 150 && question.height() > 60) << "no question showed";
  // Yes, the default button, by the keyboard.
  ASSERT_TRUE(kwin.Input().KeyTap("Return"));
  EXPECT_TRUE(program->WaitExit(5s)) << "Return on the question did not end the program";
  EXPECT_EQ(program->ExitStatus(), 0);
}

// The error box at start answers the keyboard with no click first. (The program takes a picture
// when its form is made and another when it shows, and reports each failure: a second box
// follows the first one closed.)
TEST_F(KWinOverlay, AnErrorBoxAtStartAnswersTheKeyboard) {
  // With no session bus the program can take no picture: the error box comes at start.
  program = kwin.Run({"env", "DBUS_SESSION_BUS_ADDRESS=unix:path=" + kwin.File("no-bus"), LUMI_KDE_PROGRAM},
                     kwin.File("program.log"));
  ASSERT_TRUE(WaitUntil([&] { return BoxIn(kwin.Screen()); }, 15s)) << "no error box showed\n" << program->Log();
  ASSERT_TRUE(BoxIn(SettledScreen())) << "the error box went by itself";
  // Settled pictures only: one taken while the overlay changes may show neither.
  bool gone = false;
  for (int presses = 0; presses < 3 && !gone; ++presses) {
    ASSERT_TRUE(kwin.Input().KeyTap("Return"));
    gone = WaitUntil([&] { return !BoxIn(SettledScreen()); }, 2s);
  }
  EXPECT_TRUE(gone) << "Return did not close the error box";
  EXPECT_TRUE(program->Running()) << program->Log();
}

}  // namespace

namespace {

// KWin as a Plasma desktop runs it: its screenshots only for the programs that an installed
// desktop entry names by their full path and lists the service in. The program's entry here is
// the one the build installs, but for the program's place.
class KWinWithScreenshotLeave : public KWinOverlay {
 protected:
  std::optional<std::vector<KWinSession::DesktopEntry>> Entries() override {
    std::string text = ReadFile(LUMI_KDE_DESKTOP_ENTRY);
    const size_t exec = text.find("\nExec=");
    if (exec == std::string::npos) {
      ADD_FAILURE() << LUMI_KDE_DESKTOP_ENTRY << " has no Exec line";
      return std::vector<KWinSession::DesktopEntry>{};
    }
    const size_t end = text.find('\n', exec + 1);
    text.replace(exec + 1, end - exec - 1, std::string("Exec=") + LUMI_KDE_PROGRAM);
    return std::vector<KWinSession::DesktopEntry>{{"lumiscribe.desktop", text}};
  }
};

TEST_F(KWinWithScreenshotLeave, TheProgramItsEntryNamesHasThePicture) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  xterm.reset();
  EXPECT_EQ(ScreenBecomes(desktop), "") << "the picture followed the desktop";
}

// The control: the same program from another place, which no entry names, is refused; the
// portal it turns to is not there, and the error box says so.
TEST_F(KWinWithScreenshotLeave, TheProgramNoEntryNamesIsRefused) {
  const std::string elsewhere = kwin.File("elsewhere/lumiscribe");
  std::filesystem::create_directories(kwin.File("elsewhere"));
  std::filesystem::copy_file(LUMI_KDE_PROGRAM, elsewhere);
  program = kwin.Run({elsewhere}, kwin.File("program.log"));
  EXPECT_TRUE(WaitUntil([&] { return BoxIn(kwin.Screen()); }, 15s)) << "no error box showed\n" << program->Log();
}

}  // namespace
