#pragma once
// What must hold after every event the form handles, whatever came before. A broken
// rule prints the rule and the events so far, then aborts, so the fuzzer keeps the input.
#include <string>

#include "core/form.h"
#include "fakes/fake_desktop.h"

class FormInvariants {
 public:
  FormInvariants(TForm1& form, FakeDesktop& desktop, const std::string& events)
      : form_(form), desktop_(desktop), events_(events) {}

  // Mode, toolbar, window state and ink colours: checked after every event.
  void CheckAlways();
  // A release on the picture ends every stroke and composes the display afresh.
  void CheckAfterRelease();
  // Every display pixel is the ink where there is ink, the background elsewhere (over
  // the part that all three surfaces cover).
  void CheckDisplayComposed(const char* after);
  // A double click outside browse mode leaves no ink and shows the background alone.
  void CheckInkCleared(const char* after);
  // The ink layer equals expected, pixel for pixel.
  bool SameInk(const TBitmap& expected) const;
  void CheckSameInk(const TBitmap& expected, const char* rule);
  // The cursor over the picture follows the mode at every move.
  void CheckCursorFollowsMode();
  // The toolbar stays within the window after a drag ends, unless it is wider or taller.
  void CheckPanelInside();

  [[noreturn]] void Fail(const std::string& rule);

 private:
  TForm1& form_;
  FakeDesktop& desktop_;
  const std::string& events_;
};
