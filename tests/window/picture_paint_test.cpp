// Painting a surface: pixel for pixel, and the see-through colour cleared only when asked.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "platform/qt/picture_paint.h"
#include "platform/qt/picture_widget.h"

namespace {

constexpr TColor kKey = 0xC0C0C0;

// A 4 x 2 surface: the key, the key off by one in each channel, and a plain colour.
void FillSample(TBitmap& b) {
  b.SetSize(4, 2);
  b.SetPixel(0, 0, kKey);
  b.SetPixel(1, 0, 0xC0C0C1);  // blue + 1
  b.SetPixel(2, 0, 0xC0C1C0);  // green + 1
  b.SetPixel(3, 0, 0xC1C0C0);  // red + 1 ... in $00BBGGRR: blue
  b.SetPixel(0, 1, 0x123456);
  b.SetPixel(1, 1, kKey);
  b.SetPixel(2, 1, 0xBFC0C0);
  b.SetPixel(3, 1, 0x000000);
}

QRgb Expected(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QImage Paint(const TBitmap& b, const PaintKey& key, qreal dpr) {
  QImage target(QSize(b.Width(), b.Height()), QImage::Format_ARGB32_Premultiplied);
  target.setDevicePixelRatio(dpr);
  target.fill(qRgba(1, 2, 3, 4));  // premultiplied junk that must be overwritten
  QPainter painter(&target);
  PaintSurface(painter, b, QRect(0, 0, b.Width(), b.Height()), key);
  return target;
}

// At ratio 1 the pixels are written straight into the image; at other ratios they go through
// a converted copy: both paths, with and without the key, must give one exact pixel per
// surface pixel and clear nothing but exact key pixels.
TEST(PaintSurface, OnlyExactKeyPixelsTurnTransparentAndOnlyWhenAsked) {
  TBitmap b;
  FillSample(b);
  for (const bool clear : {false, true}) {
    for (const qreal dpr : {1.0, 1.5, 2.0}) {
      const QImage out = Paint(b, {clear, ToPixel(kKey)}, dpr);
      for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
          const TColor c = b.Pixel(x, y);
          const QRgb got = out.pixel(x, y);
          if (clear && c == kKey)
            EXPECT_EQ(qAlpha(got), 0) << "ratio " << dpr << " at " << x << "," << y;
          else
            EXPECT_EQ(got, Expected(c)) << (clear ? "key cleared" : "no key") << ", ratio " << dpr << " at " << x
                                        << "," << y;
        }
    }
  }
}

TEST(PaintSurface, MustNotReadPastTheSurface) {
  TBitmap b;
  FillSample(b);
  QImage target(QSize(8, 8), QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::transparent);
  QPainter painter(&target);
  const QRect painted = PaintSurface(painter, b, QRect(-2, 1, 10, 10), {});
  EXPECT_EQ(painted, QRect(0, 1, 4, 1));
  EXPECT_EQ(qAlpha(target.pixel(4, 1)), 0);
  EXPECT_EQ(qAlpha(target.pixel(0, 0)), 0);
  EXPECT_EQ(target.pixel(0, 1), Expected(0x123456));
}

// A window paints its pictures straight into its backing store: each must land at its own
// place in the window, pixel for pixel, whatever lies around it.
TEST(PaintSurface, PicturesInAWindowLandAtTheirPlace) {
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen, false);
  window.resize(120, 90);
  TImage images[2];
  PaintKey key;
  const QPoint places[2] = {{0, 0}, {37, 21}};
  for (int i = 0; i < 2; ++i) {
    images[i].SetBounds(places[i].x(), places[i].y(), 50, 40);
    TBitmap& b = images[i].Picture();
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 50; ++x) b.SetPixel(x, y, TColor(0x10 * i + x) | TColor(y) << 8 | TColor(0x80 + x + y) << 16);
    new PictureWidget(images[i], key, &window);
  }
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QImage shown = window.screen()->grabWindow(window.winId()).toImage();
  ASSERT_EQ(shown.size(), window.size());
  for (int i = 0; i < 2; ++i)
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 50; ++x) {
        const QPoint at = places[i] + QPoint(x, y);
        if (i == 0 && QRect(places[1], QSize(50, 40)).contains(at)) continue;  // covered by the second
        ASSERT_EQ(shown.pixel(at) & 0xFFFFFFu, Expected(images[i].Picture().Pixel(x, y)) & 0xFFFFFFu)
            << "picture " << i << " at " << x << "," << y;
      }
}

}  // namespace
