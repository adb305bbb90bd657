#pragma once
// Qt's mouse input in the terms of the picture control's events.
#include <QMouseEvent>
#include <optional>

#include "platform/controls.h"

std::optional<TMouseButton> ToMouseButton(Qt::MouseButton b);
// Keys held and buttons down; for a press it includes the pressed button, for a release
// it no longer does (Qt reports buttons() that way).
TShiftState ToShiftState(const QMouseEvent& event);
TShiftState ToShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
