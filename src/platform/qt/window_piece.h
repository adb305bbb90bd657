#pragma once
// How a child of the main window that lies above the picture and the loupe shows in the
// window's pixels, from which the see-through's shape is made.
class QWidget;

enum class PieceLook {
  // Every pixel it paints shows and takes clicks, whatever its colour (the default): what
  // floats over the window, such as an open list, a hint or a box.
  Opaque,
  // Its pixels of the key colour are see-through like the picture's: the toolbar.
  Keyed,
  // It paints nothing of its own: no part of the pixels.
  Clear,
};

void SetPieceLook(QWidget& piece, PieceLook look);
PieceLook PieceLookOf(const QWidget& piece);
