#pragma once
// The screen's picture from the desktop portal (org.freedesktop.portal.Screenshot), asked for
// without a dialog: what a Wayland session offers a client in place of reading the screen.
#include <QDBusConnection>
#include <QPoint>
#include <chrono>

#include "raster/bitmap.h"

class PortalScreenshot {
 public:
  // `bus`: the session bus where the portal answers; `deadline`: how long its answer may take.
  explicit PortalScreenshot(QDBusConnection bus, std::chrono::milliseconds deadline = std::chrono::seconds(10));

  // Fills dest with the picture's part at `origin` (the primary screen's corner on the
  // desktop), dest's size. Throws std::runtime_error, saying why, when there is no portal,
  // it refuses or does not answer in time, or its file is not a fresh local picture that
  // covers that part. Blocks until then; the toolkit's events wait meanwhile.
  void Capture(TBitmap& dest, QPoint origin) const;

 private:
  QDBusConnection bus_;
  std::chrono::milliseconds deadline_;
};
