/*
 * Keeps a widget's look in a dynamic property on the widget itself, so no separate table has to
 * follow the widget's lifetime.
 */
#include "platform/qt/window_piece.h"

#include <QVariant>
#include <QWidget>

namespace {

constexpr char kLookProperty[] = "lumiscribePieceLook";

}  // namespace

void SetPieceLook(QWidget& piece, PieceLook look) { piece.setProperty(kLookProperty, static_cast<int>(look)); }

PieceLook PieceLookOf(const QWidget& piece) {
  const QVariant look = piece.property(kLookProperty);
  return look.isValid() ? static_cast<PieceLook>(look.toInt()) : PieceLook::Opaque;
}
