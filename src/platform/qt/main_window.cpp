#include "platform/qt/main_window.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>

#include "platform/qt/browse_shape.h"
#include "platform/qt/event_dispatch.h"
#include "platform/qt/key_clear_effect.h"
#include "platform/qt/loupe_widget.h"
#include "platform/qt/mouse_mapping.h"
#include "platform/qt/native_event_filter.h"
#include "platform/qt/page_warmup.h"
#include "platform/qt/picture_widget.h"
#include "platform/qt/primary_screen_watch.h"
#include "platform/qt/toolbar_widget.h"
#include "platform/qt/widget_geometry.h"
#include "platform/qt/window_pixels.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_key_shape.h"
#include "platform/x11/x11_see_through_watch.h"
#include "platform/x11/x11_window_state.h"

MainWindow::MainWindow(TForm1& form, NativeEventFilter& filter)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), form_(form) {
  const bool x11 = X11Connection() != nullptr;
  // With a compositing manager the see-through comes from the window's alpha, which needs
  // an ARGB window: decided before the native window exists.
  argb_ = composited_ = x11 && X11CompositorRunning();
  if (argb_) setAttribute(Qt::WA_TranslucentBackground);
  setWindowTitle(QString::fromStdString(form_.Caption));
  setAttribute(Qt::WA_QuitOnClose, false);  // the event loop ends in closeForGood only
  createChildren();

  form_.OnStateChange = [this] { syncFromForm(); };
  syncFromForm();

  // The native window from the start: hiding, the shape and staying on top address it.
  const WId id = winId();
  createShape(x11, id);

  // The form covers the changed screen again; the window then goes where the screen lies now,
  // which is the toolkit's to know (a screen that only moved leaves the form's bounds alone).
  screen_watch_ = std::make_unique<PrimaryScreenWatch>([this] {
    RunHandler([this] { form_.FormScreenChanged(&form_); });
    syncFromForm();
  });

  if (x11) watchX11(filter, id);
}

void MainWindow::createChildren() {
  // Created bottom to top: later children lie above earlier ones.
  picture_ = new PictureWidget(form_.Image1, paint_key_, this);
  loupe_ = new LoupeWidget(form_.Image2, paint_key_, this);
  toolbar_ = new ToolbarWidget(form_, this);
  toolbar_->raise();
  // The keyboard focus rests on the window itself, over the picture, where no key presses
  // anything: a click on the picture and a focus given back (a list disabled, a question
  // closed) land there, never on a button that Space or Return would press. Tab still walks
  // the toolbar's controls from it.
  setFocusPolicy(Qt::ClickFocus);
  setFocus(Qt::OtherFocusReason);
  if (argb_) {
    toolbar_effect_ = new KeyClearEffect(paint_key_, toolbar_);
    toolbar_->setGraphicsEffect(toolbar_effect_);
  }
}

void MainWindow::createShape(bool x11, WId id) {
  pixels_ = std::make_unique<WindowPixels>(form_.Image1, form_.Image2);
  pixels_->setSize(form_.Width(), form_.Height());
  shape_ = std::make_unique<BrowseShape>(
      x11 ? std::make_unique<X11KeyShape>(static_cast<xcb_window_t>(id), composited_) : nullptr, composited_,
      *pixels_);
  shape_->grabToolbar = [this](QImage& image, QRect& at) {
    if (!toolbar_->isVisible()) return;
    grabbing_toolbar_ = true;  // grabbing paints the toolbar once more: not a change
    if (toolbar_effect_) toolbar_effect_->setBypass(true);  // its true colours, key included
    image = toolbar_->grab().toImage();
    if (toolbar_effect_) toolbar_effect_->setBypass(false);
    grabbing_toolbar_ = false;
    at = ToDevice(toolbar_->geometry(), devicePixelRatioF());
  };
  picture_->pictureChanged = [this](const QRect& r) { shape_->invalidate(r); };
  loupe_->areaChanged = [this](const QRect& before, const QRect& after) {
    shape_->invalidate(before);
    shape_->invalidate(after);
  };
  watchToolbar(toolbar_);
}

void MainWindow::watchX11(NativeEventFilter& filter, WId id) {
  const auto window = static_cast<xcb_window_t>(id);
  stay_on_top_ = std::make_unique<X11StayOnTop>(window);
  see_through_watch_ = std::make_unique<X11SeeThroughWatch>(window);
  QPointer<MainWindow> self(this);
  filter.add([self](const xcb_generic_event_t* event) {
    if (!self) return false;
    if (self->stay_on_top_) self->stay_on_top_->Handle(event);
    switch (self->see_through_watch_->Classify(event)) {
      case X11SeeThroughWatch::Change::kParent:
        self->shape_->setAgain();
        break;
      case X11SeeThroughWatch::Change::kShapeRemoved:
        self->shape_->frameShapeRemoved();
        break;
      case X11SeeThroughWatch::Change::kCompositor:
        self->compositorChanged();
        break;
      case X11SeeThroughWatch::Change::kNone:
        break;
    }
    return false;
  });
}

MainWindow::~MainWindow() { form_.OnStateChange = nullptr; }

void MainWindow::warmBackingStore() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (shown_ || isVisible() || !screen || geometry() != screen->geometry()) return;
  QBackingStore* store = backingStore();
  if (!store || store->size() == size()) return;
  page_warmup_.reset();
  store->resize(size());
  QPaintDevice* device = store->paintDevice();
  if (!device || device->devType() != QInternal::Image) return;
  auto* image = static_cast<QImage*>(device);
  if (image->isNull()) return;
  // constBits: bits() could detach the image from the store's memory.
  page_warmup_ = std::make_unique<PageWarmup>(const_cast<uchar*>(image->constBits()),
                                              static_cast<std::size_t>(image->sizeInBytes()));
}

void MainWindow::compositorChanged() {
  // A window made without alpha keeps the shape that works with or without a compositor.
  const bool composited = argb_ && X11CompositorRunning();
  if (composited == composited_) return;
  composited_ = composited;
  paint_key_.clear = composited_ && keyed_;
  shape_->setComposited(composited_);
  update();
}

void MainWindow::syncFromForm() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const qreal dpr = devicePixelRatioF();
  const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
  const QRect logical = ToLogical(
      QRect(ClampToInt(form_.Left()), ClampToInt(form_.Top()), form_.Width(), form_.Height()), dpr);
  setGeometry(logical.translated(origin));
  if (pixels_ && (pixels_->Width() != form_.Width() || pixels_->Height() != form_.Height())) {
    pixels_->setSize(form_.Width(), form_.Height());
    if (shape_) shape_->setAgain();  // the shape sent is of the old size
  }
  warmBackingStore();
}

void MainWindow::watchToolbar(QWidget* widget) {
  widget->installEventFilter(this);
  for (QObject* child : widget->children())
    if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) watchToolbar(w);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint:
      if (grabbing_toolbar_) break;
      [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      shape_->toolbarChanged();
      break;
    case QEvent::ChildAdded:
      if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()); w && !w->isWindow())
        watchToolbar(w);
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

bool MainWindow::event(QEvent* event) {
  const QEvent::Type type = event->type();
  // Nothing may paint into the backing store while its memory is still being readied.
  if (page_warmup_ && (type == QEvent::Show || type == QEvent::UpdateRequest || type == QEvent::Paint))
    page_warmup_.reset();
  if (type == QEvent::Show) shown_ = true;
  // Before the window paints, the shape must match what it is about to show, or the
  // picture's see-through colour would flash opaque.
  if (type == QEvent::UpdateRequest) shape_->flush();
  return QWidget::event(event);
}

void MainWindow::applyTransparency(const TWindowTransparency& state) {
  // Whole-window opacity between 1 and 254 does not occur in the program; it shows opaque.
  const bool hidden = state.AlphaBlend && state.AlphaBlendValue == 0;
  const bool keyed = state.TransparentColor;
  const TPixel key = ToPixel(state.TransparentColorValue);
  const xcb_window_t id = X11Connection() ? static_cast<xcb_window_t>(winId()) : 0;
  if (hidden && !hidden_) {
    hidden_ = true;
    if (id) X11SetHidden(id, true);
    shape_->setHidden(true);
  }
  if (keyed != keyed_ || (keyed && key != paint_key_.key)) {
    keyed_ = keyed;
    paint_key_.clear = composited_ && keyed;
    paint_key_.key = key;
    shape_->setKeyed(keyed, key);
  }
  update();  // the whole window, children included, shows the new state
  if (!hidden && hidden_) {
    hidden_ = false;
    if (id) X11SetHidden(id, false);
    shape_->setHidden(false);
  }
}

// The window shows no focus: a change of it must not repaint the whole screen.
void MainWindow::focusInEvent(QFocusEvent*) {}

void MainWindow::focusOutEvent(QFocusEvent*) {}

void MainWindow::showCursor(const QCursor& cursor) { setCursor(cursor); }

void MainWindow::closeForGood() {
  closing_for_good_ = true;
  // Opaque before it goes: a window leaving with a shape of many boxes makes the server paint
  // every window beneath through as many boxes (minutes for half-tone ink on a large screen).
  shape_->setKeyed(false, paint_key_.key);
  close();
  QCoreApplication::quit();
}

bool MainWindow::allowSessionEnd() {
  if (!closing_for_good_) RunHandler([this] { form_.Close(); });
  return closing_for_good_;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Every request to close (the window manager's, Alt+F4) goes through the form's question;
  // the window closes only through closeForGood.
  if (!closing_for_good_) RunHandler([this] { form_.Close(); });
  if (closing_for_good_) {
    event->accept();
  } else {
    event->ignore();
  }
}

// The one way keys reach the form: whatever the window's controls leave (all but their own
// keys) arrives here. A key held down counts once.
void MainWindow::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z && !event->isAutoRepeat()) {
    bool taken = false;
    const TShiftState shift = ToShiftState(event->modifiers(), Qt::NoButton);
    RunHandler([&] { taken = form_.KeyDown(static_cast<TKeyCode>(key), shift); });
    if (taken) return event->accept();
  }
  QWidget::keyPressEvent(event);
}
