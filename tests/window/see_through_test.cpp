// The see-through's one owner of its state: a change that is already in force does nothing, and
// the window system and the shape hear of each real change once, in the order that keeps the
// window out of a snapshot and its ink shown.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "logging_window_system.h"
#include "platform/qt/see_through.h"
#include "platform/qt/window_pixels.h"

namespace {

constexpr TPixel kKey = 0x00ffffffu;

class SeeThroughState : public testing::Test {
 protected:
  void SetUp() override {
    picture_.SetBounds(0, 0, 8, 4);
    pixels_.setSize(8, 4);
  }
  // Attached, with the key in force and its shape sent; the log emptied.
  std::unique_ptr<SeeThrough> Keyed() {
    auto see = std::make_unique<SeeThrough>(system_, false, pixels_);
    see->attach();
    see->setKeyed(true, kKey);
    see->flush();
    Taken();
    return see;
  }
  // The log since the last call.
  std::vector<std::string> Taken() {
    std::vector<std::string> out;
    out.swap(system_.log);
    return out;
  }
  using Log = std::vector<std::string>;

  TImage picture_, loupe_;
  WindowPixels pixels_{picture_, loupe_};
  LoggingWindowSystem system_;
};

TEST_F(SeeThroughState, HidingTwiceHidesOnceAndShowingTwiceShowsOnce) {
  SeeThrough see(system_, false, pixels_);
  see.attach();
  Taken();
  see.setHidden(true);
  see.setHidden(true);
  EXPECT_EQ(Taken(), (Log{"hide"}));
  EXPECT_TRUE(see.hidden());
  see.setHidden(false);
  see.setHidden(false);
  EXPECT_EQ(Taken(), (Log{"show"}));
  EXPECT_FALSE(see.hidden());
}

TEST_F(SeeThroughState, KeyingTwiceSetsTheShapeOnceAndUnkeyingTwiceClearsOnce) {
  SeeThrough see(system_, false, pixels_);
  see.attach();
  Taken();
  see.setKeyed(true, kKey);
  see.flush();
  see.setKeyed(true, kKey);
  see.flush();
  EXPECT_EQ(Taken(), (Log{"set all"}));
  see.setKeyed(false, kKey);
  see.setKeyed(false, kKey);
  EXPECT_EQ(Taken(), (Log{"clear"}));
}

// Showing again removes the window system's shape: the key shape comes back before the call returns.
TEST_F(SeeThroughState, ShowingAgainWhileKeyedSetsTheWholeShapeAtOnce) {
  const std::unique_ptr<SeeThrough> see = Keyed();
  see->setHidden(true);
  Taken();
  see->setHidden(false);
  EXPECT_EQ(Taken(), (Log{"show", "set all"}));
}

// Without a compositor the hidden window's empty bounding shape is what hides it: clearing the
// key shape then would show the window.
TEST_F(SeeThroughState, UnkeyingWhileHiddenWithoutACompositorLeavesTheShape) {
  const std::unique_ptr<SeeThrough> see = Keyed();
  see->setHidden(true);
  Taken();
  see->setKeyed(false, kKey);
  EXPECT_EQ(Taken(), (Log{}));
}

TEST_F(SeeThroughState, ACompositorThatComesOrGoesChangesTheShapesKindOnce) {
  const std::unique_ptr<SeeThrough> see = Keyed();
  EXPECT_FALSE(see->setComposited(false));
  EXPECT_TRUE(see->setComposited(true));
  EXPECT_FALSE(see->setComposited(true));
  see->flush();
  // The old kind's shape goes before the new kind's comes.
  EXPECT_EQ(Taken(), (Log{"clear", "shape for alpha", "set all"}));
  EXPECT_TRUE(see->composited());
}

// The key is painted clear only where a compositing manager shows the window's alpha.
TEST_F(SeeThroughState, PaintKeyClearOnlyWhenCompositedAndKeyed) {
  SeeThrough see(system_, false, pixels_);
  const PaintKey& paint = see.paintKey();
  see.setKeyed(true, kKey);
  EXPECT_FALSE(paint.clear);
  EXPECT_EQ(paint.key, kKey);
  see.setComposited(true);
  EXPECT_TRUE(paint.clear);
  see.setKeyed(false, kKey);
  EXPECT_FALSE(paint.clear);
}

}  // namespace
