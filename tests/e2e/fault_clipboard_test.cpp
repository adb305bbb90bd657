// The clipboard taken from us or a paste cut off: another program takes the clipboard right
// after a copy, or while a third one is still fetching our picture in an incremental (INCR)
// transfer; or that paster goes away in the middle. The program must run on, draw and copy
// again; the clipboard holds what its last owner set; an interrupted paste gets the whole
// picture or nothing complete, never a cut-off file passed off as whole.
#include <memory>

#include "harness/clipboard.h"
#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"
#include "harness/noise_window.h"
#include "harness/selection_read.h"

namespace e2e {
namespace {

constexpr const char* kOtherText = "テキスト from another program";

class ClipboardFault : public E2ETest {
 protected:
  // Clicks the copy button and waits until the clipboard's owner is neither nobody nor the
  // other program (a copy over our own copy keeps the owner).
  Window Copy() {
    ClickPanel(kCopyButton);
    Window owner = None;
    EXPECT_TRUE(WaitUntil([&] {
      owner = x->SelectionOwner("CLIPBOARD");
      return owner != None && owner != others_owner_;
    })) << "the copy button did not take the clipboard";
    return owner;
  }

  // Another program takes the clipboard with its text; waits until it owns it.
  void OtherProgramTakesClipboard(Window ours) {
    other_ = OfferClipboardText(session->DisplayName(), dir, "other", kOtherText);
    EXPECT_TRUE(WaitUntil([&] {
      others_owner_ = x->SelectionOwner("CLIPBOARD");
      return others_owner_ != None && others_owner_ != ours;
    })) << "the other program did not take the clipboard: " << other_->Log();
  }

  void ExpectOtherProgramsText() {
    EXPECT_EQ(ReadClipboardText(session->DisplayName(), dir.Path()).value_or("(no text)"), kOtherText)
        << "the clipboard does not hold what its last owner set";
  }

  // The program runs on: it draws and copies again, and the copy reads back as the picture.
  void StillUsable(CoreModel& model, std::vector<Point> stroke) {
    ASSERT_TRUE(program->Process().Running()) << "the program ended; output:\n" << program->Process().Log();
    Stroke(stroke, 1, &model);
    EXPECT_TRUE(ScreenBecomes(model.Picture())) << "a stroke after the clipboard fault";
    Copy();
    EXPECT_TRUE(ClipboardBecomes(model.Picture())) << "a copy after the clipboard fault";
  }

  std::unique_ptr<ChildProcess> other_;
  Window others_owner_ = None;
};

class ClipboardTaken : public ClipboardFault {};

TEST_F(ClipboardTaken, RightAfterACopyProgramMustRunOnAndCopyAgain) {
  ServerOptions o;
  ASSERT_NO_FATAL_FAILURE(Start(o));
  CoreModel model(FixtureImage(1, W(), H()));
  Stroke(Line({100, 200}, {400, 260}, 10), 1, &model);
  const Window ours = Copy();
  OtherProgramTakesClipboard(ours);
  ExpectOtherProgramsText();
  StillUsable(model, Line({150, 500}, {600, 450}, 10));
}

enum class Cut { kOtherProgramTakesClipboard, kPasterGoes };
struct PasteCut {
  const char* name;
  Cut cut;
};
void PrintTo(const PasteCut& p, std::ostream* os) { *os << p.name; }

class IncrementalPasteCut : public ClipboardFault, public ::testing::WithParamInterface<PasteCut> {};

TEST_P(IncrementalPasteCut, MustNotCutThePictureShortNorHangTheProgram) {
  ServerOptions o;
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
  RecordProperty("png_bytes", static_cast<int>(whole->size()));

  auto paste = std::make_unique<SelectionRead>(session->DisplayName(), "CLIPBOARD", "image/png");
  ASSERT_EQ(paste->Request(5000ms), SelectionRead::Answer::kIncremental)
      << "the PNG of " << whole->size() << " bytes did not come as an incremental transfer";
  EXPECT_EQ(static_cast<size_t>(paste->AnnouncedSize()), whole->size());
  ASSERT_TRUE(paste->NextChunk(5000ms)) << "no first chunk";
  ASSERT_LT(paste->Data().size(), whole->size()) << "the first chunk held everything: nothing to interrupt";

  switch (GetParam().cut) {
    case Cut::kOtherProgramTakesClipboard:
      OtherProgramTakesClipboard(ours);
      // The owner gives up after 5 s without a request for more: wait a little longer per chunk.
      while (paste->NextChunk(7000ms)) {
      }
      RecordProperty("chunks", paste->Chunks());
      if (paste->Complete()) {
        EXPECT_EQ(paste->Data().size(), whole->size()) << "the paste was closed early";
        EXPECT_TRUE(paste->Data() == *whole) << "the paste differs from the picture's PNG";
      } else {
        RecordProperty("interrupted_paste", "abandoned after " + std::to_string(paste->Data().size()) + " bytes");
      }
      ExpectOtherProgramsText();
      break;
    case Cut::kPasterGoes:
      // Its window goes with its connection; the program keeps the clipboard.
      paste.reset();
      ASSERT_TRUE(program->Process().Running()) << "the program ended; output:\n" << program->Process().Log();
      EXPECT_TRUE(ClipboardBecomes(model.Picture())) << "the clipboard after the paster went";
      break;
  }
  StillUsable(model, Line({150, 500}, {600, 450}, 10));
  RecordProperty("program_output", program->Process().Log());
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, IncrementalPasteCut,
    ::testing::Values(PasteCut{"other_program_takes_clipboard", Cut::kOtherProgramTakesClipboard},
                      PasteCut{"paster_goes", Cut::kPasterGoes}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
