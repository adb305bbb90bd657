// A copied picture outlives its owner in a Wayland session, on a headless sway of the test's own:
// the Wayland keeper takes the selection over from a native client and serves it byte for byte
// until another client copies; the program on its overlay leaves its copy to that keeper, and on
// XWayland to its X11 keeper, whose picture XWayland hands on to native clients. Where there is
// nothing to keep, nothing stays running.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "screen_picture.h"
#include "support/wait.h"
#include "sway_desktop.h"
#include "sway_session.h"

namespace {

using namespace std::chrono_literals;

// A picture whose PNG is not trivially small: every pixel differs from its neighbours.
QByteArray NoisyPng() {
  QImage image(320, 200, QImage::Format_RGB32);
  std::uint32_t state = 12345;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      state = state * 1664525u + 1013904223u;
      image.setPixel(x, y, state >> 8);
    }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// What a native client of the session pastes of `type`; nothing when the paste failed (no
// selection, or none of that type). ms: how long the paste took, the client's start included.
std::optional<std::string> Paste(SwaySession& sway, const std::string& type, double* ms = nullptr) {
  const std::string file = sway.File("pasted");
  const auto start = std::chrono::steady_clock::now();
  const int status = sway.RunToEnd({"sh", "-c", "exec wl-paste --no-newline -t '" + type + "' > " + file});
  if (ms) *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (status != 0) return std::nullopt;
  return ReadFile(file);
}

// Another client copies a text, and keeps serving it in the background.
void CopyText(SwaySession& sway, const std::string& text) { ASSERT_EQ(sway.RunToEnd({"wl-copy", text}), 0); }

void ExpectWlClipboard() {
  ASSERT_EQ(std::system("command -v wl-copy >/dev/null && command -v wl-paste >/dev/null"), 0)
      << "wl-clipboard is missing: scripts/install-deps.sh --tests installs it";
}

// The mount namespace of a running process, as /proc names it: the session's, for a process of it.
std::string MountNamespace(pid_t pid) { return LinkTarget("/proc/" + std::to_string(pid) + "/ns/mnt"); }

// The processes running `keeper` in the mount namespace named.
std::vector<pid_t> KeepersIn(const std::string& keeper, const std::string& mount_namespace) {
  return ProcessesRunning(
      keeper, [&](const std::string& proc_dir) { return LinkTarget(proc_dir + "/ns/mnt") == mount_namespace; });
}

class ClipboardKeeperOnSway : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string skip = sway.Start("");
    ASSERT_FALSE(HasFailure());
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_NO_FATAL_FAILURE(ExpectWlClipboard());
    const auto printenv = sway.Run({"printenv", "WAYLAND_DISPLAY"}, sway.File("socket.txt"));
    ASSERT_TRUE(printenv->WaitExit(10s));
    socket = ReadFile(sway.File("socket.txt"));
    socket.erase(socket.find_last_not_of("\n") + 1);
  }

  std::unique_ptr<ChildProcess> StartKeeper() {
    return sway.Run({LUMI_WAYLAND_KEEPER, socket}, sway.File("keeper.log"));
  }

  SwaySession sway;
  std::string socket;  // the compositor's socket, an absolute path
};

TEST_F(ClipboardKeeperOnSway, KeeperServesThePngByteForByteUntilAnotherClientCopies) {
  const QByteArray png = NoisyPng();
  {
    QFile file(QString::fromStdString(sway.File("picture.png")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(png) == png.size());
  }
  // The picture's owner serves it until another client takes the selection.
  auto owner = sway.Run({"sh", "-c", "exec wl-copy --foreground -t image/png < " + sway.File("picture.png")},
                        sway.File("owner.log"));
  ASSERT_TRUE(WaitUntil([&] { return Paste(sway, "image/png").has_value(); }, 5s)) << owner->Log();

  auto keeper = StartKeeper();
  ASSERT_TRUE(owner->WaitExit(5s)) << "the keeper never took the selection from its owner\n" << keeper->Log();
  ASSERT_TRUE(keeper->Running()) << "the keeper ended while it held the selection";
  double ms = 0;
  const std::optional<std::string> pasted = Paste(sway, "image/png", &ms);
  ASSERT_TRUE(pasted.has_value()) << "nothing pasted from the keeper";
  // Compared as a whole, but not printed: the bytes would bury the message.
  EXPECT_TRUE(*pasted == png.toStdString()) << pasted->size() << " bytes pasted instead of " << png.size();
  std::cout << "wl-paste of a " << png.size() << "-byte PNG from the keeper: " << ms << " ms\n";

  CopyText(sway, "text of another client");
  EXPECT_TRUE(keeper->WaitExit(2s)) << "the keeper is still there after another client copied";
  EXPECT_EQ(keeper->ExitStatus(), 0);
  EXPECT_EQ(Paste(sway, "text/plain").value_or("(none)"), "text of another client");
}

TEST_F(ClipboardKeeperOnSway, KeeperLeavesAtOnceWhenThereIsNoPictureToKeep) {
  // An empty clipboard, then one with a text only: the keeper keeps pictures alone.
  for (const bool text : {false, true}) {
    if (text) {
      ASSERT_NO_FATAL_FAILURE(CopyText(sway, "a text"));
    }
    auto keeper = StartKeeper();
    EXPECT_TRUE(keeper->WaitExit(5s)) << (text ? "a text" : "an empty clipboard") << " kept the keeper running";
    EXPECT_EQ(keeper->ExitStatus(), 0) << keeper->Log();
    if (text) {
      EXPECT_EQ(Paste(sway, "text/plain").value_or("(none)"), "a text") << "the keeper took the text's selection";
    }
  }
}

// After the program ended: the same bytes pasted from `keeper`, byte for byte (the times for the
// log), one keeper in the session, and it goes when a native client copies.
void ExpectKeptUntilAnotherCopy(SwaySession& sway, const std::map<std::string, std::string>& before,
                                const std::string& keeper, const std::string& session, const char* source) {
  for (const auto& [type, bytes] : before) {
    double ms = 0;
    const std::optional<std::string> after = Paste(sway, type, &ms);
    // Compared as a whole, but not printed: a megabyte of bytes would bury the message.
    EXPECT_TRUE(after == bytes) << type << " pasted after the end differs: " << (after ? after->size() : 0)
                                << " bytes instead of " << bytes.size();
    std::cout << source << ": " << type << " (" << bytes.size() << " bytes) " << ms << " ms\n";
  }
  EXPECT_EQ(KeepersIn(keeper, session).size(), 1u);
  CopyText(sway, "text of a native client");
  EXPECT_TRUE(WaitUntil([&] { return KeepersIn(keeper, session).empty(); }, 2s)) << "the keeper is still there";
  EXPECT_EQ(Paste(sway, "text/plain").value_or("(none)"), "text of a native client");
}

// The picture's types as a native client pastes them from the running program.
std::map<std::string, std::string> PastedPicture(SwaySession& sway, const char* source) {
  std::map<std::string, std::string> pasted;
  for (const char* type : {"image/png", "image/bmp"}) {
    double ms = 0;
    std::optional<std::string> bytes;
    EXPECT_TRUE(WaitUntil([&] { return (bytes = Paste(sway, type, &ms)).has_value(); }, 5s))
        << type << ": " << ReadFile(sway.File("last-command.log"));
    if (!bytes) continue;
    std::cout << source << ": " << type << " (" << bytes->size() << " bytes) " << ms << " ms\n";
    pasted[type] = *bytes;
  }
  return pasted;
}

// The program natively on sway, its main window an overlay layer surface: it copies with the
// copy button and ends with the quit button and Yes in its own window.
class ClipboardOnTheOverlay : public SwayDesktop {
 protected:
  void SetUp() override {
    SwayDesktop::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(ExpectWlClipboard());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
  }

  void CloseWithYes() {
    ASSERT_TRUE(sway.Click(kQuitButton.x(), kQuitButton.y()));
    // The question takes the keyboard as it shows, and Return answers Yes.
    ASSERT_TRUE(WaitUntil([&] { return sway.KeyTap("Return") && program->WaitExit(200ms); }, 10s))
        << "Yes did not end the program\n" << program->Log();
    EXPECT_EQ(program->ExitStatus(), 0);
  }
};

TEST_F(ClipboardOnTheOverlay, CopiedPictureIsPastedByteForByteWhileAndAfterTheProgramRuns) {
  const std::string session = MountNamespace(program->Pid());
  ASSERT_FALSE(session.empty());
  ASSERT_TRUE(sway.Click(kCopyButton.x(), kCopyButton.y()));
  const std::map<std::string, std::string> before = PastedPicture(sway, "from the program");
  ASSERT_EQ(before.size(), 2u);
  // The frozen picture, the desktop as it was, pixel for pixel in both encodings.
  for (const auto& [type, bytes] : before) {
    const QImage copied = QImage::fromData(QByteArray::fromStdString(bytes)).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Differences(copied, desktop, {sway.CursorArea()}), "") << type;
  }

  ASSERT_NO_FATAL_FAILURE(CloseWithYes());
  ExpectKeptUntilAnotherCopy(sway, before, LUMI_WAYLAND_KEEPER, session, "from the keeper");
}

TEST_F(ClipboardOnTheOverlay, CopyAskedFromAnotherProcessAfterAnotherClientCopiedTakesTheClipboard) {
  // No input of ours since the other client's copy: a compositor refuses a selection set with
  // the serial of an older input event.
  CopyText(sway, "text of another client");
  ASSERT_TRUE(Tell("--copy")) << program->Log();
  const std::map<std::string, std::string> pasted = PastedPicture(sway, "from the program");
  ASSERT_EQ(pasted.size(), 2u) << "the other client's text stayed on the clipboard";
  for (const auto& [type, bytes] : pasted) {
    const QImage copied = QImage::fromData(QByteArray::fromStdString(bytes)).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(Differences(copied, desktop, {sway.CursorArea()}), "") << type;
  }
}

TEST_F(ClipboardOnTheOverlay, NothingCopiedLeavesNoKeeper) {
  const std::string session = MountNamespace(program->Pid());
  ASSERT_NO_FATAL_FAILURE(CloseWithYes());
  // The keeper would have started before the program ended.
  EXPECT_TRUE(KeepersIn(LUMI_WAYLAND_KEEPER, session).empty());
  EXPECT_FALSE(Paste(sway, "image/png").has_value()) << "a picture is on the clipboard";
}

// The program on XWayland (the route where the compositor has no layer shell; here asked for by
// naming the X11 platform). It ends through its closing question: the quit action asks, and
// Return answers Yes.
class ProgramOnXWayland : public ClipboardKeeperOnSway {
 protected:
  void SetUp() override {
    ClipboardKeeperOnSway::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    program = sway.Run({"env", "QT_QPA_PLATFORM=xcb", LUMI_WAYLAND_PROGRAM}, sway.File("program.log"));
    // Up once it has the session bus's name (an action sent before would start a program itself).
    ASSERT_TRUE(WaitUntil(
        [&] {
          return sway.RunToEnd({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.GetNameOwner",
                                "string:org.lumiscribe.Lumiscribe"}) == 0;
        },
        15s, 50ms))
        << "the program never took its name on the session bus\n"
        << program->Log();
    session = MountNamespace(program->Pid());
    ASSERT_FALSE(session.empty());
    // sway hands an X client's copy on to the native clients only while an X window has the
    // focus, as it has when the copy button is clicked.
    ASSERT_TRUE(WaitUntil(
        [&] {
          return sway.RunToEnd({"swaymsg", "[class=\"Lumiscribe\"] focus"}) == 0 && sway.FocusedWindow() == "Lumiscribe";
        },
        10s, 50ms))
        << "the program's window never took the focus";
  }

  void CloseWithYes() {
    ASSERT_EQ(sway.RunToEnd({LUMI_WAYLAND_PROGRAM, "--quit"}), 0) << program->Log();
    ASSERT_TRUE(WaitUntil([&] { return sway.KeyTap("Return") && program->WaitExit(200ms); }, 10s))
        << "Yes did not end the program\n" << program->Log();
    EXPECT_EQ(program->ExitStatus(), 0);
  }

  std::unique_ptr<ChildProcess> program;
  std::string session;
};

TEST_F(ProgramOnXWayland, CopiedPictureIsPastedByNativeClientsAfterTheProgramEnded) {
  ASSERT_EQ(sway.RunToEnd({LUMI_WAYLAND_PROGRAM, "--copy"}), 0);
  const std::map<std::string, std::string> before = PastedPicture(sway, "from the program through XWayland");
  ASSERT_EQ(before.size(), 2u);
  const QImage picture = QImage::fromData(QByteArray::fromStdString(before.at("image/png")), "PNG");
  EXPECT_EQ(picture.size(), QSize(SwaySession::kWidth, SwaySession::kHeight)) << "the screen's picture";

  ASSERT_NO_FATAL_FAILURE(CloseWithYes());
  ExpectKeptUntilAnotherCopy(sway, before, LUMI_WAYLAND_X11_KEEPER, session, "from the keeper through XWayland");
}

TEST_F(ProgramOnXWayland, NothingCopiedLeavesNoKeeper) {
  ASSERT_NO_FATAL_FAILURE(CloseWithYes());
  EXPECT_TRUE(KeepersIn(LUMI_WAYLAND_X11_KEEPER, session).empty());
  EXPECT_FALSE(Paste(sway, "image/png").has_value()) << "a picture is on the clipboard";
}

}  // namespace
