/*
 * Connects to a Wayland compositor and follows the clipboard selection through the data-control
 * protocol. The constructor binds a seat and the manager, then gets the device; the listeners, run
 * from Roundtrip and Wait, keep the offers, the selection and the change count current. A caller
 * notes the count before its work and compares it afterwards to learn whether the selection
 * changed. The first failure's text stays in error_.
 */
#include "platform/wayland/clipboard_keeper/selection_link.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

SelectionLink::SelectionLink(const std::string& socket) {
  display_ = wl_display_connect(socket.c_str());
  if (!display_) {
    error_ = "no compositor at " + socket;
    return;
  }
  // Static because libwayland keeps the pointer to a listener, not a copy.
  static const wl_registry_listener registry_listener{OnGlobal, OnGlobalRemove};
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &registry_listener, this);
  // OnGlobal fills seat_ and manager_ during this roundtrip, so they can be tested only after it.
  if (!Roundtrip()) return;
  if (!seat_ || !manager_) {
    error_ = seat_ ? "the compositor offers no zwlr_data_control_manager_v1" : "the compositor has no seat";
    return;
  }
  static const zwlr_data_control_device_v1_listener device_listener{OnDataOffer, OnSelection, OnFinished};
  device_ = zwlr_data_control_manager_v1_get_data_device(manager_, seat_);
  zwlr_data_control_device_v1_add_listener(device_, &device_listener, this);
  // The device tells the selection as it is made: before the answer to this roundtrip.
  Roundtrip();
}

SelectionLink::~SelectionLink() {
  for (const auto& [offer, types] : offers_) zwlr_data_control_offer_v1_destroy(offer);
  // The device, manager and seat go with the connection; their destructors are not described.
  if (registry_) wl_registry_destroy(registry_);
  if (display_) wl_display_disconnect(display_);
}

std::vector<std::string> SelectionLink::SelectionTypes() const {
  // With no selection the null pointer is no key of the map, and the list is empty.
  const auto it = offers_.find(selection_);
  return it == offers_.end() ? std::vector<std::string>{} : it->second;
}

void SelectionLink::OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                             std::uint32_t) {
  auto* link = static_cast<SelectionLink*>(data);
  // Version 1 of each: no event of a later version can come that we do not read.
  if (!link->seat_ && std::strcmp(interface, wl_seat_interface.name) == 0)
    link->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  if (!link->manager_ && std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
    link->manager_ = static_cast<zwlr_data_control_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, 1));
}

void SelectionLink::OnDataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
  static const zwlr_data_control_offer_v1_listener offer_listener{OnOfferType};
  auto* link = static_cast<SelectionLink*>(data);
  // Enters the offer even if no type follows, so that OnSelection or the destructor can destroy
  // it.
  link->offers_[offer];
  zwlr_data_control_offer_v1_add_listener(offer, &offer_listener, link);
}

void SelectionLink::OnOfferType(void* data, zwlr_data_control_offer_v1* offer, const char* type) {
  static_cast<SelectionLink*>(data)->offers_[offer].emplace_back(type);
}

// A null offer means an empty clipboard: it matches no entry, so all offers go.
void SelectionLink::OnSelection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
  auto* link = static_cast<SelectionLink*>(data);
  // Every offer but the new selection is of no more use: the old selection and any offer that
  // was never made the selection.
  for (auto it = link->offers_.begin(); it != link->offers_.end();)
    if (it->first != offer) {
      zwlr_data_control_offer_v1_destroy(it->first);
      it = link->offers_.erase(it);
    } else {
      ++it;
    }
  link->selection_ = offer;
  // Also counts the selection told during construction, so compare with a count read earlier, not
  // with 0.
  ++link->selection_changes_;
}

void SelectionLink::OnFinished(void* data, zwlr_data_control_device_v1*) { static_cast<SelectionLink*>(data)->finished_ = true; }

bool SelectionLink::Broken(const char* what) {
  if (error_.empty())
    error_ = std::string(what) + ": " + std::strerror(display_ ? wl_display_get_error(display_) : errno);
  return false;
}

bool SelectionLink::Roundtrip() {
  if (!display_) return false;
  return wl_display_roundtrip(display_) >= 0 || Broken("the connection to the compositor broke");
}

bool SelectionLink::Wait(std::span<pollfd> files, std::optional<Clock::time_point> deadline) {
  // Preparing fails while events are queued; they are dispatched first, or poll could sleep with
  // events already waiting.
  while (wl_display_prepare_read(display_) != 0)
    if (wl_display_dispatch_pending(display_) < 0) return Broken("the connection to the compositor broke");
  // Sends buffered requests, or the compositor might never answer what we wait for. EAGAIN means a
  // full socket: the rest stays buffered for a later flush.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
    // A prepared read must end in either a read or a cancel, on every path.
    wl_display_cancel_read(display_);
    return Broken("the compositor takes no more requests");
  }
  std::vector<pollfd> all{{wl_display_get_fd(display_), POLLIN, 0}};
  all.insert(all.end(), files.begin(), files.end());
  // Without a deadline poll waits indefinitely. Otherwise the time left is rounded up, so 0.4 ms
  // waits 1 ms instead of spinning, and a passed deadline gives 0: a look without waiting.
  int timeout = -1;
  if (deadline)
    timeout = static_cast<int>(std::max<long long>(
        0, std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count()));
  const int ready = poll(all.data(), all.size(), timeout);
  if (ready < 0 && errno != EINTR) {
    wl_display_cancel_read(display_);
    return Broken("waiting for the compositor failed");
  }
  if (ready > 0 && (all[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    if (wl_display_read_events(display_) < 0) return Broken("the connection to the compositor broke");
  } else {
    wl_display_cancel_read(display_);
  }
  // Entry 0 is the display, so file i is at i + 1. A timeout or an interrupting signal clears
  // revents and still returns true: the caller checks the clock.
  for (std::size_t i = 0; i < files.size(); ++i) files[i].revents = ready > 0 ? all[i + 1].revents : 0;
  // Runs the listeners, so the selection may have changed by the time this returns.
  return wl_display_dispatch_pending(display_) >= 0 || Broken("the connection to the compositor broke");
}
