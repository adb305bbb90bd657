#pragma once
// What every control's widget takes from its control, whatever the kind of control.
class QWidget;
class TControl;

// Shows the control's bounds, enabled state, visibility and hint (the tool tip, empty while
// ShowHint is off) on its widget.
void ShowControlState(QWidget& widget, const TControl& control);
