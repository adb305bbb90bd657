// A copy outlives the program: after Yes the picture is still on the clipboard, byte for
// byte, served by a small process of ours until another program takes the clipboard.
#include <dirent.h>
#include <unistd.h>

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
// test whose one argument is the display's name.
std::vector<pid_t> KeepersOf(const std::string& display) {
  const std::string keeper = std::string(LUMI_E2E_KEEPER);
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (const dirent* entry = readdir(proc)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    char exe[4096];
    const ssize_t n = readlink(("/proc/" + pid + "/exe").c_str(), exe, sizeof exe - 1);
    if (n <= 0 || std::string(exe, static_cast<std::size_t>(n)) != keeper) continue;
    std::ifstream cmdline("/proc/" + pid + "/cmdline", std::ios::binary);
    const std::string args((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    if (args == keeper + '\0' + display + '\0') found.push_back(static_cast<pid_t>(std::stoi(pid)));
  }
  closedir(proc);
  return found;
}

class ClipboardKeeper : public BareServerTest {
 protected:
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
  ASSERT_GT(bmp->size(), 1024u * 1024u);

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
