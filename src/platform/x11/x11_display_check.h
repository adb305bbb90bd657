#pragma once
#include <string>

// Whether the X display the program would use can be reached; on false, why not.
bool X11DisplayReachable(std::string& why);
