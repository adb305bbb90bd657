#pragma once
#include <string>

class QWidget;

// The application's error box: message under caption, an OK button; modal, it returns once the
// box is closed. Inside window when there is one; with none (a failure before the window was
// made), a window of its own.
void ShowErrorBox(QWidget* window, const std::string& message, const std::string& caption);
