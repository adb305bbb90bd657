#pragma once
// Reading a selection's targets from its owner, as a paste does, whole or in increments (INCR).
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/x11/clipboard_keeper/keeper_link.h"

// One target's data, as the owner answered it.
struct KeptTarget {
  xcb_atom_t target = XCB_ATOM_NONE;
  xcb_atom_t type = XCB_ATOM_NONE;
  std::uint8_t format = 8;  // 8, 16 or 32 bits per item
  std::vector<std::uint8_t> data;
};

// Asks the owner of `selection` for `target` into a property of the link's window and reads
// the answer; nothing when the owner refused, broke off or did not answer by the deadline.
std::optional<KeptTarget> CopyTarget(KeeperLink& link, xcb_atom_t selection, xcb_atom_t target, xcb_timestamp_t time,
                                     std::chrono::steady_clock::time_point deadline);
