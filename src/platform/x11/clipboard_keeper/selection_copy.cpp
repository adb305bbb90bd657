#include "platform/x11/clipboard_keeper/selection_copy.h"

namespace {

using Clock = std::chrono::steady_clock;

// The whole property, deleted with the reading: for an INCR transfer that asks for the next part.
KeeperPtr<xcb_get_property_reply_t> TakeProperty(KeeperLink& link, xcb_atom_t property) {
  xcb_connection_t* c = link.Connection();
  return KeeperPtr<xcb_get_property_reply_t>(xcb_get_property_reply(
      c, xcb_get_property(c, 1, link.Window(), property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1fffffff), nullptr));
}

void Append(std::vector<std::uint8_t>& data, xcb_get_property_reply_t* reply) {
  const auto* bytes = static_cast<const std::uint8_t*>(xcb_get_property_value(reply));
  data.insert(data.end(), bytes, bytes + xcb_get_property_value_length(reply));
}

// The parts of an INCR transfer, once its announcement has been read (and so deleted).
bool ReadIncrements(KeeperLink& link, xcb_atom_t property, KeptTarget& kept, Clock::time_point deadline) {
  const xcb_window_t window = link.Window();
  for (bool first = true;;) {
    auto e = link.Wait(
        [&](const xcb_generic_event_t* e) {
          if (KeeperEventType(e) != XCB_PROPERTY_NOTIFY) return false;
          const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
          return p->window == window && p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE;
        },
        deadline);
    if (!e) return false;
    KeeperPtr<xcb_get_property_reply_t> part = TakeProperty(link, property);
    if (!part) return false;
    // No property: the notice was of a value already taken, the announcement's own among them
    // (it came before the answer and waited in the queue). Every part, the empty last one too,
    // has the data's type.
    if (part->type == XCB_ATOM_NONE) continue;
    if (first) {
      kept.type = part->type;
      kept.format = part->format;
      first = false;
    }
    if (xcb_get_property_value_length(part.get()) == 0) return true;  // the end
    Append(kept.data, part.get());
  }
}

}  // namespace

std::optional<KeptTarget> CopyTarget(KeeperLink& link, xcb_atom_t selection, xcb_atom_t target, xcb_timestamp_t time,
                                     Clock::time_point deadline) {
  xcb_connection_t* c = link.Connection();
  const xcb_window_t window = link.Window();
  const xcb_atom_t property = link.Atom("_LUMISCRIBE_KEPT");
  xcb_delete_property(c, window, property);
  xcb_convert_selection(c, window, selection, target, property, time);
  xcb_flush(c);
  auto answer = link.Wait(
      [&](const xcb_generic_event_t* e) {
        if (KeeperEventType(e) != XCB_SELECTION_NOTIFY) return false;
        const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
        return n->requestor == window && n->selection == selection && n->target == target;
      },
      deadline);
  if (!answer || reinterpret_cast<const xcb_selection_notify_event_t*>(answer.get())->property == XCB_ATOM_NONE)
    return std::nullopt;
  KeeperPtr<xcb_get_property_reply_t> whole = TakeProperty(link, property);
  if (!whole || whole->type == XCB_ATOM_NONE) return std::nullopt;
  KeptTarget kept;
  kept.target = target;
  if (whole->type == link.Atom("INCR")) {
    if (!ReadIncrements(link, property, kept, deadline)) return std::nullopt;
    return kept;
  }
  kept.type = whole->type;
  kept.format = whole->format;
  Append(kept.data, whole.get());
  return kept;
}
