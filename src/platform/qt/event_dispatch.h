#pragma once
#include <functional>

// Every event enters the form through here: a failure raised by a handler is shown in
// the application's error box (its message under the caption "Lumiscribe", an OK
// button) and the program goes on.
void RunHandler(const std::function<void()>& handler);
