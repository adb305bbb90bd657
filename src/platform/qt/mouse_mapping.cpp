/*
 * Turns Qt's mouse buttons and modifiers into the control's button value and shift flags.
 */
#include "platform/qt/mouse_mapping.h"

std::optional<TMouseButton> ToMouseButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return mbLeft;
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    // NoButton and extra buttons such as back have no counterpart here: callers must handle the
    // empty result.
    default: return std::nullopt;
  }
}

TShiftState ToShiftState(const QMouseEvent& event) { return ToShiftState(event.modifiers(), event.buttons()); }

TShiftState ToShiftState(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
  // Shift held with the left button down gives ssShift | ssLeft.
  TShiftState s = 0;
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  return s;
}
