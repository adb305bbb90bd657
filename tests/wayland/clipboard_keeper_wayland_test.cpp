// A copied picture outlives its owner in a Wayland session, on a headless sway of the test's own:
// the Wayland keeper takes the selection over from a native client and serves it byte for byte
// until another client copies. Where there is nothing to keep, nothing stays running.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "support/wait.h"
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

class ClipboardKeeperOnSway : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string skip = sway.Start("");
    ASSERT_FALSE(HasFailure());
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_EQ(std::system("command -v wl-copy >/dev/null && command -v wl-paste >/dev/null"), 0)
        << "wl-clipboard is missing: scripts/install-deps.sh --tests installs it";
    const auto printenv = sway.Run({"printenv", "WAYLAND_DISPLAY"}, sway.File("socket.txt"));
    ASSERT_TRUE(printenv->WaitExit(10s));
    socket = ReadFile(sway.File("socket.txt"));
    socket.erase(socket.find_last_not_of("\n") + 1);
  }

  // What a native client pastes of `type`; nothing when the paste failed (no selection, or not
  // of that type). ms: how long the paste took, the client's start included.
  std::optional<std::string> Paste(const std::string& type, double* ms = nullptr) {
    const std::string file = sway.File("pasted");
    const auto start = std::chrono::steady_clock::now();
    const int status = sway.RunToEnd({"sh", "-c", "exec wl-paste --no-newline -t '" + type + "' > " + file});
    if (ms) *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (status != 0) return std::nullopt;
    return ReadFile(file);
  }

  // Another client copies a text, and keeps serving it in the background.
  void CopyText(const std::string& text) { ASSERT_EQ(sway.RunToEnd({"wl-copy", text}), 0); }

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
  ASSERT_TRUE(WaitUntil([&] { return Paste("image/png").has_value(); }, 5s)) << owner->Log();

  auto keeper = StartKeeper();
  ASSERT_TRUE(owner->WaitExit(5s)) << "the keeper never took the selection from its owner\n" << keeper->Log();
  ASSERT_TRUE(keeper->Running()) << "the keeper ended while it held the selection";
  double ms = 0;
  const std::optional<std::string> pasted = Paste("image/png", &ms);
  ASSERT_TRUE(pasted.has_value()) << "nothing pasted from the keeper";
  // Compared as a whole, but not printed: the bytes would bury the message.
  EXPECT_TRUE(*pasted == png.toStdString()) << pasted->size() << " bytes pasted instead of " << png.size();
  std::cout << "wl-paste of a " << png.size() << "-byte PNG from the keeper: " << ms << " ms\n";

  CopyText("text of another client");
  EXPECT_TRUE(keeper->WaitExit(2s)) << "the keeper is still there after another client copied";
  EXPECT_EQ(keeper->ExitStatus(), 0);
  EXPECT_EQ(Paste("text/plain").value_or("(none)"), "text of another client");
}

TEST_F(ClipboardKeeperOnSway, KeeperLeavesAtOnceWhenThereIsNoPictureToKeep) {
  // An empty clipboard, then one with a text only: the keeper keeps pictures alone.
  for (const bool text : {false, true}) {
    if (text) {
      ASSERT_NO_FATAL_FAILURE(CopyText("a text"));
    }
    auto keeper = StartKeeper();
    EXPECT_TRUE(keeper->WaitExit(5s)) << (text ? "a text" : "an empty clipboard") << " kept the keeper running";
    EXPECT_EQ(keeper->ExitStatus(), 0) << keeper->Log();
    if (text) {
      EXPECT_EQ(Paste("text/plain").value_or("(none)"), "a text") << "the keeper took the text's selection";
    }
  }
}

}  // namespace
