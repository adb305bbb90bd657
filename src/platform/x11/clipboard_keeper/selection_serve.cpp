/*
 * Takes ownership of an X selection and answers paste requests from copies held in memory, until
 * another client takes the selection or the connection breaks. Run is the event loop: requests go
 * through Answer to Convert, property notices to Continue. Data that fits one request is written
 * at once; larger data becomes a Transfer, keyed by requestor window and property, which Continue
 * moves on by one part per deletion. The transfers point into the caller's vector, so it must stay
 * alive and unchanged while serving.
 */
#include "platform/x11/clipboard_keeper/selection_serve.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// An INCR transfer that a requestor has not finished; it goes after a minute of silence.
struct Transfer {
  const KeptTarget* kept;
  std::size_t sent = 0;  // bytes written so far
  bool ended = false;    // the empty part that ends it was written
  Clock::time_point last = Clock::now();
};

class Server {
 public:
  Server(KeeperLink& link, xcb_atom_t selection, xcb_timestamp_t time, const std::vector<KeptTarget>& kept)
      : link_(link), c_(link.Connection()), selection_(selection), time_(time), kept_(kept),
        targets_(link.Atom("TARGETS")), timestamp_(link.Atom("TIMESTAMP")), incr_(link.Atom("INCR")),
        chunk_(link.LargestChunk()) {}

  bool Run() {
    // Taking a selection has no reply, and the server ignores it when the time is older than the
    // last change of owner; so the owner is asked for afterwards.
    xcb_set_selection_owner(c_, link_.Window(), selection_, time_);
    KeeperPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection_), nullptr));
    if (!owner || owner->owner != link_.Window()) return false;
    while (KeeperPtr<xcb_generic_event_t> e = link_.Next()) {
      const int type = KeeperEventType(e.get());
      if (type == XCB_SELECTION_CLEAR &&
          reinterpret_cast<const xcb_selection_clear_event_t*>(e.get())->selection == selection_)
        break;
      if (type == XCB_SELECTION_REQUEST) Answer(*reinterpret_cast<const xcb_selection_request_event_t*>(e.get()));
      if (type == XCB_PROPERTY_NOTIFY) Continue(*reinterpret_cast<const xcb_property_notify_event_t*>(e.get()));
      // The answers must leave the output buffer before Next blocks, or the requestor would wait
      // for them.
      xcb_flush(c_);
    }
    return true;
  }

 private:
  void Answer(const xcb_selection_request_event_t& r) {
    // A requestor of the old kind names no property: the target's name serves as one.
    const xcb_atom_t property = r.property == XCB_ATOM_NONE ? r.target : r.property;
    // The property is written before the notice is sent, on one connection, so it is there when
    // the requestor reads it. A refusal is answered too, with no property.
    const bool done = r.selection == selection_ && Convert(r.requestor, r.target, property);
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r.time;
    n.requestor = r.requestor;
    n.selection = r.selection;
    n.target = r.target;
    n.property = done ? property : xcb_atom_t{XCB_ATOM_NONE};
    xcb_send_event(c_, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
  }

  bool Convert(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property) {
    if (target == targets_) {
      std::vector<xcb_atom_t> atoms{targets_, timestamp_};
      for (const KeptTarget& k : kept_) atoms.push_back(k.target);
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                          static_cast<std::uint32_t>(atoms.size()), atoms.data());
      return true;
    }
    if (target == timestamp_) {
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1, &time_);
      return true;
    }
    const auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const KeptTarget& k) { return k.target == target; });
    if (kept == kept_.end()) return false;
    if (kept->data.size() <= chunk_) {
      Put(requestor, property, *kept, 0, kept->data.size());
      return true;
    }
    // Too large for one request: announce the size, then one part each time the requestor
    // deletes the property.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Selected before the announcement is written, or its deletion, which asks for the first part,
    // could be missed.
    xcb_change_window_attributes(c_, requestor, XCB_CW_EVENT_MASK, &events);
    const auto size = static_cast<std::uint32_t>(kept->data.size());
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, incr_, 32, 1, &size);
    // A repeated request for the same window and property starts over from byte 0.
    transfers_[{requestor, property}] = Transfer{&*kept};
    return true;
  }

  void Put(xcb_window_t requestor, xcb_atom_t property, const KeptTarget& k, std::size_t from, std::size_t bytes) {
    const std::size_t unit = k.format / 8;
    // The request counts items, not bytes: 1000 bytes of format 32 are 250 items.
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, requestor, property, k.type, k.format,
                        static_cast<std::uint32_t>(bytes / unit), k.data.data() + from);
  }

  void Continue(const xcb_property_notify_event_t& p) {
    const auto now = Clock::now();
    // Swept before the lookup, so a deletion that comes after more than a minute of silence finds
    // no transfer and is ignored.
    std::erase_if(transfers_, [&](const auto& t) { return now - t.second.last > std::chrono::minutes(1); });
    // Our own writes raise notices as well, with the state of a new value; only a deletion asks
    // for more.
    if (p.state != XCB_PROPERTY_DELETE) return;
    const auto it = transfers_.find({p.window, p.atom});
    if (it == transfers_.end()) return;
    Transfer& t = it->second;
    // The requestor deletes the empty part too, and that deletion removes the entry.
    if (t.ended) {
      transfers_.erase(it);
      return;
    }
    const std::size_t unit = t.kept->format / 8;
    // Parts are cut to whole items: a chunk of 1003 bytes at format 32 gives 1000. Data of 2500
    // bytes then goes as 1000, 1000, 500 and 0.
    const std::size_t bytes = std::min(chunk_ / unit * unit, t.kept->data.size() - t.sent);
    Put(p.window, p.atom, *t.kept, t.sent, bytes);  // the empty part at the end closes it
    t.sent += bytes;
    t.ended = bytes == 0;
    t.last = now;
  }

  KeeperLink& link_;
  xcb_connection_t* c_;
  xcb_atom_t selection_;
  xcb_timestamp_t time_;
  const std::vector<KeptTarget>& kept_;
  xcb_atom_t targets_, timestamp_, incr_;
  std::size_t chunk_;
  std::map<std::pair<xcb_window_t, xcb_atom_t>, Transfer> transfers_;
};

}  // namespace

bool ServeSelection(KeeperLink& link, xcb_atom_t selection, xcb_timestamp_t time, const std::vector<KeptTarget>& kept) {
  return Server(link, selection, time, kept).Run();
}
