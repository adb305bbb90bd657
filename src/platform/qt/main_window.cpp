#include "platform/qt/main_window.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include "platform/qt/key_clear_effect.h"
#include "platform/qt/letter_key.h"
#include "platform/qt/loupe_widget.h"
#include "platform/qt/mouse_mapping.h"
#include "platform/qt/page_warmup.h"
#include "platform/qt/picture_widget.h"
#include "platform/qt/primary_screen_watch.h"
#include "platform/qt/see_through.h"
#include "platform/qt/toolbar_widget.h"
#include "platform/qt/widget_geometry.h"
#include "platform/qt/window_piece.h"
#include "platform/qt/window_pixels.h"
#include "platform/qt/window_system.h"

MainWindow::MainWindow(TForm1& form, WindowSystem& system)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      form_(form),
      system_(system) {
  // With a compositing manager the see-through comes from the window's alpha, which needs
  // an ARGB window: decided before the native window exists.
  argb_ = system_.CompositorRunning();
  if (argb_) setAttribute(Qt::WA_TranslucentBackground);
  setWindowTitle(QString::fromStdString(form_.Caption));
  setAttribute(Qt::WA_QuitOnClose, false);  // the event loop ends in closeForGood only
  pixels_ = std::make_unique<WindowPixels>(form_.Image1, form_.Image2);
  pixels_->setSize(form_.Width(), form_.Height());
  see_through_ = std::make_unique<SeeThrough>(system_, argb_, *pixels_);
  createChildren();

  form_.OnStateChange = [this] { syncFromForm(); };
  syncFromForm();

  // The native window from the start: hiding, the shape and staying on top address it.
  winId();
  system_.AttachWindow(*this);
  see_through_->attach();
  followChanges();

  // The form covers the changed screen again; the window then goes where the screen lies now,
  // which is the toolkit's to know (a screen that only moved leaves the form's bounds alone).
  screen_watch_ = std::make_unique<PrimaryScreenWatch>([this] {
    form_.DoScreenChange();
    syncFromForm();
  });

  watchWindowSystem();
}

void MainWindow::createChildren() {
  // Created bottom to top: later children lie above earlier ones.
  picture_ = new PictureWidget(form_.Image1, see_through_->paintKey(), this);
  loupe_ = new LoupeWidget(form_.Image2, see_through_->paintKey(), this);
  toolbar_ = new ToolbarWidget(form_, this);
  toolbar_->raise();
  SetPieceLook(*toolbar_, PieceLook::Keyed);
  // The keyboard focus rests on the window itself, over the picture, where no key presses
  // anything: a click on the picture and a focus given back (a list disabled, a question
  // closed) land there, never on a button that Space or Return would press. Tab still walks
  // the toolbar's controls from it.
  setFocusPolicy(Qt::ClickFocus);
  setFocus(Qt::OtherFocusReason);
  if (argb_) {
    toolbar_effect_ = new KeyClearEffect(see_through_->paintKey(), toolbar_);
    toolbar_->setGraphicsEffect(toolbar_effect_);
  }
}

void MainWindow::followChanges() {
  see_through_->grabPieces = [this] { return grabPieces(); };
  picture_->pictureChanged = [this](const QRect& r) { see_through_->invalidate(r); };
  loupe_->areaChanged = [this](const QRect& before, const QRect& after) {
    see_through_->invalidate(before);
    see_through_->invalidate(after);
  };
  for (QObject* child : children())
    if (auto* w = qobject_cast<QWidget*>(child); w && isPiece(w)) watchPiece(w);
}

bool MainWindow::isPiece(const QWidget* child) const {
  return child && child != picture_ && child != loupe_ && !child->isWindow() && child->parentWidget() == this;
}

std::vector<WindowPixels::Piece> MainWindow::grabPieces() {
  std::vector<WindowPixels::Piece> pieces;
  grabbing_pieces_ = true;  // grabbing paints each piece once more: not a change
  // Children are kept bottom to top.
  for (QObject* child : children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!isPiece(w) || !w->isVisible()) continue;
    const PieceLook look = PieceLookOf(*w);
    if (look == PieceLook::Clear) continue;
    const bool bypass = w == toolbar_ && toolbar_effect_;
    if (bypass) toolbar_effect_->setBypass(true);  // its true colours, key included
    pieces.push_back({w->grab().toImage(), ToDevice(w->geometry(), devicePixelRatioF()).topLeft(),
                      look == PieceLook::Keyed});
    if (bypass) toolbar_effect_->setBypass(false);
  }
  grabbing_pieces_ = false;
  return pieces;
}

void MainWindow::watchWindowSystem() {
  system_.reports.parentChanged = [this] { see_through_->setAgain(); };
  system_.reports.frameShapeRemoved = [this] { see_through_->frameShapeRemoved(); };
  system_.reports.compositorChanged = [this] { compositorChanged(); };
}

MainWindow::~MainWindow() {
  form_.OnStateChange = nullptr;
  system_.reports.parentChanged = nullptr;
  system_.reports.frameShapeRemoved = nullptr;
  system_.reports.compositorChanged = nullptr;
  system_.DetachWindow();
}

void MainWindow::warmBackingStore() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (shown_ || isVisible() || !screen || geometry() != screen->geometry()) return;
  // Qt's Wayland store makes its memory at its first paint: before that it has no paint
  // device, and asking for one crashes.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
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
  if (see_through_->setComposited(argb_ && system_.CompositorRunning())) update();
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
    if (see_through_) see_through_->setAgain();  // the shape sent is of the old size
  }
  warmBackingStore();
}

void MainWindow::watchPiece(QWidget* widget) {
  widget->installEventFilter(this);
  for (QObject* child : widget->children())
    if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) watchPiece(w);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint:
      if (grabbing_pieces_) break;
      [[fallthrough]];
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
      see_through_->piecesChanged();
      break;
    case QEvent::ChildAdded:
      if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()); w && !w->isWindow())
        watchPiece(w);
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

// A piece that comes or goes over the picture (a list opened, a box) changes the pixels.
// (The children made with the window are watched once all of them exist.)
void MainWindow::childChanged(const QChildEvent& event) {
  if (!toolbar_) return;
  auto* w = qobject_cast<QWidget*>(event.child());
  const bool added = event.type() == QEvent::ChildAdded;
  if (added && w && isPiece(w)) watchPiece(w);
  if (see_through_ && (!added || (w && isPiece(w)))) see_through_->piecesChanged();
}

bool MainWindow::event(QEvent* event) {
  const QEvent::Type type = event->type();
  // Nothing may paint into the backing store while its memory is still being readied.
  if (page_warmup_ && (type == QEvent::Show || type == QEvent::UpdateRequest || type == QEvent::Paint))
    page_warmup_.reset();
  if (type == QEvent::Show) shown_ = true;
  if (type == QEvent::ChildAdded || type == QEvent::ChildRemoved) childChanged(*static_cast<QChildEvent*>(event));
  // Before the window paints, the shape must match what it is about to show, or the
  // picture's see-through colour would flash opaque.
  if (type == QEvent::UpdateRequest) see_through_->flush();
  return QWidget::event(event);
}

void MainWindow::applyTransparency(const TWindowTransparency& state) {
  // Whole-window opacity between 1 and 254 does not occur in the program; it shows opaque.
  const bool hidden = state.AlphaBlend && state.AlphaBlendValue == 0;
  // Hidden before the key changes what shows, shown again only after.
  if (hidden) see_through_->setHidden(true);
  see_through_->setKeyed(state.TransparentColor, ToPixel(state.TransparentColorValue));
  update();  // the whole window, children included, shows the new state
  if (!hidden) see_through_->setHidden(false);
}

// The window shows no focus: a change of it must not repaint the whole screen.
void MainWindow::focusInEvent(QFocusEvent*) {}

void MainWindow::focusOutEvent(QFocusEvent*) {}

// Where the window system draws the window at a buffer scale above Qt's own ratio (Wayland's
// HiDPI output with Qt's pixels made the screen's), a cursor's image would be drawn that many
// times its size: it goes at that scale, so that each of its pixels is a pixel of the screen.
QCursor MainWindow::atScreenPixels(const QCursor& cursor) const {
  const int scale = system_.SurfaceScale();
  if (cursor.shape() != Qt::BitmapCursor || scale <= 1) return cursor;
  QPixmap image = cursor.pixmap();
  image.setDevicePixelRatio(scale);
  // The hot spot is in the cursor surface's units: odd ones lose half a pixel.
  return QCursor(image, cursor.hotSpot().x() / scale, cursor.hotSpot().y() / scale);
}

void MainWindow::showCursor(const QCursor& cursor) { setCursor(atScreenPixels(cursor)); }

void MainWindow::closeForGood() {
  closing_for_good_ = true;
  // Opaque before it goes: a window leaving with a shape of many boxes makes the server paint
  // every window beneath through as many boxes (minutes for half-tone ink on a large screen).
  see_through_->setKeyed(false, see_through_->key());
  close();
  QCoreApplication::quit();
}

bool MainWindow::allowSessionEnd() {
  if (!closing_for_good_) form_.UserClose();
  return closing_for_good_;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Every request to close (the window manager's, Alt+F4) goes through the form's question;
  // the window closes only through closeForGood.
  if (!closing_for_good_) form_.UserClose();
  if (closing_for_good_) {
    event->accept();
  } else {
    event->ignore();
  }
}

// The one way keys reach the form: whatever the window's controls leave (all but their own
// keys) arrives here. A key held down counts once.
void MainWindow::keyPressEvent(QKeyEvent* event) {
  const std::optional<TKeyCode> letter = LetterKeyOf(*event);
  if (letter && !event->isAutoRepeat()) {
    const TShiftState shift = ToShiftState(event->modifiers(), Qt::NoButton);
    if (form_.KeyDown(*letter, shift)) return event->accept();
  }
  QWidget::keyPressEvent(event);
}
