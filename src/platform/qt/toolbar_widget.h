#pragma once
// The toolbar panel on screen: shows Panel1 and its controls and passes the user's
// input to them.
#include <QPointer>
#include <QWidget>

class TForm1;
class QMouseEvent;
class QPaintEvent;
class SpeedButton;
class OwnerDrawCombo;
class BitBtn;
class HintLabel;

class ToolbarWidget : public QWidget {
  Q_OBJECT

 public:
  ToolbarWidget(TForm1& form, QWidget* parent);
  ~ToolbarWidget() override;

  // The peers of the panel's controls (for tests and the window).
  SpeedButton* bbtransButton() const { return bbtrans_; }
  SpeedButton* btnclrButton() const { return btnclr_; }
  SpeedButton* btnsaveButton() const { return btnsave_; }
  SpeedButton* btnPenButton() const { return btnPen_; }
  OwnerDrawCombo* cbWidthList() const { return cbWidth_; }
  OwnerDrawCombo* cbCOlorList() const { return cbCOlor_; }
  BitBtn* btnquitButton() const { return btnquit_; }
  // The hints of the panel and its controls.
  HintLabel* hint() const;

  // Takes Panel1's bounds, colour, hint, visibility and enabled state.
  void syncFromPanel();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void press(QMouseEvent* event, unsigned extra_shift);
  bool onBareSurface(const QPoint& pos) const;

  TForm1& form_;
  SpeedButton* bbtrans_ = nullptr;
  SpeedButton* btnclr_ = nullptr;
  SpeedButton* btnsave_ = nullptr;
  SpeedButton* btnPen_ = nullptr;
  OwnerDrawCombo* cbWidth_ = nullptr;
  OwnerDrawCombo* cbCOlor_ = nullptr;
  BitBtn* btnquit_ = nullptr;
  QPointer<HintLabel> hint_;  // a child of the window once shown: the window may delete it first
  bool left_held_ = false;  // a left press on the bare surface, until its release
};
