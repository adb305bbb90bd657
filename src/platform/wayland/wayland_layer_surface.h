#pragma once
// The main window's surface as a layer surface of ours (zwlr_layer_shell_v1): on the overlay
// layer of the primary output, anchored on every edge at the output's size, above every window,
// fullscreen ones included. Qt runs with no shell integration, so its surfaces have no role;
// this gives the window's surface its role before Qt first shows it.
//
// Everything runs on Qt's connection, with an event queue of our own that only we dispatch (Qt's
// queue is Qt's). The requests here go between Qt's own commits, on Qt's thread: a commit of ours
// never carries a half-made state of Qt's.
#include <QMetaObject>
#include <QSize>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/colorkey_region.h"  // ShapeRect
#include "platform/wayland/paint_damage.h"
#include "platform/wayland/shm_buffer.h"

class QWidget;
struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_event_queue;
struct wl_output;
struct wl_registry;
struct wl_shm;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

class WaylandLayerSurface {
 public:
  // After window.winId(), before the window first shows: the role, committed and configured.
  // Throws std::runtime_error saying why when the compositor does not give it in time.
  explicit WaylandLayerSurface(QWidget& window);
  ~WaylandLayerSurface();
  WaylandLayerSurface(const WaylandLayerSurface&) = delete;
  WaylandLayerSurface& operator=(const WaylandLayerSurface&) = delete;

  // Whether the surface takes the keyboard (exclusively) or never; from the next commit.
  void TakeKeyboard(bool take);
  // Where the surface takes pointer input: the rectangles (the buffer's pixels, brought to the
  // surface's units on a scaled output), or everywhere for nullptr; committed at once. Sent
  // in pieces, the socket flushed as it fills.
  void SetInputRegion(const std::vector<ShapeRect>* rects);
  // Shows a clear buffer of ours instead of Qt's picture, committed at once. Qt's next paint
  // shows its picture again.
  void ShowClear();
  // Waits until the compositor has shown the last commit (its frame callback), or the deadline.
  bool WaitShown(std::chrono::steady_clock::time_point deadline);

  // The buffer scale Qt gives the window's surface: the output's.
  int BufferScale() const;
  // The size the compositor gave the surface last.
  QSize configuredSize() const { return configured_; }

 private:
  // The layer surface on `output` (nullptr: the compositor's choice), committed and configured.
  void MakeRole(wl_output* output);
  void Commit();
  // Dispatches what has come in on our queue (later configures, closed); called as Qt's event
  // loop goes to sleep.
  void DispatchPending();
  // The layer surface destroyed.
  void DropRole();
  // Where the surface has no role: a new one on the output the compositor chooses.
  void TryRoleAgain();
  static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
  static void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
  static void OnConfigure(void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial, std::uint32_t width,
                          std::uint32_t height);
  static void OnClosed(void* data, zwlr_layer_surface_v1* surface);
  static void OnFrameDone(void* data, wl_callback* callback, std::uint32_t time);

  QWidget& window_;
  wl_display* display_ = nullptr;  // Qt's
  wl_surface* surface_ = nullptr;  // Qt's, the window's
  wl_event_queue* queue_ = nullptr;
  wl_surface* surface_on_queue_ = nullptr;  // a wrapper: what it makes comes to our queue
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* shell_ = nullptr;
  std::uint32_t shell_version_ = 0;
  zwlr_layer_surface_v1* layer_ = nullptr;
  bool configured_once_ = false;
  bool closed_ = false;
  QSize configured_;
  bool keyboard_ = true;
  wl_callback* frame_ = nullptr;  // the frame callback of our last commit, until done
  ShmBuffer clear_;
  QMetaObject::Connection dispatching_, screen_added_;
  std::unique_ptr<PaintDamage> damage_;
};
