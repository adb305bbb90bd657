#pragma once
// Which of Qt's platform plugins are installed, asked before the application object exists.

// Qt's Wayland platform (Debian: qt6-wayland) is among the plugins Qt would load.
bool QtWaylandPlatformInstalled();
