#pragma once
// The screen's picture from KWin's own screenshot service (org.kde.KWin.ScreenShot2) over the
// session bus: what KDE Plasma's compositor hands a client in place of reading the screen, with
// no portal and no dialog (76-107 ms for 1280 x 800 on a headless KWin 5.27). Plasma gives it
// only to programs whose desktop file lists the interface under
// X-KDE-DBUS-Restricted-Interfaces, as ours does.
#include <QDBusConnection>
#include <QPoint>
#include <QString>
#include <chrono>

#include "raster/bitmap.h"

class KWinScreenshot {
 public:
  // On the session bus, or on the bus at `bus_address`. `deadline`: how long the picture may take.
  explicit KWinScreenshot(std::chrono::milliseconds deadline = std::chrono::seconds(10));
  KWinScreenshot(const QString& bus_address, std::chrono::milliseconds deadline);
  ~KWinScreenshot();
  KWinScreenshot(const KWinScreenshot&) = delete;
  KWinScreenshot& operator=(const KWinScreenshot&) = delete;

  // Whether KWin's name is on the session bus: a KDE session's compositor.
  static bool Offered();

  // Fills dest with the part of the desktop at `origin` (the primary screen's corner), dest's
  // size, in the compositor's coordinates. Throws std::runtime_error, saying why, when KWin is
  // not there, refuses, does not answer in time or sends a picture of another size or format.
  // Blocks until then; the toolkit's events wait meanwhile.
  void Capture(TBitmap& dest, QPoint origin) const;

 private:
  QDBusConnection bus_;
  std::chrono::milliseconds deadline_;
};
