/*
 * Brings up a session bus, a virtual KWin with XWayland and an input client as child processes,
 * then runs further programs against them. Start has to come first: it settles the bus address and
 * the X display, which the clients' environment and the screen pictures read later. The bus
 * socket, the logs, the scripts and the copied KWin binary share one temporary folder. Failures
 * are recorded as test failures on the spot, so a returned text stands only for a reason to skip.
 */
#include "kwin_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/qt/kwin_screenshot.h"
#include "raster/color.h"
#include "screen_picture.h"
#include "support/wait.h"

namespace {

using namespace std::chrono_literals;

// Start looks for each of these before it launches anything.
const char* const kTools[] = {"kwin_wayland", "Xwayland", "dbus-daemon", "xterm"};

// Serves both the search in OnPath and the PATH that Run hands to clients, so the two agree on
// which programs exist.
const char* const kPath = "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";

// Where the tool lies on the path; "" when nowhere.
std::string OnPath(const std::string& tool) {
  // The first folder that has the tool wins, so a copy in /usr/local/bin hides one in /usr/bin.
  std::istringstream folders(kPath);
  for (std::string folder; std::getline(folders, folder, ':');)
    if (access((folder + "/" + tool).c_str(), X_OK) == 0) return folder + "/" + tool;
  return "";
}

// The Wayland socket's name, in the session's runtime folder.
const char* const kSocket = "wayland-lumi";

}  // namespace

KWinSession::KWinSession() = default;

KWinSession::~KWinSession() {
  // The input client goes first, while KWin still runs. Popping from the back then ends KWin
  // before the bus it talks to; a vector's own destructor promises no such order.
  input_.Stop();
  while (!services_.empty()) services_.pop_back();
}

// Complete only once Start has read the display's name; until then DISPLAY is empty.
std::vector<std::string> KWinSession::ClientEnvironment() const {
  return {"WAYLAND_DISPLAY=" + std::string(kSocket),
          "XDG_RUNTIME_DIR=" + File("rt"),
          "DISPLAY=" + display_,
          "DBUS_SESSION_BUS_ADDRESS=" + bus_address_,
          "XDG_SESSION_TYPE=wayland",
          "XDG_CURRENT_DESKTOP=KDE",
          "LANG=C.UTF-8"};
}

std::unique_ptr<ChildProcess> KWinSession::Run(const std::vector<std::string>& argv, const std::string& log) {
  // env -i drops what the test inherited, so a client cannot reach the developer's own desktop
  // through a stray variable. {"xterm"} becomes env -i PATH=... HOME=...
  // WAYLAND_DISPLAY=wayland-lumi ... xterm.
  std::vector<std::string> all = {"env", "-i", "PATH=" + std::string(kPath), "HOME=" + dir_.Path()};
  for (const std::string& variable : ClientEnvironment()) all.push_back(variable);
  all.insert(all.end(), argv.begin(), argv.end());
  // The caller owns the process. It is not in services_, so the session's destructor does not stop
  // it.
  return std::make_unique<ChildProcess>(all, Environment{}, log);
}

int KWinSession::RunToEnd(const std::vector<std::string>& argv, int timeout_ms) {
  auto process = Run(argv, File("last-command.log"));
  if (!process->WaitExit(std::chrono::milliseconds(timeout_ms))) return -1;
  // -1 also stands for a process that ended without an exit status.
  return process->ExitStatus().value_or(-1);
}

QImage KWinSession::Screen() {
  TBitmap shot(kWidth, kHeight);
  try {
    KWinScreenshot(QString::fromStdString(bus_address_), 5s).Capture(shot, QPoint(0, 0));
  } catch (const std::runtime_error& error) {
    // The failure does not end the test, so the caller goes on with a null image.
    ADD_FAILURE() << "no picture from KWin: " << error.what();
    return QImage();
  }
  return ToPicture(shot);
}

std::string KWinSession::Start(const std::optional<std::vector<DesktopEntry>>& entries) {
  for (const char* tool : kTools)
    if (OnPath(tool).empty()) ADD_FAILURE() << tool << " is missing: scripts/install-deps.sh --tests installs it";
  // The loop above names all the missing tools at once. A failure recorded earlier in the test
  // ends Start here too. The empty string is the same as on success; only the recorded failure
  // tells them apart.
  if (::testing::Test::HasFailure()) return "";

  std::filesystem::create_directory(File("rt"));
  // The XDG rules want the runtime folder open to its owner alone.
  chmod(File("rt").c_str(), 0700);
  bus_address_ = "unix:path=" + File("rt/bus");
  // With --nofork the daemon stays the direct child, so ending this process ends the bus.
  services_.push_back(std::make_unique<ChildProcess>(
      std::vector<std::string>{"dbus-daemon", "--session", "--address=" + bus_address_, "--nofork", "--nopidfile"},
      Environment{}, File("dbus.log")));
  // The socket's file shows that the daemon has set up its address; KWin is started only after
  // that.
  if (!WaitUntil([&] { return std::filesystem::exists(File("rt/bus")); }, 10s)) {
    ADD_FAILURE() << "no session bus:\n" << services_.back()->Log();
    return "";
  }

  // The installed binary carries file capabilities, which a process here may not take on: a
  // copy without them runs. It has to keep its name, or it finds no platform plugin of its own.
  std::error_code copied;
  const std::string kwin_path = File("kwin_wayland");
  const std::string installed = OnPath("kwin_wayland");
  std::filesystem::copy_file(installed, kwin_path, copied);
  if (copied) {
    ADD_FAILURE() << "cannot copy " << installed << ": " << copied.message();
    return "";
  }
  // Where KWin looks for the desktop entries that give leave to its screenshots.
  std::vector<std::string> screenshot_leave = {"KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1"};
  // An empty list still counts as given: KWin's own check then runs, with the tests' entry alone
  // added. The entries are written before KWin starts.
  if (entries) {
    std::filesystem::create_directories(File("share/applications"));
    std::vector<DesktopEntry> all = *entries;
    all.push_back({"lumiscribe-tests.desktop",
                   "[Desktop Entry]\nType=Application\nName=Lumiscribe tests\nExec=" +
                       std::filesystem::read_symlink("/proc/self/exe").string() +
                       "\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n"});
    for (const DesktopEntry& entry : all) std::ofstream(File("share/applications/" + entry.name)) << entry.text;
    screenshot_leave = {"XDG_DATA_DIRS=" + File("share") + ":/usr/share", "XDG_DATA_HOME=" + File("data"),
                        "XDG_CACHE_HOME=" + File("cache")};
  }
  // KWin takes its clients' command lines as one argument each: a script of the test's.
  std::ofstream(File("announce.sh")) << "#!/bin/sh\necho \"$DISPLAY\" > " << File("display.new") << " && mv "
                                     << File("display.new") << " " << File("display") << "\nexec sleep infinity\n";
  // The script writes display.new and renames it, so a file named display is complete as soon as
  // it exists; the wait below relies on that.
  chmod(File("announce.sh").c_str(), 0755);
  const auto started = std::chrono::steady_clock::now();
  // KWin starts the client it is given once XWayland is up, with the display it chose.
  std::vector<std::string> argv = {"env", "-u", "WAYLAND_DISPLAY", "-u", "DISPLAY", "-u", "QT_QPA_PLATFORM",
                                   "XDG_RUNTIME_DIR=" + File("rt"), "DBUS_SESSION_BUS_ADDRESS=" + bus_address_,
                                   "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1", "XDG_CURRENT_DESKTOP=KDE",
                                   "HOME=" + dir_.Path()};
  // These have to stand before the program's path: env takes NAME=VALUE words only up to the
  // command, and later ones would reach KWin as arguments.
  argv.insert(argv.end(), screenshot_leave.begin(), screenshot_leave.end());
  argv.insert(argv.end(), {kwin_path, "--virtual", "--width", std::to_string(kWidth), "--height",
                           std::to_string(kHeight), "--xwayland", "--socket", kSocket, "--no-lockscreen",
                           File("announce.sh")});
  services_.push_back(std::make_unique<ChildProcess>(argv, Environment{}, File("kwin.log")));
  ChildProcess& kwin = *services_.back();
  // A KWin that dies ends the wait at once instead of using up the 20 seconds.
  const bool up = WaitUntil([&] { return !kwin.Running() || std::filesystem::exists(File("display")); }, 20s);
  if (!up || !kwin.Running()) {
    const std::string log = kwin.Log();
    // Where KWin cannot start at all (no OpenGL, no rights), there is nothing to test here.
    if (!kwin.Running() && log.find("Operation not permitted") != std::string::npos)
      return "KWin cannot start on this machine:\n" + log;
    ADD_FAILURE() << "KWin did not come up:\n" << log;
    return "";
  }
  // Reading a word drops the newline that echo wrote; a blank line leaves display_ empty.
  std::istringstream(ReadFile(File("display"))) >> display_;
  if (display_.empty()) {
    ADD_FAILURE() << "KWin named no X display";
    return "";
  }
  // Possible only now, as Run passes the display's name on to the input client.
  const bool input = input_.Start(File("input-commands"), File("input-answers"),
                                  [&](const std::string& commands, const std::string& answers) {
                                    return Run({LUMI_KDE_INPUT, commands, answers}, File("input.log"));
                                  });
  // The output's corner, where the cursor is out of every test's way.
  if (!input || !input_.PointerMove(kWidth - 1, kHeight - 1)) return "";
  start_time_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  return "";
}
