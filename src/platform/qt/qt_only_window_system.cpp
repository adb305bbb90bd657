/*
 * Reads the primary screen through Qt and passes a request for focus to the attached window, if
 * there is one. Capture fills the bitmap at the size the caller gave it, and throws
 * std::runtime_error when no picture can be had.
 */
#include "platform/qt/qt_only_window_system.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <stdexcept>

void QtOnlyWindowSystem::Activate() {
  if (window_) window_->activateWindow();
}

// Qt reads the primary screen itself: the origin is its own.
void QtOnlyWindowSystem::Capture(TBitmap& dest, QPoint, bool) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) throw std::runtime_error("there is no screen to read");
  const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGBX8888);
  if (shot.isNull()) throw std::runtime_error("the screen could not be read");
  for (int y = 0; y < dest.Height(); ++y) {
    TPixel* row = dest.ScanLine(y);
    // A bitmap larger than the shot is black beyond it; a larger shot is cropped.
    for (int x = 0; x < dest.Width(); ++x)
      row[x] = x < shot.width() && y < shot.height()
                   ? ToPixel(reinterpret_cast<const TPixel*>(shot.constScanLine(y))[x])
                   : ToPixel(clBlack);
  }
}
