#pragma once
// Serving kept data as the seat's selection, until another client takes it: each paste is
// written through the file the compositor hands over, several at once, none holding up another.
#include <vector>

#include "platform/wayland/clipboard_keeper/selection_copy.h"
#include "platform/wayland/clipboard_keeper/selection_link.h"

// Makes a source of the kept types the selection and writes the data of every paste. Returns
// true once another client has taken the selection (or the seat went) and the pastes under way
// have ended; false when the connection broke.
bool ServeSelection(SelectionLink& link, const std::vector<KeptType>& kept);
