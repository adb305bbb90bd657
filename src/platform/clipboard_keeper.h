#pragma once
// What the clipboard keepers share (the small processes, one for X11 and one for Wayland, that
// serve a copied picture after the program has ended): the types they keep, and how they leave
// the program's session behind.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

// The types worth keeping: PNG holds the exact pixels and every program reads it; BMP and Qt's
// own name for an image are what the others ask for. The other encodings the program offers
// would each cost seconds and megabytes to make for a large screen.
inline constexpr const char* kKeptClipboardTypes[] = {"image/png", "image/bmp", "application/x-qt-image"};

// Out of the terminal's session and its signals, with nothing open on the caller's files. A
// reader that goes away mid-transfer must not end the keeper: SIGPIPE is ignored.
inline void DetachKeeperProcess() {
  setsid();
  signal(SIGHUP, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  if (chdir("/") != 0) _exit(1);
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
    if (null > 2) close(null);
  }
}
