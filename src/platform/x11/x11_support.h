#pragma once
// Small helpers shared by the files that talk to the X server through xcb.
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

struct X11FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
// A reply or error that xcb allocated with malloc.
template <class T>
using X11Reply = std::unique_ptr<T, X11FreeDeleter>;

// A request to an absent extension would close the whole connection, so every shape
// request asks this first.
bool X11HasShapeExtension(xcb_connection_t* c);

// Waits for the checked requests and drops their errors: the callers treat a window that
// vanished or a request that was refused as nothing to do.
void X11DiscardErrors(xcb_connection_t* c, const std::vector<xcb_void_cookie_t>& cookies);
