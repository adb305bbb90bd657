// Button glyphs: the transparent colour and the cell each state shows.
#include <QTemporaryDir>

#include "platform/qt/speed_button.h"
#include "toolbar_fixture.h"

namespace {

TEST(GlyphImage, BottomLeftColourBecomesTransparentEverywhereAndNothingElseDoes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // near_key differs from key by a single step of blue, so a match with any tolerance would make
  // it transparent too.
  const QRgb key = qRgb(232, 232, 232), near_key = qRgb(232, 232, 233), ink = qRgb(10, 20, 30);
  QImage source(3, 2, QImage::Format_RGB32);
  // The bottom left pixel is (0, 1), which holds key. The same colour at (0, 0) and (1, 1) has to
  // vanish with it, while the other three pixels stay.
  source.setPixel(0, 0, key), source.setPixel(1, 0, ink), source.setPixel(2, 0, near_key);
  source.setPixel(0, 1, key), source.setPixel(1, 1, key), source.setPixel(2, 1, ink);
  const QString path = dir.filePath("glyph.png");
  // PNG is lossless, so the one-step difference survives the file.
  ASSERT_TRUE(source.save(path));

  const QImage glyph = LoadGlyphImage(path);
  ASSERT_EQ(glyph.size(), QSize(3, 2));
  for (const QPoint p : {QPoint(0, 0), QPoint(0, 1), QPoint(1, 1)}) EXPECT_EQ(qAlpha(glyph.pixel(p)), 0) << p.x() << p.y();
  EXPECT_EQ(glyph.pixel(1, 0), ink | 0xFF000000u);
  EXPECT_EQ(glyph.pixel(2, 0), near_key | 0xFF000000u);
  EXPECT_EQ(glyph.pixel(2, 1), ink | 0xFF000000u);
}

TEST(GlyphImage, MissingResourceGivesNoImage) { EXPECT_TRUE(LoadGlyphImage(":/glyphs/no-such-glyph.png").isNull()); }

class GlyphFaceTest : public ToolbarFixture {
 protected:
  // Whether the opaque pixels of cell `cell` appear somewhere on the button's face.
  static bool FaceShowsCell(QWidget* button, const QImage& glyph, int cells, int cell) {
    const QImage face = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The cells lie side by side at equal width: 76 pixels in 4 cells make 19 each, so cell 3
    // starts at x = 57.
    const int w = glyph.width() / cells;
    const QImage c = glyph.copy(cell * w, 0, w, glyph.height());
    // Tries each offset at which the whole cell fits, so the test need not know where the button
    // places its glyph. A cell larger than the face is never found.
    for (int oy = 0; oy + c.height() <= face.height(); ++oy)
      for (int ox = 0; ox + c.width() <= face.width(); ++ox) {
        bool all = true;
        for (int y = 0; y < c.height() && all; ++y)
          for (int x = 0; x < c.width() && all; ++x) {
            const QRgb g = c.pixel(x, y);
            // The face's background shows through here, so its colour says nothing about the cell.
            if (qAlpha(g) == 0) continue;
            all = (face.pixel(ox + x, oy + y) & 0xFFFFFF) == (g & 0xFFFFFF);
          }
        if (all) return true;
      }
    return false;
  }
};

TEST_F(GlyphFaceTest, ModeButtonShowsUpCellWhenUpAndDownCellWhenDown) {
  const QImage glyph = LoadGlyphImage(":/glyphs/btnclr.png");
  if (glyph.isNull()) GTEST_SKIP() << "the glyph resources are not built in";
  ASSERT_EQ(glyph.size(), QSize(76, 19));
  QWidget* button = toolbar_->btnclrButton();
  // Starts with another mode button down, so that btnclr is up.
  form_.btnPen.SetDown(true);
  EXPECT_TRUE(FaceShowsCell(button, glyph, 4, 0));
  EXPECT_FALSE(FaceShowsCell(button, glyph, 4, 3));
  form_.btnclr.SetDown(true);
  EXPECT_TRUE(FaceShowsCell(button, glyph, 4, 3));
  EXPECT_FALSE(FaceShowsCell(button, glyph, 4, 0));
}

TEST_F(GlyphFaceTest, HeldUpButtonShowsThePressedCell) {
  const QImage glyph = LoadGlyphImage(":/glyphs/bbtrans.png");
  if (glyph.isNull()) GTEST_SKIP() << "the glyph resources are not built in";
  form_.btnPen.SetDown(true);
  // Held without a release, as cell 2 is expected only during the press; moving off the button
  // brings back cell 0.
  Press(CentreOf(form_.bbtrans));
  EXPECT_TRUE(FaceShowsCell(toolbar_->bbtransButton(), glyph, 4, 2));
  Move(QPoint(240, 200));
  EXPECT_TRUE(FaceShowsCell(toolbar_->bbtransButton(), glyph, 4, 0));
  Release(QPoint(240, 200));
}

}  // namespace
