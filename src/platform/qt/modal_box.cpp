#include "platform/qt/modal_box.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/qt/window_piece.h"

namespace {

// Lies over the whole host beneath the box and takes every pointer event there, so that
// nothing of the window answers while the box waits.
class Shield : public QWidget {
 public:
  explicit Shield(QWidget* host) : QWidget(host) {
    SetPieceLook(*this, PieceLook::Clear);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setGeometry(host->rect());
  }

 protected:
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::ToolTip:
        event->accept();
        return true;
      default:
        return QWidget::event(event);
    }
  }
};

// The letter after '&' in a button's text, upper case; 0 for none.
QChar Mnemonic(const QString& text) {
  const qsizetype at = text.indexOf(QLatin1Char('&'));
  return at >= 0 && at + 1 < text.size() ? text.at(at + 1).toUpper() : QChar();
}

}  // namespace

ModalBox::ModalBox(QWidget* host, Icon icon, const QString& caption, const QString& text, const QStringList& buttons,
                   int default_button, int escape_button)
    : QFrame(host), host_(host), default_(default_button), escape_(escape_button) {
  if (!host) {
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
  }
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(1, 1, 1, 1);
  column->setSpacing(0);
  addCaption(*column, caption);
  addMessage(*column, icon, text);
  addButtons(*column, buttons);

  if (host) {
    shield_ = new Shield(host);
    shield_->hide();
    hide();
    host->installEventFilter(this);
  }
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keepFocus(now); });
}

void ModalBox::addCaption(QVBoxLayout& column, const QString& caption) {
  // Inside the window nothing else shows the caption: the box carries it on a strip of its own.
  caption_ = new QLabel(caption, this);
  caption_->setAutoFillBackground(true);
  caption_->setBackgroundRole(QPalette::Highlight);
  caption_->setForegroundRole(QPalette::HighlightedText);
  caption_->setContentsMargins(8, 4, 8, 4);
  caption_->setVisible(host_ != nullptr);
  column.addWidget(caption_);
}

void ModalBox::addMessage(QVBoxLayout& column, Icon icon, const QString& text) {
  auto* body = new QHBoxLayout;
  body->setContentsMargins(16, 16, 16, 8);
  body->setSpacing(12);
  auto* picture = new QLabel(this);
  const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  picture->setPixmap(
      style()
          ->standardIcon(icon == Icon::Question ? QStyle::SP_MessageBoxQuestion : QStyle::SP_MessageBoxCritical,
                         nullptr, this)
          .pixmap(side, side));
  picture->setAlignment(Qt::AlignTop);
  body->addWidget(picture);
  text_ = new QLabel(text, this);
  text_->setTextFormat(Qt::PlainText);
  text_->setWordWrap(false);
  body->addWidget(text_, 1);
  column.addLayout(body);
}

void ModalBox::addButtons(QVBoxLayout& column, const QStringList& buttons) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(16, 8, 16, 12);
  row->addStretch(1);
  for (int i = 0; i < buttons.size(); ++i) {
    auto* button = new QPushButton(buttons[i], this);
    button->setAutoDefault(false);
    button->setDefault(i == default_);
    button->setFocusPolicy(Qt::StrongFocus);
    connect(button, &QPushButton::clicked, this, [this, i] { done(i); });
    row->addWidget(button);
    buttons_.push_back(button);
  }
  column.addLayout(row);
}

ModalBox::~ModalBox() {
  if (loop_) loop_->exit();
  delete shield_;
}

QString ModalBox::caption() const { return caption_->text(); }

QString ModalBox::text() const { return text_->text(); }

QPushButton* ModalBox::defaultButton() const {
  return default_ >= 0 && default_ < buttons_.size() ? buttons_[default_] : nullptr;
}

ModalBox* ModalBox::openIn(const QWidget* host) {
  // A host's children lie bottom to top, and each box is raised as it opens: the last one
  // waiting is the last opened.
  const QList<ModalBox*> boxes = host ? host->findChildren<ModalBox*>(Qt::FindDirectChildrenOnly) : [] {
    QList<ModalBox*> own;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<ModalBox*>(w)) own.push_back(box);
    return own;
  }();
  for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
    if ((*it)->loop_) return *it;
  return nullptr;
}

void ModalBox::placeInHost() {
  if (!host_) return;
  shield_->setGeometry(host_->rect());
  adjustSize();
  const QRect area = host_->rect();
  move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

int ModalBox::exec() {
  int answer = escape_;
  if (loop_) return answer;  // already waiting
  const QPointer<ModalBox> self(this);
  const QPointer<QWidget> focus_before = QApplication::focusWidget();
  answer_ = &answer;
  if (host_) {
    // A window not shown yet (a failure just before it first shows) shows now, with the box.
    if (!host_->isVisible()) host_->show();
    placeInHost();
    shield_->show();
    shield_->raise();
    show();
    raise();
  } else {
    adjustSize();
    show();
    raise();
    activateWindow();
  }
  if (QPushButton* b = defaultButton()) b->setFocus(Qt::OtherFocusReason);
  else if (!buttons_.isEmpty()) buttons_.front()->setFocus(Qt::OtherFocusReason);
  QEventLoop loop;
  loop_ = &loop;
  loop.exec(QEventLoop::DialogExec);
  if (!self) return answer;  // the host went, and the box with it
  loop_ = nullptr;
  answer_ = nullptr;
  // The focus goes back where it was before the box hides: hiding it with the focus on its
  // button would hand the focus on to the next control of the window (the quit button, which a
  // Space typed next would press).
  if (host_) {
    if (focus_before && focus_before->isVisible() && focus_before->isEnabled() && !isAncestorOf(focus_before))
      focus_before->setFocus(Qt::OtherFocusReason);
    else
      host_->setFocus(Qt::OtherFocusReason);
  }
  hide();
  if (shield_) shield_->hide();
  return answer;
}

void ModalBox::done(int answer) {
  if (!loop_) return;
  if (answer_) *answer_ = answer;
  loop_->exit();
}

void ModalBox::keepFocus(QWidget* now) {
  if (!loop_ || !host_ || !now || now == this || isAncestorOf(now)) return;
  if (now->window() != host_->window()) return;
  // A later box keeps its own focus.
  if (ModalBox* last = openIn(host_); last && last != this) return;
  QPushButton* back = defaultButton();
  if (!back && !buttons_.isEmpty()) back = buttons_.front();
  if (back) back->setFocus(Qt::OtherFocusReason);
}

bool ModalBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_ && event->type() == QEvent::Resize && loop_) placeInHost();
  return QFrame::eventFilter(watched, event);
}

bool ModalBox::event(QEvent* event) {
  // The window's own window-wide keys (shortcuts) do not answer while the box waits.
  if (event->type() == QEvent::ShortcutOverride && loop_) {
    event->accept();
    return true;
  }
  if (event->type() == QEvent::Close && loop_) {
    done(escape_);
    event->ignore();
    return true;
  }
  return QFrame::event(event);
}

// The keys of a message box: Return presses the focused button (the default one when none has
// the focus), Escape the escape button, a button's underlined letter that button. No key goes
// on to the window beneath.
void ModalBox::keyPressEvent(QKeyEvent* event) {
  event->accept();
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (focused && buttons_.contains(focused)) return focused->click();
    if (QPushButton* b = defaultButton()) b->click();
    return;
  }
  if (key == Qt::Key_Escape) {
    if (escape_ >= 0 && escape_ < buttons_.size()) buttons_[escape_]->click();
    return;
  }
  if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return;
  const QString typed = event->text().toUpper();
  if (typed.size() != 1) return;
  for (QPushButton* b : buttons_)
    if (Mnemonic(b->text()) == typed.at(0)) return b->click();
}

bool ModalBox::focusNextPrevChild(bool next) {
  // Tab walks the buttons round, never out of the box.
  if (buttons_.isEmpty()) return true;
  qsizetype at = buttons_.indexOf(qobject_cast<QPushButton*>(QApplication::focusWidget()));
  if (at < 0) at = 0;
  else at = (at + (next ? 1 : buttons_.size() - 1)) % buttons_.size();
  buttons_[at]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}
