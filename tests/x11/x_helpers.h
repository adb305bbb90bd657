#pragma once
// Plain xcb tools for the tests: windows with known pixels, root pixels, real input via XTest,
// and waiting for events with a deadline.
#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "raster/color.h"
#include "support/wait.h"
#include "support/xvfb.h"

struct XcbFree {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbPtr = std::unique_ptr<T, XcbFree>;

struct XcbDisconnect {
  void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

// A new client connection to the server; throws when it fails.
XcbConnection Connect(const Xvfb& server);

xcb_window_t Root(xcb_connection_t* c);

// A mapped top-level window whose background is `background` (a TColor); the server paints it.
// kNoBackground: the server paints nothing on exposure (as for Qt's windows).
constexpr TColor kNoBackground = 0xFFFFFFFFu;
xcb_window_t MapWindow(xcb_connection_t* c, int x, int y, int w, int h, TColor background,
                       std::uint32_t event_mask = 0, bool override_redirect = false);
// Draws the pixels (TPixel, row by row) into the window at (0, 0).
void PutPixels(xcb_connection_t* c, xcb_window_t w, const std::vector<TPixel>& pixels, int width, int height);

// The root window's pixel at (x, y) as a TColor, read straight from the server.
TColor RootPixel(xcb_connection_t* c, int x, int y);

// The root window's pixels of the area as TColors, row by row.
std::vector<TColor> RootArea(xcb_connection_t* c, int x, int y, int w, int h);

// Waits until every request sent so far has been handled by the server.
void Sync(xcb_connection_t* c);

// The first keycode carrying the keysym; 0 when none does.
xcb_keycode_t Keycode(xcb_connection_t* c, xcb_keysym_t sym);
void FakeKey(xcb_connection_t* c, xcb_keycode_t key, bool press);
void FakeTap(xcb_connection_t* c, xcb_keycode_t key);
void FakeClick(xcb_connection_t* c, int x, int y);

// The first event that satisfies `wanted`, or nullptr when none arrived before the deadline.
XcbPtr<xcb_generic_event_t> WaitForEvent(xcb_connection_t* c,
                                         const std::function<bool(const xcb_generic_event_t*)>& wanted,
                                         int deadline_ms = 3000);
// Every event that is already queued or arrives within a short settling time.
std::vector<XcbPtr<xcb_generic_event_t>> DrainEvents(xcb_connection_t* c);

xcb_atom_t Intern(xcb_connection_t* c, const char* name);

// True once a window manager announces itself on the root (_NET_SUPPORTING_WM_CHECK).
bool WaitForWindowManager(xcb_connection_t* c, int deadline_ms = 5000);
// A window without decorations (as Qt makes a frameless one), mapped and framed by the window
// manager; 0 when the manager did not frame it.
xcb_window_t MapManagedWindow(xcb_connection_t* c, int x, int y, int w, int h, std::uint32_t event_mask = 0);

inline std::uint8_t EventType(const xcb_generic_event_t* e) { return e->response_type & 0x7f; }
