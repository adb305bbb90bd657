#pragma once
// The peer of an owner-drawn TComboBox: a drop-down list (no edit field) whose closed
// face and open entries are all drawn by the control's OnDrawItem handler on the
// control's Surface and shown 1:1.
#include <QComboBox>
#include <QImage>

#include "platform/controls.h"

class OwnerDrawCombo : public QComboBox {
  Q_OBJECT

 public:
  OwnerDrawCombo(TComboBox& list, QWidget* parent);

  // Takes the control's bounds, enabled state, hint, entries and selection, firing nothing.
  void syncFromControl();

  // One entry drawn by the form at size (in device pixels): the background (highlight
  // when selected, base otherwise), then the handler's drawing.
  QImage renderEntry(int index, QSize size, const TOwnerDrawState& state);
  // Draws the face and the open entries again: what the form draws depends on more
  // than this control's own state.
  void redrawEntries();
  // Where the closed face shows its entry.
  QRect faceEntryRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TComboBox& list_;
};
