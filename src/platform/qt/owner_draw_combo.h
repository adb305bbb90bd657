#pragma once
// The peer of an owner-drawn TComboBox: a drop-down list (no edit field) whose closed
// face and open entries are all drawn by the control's OnDrawItem handler on the
// control's Surface and shown 1:1. The handler runs when what it draws may have changed
// (the list's state, the mode, the list opening), never from inside a paint: the paints
// copy the entries drawn last.
#include <QComboBox>
#include <QImage>
#include <QPointer>
#include <array>
#include <vector>

#include "platform/controls.h"

class DropDownList;

class OwnerDrawCombo : public QComboBox {
  Q_OBJECT

 public:
  OwnerDrawCombo(TComboBox& list, QWidget* parent);
  ~OwnerDrawCombo() override;

  // Takes the control's bounds, enabled state, hint, entries and selection, firing nothing,
  // and draws the entries again.
  void syncFromControl();

  // One entry drawn by the form at size (in device pixels): the background (highlight
  // when selected, base otherwise), then the handler's drawing.
  QImage renderEntry(int index, QSize size, const TOwnerDrawState& state);
  // Draws the face and the open entries again: what the form draws depends on more
  // than this control's own state.
  void redrawEntries();
  // Where the closed face shows its entry.
  QRect faceEntryRect() const;

  // The open list's entry `row` in state as drawn last, or null when none was drawn at
  // size (device pixels) yet; one is then drawn and shown after this paint.
  const QImage* openEntry(int row, const TOwnerDrawState& state, QSize size);

  // The open list, a child of the control's window; made at the first call.
  DropDownList* dropDown();

  void showPopup() override;
  void hidePopup() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // An entry as the handler drew it, and the index and size it was drawn for.
  struct Drawn {
    int index = -1;
    QSize size;
    QImage image;
  };
  void drawFace();
  void drawOpenEntries();
  // For a paint that found its entry not drawn yet: draws everything after the paint.
  void redrawLater();

  TComboBox& list_;
  std::array<Drawn, 2> face_;  // without, with the focus
  // The open list's entries, each in its four states (selected, focused); the size each
  // was last asked for by a paint.
  std::vector<std::array<Drawn, 4>> open_entries_;
  std::vector<QSize> asked_sizes_;
  bool redraw_queued_ = false;
  QPointer<DropDownList> drop_down_;  // the window may have deleted it first
};
