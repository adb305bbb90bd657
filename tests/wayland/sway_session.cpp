/*
 * Builds a throwaway sway desktop for a test and drives it from the test's own process. Start
 * brings the parts up in dependency order: a holder process that owns the mount and network
 * namespaces, sway, the input program, access to XWayland, then the session bus, PipeWire and the
 * portal. Commands enter the holder's namespaces through nsenter, and results come back as exit
 * statuses or as files in the test's folder, which is bound to the same path on both sides. The
 * socket paths and the holder's pid found by Start are what later calls rely on, so Start must
 * have succeeded before them.
 */
#include "sway_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "platform/wayland/screencopy_capture.h"
#include "screen_picture.h"
#include "support/wait.h"

namespace {

using namespace std::chrono_literals;

// Inside the namespaces: the folders named as arguments are kept (bound aside, then back over
// the fresh /tmp), the loopback interface comes up, and the holder then waits to be killed.
const char* const kHolderScript = R"(set -e
mount --make-rprivate /
mount -t tmpfs tmpfs /mnt
i=0
for d in "$@"; do mkdir -p /mnt/$i; mount --bind "$d" /mnt/$i; i=$((i+1)); done
mount -t tmpfs -o mode=1777 tmpfs /tmp
i=0
for d in "$@"; do mkdir -p "$d"; mount --bind /mnt/$i "$d"; i=$((i+1)); done
mkdir -p /tmp/.X11-unix && chmod 1777 /tmp/.X11-unix
ip link set lo up
touch "$1/holder-ready"
exec sleep infinity
)";

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// The kernel lists a thread's children as pids separated by spaces; reading one word takes the
// first. The result is empty when the process is gone or has no child.
std::string FirstChildOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::string child;
  in >> child;
  return child;
}

const char* const kTools[] = {"sway",    "Xwayland", "grim",    "xhost",       "xdotool",  "swaymsg",
                              "foot",    "xterm",    "wl-paste", "dbus-daemon", "pipewire", "setpriv",
                              "nsenter", "unshare",  "dbus-send"};
// Start picks these by index: the front end is 0, the wlr back end 1, the GTK one 2. Keep the
// order.
const char* const kPortals[] = {"/usr/libexec/xdg-desktop-portal", "/usr/libexec/xdg-desktop-portal-wlr",
                                "/usr/libexec/xdg-desktop-portal-gtk"};

// The name goes into the shell command unquoted, so it must be a plain word like those in kTools.
bool OnPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The first node under node, depth first, for which pick holds.
template <class Pick>
std::optional<QJsonObject> FindNode(const QJsonObject& node, Pick& pick) {
  if (pick(node)) return node;
  // A missing key reads as an empty array, so a leaf ends the recursion by itself.
  for (const char* children : {"nodes", "floating_nodes"})
    for (const QJsonValue& child : node.value(children).toArray())
      if (auto found = FindNode(child.toObject(), pick)) return found;
  return std::nullopt;
}

// A window's app_id (native) or class (X11); "" for a node that is no window.
std::string WindowName(const QJsonObject& node) {
  // An X11 window has a null app_id rather than a string, which sends it on to its class.
  const QJsonValue app_id = node.value("app_id");
  if (app_id.isString()) return app_id.toString().toStdString();
  return node.value("window_properties").toObject().value("class").toString().toStdString();
}

}  // namespace

SwaySession::SwaySession() = default;

SwaySession::~SwaySession() {
  // What talks to sway goes first, while sway still runs. The services are then popped from the
  // back, so sway, the first started, ends last of them, and the holder, whose namespaces they
  // live in, ends after them all.
  screencopy_.reset();
  input_.Stop();
  while (!services_.empty()) services_.pop_back();
  // unshare waits out SIGTERM for its child; the holder's own end lets it go at once.
  if (!holder_pid_.empty()) kill(std::stoi(holder_pid_), SIGTERM);
  holder_.reset();
}

std::vector<std::string> SwaySession::InNamespace(const std::vector<std::string>& argv, bool as_nobody,
                                                  const std::vector<std::string>& env) const {
  std::vector<std::string> all = {"nsenter", "-t", holder_pid_, "-m", "-n", "--"};
  // Root is given up only after nsenter, since joining the namespaces needs it.
  if (as_nobody) all.insert(all.end(), {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
  all.insert(all.end(), {"env", "-i", "PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin", "HOME=/tmp"});
  // Later assignments win in env, so the caller's values may replace the PATH and HOME above.
  all.insert(all.end(), env.begin(), env.end());
  all.insert(all.end(), argv.begin(), argv.end());
  return all;
}

std::vector<std::string> SwaySession::ClientEnvironment() const {
  // This must be the socket's full path: it lies in nobody's runtime folder, while XDG_RUNTIME_DIR
  // names root's, where a bare name would be looked up.
  return {"WAYLAND_DISPLAY=" + wayland_socket_,
          "XDG_RUNTIME_DIR=" + File("rt-root"),
          "DISPLAY=:0",
          "DBUS_SESSION_BUS_ADDRESS=unix:path=" + File("rt-root/bus"),
          "XDG_SESSION_TYPE=wayland",
          "XDG_CURRENT_DESKTOP=sway",
          "LANG=C.UTF-8",
          "SWAYSOCK=" + sway_socket_};
}

std::unique_ptr<ChildProcess> SwaySession::Run(const std::vector<std::string>& argv, const std::string& log) {
  return std::make_unique<ChildProcess>(InNamespace(argv, false, ClientEnvironment()), Environment{}, log);
}

int SwaySession::RunToEnd(const std::vector<std::string>& argv, int timeout_ms) {
  auto process = Run(argv, File("last-command.log"));
  // A timeout and an absent exit status both give -1, so a comparison with 0 covers every failure.
  if (!process->WaitExit(std::chrono::milliseconds(timeout_ms))) return -1;
  return process->ExitStatus().value_or(-1);
}

bool SwaySession::Grim(const std::string& name) { return RunToEnd({"grim", File(name)}) == 0; }

QImage SwaySession::GrimPicture(const std::string& name) {
  // Stopping here keeps an older file of the same name from passing for a new picture.
  if (!Grim(name)) return QImage();
  return QImage(QString::fromStdString(File(name))).convertToFormat(QImage::Format_RGB32);
}

QImage SwaySession::Screen() {
  // The connection is made at the first call and kept for later ones. The full socket path lets
  // this process reach sway from outside the namespaces.
  if (!screencopy_) screencopy_ = std::make_unique<ScreencopyCapture>(wayland_socket_);
  TBitmap shot(kWidth, kHeight);
  try {
    screencopy_->Capture(shot);
  } catch (const std::runtime_error& error) {
    ADD_FAILURE() << "no copy of the output: " << error.what();
    return QImage();
  }
  return ToPicture(shot);
}

bool SwaySession::StartInput() {
  const bool up = input_.Start(File("input-commands"), File("input-answers"),
                               [&](const std::string& commands, const std::string& answers) {
                                 return Run({LUMI_WAYLAND_INPUT, commands, answers}, File("input.log"));
                               });
  // The compositor draws a cursor as soon as there is a pointer: in the output's corner, it
  // covers least.
  return up && PointerMove(pointer_.x(), pointer_.y());
}

bool SwaySession::PointerMove(int x, int y) {
  if (!input_.PointerMove(x, y)) return false;
  // Updated only once the move was taken, so Pointer() and CursorArea() keep the last position
  // known to be real.
  pointer_ = QPoint(x, y);
  return true;
}

bool SwaySession::PointerPress(int button) { return input_.PointerPress(button); }

bool SwaySession::PointerRelease(int button) { return input_.PointerRelease(button); }

bool SwaySession::Click(int x, int y, int button) { return PointerMove(x, y) && input_.ButtonClick(button); }

bool SwaySession::Key(const std::string& name, bool down) { return input_.Key(name, down); }

template <class Pick>
std::optional<QJsonObject> SwaySession::FindWindow(Pick&& pick) {
  // The shell is there for the redirection; the file it writes is then read from this side.
  if (RunToEnd({"sh", "-c", "swaymsg -t get_tree > " + File("tree.json")}) != 0) return std::nullopt;
  const QJsonDocument tree = QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(File("tree.json"))));
  return FindNode(tree.object(), pick);
}

// Focus may rest on a node that is no window, such as an empty workspace; WindowName then gives ""
// as well.
std::string SwaySession::FocusedWindow() {
  const auto focused = FindWindow([](const QJsonObject& node) { return node.value("focused").toBool(); });
  return focused ? WindowName(*focused) : "";
}

QRect SwaySession::WindowRect(const std::string& name) {
  // The name must not be empty: the tree's root has none and would match first.
  const auto window = FindWindow([&](const QJsonObject& node) { return WindowName(node) == name; });
  if (!window) return QRect();
  const QJsonObject rect = window->value("rect").toObject();
  return QRect(rect.value("x").toInt(), rect.value("y").toInt(), rect.value("width").toInt(),
               rect.value("height").toInt());
}

std::string SwaySession::Start(const std::string& config) {
  {
    ChildProcess probe({"unshare", "-mn", "true"}, {}, File("unshare-probe.log"));
    if (!probe.WaitExit(10s) || probe.ExitStatus() != 0)
      return "this machine lets no test make mount and network namespaces (unshare -mn): " + probe.Log();
  }
  for (const char* tool : kTools)
    if (!OnPath(tool)) ADD_FAILURE() << tool << " is missing: scripts/install-deps.sh --tests installs it";
  for (const char* portal : kPortals)
    if (!Exists(portal)) ADD_FAILURE() << portal << " is missing: scripts/install-deps.sh --tests installs it";
  // Every missing tool has been reported by now. The empty string keeps this a failure, not a
  // reason to skip.
  if (::testing::Test::HasFailure()) return "";

  // nobody (sway, XWayland) reaches its runtime folder and the configuration through ours.
  chmod(dir_.Path().c_str(), 0711);
  std::filesystem::create_directory(File("rt-nobody"));
  std::filesystem::create_directory(File("rt-root"));
  chmod(File("rt-root").c_str(), 0700);
  if (chown(File("rt-nobody").c_str(), 65534, 65534) != 0) ADD_FAILURE() << "cannot give nobody its runtime folder";
  chmod(File("rt-nobody").c_str(), 0700);
  // The temporary stream closes at the end of the statement, so the file is complete before sway
  // reads it. The output's size must agree with kWidth and kHeight.
  std::ofstream(File("sway.conf")) << "xwayland enable\n"
                                      "output HEADLESS-1 mode 1280x800 position 0 0 bg #336699 solid_color\n"
                                      "default_border none\n"
                                   << config;
  chmod(File("sway.conf").c_str(), 0644);

  // The build, with the program, stays in sight when it lies under /tmp.
  const std::string binary_dir = LUMI_WAYLAND_BUILD_DIR;
  // After bash -c, "holder" becomes $0, so the test's folder is $1, where the script leaves its
  // ready mark, and the build folder is $2.
  holder_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"unshare", "-mn", "--kill-child", "bash", "-c", kHolderScript, "holder", dir_.Path(),
                               binary_dir},
      Environment{}, File("holder.log"));
  // The wait also ends early when the holder dies, hence the second look at Running().
  if (!WaitUntil([&] { return Exists(File("holder-ready")) || !holder_->Running(); }, 10s) || !holder_->Running()) {
    ADD_FAILURE() << "the namespace holder did not come up: " << holder_->Log();
    return "";
  }
  // With --kill-child, unshare forks, so the shell is its child. The shell's exec of sleep keeps
  // the pid, which stays valid for nsenter.
  holder_pid_ = FirstChildOf(holder_->Pid());

  services_.push_back(std::make_unique<ChildProcess>(
      InNamespace({"sway", "-c", File("sway.conf")}, true,
                  {"XDG_RUNTIME_DIR=" + File("rt-nobody"), "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1",
                   "WLR_RENDERER=pixman"}),
      Environment{}, File("sway.log")));
  ChildProcess& sway = *services_.back();
  const bool sway_up = WaitUntil(
      [&] {
        if (!sway.Running()) return true;
        for (const auto& entry : std::filesystem::directory_iterator(File("rt-nobody"))) {
          const std::string name = entry.path().filename().string();
          // The prefix test takes "wayland-1" and passes over its lock file "wayland-1.lock".
          if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos) wayland_socket_ = entry.path();
          if (name.rfind("sway-ipc.", 0) == 0) sway_socket_ = entry.path();
        }
        return !wayland_socket_.empty() && !sway_socket_.empty();
      },
      15s);
  if (!sway_up || !sway.Running()) {
    ADD_FAILURE() << "sway did not come up:\n" << sway.Log();
    return "";
  }
  // Needs both sockets found above, because the input program gets them through ClientEnvironment.
  if (!StartInput()) return "";
  // XWayland starts with its first client and runs as nobody: root's clients need leave.
  const bool xhost = WaitUntil(
      [&] {
        // Run as nobody, the user XWayland runs as, which may change its access list. Each try is
        // a new process, given up after 10 s if it hangs.
        ChildProcess x(InNamespace({"xhost", "+si:localuser:root"}, true, {"DISPLAY=:0"}), {}, File("xhost.log"));
        return x.WaitExit(10s) && x.ExitStatus() == 0;
      },
      20s, 100ms);
  if (!xhost) {
    ADD_FAILURE() << "XWayland let no client in:\n" << ReadFile(File("xhost.log")) << sway.Log();
    return "";
  }

  // Without forking, the daemon stays our direct child, and the destructor can stop it.
  services_.push_back(Run({"dbus-daemon", "--session", "--address=unix:path=" + File("rt-root/bus"), "--nofork",
                           "--nopidfile"},
                          File("dbus.log")));
  if (!WaitUntil([&] { return Exists(File("rt-root/bus")); }, 10s)) {
    ADD_FAILURE() << "no session bus:\n" << services_.back()->Log();
    return "";
  }
  // Services the bus starts on demand get their environment from the bus, not from Run, so they
  // would not find the display otherwise.
  if (RunToEnd({"dbus-update-activation-environment", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE",
                "DISPLAY", "XDG_RUNTIME_DIR"}) != 0)
    ADD_FAILURE() << "the bus's activation environment was not set";
  // The wlr portal ends at start without PipeWire; the front end offers Screenshot only with an
  // Access back end, which the GTK one is.
  services_.push_back(Run({"pipewire"}, File("pipewire.log")));
  if (!WaitUntil([&] { return Exists(File("rt-root/pipewire-0")); }, 10s)) {
    ADD_FAILURE() << "PipeWire did not come up:\n" << services_.back()->Log();
    return "";
  }
  // Both back ends are started before the front end that uses them.
  services_.push_back(Run({kPortals[1]}, File("portal-wlr.log")));
  services_.push_back(Run({kPortals[2]}, File("portal-gtk.log")));
  services_.push_back(Run({kPortals[0], "-r"}, File("portal.log")));
  const bool portal = WaitUntil(
      [&] {
        // GetNameOwner fails while nobody owns the name and, unlike a call to the portal itself,
        // does not make the bus start it.
        return RunToEnd({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus.GetNameOwner", "string:org.freedesktop.portal.Desktop"}) == 0;
      },
      15s, 50ms);
  if (!portal) ADD_FAILURE() << "the portal did not come up:\n" << ReadFile(File("portal.log"));
  return "";
}
