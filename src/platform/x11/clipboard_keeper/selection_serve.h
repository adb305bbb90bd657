#pragma once
// Serving kept targets as the owner of a selection, until another client takes it or the
// server goes: TARGETS, TIMESTAMP and the kept data, large data in increments (INCR).
#include <xcb/xcb.h>

#include <vector>

#include "platform/x11/clipboard_keeper/keeper_link.h"
#include "platform/x11/clipboard_keeper/selection_copy.h"

// Takes `selection` for the link's window at `time` and answers every request for it. Returns
// false at once when the selection could not be taken, true once it was lost again or the
// connection ended.
bool ServeSelection(KeeperLink& link, xcb_atom_t selection, xcb_timestamp_t time, const std::vector<KeptTarget>& kept);
