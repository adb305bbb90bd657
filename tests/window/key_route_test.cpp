// Keys reach the form from wherever the keyboard focus is: the window itself, either list or
// the quit button; a list's own keyboard search must not swallow Ctrl with a letter. A layout of
// another script still gives the letter commands by the key's place.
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

// What the keyboard sends for a key: Qt's key code, and the key's place (evdev code + 8).
struct LayoutCase {
  const char* what;
  int qt_key;
  quint32 scan_code;
  std::vector<Pressed> expected;
};

TEST_F(KeyRoute, LettersOfOtherScriptsGoByTheKeysPlace) {
  const LayoutCase cases[] = {
      {"Cyrillic ya, at Z", 0x42F, 44 + 8, {{vkZ, ssCtrl}}},
      {"Cyrillic en, at Y", 0x41D, 21 + 8, {{vkY, ssCtrl}}},
      {"Greek sigma, at S", 0x3A3, 31 + 8, {{vkS, ssCtrl}}},
      {"a Latin layout's own letter wins: AZERTY's W at Z", Qt::Key_W, 44 + 8, {{'W', ssCtrl}}},
      {"a letter off the letter rows", 0x416, 39 + 8 + 1, {}},
      {"a digit at a letter's place", Qt::Key_1, 44 + 8, {}},
  };
  QWidget* targets[] = {window_.get(), window_->toolbar()->cbWidthList()};
  for (QWidget* target : targets) {
    target->setFocus(Qt::OtherFocusReason);
    for (const LayoutCase& c : cases) {
      pressed_.clear();
      QKeyEvent press(QEvent::KeyPress, c.qt_key, Qt::ControlModifier, c.scan_code, 0, 0);
      QApplication::sendEvent(target, &press);
      EXPECT_EQ(pressed_, c.expected) << c.what << " on " << target->metaObject()->className();
    }
  }
}

}  // namespace
