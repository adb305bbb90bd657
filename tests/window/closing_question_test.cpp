// The closing question reads はい(Y) then いいえ(N), left to right, whatever order the platform
// theme gives a dialog's buttons by their roles (Windows and KDE put Yes first; GNOME, macOS and
// Android put it last).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QTimer>
#include <optional>

#include "platform/qt/modal_box.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_only_window_system.h"

namespace {

// The application's style, with the button order of one platform.
class ButtonLayoutStyle : public QProxyStyle {
 public:
  explicit ButtonLayoutStyle(QDialogButtonBox::ButtonLayout layout) : layout_(layout) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == SH_DialogButtonLayout) return layout_;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }

 private:
  QDialogButtonBox::ButtonLayout layout_;
};

// With no window attached the question is a window of its own.
ModalBox* OpenQuestion() {
  ModalBox* box = ModalBox::openIn(nullptr);
  return box && box->isVisible() ? box : nullptr;
}

struct Seen {
  int yes_x = 0, no_x = 0;
  bool default_yes = false;
};

// Asks the question, reads where its two buttons lie, then answers No.
std::optional<Seen> AskAndLook(QtDesktop& desktop) {
  std::optional<Seen> seen;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    ModalBox* box = OpenQuestion();
    if (!box) return;
    look.stop();
    QPushButton *yes = nullptr, *no = nullptr;
    for (QPushButton* b : box->buttons()) {
      if (b->text() == QStringLiteral("はい(&Y)")) yes = b;
      if (b->text() == QStringLiteral("いいえ(&N)")) no = b;
    }
    if (yes && no) seen = Seen{yes->mapToGlobal(QPoint()).x(), no->mapToGlobal(QPoint()).x(), yes->isDefault()};
    if (no) no->click();
    else box->done(-1);
  });
  look.start(5);
  const bool answer = desktop.AskYesNo("Lumiscribeを終了します。", "確認", "はい(&Y)", "いいえ(&N)");
  EXPECT_FALSE(answer) << "No answered Yes";
  return seen;
}

TEST(ClosingQuestion, YesStandsLeftOfNoOnEveryPlatformsButtonOrder) {
  const struct {
    const char* name;
    QDialogButtonBox::ButtonLayout layout;
  } platforms[] = {{"Windows", QDialogButtonBox::WinLayout},   {"macOS", QDialogButtonBox::MacLayout},
                   {"KDE", QDialogButtonBox::KdeLayout},       {"GNOME", QDialogButtonBox::GnomeLayout},
                   {"Android", QDialogButtonBox::AndroidLayout}};
  QtOnlyWindowSystem system;
  QtDesktop desktop(system);
  for (const auto& p : platforms) {
    SCOPED_TRACE(p.name);
    QApplication::setStyle(new ButtonLayoutStyle(p.layout));
    const std::optional<Seen> seen = AskAndLook(desktop);
    ASSERT_TRUE(seen) << "the question did not show its two buttons";
    EXPECT_LT(seen->yes_x, seen->no_x) << "いいえ stands left of はい";
    EXPECT_TRUE(seen->default_yes) << "Yes is not the default button";
  }
  QApplication::setStyle(QStringLiteral("Fusion"));
}

}  // namespace
