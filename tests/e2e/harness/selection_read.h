#pragma once
// One paste of a selection target read by hand, chunk by chunk, so that a test can act in
// the middle of an incremental (INCR) transfer: another program pasting a large picture.
#include <X11/Xlib.h>

#include <chrono>
#include <string>

namespace e2e {

class SelectionRead {
 public:
  // Opens a connection of its own (throws std::runtime_error when it cannot).
  SelectionRead(const std::string& display, const std::string& selection, const std::string& target);
  ~SelectionRead();
  SelectionRead(const SelectionRead&) = delete;
  SelectionRead& operator=(const SelectionRead&) = delete;

  enum class Answer {
    kNone,         // no answer in time
    kRefused,      // the owner converted nothing
    kWhole,        // all data in one property
    kIncremental,  // an INCR transfer has begun: read it with NextChunk
  };
  // Asks the selection's owner for the target and waits for its answer.
  Answer Request(std::chrono::milliseconds timeout);

  // Incremental: waits for the owner's next chunk and takes it (which asks for the one
  // after it). Returns false once the transfer has ended: with the owner's empty chunk
  // (Complete()), or with nothing in time (a failed transfer, never Complete()).
  bool NextChunk(std::chrono::milliseconds timeout);

  // The whole data arrived: one property, or an incremental transfer closed by its empty
  // chunk. Data() of a transfer that is not complete is a fragment, never to be used.
  bool Complete() const { return complete_; }
  const std::string& Data() const { return data_; }
  int Chunks() const { return chunks_; }
  // The size an incremental transfer announced (a lower bound by the protocol).
  long AnnouncedSize() const { return announced_; }

 private:
  // Reads and deletes the property; false when it has gone.
  bool TakeProperty(Atom* type, std::string* bytes);
  bool WaitEvent(int type, std::chrono::milliseconds timeout, XEvent* out);

  Display* dpy_ = nullptr;
  Window window_ = 0;
  Atom selection_ = 0, target_ = 0, property_ = 0, incr_ = 0;
  std::string data_;
  bool incremental_ = false, complete_ = false, ended_ = false;
  int chunks_ = 0;
  long announced_ = 0;
};

// A PNG file's outline holds: the signature, then chunks whose lengths add up exactly to
// the file's end, the last of them IEND. A cut-off file fails.
bool PngOutlineWhole(const std::string& bytes);

}  // namespace e2e
