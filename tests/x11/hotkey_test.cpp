#include "platform/x11/x11_hotkey.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "x_helpers.h"

namespace {

constexpr xcb_keysym_t kTab = 0xff09, kShiftL = 0xffe1, kNumLock = 0xff7f, kCapsLock = 0xffe5, kF12 = 0xffc9,
                       kF13 = 0xffca;

// Gives the key `code` the one keysym `sym` (as xmodmap's "keycode N = sym" does).
void MapKey(xcb_connection_t* c, xcb_keycode_t code, xcb_keysym_t sym) {
  XcbPtr<xcb_get_keyboard_mapping_reply_t> now(
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, code, 1), nullptr));
  ASSERT_TRUE(now);
  std::vector<xcb_keysym_t> syms(now->keysyms_per_keycode, sym);
  xcb_change_keyboard_mapping(c, 1, code, now->keysyms_per_keycode, syms.data());
  Sync(c);
}

// True when another client could grab Shift+code with the lock bits: nobody else holds it.
bool Free(xcb_connection_t* other, xcb_keycode_t code, std::uint16_t locks) {
  const xcb_window_t root = Root(other);
  XcbPtr<xcb_generic_error_t> error(xcb_request_check(
      other, xcb_grab_key_checked(other, 1, root, XCB_MOD_MASK_SHIFT | locks, code, XCB_GRAB_MODE_ASYNC,
                                  XCB_GRAB_MODE_ASYNC)));
  if (!error) xcb_ungrab_key(other, code, root, XCB_MOD_MASK_SHIFT | locks);
  Sync(other);
  return !error;
}

class HotKeyTest : public ::testing::Test {
 protected:
  Xvfb server{320, 240};
  XcbConnection app = Connect(server);     // the program
  XcbConnection other = Connect(server);   // the user's keyboard and other programs

  // Shift+Tab typed on the real keyboard; the modifier state of the press the program saw,
  // when it recognises the press.
  std::optional<std::uint16_t> ShiftTabState(const X11HotKey& key) {
    xcb_connection_t* c = other.get();
    FakeKey(c, Keycode(c, kShiftL), true);
    FakeTap(c, Keycode(c, kTab));
    FakeKey(c, Keycode(c, kShiftL), false);
    auto press = WaitForEvent(app.get(), [](const xcb_generic_event_t* e) { return EventType(e) == XCB_KEY_PRESS; });
    if (!press || !key.Matches(press.get())) return std::nullopt;
    return reinterpret_cast<const xcb_key_press_event_t*>(press.get())->state;
  }
  bool TypeShiftTab(const X11HotKey& key) { return ShiftTabState(key).has_value(); }
};

TEST_F(HotKeyTest, PressArrivesWhateverLockKeysAreOn) {
  struct Case {
    const char* name;
    bool num_lock, caps_lock;
  };
  const Case cases[] = {{"no lock", false, false}, {"NumLock", true, false}, {"CapsLock", false, true},
                        {"both", true, true}};
  // Without these keys every case would quietly be "no lock".
  const xcb_keycode_t num_lock = Keycode(other.get(), kNumLock), caps_lock = Keycode(other.get(), kCapsLock);
  ASSERT_NE(num_lock, 0);
  ASSERT_NE(caps_lock, 0);
  X11HotKey key(app.get(), Root(app.get()));
  key.Grab();
  ASSERT_TRUE(key.Grabbed());
  for (const Case& c : cases) {
    if (c.num_lock) FakeTap(other.get(), num_lock);
    if (c.caps_lock) FakeTap(other.get(), caps_lock);
    const std::optional<std::uint16_t> state = ShiftTabState(key);
    EXPECT_TRUE(state.has_value()) << c.name;
    if (state) {
      // The press must carry the locks the case is about (NumLock is Mod2 in the server's keymap).
      EXPECT_EQ((*state & XCB_MOD_MASK_2) != 0, c.num_lock) << c.name;
      EXPECT_EQ((*state & XCB_MOD_MASK_LOCK) != 0, c.caps_lock) << c.name;
    }
    // Turn the locks off again for the next case.
    if (c.num_lock) FakeTap(other.get(), num_lock);
    if (c.caps_lock) FakeTap(other.get(), caps_lock);
    DrainEvents(app.get());
  }
}

TEST_F(HotKeyTest, TabWithoutShiftOrWithCtrlIsNotTheHotKey) {
  X11HotKey key(app.get(), Root(app.get()));
  key.Grab();
  ASSERT_TRUE(key.Grabbed());
  // The press the grab delivers, altered to other modifier combinations.
  ASSERT_TRUE(TypeShiftTab(key));
  FakeKey(other.get(), Keycode(other.get(), kShiftL), true);
  FakeTap(other.get(), Keycode(other.get(), kTab));
  FakeKey(other.get(), Keycode(other.get(), kShiftL), false);
  auto press = WaitForEvent(app.get(), [](const xcb_generic_event_t* e) { return EventType(e) == XCB_KEY_PRESS; });
  ASSERT_TRUE(press);
  auto* k = reinterpret_cast<xcb_key_press_event_t*>(press.get());
  k->state = 0;
  EXPECT_FALSE(key.Matches(press.get()));
  k->state = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL;
  EXPECT_FALSE(key.Matches(press.get()));
  k->state = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_BUTTON_MASK_1;
  EXPECT_TRUE(key.Matches(press.get()));
  k->response_type = XCB_KEY_RELEASE;
  EXPECT_FALSE(key.Matches(press.get()));
}

TEST_F(HotKeyTest, KeyHeldByAnotherClientGivesNoErrorAndNoCrash) {
  const xcb_window_t root = Root(other.get());
  const xcb_keycode_t tab = Keycode(other.get(), kTab);
  XcbPtr<xcb_generic_error_t> taken(xcb_request_check(
      other.get(), xcb_grab_key_checked(other.get(), 1, root, XCB_MOD_MASK_SHIFT, tab, XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC)));
  ASSERT_FALSE(taken);

  X11HotKey key(app.get(), Root(app.get()));
  key.Grab();
  EXPECT_FALSE(key.Grabbed());
  EXPECT_EQ(xcb_connection_has_error(app.get()), 0);
  // Nor does the program keep the lock variants: with CapsLock or NumLock on, Shift+Tab
  // still reaches whoever asks for it.
  for (const std::uint16_t locks : {std::uint16_t{XCB_MOD_MASK_LOCK}, std::uint16_t{XCB_MOD_MASK_2},
                                    std::uint16_t{XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2}}) {
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(
        other.get(), xcb_grab_key_checked(other.get(), 1, root, XCB_MOD_MASK_SHIFT | locks, tab, XCB_GRAB_MODE_ASYNC,
                                          XCB_GRAB_MODE_ASYNC)));
    EXPECT_FALSE(error) << "the program holds the variant with lock bits " << locks;
    xcb_ungrab_key(other.get(), tab, root, XCB_MOD_MASK_SHIFT | locks);
  }
  Sync(other.get());
  for (const auto& e : DrainEvents(app.get())) EXPECT_NE(e->response_type, 0) << "an X error reached the queue";
  key.Ungrab();
  EXPECT_EQ(xcb_connection_has_error(app.get()), 0);

  // Once the other client lets go, grabbing again succeeds.
  xcb_ungrab_key(other.get(), tab, root, XCB_MOD_MASK_SHIFT);
  Sync(other.get());
  key.Grab();
  EXPECT_TRUE(key.Grabbed());
}

TEST_F(HotKeyTest, UngrabReleasesEveryLockVariant) {
  X11HotKey key(app.get(), Root(app.get()));
  key.Grab();
  ASSERT_TRUE(key.Grabbed());
  key.Ungrab();
  EXPECT_FALSE(key.Grabbed());
  const xcb_window_t root = Root(other.get());
  const xcb_keycode_t tab = Keycode(other.get(), kTab);
  for (std::uint16_t locks = 0; locks < 256; ++locks) {
    if (locks & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)) continue;
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(
        other.get(), xcb_grab_key_checked(other.get(), 1, root, XCB_MOD_MASK_SHIFT | locks, tab, XCB_GRAB_MODE_ASYNC,
                                          XCB_GRAB_MODE_ASYNC)));
    EXPECT_FALSE(error) << "variant with lock bits " << locks << " still held";
  }
}

TEST_F(HotKeyTest, FollowsTabToItsNewKeyAndGivesTheOldKeyBack) {
  const xcb_keycode_t old_tab = Keycode(other.get(), kTab), new_tab = Keycode(other.get(), kF12);
  ASSERT_NE(old_tab, 0);
  ASSERT_NE(new_tab, 0);
  X11HotKey key(app.get(), Root(app.get()));
  key.Grab();
  ASSERT_TRUE(key.Grabbed());
  // Tab moves to the F12 key; its old key now types F13.
  MapKey(other.get(), new_tab, kTab);
  MapKey(other.get(), old_tab, kF13);
  int changes = 0;
  while (auto e = WaitForEvent(app.get(), [](const xcb_generic_event_t* e) { return EventType(e) == XCB_MAPPING_NOTIFY; }, 1000))
    changes += key.FollowKeyboard(e.get()) ? 1 : 0;
  ASSERT_EQ(changes, 2);
  EXPECT_TRUE(key.Grabbed());
  const std::uint16_t lock_sets[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
  for (const std::uint16_t locks : lock_sets) {
    EXPECT_TRUE(Free(other.get(), old_tab, locks)) << "Shift and the old key still held, lock bits " << locks;
    EXPECT_FALSE(Free(other.get(), new_tab, locks)) << "Shift and the new Tab key not held, lock bits " << locks;
  }
  DrainEvents(app.get());
  EXPECT_TRUE(TypeShiftTab(key));  // on the new key: Keycode() finds Tab there now
}

TEST_F(HotKeyTest, AfterUngrabOrWhenTheNewKeyIsTakenAMappingChangeGrabsNothing) {
  const xcb_keycode_t old_tab = Keycode(other.get(), kTab), new_tab = Keycode(other.get(), kF12);
  X11HotKey key(app.get(), Root(app.get()));
  key.Grab();
  // Another program holds Shift and the key Tab is about to move to.
  XcbPtr<xcb_generic_error_t> taken(xcb_request_check(
      other.get(), xcb_grab_key_checked(other.get(), 1, Root(other.get()), XCB_MOD_MASK_SHIFT, new_tab,
                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
  ASSERT_FALSE(taken);
  MapKey(other.get(), new_tab, kTab);
  MapKey(other.get(), old_tab, kF13);
  while (auto e = WaitForEvent(app.get(), [](const xcb_generic_event_t* e) { return EventType(e) == XCB_MAPPING_NOTIFY; }, 1000))
    key.FollowKeyboard(e.get());
  EXPECT_FALSE(key.Grabbed());
  EXPECT_EQ(xcb_connection_has_error(app.get()), 0);
  for (const std::uint16_t locks : {std::uint16_t{0}, std::uint16_t{XCB_MOD_MASK_LOCK}, std::uint16_t{XCB_MOD_MASK_2}})
    EXPECT_TRUE(Free(other.get(), old_tab, locks)) << "old key still held, lock bits " << locks;
  EXPECT_TRUE(Free(other.get(), new_tab, XCB_MOD_MASK_LOCK)) << "a lock variant of the taken key kept";

  // Once let go of, a later change no longer grabs anything.
  key.Ungrab();
  MapKey(other.get(), old_tab, kTab);
  auto e = WaitForEvent(app.get(), [](const xcb_generic_event_t* e) { return EventType(e) == XCB_MAPPING_NOTIFY; });
  ASSERT_TRUE(e);
  EXPECT_FALSE(key.FollowKeyboard(e.get()));
  EXPECT_TRUE(Free(other.get(), old_tab, 0));
}

}  // namespace
