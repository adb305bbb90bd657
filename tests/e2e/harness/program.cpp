/*
 * Launches the desktop fixture and the program under test as child processes and waits until each
 * reaches a known state. The fixture is steered through files and a signal: SetPattern writes a
 * number, sends SIGUSR1 and polls the state file, while Clicks parses the clicks file. Program
 * assembles an environment, starts its process and finds its windows by process id through the
 * test's XClient. WaitForMainWindow has to succeed before MainWindow and OtherWindow can tell the
 * main window from others.
 */
#include "harness/program.h"

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "harness/wait.h"

#ifndef LUMI_E2E_PROGRAM
#error "LUMI_E2E_PROGRAM must name the program under test"
#endif
#ifndef LUMI_E2E_FIXTURE
#error "LUMI_E2E_FIXTURE must name the desktop fixture program"
#endif

namespace e2e {

DesktopFixture::DesktopFixture(const std::string& display, const TempDir& dir, const std::string& name,
                               Rect rect, int pattern, bool managed, bool server_repaints)
    : state_(dir.File(name + ".state")), clicks_(dir.File(name + ".clicks")), pattern_(pattern) {
  std::vector<std::string> argv{LUMI_E2E_FIXTURE,
                                "--rect",
                                std::to_string(rect.x) + "," + std::to_string(rect.y) + "," +
                                    std::to_string(rect.w) + "," + std::to_string(rect.h),
                                "--pattern",
                                std::to_string(pattern),
                                "--state",
                                state_,
                                "--clicks",
                                clicks_};
  if (managed) argv.push_back("--managed");
  if (server_repaints) argv.push_back("--server-repaints");
  process_ = std::make_unique<ChildProcess>(argv, std::vector<std::pair<std::string, std::string>>{{"DISPLAY", display}},
                                            dir.File(name + ".log"));
  // The newline belongs to the match, so a half-written state does not count: "pattern 1" without
  // it could still become "pattern 12".
  const std::string want = "pattern " + std::to_string(pattern) + "\n";
  if (!WaitUntil([&] { return ReadFile(state_) == want; }, 10000ms))
    throw std::runtime_error("the desktop fixture did not paint: " + process_->Log());
}

void DesktopFixture::SetPattern(int pattern) {
  {
    // The inner block closes the stream, and so writes the number out, before the signal is sent.
    std::ofstream next(state_ + ".next", std::ios::trunc);
    next << pattern << "\n";
  }
  process_->Signal(SIGUSR1);
  const std::string want = "pattern " + std::to_string(pattern) + "\n";
  if (!WaitUntil([&] { return ReadFile(state_) == want; }, 5000ms))
    throw std::runtime_error("the desktop fixture did not repaint");
  // Set only after the repaint is confirmed; when the wait throws, Pattern() still gives the old
  // number.
  pattern_ = pattern;
}

// Reads the whole file again on each call, three integers to a click. An incomplete triple at the
// end is dropped, and an empty file gives an empty list.
std::vector<Click> DesktopFixture::Clicks() const {
  std::vector<Click> out;
  std::istringstream in(ReadFile(clicks_));
  Click c;
  while (in >> c.button >> c.x >> c.y) out.push_back(c);
  return out;
}

Program::Program(const std::string& display, const TempDir& dir, XClient& x,
                 const std::vector<std::pair<std::string, std::string>>& env,
                 const std::vector<std::string>& args, const std::string& log)
    : x_(x) {
  const std::string runtime = dir.File("runtime");
  std::filesystem::create_directories(runtime);
  // The XDG base directory specification demands that only the owner has access to the runtime
  // directory.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  std::vector<std::pair<std::string, std::string>> all{{"DISPLAY", display},
                                                       {"QT_QPA_PLATFORM", "xcb"},
                                                       {"XDG_RUNTIME_DIR", runtime},
                                                       {"DBUS_SESSION_BUS_ADDRESS", SessionBusAddress(dir)},
                                                       {"QT_SCALE_FACTOR", "1"},
                                                       {"QT_ENABLE_HIGHDPI_SCALING", "0"},
                                                       {"LANG", "C.UTF-8"}};
  for (const auto& [name, value] : env) {
    // A name already present gets its value replaced, so no variable is passed twice:
    // QT_SCALE_FACTOR given as 1.5 leaves that one entry instead of 1.
    auto same = std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.first == name; });
    if (same != all.end()) {
      same->second = value;
    } else {
      all.emplace_back(name, value);
    }
  }
  std::vector<std::string> argv{LUMI_E2E_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  process_ = std::make_unique<ChildProcess>(argv, all, dir.File(log));
}

bool Program::WaitForMainWindow(std::chrono::milliseconds timeout, bool may_overhang) {
  const Rect screen{0, 0, x_.Width(), x_.Height()};
  const auto covers = [&](const Rect& g) {
    // On a 1000x700 screen a window of 1001x701 at (0, 0) passes here but fails the exact test
    // below.
    if (may_overhang) return g.x <= 0 && g.y <= 0 && g.x + g.w >= screen.w && g.y + g.h >= screen.h;
    return g.x == screen.x && g.y == screen.y && g.w == screen.w && g.h == screen.h;
  };
  // The wait also ends with true when the process has exited, so the check of main_ after it turns
  // an exit without a window into false.
  return WaitUntil(
      [&] {
        if (!process_->Running()) return true;  // nothing to wait for; main_ stays 0
        for (Window w : x_.WindowsOfPid(process_->Pid())) {
          const Rect g = x_.RootGeometry(w);
          if (covers(g)) {
            main_ = w;
            return true;
          }
        }
        return false;
      },
      timeout) &&
         main_ != 0;
}

// Top-level windows are compared as well as ids, so a window that shares the main one's top level
// is not reported.
std::optional<Window> Program::OtherWindow() const {
  for (Window w : x_.WindowsOfPid(process_->Pid()))
    if (w != main_ && x_.TopLevel(w) != x_.TopLevel(main_)) {
      const auto types = x_.WindowTypes(w);
      if (std::find(types.begin(), types.end(), "_NET_WM_WINDOW_TYPE_TOOLTIP") == types.end()) return w;
    }
  return std::nullopt;
}

}  // namespace e2e
