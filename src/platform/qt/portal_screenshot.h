#pragma once
// The screen's picture from the desktop portal (org.freedesktop.portal.Screenshot), asked for
// without a dialog: what a Wayland session offers a client in place of reading the screen.
#include <QDBusConnection>
#include <QPoint>
#include <QSize>
#include <QString>
#include <chrono>

#include "raster/bitmap.h"

class PortalScreenshot {
 public:
  // On a connection of its own to the session bus, or to the bus at `bus_address`: the
  // application's shared connection delivers no signal before the event loop first runs,
  // and the first snapshot is taken before that. `deadline`: how long the answer may take.
  explicit PortalScreenshot(std::chrono::milliseconds deadline = std::chrono::seconds(10));
  PortalScreenshot(const QString& bus_address, std::chrono::milliseconds deadline);
  ~PortalScreenshot();
  PortalScreenshot(const PortalScreenshot&) = delete;
  PortalScreenshot& operator=(const PortalScreenshot&) = delete;

  // Fills dest with the picture's part at `origin` (the primary screen's corner on the
  // desktop), dest's size, both in the pixels of `screen`, the whole desktop's size (empty:
  // in the picture's own). Throws std::runtime_error, saying why, when there is no portal,
  // it refuses or does not answer in time, or its file is not a fresh local picture that
  // covers that part. Blocks until then; the toolkit's events wait meanwhile.
  void Capture(TBitmap& dest, QPoint origin, QSize screen = {}) const;

 private:
  QDBusConnection bus_;
  std::chrono::milliseconds deadline_;
};
