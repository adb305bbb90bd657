#include "platform/qt/see_through.h"

#include <QImage>

#include "platform/qt/window_system.h"

namespace {

// A region split into many small pieces costs more to send piece by piece than its
// bounding box does in one.
constexpr int kMaxPieces = 32;

TRect ToTRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

SeeThrough::SeeThrough(WindowSystem& system, bool composited, WindowPixels& pixels)
    : system_(system), pixels_(pixels), composited_(composited) {
  timer_.setSingleShot(true);
  timer_.setInterval(0);
  connect(&timer_, &QTimer::timeout, this, &SeeThrough::flush);
}

SeeThrough::~SeeThrough() = default;

void SeeThrough::attach() { shape_ = system_.MakeKeyShape(composited_); }

void SeeThrough::schedule() {
  if (!timer_.isActive()) timer_.start();
}

void SeeThrough::setKeyed(bool keyed, TPixel key) {
  if (keyed == keyed_ && key == paint_key_.key) return;
  const bool was_keyed = keyed_;
  keyed_ = keyed;
  paint_key_ = {composited_ && keyed_, key};
  dirty_ = QRegion();
  if (keyed_) {
    // Not at once: the caller goes on to change the picture; the shape follows the result.
    whole_ = true;
    pieces_dirty_ = true;
    schedule();
  } else if (was_keyed && shape_ && (composited_ || !hidden_)) {
    // (Without a compositor, clearing the bounding shape while hidden would show the window.)
    shape_->Clear();
  }
}

void SeeThrough::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  system_.SetHidden(hidden_);
  if (!hidden_ && keyed_) {
    // Showing removed the bounding shape: set it again before anything paints.
    whole_ = true;
    pieces_dirty_ = true;
    flush();
  }
}

void SeeThrough::setAgain() {
  if (!active()) return;
  whole_ = true;
  schedule();
}

void SeeThrough::frameShapeRemoved() {
  // Only the shape without a compositor lies on the frame. With one, the shape is our window's
  // input shape, which the removal leaves alone: setting it again would make the manager
  // remove the frame's shape again, and so on without end.
  if (!composited_) setAgain();
}

bool SeeThrough::setComposited(bool composited) {
  if (composited == composited_) return false;
  if (shape_ && active()) shape_->Clear();  // the other kind's shape goes first
  composited_ = composited;
  paint_key_.clear = composited_ && keyed_;
  if (shape_) shape_ = system_.MakeKeyShape(composited_);
  setAgain();
  return true;
}

void SeeThrough::invalidate(const QRect& area) {
  if (!active() || whole_ || area.isEmpty()) return;
  dirty_ += area & QRect(0, 0, pixels_.Width(), pixels_.Height());
  schedule();
}

void SeeThrough::piecesChanged() {
  if (!active() || pieces_dirty_) return;
  pieces_dirty_ = true;
  schedule();
}

void SeeThrough::flush() {
  timer_.stop();
  if (!active()) {
    dirty_ = QRegion();
    return;
  }
  if (pieces_dirty_) {
    pieces_dirty_ = false;
    const QRegion before = pixels_.piecesArea();
    pixels_.setPieces(grabPieces ? grabPieces() : std::vector<WindowPixels::Piece>{}, paint_key_.key);
    if (!whole_) dirty_ += (before | pixels_.piecesArea()) & QRect(0, 0, pixels_.Width(), pixels_.Height());
  }
  if (!shape_) {
    whole_ = false;
    dirty_ = QRegion();
    return;
  }
  const TPixel key = paint_key_.key;
  if (whole_) {
    whole_ = false;
    dirty_ = QRegion();
    shape_->SetAll(pixels_, key);
    return;
  }
  if (dirty_.isEmpty()) return;
  const QRegion dirty = dirty_;
  dirty_ = QRegion();
  if (dirty.rectCount() > kMaxPieces) {
    shape_->Update(pixels_, key, ToTRect(dirty.boundingRect()));
  } else {
    for (const QRect& r : dirty) shape_->Update(pixels_, key, ToTRect(r));
  }
}
