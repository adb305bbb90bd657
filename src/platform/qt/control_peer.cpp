/*
 * Pushes a control's state onto its widget, one way; a later change shows only after another call.
 */
#include "platform/qt/control_peer.h"

#include <QString>
#include <QWidget>

#include "platform/controls.h"
#include "platform/qt/widget_geometry.h"

void ShowControlState(QWidget& widget, const TControl& control) {
  widget.setGeometry(ClampToInt(control.Left()), ClampToInt(control.Top()), control.Width(), control.Height());
  widget.setEnabled(control.Enabled());
  widget.setVisible(control.Visible());
  // The empty string clears a tip set by an earlier call.
  widget.setToolTip(control.ShowHint ? QString::fromStdString(control.Hint) : QString());
}
