#pragma once
// Where every event enters the form: the user's input on the controls, the window system's
// notices and the form's own start-up. A failure raised while the event's handler runs is
// shown in the application's error box, its message under Title, and the program goes on.
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop.h"

class EventDispatcher {
 public:
  explicit EventDispatcher(Desktop& desktop) : desktop_(desktop) {}

  std::string Title;  // the caption of the error box

  // Runs the handler of an event entering the form, then reports what failed in it: the
  // failures its steps deferred, then its own. An event that arrives while the box is open
  // (the box waits in an event loop of its own) is dispatched like any other. A template,
  // not a std::function: the pointer's moves come through here hundreds of times a second.
  template <class Handler>
  void Dispatch(Handler&& handler) {
    std::vector<std::string> failures;
    {
      const InProgress event(*this, failures);
      try {
        std::forward<Handler>(handler)();
      } catch (const std::exception& e) {
        failures.emplace_back(e.what());
      }
    }
    Report(failures);
  }

  // Runs a step whose failure must not cut the event short (the window must still work and
  // show what it has): the failure is reported once the event's handler has done all the
  // rest, or at once when no event is in progress.
  template <class Step>
  void DeferFailure(Step&& step) {
    try {
      std::forward<Step>(step)();
    } catch (const std::exception& e) {
      if (!failures_) return Report({e.what()});
      failures_->emplace_back(e.what());
    }
  }

 private:
  // The event whose handler runs: the failures its steps defer go to it until it ends.
  class InProgress {
   public:
    InProgress(EventDispatcher& dispatcher, std::vector<std::string>& failures)
        : dispatcher_(dispatcher), outer_(dispatcher.failures_) {
      dispatcher_.failures_ = &failures;
    }
    ~InProgress() { dispatcher_.failures_ = outer_; }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;

   private:
    EventDispatcher& dispatcher_;
    std::vector<std::string>* outer_;
  };

  void Report(const std::vector<std::string>& failures) {
    for (const std::string& message : failures) desktop_.ShowError(message, Title);
  }

  Desktop& desktop_;
  std::vector<std::string>* failures_ = nullptr;  // of the event in progress
};
