// A copy outlives the program: after Yes the picture is still on the clipboard, byte for
// byte, served by a small process of ours until another program takes the clipboard.
#include <fstream>
#include <iterator>

#include "harness/clipboard.h"
#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"
// Xlib after the tests' headers: its macros (None, Bool ...) would break GoogleTest's.
#include <X11/keysym.h>

namespace e2e {
namespace {

// The keepers that serve the display: processes running the keeper beside the program under
// test whose one argument is the display's name, in our own mount namespace (a Wayland test's
// session has a display of the same name in a namespace of its own).
std::vector<pid_t> KeepersOf(const std::string& display) {
  const std::string keeper = std::string(LUMI_E2E_KEEPER);
  const std::string ours = LinkTarget("/proc/self/ns/mnt");
  return ProcessesRunning(keeper, [&](const std::string& proc_dir) {
    if (LinkTarget(proc_dir + "/ns/mnt") != ours) return false;
    std::ifstream cmdline(proc_dir + "/cmdline", std::ios::binary);
    const std::string args((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    return args == keeper + '\0' + display + '\0';
  });
}

class ClipboardKeeper : public E2ETest {
 protected:
  void SetUp() override {
    // The BMP of this screen, about 33 MB, is larger than the largest request the server takes
    // (16 MiB): it goes over in increments.
    ServerOptions o;
    o.width = 3840;
    o.height = 2160;
    ASSERT_NO_FATAL_FAILURE(Start(o));
  }
  // Quit button, then Yes; waits until the process has ended.
  void CloseWithYes() {
    const Image before = x->Capture();
    ClickPanel(kQuitButton);
    ASSERT_TRUE(WaitBoxWithFocus(before)) << "no closing question";
    x->Tap(XK_Return);
    ASSERT_TRUE(program->Process().WaitExit(10000ms)) << "Yes did not end the program";
    EXPECT_EQ(program->Process().ExitStatus(), 0);
  }
  std::optional<std::string> Target(const std::string& target) {
    return ReadClipboardTarget(session->DisplayName(), dir.Path(), target);
  }
};

TEST_F(ClipboardKeeper, PictureIsPastedByteForByteAfterTheProgramEndedUntilAnotherProgramCopies) {
  CoreModel model(FixtureImage(1, W(), H()));
  Stroke(Line({100, 150}, {500, 260}, 10), 1, &model);
  ClickPanel(kCopyButton);
  ASSERT_TRUE(ClipboardBecomes(model.Picture())) << "copy";
  // The BMP of the whole screen is larger than one request: it goes over in increments.
  const std::optional<std::string> png = Target("image/png"), bmp = Target("image/bmp");
  ASSERT_TRUE(png && bmp);
  ASSERT_GT(bmp->size(), 16u * 1024u * 1024u);

  ASSERT_NO_FATAL_FAILURE(CloseWithYes());
  // Compared as a whole, but not printed: a megabyte of bytes would bury the message.
  for (const auto& [target, before] : {std::pair{"image/png", *png}, std::pair{"image/bmp", *bmp}}) {
    const std::optional<std::string> after = Target(target);
    EXPECT_TRUE(after == before) << target << " pasted after the end differs: " << (after ? after->size() : 0)
                                 << " bytes instead of " << before.size();
  }
  EXPECT_TRUE(ClipboardBecomes(model.Picture())) << "the picture pasted after the end";
  const std::string display = session->DisplayName();
  ASSERT_EQ(KeepersOf(display).size(), 1u);

  // Another program copies: the keeper leaves within a second, and the clipboard is the other's.
  auto other = OfferClipboardText(display, dir, "other", "text of another program");
  EXPECT_TRUE(WaitUntil([&] { return KeepersOf(display).empty(); }, 1000ms)) << "the keeper is still there";
  EXPECT_EQ(ReadClipboardText(display, dir.Path()).value_or("(none)"), "text of another program");
}

TEST_F(ClipboardKeeper, NothingCopiedLeavesNoKeeper) {
  ASSERT_NO_FATAL_FAILURE(CloseWithYes());
  // The keeper would have started before the program ended.
  EXPECT_TRUE(KeepersOf(session->DisplayName()).empty());
  EXPECT_FALSE(Target("TARGETS").has_value()) << "the clipboard has an owner";
}

}  // namespace
}  // namespace e2e
