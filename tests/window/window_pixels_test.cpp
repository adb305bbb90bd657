// The window's pixels for the see-through shape: the picture, the loupe over it, the
// toolbar over both.
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "platform/qt/window_pixels.h"

namespace {

// Each colour has three equal bytes, so the comparisons hold whichever order red and blue are
// stored in; kToolbar equals the QColor(0x33, 0x33, 0x33) that fills the toolbar images below.
constexpr TColor kPicture = 0x111111, kLoupe = 0x222222, kToolbar = 0x333333;

// The range is half-open: columns x0 to x1 - 1, with column x0 at index 0, so x1 must not be less
// than x0.
std::vector<TColor> Row(const WindowPixels& w, int y, int x0, int x1) {
  std::vector<TPixel> px(x1 - x0);
  w.ReadRow(y, x0, x1, px.data());
  std::vector<TColor> out;
  for (TPixel p : px) out.push_back(ToColor(p));
  return out;
}

class Layers : public testing::Test {
 protected:
  // The window is two columns wider than the picture, which leaves columns 10 and 11 bare. The
  // loupe covers columns 2 to 4 of rows 1 and 2.
  void SetUp() override {
    picture_.SetBounds(0, 0, 10, 4);
    picture_.Canvas().Brush.SetColor(kPicture);
    picture_.Canvas().FillRect({0, 0, 10, 4});
    loupe_.SetBounds(2, 1, 3, 2);
    loupe_.Canvas().Brush.SetColor(kLoupe);
    loupe_.Canvas().FillRect({0, 0, 3, 2});
    pixels_.setSize(12, 4);
  }
  TImage picture_, loupe_;
  // Declared after the images because it is constructed from them. The tests move, hide and
  // repaint the images afterwards and expect the next read to show it.
  WindowPixels pixels_{picture_, loupe_};
};

TEST_F(Layers, LoupeLiesOverThePictureAndTheWindowColourBeyondIt) {
  const auto P = kPicture, L = kLoupe, W = clWhite;
  EXPECT_EQ(Row(pixels_, 0, 0, 12), (std::vector<TColor>{P, P, P, P, P, P, P, P, P, P, W, W}));
  EXPECT_EQ(Row(pixels_, 1, 0, 12), (std::vector<TColor>{P, P, L, L, L, P, P, P, P, P, W, W}));
  EXPECT_EQ(Row(pixels_, 3, 1, 4), (std::vector<TColor>{P, P, P}));
}

TEST_F(Layers, WindowColourShowsWhereverThePictureDoesNotReach) {
  loupe_.SetVisible(false);
  // The picture now spans columns 3 to 8 and rows 0 to 2, so row 3 is window colour all along.
  picture_.SetBounds(3, 0, 6, 3);
  const auto P = kPicture, W = clWhite;
  EXPECT_EQ(Row(pixels_, 0, 0, 12), (std::vector<TColor>{W, W, W, P, P, P, P, P, P, W, W, W}));
  EXPECT_EQ(Row(pixels_, 1, 4, 8), (std::vector<TColor>{P, P, P, P}));
  EXPECT_EQ(Row(pixels_, 3, 2, 6), (std::vector<TColor>(4, W)));  // below the picture
  picture_.SetVisible(false);
  EXPECT_EQ(Row(pixels_, 1, 4, 8), (std::vector<TColor>(4, W)));
}

TEST_F(Layers, HiddenLoupeShowsNothing) {
  loupe_.SetVisible(false);
  EXPECT_EQ(Row(pixels_, 1, 2, 5), (std::vector<TColor>(3, kPicture)));
}

TEST_F(Layers, ToolbarCoversPictureAndLoupe) {
  QImage bar(2, 2, QImage::Format_RGB32);
  bar.fill(QColor(0x33, 0x33, 0x33));
  // The bar covers columns 4 and 5 of rows 1 and 2: column 4 lies over the loupe's last column,
  // column 5 over the picture alone.
  pixels_.setPieces({{bar, QPoint(4, 1), true}}, ToPixel(KeyColor));
  const auto P = kPicture, L = kLoupe, T = kToolbar;
  EXPECT_EQ(Row(pixels_, 1, 1, 7), (std::vector<TColor>{P, L, L, T, T, P}));
  EXPECT_EQ(Row(pixels_, 3, 3, 6), (std::vector<TColor>{P, P, P}));
  // A part of a row: only the asked pixels are written.
  EXPECT_EQ(Row(pixels_, 2, 5, 6), (std::vector<TColor>{T}));
}

// Something floating over the window (an open list, a box) shows and takes clicks on every pixel
// it paints, even one of the key colour; where it paints nothing the window beneath shows.
TEST_F(Layers, FloatingPieceNeverSeesThroughWhereItPaints) {
  // This format has alpha, so a pixel can be left unpainted; the toolbar's RGB32 image is opaque
  // throughout.
  QImage floating(3, 1, QImage::Format_ARGB32);
  floating.setPixel(0, 0, qRgba(0xC0, 0xC0, 0xC0, 255));  // the key colour
  floating.setPixel(1, 0, qRgba(0x44, 0x44, 0x44, 255));
  floating.setPixel(2, 0, qRgba(0, 0, 0, 0));  // painted nothing
  QImage bar(3, 1, QImage::Format_RGB32);
  bar.fill(QColor(0xC0, 0xC0, 0xC0));
  const TPixel key = ToPixel(KeyColor);
  loupe_.SetVisible(false);
  struct Case {
    const char* name;
    bool keyed;
    std::vector<bool> key_seen;  // per pixel of the piece's row
  };
  for (const Case& c : {Case{"floating", false, {false, false, false}}, Case{"toolbar", true, {true, true, true}}}) {
    SCOPED_TRACE(c.name);
    // With the picture in the key colour, an unpainted pixel of the floating piece must read as
    // exactly that colour.
    picture_.Canvas().Brush.SetColor(KeyColor);
    picture_.Canvas().FillRect({0, 0, 10, 4});
    pixels_.setPieces({{c.keyed ? bar : floating, QPoint(2, 1), c.keyed}}, key);
    const std::vector<TColor> row = Row(pixels_, 1, 2, 5);
    // Only the two painted pixels are compared here. Pixel 0 was painted in the key colour, yet
    // must read as something else when the piece is not keyed.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(row[i] == KeyColor, c.key_seen[i]) << "pixel " << i;
    if (!c.keyed) {
      EXPECT_EQ(row[1], 0x444444u);
      EXPECT_EQ(row[2], KeyColor) << "where the piece paints nothing the picture shows";
    }
  }
}

TEST_F(Layers, LaterPiecesLieAbove) {
  QImage low(2, 1, QImage::Format_RGB32), high(1, 1, QImage::Format_RGB32);
  low.fill(QColor(0x33, 0x33, 0x33));
  high.fill(QColor(0x55, 0x55, 0x55));
  pixels_.setPieces({{low, QPoint(1, 0), true}, {high, QPoint(2, 0), false}}, ToPixel(KeyColor));
  EXPECT_EQ(Row(pixels_, 0, 0, 4), (std::vector<TColor>{kPicture, kToolbar, 0x555555, kPicture}));
  // The upper piece lies inside the lower one, so the union is just columns 1 and 2 of row 0.
  EXPECT_EQ(pixels_.piecesArea(), QRegion(QRect(1, 0, 2, 1)));
}

TEST_F(Layers, LoupeHangingOffTheWindowEdgeMustNotReadPastIt) {
  // Columns -2 to 0 and rows -1 to 0: only the loupe's bottom right pixel, (2, 1) in its own
  // coordinates, lands in the window, at (0, 0).
  loupe_.SetBounds(-2, -1, 3, 2);
  EXPECT_EQ(Row(pixels_, 0, 0, 3), (std::vector<TColor>{kLoupe, kPicture, kPicture}));
  EXPECT_EQ(Row(pixels_, 1, 0, 2), (std::vector<TColor>{kPicture, kPicture}));
}

}  // namespace
