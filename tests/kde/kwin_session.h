#pragma once
// A headless KWin session of the test's own (`kwin_wayland --virtual`, llvmpipe) with XWayland
// and a session bus, its pointer and keyboard through KWin's fake input, and its pictures from
// KWin's screenshot service. KWin picks a free X display itself and tells the clients it starts.
#include <QImage>
#include <QPoint>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input_fifo.h"
#include "support/process.h"

class KWinSession {
 public:
  KWinSession();
  ~KWinSession();

  // The output's size.
  static constexpr int kWidth = 1280, kHeight = 800;

  // A desktop entry, as a desktop installs one: its file name and text.
  struct DesktopEntry {
    std::string name, text;
  };

  // Starts the session bus, KWin with its XWayland and the input client. Returns "" when all is
  // up, or why this machine cannot run KWin at all (a reason to skip); a session that should run
  // but does not fails the test.
  // With no entries KWin hands its screenshots to every client. With entries it hands them, as on
  // a Plasma desktop, only to the programs whose entries list its screenshot service: the tests
  // themselves (an entry of the session's own) and those the entries given name.
  std::string Start(const std::optional<std::vector<DesktopEntry>>& entries = std::nullopt);

  // Runs argv as a client of the session, with the session's environment.
  std::unique_ptr<ChildProcess> Run(const std::vector<std::string>& argv, const std::string& log = "/dev/null");
  // The same, waited for; its exit status, or -1 when it did not end within the time.
  int RunToEnd(const std::vector<std::string>& argv, int timeout_ms = 10000);

  // A file of the test's folder.
  std::string File(const std::string& name) const { return dir_.File(name); }
  // The output's picture from KWin, without the cursor; a null image, with a test failure,
  // when KWin gave none.
  QImage Screen();

  // The session's pointer and keyboard, and a click at a point.
  InputFifo& Input() { return input_; }
  bool Click(int x, int y, int button = 1) { return input_.PointerMove(x, y) && input_.ButtonClick(button); }

  // The whole session, from KWin's start until its socket, XWayland and the input were up.
  std::chrono::milliseconds StartTime() const { return start_time_; }

 private:
  std::vector<std::string> ClientEnvironment() const;

  TempDir dir_;
  std::string bus_address_, display_;
  // Stopped in the reverse order of their start.
  std::vector<std::unique_ptr<ChildProcess>> services_;
  InputFifo input_;
  std::chrono::milliseconds start_time_{0};
};
