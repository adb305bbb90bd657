#pragma once
// The pointer events of XInput 2 as Qt's X connection reads them, and the rule for which
// moves of a held stroke may go straight to the picture instead of through Qt's mouse
// event machinery (which costs far more than drawing the move itself).
#include <QtCore/qnamespace.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <optional>

// The XInput extension's major opcode on c; 0 when the server has none (Qt then reads no
// XInput events either).
std::uint8_t X11InputOpcode(xcb_connection_t* c);

struct X11PointerEvent {
  enum class Kind { kPress, kRelease, kMotion, kOther };
  Kind kind = Kind::kOther;
  // The rest is filled for presses, releases and moves only.
  xcb_window_t window = 0;     // the window the event reports to
  std::uint16_t device = 0;    // the device it came through: a master, or a slave of its own
  std::uint16_t source = 0;    // the slave device that made it
  std::uint32_t detail = 0;    // the button of a press or release
  // Whole pixels relative to the window and to the root, cut toward zero as Qt cuts them.
  int window_x = 0, window_y = 0, root_x = 0, root_y = 0;
  std::uint32_t modifiers = 0;  // the X modifier mask in effect
  std::uint32_t buttons = 0;    // bit n: button n (1 to 31) is down
  bool emulated = false;        // made up from touch: Qt leaves it out
  bool other_valuators = false;  // carries more than the two axes (a scroll, a pen's pressure)
};

// The XInput event in an event as xcb hands it over; nullopt for any other event, or one
// shorter than its kind needs.
std::optional<X11PointerEvent> DecodeX11PointerEvent(const xcb_generic_event_t* event, std::uint8_t input_opcode);

// The keys and buttons as Qt reports them for the same event: Shift, Control and Alt (the
// first modifier, where X keeps Alt); the left, middle and right buttons (X's 1, 2 and 3).
Qt::KeyboardModifiers QtModifiersOf(const X11PointerEvent& e);
Qt::MouseButtons QtButtonsOf(const X11PointerEvent& e);

// Decides, for each XInput event Qt is about to handle, whether it is a move of the stroke
// the picture holds that the picture may take at once. A move taken must change nothing
// else that Qt would have done with it, so a move is left to Qt
//  - unless the picture holds the pointer (its left press arrived through Qt) and nothing
//    else may claim the move (the caller's `held`);
//  - while Qt still has XInput events in its queue that it has not delivered: a move taken
//    now would overtake them (a release read just before it, say);
//  - when it is not the left-button motion of the device that pressed, on the picture's
//    window, with the left button still down and nothing but the two axes;
//  - near the edge of the double-click distance around the press, until Qt has seen one
//    move well past it: Qt forgets the press there, and a second press soon after a stroke
//    that came back to its start must not count as a double click.
// A move left to Qt that Qt will drop, because it goes to where Qt last saw the pointer
// while the picture was taken elsewhere since, goes to the picture all the same.
class X11HeldMoves {
 public:
  enum class Route {
    kQt,            // Qt handles the event
    kPicture,       // the picture takes the move now; Qt must not see the event
    kPictureToo,    // the picture takes the move now; Qt handles the event but drops its move
    kPictureLater,  // Qt handles the event but drops its move; the picture takes the move
                    // when Qt next hands it an event (Qt still holds earlier ones)
  };
  struct Context {
    xcb_window_t window = 0;  // the picture's top-level window
    bool held = false;
    double scale = 1;              // device pixels per Qt pixel
    int double_click_distance = 0;  // in Qt pixels
  };

  Route Take(const X11PointerEvent& e, const Context& c);
  // Qt delivered a pointer event to the picture: whatever it had queued before is delivered.
  void QtDelivered() { backlog_ = false; }

 private:
  bool backlog_ = false;
  bool pressed_ = false;
  bool qt_saw_far_move_ = false;
  std::uint16_t device_ = 0;
  int press_x_ = 0, press_y_ = 0;
  // Where the last pointer event that Qt handled happened (Qt's last cursor position).
  bool qt_last_known_ = false;
  int qt_last_x_ = 0, qt_last_y_ = 0;
};
