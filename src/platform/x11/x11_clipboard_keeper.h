#pragma once
// A copied picture outlives the program: at the end, while the program still owns the
// clipboard and no clipboard manager will take the picture over, a small process of ours
// (lumiscribe-clipboard-keeper, beside the program) copies it and serves it from then on.

// Call after the event loop has ended, before the application object goes. Returns once the
// keeper holds the clipboard, or at once when there is nothing to keep or a clipboard manager
// runs (Qt hands the picture to the manager as the application ends). Runs Qt's events
// meanwhile, so that the picture is served to the keeper.
//
// manager: whether the owner of CLIPBOARD_MANAGER is trusted to keep the picture. On XWayland
// it is not: sway's X window manager (wlroots 0.15) holds that selection and asks for the
// picture, but keeps nothing once the program has gone.
enum class ClipboardManager { Trusted, Ignored };
void X11KeepClipboardAfterExit(ClipboardManager manager);
