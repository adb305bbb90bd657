#include "platform/qt/control_peer.h"

#include <QString>
#include <QWidget>
#include <algorithm>
#include <cstdint>

#include "platform/controls.h"

namespace {

// Qt widget coordinates are ints (and Qt copes only with far smaller ones).
int ToWidgetCoord(std::int64_t v) {
  constexpr std::int64_t kLimit = 1 << 24;
  return static_cast<int>(std::clamp<std::int64_t>(v, -kLimit, kLimit));
}

}  // namespace

void ShowControlState(QWidget& widget, const TControl& control) {
  widget.setGeometry(ToWidgetCoord(control.Left()), ToWidgetCoord(control.Top()), control.Width(), control.Height());
  widget.setEnabled(control.Enabled());
  widget.setVisible(control.Visible());
  widget.setToolTip(control.ShowHint ? QString::fromStdString(control.Hint) : QString());
}
