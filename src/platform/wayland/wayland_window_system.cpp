#include "platform/wayland/wayland_window_system.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/qt/global_shortcuts_portal.h"
#include "platform/wayland/wayland_clipboard_keeper.h"
#include "platform/wayland/wayland_clipboard_source.h"
#include "platform/qt/modal_box.h"
#include "platform/wayland/wayland_hot_key.h"
#include "platform/wayland/wayland_key_shape.h"
#include "platform/wayland/wayland_layer_surface.h"
#include "platform/wayland/wayland_output_scale.h"

namespace {

// How long the compositor may take to show our clear buffer before the picture is taken anyway:
// it shows it at its next frame.
constexpr std::chrono::milliseconds kHidingShows{250};

// How often a box that borrowed the keyboard is looked for.
constexpr std::chrono::milliseconds kBoxWatch{100};

QtMessageHandler previous_handler = nullptr;

// Qt warns that the shell integration named does not load, as it is meant not to.
void QuietAboutShell(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const bool about_shell = message.startsWith(QLatin1String("No shell integration named")) ||
                           message.startsWith(QLatin1String("Attempted to load the following shells")) ||
                           message.startsWith(QLatin1String("Loading shell integration failed"));
  if (type == QtWarningMsg && about_shell && context.category && std::strcmp(context.category, "qt.qpa.wayland") == 0)
    return;
  if (previous_handler) previous_handler(type, context, message);  // Qt's own, when no other
}

}  // namespace

void PrepareQtForOverlay() {
  setenv("QT_WAYLAND_SHELL_INTEGRATION", "lumiscribe-none", 1);
  // Qt draws a window at the buffer scale of its output (2 on a HiDPI one) and lays its widgets
  // out in the output's logical pixels, each of them 2 x 2 of the screen's: the toolbar twice
  // its size, the pointer's positions whole logical pixels. The inverse factor makes Qt's
  // pixels the screen's own, at the same buffer scale: the picture, the widgets and the
  // pointer's positions in device pixels.
  if (const int scale = FirstOutputScale(); scale > 1) {
    char factor[32];
    std::snprintf(factor, sizeof factor, "%.17g", 1.0 / scale);
    setenv("QT_SCALE_FACTOR", factor, 1);
  }
  previous_handler = qInstallMessageHandler(QuietAboutShell);
}

WaylandWindowSystem::WaylandWindowSystem(ScreenReader read) : read_(std::move(read)) {
  box_watch_.setInterval(kBoxWatch);
  QObject::connect(&box_watch_, &QTimer::timeout, [this] { ReturnKeyboardAfterBoxes(); });
}

WaylandWindowSystem::~WaylandWindowSystem() = default;

void WaylandWindowSystem::AttachWindow(QWidget& window) {
  window_ = &window;
  try {
    layer_ = std::make_shared<WaylandLayerSurface>(window);
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "lumiscribe: %s\n", error.what());
    std::exit(1);
  }
  hot_key_ = std::make_unique<WaylandHotKey>(window, [this] {
    if (reports.hotKeyPressed) reports.hotKeyPressed();
  });
}

void WaylandWindowSystem::GrabHotKey() {
  if (!shortcut_)
    shortcut_ = std::make_unique<GlobalShortcutsPortal>(
        GlobalShortcutsPortal::Shortcut{QStringLiteral("next-mode"), QStringLiteral("Next mode"),
                                        QStringLiteral("SHIFT+Tab")},
        [this] {
          if (reports.hotKeyPressed) reports.hotKeyPressed();
        });
  shortcut_->Bind();
}

void WaylandWindowSystem::ReleaseHotKey() { shortcut_.reset(); }

void WaylandWindowSystem::DetachWindow() {
  hot_key_.reset();
  layer_.reset();
  window_ = nullptr;
}

std::unique_ptr<KeyShape> WaylandWindowSystem::MakeKeyShape(bool) {
  const std::weak_ptr<WaylandLayerSurface> layer = layer_;
  // (The window system outlives the window and its shapes.)
  return std::make_unique<WaylandKeyShape>(WaylandKeyShape::Surface{
      [layer](const std::vector<ShapeRect>* rects) {
        if (const auto surface = layer.lock()) surface->SetInputRegion(rects);
      },
      [this](bool take) { ShapeTakesKeyboard(take); }});
}

void WaylandWindowSystem::ShapeTakesKeyboard(bool take) {
  shape_in_force_ = !take;
  if (!layer_ || (!take && box_watch_.isActive())) return;  // lent to a box meanwhile
  layer_->TakeKeyboard(take);
}

void WaylandWindowSystem::SetHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  if (!layer_) return;
  if (hidden_) {
    layer_->ShowClear();
    return;
  }
  // Showing again removes the shape, as on every window system; Qt's whole picture comes back
  // at its next paint.
  layer_->SetInputRegion(nullptr);
  if (window_) window_->update();
}

// The keyboard is ours until the key shape gives it up. In browse mode a question or an error
// box asks for it: lent for as long as a box waits, or the windows beneath would never get it
// back (no click on them takes it from an exclusive layer).
void WaylandWindowSystem::Activate() {
  if (!layer_) return;
  layer_->TakeKeyboard(true);
  if (shape_in_force_) box_watch_.start();
}

void WaylandWindowSystem::ReturnKeyboardAfterBoxes() {
  if (window_ && ModalBox::openIn(window_)) return;
  box_watch_.stop();
  if (shape_in_force_ && layer_) layer_->TakeKeyboard(false);
}

bool WaylandWindowSystem::KeyDown(TKey key) {
  // Qt's keyboard state: known while our surface has the keyboard.
  const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
  return held.testFlag(key == TKey::Shift ? Qt::ShiftModifier : Qt::ControlModifier);
}

// The outputs together, from the desktop's top-left corner: with one output, the primary one.
QSize WaylandWindowSystem::ScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  const QRect whole = screen->virtualGeometry();
  return QSize(whole.x() + whole.width(), whole.y() + whole.height()) * screen->devicePixelRatio();
}

int WaylandWindowSystem::SurfaceScale() { return layer_ ? layer_->BufferScale() : 1; }

void WaylandWindowSystem::Capture(TBitmap& dest, QPoint origin, bool wait) {
  if (wait && hidden_ && layer_) {
    // Qt may have painted its picture over the clear buffer since the hiding (the form repaints
    // before it reads the screen): shown again, and waited for.
    layer_->ShowClear();
    layer_->WaitShown(std::chrono::steady_clock::now() + kHidingShows);
  }
  read_(dest, origin, ScreenSize());
}

bool WaylandWindowSystem::SetClipboardImage(const QImage& picture) {
  if (!clipboard_) clipboard_ = std::make_unique<WaylandClipboardSource>();
  return clipboard_->Set(picture);
}

void WaylandWindowSystem::KeepClipboardAfterExit() { KeepWaylandClipboard(clipboard_.get()); }
