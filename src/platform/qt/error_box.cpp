#include "platform/qt/error_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include "platform/qt/modal_box.h"

namespace {

// The box must not open behind the program's own stay-on-top window, where a window
// manager would keep a box of no parent: it goes with the window in front.
QWidget* OwnerForBox() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowType() == Qt::Window) return w;
  return nullptr;
}

}  // namespace

void ShowErrorBox(QWidget* window, const std::string& message, const std::string& caption) {
  if (window) {
    ModalBox box(window, ModalBox::Icon::Critical, QString::fromStdString(caption), QString::fromStdString(message),
                 {QStringLiteral("OK")}, 0, 0);
    box.exec();
    return;
  }
  QWidget* owner = OwnerForBox();
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption), QString::fromStdString(message),
                  QMessageBox::Ok, owner);
  if (!owner) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
}
