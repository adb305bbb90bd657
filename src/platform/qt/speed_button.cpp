/*
 * Draws a flat-coloured button with a bevelled edge and a glyph, and reports left clicks to its
 * control. The mouse handlers keep held_ and over_, shownCell derives the face from these and the
 * control's state, and paintEvent draws that face. The control's own state is read afresh at each
 * paint, so a change there needs syncFromControl to bring the repaint.
 */
#include "platform/qt/speed_button.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

#include "platform/controls.h"
#include "platform/qt/control_peer.h"

QImage LoadGlyphImage(const QString& resource) {
  QImage image(resource);
  if (image.isNull() || image.width() == 0 || image.height() == 0) return {};
  image = image.convertToFormat(QImage::Format_ARGB32);
  // Alpha is forced to opaque on both sides of the comparison, so only the colour decides;
  // matching pixels anywhere in the image become fully transparent.
  const QRgb transparent = image.pixel(0, image.height() - 1) | 0xFF000000u;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] | 0xFF000000u) == transparent) line[x] = 0;
  }
  return image;
}

SpeedButton::SpeedButton(TSpeedButton& button, const QString& glyph_resource, QWidget* parent)
    : QWidget(parent), button_(button), glyph_(LoadGlyphImage(glyph_resource)) {
  setFocusPolicy(Qt::NoFocus);
  // A press on a control belongs to the control, even when it is disabled.
  setAttribute(Qt::WA_NoMousePropagation);
  syncFromControl();
}

void SpeedButton::syncFromControl() {
  ShowControlState(*this, button_);
  // Disabling ends a press under way, so the release that follows makes no click.
  if (!button_.Enabled()) held_ = false;
  update();
}

// The order decides: disabled wins over down, and down over pressed, so a button that is already
// down looks the same while held.
int SpeedButton::shownCell() const {
  if (!button_.Enabled()) return 1;
  if (button_.Down()) return 3;
  if (held_ && over_) return 2;
  return 0;
}

void SpeedButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  const int cell = shownCell();
  const bool sunken = cell == 2 || cell == 3;

  p.fillRect(r, palette().color(QPalette::Button));
  const QColor top_left = palette().color(sunken ? QPalette::Dark : QPalette::Light);
  const QColor bottom_right = palette().color(sunken ? QPalette::Light : QPalette::Dark);
  p.setPen(top_left);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(bottom_right);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());

  if (glyph_.isNull()) return;
  const int cells = std::max(1, button_.NumGlyphs);
  const int cell_width = glyph_.width() / cells;
  if (cell_width <= 0) return;
  QPixmap face;
  // Only a strip of four or more cells has a picture per state: 64 pixels wide with 4 cells gives
  // 16 each, and cell 2 starts at x = 32. Shorter strips use their first cell, greyed by the style
  // when disabled.
  if (cells >= 4) {
    face = QPixmap::fromImage(glyph_.copy(cell * cell_width, 0, cell_width, glyph_.height()));
  } else {
    face = QPixmap::fromImage(glyph_.copy(0, 0, cell_width, glyph_.height()));
    if (!button_.Enabled()) {
      QStyleOption option;
      option.initFrom(this);
      face = style()->generatedIconPixmap(QIcon::Disabled, face, &option);
    }
  }
  const int shift = sunken ? 1 : 0;  // a pressed face moves its picture down and right
  // A 25 pixel wide button with a 16 pixel cell draws it at x = 4, or 5 when sunken.
  const int x = (r.width() - cell_width) / 2 + shift;
  const int y = (r.height() - glyph_.height()) / 2 + shift;
  p.drawPixmap(x, y, face);
}

void SpeedButton::beginPress(const QPointF& pos) {
  held_ = true;
  over_ = rect().contains(pos.toPoint());
  update();
}

void SpeedButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  beginPress(event->position());
}

void SpeedButton::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The second press of a double click: its release is an ordinary click again.
  beginPress(event->position());
  button_.UserDblClick();
}

void SpeedButton::mouseMoveEvent(QMouseEvent* event) {
  if (!held_) return;
  // Qt keeps sending moves to the pressed widget when the pointer leaves it, so the face can rise
  // outside and sink again on return.
  const bool over = rect().contains(event->position().toPoint());
  if (over == over_) return;
  over_ = over;
  update();
}

void SpeedButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !held_) return;
  held_ = false;
  const bool click = rect().contains(event->position().toPoint());
  over_ = false;
  update();
  // Called last, with the press already cleared, so the handler finds the button at rest; a
  // release outside the button cancels the click.
  if (click) button_.UserClick();
}
