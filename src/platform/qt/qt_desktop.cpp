#include "platform/qt/qt_desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QMetaObject>
#include <QPixmap>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "platform/qt/main_window.h"
#include "platform/qt/native_event_filter.h"
#include "platform/qt/picture_file.h"
#include "platform/qt/portal_screenshot.h"
#include "platform/x11/x11_capture.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_hotkey.h"
#include "platform/x11/x11_transparent_clear.h"
#include "platform/x11/x11_window_state.h"

namespace {

// The primary screen's rectangle on the root window, in device pixels. Qt keeps screen
// geometry in its own pixels, rounded: under a fractional scale factor (QT_SCALE_FACTOR
// 1.5 on a screen 1024 wide gives 683) scaling back overshoots by a pixel. Each corner is
// rounded on its own, so neighbouring screens meet, and the rectangle is kept on the root.
QRect PrimaryScreenDeviceRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const qreal dpr = screen->devicePixelRatio();
  const QRect g = screen->geometry();
  int left = qRound(g.x() * dpr), top = qRound(g.y() * dpr);
  int right = qRound((g.x() + g.width()) * dpr), bottom = qRound((g.y() + g.height()) * dpr);
  if (const X11Size root = X11RootSize(); root.width > 0 && root.height > 0) {
    right = std::min(right, root.width);
    bottom = std::min(bottom, root.height);
    left = std::min(left, right);
    top = std::min(top, bottom);
  }
  return QRect(left, top, right - left, bottom - top);
}

QSize PrimaryScreenPixels() { return PrimaryScreenDeviceRect().size(); }

// The primary screen's top-left corner on the root window, in device pixels.
QPoint PrimaryScreenOrigin() { return PrimaryScreenDeviceRect().topLeft(); }

// How long XWayland and the compositor may take to show our window's hiding once the X server
// has taken it: XWayland commits at the next frame, the compositor shows it at the one after.
constexpr std::chrono::milliseconds kXWaylandShowsHiding{40};

// Where a cursor image's hot spot lies.
QPoint HotSpotOf(const std::string& resource) { return resource == "CURSOR2" ? QPoint(16, 16) : QPoint(0, 0); }

}  // namespace

QtDesktop::QtDesktop()
    : filter_(std::make_unique<NativeEventFilter>()), user_time_(std::make_unique<X11UserTime>()) {
  if (X11Connection()) hot_key_ = std::make_unique<X11HotKey>();
  filter_->add([this](const xcb_generic_event_t* event) {
    user_time_->Note(event);
    return false;
  });
  filter_->add([this](const xcb_generic_event_t* event) {
    // A keymap change moves the grab to wherever Tab now is; Qt still needs the event.
    if (hot_key_ && hot_key_->FollowKeyboard(event)) return false;
    if (!hot_key_ || !hot_key_->Grabbed() || !hot_key_->Matches(event)) return false;
    // Not from inside Qt's event reading: the handler may open dialogs and loops of its own.
    const int id = hot_key_id_;
    QMetaObject::invokeMethod(
        qApp, [this, id] { if (hotKeyPressed) hotKeyPressed(id); }, Qt::QueuedConnection);
    return true;
  });
  // Without a window manager our window raises itself above every window mapped later or raised
  // above it, and a manager that goes away hands the windows back to the root in an order of its
  // own: each time, an open dialog (the closing question, the error box) must come back above
  // the window, or it waits hidden behind it while it holds all input. Of the restackings only
  // our window's own count: the dialog's raise must not answer itself.
  filter_->add([this](const xcb_generic_event_t* event) {
    const int type = event->response_type & 0x7f;
    bool restacked = type == XCB_MAP_NOTIFY || type == XCB_REPARENT_NOTIFY;
    if (type == XCB_CONFIGURE_NOTIFY && window_)
      restacked = reinterpret_cast<const xcb_configure_notify_event_t*>(event)->window ==
                  static_cast<xcb_window_t>(window_->winId());
    if (!restacked || !QApplication::activeModalWidget()) return false;
    QMetaObject::invokeMethod(
        qApp, [] { if (QWidget* dialog = QApplication::activeModalWidget()) dialog->raise(); },
        Qt::QueuedConnection);
    return false;
  });
  // Qt takes every ConfigureNotify reported on the root for a change of the screens and asks the
  // server for all of them again, on a server that may die meanwhile (Qt then crashes on the
  // missing answers). Our window selects SubstructureNotify on the root to stay on top, which
  // reports there every move and restacking of every window: only the root's own is a change.
  if (const xcb_window_t root = X11RootWindow())
    filter_->add([root](const xcb_generic_event_t* event) {
      if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) return false;
      const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      return configure->event == root && configure->window != root;
    });
  qApp->installNativeEventFilter(filter_.get());
}

QtDesktop::~QtDesktop() {
  if (qApp) qApp->removeNativeEventFilter(filter_.get());
}

void QtDesktop::captureThroughPortal() { portal_ = std::make_unique<PortalScreenshot>(); }

void QtDesktop::attachWindow(MainWindow* window) {
  window_ = window;
  shown_cursor_.reset();
}

std::uint32_t QtDesktop::GetTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool QtDesktop::IsKeyDown(TKey key) { return keys_.down(key); }

int QtDesktop::ScreenWidth() { return PrimaryScreenPixels().width(); }

int QtDesktop::ScreenHeight() { return PrimaryScreenPixels().height(); }

void QtDesktop::CaptureScreen(TBitmap& dest) {
  if (dest.Width() <= 0 || dest.Height() <= 0) return;
  if (portal_) {
    const QPoint origin = PrimaryScreenOrigin();  // a round trip: the X server has hidden the window
    if (window_ && window_->isVisible()) std::this_thread::sleep_for(kXWaylandShowsHiding);
    portal_->Capture(dest, origin);
    return;
  }
  if (X11Connection()) {
    // Before the window first shows nothing of ours can be on screen: no need to wait.
    const bool wait = window_ && window_->isVisible();
    const QPoint origin = PrimaryScreenOrigin();
    if (origin.isNull()) {
      X11CaptureRoot(dest, wait);
      return;
    }
    // The primary screen lies elsewhere on the root window (another monitor at its left or
    // above): read down to its far corner, then keep its part, where the window lies.
    TBitmap whole(origin.x() + dest.Width(), origin.y() + dest.Height());
    X11CaptureRoot(whole, wait);
    for (int y = 0; y < dest.Height(); ++y)
      std::copy_n(whole.ScanLine(origin.y() + y) + origin.x(), dest.Width(), dest.ScanLine(y));
    return;
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) throw std::runtime_error("there is no screen to read");
  const QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGBX8888);
  if (shot.isNull()) throw std::runtime_error("the screen could not be read");
  for (int y = 0; y < dest.Height(); ++y) {
    TPixel* row = dest.ScanLine(y);
    for (int x = 0; x < dest.Width(); ++x)
      row[x] = x < shot.width() && y < shot.height()
                   ? ToPixel(reinterpret_cast<const TPixel*>(shot.constScanLine(y))[x])
                   : ToPixel(clBlack);
  }
}

void QtDesktop::RegisterHotKey(int id) {
  hot_key_id_ = id;
  if (hot_key_) hot_key_->Grab();
}

void QtDesktop::UnregisterHotKey(int) {
  if (hot_key_) hot_key_->Ungrab();
}

bool QtDesktop::LoadCursor(int id, const std::string& resource) {
  const QPixmap image(QString::fromStdString(":/cursors/" + resource + ".png"));
  if (image.isNull()) return false;
  const QPoint hot = HotSpotOf(resource);
  cursors_[id] = QCursor(image, hot.x(), hot.y());
  if (shown_cursor_ == id) shown_cursor_.reset();  // the new image shows at the next call
  return true;
}

void QtDesktop::SetCursor(int id) {
  if (!window_ || shown_cursor_ == id) return;
  shown_cursor_ = id;
  const auto it = cursors_.find(id);
  window_->showCursor(id != 0 && it != cursors_.end() ? it->second : QCursor(Qt::ArrowCursor));
}

void QtDesktop::ApplyTransparency(const TWindowTransparency& state) {
  // XWayland shows the hidden window's pixels: they go transparent first, while the shape
  // that hides it from an X capture does not yet clip the clearing.
  const bool hides = state.AlphaBlend && state.AlphaBlendValue == 0;
  if (portal_ && hides && window_ && window_->isVisible() && window_->testAttribute(Qt::WA_TranslucentBackground))
    X11ClearToTransparent(X11Connection(), static_cast<xcb_window_t>(window_->winId()));
  if (window_) window_->applyTransparency(state);
}

void QtDesktop::Refresh() {
  if (window_) window_->repaint();
}

void QtDesktop::ActivateWindow() {
  if (!window_) return;
  if (xcb_connection_t* c = X11Connection()) {
    X11Activate(c, X11RootWindow(), static_cast<xcb_window_t>(window_->winId()), user_time_->Last());
  } else {
    window_->activateWindow();
  }
}

bool QtDesktop::AskYesNo(const std::string& text, const std::string& caption, const std::string& yes,
                         const std::string& no) {
  QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text),
                  QMessageBox::NoButton, window_);
  // One role for both: the buttons then stand in the order they were added, Yes first. With
  // the Yes and No roles the platform theme orders them, No first under GNOME.
  QPushButton* yes_button = box.addButton(QString::fromStdString(yes), QMessageBox::ActionRole);
  QPushButton* no_button = box.addButton(QString::fromStdString(no), QMessageBox::ActionRole);
  box.setDefaultButton(yes_button);
  box.setEscapeButton(no_button);
  box.exec();
  // The keys typed next must not answer, or ask, again: the focus goes back to the window.
  if (window_) window_->setFocus(Qt::OtherFocusReason);
  // Closed any other way than with Yes: No.
  return box.clickedButton() == yes_button;
}

void QtDesktop::SetClipboardBitmap(const TBitmap& b) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) throw ClipboardError("(there is no clipboard)");
  // A copy of its own: later drawing on b must not change what was copied.
  const QImage image = QImage(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(),
                              static_cast<qsizetype>(b.Width()) * 4, QImage::Format_RGBX8888)
                           .convertToFormat(QImage::Format_RGB32);
  clipboard->setImage(image, QClipboard::Clipboard);
  if (!clipboard->ownsClipboard()) throw ClipboardError("(another program kept the clipboard selection)");
}

void QtDesktop::CloseWindow() {
  if (window_) window_->closeForGood();
}

TLocalTime QtDesktop::LocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

std::string QtDesktop::GetEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? value : "";
}

std::string QtDesktop::HomeFolder() { return QDir::homePath().toStdString(); }

std::optional<std::string> QtDesktop::ReadTextFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll().toStdString();
}

bool QtDesktop::FolderExists(const std::string& path) { return QFileInfo(QString::fromStdString(path)).isDir(); }

bool QtDesktop::WritePng(const TBitmap& b, bool keyTransparent, const std::string& path) {
  return WritePngFile(b, keyTransparent, path);
}

void QtDesktop::Notify(const std::string& summary, const std::string& body) { NotifyDesktop(summary, body); }
