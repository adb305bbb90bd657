/*
 * Keeps a widget in step with its TImage: the control's callbacks lead to syncFromControl, which
 * sets geometry, visibility and covered area, and paintEvent draws the picture. The control counts
 * device pixels and Qt logical ones, hence the conversions both ways.
 */
#include "platform/qt/loupe_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "platform/qt/widget_geometry.h"

LoupeWidget::LoupeWidget(TImage& image, const PaintKey& key, QWidget* parent)
    : QWidget(parent), image_(image), key_(key) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  image_.OnStateChange = [this] { syncFromControl(); };
  image_.OnInvalidate = [this](const TCanvasRect&) {
    syncFromControl();  // the first drawing creates the picture, which makes it showable
    // The loupe is small: repaint it whole.
    update();
    // The same rectangle twice: the pixels inside are new even where the area, all that
    // syncFromControl compares, is not.
    if (areaChanged) areaChanged(shown_area_, shown_area_);
  };
  syncFromControl();
}

LoupeWidget::~LoupeWidget() {
  // Both callbacks capture this, so they must not outlast the widget.
  image_.OnStateChange = nullptr;
  image_.OnInvalidate = nullptr;
}

QRect LoupeWidget::computeShownArea() const {
  if (!image_.Visible() || !image_.HasPicture()) return {};
  const TBitmap& picture = image_.Picture();
  // A 200 x 200 control with a 150 x 120 picture covers 150 x 120.
  return QRect(ClampToInt(image_.Left()), ClampToInt(image_.Top()), std::min(image_.Width(), picture.Width()),
               std::min(image_.Height(), picture.Height()));
}

void LoupeWidget::syncFromControl() {
  const qreal dpr = devicePixelRatioF();
  setGeometry(ToLogical(QRect(ClampToInt(image_.Left()), ClampToInt(image_.Top()), image_.Width(), image_.Height()),
                        dpr));
  setVisible(image_.Visible() && image_.HasPicture());
  const QRect before = shown_area_;
  shown_area_ = computeShownArea();
  // Stored before the call, so shownArea() already matches the second rectangle.
  if (before != shown_area_ && areaChanged) areaChanged(before, shown_area_);
}

void LoupeWidget::paintEvent(QPaintEvent* event) {
  if (!image_.HasPicture()) return;
  QPainter painter(this);
  const qreal dpr = devicePixelRatioF();
  // Beyond its picture the loupe paints nothing and the picture beneath shows.
  for (const QRect& r : event->region()) PaintSurface(painter, image_.Picture(), ToDevice(r, dpr), key_);
}
