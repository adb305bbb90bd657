// The closing question and the error box show inside the main window, never as a window of
// their own (which beside an overlay may never show and would hold all input unseen): keys and
// buttons answer them, presses elsewhere in the window reach nothing, and in browse mode the box
// is part of the see-through shape.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

#include "core/form.h"
#include "fakes/fake_desktop.h"
#include "platform/qt/error_box.h"
#include "platform/qt/main_window.h"
#include "platform/qt/modal_box.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_only_window_system.h"
#include "platform/qt/toolbar_widget.h"

namespace {

// Keeps the pixels each shape was last made from, to read the rows the window system was given.
class ShapeReadingSystem : public QtOnlyWindowSystem {
 public:
  const KeyPixelSource* source = nullptr;
  TPixel key = 0;

  std::unique_ptr<KeyShape> MakeKeyShape(bool) override { return std::make_unique<Reading>(*this); }

 private:
  class Reading : public KeyShape {
   public:
    explicit Reading(ShapeReadingSystem& system) : system_(system) {}
    void SetAll(const KeyPixelSource& src, TPixel key) override { system_.source = &src, system_.key = key; }
    void Update(const KeyPixelSource& src, TPixel key, TRect) override { SetAll(src, key); }
    void Clear() override { system_.source = nullptr; }

   private:
    ShapeReadingSystem& system_;
  };
};

// Counts the key presses that reach the window itself.
class KeyCounter : public QObject {
 public:
  int count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    count += e->type() == QEvent::KeyPress;
    return false;
  }
};

class InWindowBox : public testing::Test {
 protected:
  void SetUp() override {
    form_.SetBounds(0, 0, 500, 360);
    form_.Image1.SetBounds(0, 0, 500, 360);
    form_.Image1.OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { log_.push_back("picture"); };
    form_.Image1.OnMouseMove = nullptr;
    form_.Image1.OnMouseUp = nullptr;
    form_.btnquit.OnClick = [this](TObject*) { log_.push_back("quit"); };
    window_ = std::make_unique<MainWindow>(form_, system_);
    window_->installEventFilter(&window_keys_);
    desktop_ = std::make_unique<QtDesktop>(system_);
    desktop_->attachWindow(window_.get());
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  void TearDown() override {
    desktop_.reset();
    window_.reset();
  }

  // Runs look on the box once it shows inside the window; look must answer it.
  void WhenOpen(const std::function<void(ModalBox&)>& look) {
    auto* poll = new QTimer(window_.get());
    QObject::connect(poll, &QTimer::timeout, [this, poll, look] {
      ModalBox* box = ModalBox::openIn(window_.get());
      if (!box || !box->isVisible()) return;
      poll->stop();
      poll->deleteLater();
      seen_ = true;
      look(*box);
    });
    poll->start(5);
  }
  bool Ask() { return desktop_->AskYesNo("Lumiscribeを終了します。", "確認", "はい(&Y)", "いいえ(&N)"); }
  // Key presses as the window system delivers them: to the window, which hands them to its focus.
  void Type(Qt::Key key, const QString& text = {}) {
    QTest::sendKeyEvent(QTest::Press, window_->windowHandle(), key, text, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, window_->windowHandle(), key, text, Qt::NoModifier);
  }

  FakeDesktop fake_;
  TForm1 form_{fake_};
  ShapeReadingSystem system_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<QtDesktop> desktop_;
  std::vector<std::string> log_;
  bool seen_ = false;
  KeyCounter window_keys_;
};

TEST_F(InWindowBox, QuestionIsAChildCentredInTheWindowWithItsButtonsInOrder) {
  WhenOpen([this](ModalBox& box) {
    QWidgetList shown;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) shown.push_back(w);
    EXPECT_EQ(shown, QWidgetList{window_.get()}) << "a window other than the main one shows";
    EXPECT_EQ(box.parentWidget(), window_.get());
    EXPECT_EQ(box.geometry().center(), window_->rect().center());
    EXPECT_EQ(box.caption(), QStringLiteral("確認"));
    EXPECT_EQ(box.text(), QStringLiteral("Lumiscribeを終了します。"));
    ASSERT_EQ(box.buttons().size(), 2);
    QPushButton* yes = box.buttons()[0];
    QPushButton* no = box.buttons()[1];
    EXPECT_EQ(yes->text(), QStringLiteral("はい(&Y)"));
    EXPECT_EQ(no->text(), QStringLiteral("いいえ(&N)"));
    EXPECT_LT(yes->mapTo(window_.get(), QPoint()).x(), no->mapTo(window_.get(), QPoint()).x());
    EXPECT_EQ(box.defaultButton(), yes);
    EXPECT_TRUE(box.isAncestorOf(QApplication::focusWidget())) << "the keyboard focus is not in the question";
    QTest::mouseClick(no, Qt::LeftButton);
  });
  EXPECT_FALSE(Ask()) << "No answered Yes";
  ASSERT_TRUE(seen_) << "no question showed inside the window";
  EXPECT_EQ(QApplication::focusWidget(), window_.get()) << "the focus did not come back to the window";
  EXPECT_FALSE(ModalBox::openIn(window_.get()));
}

TEST_F(InWindowBox, KeysAnswerAsTheButtonsSay) {
  const struct {
    const char* name;
    std::vector<std::pair<Qt::Key, QString>> keys;
    bool yes;
  } cases[] = {
      {"Escape", {{Qt::Key_Escape, {}}}, false},
      {"Return", {{Qt::Key_Return, QStringLiteral("\r")}}, true},
      {"Y", {{Qt::Key_Y, QStringLiteral("y")}}, true},
      {"N", {{Qt::Key_N, QStringLiteral("n")}}, false},
      {"Tab then Return", {{Qt::Key_Tab, QStringLiteral("\t")}, {Qt::Key_Return, QStringLiteral("\r")}}, false},
      {"Tab twice then Return",
       {{Qt::Key_Tab, QStringLiteral("\t")}, {Qt::Key_Tab, QStringLiteral("\t")}, {Qt::Key_Return, QStringLiteral("\r")}},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seen_ = false;
    WhenOpen([this, &c](ModalBox&) {
      for (const auto& [key, text] : c.keys) Type(key, text);
    });
    EXPECT_EQ(Ask(), c.yes);
    EXPECT_TRUE(seen_);
  }
  EXPECT_EQ(window_keys_.count, 0) << "a key went on to the window beneath";
}

TEST_F(InWindowBox, PressesBesideTheQuestionReachNothingOfTheWindow) {
  WhenOpen([this](ModalBox& box) {
    const QPoint quit(static_cast<int>(form_.btnquit.Left()) + 15, static_cast<int>(form_.btnquit.Top()) + 13);
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, Qt::NoModifier, window_->toolbar()->mapTo(window_.get(), quit));
    QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 300));
    EXPECT_TRUE(box.isVisible()) << "a press beside the question closed it";
    box.buttons()[1]->click();
  });
  EXPECT_FALSE(Ask());
  EXPECT_TRUE(log_.empty()) << "a press beside the question reached " << (log_.empty() ? "" : log_.front());
  // Once the question has gone the window answers again.
  QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 300));
  EXPECT_EQ(log_, std::vector<std::string>{"picture"});
}

TEST_F(InWindowBox, ErrorBoxShowsInsideTheWindowAndReturnCloses) {
  WhenOpen([this](ModalBox& box) {
    EXPECT_EQ(box.parentWidget(), window_.get());
    EXPECT_EQ(box.caption(), QStringLiteral("Lumiscribe"));
    EXPECT_EQ(box.text(), QStringLiteral("the screen could not be read"));
    Type(Qt::Key_Return, QStringLiteral("\r"));
  });
  desktop_->ShowError("the screen could not be read", "Lumiscribe");
  EXPECT_TRUE(seen_);
}

// Closing a box must not leave the keyboard focus on the next control of the window, the quit
// button, where a Space typed next would ask to quit.
TEST_F(InWindowBox, ErrorBoxGivesTheFocusBackToWhereItWas) {
  ASSERT_EQ(QApplication::focusWidget(), window_.get());
  WhenOpen([this](ModalBox&) { Type(Qt::Key_Return, QStringLiteral("\r")); });
  desktop_->ShowError("the screen could not be read", "Lumiscribe");
  ASSERT_TRUE(seen_);
  EXPECT_EQ(QApplication::focusWidget(), window_.get());
  Type(Qt::Key_Space, QStringLiteral(" "));
  EXPECT_TRUE(log_.empty()) << "Space after the error box pressed the quit button";
}

// In browse mode the window's shape comes from its pixels: the open question must be among them,
// or it would show nowhere and take no click there.
TEST_F(InWindowBox, OpenQuestionInBrowseModeIsPartOfTheShape) {
  form_.Image1.Canvas().Brush.SetColor(KeyColor);
  form_.Image1.Canvas().FillRect({0, 0, 500, 360});
  TWindowTransparency keyed;
  keyed.TransparentColor = true;
  keyed.TransparentColorValue = KeyColor;
  window_->applyTransparency(keyed);
  QApplication::processEvents();
  ASSERT_TRUE(system_.source) << "no shape was set";
  auto not_key_in_row = [this](int y) {
    std::vector<TPixel> row(system_.source->Width());
    system_.source->ReadRow(y, 0, system_.source->Width(), row.data());
    int n = 0;
    for (TPixel p : row) n += ToColor(p) != ToColor(system_.key);
    return n;
  };
  const int centre = window_->height() / 2;
  ASSERT_EQ(not_key_in_row(centre), 0) << "the picture is not all key";
  int shown_width = 0, box_width = 0;
  WhenOpen([&](ModalBox& box) {
    QApplication::processEvents();
    box_width = box.width();
    shown_width = not_key_in_row(centre);
    box.buttons()[1]->click();
  });
  EXPECT_FALSE(Ask());
  EXPECT_EQ(shown_width, box_width) << "the question's row is not wholly in the shape";
  QApplication::processEvents();
  EXPECT_EQ(not_key_in_row(centre), 0) << "the closed question is still in the shape";
}

}  // namespace

namespace {

// A failure just before the window first shows (the snapshot at start) is reported in the window,
// which shows with the box rather than leave it waiting unseen.
TEST(InWindowBoxBeforeShow, ErrorBeforeTheWindowFirstShowsShowsTheWindowWithIt) {
  FakeDesktop fake;
  TForm1 form{fake};
  form.SetBounds(0, 0, 300, 200);
  form.Image1.SetBounds(0, 0, 300, 200);
  QtOnlyWindowSystem system;
  MainWindow window(form, system);
  QtDesktop desktop(system);
  desktop.attachWindow(&window);
  ASSERT_FALSE(window.isVisible());
  bool window_shown = false, seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    ModalBox* box = ModalBox::openIn(&window);
    if (!box || !box->isVisible()) return;
    poll.stop();
    seen = true;
    window_shown = window.isVisible();
    box->buttons().front()->click();
  });
  poll.start(5);
  // A box that never shows is answered after a while, so that the test ends.
  QTimer::singleShot(3000, &poll, [&] {
    if (ModalBox* box = ModalBox::openIn(&window)) box->done(0);
  });
  desktop.ShowError("the screen could not be read", "Lumiscribe");
  EXPECT_TRUE(seen) << "the box never showed";
  EXPECT_TRUE(window_shown) << "the box showed in a window not shown";
}

}  // namespace
