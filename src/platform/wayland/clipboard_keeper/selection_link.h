#pragma once
// The keeper's connection to the compositor: the first seat's selection as the data-control
// protocol shows it (zwlr_data_control_manager_v1: no surface, no keyboard focus needed), and
// waiting for the compositor's events together with files of the keeper's own.
#include <poll.h>
#include <wayland-client.h>

#include <chrono>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wlr-data-control-unstable-v1-client.h"

class SelectionLink {
 public:
  using Clock = std::chrono::steady_clock;

  // Connects to the compositor's socket (an absolute path, or a name in XDG_RUNTIME_DIR) and
  // learns the current selection. Error() says why when that failed.
  explicit SelectionLink(const std::string& socket);
  ~SelectionLink();
  SelectionLink(const SelectionLink&) = delete;
  SelectionLink& operator=(const SelectionLink&) = delete;

  // "" while all is well; else what failed (no compositor, no seat, no data-control, a broken
  // connection).
  const std::string& Error() const { return error_; }

  // The offer that is the selection now, nullptr when the selection is empty, and its types.
  zwlr_data_control_offer_v1* Selection() const { return selection_; }
  std::vector<std::string> SelectionTypes() const;
  // Counts every change of the selection, our own taking it included.
  unsigned SelectionChanges() const { return selection_changes_; }
  // The seat went: the device says nothing more.
  bool Finished() const { return finished_; }

  wl_display* Display() const { return display_; }
  zwlr_data_control_manager_v1* Manager() const { return manager_; }
  zwlr_data_control_device_v1* Device() const { return device_; }

  // Sends what is queued, waits until the compositor's socket or one of `files` is ready or the
  // deadline passes (none: no deadline), and handles the compositor's events that came. Fills
  // each file's revents. False, with Error() set, when the connection broke.
  bool Wait(std::span<pollfd> files, std::optional<Clock::time_point> deadline);
  // Everything sent has been handled by the compositor, and its answers by us.
  bool Roundtrip();

 private:
  static void OnGlobal(void* data, wl_registry*, std::uint32_t name, const char* interface, std::uint32_t version);
  static void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
  static void OnDataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer);
  static void OnSelection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer);
  static void OnFinished(void* data, zwlr_data_control_device_v1*);
  static void OnOfferType(void* data, zwlr_data_control_offer_v1* offer, const char* type);
  bool Broken(const char* what);

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  zwlr_data_control_manager_v1* manager_ = nullptr;
  zwlr_data_control_device_v1* device_ = nullptr;
  // Every offer the compositor introduced and has not been dropped, with the types it listed.
  std::map<zwlr_data_control_offer_v1*, std::vector<std::string>> offers_;
  zwlr_data_control_offer_v1* selection_ = nullptr;
  unsigned selection_changes_ = 0;
  bool finished_ = false;
  std::string error_;
};
