// The tests' pointer and keyboard in a headless sway session, which has no input devices of
// its own: one virtual pointer and one virtual keyboard, held for the whole session (sway 1.7
// crashes when its last pointer goes while a native client has the pointer's focus). Its
// commands are input_commands.h's; keys in the evdev/pc105/us keymap it hands the compositor.
// The keyboard sends its modifier state itself whenever a key changes it: without that, the
// compositor's Shift+... bindings and the clients' modifier state never see Shift or Ctrl.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "input_commands.h"
#include "virtual-keyboard-unstable-v1-client.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"

namespace {

// The only output of the session, in its own coordinates.
constexpr uint32_t kOutputWidth = 1280, kOutputHeight = 800;

struct Globals {
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* pointers = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
    globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    globals->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
    globals->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

uint32_t NowMs() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// The keyboard: the keymap it announced and the modifier state its keys have made.
class Keyboard {
 public:
  // Builds the keymap and hands it to the compositor; "" on success, else why not.
  std::string Start(zwp_virtual_keyboard_v1* device) {
    device_ = device;
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    const xkb_rule_names names = {"evdev", "pc105", "us", "", ""};
    keymap_ = context_ ? xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
    if (!keymap_) return "no evdev/us keymap from xkbcommon";
    state_ = xkb_state_new(keymap_);
    char* text = xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1);
    const size_t size = std::strlen(text) + 1;
    const int fd = memfd_create("keymap", MFD_CLOEXEC);
    const bool written = fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size);
    std::free(text);
    if (!written) return "the keymap could not be written to shared memory";
    zwp_virtual_keyboard_v1_keymap(device_, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, static_cast<uint32_t>(size));
    close(fd);
    return "";
  }

  ~Keyboard() {
    if (state_) xkb_state_unref(state_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (context_) xkb_context_unref(context_);
  }

  // "" on success, else why not.
  std::string Key(const std::string& name, bool down) {
    const xkb_keysym_t sym = xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
    if (sym == XKB_KEY_NoSymbol) return "no keysym " + name;
    const xkb_keycode_t code = KeycodeOf(sym);
    if (code == XKB_KEYCODE_INVALID) return "no key types " + name;
    // xkb keycodes are the evdev codes plus 8.
    zwp_virtual_keyboard_v1_key(device_, NowMs(), code - 8,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    if (xkb_state_update_key(state_, code, down ? XKB_KEY_DOWN : XKB_KEY_UP) != 0)
      zwp_virtual_keyboard_v1_modifiers(device_, xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED),
                                        xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED),
                                        xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED),
                                        xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE));
    return "";
  }

 private:
  // The first key whose first level types sym; XKB_KEYCODE_INVALID for none.
  xkb_keycode_t KeycodeOf(xkb_keysym_t sym) const {
    for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_); code <= xkb_keymap_max_keycode(keymap_); ++code) {
      const xkb_keysym_t* syms = nullptr;
      const int count = xkb_keymap_key_get_syms_by_level(keymap_, code, 0, 0, &syms);
      for (int i = 0; i < count; ++i)
        if (syms[i] == sym) return code;
    }
    return XKB_KEYCODE_INVALID;
  }

  zwp_virtual_keyboard_v1* device_ = nullptr;
  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
};

// The virtual pointer and keyboard.
class VirtualDevices : public InputDevices {
 public:
  std::string Start(wl_display* display) override {
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals_);
    wl_display_roundtrip(display);
    if (!globals_.seat || !globals_.pointers || !globals_.keyboards)
      return "the compositor offers no seat, virtual pointer or virtual keyboard";
    pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals_.pointers, globals_.seat);
    return keyboard_.Start(zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals_.keyboards, globals_.seat));
  }

  std::string MoveTo(int x, int y) override {
    if (x >= static_cast<int>(kOutputWidth) || y >= static_cast<int>(kOutputHeight)) return "abs wants X Y on the output";
    zwlr_virtual_pointer_v1_motion_absolute(pointer_, NowMs(), x, y, kOutputWidth, kOutputHeight);
    zwlr_virtual_pointer_v1_frame(pointer_);
    return "";
  }

  std::string Button(uint32_t button, bool down) override {
    zwlr_virtual_pointer_v1_button(pointer_, NowMs(), button,
                                   down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(pointer_);
    return "";
  }

  std::string Key(const std::string& name, bool down) override { return keyboard_.Key(name, down); }

 private:
  Globals globals_;
  zwlr_virtual_pointer_v1* pointer_ = nullptr;
  Keyboard keyboard_;
};

}  // namespace

int main(int argc, char** argv) {
  VirtualDevices devices;
  return ServeInputCommands(argc, argv, devices);
}
