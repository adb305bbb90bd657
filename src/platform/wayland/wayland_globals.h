#pragma once
// The compositor's globals, listed for the choice of route at start.
#include <optional>
#include <string>
#include <vector>

// The names of the globals the compositor of this session (WAYLAND_DISPLAY, or the default
// socket) offers, from one roundtrip on a connection of its own; nullopt when it cannot be
// reached.
std::optional<std::vector<std::string>> ListWaylandGlobals();
