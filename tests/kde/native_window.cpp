// A native Wayland window for the KWin tests, where foot cannot run (foot 1.13 divides by the
// output's physical size, which KWin's virtual output leaves at -1): maximized, one dark colour,
// and a line "press X Y" on standard output for every button press it gets.
//
//   QT_QPA_PLATFORM=wayland native_window
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <cstdio>

namespace {

class PressLog : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x20, 0x30, 0x40)); }
  void mousePressEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    std::printf("press %d %d\n", at.x(), at.y());
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  PressLog window;
  window.setWindowTitle(QStringLiteral("native window"));
  window.showMaximized();
  std::printf("shown\n");
  std::fflush(stdout);
  return app.exec();
}
