#include "platform/qt/qt_desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMetaObject>
#include <QPixmap>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "platform/qt/error_box.h"
#include "platform/qt/main_window.h"
#include "platform/qt/modal_box.h"
#include "platform/qt/picture_file.h"
#include "platform/qt/toolbar_widget.h"
#include "platform/qt/window_in_picture.h"
#include "platform/qt/window_system.h"

namespace {

// Where a cursor image's hot spot lies.
QPoint HotSpotOf(const std::string& resource) { return resource == "CURSOR2" ? QPoint(16, 16) : QPoint(0, 0); }

}  // namespace

QtDesktop::QtDesktop(WindowSystem& system)
    : system_(system), keys_([&system](TKey key) { return system.KeyDown(key); }) {
  system_.reports.hotKeyPressed = [this] {
    // Not from inside Qt's event reading: the handler may open dialogs and loops of its own.
    const int id = hot_key_id_;
    QMetaObject::invokeMethod(
        qApp, [this, id] { if (hotKeyPressed) hotKeyPressed(id); }, Qt::QueuedConnection);
  };
  // An open dialog (the closing question, the error box) that the window's restacking left
  // beneath it would wait hidden there while it holds all input: it comes back on top.
  system_.reports.restacked = [] {
    if (!QApplication::activeModalWidget()) return;
    QMetaObject::invokeMethod(
        qApp, [] { if (QWidget* dialog = QApplication::activeModalWidget()) dialog->raise(); },
        Qt::QueuedConnection);
  };
}

QtDesktop::~QtDesktop() {
  system_.reports.hotKeyPressed = nullptr;
  system_.reports.restacked = nullptr;
}

// Qt keeps screen geometry in its own pixels, rounded: under a fractional scale factor
// (QT_SCALE_FACTOR 1.5 on a screen 1024 wide gives 683) scaling back overshoots by a pixel. Each
// corner is rounded on its own, so neighbouring screens meet, and the rectangle is kept on the
// whole screen.
QRect QtDesktop::PrimaryScreenDeviceRect() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const qreal dpr = screen->devicePixelRatio();
  const QRect g = screen->geometry();
  int left = qRound(g.x() * dpr), top = qRound(g.y() * dpr);
  int right = qRound((g.x() + g.width()) * dpr), bottom = qRound((g.y() + g.height()) * dpr);
  if (const QSize whole = system_.ScreenSize(); whole.width() > 0 && whole.height() > 0) {
    right = std::min(right, whole.width());
    bottom = std::min(bottom, whole.height());
    left = std::min(left, right);
    top = std::min(top, bottom);
  }
  return QRect(left, top, right - left, bottom - top);
}

void QtDesktop::attachWindow(MainWindow* window) {
  window_ = window;
  shown_cursor_.reset();
}

std::uint32_t QtDesktop::GetTickCount() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool QtDesktop::IsKeyDown(TKey key) { return keys_.down(key); }

int QtDesktop::ScreenWidth() { return PrimaryScreenDeviceRect().width(); }

int QtDesktop::ScreenHeight() { return PrimaryScreenDeviceRect().height(); }

void QtDesktop::CaptureScreen(TBitmap& dest) {
  if (dest.Width() <= 0 || dest.Height() <= 0) return;
  // A round trip: the window system has hidden the window.
  const QPoint origin = PrimaryScreenDeviceRect().topLeft();
  // Before the window first shows nothing of ours can be on screen: no need to wait.
  const bool shown = window_ && window_->isVisible();
  system_.Capture(dest, origin, shown);
  if (shown) RetakeWhileWindowShows(dest, origin);
}

// The toolbar shows wherever the window does: while the picture still holds it, the screen had
// not yet shown the window hidden when it was read. Each retake waits for the windows beneath
// to repaint first.
void QtDesktop::RetakeWhileWindowShows(TBitmap& dest, QPoint origin) {
  constexpr int kRetakes = 5;
  ToolbarWidget* bar = window_->toolbar();
  if (!bar || !bar->isVisible()) return;
  const QImage look = bar->grab().toImage();
  const QPoint at = bar->mapTo(window_, QPoint(0, 0));
  for (int retake = 0; retake < kRetakes && PictureHolds(dest, look, at); ++retake)
    system_.Capture(dest, origin, true);
}

void QtDesktop::RegisterHotKey(int id) {
  hot_key_id_ = id;
  system_.GrabHotKey();
}

void QtDesktop::UnregisterHotKey(int) { system_.ReleaseHotKey(); }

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
  if (window_) window_->applyTransparency(state);
}

void QtDesktop::Refresh() {
  if (window_) window_->repaint();
}

void QtDesktop::ActivateWindow() {
  if (window_) system_.Activate();
}

bool QtDesktop::AskYesNo(const std::string& text, const std::string& caption, const std::string& yes,
                         const std::string& no) {
  // Inside the window: Yes first, the default; No on Escape.
  ModalBox box(window_, ModalBox::Icon::Question, QString::fromStdString(caption), QString::fromStdString(text),
               {QString::fromStdString(yes), QString::fromStdString(no)}, 0, 1);
  // The keyboard comes to the window, where the question holds it.
  ActivateWindow();
  const int answer = box.exec();
  // The keys typed next must not answer, or ask, again: the focus goes back to the window.
  if (window_) window_->setFocus(Qt::OtherFocusReason);
  // Closed any other way than with Yes: No.
  return answer == 0;
}

void QtDesktop::ShowError(const std::string& message, const std::string& caption) {
  ActivateWindow();
  ShowErrorBox(window_, message, caption);
}

void QtDesktop::SetClipboardBitmap(const TBitmap& b) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) throw ClipboardError("(there is no clipboard)");
  // A copy of its own: later drawing on b must not change what was copied.
  const QImage image = QImage(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(),
                              static_cast<qsizetype>(b.Width()) * 4, QImage::Format_RGBX8888)
                           .convertToFormat(QImage::Format_RGB32);
  if (system_.SetClipboardImage(image)) return;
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
