// The cursor the form asks for is the one the window shows, also after the form asked for the
// same cursor many times over (which the desktop does not pass on again).
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <vector>

#include "core/form.h"
#include "fakes/fake_desktop.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_only_window_system.h"

namespace {

// Compares cursors by their pixels: the pixmap the window's cursor carries against the image in
// the resources, both brought to ARGB32 so that a difference in storage format does not count. The
// fixture loads two images under two cursor ids, and the tests ask the desktop for a cursor, then
// read back what the window holds.
QImage CursorImage(const QCursor& cursor) { return cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32); }

QImage ResourceImage(const char* name) {
  return QPixmap(QString(":/cursors/") + name + ".png").toImage().convertToFormat(QImage::Format_ARGB32);
}

class DesktopCursor : public testing::Test {
 protected:
  void SetUp() override {
    form_.SetBounds(0, 0, 200, 100);
    window_ = std::make_unique<MainWindow>(form_, system_);
    desktop_.attachWindow(window_.get());
    ASSERT_TRUE(desktop_.LoadCursor(crPen, "CURSOR3"));
    ASSERT_TRUE(desktop_.LoadCursor(crEraser, "CURSOR2"));
  }
  void ExpectShows(int id) {
    const QCursor shown = window_->cursor();
    if (id == crDefault) {
      EXPECT_EQ(shown.shape(), Qt::ArrowCursor);
      return;
    }
    // Checked before the pixels, since only a bitmap cursor has a pixmap to compare.
    ASSERT_EQ(shown.shape(), Qt::BitmapCursor);
    EXPECT_EQ(CursorImage(shown), ResourceImage(id == crPen ? "CURSOR3" : "CURSOR2"));
  }

  FakeDesktop fake_;
  TForm1 form_{fake_};
  QtOnlyWindowSystem system_;
  QtDesktop desktop_{system_};
  std::unique_ptr<MainWindow> window_;
};

TEST_F(DesktopCursor, EveryAskedCursorShowsWhateverCameBefore) {
  // Holds repeats of each cursor, changes between them, and a return to the pen both from the
  // default and from the eraser.
  const std::vector<int> asked{crPen, crPen, crEraser, crEraser, crDefault, crDefault, crPen, crEraser, crPen};
  for (std::size_t i = 0; i < asked.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    desktop_.SetCursor(asked[i]);
    ExpectShows(asked[i]);
  }
}

TEST_F(DesktopCursor, AnImageLoadedAgainForTheShownCursorShowsAtTheNextAsk) {
  desktop_.SetCursor(crPen);
  // The id stays the same while its image changes, so skipping the next ask on an equal id alone
  // would leave the old image showing.
  ASSERT_TRUE(desktop_.LoadCursor(crPen, "CURSOR2"));
  desktop_.SetCursor(crPen);
  EXPECT_EQ(CursorImage(window_->cursor()), ResourceImage("CURSOR2"));
}

}  // namespace
