#pragma once
// A copied picture outlives the program in a Wayland session too: at the end, while the
// program still owns the clipboard, a small process of ours (lumiscribe-wayland-clipboard-keeper,
// beside the program) copies it and serves it from then on. It takes the selection through the
// compositor's data-control protocol, which sway and the other wlroots compositors offer (and
// KWin); where the compositor does not, it ends at once and the picture goes with the program.
#include <string>

class WaylandClipboardSource;

// Call after the event loop has ended, before the application object goes. Returns once the
// keeper holds the clipboard, or at once when there is nothing to keep. Runs Qt's events
// meanwhile, so that the picture is served to the keeper. source: where the program's copy
// went, when not through Qt's clipboard (nullptr: none).
void KeepWaylandClipboard(const WaylandClipboardSource* source);

// The compositor's socket as libwayland finds it from WAYLAND_DISPLAY (a name in XDG_RUNTIME_DIR,
// or an absolute path; wayland-0 when unset or empty) and XDG_RUNTIME_DIR, as an absolute path
// for a process that has neither; "" when it cannot be told (a relative name and no runtime
// folder). Either argument may be null.
std::string WaylandSocketPath(const char* wayland_display, const char* runtime_dir);
