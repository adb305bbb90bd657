#pragma once
// The keyboard's state at this moment, asked of the X server.
#include "platform/desktop.h"  // TKey

// True when either key of the kind is down on Qt's X connection (whichever window had the focus
// when it went down); false when the server cannot be asked.
bool X11KeyDown(TKey key);
