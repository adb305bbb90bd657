#include "platform/wayland/clipboard_keeper/selection_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace {

using Clock = SelectionLink::Clock;

// Closes the file with its owner.
class File {
 public:
  explicit File(int fd) : fd_(fd) {}
  ~File() {
    if (fd_ >= 0) close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Everything the owner writes for `type` until it closes its end; nothing when the selection
// changed, the deadline passed or the connection broke first.
std::optional<std::vector<std::uint8_t>> Receive(SelectionLink& link, const std::string& type, unsigned changes,
                                                 Clock::time_point deadline) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  const File reading(ends[0]);
  // Only our end waits on nothing: the owner may write the whole data in one blocking write.
  fcntl(reading.get(), F_SETFL, O_NONBLOCK);
  // The request carries a copy of the writing end; ours goes at once, so that the end of the
  // owner's writing is the end of the file.
  zwlr_data_control_offer_v1_receive(link.Selection(), type.c_str(), ends[1]);
  close(ends[1]);
  std::vector<std::uint8_t> data;
  for (;;) {
    pollfd readable{reading.get(), POLLIN, 0};
    if (!link.Wait({&readable, 1}, deadline) || link.SelectionChanges() != changes) return std::nullopt;
    if (readable.revents == 0) {
      if (Clock::now() >= deadline) return std::nullopt;
      continue;
    }
    std::uint8_t chunk[65536];
    for (;;) {
      const ssize_t n = read(reading.get(), chunk, sizeof chunk);
      if (n > 0) {
        data.insert(data.end(), chunk, chunk + n);
        continue;
      }
      if (n == 0) return data;
      if (errno == EAGAIN || errno == EINTR) break;
      return std::nullopt;
    }
  }
}

}  // namespace

std::vector<KeptType> CopySelection(SelectionLink& link, std::span<const char* const> types,
                                    Clock::time_point deadline) {
  if (!link.Selection()) return {};
  const unsigned changes = link.SelectionChanges();
  const std::vector<std::string> offered = link.SelectionTypes();
  std::vector<KeptType> kept;
  for (const char* type : types) {
    if (std::find(offered.begin(), offered.end(), type) == offered.end()) continue;
    std::optional<std::vector<std::uint8_t>> data = Receive(link, type, changes, deadline);
    if (!data) return {};
    if (!data->empty()) kept.push_back({type, std::move(*data)});
  }
  return kept;
}
