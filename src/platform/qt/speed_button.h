#pragma once
// The peer of a TSpeedButton: shows its face and glyph cell, and turns left clicks and
// double clicks into the control's User* events.
#include <QImage>
#include <QWidget>

class TSpeedButton;

// A glyph image with the colour of its bottom-left pixel made transparent; a null image
// when the resource does not exist.
QImage LoadGlyphImage(const QString& resource);

class SpeedButton : public QWidget {
  Q_OBJECT

 public:
  SpeedButton(TSpeedButton& button, const QString& glyph_resource, QWidget* parent);

  // Takes the control's bounds, enabled state, hint and Down.
  void syncFromControl();
  // The glyph cell the face shows now: 0 up, 1 disabled, 2 pressed, 3 down.
  int shownCell() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void beginPress(const QPointF& pos);
  TSpeedButton& button_;
  QImage glyph_;
  bool held_ = false;  // the left button went down on this button and is still down
  bool over_ = false;  // while held: the pointer is over the button
};
