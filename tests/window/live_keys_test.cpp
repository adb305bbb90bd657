// The keyboard's live state is asked once in each pass of the event loop: the moves handled
// in one pass share one answer, and the next pass asks again.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <vector>

#include "platform/qt/live_keys.h"

namespace {

TEST(LiveKeys, AskedOncePerPassOfTheEventLoopAndAfreshInTheNext) {
  std::vector<TKey> asked;
  bool ctrl = false;
  LiveKeys keys([&](TKey key) {
    asked.push_back(key);
    return key == TKey::Ctrl && ctrl;
  });
  // What one pass hands over: several moves, each asking for Ctrl, and a click asking for
  // Shift; Ctrl goes down in the middle of it.
  std::vector<bool> seen;
  auto pass = [&] {
    seen.push_back(keys.down(TKey::Ctrl));
    ctrl = true;
    seen.push_back(keys.down(TKey::Ctrl));
    seen.push_back(keys.down(TKey::Shift));
    seen.push_back(keys.down(TKey::Ctrl));
  };
  QTimer::singleShot(0, pass);
  QCoreApplication::processEvents();
  EXPECT_EQ(seen, (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(asked, (std::vector<TKey>{TKey::Ctrl, TKey::Shift}));

  seen.clear();
  asked.clear();
  QTimer::singleShot(0, [&] { seen.push_back(keys.down(TKey::Ctrl)); });
  QCoreApplication::processEvents();
  EXPECT_EQ(seen, (std::vector<bool>{true})) << "the next pass reads Ctrl down";
  EXPECT_EQ(asked, (std::vector<TKey>{TKey::Ctrl}));
}

}  // namespace
