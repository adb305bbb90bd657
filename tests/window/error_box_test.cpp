// The error box: a handler's failure is shown inside the program's window, under the caption
// the form gives.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/qt/error_box.h"
#include "platform/qt/modal_box.h"

namespace {

struct SeenBox {
  QString text;
  QString title;
  QWidget* parent = nullptr;
  bool seen = false;
};

// Reads and closes the box the handler's failure opens. The watch ends with `scope`: a test
// that stops before it fires must not leave it to write into a frame gone by then.
void WatchForBox(const QObject& scope, const QWidget& window, SeenBox& seen) {
  QTimer::singleShot(0, &scope, [&seen, &window] {
    ModalBox* box = ModalBox::openIn(&window);
    if (!box || !box->isVisible()) return;
    seen = {box->text(), box->caption(), box->parentWidget(), true};
    box->buttons().front()->click();
  });
}

TEST(ErrorBox, ShowsTheMessageUnderTheCaptionInsideTheVisibleWindow) {
  QWidget window(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
  window.resize(200, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  SeenBox seen;
  const QObject watch;  // after `seen`: gone, and the watch with it, before `seen` is
  WatchForBox(watch, window, seen);
  ShowErrorBox(&window, "the screen could not be read", "Lumiscribe");
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.text, QStringLiteral("the screen could not be read"));
  EXPECT_EQ(seen.title, QStringLiteral("Lumiscribe"));
  EXPECT_EQ(seen.parent, &window);
}

}  // namespace
