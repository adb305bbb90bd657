#include "platform/qt/owner_draw_combo.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <algorithm>

#include "platform/qt/control_peer.h"
#include "platform/qt/drop_down_list.h"
#include "platform/qt/letter_key.h"

namespace {

TColor ToTColor(const QColor& c) { return RgbToColor(c.rgb()); }

// Draws the open list's entries through the combo's owner drawing.
class OwnerDrawDelegate : public QAbstractItemDelegate {
 public:
  explicit OwnerDrawDelegate(OwnerDrawCombo& combo, TComboBox& list) : QAbstractItemDelegate(&combo), combo_(combo), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    TOwnerDrawState state;
    state.Selected = option.state & QStyle::State_Selected;
    state.Focused = option.state & QStyle::State_HasFocus;
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize device_size(qRound(option.rect.width() * ratio), qRound(option.rect.height() * ratio));
    if (const QImage* drawn = combo_.openEntry(index.row(), state, device_size)) {
      QImage entry = *drawn;
      entry.setDevicePixelRatio(ratio);
      painter->drawImage(option.rect.topLeft(), entry);
    }
    if (state.Focused) {
      QStyleOptionFocusRect focus;
      focus.QStyleOption::operator=(option);
      focus.rect = option.rect;
      combo_.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, &combo_);
    }
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // Narrow, so that the open list is as wide as the control.
    return QSize(1, list_.ItemHeight);
  }

 private:
  OwnerDrawCombo& combo_;
  TComboBox& list_;
};

// Where an entry's image of each state lies among the four drawn.
int StateSlot(const TOwnerDrawState& state) { return (state.Selected ? 2 : 0) + (state.Focused ? 1 : 0); }

QSize DeviceSize(QSize size, qreal ratio) { return QSize(qRound(size.width() * ratio), qRound(size.height() * ratio)); }

}  // namespace

OwnerDrawCombo::OwnerDrawCombo(TComboBox& list, QWidget* parent) : QComboBox(parent), list_(list) {
  setEditable(false);
  setItemDelegate(new OwnerDrawDelegate(*this, list_));
  setAttribute(Qt::WA_NoMousePropagation);
  // Only a pick by the user (mouse, keyboard) arrives here; the program's changes are
  // made with the signals blocked.
  connect(this, qOverload<int>(&QComboBox::activated), this, [this](int i) {
    list_.UserSelect(i);
    syncFromControl();
  });
  syncFromControl();
}

OwnerDrawCombo::~OwnerDrawCombo() { delete drop_down_; }

DropDownList* OwnerDrawCombo::dropDown() {
  if (!drop_down_) {
    drop_down_ = new DropDownList(*this);
    // A pick in the open list is the user's, as one by the keyboard on the closed face.
    drop_down_->picked = [this](int row) {
      setCurrentIndex(row);
      emit activated(row);
    };
  }
  return drop_down_;
}

void OwnerDrawCombo::syncFromControl() {
  const QSignalBlocker blocker(this);
  if (count() != list_.Count) {
    clear();
    for (int i = 0; i < list_.Count; ++i) addItem(QString::number(i));
  }
  setMaxVisibleItems(std::max(1, list_.DropDownCount));
  setCurrentIndex(list_.ItemIndex() >= 0 && list_.ItemIndex() < count() ? list_.ItemIndex() : -1);
  ShowControlState(*this, list_);
  setFocusPolicy(list_.TabOrder >= 0 ? Qt::StrongFocus : Qt::NoFocus);
  redrawEntries();
}

QImage OwnerDrawCombo::renderEntry(int index, QSize size, const TOwnerDrawState& state) {
  const int w = std::max(0, size.width());
  const int h = std::max(0, size.height());
  TBitmap& surface = list_.Surface;
  surface.SetSize(w, h);
  TCanvas& canvas = list_.Canvas();
  const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
  canvas.Brush.SetBitmap(nullptr);
  canvas.Brush.SetColor(ToTColor(palette().color(group, state.Selected ? QPalette::Highlight : QPalette::Base)));
  canvas.Brush.SetStyle(bsSolid);
  canvas.FillRect(TCanvasRect{0, 0, w, h});
  list_.DrawItem(index, Rect(0, 0, w, h), state);
  if (surface.Width() != w || surface.Height() != h) return {};  // the handler resized it: show nothing
  return QImage(reinterpret_cast<const uchar*>(surface.Bits()), w, h, w * 4, QImage::Format_RGBX8888).copy();
}

void OwnerDrawCombo::redrawEntries() {
  drawFace();
  update();
  if (drop_down_ && drop_down_->isOpen()) {
    drawOpenEntries();
    drop_down_->viewport()->update();
  } else {
    open_entries_.clear();  // drawn afresh when the list opens: never shown as they were
  }
}

// Both focus states: a change of the focus only shows the other.
void OwnerDrawCombo::drawFace() {
  const int index = currentIndex();
  const QSize size = DeviceSize(faceEntryRect().size(), devicePixelRatioF());
  for (const bool focused : {false, true}) {
    TOwnerDrawState state;
    state.ComboEdit = true;
    state.Focused = focused;
    state.Selected = focused;
    Drawn& face = face_[focused];
    face = Drawn{index, size, index >= 0 ? renderEntry(index, size, state) : QImage()};
  }
}

void OwnerDrawCombo::drawOpenEntries() {
  DropDownList* open = dropDown();
  const qreal ratio = open->viewport()->devicePixelRatioF();
  open_entries_.resize(static_cast<std::size_t>(count()));
  asked_sizes_.resize(open_entries_.size());
  for (int row = 0; row < count(); ++row) {
    QSize& size = asked_sizes_[row];
    if (size.isEmpty()) size = DeviceSize(open->visualRect(model()->index(row, modelColumn())).size(), ratio);
    for (int slot = 0; slot < 4; ++slot) {
      TOwnerDrawState state;
      state.Selected = slot & 2;
      state.Focused = slot & 1;
      open_entries_[row][slot] = Drawn{row, size, renderEntry(row, size, state)};
    }
  }
}

const QImage* OwnerDrawCombo::openEntry(int row, const TOwnerDrawState& state, QSize size) {
  if (row < 0 || row >= count()) return nullptr;
  if (row < static_cast<int>(open_entries_.size())) {
    const Drawn& drawn = open_entries_[row][StateSlot(state)];
    if (drawn.index == row && drawn.size == size) return &drawn.image;
  }
  asked_sizes_.resize(static_cast<std::size_t>(count()));
  asked_sizes_[row] = size;
  redrawLater();
  return nullptr;
}

void OwnerDrawCombo::redrawLater() {
  if (redraw_queued_) return;
  redraw_queued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        redraw_queued_ = false;
        redrawEntries();
      },
      Qt::QueuedConnection);
}

// The open list has its entries' sizes once it is laid out: they are drawn then, before
// it first paints.
void OwnerDrawCombo::showPopup() {
  if (!isEnabled()) return;
  DropDownList* open = dropDown();
  open->open(list_.ItemHeight);
  asked_sizes_.clear();
  drawOpenEntries();
  open->viewport()->update();
}

void OwnerDrawCombo::hidePopup() {
  if (drop_down_) drop_down_->close();
}

void OwnerDrawCombo::hideEvent(QHideEvent* event) {
  hidePopup();
  QComboBox::hideEvent(event);
}

void OwnerDrawCombo::changeEvent(QEvent* event) {
  QComboBox::changeEvent(event);
  // Another background colour for the entries (a disabled list has its own), or another face.
  const QEvent::Type type = event->type();
  if (type == QEvent::EnabledChange && !isEnabled()) hidePopup();
  if (type == QEvent::EnabledChange || type == QEvent::PaletteChange || type == QEvent::StyleChange) redrawEntries();
}

QRect OwnerDrawCombo::faceEntryRect() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // The face shows an entry of the list's entry height, centred in the field.
  const int h = std::min(field.height(), list_.ItemHeight);
  return QRect(field.left(), field.top() + (field.height() - h) / 2, field.width(), h);
}

void OwnerDrawCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);

  const int index = currentIndex();
  if (index < 0) return;
  const QRect entry_rect = faceEntryRect();
  const qreal ratio = devicePixelRatioF();
  const Drawn& face = face_[hasFocus()];
  if (face.index != index || face.size != DeviceSize(entry_rect.size(), ratio)) {
    redrawLater();
  } else {
    QImage entry = face.image;
    entry.setDevicePixelRatio(ratio);
    painter.drawImage(entry_rect.topLeft(), entry);
  }
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = entry_rect;
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

// A letter with Ctrl is the window's key, not the start of a search in the list: it goes on
// to the window.
void OwnerDrawCombo::keyPressEvent(QKeyEvent* event) {
  if ((event->modifiers() & Qt::ControlModifier) && LetterKeyOf(*event)) {
    event->ignore();
    return;
  }
  QComboBox::keyPressEvent(event);
}
