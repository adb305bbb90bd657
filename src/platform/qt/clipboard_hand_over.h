#pragma once
// A copied picture outlives the program: at the end, while the program still owns the
// clipboard, a small process of ours (a keeper, beside the program; one for each window system)
// copies the picture from it, as a paste does, takes the clipboard over and serves it from then
// on. This is the program's side of that hand-over, the same for every window system.
#include <functional>
#include <string>
#include <vector>

// Call after the event loop has ended, before the application object goes. Starts `keeper`, a
// program beside our own executable (never one found through the environment), with `args`
// and an empty environment, and runs Qt's events, so that the picture is served to it, until
// the keeper holds the clipboard (it is no longer ours), the keeper ended, or it took too long.
// Returns at once when the clipboard is not ours or the keeper cannot start. ours: whether the
// clipboard is ours still; none: whether Qt's clipboard owns it.
void HandClipboardToKeeper(const char* keeper, const std::vector<std::string>& args,
                           std::function<bool()> ours = {});
