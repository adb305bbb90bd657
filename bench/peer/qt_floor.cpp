// The toolkit's floor for the peer benchmark: the least a Qt Widgets program does to put a
// borderless full-screen window on screen and take the pointer's moves (a QApplication and one
// widget filled grey, nothing else). Measured like the programs, it shows how much of their
// start-up, memory and CPU is the toolkit's own.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace {

class Fill : public QWidget {
 protected:
  void paintEvent(QPaintEvent* event) override { QPainter(this).fillRect(event->rect(), QColor(128, 128, 128)); }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // As in any drawing program, every pointer move is delivered: Qt must not merge them (set
  // once the application exists, as the X11 platform turns merging on while it is made).
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  Fill window;
  window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  window.setAttribute(Qt::WA_OpaquePaintEvent);
  window.setGeometry(QGuiApplication::primaryScreen()->geometry());
  window.show();
  return app.exec();
}
