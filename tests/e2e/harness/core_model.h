#pragma once
// The drawing core run beside the real program: the same events on a form with a fake
// desktop whose screen is the fixture, so the screen can be compared with what the
// core draws.
#include <memory>

#include "core/form.h"
#include "fakes/fake_desktop.h"
#include "harness/image.h"

namespace e2e {

class CoreModel {
 public:
  explicit CoreModel(const Image& screen);
  TForm1& Form() { return *form_; }
  void Down(TMouseButton b, int x, int y);
  void Move(int x, int y, TShiftState held);
  void Up(TMouseButton b, int x, int y);
  Image Picture();  // the display picture
  Image Ink();      // the ink layer
  Image Screen();   // the display picture with the loupe over it where the core shows it
  // The keys the fake desktop reports as held (Shift, Ctrl), and as a shift state.
  void HoldKeys(bool shift, bool ctrl);
  TShiftState HeldKeys() const;

 private:
  FakeDesktop desktop_;
  std::unique_ptr<TForm1> form_;
};

Image ToImage(const TBitmap& b);

}  // namespace e2e
