#pragma once
// A started form on a small fake screen, and the pointer as a user moves it.
#include <gtest/gtest.h>

#include <memory>

#include "core/form.h"
#include "fakes/fake_desktop.h"
#include "fakes/started_form.h"

class FormTest : public ::testing::Test {
 protected:
  FakeDesktop desktop;
  std::unique_ptr<TForm1> form;

  void SetUp() override { Start(64, 48); }

  void Start(int width, int height) {
    form = StartForm(desktop, width, height);
  }

  TBitmap& display() { return form->Image1.Picture(); }
  TBitmap& ink() { return *form->bmPen; }
  TBitmap& background() { return *form->bmBG; }

  void Press(int x, int y, TMouseButton b = mbLeft) { form->Image1.MouseDown(b, 0, x, y); }
  void Move(int x, int y) { form->Image1.MouseMove(0, x, y); }
  void Release(int x, int y, TMouseButton b = mbLeft) { form->Image1.MouseUp(b, 0, x, y); }
  void Click(int x, int y, TMouseButton b = mbLeft) {
    Press(x, y, b);
    Release(x, y, b);
  }
  // The five calls a double click with the left button arrives as.
  void DoubleClick(int x, int y) {
    Press(x, y);
    Release(x, y);
    form->Image1.DblClick();
    form->Image1.MouseDown(mbLeft, ssDouble, x, y);
    Release(x, y);
  }
  void PickSwatch(int index) { form->cbCOlor.UserSelect(index); }
  void PickWidth(int index) { form->cbWidth.UserSelect(index); }

  // Every display pixel is the ink where there is ink, the background elsewhere.
  void ExpectDisplayComposed() {
    for (int y = 0; y < display().Height(); ++y)
      for (int x = 0; x < display().Width(); ++x) {
        const TColor i = ink().Pixel(x, y);
        ASSERT_EQ(display().Pixel(x, y), i == KeyColor ? background().Pixel(x, y) : i) << x << "," << y;
      }
  }
  int CountInk(const TBitmap& b, TColor c) {
    int n = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) n += b.Pixel(x, y) == c;
    return n;
  }
};
