#include "platform/x11/x11_pointer_moves.h"

#include <X11/extensions/XI2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/x11/x11_support.h"

namespace {

// An XInput device event in xcb's memory layout: the wire's first 32 bytes, the 4 bytes of
// full_sequence that xcb inserts, then the rest of the wire event.
constexpr std::size_t kDeviceId = 10, kDetail = 16, kEventWindow = 24, kRootX = 36, kRootY = 40, kEventX = 44,
                      kEventY = 48, kButtonsLen = 52, kValuatorsLen = 54, kSourceId = 56, kFlags = 60, kEffectiveMods = 76,
                      kMasks = 84;
constexpr std::size_t kWireHead = 32, kXcbHead = 36;

template <class T>
T Read(const unsigned char* p, std::size_t at) {
  T v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}

// Qt turns the 16.16 fixed-point positions into whole pixels by cutting toward zero.
int WholePixels(std::int32_t fixed) { return static_cast<int>(static_cast<double>(fixed) / 65536.0); }

}  // namespace

std::uint8_t X11InputOpcode(xcb_connection_t* c) {
  if (!c || xcb_connection_has_error(c)) return 0;
  static constexpr char kName[] = "XInputExtension";
  X11Reply<xcb_query_extension_reply_t> reply(
      xcb_query_extension_reply(c, xcb_query_extension(c, sizeof kName - 1, kName), nullptr));
  return reply && reply->present ? reply->major_opcode : 0;
}

std::optional<X11PointerEvent> DecodeX11PointerEvent(const xcb_generic_event_t* event, std::uint8_t input_opcode) {
  if (!event || !input_opcode || (event->response_type & 0x7f) != XCB_GE_GENERIC) return std::nullopt;
  const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
  if (ge->extension != input_opcode) return std::nullopt;
  X11PointerEvent e;
  switch (ge->event_type) {
    case XI_ButtonPress: e.kind = X11PointerEvent::Kind::kPress; break;
    case XI_ButtonRelease: e.kind = X11PointerEvent::Kind::kRelease; break;
    case XI_Motion: e.kind = X11PointerEvent::Kind::kMotion; break;
    default: return e;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(event);
  // Bytes held past xcb's head: the wire's length counts those after its first 32 bytes.
  const std::size_t size = kXcbHead + std::size_t{ge->length} * 4;
  if (size < kMasks) return std::nullopt;
  const std::size_t buttons_len = Read<std::uint16_t>(p, kButtonsLen);
  const std::size_t valuators_len = Read<std::uint16_t>(p, kValuatorsLen);
  if (size < kMasks + (buttons_len + valuators_len) * 4) return std::nullopt;
  static_assert(kXcbHead - kWireHead == sizeof(std::uint32_t), "xcb's full_sequence");

  e.device = Read<std::uint16_t>(p, kDeviceId);
  e.source = Read<std::uint16_t>(p, kSourceId);
  e.detail = Read<std::uint32_t>(p, kDetail);
  e.window = Read<std::uint32_t>(p, kEventWindow);
  e.root_x = WholePixels(Read<std::int32_t>(p, kRootX));
  e.root_y = WholePixels(Read<std::int32_t>(p, kRootY));
  e.window_x = WholePixels(Read<std::int32_t>(p, kEventX));
  e.window_y = WholePixels(Read<std::int32_t>(p, kEventY));
  e.emulated = (Read<std::uint32_t>(p, kFlags) & XIPointerEmulated) != 0;
  e.modifiers = Read<std::uint32_t>(p, kEffectiveMods);
  // Button n is bit n of the mask (bit 0 is never used); Qt reads buttons 1 to 15.
  for (std::size_t i = 0; i < buttons_len * 4 && i < 4; ++i) e.buttons |= std::uint32_t{p[kMasks + i]} << (8 * i);
  // Valuators 0 and 1 are the two axes; any other is a scroll or a pen's reading.
  const unsigned char* valuators = p + kMasks + buttons_len * 4;
  for (std::size_t i = 0; i < valuators_len * 4; ++i)
    if (valuators[i] & (i == 0 ? 0xfc : 0xff)) e.other_valuators = true;
  return e;
}

Qt::KeyboardModifiers QtModifiersOf(const X11PointerEvent& e) {
  Qt::KeyboardModifiers m;
  if (e.modifiers & XCB_MOD_MASK_SHIFT) m |= Qt::ShiftModifier;
  if (e.modifiers & XCB_MOD_MASK_CONTROL) m |= Qt::ControlModifier;
  if (e.modifiers & XCB_MOD_MASK_1) m |= Qt::AltModifier;
  return m;
}

Qt::MouseButtons QtButtonsOf(const X11PointerEvent& e) {
  Qt::MouseButtons b;
  if (e.buttons & (1u << 1)) b |= Qt::LeftButton;
  if (e.buttons & (1u << 2)) b |= Qt::MiddleButton;
  if (e.buttons & (1u << 3)) b |= Qt::RightButton;
  return b;
}

X11HeldMoves::Route X11HeldMoves::Take(const X11PointerEvent& e, const Context& c) {
  using Kind = X11PointerEvent::Kind;
  // A slave's own copy of an event, which Qt drops: it neither delays nor stands for anything.
  if (e.kind != Kind::kOther && e.device == e.source) return Route::kQt;
  const bool ours = e.window == c.window && c.window != 0;
  if (e.kind == Kind::kPress && ours && e.detail == 1 && !e.emulated) {
    pressed_ = true;
    qt_saw_far_move_ = false;
    device_ = e.device;
    press_x_ = e.root_x;
    press_y_ = e.root_y;
  }
  const bool left_down = (e.buttons & (1u << 1)) != 0;
  const bool stroke_move = e.kind == Kind::kMotion && ours && pressed_ && e.device == device_ && !e.emulated;
  bool take = stroke_move && c.held && !backlog_ && !e.other_valuators && left_down;
  if (stroke_move && !qt_saw_far_move_) {
    // Qt compares in its own pixels; a pixel of margin each way keeps rounding on Qt's side.
    const double reach = std::max(std::abs(e.root_x - press_x_), std::abs(e.root_y - press_y_)) / c.scale;
    if (reach > c.double_click_distance - 1) take = false;
    if (!take && reach > c.double_click_distance + 1) qt_saw_far_move_ = true;
  }
  if (take) return Route::kPicture;

  // Qt drops a move to the place of the last pointer event it handled, and moves taken here
  // have left that place behind: such a move, which the picture may not have had, is the
  // picture's to take, now or, behind what Qt still holds, when Qt next hands it an event.
  const bool qt_drops = e.kind == Kind::kMotion && !e.emulated && qt_last_known_ && e.root_x == qt_last_x_ &&
                        e.root_y == qt_last_y_;
  Route route = Route::kQt;
  if (qt_drops && stroke_move && c.held && left_down) {
    if (backlog_) {
      route = Route::kPictureLater;
    } else if (e.other_valuators) {
      route = Route::kPictureToo;  // Qt still reads its scroll
    } else {
      return Route::kPicture;
    }
  }
  if (e.kind != Kind::kOther && !e.emulated) {
    qt_last_known_ = true;
    qt_last_x_ = e.root_x;
    qt_last_y_ = e.root_y;
  }
  backlog_ = true;
  return route;
}
