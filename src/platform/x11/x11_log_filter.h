#pragma once
// Keeps one known toolkit warning out of the program's output: openbox announces every
// change of a window's ICCCM state with a _KDE_WM_CHANGE_STATE client message, which Qt's
// xcb platform does not know and reports at each start. The state itself reaches Qt through
// the WM_STATE property, so the message carries nothing to handle. Everything else passes
// to the handler that was there before.
void InstallX11LogFilter();
