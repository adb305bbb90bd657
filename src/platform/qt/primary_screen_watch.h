#pragma once
// Tells when the primary screen takes another size or place, or another screen becomes the
// primary one. One change often arrives as several notices of the toolkit (the screen's
// geometry, then the primary's): they are told once, from the event loop, after the toolkit
// has taken in the new geometry, so that the screen's size read then is the new one.
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <functional>

class QScreen;

class PrimaryScreenWatch : public QObject {
 public:
  explicit PrimaryScreenWatch(std::function<void()> changed);

 private:
  void follow(QScreen* screen);

  std::function<void()> changed_;
  QMetaObject::Connection geometry_;
  QTimer settle_;
};
