/*
 * Gives Qt's own surface the layer-shell role of an overlay over a whole output, and keeps it
 * there. The constructor takes the connection and the surface from Qt, binds the globals on a
 * separate event queue and blocks until the first configure; later events are dispatched each time
 * Qt's loop is about to block. When the compositor closes the surface, the role is dropped and
 * made again, at once or when a screen is added. The surface is shared with Qt, so a commit here
 * also applies whatever Qt has pending on it.
 */
#include "platform/wayland/wayland_layer_surface.h"

#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>
#include <wayland-client.h>

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/wayland/surface_units.h"
#include "platform/wayland/wayland_dispatch.h"
#include "wlr-layer-shell-unstable-v1-client.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long the compositor may take to list its globals and to configure the surface (38-55 ms
// measured on sway, 59 ms on KWin).
constexpr std::chrono::seconds kConfigureDeadline{5};
// How long a region's pieces may wait for room in the socket.
constexpr std::chrono::seconds kSendDeadline{5};
// Region pieces between flushes: libwayland's buffer holds about 170 of them, and it fails
// rather than waits when it fills.
constexpr std::size_t kRectanglesPerFlush = 100;
// The version of the layer shell described in protocols/.
constexpr std::uint32_t kShellVersion = 4;
constexpr const char* kNamespace = "lumiscribe";

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("The overlay surface: " + what); }

void* NativeResource(const char* name, QWindow* window) {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  return native && window ? native->nativeResourceForWindow(name, window) : nullptr;
}

// A nullptr result is a valid argument for MakeRole: the compositor then chooses the output.
wl_output* PrimaryOutput() {
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  QScreen* screen = QGuiApplication::primaryScreen();
  return native && screen ? static_cast<wl_output*>(native->nativeResourceForScreen("output", screen)) : nullptr;
}

// Objects created through the wrapper start out on the given queue, so none of their events can
// land on Qt's queue first. The wrapped proxy keeps the queue it had. The caller frees the wrapper
// with wl_proxy_wrapper_destroy.
template <class T>
T* WrapOnQueue(T* proxy, wl_event_queue* queue) {
  auto* wrapper = static_cast<T*>(wl_proxy_create_wrapper(proxy));
  if (wrapper) wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
  return wrapper;
}

void OnSynced(void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }

const wl_callback_listener kSyncListener{OnSynced};

}  // namespace

WaylandLayerSurface::WaylandLayerSurface(QWidget& window) : window_(window) {
  QWindow* handle = window.windowHandle();
  display_ = static_cast<wl_display*>(NativeResource("display", handle));
  surface_ = static_cast<wl_surface*>(NativeResource("surface", handle));
  if (!display_ || !surface_) Fail("Qt gives no Wayland surface for the window");
  queue_ = wl_display_create_queue(display_);
  surface_on_queue_ = WrapOnQueue(surface_, queue_);
  wl_display* display_on_queue = WrapOnQueue(display_, queue_);
  if (!queue_ || !surface_on_queue_ || !display_on_queue) Fail("no event queue of our own");
  registry_ = wl_display_get_registry(display_on_queue);
  static const wl_registry_listener registry_listener{&OnGlobal, &OnGlobalRemove};
  wl_registry_add_listener(registry_, &registry_listener, this);
  // The registry sends every global before the answer to the sync.
  bool synced = false;
  wl_callback* sync = wl_display_sync(display_on_queue);
  // Needed only to create the registry and the callback, which stay on the queue without it.
  wl_proxy_wrapper_destroy(display_on_queue);
  wl_callback_add_listener(sync, &kSyncListener, &synced);
  const DispatchEnd listed = DispatchUntil(display_, queue_, Clock::now() + kConfigureDeadline, [&] { return synced; });
  // The listener holds the address of the local synced, so the callback must not outlive this
  // function.
  wl_callback_destroy(sync);
  if (listed != DispatchEnd::kDone) Fail("the compositor did not list its globals");
  if (!shell_) Fail("the compositor offers no zwlr_layer_shell_v1");
  if (!compositor_ || !shm_) Fail("the compositor offers no wl_compositor or wl_shm");
  MakeRole(PrimaryOutput());
  // Later configures and the end of the surface come in while Qt's loop runs.
  if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance())
    dispatching_ = QObject::connect(loop, &QAbstractEventDispatcher::aboutToBlock, [this] { DispatchPending(); });
  screen_added_ = QObject::connect(qApp, &QGuiApplication::screenAdded, [this] { TryRoleAgain(); });
  damage_ = std::make_unique<PaintDamage>(window, surface_, [this] { return BufferScale(); });
}

// The order matters. Whatever can call back into this object goes first, then the proxies, and the
// queue last, because libwayland wants no proxy left on a queue that is destroyed. The flush sends
// the destroy requests out without waiting for Qt to do it.
WaylandLayerSurface::~WaylandLayerSurface() {
  damage_.reset();
  QObject::disconnect(dispatching_);
  QObject::disconnect(screen_added_);
  if (frame_) wl_callback_destroy(frame_);
  clear_.Release();
  if (layer_) zwlr_layer_surface_v1_destroy(layer_);
  if (shell_) {
    // A shell bound at a lower version has no destroy request, and sending one would be a protocol
    // error: there only the client's proxy is freed.
    if (shell_version_ >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION) {
      zwlr_layer_shell_v1_destroy(shell_);
    } else {
      wl_proxy_destroy(reinterpret_cast<wl_proxy*>(shell_));
    }
  }
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (registry_) wl_registry_destroy(registry_);
  if (surface_on_queue_) wl_proxy_wrapper_destroy(surface_on_queue_);
  if (display_) wl_display_flush(display_);
  if (queue_) wl_event_queue_destroy(queue_);
}

void WaylandLayerSurface::OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                                   std::uint32_t version) {
  auto& self = *static_cast<WaylandLayerSurface*>(data);
  if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && !self.shell_) {
    // Binding above the offered version is a protocol error, and above kShellVersion there could
    // be events the listener does not know: an offer of 5 is bound as 4, an offer of 3 as 3.
    self.shell_version_ = std::min(version, kShellVersion);
    self.shell_ = static_cast<zwlr_layer_shell_v1*>(
        wl_registry_bind(registry, name, &zwlr_layer_shell_v1_interface, self.shell_version_));
  } else if (std::strcmp(interface, wl_compositor_interface.name) == 0 && !self.compositor_) {
    // Version 1 is enough, as this object only creates regions.
    self.compositor_ = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0 && !self.shm_) {
    self.shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  }
}

// Blocks until the compositor configures or closes the new surface, for at most
// kConfigureDeadline, and throws unless it was configured. layer_ must be null on entry, as its
// value is overwritten, and the surface must have no buffer. After a throw layer_ is still set;
// TryRoleAgain clears it through DropRole.
void WaylandLayerSurface::MakeRole(wl_output* output) {
  configured_once_ = false;
  closed_ = false;
  layer_ = zwlr_layer_shell_v1_get_layer_surface(shell_, surface_, output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
                                                 kNamespace);
  static const zwlr_layer_surface_v1_listener layer_listener{&OnConfigure, &OnClosed};
  zwlr_layer_surface_v1_add_listener(layer_, &layer_listener, this);
  zwlr_layer_surface_v1_set_anchor(layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                               ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                               ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
  // The protocol allows a zero size only while both opposite edges are anchored, as they are
  // above.
  zwlr_layer_surface_v1_set_size(layer_, 0, 0);  // the output's size
  // -1 stretches the surface beneath or over the space that panels reserve, where 0 would move it
  // out of their way.
  zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
  // keyboard_ outlives the role, so a role made again keeps the latest choice of TakeKeyboard.
  zwlr_layer_surface_v1_set_keyboard_interactivity(
      layer_, keyboard_ ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                        : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
  // The first commit carries no buffer: the compositor answers it with the size to take.
  Commit();
  const DispatchEnd configured =
      DispatchUntil(display_, queue_, Clock::now() + kConfigureDeadline, [this] { return configured_once_ || closed_; });
  // Either flag ends the wait, so kDone alone does not tell a configure from a close.
  if (configured != DispatchEnd::kDone || closed_) Fail("the compositor did not configure the layer surface");
}

void WaylandLayerSurface::OnConfigure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                                      std::uint32_t width, std::uint32_t height) {
  auto& self = *static_cast<WaylandLayerSurface*>(data);
  // The ack has to precede the commit that answers this configure; a buffer committed before the
  // first ack is a protocol error.
  zwlr_layer_surface_v1_ack_configure(layer, serial);
  // A later size takes effect with Qt's next picture, which follows the screen's new size.
  self.configured_ = QSize(static_cast<int>(width), static_cast<int>(height));
  self.configured_once_ = true;
}

void WaylandLayerSurface::OnClosed(void* data, zwlr_layer_surface_v1*) {
  // Only noted here, because the proxy is still in use by the dispatch that called this handler.
  // DispatchPending drops the role afterwards.
  static_cast<WaylandLayerSurface*>(data)->closed_ = true;
}

// Handles only events already sorted into our queue and never reads the socket itself: Qt's reads
// of the same connection put them there.
void WaylandLayerSurface::DispatchPending() {
  if (wl_display_dispatch_queue_pending(display_, queue_) < 0 || !closed_) return;
  // The compositor shows the surface no more (its output went away): the window goes on the
  // output the compositor chooses now, or when an output comes back, and Qt paints it there.
  DropRole();
  TryRoleAgain();
}

void WaylandLayerSurface::DropRole() {
  // Reset even when no new role follows, or DispatchPending would start over on every turn of the
  // loop.
  closed_ = false;
  if (layer_) zwlr_layer_surface_v1_destroy(layer_);
  layer_ = nullptr;
}

// Does nothing while a role stands, so a screen added at any time is harmless. Otherwise it can
// hold up Qt's loop for as long as MakeRole waits.
void WaylandLayerSurface::TryRoleAgain() {
  if (layer_) return;
  // A layer surface is made for a surface without a buffer; Qt's is taken off.
  wl_surface_attach(surface_, nullptr, 0, 0);
  Commit();
  try {
    // The former output may be gone, so the choice is left to the compositor.
    MakeRole(nullptr);
  } catch (const std::runtime_error&) {
    DropRole();  // no output to show on: tried again when Qt sees one come
    return;
  }
  // The picture went with the buffer taken off above; Qt has to paint a new one.
  window_.update();
}

void WaylandLayerSurface::Commit() {
  wl_surface_commit(surface_);
  wl_display_flush(display_);
}

void WaylandLayerSurface::TakeKeyboard(bool take) {
  if (take == keyboard_) return;
  keyboard_ = take;
  // Without a role the choice is only remembered, and MakeRole applies it to the next one.
  if (!layer_) return;
  zwlr_layer_surface_v1_set_keyboard_interactivity(
      layer_, take ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
                   : ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
  Commit();
}

// An empty list is not the same as nullptr: it gives an empty region, with which the surface takes
// no pointer input at all.
void WaylandLayerSurface::SetInputRegion(const std::vector<ShapeRect>* rects) {
  if (!rects) {
    wl_surface_set_input_region(surface_, nullptr);  // everywhere
    Commit();
    return;
  }
  wl_region* region = wl_compositor_create_region(compositor_);
  const int scale = BufferScale();
  // One deadline for the whole list, not one for each flush.
  const Clock::time_point deadline = Clock::now() + kSendDeadline;
  for (std::size_t i = 0; i < rects->size(); ++i) {
    const ShapeRect& pixels = (*rects)[i];
    // Widened to whole units: at scale 2, x 3 and width 5 (pixels 3 to 7) become x 1 and width 3,
    // which is pixels 2 to 7.
    const SurfaceRect r = ToSurfaceUnits({pixels.x, pixels.y, pixels.width, pixels.height}, scale);
    wl_region_add(region, r.x, r.y, r.width, r.height);
    // With 250 pieces this flushes after the 100th and the 200th; the last 50 go out with Commit.
    if ((i + 1) % kRectanglesPerFlush == 0 && !FlushWithin(display_, deadline)) break;
  }
  wl_surface_set_input_region(surface_, region);
  // The surface has taken a copy of the region, so ours can go at once.
  wl_region_destroy(region);
  Commit();
}

// Whole and at least 1, as ToSurfaceUnits divides by it: a ratio of 1.5 gives 2, and a window
// without a platform window gives 1.
int WaylandLayerSurface::BufferScale() const {
  const QWindow* window = window_.windowHandle();
  const QPlatformWindow* platform = window ? window->handle() : nullptr;
  return platform ? std::max(1, qRound(platform->devicePixelRatio())) : 1;
}

void WaylandLayerSurface::ShowClear() {
  // Qt's buffer scale stays in force: the clear buffer covers the surface at it.
  const QSize size = configured_.isEmpty() ? window_.size() * window_.devicePixelRatioF() : configured_ * BufferScale();
  // Four bytes to a pixel: a configured size of 1920 x 1080 at scale 2 makes a buffer of 3840 x
  // 2160 with rows of 15360 bytes.
  ShmLayout layout{WL_SHM_FORMAT_ARGB8888, size.width(), size.height(), 4 * size.width()};
  // Without a buffer nothing is committed and frame_ stays as it was, so WaitShown has nothing new
  // to wait for.
  if (std::string why; !clear_.Fit(shm_, layout, why)) return;
  wl_surface_attach(surface_, clear_.buffer(), 0, 0);
  // Damage counts in surface units; the size in pixels is at least as large, so the whole surface
  // is covered.
  wl_surface_damage(surface_, 0, 0, size.width(), size.height());
  if (frame_) wl_callback_destroy(frame_);
  // Asked for before the commit it belongs to, and through the wrapper, so that the answer arrives
  // on our queue and WaitShown can dispatch it without running Qt's events.
  frame_ = wl_surface_frame(surface_on_queue_);
  static const wl_callback_listener frame_listener{&OnFrameDone};
  wl_callback_add_listener(frame_, &frame_listener, this);
  Commit();
}

void WaylandLayerSurface::OnFrameDone(void* data, wl_callback* callback, std::uint32_t) {
  auto& self = *static_cast<WaylandLayerSurface*>(data);
  wl_callback_destroy(callback);
  if (self.frame_ == callback) self.frame_ = nullptr;
}

// True at once when no frame callback is outstanding. A passed deadline and a broken connection
// both give false.
bool WaylandLayerSurface::WaitShown(Clock::time_point deadline) {
  return DispatchUntil(display_, queue_, deadline, [this] { return frame_ == nullptr; }) == DispatchEnd::kDone;
}
