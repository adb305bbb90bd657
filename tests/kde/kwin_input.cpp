// The tests' pointer and keyboard in a headless KWin session, which has no input devices of its
// own: KWin's fake input, which feeds KWin's own seat (its keymap, its modifier state). Its
// commands are input_commands.h's, for the keys the tests use.
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstring>
#include <string>
#include <utility>

#include "input_commands.h"
#include "kwin-fake-input-client.h"

namespace {

// The version with absolute motion and keys.
constexpr uint32_t kFakeInputVersion = 4;

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= kFakeInputVersion)
    *static_cast<org_kde_kwin_fake_input**>(data) = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, kFakeInputVersion));
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

// The evdev code of the key that types a keysym in the us layout; 0 for one not listed.
uint32_t KeyCode(const std::string& name) {
  static const std::pair<const char*, uint32_t> kKeys[] = {
      {"Return", KEY_ENTER},       {"Escape", KEY_ESC}, {"Tab", KEY_TAB}, {"Shift_L", KEY_LEFTSHIFT},
      {"Control_L", KEY_LEFTCTRL}, {"space", KEY_SPACE}, {"y", KEY_Y},    {"n", KEY_N}};
  for (const auto& [key, code] : kKeys)
    if (name == key) return code;
  return 0;
}

// The fake input, authenticated.
class FakeInput : public InputDevices {
 public:
  std::string Start(wl_display* display) override {
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &input_);
    wl_display_roundtrip(display);
    if (!input_) return "the compositor offers no fake input of version 4";
    org_kde_kwin_fake_input_authenticate(input_, "Lumiscribe tests", "the tests' pointer and keyboard");
    return "";
  }

  std::string MoveTo(int x, int y) override {
    org_kde_kwin_fake_input_pointer_motion_absolute(input_, wl_fixed_from_int(x), wl_fixed_from_int(y));
    return "";
  }

  std::string Button(uint32_t button, bool down) override {
    org_kde_kwin_fake_input_button(input_, button, down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    return "";
  }

  std::string Key(const std::string& name, bool down) override {
    const uint32_t code = KeyCode(name);
    if (!code) return "no key for " + name;
    org_kde_kwin_fake_input_keyboard_key(input_, code, down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    return "";
  }

 private:
  org_kde_kwin_fake_input* input_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  FakeInput input;
  return ServeInputCommands(argc, argv, input);
}
