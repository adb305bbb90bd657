/*
 * Offers the kept types as the selection and feeds each paste from memory, so that a slow reader
 * holds up no other. The compositor's events arrive inside SelectionLink::Wait, which calls OnSend
 * to add a transfer and OnCancelled when the selection is lost. Between waits, Run writes what
 * each reader takes and drops the transfers that ended or stalled. Losing the selection stops new
 * pastes, but the loop goes on until the last transfer is over.
 */
#include "platform/wayland/clipboard_keeper/selection_serve.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

using Clock = SelectionLink::Clock;

// A reader that takes nothing for this long is given up.
constexpr auto kLongestStall = std::chrono::minutes(1);

// One paste under way: the reader's file and how much of the data it has.
struct Transfer {
  int fd;
  // Points into the caller's vector, which must stay unchanged while Run is going.
  const KeptType* kept;
  std::size_t sent = 0;
  Clock::time_point last = Clock::now();
};

class Server {
 public:
  Server(SelectionLink& link, const std::vector<KeptType>& kept) : link_(link), kept_(kept) {}
  ~Server() {
    // Transfers are left here only when Wait failed; their readers get the data cut short.
    for (const Transfer& t : transfers_) close(t.fd);
    if (source_) zwlr_data_control_source_v1_destroy(source_);
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  bool Run() {
    static const zwlr_data_control_source_v1_listener listener{OnSend, OnCancelled};
    source_ = zwlr_data_control_manager_v1_create_data_source(link_.Manager());
    zwlr_data_control_source_v1_add_listener(source_, &listener, this);
    // The types go before set_selection: the protocol makes a later offer an error.
    for (const KeptType& k : kept_) zwlr_data_control_source_v1_offer(source_, k.type.c_str());
    zwlr_data_control_device_v1_set_selection(link_.Device(), source_);
    while (!((cancelled_ || link_.Finished()) && transfers_.empty())) {
      std::vector<pollfd> writable;
      for (const Transfer& t : transfers_) writable.push_back({t.fd, POLLOUT, 0});
      std::optional<Clock::time_point> deadline;
      // The earliest stall limit wins: readers last served at 10 s and 25 s give 70 s. With no
      // transfer there is no deadline.
      for (const Transfer& t : transfers_)
        if (!deadline || t.last + kLongestStall < *deadline) deadline = t.last + kLongestStall;
      if (!link_.Wait(writable, deadline)) return false;
      // New transfers are appended during Wait: the first writable.size() are the ones polled.
      for (std::size_t i = 0; i < writable.size(); ++i)
        if (writable[i].revents) Write(transfers_[i]);
      const auto now = Clock::now();
      // Erasing waits until the polled files are handled, since the loop above pairs writable and
      // transfers_ by index.
      std::erase_if(transfers_, [&](const Transfer& t) {
        const bool over = t.fd < 0 || now - t.last > kLongestStall;
        if (over && t.fd >= 0) close(t.fd);
        return over;
      });
    }
    return true;
  }

 private:
  static void OnSend(void* data, zwlr_data_control_source_v1*, const char* type, std::int32_t fd) {
    auto* server = static_cast<Server*>(data);
    const auto kept = std::find_if(server->kept_.begin(), server->kept_.end(),
                                   [&](const KeptType& k) { return k.type == type; });
    // Without O_NONBLOCK a full pipe would block write and with it every other paste. An unknown
    // type is answered by closing the file.
    if (kept == server->kept_.end() || fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
      close(fd);
      return;
    }
    server->transfers_.push_back({fd, &*kept});
  }

  static void OnCancelled(void* data, zwlr_data_control_source_v1*) {
    auto* server = static_cast<Server*>(data);
    server->cancelled_ = true;
    zwlr_data_control_source_v1_destroy(server->source_);
    // Cleared so that the destructor does not destroy the source again.
    server->source_ = nullptr;
  }

  // As much as the reader's pipe takes now; the file is closed (fd -1) at the end or when the
  // reader went away.
  static void Write(Transfer& t) {
    const std::vector<std::uint8_t>& data = t.kept->data;
    while (t.sent < data.size()) {
      const ssize_t n = write(t.fd, data.data() + t.sent, data.size() - t.sent);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      if (n <= 0) break;
      t.sent += static_cast<std::size_t>(n);
      // Only progress moves the time, so a long paste that keeps flowing is not given up.
      t.last = Clock::now();
    }
    // Closing tells the reader that the data has ended; empty data comes straight here.
    close(t.fd);
    t.fd = -1;
  }

  SelectionLink& link_;
  const std::vector<KeptType>& kept_;
  zwlr_data_control_source_v1* source_ = nullptr;
  bool cancelled_ = false;
  std::vector<Transfer> transfers_;
};

}  // namespace

bool ServeSelection(SelectionLink& link, const std::vector<KeptType>& kept) { return Server(link, kept).Run(); }
