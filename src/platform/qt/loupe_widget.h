#pragma once
// The loupe on screen: shows its control's surface 1:1 at its top-left corner and never
// takes pointer input, so moves and clicks over it reach the picture beneath.
#include <QWidget>
#include <functional>

#include "platform/controls.h"
#include "platform/qt/picture_paint.h"

class LoupeWidget : public QWidget {
  Q_OBJECT

 public:
  LoupeWidget(TImage& image, const PaintKey& key, QWidget* parent);
  ~LoupeWidget() override;

  // Takes the control's bounds and visibility; shown only once it has a picture.
  void syncFromControl();
  // What the loupe covers in the window (device pixels): nothing while hidden.
  QRect shownArea() const { return shown_area_; }

  // The loupe's look on screen changed within these window rectangles (device pixels).
  std::function<void(const QRect& before, const QRect& after)> areaChanged;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect computeShownArea() const;

  TImage& image_;
  const PaintKey& key_;
  QRect shown_area_;
};
