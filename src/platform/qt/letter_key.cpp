#include "platform/qt/letter_key.h"

#include <array>

namespace {

// Both X11 and Wayland report the key's place as the evdev code plus 8.
constexpr quint32 kEvdevOffset = 8;
constexpr quint32 kFirstLetterRow = 16;  // evdev KEY_Q

// The US letters of evdev codes 16 (Q) to 50 (M), row by row; 0 between the rows.
constexpr std::array<char, 35> kUsLetters = {
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', 0,   0,   0, 0,    // 16-29
    'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 0,   0,   0,   0, 0,    // 30-43
    'Z', 'X', 'C', 'V', 'B', 'N', 'M'};                                 // 44-50

std::optional<TKeyCode> UsLetterAt(quint32 scan_code) {
  if (scan_code < kEvdevOffset + kFirstLetterRow) return std::nullopt;
  const quint32 index = scan_code - kEvdevOffset - kFirstLetterRow;
  if (index >= kUsLetters.size() || kUsLetters[index] == 0) return std::nullopt;
  return static_cast<TKeyCode>(kUsLetters[index]);
}

// A letter outside ASCII: Qt gives such keys their Unicode upper case as the key code.
bool OtherScriptLetter(int key) { return key >= 0xC0 && key < Qt::Key_Escape && QChar(char32_t(key)).isLetter(); }

}  // namespace

std::optional<TKeyCode> LetterKeyOf(const QKeyEvent& event) {
  const int key = event.key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<TKeyCode>(key);
  if (OtherScriptLetter(key)) return UsLetterAt(event.nativeScanCode());
  return std::nullopt;
}
