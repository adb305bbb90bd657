#include "platform/qt/live_keys.h"

#include <QAbstractEventDispatcher>
#include <utility>

LiveKeys::LiveKeys(std::function<bool(TKey)> read) : read_(std::move(read)) {
  if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance())
    awake_ = QObject::connect(loop, &QAbstractEventDispatcher::awake, [this] {
      shift_.reset();
      ctrl_.reset();
    });
}

LiveKeys::~LiveKeys() { QObject::disconnect(awake_); }

bool LiveKeys::down(TKey key) {
  // Without an event loop to say when a pass begins, every question is asked afresh.
  if (!awake_) return read_(key);
  std::optional<bool>& reading = key == TKey::Shift ? shift_ : ctrl_;
  if (!reading) reading = read_(key);
  return *reading;
}
