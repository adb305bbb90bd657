#pragma once
// The window's pixels as they show: the picture, the loupe over it, the window's other pieces
// (the toolbar, anything floating over the window) over both. Read row by row for the
// see-through shape, never composed into a screen-sized copy.
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <vector>

#include "platform/colorkey_region.h"
#include "platform/controls.h"

class WindowPixels : public KeyPixelSource {
 public:
  // A piece's look (any format) and where its top-left corner lies in the window.
  struct Piece {
    QImage image;
    QPoint at;
    // Its key-coloured pixels see through like the picture's (the toolbar). Otherwise every
    // pixel it paints (alpha above 0) is shown and takes clicks, whatever its colour.
    bool keyed = false;
  };

  WindowPixels(TImage& picture, TImage& loupe) : picture_(picture), loupe_(loupe) {}

  void setSize(int width, int height) { width_ = width, height_ = height; }
  // The pieces bottom to top, for the key in force; a null image shows nothing.
  void setPieces(const std::vector<Piece>& pieces, TPixel key);
  // Where the pieces lie now.
  QRegion piecesArea() const;

  int Width() const override { return width_; }
  int Height() const override { return height_; }
  void ReadRow(int y, int x0, int x1, TPixel* out) const override;

 private:
  struct Shown {
    QImage image;  // RGBA8888: the same bytes as a TPixel
    QRect at;
    bool keyed;
  };
  void ReadPicture(int y, int x0, int x1, TPixel* out) const;
  static void OverlayPiece(const Shown& piece, int y, int x0, int x1, TPixel* out);

  TImage& picture_;
  TImage& loupe_;
  int width_ = 0, height_ = 0;
  std::vector<Shown> pieces_;
};
