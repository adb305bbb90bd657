// A snapshot never holds our own window: when the screen was read before it showed the window
// hidden (a compositing manager late to repaint), it is read again, a bounded number of times.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <memory>

#include "core/form.h"
#include "fakes/fake_desktop.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_only_window_system.h"
#include "platform/qt/toolbar_widget.h"
#include "platform/qt/window_in_picture.h"

namespace {

// Tests the picture comparison by itself on small made-up bitmaps, then the retaking of snapshots
// with a real window. Fill and Put make the pictures for both: a plain desk colour with a widget's
// look copied in. For the retakes, the fixture joins a form, a window and a desktop to a scripted
// screen that paints the toolbar into its first reads, and the tests count how many reads one
// CaptureScreen call makes.
constexpr TPixel kDesk = ToPixel(0x336699);

void Fill(TBitmap& b, TPixel p) {
  for (int y = 0; y < b.Height(); ++y) std::fill_n(b.ScanLine(y), b.Width(), p);
}

// Draws look into b at `at`, pixel for pixel; every `spoil`-th pixel (0: none) left as it was.
void Put(TBitmap& b, const QImage& look, QPoint at, int spoil = 0) {
  // RGBX8888 gives four bytes a pixel with the last one opaque, so each can be copied as one
  // TPixel.
  const QImage rgb = look.convertToFormat(QImage::Format_RGBX8888);
  int n = 0;
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x, ++n) {
      const int bx = at.x() + x, by = at.y() + y;
      // Pixels off the bitmap are skipped but still counted in n, so the spoiled places depend on
      // the look alone, not on the clipping.
      if (bx < 0 || by < 0 || bx >= b.Width() || by >= b.Height() || (spoil && n % spoil == 0)) continue;
      b.ScanLine(by)[bx] = reinterpret_cast<const TPixel*>(rgb.constScanLine(y))[x];
    }
}

QImage Look() {
  QImage look(40, 20, QImage::Format_RGB32);
  // Red grows with x and green with y, so no two pixels of the look are alike and a shifted copy
  // cannot match.
  for (int y = 0; y < look.height(); ++y)
    for (int x = 0; x < look.width(); ++x) look.setPixel(x, y, qRgb(x * 6, y * 12, 200));
  return look;
}

TEST(PictureHolds, TellsOurPieceFromTheDesktop) {
  struct Case {
    const char* what;
    QPoint put, asked;
    int spoil;
    bool held;
  } cases[] = {
      {"exactly there", {10, 10}, {10, 10}, 0, true},
      {"a few pixels differ (a caret, a hover)", {10, 10}, {10, 10}, 25, true},
      {"a fifth differs", {10, 10}, {10, 10}, 5, false},
      {"elsewhere in the picture", {50, 40}, {10, 10}, 0, false},
      {"half off the picture's left edge", {-20, 10}, {-20, 10}, 0, true},
      {"wholly off the picture", {-100, 10}, {-100, 10}, 0, false},
  };
  // The look has 800 pixels: a spoil of 25 leaves 32 of them desk-coloured, a spoil of 5 leaves
  // 160. Put at x -20, its columns 20 to 39 land in the picture's columns 0 to 19.
  const QImage look = Look();
  for (const Case& c : cases) {
    TBitmap picture(120, 80);
    Fill(picture, kDesk);
    Put(picture, look, c.put, c.spoil);
    EXPECT_EQ(PictureHolds(picture, look, c.asked), c.held) << c.what;
  }
  TBitmap desk(120, 80);
  Fill(desk, kDesk);
  EXPECT_FALSE(PictureHolds(desk, look, {10, 10})) << "the bare desktop";
}

TEST(PictureHolds, TheAlphaByteOfThePictureDoesNotCount) {
  const QImage look = Look();
  TBitmap picture(60, 30);
  Fill(picture, kDesk);
  Put(picture, look, {5, 5});
  // Put wrote opaque pixels; clearing the top byte leaves the colours as they were.
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) picture.ScanLine(y)[x] &= 0x00FFFFFFu;
  EXPECT_TRUE(PictureHolds(picture, look, {5, 5}));
}

// The screen as a late compositing manager gives it: the first `late` reads still hold the
// window's toolbar where it shows.
class LateScreen : public QtOnlyWindowSystem {
 public:
  void Capture(TBitmap& dest, QPoint, bool wait) override {
    ++reads;
    waits += wait;
    Fill(dest, kDesk);
    // The read is counted before this test, so with late at 1 the first read holds the toolbar and
    // the second is the bare desk.
    if (reads <= late) Put(dest, bar->grab().toImage(), bar->mapTo(bar->window(), QPoint(0, 0)));
  }
  QWidget* bar = nullptr;
  int late = 0;
  int reads = 0, waits = 0;
};

class CaptureRetake : public testing::Test {
 protected:
  void SetUp() override {
    form_.SetBounds(0, 0, 400, 300);
    form_.Image1.SetBounds(0, 0, 400, 300);
    window_ = std::make_unique<MainWindow>(form_, system_);
    desktop_.attachWindow(window_.get());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    // Capture grabs this widget, so it must be set before the first CaptureScreen.
    system_.bar = window_->toolbar();
    ASSERT_TRUE(system_.bar->isVisible());
  }
  void TearDown() override { window_.reset(); }

  FakeDesktop fake_;
  TForm1 form_{fake_};
  LateScreen system_;
  QtDesktop desktop_{system_};
  std::unique_ptr<MainWindow> window_;
};

TEST_F(CaptureRetake, ReadsAgainUntilTheWindowIsGoneFromThePicture) {
  const struct {
    int late;
    // One read more than the late ones is expected: three spoiled reads make four.
    int reads;
  } cases[] = {{0, 1}, {1, 2}, {3, 4}};
  for (const auto& c : cases) {
    system_.late = c.late;
    // The system is shared by the cases, so its counts start afresh for each.
    system_.reads = system_.waits = 0;
    TBitmap dest(400, 300);
    desktop_.CaptureScreen(dest);
    EXPECT_EQ(system_.reads, c.reads) << "late " << c.late;
    EXPECT_EQ(system_.waits, c.reads) << "every read waits for the repaint";
    EXPECT_FALSE(PictureHolds(dest, system_.bar->grab().toImage(), system_.bar->mapTo(window_.get(), QPoint(0, 0))));
  }
}

TEST_F(CaptureRetake, AScreenThatNeverHidesTheWindowCostsAFewReadsOnly) {
  // More late reads than the bound allows, so only the limit on retakes can end the call.
  system_.late = 1000;
  TBitmap dest(400, 300);
  desktop_.CaptureScreen(dest);
  EXPECT_GT(system_.reads, 1);
  EXPECT_LE(system_.reads, 6);
}

}  // namespace
