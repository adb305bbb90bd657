/*
 * Offers a picture as the selection over a separate compositor connection and serves it to the
 * clients that paste it. Set opens the connection on first use and keeps it for later pictures;
 * after that Qt's event loop drives the work, through one notifier for compositor events and one
 * for each paste under way. A paste request takes the cached bytes of its type, or encodes them,
 * and becomes a transfer that lives until its bytes are out, its reader goes or the connection is
 * dropped.
 */
#include "platform/wayland/wayland_clipboard_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/clipboard_keeper.h"
#include "platform/wayland/clipboard_keeper/selection_link.h"
#include "platform/wayland/wayland_clipboard_keeper.h"

// One paste under way: the reader's file, written as fast as it reads.
struct WaylandClipboardSource::Transfer {
  // Owned by the transfer: closed by Write at its end, or by Drop.
  int fd = -1;
  Bytes data;
  std::size_t sent = 0;
  std::unique_ptr<QSocketNotifier> writable;
};

WaylandClipboardSource::WaylandClipboardSource() = default;

WaylandClipboardSource::~WaylandClipboardSource() { Drop(); }

// Ends the pastes under way and leaves the object as newly made, so that Owned() is false and the
// next Set connects anew. The source goes before link_, since it is a proxy on that connection.
void WaylandClipboardSource::Drop() {
  for (const auto& t : transfers_) close(t->fd);
  transfers_.clear();
  if (source_) zwlr_data_control_source_v1_destroy(source_);
  source_ = nullptr;
  // Perhaps from inside the notifier's own signal: it goes later.
  if (readable_) {
    readable_->setEnabled(false);
    readable_.release()->deleteLater();
  }
  link_.reset();
}

bool WaylandClipboardSource::Set(const QImage& picture) {
  if (!link_) {
    const std::string socket = WaylandSocketPath(std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_RUNTIME_DIR"));
    if (socket.empty()) return false;
    link_ = std::make_unique<SelectionLink>(socket);
    if (!link_->Error().empty()) {
      link_.reset();
      return false;
    }
    readable_ = std::make_unique<QSocketNotifier>(wl_display_get_fd(link_->Display()), QSocketNotifier::Read);
    QObject::connect(readable_.get(), &QSocketNotifier::activated, [this] { Dispatch(); });
  }
  // The pastes of the picture before go on with their own copy of it; a new source for this one.
  if (source_) zwlr_data_control_source_v1_destroy(source_);
  picture_ = picture;
  encoded_.clear();
  static const zwlr_data_control_source_v1_listener listener{OnSend, OnCancelled};
  source_ = zwlr_data_control_manager_v1_create_data_source(link_->Manager());
  zwlr_data_control_source_v1_add_listener(source_, &listener, this);
  for (const char* type : kKeptClipboardTypes) zwlr_data_control_source_v1_offer(source_, type);
  zwlr_data_control_device_v1_set_selection(link_->Device(), source_);
  // On failure nothing of ours may stay behind: Owned() has to be false when the caller turns to
  // Qt's clipboard.
  if (!link_->Roundtrip()) {
    Drop();
    return false;
  }
  return true;
}

void WaylandClipboardSource::Dispatch() {
  if (!link_) return;
  if (!link_->Wait({}, SelectionLink::Clock::now())) Drop();  // the compositor went
}

// Returns nullptr when the picture cannot be written in that format; this is not cached, so a
// later request tries again.
WaylandClipboardSource::Bytes WaylandClipboardSource::Encoded(const std::string& type) {
  if (const auto it = encoded_.find(type); it != encoded_.end()) return it->second;
  // Qt's own image type travels as PNG.
  const char* format = type == "image/bmp" ? "BMP" : "PNG";
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!picture_.save(&buffer, format)) return nullptr;
  return encoded_[type] = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

void WaylandClipboardSource::OnSend(void* data, zwlr_data_control_source_v1*, const char* type, std::int32_t fd) {
  auto* self = static_cast<WaylandClipboardSource*>(data);
  Bytes bytes = self->Encoded(type);
  // Non-blocking, because a pipe holds only so much: a slow reader would otherwise stall Qt's loop
  // inside write().
  if (!bytes || fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
    close(fd);
    return;
  }
  auto transfer = std::make_unique<Transfer>();
  transfer->fd = fd;
  transfer->data = std::move(bytes);
  transfer->writable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write);
  Transfer* t = transfer.get();
  QObject::connect(t->writable.get(), &QSocketNotifier::activated, [self, t] { self->Write(*t); });
  self->transfers_.push_back(std::move(transfer));
  // Tries at once, without waiting for the notifier. If all the bytes fit, this call already
  // destroys *t, so t must not be used after it.
  self->Write(*t);
}

// Ends the ownership, not the pastes under way: those hold their own bytes and go on.
void WaylandClipboardSource::OnCancelled(void* data, zwlr_data_control_source_v1* source) {
  auto* self = static_cast<WaylandClipboardSource*>(data);
  zwlr_data_control_source_v1_destroy(source);
  if (self->source_ == source) self->source_ = nullptr;
}

void WaylandClipboardSource::Write(Transfer& t) {
  while (t.sent < t.data->size()) {
    const ssize_t n = write(t.fd, t.data->data() + t.sent, t.data->size() - t.sent);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;  // the notifier calls again once the reader has read
    if (n <= 0) break;                     // the reader went away
    t.sent += static_cast<std::size_t>(n);
  }
  close(t.fd);
  // Later, outside the notifier's own signal.
  QSocketNotifier* notifier = t.writable.release();
  notifier->setEnabled(false);
  notifier->deleteLater();
  // Destroys t, so this has to be the last step.
  std::erase_if(transfers_, [&](const std::unique_ptr<Transfer>& x) { return x.get() == &t; });
}
