#pragma once
// The keyboard's state at this moment, asked of the X server (not the state that came
// with the last event).
#include "platform/desktop.h"

// True when either key of the kind is down; false when it cannot be asked.
bool LiveKeyDown(TKey key);
