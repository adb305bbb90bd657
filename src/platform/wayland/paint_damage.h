#pragma once
// Damage for every pixel a window's widgets paint, in whole units of its surface. Qt brings its
// damage to the surface's units by rounding each edge to the nearest: at buffer scale 2 under
// the inverse scale factor (PrepareQtForOverlay) a change that starts or ends on an odd pixel
// loses its edge column or row, and the compositor goes on showing what was there before, the
// stroke's edges at odd pointer positions among them. This adds the damage rounded outwards to
// the same commit: the paint comes before Qt's flush and commit, on Qt's thread.
#include <QObject>
#include <functional>

class QWidget;
struct wl_surface;

class PaintDamage : public QObject {
 public:
  // scale: the surface's buffer scale at the time of each paint.
  PaintDamage(QWidget& window, wl_surface* surface, std::function<int()> scale);
  ~PaintDamage() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  wl_surface* surface_;
  std::function<int()> scale_;
};
