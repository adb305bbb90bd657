// XInput pointer events read from the bytes xcb hands over, and the rule for which moves
// of a held stroke may skip Qt.
#include <gtest/gtest.h>

#include <X11/extensions/XI2.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/x11/x11_pointer_moves.h"

namespace {

constexpr std::uint8_t kOpcode = 131;
constexpr xcb_window_t kWindow = 0x400006;
constexpr std::uint16_t kMaster = 2, kSlave = 4;

// One XInput device event laid out as xcb stores it (full_sequence after the first 32 bytes).
struct DeviceEvent {
  int type = XI_Motion;
  std::uint16_t device = kMaster, source = kSlave;
  std::uint32_t detail = 0;
  xcb_window_t window = kWindow;
  double root_x = 0, root_y = 0, window_x = 0, window_y = 0;
  std::uint32_t flags = 0, modifiers = 0, buttons = 0, valuators = 0x3;
  int extension = kOpcode;
  int missing_words = 0;  // the length claims this many 4-byte words fewer

  std::vector<std::uint32_t> Bytes() const {
    const int buttons_len = 1, valuators_len = 1;
    std::vector<std::uint32_t> words(21 + buttons_len + valuators_len, 0);
    auto* p = reinterpret_cast<unsigned char*>(words.data());
    auto put = [p](std::size_t at, auto v) { std::memcpy(p + at, &v, sizeof v); };
    auto fixed = [](double v) { return static_cast<std::int32_t>(v * 65536); };
    put(0, std::uint8_t{XCB_GE_GENERIC});
    put(1, static_cast<std::uint8_t>(extension));
    put(4, static_cast<std::uint32_t>(12 + buttons_len + valuators_len - missing_words));
    put(8, static_cast<std::uint16_t>(type));
    put(10, device);
    put(16, detail);
    put(24, window);
    put(36, fixed(root_x));
    put(40, fixed(root_y));
    put(44, fixed(window_x));
    put(48, fixed(window_y));
    put(52, static_cast<std::uint16_t>(buttons_len));
    put(54, static_cast<std::uint16_t>(valuators_len));
    put(56, source);
    put(60, flags);
    put(76, modifiers);
    put(84, buttons);
    put(88, valuators);
    return words;
  }

  X11PointerEvent Decoded() const {
    const std::vector<std::uint32_t> bytes = Bytes();
    const auto e = DecodeX11PointerEvent(reinterpret_cast<const xcb_generic_event_t*>(bytes.data()), kOpcode);
    EXPECT_TRUE(e.has_value());
    return e.value_or(X11PointerEvent{});
  }
};

std::optional<X11PointerEvent> Decode(const DeviceEvent& d) {
  const std::vector<std::uint32_t> bytes = d.Bytes();
  return DecodeX11PointerEvent(reinterpret_cast<const xcb_generic_event_t*>(bytes.data()), kOpcode);
}

TEST(X11PointerEventDecoding, ReadsWhatQtReadsFromAMove) {
  DeviceEvent d;
  d.root_x = 1200.75;
  d.root_y = -3.5;  // a held pointer reports past the screen's edge
  d.window_x = -0.5;
  d.window_y = 40.25;
  d.modifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_2;
  d.buttons = (1u << 1) | (1u << 3);
  const X11PointerEvent e = d.Decoded();
  EXPECT_EQ(e.kind, X11PointerEvent::Kind::kMotion);
  EXPECT_EQ(e.window, kWindow);
  EXPECT_EQ(e.device, kMaster);
  EXPECT_EQ(e.source, kSlave);
  // Cut toward zero, as Qt does: -0.5 is 0 and -3.5 is -3, not -1 and -4.
  EXPECT_EQ(e.root_x, 1200);
  EXPECT_EQ(e.root_y, -3);
  EXPECT_EQ(e.window_x, 0);
  EXPECT_EQ(e.window_y, 40);
  EXPECT_EQ(QtModifiersOf(e), Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_EQ(QtButtonsOf(e), Qt::LeftButton | Qt::RightButton);
  EXPECT_FALSE(e.emulated);
  EXPECT_FALSE(e.other_valuators);
}

TEST(X11PointerEventDecoding, FlagsWhatQtLeavesOutOrHandlesElsewhere) {
  DeviceEvent touch;
  touch.flags = XIPointerEmulated;
  EXPECT_TRUE(touch.Decoded().emulated);
  DeviceEvent wheel;
  wheel.valuators = 0x3 | (1u << 3);
  EXPECT_TRUE(wheel.Decoded().other_valuators);
  DeviceEvent press;
  press.type = XI_ButtonPress;
  press.detail = 1;
  EXPECT_EQ(press.Decoded().kind, X11PointerEvent::Kind::kPress);
  EXPECT_EQ(press.Decoded().detail, 1u);
  DeviceEvent enter;
  enter.type = XI_Enter;
  EXPECT_EQ(enter.Decoded().kind, X11PointerEvent::Kind::kOther);
}

TEST(X11PointerEventDecoding, OtherEventsAndShortEventsAreNotRead) {
  DeviceEvent other_extension;
  other_extension.extension = kOpcode + 1;
  EXPECT_FALSE(Decode(other_extension));
  // Reading the masks of an event that does not hold them would read past its end.
  DeviceEvent short_event;
  short_event.missing_words = 1;
  EXPECT_FALSE(Decode(short_event));
  xcb_generic_event_t core{};
  core.response_type = XCB_MOTION_NOTIFY;
  EXPECT_FALSE(DecodeX11PointerEvent(&core, kOpcode));
  EXPECT_FALSE(DecodeX11PointerEvent(nullptr, kOpcode));
  EXPECT_FALSE(DecodeX11PointerEvent(reinterpret_cast<const xcb_generic_event_t*>(DeviceEvent{}.Bytes().data()), 0));
}

class HeldMoves : public testing::Test {
 protected:
  static DeviceEvent Press(double x, double y) {
    DeviceEvent d;
    d.type = XI_ButtonPress;
    d.detail = 1;
    d.root_x = d.window_x = x;
    d.root_y = d.window_y = y;
    return d;
  }
  static DeviceEvent Move(double x, double y) {
    DeviceEvent d;
    d.root_x = d.window_x = x;
    d.root_y = d.window_y = y;
    d.buttons = 1u << 1;
    return d;
  }
  using Route = X11HeldMoves::Route;
  Route RouteOf(const DeviceEvent& d) { return moves_.Take(d.Decoded(), context_); }
  bool Take(const DeviceEvent& d) { return RouteOf(d) == Route::kPicture; }
  // The press as Qt reads and delivers it: the picture holds the pointer from then on.
  void PressDelivered(double x, double y) {
    EXPECT_FALSE(Take(Press(x, y)));
    moves_.QtDelivered();
    context_.held = true;
  }

  X11HeldMoves moves_;
  X11HeldMoves::Context context_{kWindow, false, 1.0, 5};
};

TEST_F(HeldMoves, MovesOfTheHeldStrokeAreTaken) {
  PressDelivered(100, 100);
  EXPECT_TRUE(Take(Move(102, 101)));
  EXPECT_TRUE(Take(Move(98, 97)));
}

TEST_F(HeldMoves, NothingIsTakenUnlessThePictureHoldsThePointer) {
  EXPECT_FALSE(Take(Press(100, 100)));
  moves_.QtDelivered();
  EXPECT_FALSE(Take(Move(101, 100))) << "the press has not reached the picture yet";
}

TEST_F(HeldMoves, MoveMustNotOvertakeAReleaseQtStillHolds) {
  PressDelivered(100, 100);
  DeviceEvent release = Move(101, 100);
  release.type = XI_ButtonRelease;
  release.detail = 1;
  EXPECT_FALSE(Take(release));
  DeviceEvent after = Move(102, 100);  // the button is up again only on the next stroke
  EXPECT_FALSE(Take(after));
  moves_.QtDelivered();
  EXPECT_TRUE(Take(Move(103, 100)));
}

TEST_F(HeldMoves, SlaveCopiesNeitherDelayNorAreTaken) {
  PressDelivered(100, 100);
  DeviceEvent copy = Move(101, 100);
  copy.device = copy.source = kSlave;
  EXPECT_FALSE(Take(copy));
  EXPECT_TRUE(Take(Move(101, 100))) << "the slave's copy, which Qt drops, held back the master's move";
}

// Each move is probed beside Qt's last place and on it (the press point, left behind by a
// move taken before), where Qt would drop it: only the stroke's own move may skip Qt, and
// only the move, never a reading Qt still has to see, may go to the picture.
TEST_F(HeldMoves, MovesQtHandlesOtherwiseAreLeftToIt) {
  using Context = X11HeldMoves::Context;
  struct Case {
    const char* what;
    void (*change)(DeviceEvent&, Context&);
    Route beside_qt_place, on_qt_place;
  };
  const Case cases[] = {
      {"the stroke's own move", [](DeviceEvent&, Context&) {}, Route::kPicture, Route::kPicture},
      {"another window", [](DeviceEvent& d, Context&) { d.window = kWindow + 1; }, Route::kQt, Route::kQt},
      {"another master device", [](DeviceEvent& d, Context&) { d.device = 11; }, Route::kQt, Route::kQt},
      {"the left button up", [](DeviceEvent& d, Context&) { d.buttons = 1u << 3; }, Route::kQt, Route::kQt},
      {"made up from touch", [](DeviceEvent& d, Context&) { d.flags = XIPointerEmulated; }, Route::kQt, Route::kQt},
      // Qt still reads the scroll; the picture may have only the move Qt drops.
      {"carrying a scroll", [](DeviceEvent& d, Context&) { d.valuators |= 1u << 2; }, Route::kQt,
       Route::kPictureToo},
      {"claimed by something else", [](DeviceEvent&, Context& c) { c.held = false; }, Route::kQt, Route::kQt},
  };
  for (const Case& c : cases) {
    for (const bool on_qt_place : {false, true}) {
      moves_ = X11HeldMoves();
      context_.held = false;
      PressDelivered(100, 100);
      ASSERT_EQ(RouteOf(Move(102, 102)), Route::kPicture) << c.what;
      DeviceEvent d = on_qt_place ? Move(100, 100) : Move(101, 101);
      c.change(d, context_);
      EXPECT_EQ(RouteOf(d), on_qt_place ? c.on_qt_place : c.beside_qt_place)
          << c.what << (on_qt_place ? ", on Qt's last place" : ", beside Qt's last place");
    }
  }
}

// Qt forgets a press for double clicks once a move goes past the double-click distance; if
// it never saw such a move, a second press soon after a stroke that came back to its start
// would clear the ink as a double click.
TEST_F(HeldMoves, QtMustSeeAMoveWellPastTheDoubleClickDistance) {
  struct Case {
    double scale;
    std::vector<std::pair<int, bool>> reach_taken;  // device pixels right of the press, then taken?
  };
  const Case cases[] = {
      {1.0, {{3, true}, {5, false}, {6, false}, {7, false}, {30, true}, {0, true}}},
      {2.0, {{8, true}, {10, false}, {12, false}, {14, false}, {40, true}, {0, true}}},
  };
  for (const Case& c : cases) {
    moves_ = X11HeldMoves();
    context_.held = false;
    context_.scale = c.scale;
    PressDelivered(500, 300);
    for (const auto& [reach, taken] : c.reach_taken) {
      EXPECT_EQ(Take(Move(500 + reach, 300)), taken) << "scale " << c.scale << ", " << reach << " pixels away";
      moves_.QtDelivered();
    }
  }
}

// Qt drops a move to where it last saw the pointer; after moves taken elsewhere that is a
// real move, which must not be lost.
TEST_F(HeldMoves, MoveQtWouldDropAsNoMoveStillReachesThePicture) {
  PressDelivered(100, 100);
  EXPECT_EQ(RouteOf(Move(105, 100)), Route::kQt);  // near the double-click edge
  moves_.QtDelivered();
  EXPECT_EQ(RouteOf(Move(103, 100)), Route::kPicture);
  EXPECT_EQ(RouteOf(Move(105, 100)), Route::kPicture) << "Qt would drop it";
  EXPECT_EQ(RouteOf(Move(110, 100)), Route::kQt);  // the first well past the edge
  moves_.QtDelivered();
  EXPECT_EQ(RouteOf(Move(120, 100)), Route::kPicture);
  DeviceEvent scroll = Move(110, 100);
  scroll.valuators |= 1u << 2;
  EXPECT_EQ(RouteOf(scroll), Route::kPictureToo) << "Qt reads the scroll and drops the move";
  moves_.QtDelivered();
  EXPECT_EQ(RouteOf(Move(120, 100)), Route::kPicture);
  DeviceEvent enter;
  enter.type = XI_Enter;
  EXPECT_EQ(RouteOf(enter), Route::kQt);
  EXPECT_EQ(RouteOf(Move(110, 100)), Route::kPictureLater) << "behind the event Qt still holds";
}

TEST_F(HeldMoves, EveryStrokeShowsQtItsFarMoveAgain) {
  PressDelivered(100, 100);
  EXPECT_FALSE(Take(Move(120, 100)));
  moves_.QtDelivered();
  EXPECT_TRUE(Take(Move(140, 100)));
  PressDelivered(140, 100);
  EXPECT_FALSE(Take(Move(160, 100))) << "the second stroke's first far move";
}

}  // namespace
