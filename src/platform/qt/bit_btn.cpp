#include "platform/qt/bit_btn.h"

#include <QKeyEvent>

#include "platform/controls.h"
#include "platform/qt/control_peer.h"
#include "platform/qt/speed_button.h"

BitBtn::BitBtn(TBitBtn& button, const QString& glyph_resource, QWidget* parent)
    : QPushButton(parent), button_(button) {
  const QImage glyph = LoadGlyphImage(glyph_resource);
  if (!glyph.isNull()) {
    setIcon(QIcon(QPixmap::fromImage(glyph)));
    setIconSize(glyph.size());
  }
  setAutoDefault(false);
  setAttribute(Qt::WA_NoMousePropagation);
  connect(this, &QPushButton::clicked, this, [this] { button_.UserClick(); });
  syncFromControl();
}

void BitBtn::syncFromControl() {
  ShowControlState(*this, button_);
  // Reached with Tab only: a click leaves the focus where it was, so the keys typed after the
  // question it asks do not press the button again.
  setFocusPolicy(button_.TabOrder >= 0 ? Qt::TabFocus : Qt::NoFocus);
}

void BitBtn::keyPressEvent(QKeyEvent* event) {
  // Return and Enter click a focused button too, not only Space.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}
