// Another program takes the clipboard from us: right after a copy, or while a third one is
// still fetching our picture in an incremental (INCR) transfer. The program must run on and
// copy again; the clipboard holds what its last owner set; the interrupted paste gets the
// whole picture or nothing complete, never a cut-off file passed off as whole.
#include <memory>

#include "harness/clipboard.h"
#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"
#include "harness/noise_window.h"
#include "harness/selection_read.h"

namespace e2e {
namespace {

constexpr const char* kOtherText = "テキスト from another program";

class ClipboardTaken : public E2ETest {
 protected:
  ::testing::AssertionResult ClipboardBecomes(const Image& expected) {
    Difference last{-2, "nothing on the clipboard"};
    const bool ok = WaitUntil(
        [&] {
          const auto clip = ReadClipboardImage(session->DisplayName(), dir.Path());
          if (!clip) return false;
          last = Compare(*clip, expected);
          return last.count == 0;
        },
        10000ms, 100ms);
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << last.count << " pixels differ, first " << last.first.value_or("?");
  }

  // Clicks the copy button and waits until the program owns the clipboard.
  Window Copy() {
    const Window before = x->SelectionOwner("CLIPBOARD");
    ClickPanel(kCopyButton);
    Window owner = None;
    EXPECT_TRUE(WaitUntil([&] {
      owner = x->SelectionOwner("CLIPBOARD");
      return owner != None && owner != before;
    })) << "the copy button did not take the clipboard";
    return owner;
  }

  // Another program takes the clipboard with its text; waits until it owns it.
  void OtherProgramTakesClipboard(Window ours) {
    other_ = OfferClipboardText(session->DisplayName(), dir, "other", kOtherText);
    EXPECT_TRUE(WaitUntil([&] {
      const Window owner = x->SelectionOwner("CLIPBOARD");
      return owner != None && owner != ours;
    })) << "the other program did not take the clipboard: " << other_->Log();
  }

  // After losing the clipboard: the program runs, draws and copies again.
  void StillUsable(CoreModel& model, std::vector<Point> stroke) {
    EXPECT_TRUE(program->Process().Running()) << "the program ended; output:\n" << program->Process().Log();
    EXPECT_EQ(ReadClipboardText(session->DisplayName(), dir.Path()).value_or("(no text)"), kOtherText)
        << "the clipboard does not hold what its last owner set";
    Stroke(stroke, 1, &model);
    EXPECT_TRUE(ScreenBecomes(model.Picture())) << "a stroke after the clipboard was taken";
    Copy();
    EXPECT_TRUE(ClipboardBecomes(model.Picture())) << "a copy after the clipboard was taken";
  }

  std::unique_ptr<ChildProcess> other_;
};

TEST_F(ClipboardTaken, RightAfterACopyProgramMustRunOnAndCopyAgain) {
  ServerOptions o;
  o.display = 95;
  ASSERT_NO_FATAL_FAILURE(Start(o));
  CoreModel model(FixtureImage(1, W(), H()));
  Stroke(Line({100, 200}, {400, 260}, 10), 1, &model);
  const Window ours = Copy();
  OtherProgramTakesClipboard(ours);
  StillUsable(model, Line({150, 500}, {600, 450}, 10));
}

TEST_F(ClipboardTaken, DuringAnIncrementalPasteMustNotCutThePictureShortOrHang) {
  ServerOptions o;
  o.display = 99;
  // Requests of at most 4 MiB (the least the server takes): the PNG of a noisy screen of
  // this size, about 5 MB, is too large for one property and goes in chunks.
  o.width = 1920;
  o.height = 1080;
  o.server_args = {"-maxbigreqsize", "1"};
  ASSERT_NO_FATAL_FAILURE(Start(o, /*start_program=*/false));
  NoiseWindow noise(session->DisplayName(), {0, 0, W(), H()}, 7);
  ASSERT_TRUE(ScreenBecomes(noise.Picture())) << "the noise window";
  program = std::make_unique<Program>(session->DisplayName(), dir, *x);
  ASSERT_TRUE(program->WaitForMainWindow(15000ms)) << "no window of the program; output:\n" << program->Process().Log();
  x->SelectPropertyEvents(program->MainWindow());
  ASSERT_TRUE(ScreenBecomes(noise.Picture())) << "the window does not show the snapshot of the noise";

  CoreModel model(noise.Picture());
  Stroke(Line({100, 200}, {400, 260}, 10), 1, &model);
  const Window ours = Copy();
  // The whole PNG, read at once while nothing disturbs the transfer.
  std::optional<std::string> whole;
  ASSERT_TRUE(WaitUntil(
      [&] {
        whole = ReadClipboardTarget(session->DisplayName(), dir.Path(), "image/png");
        return whole && PngOutlineWhole(*whole);
      },
      10000ms, 100ms))
      << "no whole PNG on the clipboard";

  SelectionRead paste(session->DisplayName(), "CLIPBOARD", "image/png");
  ASSERT_EQ(paste.Request(5000ms), SelectionRead::Answer::kIncremental)
      << "the PNG of " << whole->size() << " bytes did not come as an incremental transfer";
  EXPECT_EQ(static_cast<size_t>(paste.AnnouncedSize()), whole->size());
  ASSERT_TRUE(paste.NextChunk(5000ms)) << "no first chunk";
  ASSERT_LT(paste.Data().size(), whole->size()) << "the first chunk held everything: nothing to interrupt";

  OtherProgramTakesClipboard(ours);
  // The owner gives up after 5 s without a request for more: wait a little longer per chunk.
  while (paste.NextChunk(7000ms)) {
  }
  RecordProperty("png_bytes", static_cast<int>(whole->size()));
  RecordProperty("chunks", paste.Chunks());
  if (paste.Complete()) {
    EXPECT_EQ(paste.Data().size(), whole->size()) << "the paste was closed early";
    EXPECT_TRUE(paste.Data() == *whole) << "the paste differs from the picture's PNG";
  } else {
    RecordProperty("interrupted_paste", "abandoned after " + std::to_string(paste.Data().size()) + " bytes");
  }
  StillUsable(model, Line({150, 500}, {600, 450}, 10));
}

}  // namespace
}  // namespace e2e
