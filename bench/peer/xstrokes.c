/* The X side of the peer benchmark: starts a program and times its first frame, draws
 * scripted strokes with XTest, and times how soon the first ink shows.
 *
 *   xstrokes launch pixels|map X Y W H TIMEOUT_MS LOG -- PROGRAM [ARGS...]
 *       Starts PROGRAM (its output to LOG) and waits until a top-level window of at least
 *       half the screen's width and height maps and,
 *       with "pixels", until the root window's pixels in the rectangle change. Prints
 *       "pid=P mapped_ms=M visible_ms=V" (V is -1 with "map").
 *   xstrokes first-ink X Y TIMEOUT_MS
 *       Presses button 1 at (X, Y), moves right in small steps and prints "ink_ms=T", the
 *       time from the press until the pixels around the path change; then releases.
 *   xstrokes strokes COUNT MOVES PACE_US LEFT TOP RIGHT BOTTOM
 *       COUNT strokes of MOVES pointer moves each (button 1 held), one move every PACE_US
 *       microseconds, inside the rectangle. Prints "moves=N seconds=S".
 *   xstrokes latency MOVES PACE_US STEP TIMEOUT_MS
 *       One held stroke of MOVES moves, STEP pixels apart along a snake path over the
 *       screen, each PACE_US microseconds after the last one's ink showed.
 *       After each move it reads the root window's pixel at the new point until it changes,
 *       and prints the move's latency in milliseconds, one a line ("-1": not within
 *       TIMEOUT_MS), then "lost=N".
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void SleepUntil(const struct timespec* t) {
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, t, NULL) != 0) {
  }
}

static void AddUs(struct timespec* t, long us) {
  t->tv_nsec += us * 1000L;
  while (t->tv_nsec >= 1000000000L) {
    t->tv_nsec -= 1000000000L;
    ++t->tv_sec;
  }
}

static int IgnoreErrors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

/* The rectangle's pixels, or NULL when it cannot be read. */
static XImage* Grab(Display* d, int x, int y, int w, int h) {
  return XGetImage(d, DefaultRootWindow(d), x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
}

static int SameImage(const XImage* a, const XImage* b) {
  if (!a || !b) return 0;
  return a->bytes_per_line == b->bytes_per_line && a->height == b->height &&
         memcmp(a->data, b->data, (size_t)a->bytes_per_line * a->height) == 0;
}

static void ClampRect(Display* d, int* x, int* y, int* w, int* h) {
  const int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
  if (*x < 0) *x = 0;
  if (*y < 0) *y = 0;
  if (*x + *w > sw) *w = sw - *x;
  if (*y + *h > sh) *h = sh - *y;
}

/* The overlay or picture window, not a tray icon or a helper window. */
static int CoversScreen(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return 0;
  return a.width * 2 >= DisplayWidth(d, DefaultScreen(d)) && a.height * 2 >= DisplayHeight(d, DefaultScreen(d));
}

static int Launch(Display* d, int argc, char** argv) {
  if (argc < 10 || strcmp(argv[8], "--") != 0) return 2;
  const int want_pixels = strcmp(argv[1], "pixels") == 0;
  int x = atoi(argv[2]), y = atoi(argv[3]), w = atoi(argv[4]), h = atoi(argv[5]);
  const double timeout = atof(argv[6]);
  const char* log = argv[7];
  ClampRect(d, &x, &y, &w, &h);

  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XImage* before = want_pixels ? Grab(d, x, y, w, h) : NULL;
  XSync(d, False);

  const double start = NowMs();
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    setsid();
    const int fd = open(log, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    execvp(argv[9], argv + 9);
    _exit(127);
  }

  double mapped = -1, visible = -1;
  while (NowMs() - start < timeout) {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && mapped < 0 && CoversScreen(d, e.xmap.window)) mapped = NowMs() - start;
    }
    if (!want_pixels && mapped >= 0) break;
    if (want_pixels) {
      XImage* now = Grab(d, x, y, w, h);
      const int changed = now && !SameImage(before, now);
      if (now) XDestroyImage(now);
      if (changed) {
        visible = NowMs() - start;
        if (mapped >= 0) break;
      }
    }
    usleep(1000);
  }
  if (before) XDestroyImage(before);
  printf("pid=%d mapped_ms=%.1f visible_ms=%.1f\n", (int)pid, mapped, visible);
  return mapped >= 0 && (!want_pixels || visible >= 0) ? 0 : 1;
}

static void Move(Display* d, int x, int y) { XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime); }
static void Button(Display* d, int down) { XTestFakeButtonEvent(d, 1, down ? True : False, CurrentTime); }

static int FirstInk(Display* d, char** argv) {
  const int px = atoi(argv[1]), py = atoi(argv[2]);
  const double timeout = atof(argv[3]);
  int x = px - 40, y = py - 40, w = 120, h = 80;
  ClampRect(d, &x, &y, &w, &h);
  Move(d, px, py);
  XSync(d, False);
  usleep(200000);
  XImage* before = Grab(d, x, y, w, h);
  const double start = NowMs();
  Button(d, 1);
  for (int i = 1; i <= 10; ++i) Move(d, px + 3 * i, py);
  XSync(d, False);
  double ink = -1;
  while (NowMs() - start < timeout) {
    XImage* now = Grab(d, x, y, w, h);
    const int changed = now && !SameImage(before, now);
    if (now) XDestroyImage(now);
    if (changed) {
      ink = NowMs() - start;
      break;
    }
    usleep(1000);
  }
  Button(d, 0);
  XSync(d, False);
  if (before) XDestroyImage(before);
  printf("ink_ms=%.1f\n", ink);
  return ink >= 0 ? 0 : 1;
}

/* Every stroke is a loop of MOVES steps around its own centre, the centres spread over
 * the rectangle, so both programs get exactly the same pointer path. */
static int Strokes(Display* d, char** argv) {
  const int count = atoi(argv[1]), moves = atoi(argv[2]);
  const long pace = atol(argv[3]);
  const int left = atoi(argv[4]), top = atoi(argv[5]), right = atoi(argv[6]), bottom = atoi(argv[7]);
  const int radius = 100;
  const int span_x = right - left - 2 * radius, span_y = bottom - top - 2 * radius;
  if (span_x <= 0 || span_y <= 0 || moves <= 0) return 2;
  struct timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  const double start = NowMs();
  long sent = 0;
  for (int s = 0; s < count; ++s) {
    const int cx = left + radius + (s * 211) % span_x, cy = top + radius + (s * 137) % span_y;
    Move(d, cx + radius, cy);
    Button(d, 1);
    XFlush(d);
    for (int i = 1; i <= moves; ++i) {
      AddUs(&next, pace);
      SleepUntil(&next);
      const double a = 2 * M_PI * i / moves;
      Move(d, cx + (int)lround(radius * cos(a)), cy + (int)lround(radius * 0.6 * sin(a * 2)));
      XFlush(d);
      ++sent;
    }
    Button(d, 0);
    XFlush(d);
  }
  XSync(d, False);
  printf("moves=%ld seconds=%.3f\n", sent, (NowMs() - start) / 1e3);
  return 0;
}

static unsigned long PixelAt(Display* d, int x, int y) {
  XImage* image = Grab(d, x, y, 1, 1);
  if (!image) return ~0UL;
  const unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel;
}

/* The snake path never comes back to a pixel it passed, so each new point's pixel still shows
 * what lay there before the stroke: the first change there is that move's ink. */
static int Latency(Display* d, char** argv) {
  const int moves = atoi(argv[1]), step = atoi(argv[3]);
  const long pace = atol(argv[2]);
  const double timeout = atof(argv[4]);
  const int width = DisplayWidth(d, DefaultScreen(d)), height = DisplayHeight(d, DefaultScreen(d));
  const int margin = 60, row_gap = 4 * step;
  if (moves <= 0 || step <= 0 || width < 3 * margin || height < 3 * margin) return 2;
  int x = margin, y = height / 3, dx = step, lost = 0;
  Move(d, x, y);
  XSync(d, False);
  usleep(300000);
  Button(d, 1);
  XSync(d, False);
  usleep(300000);  /* the press's own dot has shown */
  struct timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (int i = 0; i < moves; ++i) {
    int nx = x + dx, ny = y;
    if (nx < margin || nx > width - margin) { /* down to the next row, then back the other way */
      nx = x;
      ny = y + row_gap;
      dx = -dx;
      if (ny > height - margin) break;
    }
    const unsigned long before = PixelAt(d, nx, ny);
    AddUs(&next, pace);
    SleepUntil(&next);
    const double sent = NowMs();
    Move(d, nx, ny);
    XFlush(d);
    double shown = -1;
    while (NowMs() - sent < timeout)
      if (PixelAt(d, nx, ny) != before) {
        shown = NowMs() - sent;
        break;
      }
    if (shown < 0) ++lost;
    printf("%.3f\n", shown);
    clock_gettime(CLOCK_MONOTONIC, &next);  /* the pace counts from the move's ink */
    x = nx;
    y = ny;
  }
  Button(d, 0);
  XSync(d, False);
  printf("lost=%d\n", lost);
  return 0;
}

int main(int argc, char** argv) {
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "xstrokes: cannot open display %s\n", getenv("DISPLAY") ? getenv("DISPLAY") : "");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  int ev, er, major, minor;
  if (!XTestQueryExtension(d, &ev, &er, &major, &minor)) {
    fprintf(stderr, "xstrokes: the X server has no XTest\n");
    return 1;
  }
  int rc = 2;
  if (argc >= 2 && strcmp(argv[1], "launch") == 0)
    rc = Launch(d, argc - 1, argv + 1);
  else if (argc == 5 && strcmp(argv[1], "first-ink") == 0)
    rc = FirstInk(d, argv + 1);
  else if (argc == 9 && strcmp(argv[1], "strokes") == 0)
    rc = Strokes(d, argv + 1);
  else if (argc == 6 && strcmp(argv[1], "latency") == 0)
    rc = Latency(d, argv + 1);
  if (rc == 2) fprintf(stderr, "xstrokes: bad arguments (see the comment at the top of xstrokes.c)\n");
  XCloseDisplay(d);
  return rc;
}
