#pragma once
// The window's pixels as they show: the picture, the loupe over it, the toolbar over both.
// Read row by row for the see-through shape, never composed into a screen-sized copy.
#include <QImage>
#include <QRect>

#include "platform/colorkey_region.h"
#include "platform/controls.h"

class WindowPixels : public KeyPixelSource {
 public:
  WindowPixels(TImage& picture, TImage& loupe) : picture_(picture), loupe_(loupe) {}

  void setSize(int width, int height) { width_ = width, height_ = height; }
  // The toolbar's look (any format) and where it lies in the window; a null image: not shown.
  void setToolbar(const QImage& image, const QRect& at);
  QRect toolbarArea() const { return toolbar_image_.isNull() ? QRect() : toolbar_at_; }

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void ReadRow(int y, int x0, int x1, TPixel* out) const override;

 private:
  TImage& picture_;
  TImage& loupe_;
  int width_ = 0, height_ = 0;
  QImage toolbar_image_;  // RGBA8888: the same bytes as a TPixel
  QRect toolbar_at_;
};
