#include "platform/x11/clipboard_keeper/keeper_link.h"

#include <poll.h>

#include <algorithm>
#include <cstring>

KeeperLink::KeeperLink(const std::string& display) {
  c_ = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(c_)) return;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
  window_ = xcb_generate_id(c_);
  const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(c_, 0, window_, screen->root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  xcb_flush(c_);
}

KeeperLink::~KeeperLink() {
  if (c_) xcb_disconnect(c_);
}

xcb_atom_t KeeperLink::Atom(const char* name) {
  KeeperPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_timestamp_t KeeperLink::Now() {
  const xcb_atom_t mark = Atom("_LUMISCRIBE_KEEPER_TIME");
  xcb_change_property(c_, XCB_PROP_MODE_APPEND, window_, mark, XCB_ATOM_STRING, 8, 0, nullptr);
  xcb_flush(c_);
  const xcb_window_t window = window_;
  auto e = Wait(
      [&](const xcb_generic_event_t* e) {
        if (KeeperEventType(e) != XCB_PROPERTY_NOTIFY) return false;
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
        return p->window == window && p->atom == mark;
      },
      std::chrono::steady_clock::now() + std::chrono::seconds(5));
  return e ? reinterpret_cast<const xcb_property_notify_event_t*>(e.get())->time : XCB_CURRENT_TIME;
}

std::size_t KeeperLink::LargestChunk() const {
  // As large as the server takes (the request's header and the property request's fields take
  // a few words of it): whatever fits goes whole, as the toolkit's own clipboard sends it, and
  // only larger data in increments. Requestors are surer of a whole property than of an
  // incremental transfer: sway 1.7's XWayland bridge once cut a 3 MB picture sent in 1 MiB
  // parts after the first.
  const std::size_t request_bytes = std::size_t{xcb_get_maximum_request_length(c_)} * 4;
  return request_bytes - 64;
}

KeeperPtr<xcb_generic_event_t> KeeperLink::Wait(const std::function<bool(const xcb_generic_event_t*)>& wanted,
                                                std::chrono::steady_clock::time_point deadline) {
  for (auto it = kept_.begin(); it != kept_.end(); ++it)
    if (wanted(it->get())) {
      KeeperPtr<xcb_generic_event_t> e = std::move(*it);
      kept_.erase(it);
      return e;
    }
  for (;;) {
    while (KeeperPtr<xcb_generic_event_t> e{xcb_poll_for_event(c_)}) {
      if (wanted(e.get())) return e;
      kept_.push_back(std::move(e));
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !Ok()) return nullptr;
    pollfd fd{xcb_get_file_descriptor(c_), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left.count()) + 1);
  }
}

KeeperPtr<xcb_generic_event_t> KeeperLink::Next() {
  if (!kept_.empty()) {
    KeeperPtr<xcb_generic_event_t> e = std::move(kept_.front());
    kept_.pop_front();
    return e;
  }
  return KeeperPtr<xcb_generic_event_t>(xcb_wait_for_event(c_));
}
