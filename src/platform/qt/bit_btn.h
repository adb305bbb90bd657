#pragma once
// The peer of a TBitBtn: a push button with a glyph; a left click or the keyboard
// (Space, Return, Enter while it has the focus) fires the control's click.
#include <QPushButton>

class TBitBtn;

class BitBtn : public QPushButton {
  Q_OBJECT

 public:
  BitBtn(TBitBtn& button, const QString& glyph_resource, QWidget* parent);

  // Takes the control's bounds, enabled state, hint and tab stop.
  void syncFromControl();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TBitBtn& button_;
};
