#pragma once
#include <string>

// The application's error box: message under caption, an OK button. Modal; returns once the
// box is closed.
void ShowErrorBox(const std::string& message, const std::string& caption);
