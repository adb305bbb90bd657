#pragma once
// The tests' pointer and keyboard in a headless session: an input client of the session
// (virtual_input on sway, kwin_input on KWin) that reads one command a line from one FIFO and
// answers each with one line on another, "ok" once the compositor has taken it, else
// "error: why". So a command never overtakes the one before it, and a test's next look at the
// screen follows its input.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "support/process.h"

class InputFifo {
 public:
  InputFifo() = default;
  ~InputFifo();
  InputFifo(const InputFifo&) = delete;
  InputFifo& operator=(const InputFifo&) = delete;

  // Makes the FIFOs `commands` and `answers`, starts the client with `start` (given both paths)
  // and waits for its first "ok": its devices exist. False, with a test failure, when not.
  using Starter = std::function<std::unique_ptr<ChildProcess>(const std::string& commands, const std::string& answers)>;
  bool Start(const std::string& commands, const std::string& answers, const Starter& start);

  // Each call returns once the compositor has taken the input; false, with a test failure,
  // when it did not. Buttons: 1 left, 2 middle, 3 right. Keys by their keysym names (Tab,
  // Shift_L, Escape, Return, a).
  bool PointerMove(int x, int y) { return Send("abs " + std::to_string(x) + " " + std::to_string(y)); }
  bool PointerPress(int button = 1) { return Send("down " + std::to_string(button)); }
  bool PointerRelease(int button = 1) { return Send("up " + std::to_string(button)); }
  bool ButtonClick(int button = 1) { return Send("click " + std::to_string(button)); }
  bool Key(const std::string& name, bool down) { return Send("key " + name + (down ? " down" : " up")); }
  bool KeyTap(const std::string& name) { return Key(name, true) && Key(name, false); }

  // The client itself goes first when its session stops.
  void Stop();

 private:
  // Sends one command and waits for its answer.
  bool Send(const std::string& command);
  // The client's next answer line; "" when none came in time.
  std::string Answer(std::chrono::milliseconds timeout);

  std::unique_ptr<ChildProcess> client_;
  int commands_ = -1, answers_ = -1;
  std::string pending_;  // read from the answers, not yet a whole line
};
