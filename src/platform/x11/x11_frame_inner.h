#pragma once
// The windows a window manager keeps inside its frame beneath ours (a background filler behind
// the client, for example). While the frame carries a shape of many boxes, every such window
// gets a clip of as many boxes, and the server sorts the frame's children's clips together each
// time the shape changes: with two copies of one large region that sort turns quadratic and
// holds the server for seconds to minutes. A window lying wholly beneath ours shows nothing, so
// it is unmapped. It stays so: mapping a window inside a frame is a request to the manager, who
// ignores it for windows that are not clients; the window goes with the frame.
#include <xcb/xcb.h>

// Unmaps the mapped windows inside the frame that lie beneath our window (or beneath its
// ancestors inside the frame) and wholly within it.
void X11SetAsideFrameInner(xcb_connection_t* connection, xcb_window_t window, xcb_window_t frame);
