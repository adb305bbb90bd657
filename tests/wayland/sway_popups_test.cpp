// The toolbar's pop-ups in a sway session: the swatch list's drop-down, a hint and the closing
// question show on screen and answer the session's pointer and keyboard.
#include "core/palette.h"
#include "screen_picture.h"
#include "support/wait.h"
#include "sway_desktop.h"

namespace {

using namespace std::chrono_literals;

class SwayPopups : public SwayDesktop {
 protected:
  // The pixels of the output that differ from the desktop's picture in r (the cursor left out).
  long DifferentPixels(QRect r) {
    const QImage now = sway.Screen();
    long n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        n += !sway.CursorArea().contains(x, y) && now.pixel(x, y) != desktop.pixel(x, y);
    return n;
  }
};

TEST_F(SwayPopups, TheSwatchListPicksByPointerAndByKeyboard) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  e2e::CoreModel model(ToModelImage(desktop));

  // The pointer picks red (entry 4) in the open list.
  const auto red = OpenSwatchList(4);
  ASSERT_TRUE(red) << "the swatch list did not open on screen with its entries";
  EXPECT_FALSE(ProgramHasAWindow()) << "the open list is a window of its own";
  ASSERT_TRUE(sway.Click(red->x(), red->y()));
  model.Form().cbCOlor.UserSelect(4);
  ASSERT_EQ(ScreenBecomes(desktop), "") << "the list did not close";
  ASSERT_NO_FATAL_FAILURE(Stroke(Line({200, 200}, {500, 260}, 20), model));
  EXPECT_EQ(ScreenBecomes(ToPicture(model.Picture())), "") << "the stroke is not red";

  // The keyboard moves on to the next entry (fuchsia) and takes it.
  ASSERT_TRUE(OpenSwatchList(4)) << "the swatch list did not open again";
  ASSERT_TRUE(sway.KeyTap("Down"));
  ASSERT_TRUE(sway.KeyTap("Return"));
  model.Form().cbCOlor.UserSelect(5);
  ASSERT_EQ(ScreenBecomes(ToPicture(model.Picture())), "") << "the list did not close";
  ASSERT_NO_FATAL_FAILURE(Stroke(Line({200, 500}, {700, 520}, 20), model));
  EXPECT_EQ(ScreenBecomes(ToPicture(model.Picture())), "") << "the stroke is not fuchsia";
}

TEST_F(SwayPopups, AHintShowsOverAButtonAndGoesWithAKeyOrThePointer) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  // Just below the toolbar, where the copy button's hint opens.
  const QRect below(0, kToolbar.bottom() + 1, 300, 40);
  // A few small moves over the button: a hint waits for the pointer to rest on it.
  for (int dx = 0; dx < 3; ++dx) ASSERT_TRUE(sway.PointerMove(kCopyButton.x() + dx, kCopyButton.y()));
  EXPECT_TRUE(WaitUntil([&] { return DifferentPixels(below) > 200; }, 5s, 50ms)) << "no hint showed";
  EXPECT_FALSE(ProgramHasAWindow()) << "the hint is a window of its own";
  // A key takes it off with the pointer still on the button; resting there anew shows it again.
  ASSERT_TRUE(sway.KeyTap("Escape"));
  EXPECT_TRUE(WaitUntil([&] { return DifferentPixels(below) == 0; }, 5s, 50ms)) << "a key left the hint on";
  for (int dx = 3; dx < 6; ++dx) ASSERT_TRUE(sway.PointerMove(kCopyButton.x() + dx, kCopyButton.y()));
  ASSERT_TRUE(WaitUntil([&] { return DifferentPixels(below) > 200; }, 5s, 50ms)) << "no hint showed again";
  ASSERT_TRUE(sway.PointerMove(640, 600));
  ASSERT_TRUE(sway.PointerMove(660, 600));
  EXPECT_EQ(ScreenBecomes(desktop), "") << "the hint stayed";
}

TEST_F(SwayPopups, TheClosingQuestionsNoKeepsTheProgramAndYesEndsIt) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  const QRect output(0, 0, SwaySession::kWidth, SwaySession::kHeight);
  // The question: where the output differs from the desktop's picture and the toolbar.
  const auto ask = [&]() -> QRect {
    if (!sway.Click(kQuitButton.x(), kQuitButton.y())) return QRect();
    const QImage toolbar = sway.Screen().copy(kToolbar);
    QRect question;
    WaitUntil(
        [&] {
          const QImage now = sway.Screen();
          question = QRect();
          for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x) {
              const QRgb was = kToolbar.contains(x, y) ? toolbar.pixel(x, y) : desktop.pixel(x, y);
              if (!sway.CursorArea().contains(x, y) && now.pixel(x, y) != was) question |= QRect(x, y, 1, 1);
            }
          return question.width() > 150 && question.height() > 60;
        },
        5s, 50ms);
    return question;
  };

  // No by the pointer: its button is the right one of the two in the question's bottom row.
  QRect question = ask();
  ASSERT_TRUE(question.width() > 150 && question.height() > 60) << "no question showed";
  EXPECT_FALSE(ProgramHasAWindow()) << "the question is a window of its own";
  ASSERT_TRUE(sway.Click(question.left() + question.width() * 76 / 100, question.bottom() - 23));
  EXPECT_EQ(ScreenBecomes(desktop), "") << "the question stayed after No";
  EXPECT_TRUE(program->Running()) << "No ended the program";

  // Yes by the keyboard: the default button.
  question = ask();
  ASSERT_TRUE(question.width() > 150 && question.height() > 60) << "no question showed the second time";
  ASSERT_TRUE(sway.KeyTap("Return"));
  EXPECT_TRUE(program->WaitExit(5s)) << "Yes did not end the program";
  EXPECT_EQ(program->ExitStatus(), 0);
}

}  // namespace
