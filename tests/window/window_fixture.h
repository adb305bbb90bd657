#pragma once
// The main window over a form on the fake desktop, with Qt alone standing in for the window
// system: a test sets the form's handlers it watches, then shows the window.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "core/form.h"
#include "fakes/fake_desktop.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_only_window_system.h"

class WindowOnFakeDesktop : public testing::Test {
 protected:
  WindowOnFakeDesktop() {
    form_.SetBounds(0, 0, 400, 300);
    form_.Image1.SetBounds(0, 0, 400, 300);
  }
  // Makes and shows the window; active: waits until it has the keyboard, not only until it shows.
  void ShowWindow(bool active) {
    window_ = std::make_unique<MainWindow>(form_, system_);
    window_->show();
    if (active) {
      window_->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    } else {
      ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
  }
  void TearDown() override { window_.reset(); }

  FakeDesktop desktop_;
  TForm1 form_{desktop_};
  QtOnlyWindowSystem system_;
  std::unique_ptr<MainWindow> window_;
};
