/*
 * Funnels primary-screen switches and geometry changes into one zero-interval timer; restarting it
 * while pending merges a burst into one callback.
 */
#include "platform/qt/primary_screen_watch.h"

#include <QGuiApplication>
#include <QScreen>
#include <utility>

PrimaryScreenWatch::PrimaryScreenWatch(std::function<void()> changed) : changed_(std::move(changed)) {
  settle_.setSingleShot(true);
  settle_.setInterval(0);
  connect(&settle_, &QTimer::timeout, this, [this] {
    if (changed_) changed_();
  });
  connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen* screen) {
    follow(screen);
    settle_.start();
  });
  follow(QGuiApplication::primaryScreen());
}

void PrimaryScreenWatch::follow(QScreen* screen) {
  // Without this, the former primary would still start the timer; a null screen leaves none
  // followed.
  disconnect(geometry_);
  if (screen) geometry_ = connect(screen, &QScreen::geometryChanged, this, [this] { settle_.start(); });
}
