/*
 * Runs a request-and-answer loop: ServeInputCommands opens both FIFOs, connects to the compositor
 * and starts the devices, then hands each non-empty line to Execute, which parses it and calls the
 * matching InputDevices method. Errors travel as strings, empty meaning success. A refused command
 * gets an error line and the loop goes on, while a lost connection ends it.
 */
#include "input_commands.h"

#include <linux/input-event-codes.h>

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// The evdev code of a button's number as the tests name it; 0 for none.
uint32_t ButtonCode(int number) {
  switch (number) {
    case 1: return BTN_LEFT;
    case 2: return BTN_MIDDLE;
    case 3: return BTN_RIGHT;
    default: return 0;
  }
}

// Carries out one command; "" on success, else why not.
std::string Execute(const std::string& line, InputDevices& devices) {
  std::istringstream in(line);
  std::string verb;
  in >> verb;
  if (verb == "abs") {
    int x = -1, y = -1;
    in >> x >> y;
    if (!in || x < 0 || y < 0) return "abs wants X Y on the output";
    return devices.MoveTo(x, y);
  }
  if (verb == "down" || verb == "up" || verb == "click") {
    int number = 0;
    in >> number;
    // A word that is no number leaves 0 in number, so "down x" is refused just as "down 4" is.
    const uint32_t button = ButtonCode(number);
    if (!button) return verb + " wants a button 1, 2 or 3";
    std::string why;
    if (verb != "up") why = devices.Button(button, true);
    // A click runs both calls, but a failed press skips the release, so the press's reason is the
    // one returned.
    if (why.empty() && verb != "down") why = devices.Button(button, false);
    return why;
  }
  if (verb == "key") {
    std::string name, state;
    in >> name >> state;
    if (state != "down" && state != "up") return "key wants NAME down|up";
    return devices.Key(name, state == "down");
  }
  return "unknown command: " + line;
}

}  // namespace

int ServeInputCommands(int argc, char** argv, InputDevices& devices) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " COMMANDS ANSWERS\n";
    return 2;
  }
  std::ifstream commands(argv[1]);
  std::ofstream answers(argv[2]);
  if (!commands || !answers) {
    std::cerr << "cannot open " << argv[1] << " or " << argv[2] << "\n";
    return 1;
  }
  const auto fail = [&](const std::string& why) {
    answers << "error: " << why << std::endl;
    std::cerr << why << "\n";
    return 1;
  };

  wl_display* display = wl_display_connect(nullptr);
  if (!display) return fail("no Wayland compositor at WAYLAND_DISPLAY");
  if (const std::string why = devices.Start(display); !why.empty()) return fail(why);
  // Start only sends its requests; a protocol error they cause shows here, before the first "ok"
  // is written.
  if (wl_display_roundtrip(display) < 0) return fail("the compositor refused the devices");
  answers << "ok" << std::endl;

  for (std::string line; std::getline(commands, line);) {
    if (line.empty()) continue;
    const std::string why = Execute(line, devices);
    if (wl_display_roundtrip(display) < 0) return fail("the compositor went away");
    // The flush in endl matters: the other end waits for this line before it sends its next
    // command.
    answers << (why.empty() ? "ok" : "error: " + why) << std::endl;
  }
  wl_display_disconnect(display);
  return 0;
}
