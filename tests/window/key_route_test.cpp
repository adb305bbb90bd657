// Keys reach the form from wherever the keyboard focus is: the window itself, either list or
// the quit button; a list's own keyboard search must not swallow Ctrl with a letter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <vector>

#include "core/form.h"
#include "fakes/fake_desktop.h"
#include "platform/qt/bit_btn.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_only_window_system.h"
#include "platform/qt/owner_draw_combo.h"
#include "platform/qt/toolbar_widget.h"
#include "window_fixture.h"

namespace {

struct Pressed {
  TKeyCode key;
  TShiftState shift;
  friend bool operator==(const Pressed&, const Pressed&) = default;
};

class KeyRoute : public WindowOnFakeDesktop {
 protected:
  void SetUp() override {
    form_.OnKeyDown = [this](TObject*, TKeyCode& key, TShiftState shift) {
      pressed_.push_back({key, shift});
      if (key == vkZ) key = 0;  // taken
    };
    ShowWindow(true);
  }

  std::vector<Pressed> pressed_;
};

TEST_F(KeyRoute, CtrlWithALetterReachesTheFormWhereverTheFocusIs) {
  ToolbarWidget* bar = window_->toolbar();
  QWidget* targets[] = {bar->cbWidthList(), bar->cbCOlorList(), bar->btnquitButton()};
  for (QWidget* target : targets) {
    target->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), target);
    pressed_.clear();
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    const std::vector<Pressed> expected{{vkZ, ssCtrl}, {vkS, ssCtrl | ssShift}};
    EXPECT_EQ(pressed_, expected) << target->metaObject()->className();
  }
  EXPECT_EQ(bar->cbWidthList()->currentIndex(), form_.cbWidth.ItemIndex()) << "no list searched for the key";
}

TEST_F(KeyRoute, AKeyHeldDownCountsOnce) {
  QWidget* target = window_->toolbar()->cbWidthList();
  target->setFocus(Qt::OtherFocusReason);
  QKeyEvent first(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QString(QChar(0x1A)), false);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QString(QChar(0x1A)), true);
  QApplication::sendEvent(target, &first);
  QApplication::sendEvent(target, &repeat);
  QApplication::sendEvent(target, &repeat);
  EXPECT_EQ(pressed_, (std::vector<Pressed>{{vkZ, ssCtrl}}));
}

}  // namespace
