#pragma once
// A copied picture outlives the program: at the end, while the program still owns the
// clipboard and no clipboard manager will take the picture over, a small process of ours
// (lumiscribe-clipboard-keeper, beside the program) copies it and serves it from then on.

// Call after the event loop has ended, before the application object goes. Returns once the
// keeper holds the clipboard, or at once when there is nothing to keep or a clipboard manager
// runs (Qt hands the picture to the manager as the application ends). Runs Qt's events
// meanwhile, so that the picture is served to the keeper.
void X11KeepClipboardAfterExit();
