/*
 * Builds a TForm1 without starting it and checks a few initial control values.
 */
#include <gtest/gtest.h>

#include "core/form.h"
#include "fakes/fake_desktop.h"

TEST(Form, IsBuiltWithItsControls) {
  FakeDesktop desktop;
  TForm1 form(desktop);
  EXPECT_EQ(form.ILbmp.Count(), 16);
  EXPECT_EQ(form.Panel1.Width(), 265);
  EXPECT_TRUE(form.bbtrans.Down());
}
