#pragma once
// The command loop of the tests' input clients (virtual_input on sway, kwin_input on KWin):
//
//   CLIENT COMMANDS ANSWERS
//
// reads one command a line from the FIFO COMMANDS and, once the compositor has taken it (a
// round trip), writes one line to the FIFO ANSWERS: "ok", or "error: why". The first answer,
// "ok", says that the devices exist. Commands:
//   abs X Y            the pointer to (X, Y) of the output
//   down N / up N      button N (1 left, 2 middle, 3 right) pressed / released
//   click N            down N, then up N
//   key NAME down|up   the key that types the keysym NAME (Tab, Shift_L, Control_L, Escape,
//                      Return, a) in the us layout
// It ends at the end of COMMANDS or when the compositor goes.
#include <wayland-client.h>

#include <cstdint>
#include <string>

// A client's devices. Each call returns "" once its requests are sent, else why not.
class InputDevices {
 public:
  virtual ~InputDevices() = default;
  // Binds the globals on the display and makes the devices.
  virtual std::string Start(wl_display* display) = 0;
  virtual std::string MoveTo(int x, int y) = 0;
  // button: its evdev code.
  virtual std::string Button(uint32_t button, bool down) = 0;
  virtual std::string Key(const std::string& name, bool down) = 0;
};

// Runs the loop for main's arguments on the compositor at WAYLAND_DISPLAY; main's exit status.
int ServeInputCommands(int argc, char** argv, InputDevices& devices);
