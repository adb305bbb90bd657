#pragma once
// A headless sway session of the test's own, with XWayland and the desktop portal, in a mount
// and network namespace of its own: a private /tmp, so that XWayland's display :0, its sockets
// and the portal's picture file never meet another session's.
#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QRect>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input_fifo.h"
#include "support/process.h"

class ScreencopyCapture;

class SwaySession {
 public:
  SwaySession();
  ~SwaySession();

  // The output's size.
  static constexpr int kWidth = 1280, kHeight = 800;

  // Starts sway (1280 x 800, `config` added to its configuration) with the session's pointer
  // and keyboard, lets root's X clients into its XWayland, and starts the session bus,
  // PipeWire and the portal. Returns "" when all is
  // up, or why this machine cannot run the session at all (a reason to skip); a session that
  // should run but does not fails the test.
  std::string Start(const std::string& config);

  // Runs argv inside the session as a client of it, as root, with the session's environment.
  std::unique_ptr<ChildProcess> Run(const std::vector<std::string>& argv, const std::string& log = "/dev/null");
  // The same, waited for; its exit status, or -1 when it did not end within the time.
  int RunToEnd(const std::vector<std::string>& argv, int timeout_ms = 10000);

  // A file of the test's folder (seen alike inside and outside the session).
  std::string File(const std::string& name) const { return dir_.File(name); }
  // The output's picture as grim takes it, written to File(name); false when grim failed.
  bool Grim(const std::string& name);
  // grim's picture, read back (a null image when grim failed).
  QImage GrimPicture(const std::string& name = "grim.png");
  // The output's picture copied by the compositor in this process (about 20 ms, against grim's
  // 150); a null image, with a test failure, when the copy failed.
  QImage Screen();

  // The session's pointer and keyboard, one of each for the whole session. Each call returns
  // once the compositor has taken the input; false, with a test failure, when it did not.
  // Buttons: 1 left, 2 middle, 3 right. Keys by their keysym names (Tab, Shift_L, Escape, a).
  bool PointerMove(int x, int y);
  bool PointerPress(int button = 1);
  bool PointerRelease(int button = 1);
  bool Click(int x, int y, int button = 1);
  bool Key(const std::string& name, bool down);
  bool KeyTap(const std::string& name) { return Key(name, true) && Key(name, false); }
  QPoint Pointer() const { return pointer_; }
  // Where a cursor image at the pointer may lie: any cursor of up to 32 x 32 whose hot spot lies
  // within 16 pixels of its top-left corner (the pen's at its corner, the eraser's at its centre,
  // the arrow's near its corner). The compositor draws the cursor into the output's pictures.
  QRect CursorArea() const { return QRect(pointer_ - QPoint(16, 16), QSize(48, 48)); }

  // The focused window's app_id (a native client) or class (an X11 client); "" when no window
  // has the focus, or the tree could not be read.
  std::string FocusedWindow();
  // Where the window of that app_id or class lies; an empty rectangle when it is not there.
  QRect WindowRect(const std::string& name);

 private:
  std::vector<std::string> InNamespace(const std::vector<std::string>& argv, bool as_nobody,
                                       const std::vector<std::string>& env) const;
  std::vector<std::string> ClientEnvironment() const;
  bool StartInput();
  // The windows of the tree, read anew: the first node for which pick holds.
  template <class Pick>
  std::optional<QJsonObject> FindWindow(Pick&& pick);

  TempDir dir_;
  std::unique_ptr<ChildProcess> holder_;
  std::string holder_pid_;  // the process whose namespaces the session lives in
  std::string wayland_socket_, sway_socket_;
  // Stopped in the reverse order of their start.
  std::vector<std::unique_ptr<ChildProcess>> services_;
  InputFifo input_;
  QPoint pointer_{kWidth - 1, kHeight - 1};
  std::unique_ptr<ScreencopyCapture> screencopy_;
};
