#pragma once
// The running Lumiscribe on the user's session bus: it owns the program's name, so a second
// start finds it, and answers the actions asked of it on its one object.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class SessionBusObject;

class SessionBusService {
 public:
  enum class Claim { Owned, Taken, NoBus };

  // actions: the form's action names; each is a method without arguments (next-mode: NextMode).
  explicit SessionBusService(std::vector<std::string> actions);
  ~SessionBusService();

  // Takes the program's name; Taken when another process holds it. After the application
  // object exists; calls are answered from its event loop on.
  Claim claim();
  // Gives the name up: the program is closing and a new start must not reach it.
  void release();

  // Runs an action in the form. Called from the event loop, never while a modal box is open:
  // an action that comes then is refused, and its caller told so.
  std::function<void(const std::string& action)> perform;
  // Raises the window above the others, after the action "activate" of a second start.
  std::function<void()> present;

 private:
  std::unique_ptr<SessionBusObject> object_;
  bool owned_ = false;
};
