/*
 * Runs a handler and shows a std::exception's message, read as UTF-8, in a modal box; other
 * exceptions pass through.
 */
#include "platform/qt/event_dispatch.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), QString::fromUtf8(e.what()),
                    QMessageBox::Ok);
    box.exec();
  }
}
