#include "platform/qt/toolbar_widget.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/form.h"
#include "platform/qt/bit_btn.h"
#include "platform/qt/control_peer.h"
#include "platform/qt/hint_label.h"
#include "platform/qt/mouse_mapping.h"
#include "platform/qt/owner_draw_combo.h"
#include "platform/qt/speed_button.h"

namespace {

QColor ToQColor(TColor c) { return QColor(QRgb{ColorToRgb(c)}); }

}  // namespace

ToolbarWidget::ToolbarWidget(TForm1& form, QWidget* parent) : QWidget(parent), form_(form) {
  setMouseTracking(true);  // every move over the bare surface reaches the panel
  setFocusPolicy(Qt::NoFocus);

  // Created in the layout's stacking order: later siblings lie above earlier ones.
  bbtrans_ = new SpeedButton(form_.bbtrans, QStringLiteral(":/glyphs/bbtrans.png"), this);
  btnclr_ = new SpeedButton(form_.btnclr, QStringLiteral(":/glyphs/btnclr.png"), this);
  btnsave_ = new SpeedButton(form_.btnsave, QStringLiteral(":/glyphs/btnsave.png"), this);
  btnPen_ = new SpeedButton(form_.btnPen, QStringLiteral(":/glyphs/btnPen.png"), this);
  cbWidth_ = new OwnerDrawCombo(form_.cbWidth, this);
  cbCOlor_ = new OwnerDrawCombo(form_.cbCOlor, this);
  btnquit_ = new BitBtn(form_.btnquit, QStringLiteral(":/glyphs/btnquit.png"), this);

  hint_ = new HintLabel;
  for (QWidget* w : std::initializer_list<QWidget*>{this, bbtrans_, btnclr_, btnsave_, btnPen_, cbWidth_, cbCOlor_, btnquit_})
    hint_->watch(*w);

  form_.Panel1.OnStateChange = [this] { syncFromPanel(); };
  // Every change of mode puts another mode button down; the lists' previews follow
  // the mode, so they are drawn again then (the paint runs after the handler).
  auto mode_button_changed = [this](SpeedButton* peer) {
    if (hint_) hint_->dismiss();  // a hint shown before the change of mode goes with it
    peer->syncFromControl();
    cbWidth_->redrawEntries();
    cbCOlor_->redrawEntries();
  };
  form_.bbtrans.OnStateChange = [this, mode_button_changed] { mode_button_changed(bbtrans_); };
  form_.btnclr.OnStateChange = [this, mode_button_changed] { mode_button_changed(btnclr_); };
  form_.btnPen.OnStateChange = [this, mode_button_changed] { mode_button_changed(btnPen_); };
  form_.btnsave.OnStateChange = [this] { btnsave_->syncFromControl(); };
  form_.cbWidth.OnStateChange = [this] { cbWidth_->syncFromControl(); };
  form_.cbCOlor.OnStateChange = [this] { cbCOlor_->syncFromControl(); };
  form_.btnquit.OnStateChange = [this] { btnquit_->syncFromControl(); };

  // Tab walks the focusable controls by their TabOrder.
  std::vector<std::pair<int, QWidget*>> stops;
  if (form_.cbWidth.TabOrder >= 0) stops.emplace_back(form_.cbWidth.TabOrder, cbWidth_);
  if (form_.cbCOlor.TabOrder >= 0) stops.emplace_back(form_.cbCOlor.TabOrder, cbCOlor_);
  if (form_.btnquit.TabOrder >= 0) stops.emplace_back(form_.btnquit.TabOrder, btnquit_);
  std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 1; i < stops.size(); ++i) QWidget::setTabOrder(stops[i - 1].second, stops[i].second);

  syncFromPanel();
}

ToolbarWidget::~ToolbarWidget() {
  delete hint_;
  // The form may outlive its peers.
  for (TControl* c : std::initializer_list<TControl*>{&form_.Panel1, &form_.bbtrans, &form_.btnclr, &form_.btnsave,
                                                      &form_.btnPen, &form_.cbWidth, &form_.cbCOlor, &form_.btnquit})
    c->OnStateChange = nullptr;
}

HintLabel* ToolbarWidget::hint() const { return hint_; }

void ToolbarWidget::syncFromPanel() {
  ShowControlState(*this, form_.Panel1);
  update();
}

void ToolbarWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  p.fillRect(r, ToQColor(form_.Panel1.Color));
  // A one-pixel raised edge.
  p.setPen(palette().color(QPalette::Light));
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(palette().color(QPalette::Dark));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

bool ToolbarWidget::onBareSurface(const QPoint& pos) const { return rect().contains(pos) && childAt(pos) == nullptr; }

void ToolbarWidget::press(QMouseEvent* event, unsigned extra_shift) {
  const std::optional<TMouseButton> button = ToMouseButton(event->button());
  if (!button) return;
  const QPoint pos = event->position().toPoint();
  if (!left_held_ && !onBareSurface(pos)) return;
  // Only a left press holds the pointer; Qt grabs it for every button, so moves and
  // releases of the others are dropped below unless they are over the bare surface.
  if (*button == mbLeft) left_held_ = true;
  const TShiftState shift = ToShiftState(*event) | extra_shift;
  form_.Panel1.MouseDown(*button, shift, pos.x(), pos.y());
  syncFromPanel();
}

void ToolbarWidget::mousePressEvent(QMouseEvent* event) { press(event, 0); }

void ToolbarWidget::mouseDoubleClickEvent(QMouseEvent* event) { press(event, ssDouble); }

void ToolbarWidget::mouseMoveEvent(QMouseEvent* event) {
  // A release that never arrived (a modal box took the pointer) ends the hold too.
  if (!(event->buttons() & Qt::LeftButton)) left_held_ = false;
  const QPoint pos = event->position().toPoint();
  if (!left_held_ && !onBareSurface(pos)) return;
  const TShiftState shift = ToShiftState(*event);
  form_.Panel1.MouseMove(shift, pos.x(), pos.y());
  syncFromPanel();
}

void ToolbarWidget::mouseReleaseEvent(QMouseEvent* event) {
  const std::optional<TMouseButton> button = ToMouseButton(event->button());
  if (!button) return;
  const QPoint pos = event->position().toPoint();
  const bool delivered = left_held_ || onBareSurface(pos);
  if (*button == mbLeft) left_held_ = false;
  if (!delivered) return;
  const TShiftState shift = ToShiftState(*event);
  form_.Panel1.MouseUp(*button, shift, pos.x(), pos.y());
  syncFromPanel();
}

bool ToolbarWidget::focusNextPrevChild(bool next) {
  // Shift+Tab is the global hot key: it never moves the focus backwards.
  if (!next) return true;
  // Qt moves the focus off a control being disabled (a list, at a change of mode) to the next
  // one, which can be the quit button: it goes back to the window instead.
  if (QWidget* focused = window()->focusWidget(); focused && !focused->isEnabled() && isAncestorOf(focused)) {
    window()->setFocus(Qt::OtherFocusReason);
    return true;
  }
  return QWidget::focusNextPrevChild(next);
}
