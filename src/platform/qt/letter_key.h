#pragma once
// Which letter key of the keyboard a key event is, for the window's Ctrl+letter commands.
#include <QKeyEvent>
#include <optional>

#include "platform/controls.h"

// The letter the event's key gives where it gives a Latin one (the layout's own letter, as on an
// AZERTY or Dvorak keyboard); where the layout gives another script (Cyrillic, Greek...), the
// letter printed at that key's place on a US keyboard, so that Ctrl+Z still undoes. Nothing for
// any other key.
std::optional<TKeyCode> LetterKeyOf(const QKeyEvent& event);
