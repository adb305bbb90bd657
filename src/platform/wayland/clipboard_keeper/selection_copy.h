#pragma once
// Reading the selection's data from its owner, as a paste does: one type after the other, each
// through a pipe the owner writes to.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/wayland/clipboard_keeper/selection_link.h"

// One type's data, as the owner wrote it.
struct KeptType {
  std::string type;
  std::vector<std::uint8_t> data;
};

// The data of each of `types` that the selection offers, in that order. Nothing when the
// selection changed meanwhile (another client copied), the deadline passed or the connection
// broke; a type the owner wrote nothing for is left out.
std::vector<KeptType> CopySelection(SelectionLink& link, std::span<const char* const> types,
                                    SelectionLink::Clock::time_point deadline);
