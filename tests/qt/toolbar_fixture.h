#pragma once
// A toolbar on a window of its own, driven through the window like real input, so
// that Qt's pointer grab and double-click detection take part.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <string>
#include <vector>

#include "core/form.h"
#include "fakes/fake_desktop.h"
#include "platform/qt/toolbar_widget.h"

class ToolbarFixture : public testing::Test {
 protected:
  void SetUp() override {
    window_.resize(800, 456);
    toolbar_ = new ToolbarWidget(form_, &window_);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  // Pointer input at a point of the toolbar (panel coordinates, may lie outside it).
  QPoint InWindow(QPoint panel_point) const { return toolbar_->mapTo(&window_, panel_point); }
  void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mousePress(window_.windowHandle(), b, Qt::NoModifier, InWindow(p));
  }
  void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
    QTest::mouseRelease(window_.windowHandle(), b, Qt::NoModifier, InWindow(p));
  }
  void Move(QPoint p) { QTest::mouseMove(window_.windowHandle(), InWindow(p)); }
  void Click(QPoint p) { QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(p)); }
  void DoubleClick(QPoint p) {
    QTest::mouseDClick(window_.windowHandle(), Qt::LeftButton, Qt::NoModifier, InWindow(p));
  }
  // The windows on screen: only the toolbar's own, whatever else shows inside it.
  static QWidgetList VisibleWindows() {
    QWidgetList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) shown.push_back(w);
    return shown;
  }
  // The middle of a control, in panel coordinates.
  static QPoint CentreOf(const TControl& c) {
    return QPoint(static_cast<int>(c.Left()) + c.Width() / 2, static_cast<int>(c.Top()) + c.Height() / 2);
  }

  FakeDesktop desktop_;
  TForm1 form_{desktop_};
  QWidget window_;  // destroyed before the form: the peers let go of it first
  ToolbarWidget* toolbar_ = nullptr;
  std::vector<std::string> log_;
};
