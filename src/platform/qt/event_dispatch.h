#pragma once
#include <exception>
#include <utility>

// Shows a handler's failure in the application's error box (its message under the caption
// "Lumiscribe", an OK button).
void ShowHandlerFailure(const std::exception& failure);

// Every event enters the form through here: a failure raised by a handler is shown in
// the application's error box and the program goes on. A template, not a std::function:
// the pointer's moves come through here hundreds of times a second, and wrapping each
// handler would cost an allocation every time.
template <class Handler>
void RunHandler(Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& e) {
    ShowHandlerFailure(e);
  }
}
