/*
 * Checks that ShowControlState carries a control's bounds, state and hint over to a widget, and
 * what becomes of a position too large for it.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "platform/controls.h"
#include "platform/qt/control_peer.h"

namespace {

TEST(ControlPeer, WidgetTakesBoundsStateAndHint) {
  QWidget parent;
  QWidget widget(&parent);
  TPanel control;
  control.SetBounds(12, 34, 56, 78);
  control.SetEnabled(false);
  control.SetVisible(false);
  control.Hint = "hint";
  ShowControlState(widget, control);
  EXPECT_EQ(widget.geometry(), QRect(12, 34, 56, 78));
  EXPECT_FALSE(widget.isEnabled());
  EXPECT_TRUE(widget.isHidden());
  EXPECT_EQ(widget.toolTip(), "hint");

  // The same widget again, so that a state once set is also taken back.
  control.SetEnabled(true);
  control.SetVisible(true);
  control.ShowHint = false;
  ShowControlState(widget, control);
  EXPECT_TRUE(widget.isEnabled());
  EXPECT_FALSE(widget.isHidden());
  EXPECT_TRUE(widget.toolTip().isEmpty()) << "a hint not to be shown leaves no tool tip";
}

TEST(ControlPeer, PositionBeyondWhatQtHoldsIsClampedNotWrapped) {
  QWidget parent;
  QWidget widget(&parent);
  TPanel control;
  // 2^40 has 32 zero low bits: cut to an int it would give 0, not the limit of 16777216.
  control.SetBounds(std::int64_t{1} << 40, -(std::int64_t{1} << 40), 10, 10);
  ShowControlState(widget, control);
  EXPECT_EQ(widget.x(), 1 << 24);
  EXPECT_EQ(widget.y(), -(1 << 24));
}

}  // namespace
