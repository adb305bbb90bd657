#pragma once
// Where every event enters the form: the user's input on the controls, the window system's
// notices and the form's own start-up. A failure raised while the event's handler runs is
// shown in the application's error box, its message under Title, and the program goes on.
#include <exception>
#include <string>
#include <utility>

#include "platform/desktop.h"

class EventDispatcher {
 public:
  explicit EventDispatcher(Desktop& desktop) : desktop_(desktop) {}

  std::string Title;  // the caption of the error box

  // Runs the handler of an event entering the form, then reports its failure. An event that
  // arrives while the box is open (the box waits in an event loop of its own) is dispatched
  // like any other. A template, not a std::function: the pointer's moves come through here
  // hundreds of times a second.
  template <class Handler>
  void Dispatch(Handler&& handler) {
    try {
      std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
      desktop_.ShowError(e.what(), Title);
    }
  }

 private:
  Desktop& desktop_;
};
