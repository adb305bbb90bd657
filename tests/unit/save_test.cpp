// Saving the picture: which folder, which name, what is written, and a failure that changes
// nothing.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "canvas_test_helpers.h"
#include "form_fixture.h"

namespace {

using canvas_test::SamePixels;

// Fixture with a home folder and a Pictures folder in it. The folder set is assigned after the
// base SetUp, so nothing done there can replace it, and a save goes to /home/ann/Pictures unless a
// test changes env, text_files or folders.
class SaveTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    desktop.folders = {"/home/ann", "/home/ann/Pictures"};
  }
  // Hands on KeyDown's result; the tests of a successful save assert that it is true, while the
  // failure tests look at the error box instead.
  bool Key(TKeyCode key, TShiftState shift) { return form->KeyDown(key, shift); }
};

TEST_F(SaveTest, ThePicturesFolderFollowsTheUserDirsConvention) {
  struct Case {
    const char* what;
    // No row sets HOME, yet the results start from /home/ann: the home folder does not come from
    // this map.
    std::map<std::string, std::string> env;
    std::map<std::string, std::string> files;
    // The folders that exist. Results such as /data/shots and /home/ann/Bilder are not listed in
    // their rows, so a configured folder is returned without a check; of the candidates only
    // ~/Pictures depends on this set.
    std::set<std::string> folders;
    std::string expected;
  } cases[] = {
      {"the environment first", {{"XDG_PICTURES_DIR", "/data/shots/"}},
       {{"/home/ann/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"}}, {"/home/ann/Pictures"},
       "/data/shots"},
      {"a relative value in the environment is none", {{"XDG_PICTURES_DIR", "shots"}}, {}, {"/home/ann/Pictures"},
       "/home/ann/Pictures"},
      {"then user-dirs.dirs, $HOME in it",
       {},
       {{"/home/ann/.config/user-dirs.dirs",
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n"}},
       {"/home/ann/Pictures"},
       "/home/ann/Bilder"},
      {"an absolute path in it, with an escaped quote",
       {},
       {{"/home/ann/.config/user-dirs.dirs", "  XDG_PICTURES_DIR=\"/srv/a \\\"b\\\"\"\n"}},
       {},
       "/srv/a \"b\""},
      {"in XDG_CONFIG_HOME when that is set",
       {{"XDG_CONFIG_HOME", "/cfg"}},
       {{"/cfg/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Fotos\""},
        {"/home/ann/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\""}},
       {},
       "/home/ann/Fotos"},
      {"a relative path in it is none", {}, {{"/home/ann/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"Bilder\""}},
       {"/home/ann/Pictures"}, "/home/ann/Pictures"},
      {"then ~/Pictures", {}, {}, {"/home/ann/Pictures"}, "/home/ann/Pictures"},
      {"else the home folder", {}, {}, {}, "/home/ann"},
  };
  for (const Case& c : cases) {
    // All three inputs are replaced for each row, so no row sees the settings of the one before.
    desktop.env = c.env;
    desktop.text_files = c.files;
    desktop.folders = c.folders;
    EXPECT_EQ(form->PicturesFolder(), c.expected) << c.what;
  }
}

TEST_F(SaveTest, CtrlSWritesTheDisplayPictureUnderTheTimesNameAndSaysSo) {
  Press(5, 5);
  Move(40, 30);
  Release(40, 30);
  ASSERT_TRUE(Key(vkS, ssCtrl));
  ASSERT_EQ(desktop.written.size(), 1u);
  const auto& w = desktop.written[0];
  // The name is made from the date and time down to the second, which is why two saves within one
  // second need the numbering tested below.
  EXPECT_EQ(w.path, "/home/ann/Pictures/Lumiscribe-2026-03-07-090504.png");
  EXPECT_FALSE(w.key_transparent);
  EXPECT_TRUE(SamePixels(*w.picture, display()));
  ASSERT_EQ(desktop.notifications.size(), 1u);
  EXPECT_NE(desktop.notifications[0].second.find(w.path), std::string::npos) << "the notice names the file";
}

// The ink layer holds KeyColor wherever nothing is drawn, so the writer is told to make that
// colour transparent.
TEST_F(SaveTest, CtrlShiftSWritesTheInkLayerWithTheKeyColourTransparent) {
  Press(5, 5);
  Move(40, 30);
  Release(40, 30);
  ASSERT_TRUE(Key(vkS, ssCtrl | ssShift));
  ASSERT_EQ(desktop.written.size(), 1u);
  EXPECT_TRUE(desktop.written[0].key_transparent);
  EXPECT_TRUE(SamePixels(*desktop.written[0].picture, ink()));
}

// The eraser's frame is drawn on the display while the button is held; it is no part of
// the picture.
TEST_F(SaveTest, ASaveDuringAHeldEraserHoldsNoEraserFrame) {
  Press(5, 5);
  Move(40, 30);
  Release(40, 30);
  form->btnclrClick(form.get());
  Press(50, 40);
  Move(52, 41);  // away from the ink: the frame is all that the display shows
  // Without a frame on the display at this moment the comparison below would pass without proving
  // anything.
  ASSERT_TRUE(form->strokeFrameShown);
  ASSERT_TRUE(Key(vkS, ssCtrl));
  // The release takes the frame off the display, which then serves as the frameless picture to
  // compare the earlier save with.
  Release(52, 41);
  ExpectDisplayComposed();
  ASSERT_EQ(desktop.written.size(), 1u);
  EXPECT_TRUE(SamePixels(*desktop.written[0].picture, display())) << "the saved picture shows the eraser's frame";
}

TEST_F(SaveTest, ATakenNameIsNeverReplacedTheNextNumberIsUsed) {
  // The plain name and -2 are both taken, so the first save must go on to -3. The second gets -4
  // because the file just written counts as taken too; display and ink saves share one series of
  // names.
  desktop.files = {"/home/ann/Pictures/Lumiscribe-2026-03-07-090504.png",
                   "/home/ann/Pictures/Lumiscribe-2026-03-07-090504-2.png"};
  form->SavePicture(false);
  form->SavePicture(true);
  ASSERT_EQ(desktop.written.size(), 2u);
  EXPECT_EQ(desktop.written[0].path, "/home/ann/Pictures/Lumiscribe-2026-03-07-090504-3.png");
  EXPECT_EQ(desktop.written[1].path, "/home/ann/Pictures/Lumiscribe-2026-03-07-090504-4.png");
}

TEST_F(SaveTest, AFailureIsReportedWithItsReasonAndChangesNothing) {
  Press(5, 5);
  Move(40, 30);
  Release(40, 30);
  // Copies are needed because ink() and display() give the live surfaces, which would only be
  // compared with themselves.
  TBitmap ink_before, display_before;
  ink_before.Assign(ink());
  display_before.Assign(display());
  const std::size_t undoable = form->InkHistory.UndoCount();
  desktop.write_error = "No space left on device";
  Key(vkS, ssCtrl);
  ASSERT_EQ(desktop.errors.size(), 1u) << "the failure must reach the error box";
  const std::string message = desktop.errors[0];
  EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
  EXPECT_NE(message.find("/home/ann/Pictures"), std::string::npos) << message;
  // An error is recorded as text, a bar and the caption. The bar and the ten letters of the
  // caption make the 11 characters cut off here; a shorter message would make substr throw and so
  // fail the test.
  EXPECT_EQ(message.substr(message.size() - 11), "|Lumiscribe") << message;
  EXPECT_TRUE(desktop.written.empty());
  EXPECT_TRUE(desktop.notifications.empty());
  EXPECT_TRUE(SamePixels(ink(), ink_before));
  EXPECT_TRUE(SamePixels(display(), display_before));
  EXPECT_EQ(form->InkHistory.UndoCount(), undoable);
  EXPECT_TRUE(form->IsPenMode());
}

TEST_F(SaveTest, AFolderThatIsNotThereIsAFailureToo) {
  // PicturesFolder returns this absolute path although it is not among the folders, so it is the
  // save itself that has to notice that it is missing.
  desktop.env = {{"XDG_PICTURES_DIR", "/nowhere"}};
  // Called directly, SavePicture throws; it is on the way through the key that a failure ends in
  // the error box.
  EXPECT_THROW(form->SavePicture(false), std::runtime_error);
  EXPECT_TRUE(desktop.written.empty());
}

// In browse mode the display shows the live desktop wherever there is no ink: a save holds the
// desktop as it is at the save, with the ink over it, never the see-through KeyColor.
class SaveInBrowseMode : public SaveTest {
 protected:
  // The stroke comes before the switch because browse mode draws nothing. If the ASSERT fails,
  // GoogleTest skips the test body.
  void SetUp() override {
    SaveTest::SetUp();
    Press(5, 5);
    Move(40, 30);
    Release(40, 30);
    form->bbTransClick(&form->bbtrans);
    ASSERT_TRUE(form->IsBrowseMode());
    // The desktop changed since the last snapshot.
    desktop.screen.SetSize(desktop.screen_width, desktop.screen_height);
    // Each pixel gets a colour of its own as long as the screen is at most 256 wide, so a shifted
    // copy would be noticed: (3, 2) gives 0x102030 + 3 + 512 = 0x102233.
    for (int y = 0; y < desktop.screen.Height(); ++y)
      for (int x = 0; x < desktop.screen.Width(); ++x) desktop.screen.SetPixel(x, y, TColor(0x102030 + x + 256 * y));
  }
  // The desktop with the ink over it, pixel by pixel.
  void DesktopWithInk(TBitmap& expected) {
    // Builds the expected picture independently of the form's own composing: KeyColor in the ink
    // layer means no ink, so the desktop's pixel is taken there.
    expected.SetSize(ink().Width(), ink().Height());
    for (int y = 0; y < ink().Height(); ++y)
      for (int x = 0; x < ink().Width(); ++x)
        expected.SetPixel(x, y, ink().Pixel(x, y) == KeyColor ? desktop.screen.Pixel(x, y) : ink().Pixel(x, y));
  }
};

TEST_F(SaveInBrowseMode, HoldsTheLiveDesktopReadWithTheWindowAwayAndTheInkOverIt) {
  bool hidden_at_read = false;
  // Runs during the capture, the only time at which it can be seen whether the window is hidden;
  // the last entry of the log is the window's current state.
  desktop.on_capture = [&] {
    const TWindowTransparency& now = desktop.transparency_log.back();
    hidden_at_read = now.AlphaBlend && now.AlphaBlendValue == 0;
  };
  // Earlier snapshots are already counted, so only the difference tells what this save did.
  const int captures = desktop.captures;
  ASSERT_TRUE(Key(vkS, ssCtrl));
  ASSERT_EQ(desktop.written.size(), 1u);
  EXPECT_EQ(desktop.captures, captures + 1);
  EXPECT_TRUE(hidden_at_read) << "the window was on screen when the desktop was read";
  TBitmap expected;
  DesktopWithInk(expected);
  EXPECT_TRUE(SamePixels(*desktop.written[0].picture, expected));
  const TWindowTransparency& after = desktop.transparency_log.back();
  // Hiding is only for the capture: afterwards the window must be visible again and still let the
  // desktop through.
  EXPECT_FALSE(after.AlphaBlend && after.AlphaBlendValue == 0) << "the window stayed hidden";
  EXPECT_TRUE(after.TransparentColor) << "the window is no longer see-through";
  EXPECT_TRUE(form->IsBrowseMode());
}

// Saving the ink layer needs nothing from the screen, so the window need not be hidden and no
// capture may be made.
TEST_F(SaveInBrowseMode, TheInkAloneReadsNoDesktop) {
  const int captures = desktop.captures;
  ASSERT_TRUE(Key(vkS, ssCtrl | ssShift));
  ASSERT_EQ(desktop.written.size(), 1u);
  EXPECT_EQ(desktop.captures, captures);
  EXPECT_TRUE(SamePixels(*desktop.written[0].picture, ink()));
}

TEST_F(SaveInBrowseMode, AnUnreadableScreenIsReportedWritesNothingAndTheWindowShowsAgain) {
  desktop.capture_fails = true;
  Key(vkS, ssCtrl);
  EXPECT_EQ(desktop.errors.size(), 1u);
  EXPECT_TRUE(desktop.written.empty());
  // The window's state has to be put back on the failing path as well, or the user would be left
  // with an invisible window.
  const TWindowTransparency& after = desktop.transparency_log.back();
  EXPECT_FALSE(after.AlphaBlend && after.AlphaBlendValue == 0) << "the window stayed hidden";
  EXPECT_TRUE(after.TransparentColor);
}

}  // namespace
