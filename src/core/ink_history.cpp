/*
 * Turns edits to a watched layer into compressed XOR tiles and replays them in either direction.
 * The canvas hook feeds Touched, which collects candidate tiles; Record compares those with base_,
 * packs the ones that differ into a Change and brings base_ up to date. Undo and Redo both go
 * through Apply, which XORs a stored change into base_ and draws the result on the layer. applied_
 * splits changes_ into what can be undone and what can be redone. A layer must be bound by Reset
 * first, which Record does itself when handed an unfamiliar one.
 */
#include "core/ink_history.h"

#include <lz4.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace {

constexpr int kTilePixels = TInkHistory::kTile * TInkHistory::kTile;

// What the allocator keeps beside each block it hands out.
constexpr std::size_t kBlockOverhead = 16;

}  // namespace

TInkHistory::TInkHistory(std::size_t memory_cap)
    : cap_(memory_cap), self_(std::make_shared<TInkHistory*>(this)) {
  tile_.SetSize(kTile, kTile);
  scratch_.resize(kTilePixels);
}

TInkHistory::~TInkHistory() = default;

// Counts capacity, not size. A kept change's buffer is not resized, so the amount subtracted from
// memory_ on removal equals the amount added.
std::size_t TInkHistory::Change::Bytes() const { return sizeof(Change) + bytes.capacity() + kBlockOverhead; }

std::uint32_t TInkHistory::Change::Word(std::size_t i) const {
  std::uint32_t w;
  std::memcpy(&w, bytes.data() + i * 4, 4);
  return w;
}

std::size_t TInkHistory::BaseBytes() const {
  return static_cast<std::size_t>(base_.Width()) * base_.Height() * sizeof(TPixel);
}

void TInkHistory::Reset(TBitmap& layer) {
  changes_.clear();
  applied_ = 0;
  memory_ = 0;
  rewritten_ = {};
  base_.Assign(layer);
  // Rounds up so a partial tile at the edge counts: a width of 130 gives (130 + 63) / 64 = 3
  // columns.
  columns_ = (layer.Width() + kTile - 1) / kTile;
  rows_ = (layer.Height() + kTile - 1) / kTile;
  dirty_.assign(static_cast<std::size_t>(columns_) * rows_, 0);
  dirty_list_.clear();
  all_dirty_ = false;
  seen_generation_ = layer.Generation();
  // Resetting on the same layer must not wrap OnChange again, or each Reset would add another link
  // to the chain of callbacks.
  if (layer_ != &layer) {
    layer_ = &layer;
    TCanvas& canvas = layer.Canvas();
    std::weak_ptr<TInkHistory*> watcher = self_;
    canvas.OnChange = [watcher, watched = &layer, earlier = std::move(canvas.OnChange)](const TCanvasRect& r) {
      if (earlier) earlier(r);
      const auto history = watcher.lock();
      if (history && (*history)->layer_ == watched) (*history)->Touched(r);
    };
  }
}

void TInkHistory::Touched(const TCanvasRect& r) {
  // Kept current even for the history's own writes and when all is dirty, so that only a write
  // around the canvas leaves the generations unequal.
  seen_generation_ = layer_->Generation();
  if (rewriting_ || all_dirty_) return;
  // r is clipped to the layer, which has the base's size.
  const int c0 = static_cast<int>(r.Left / kTile), c1 = static_cast<int>((r.Right - 1) / kTile);
  // Right and Bottom are exclusive, hence the - 1: a rectangle from 60 to 64 touches column 0
  // only, one from 60 to 65 touches columns 0 and 1.
  const int r0 = static_cast<int>(r.Top / kTile), r1 = static_cast<int>((r.Bottom - 1) / kTile);
  for (int row = std::max(r0, 0); row <= std::min(r1, rows_ - 1); ++row)
    for (int column = std::max(c0, 0); column <= std::min(c1, columns_ - 1); ++column) {
      const std::uint32_t index = static_cast<std::uint32_t>(row * columns_ + column);
      // The flag keeps each tile in dirty_list_ once, however often it is drawn on.
      if (dirty_[index]) continue;
      dirty_[index] = 1;
      dirty_list_.push_back(index);
    }
}

void TInkHistory::MarkAllDirty() {
  all_dirty_ = true;
  // The list and its flags are emptied together because all_dirty_ replaces both; Record then
  // fills the list with every index.
  dirty_list_.clear();
  std::fill(dirty_.begin(), dirty_.end(), 0);
}

TCanvasRect TInkHistory::TileRect(std::uint32_t index) const {
  const TCoord left = TCoord{index % static_cast<std::uint32_t>(columns_)} * kTile;
  const TCoord top = TCoord{index / static_cast<std::uint32_t>(columns_)} * kTile;
  return {left, top, std::min<TCoord>(left + kTile, base_.Width()), std::min<TCoord>(top + kTile, base_.Height())};
}

bool TInkHistory::TileDiffers(std::uint32_t index) const {
  const TCanvasRect t = TileRect(index);
  const TBitmap& layer = Layer();
  const std::size_t bytes = static_cast<std::size_t>(t.Right - t.Left) * sizeof(TPixel);
  for (TCoord y = t.Top; y < t.Bottom; ++y)
    if (std::memcmp(layer.ScanLine(static_cast<int>(y)) + t.Left, base_.ScanLine(static_cast<int>(y)) + t.Left,
                    bytes) != 0)
      return true;
  return false;
}

// What the layer's tile changed against the base, as the bitwise difference of the two:
// zero wherever a pixel stayed, so that little is left once it is compressed, and the same
// difference takes either side to the other.
void TInkHistory::AppendDifference(std::uint32_t index, std::vector<char>& out) {
  const TCanvasRect t = TileRect(index);
  const int w = static_cast<int>(t.Right - t.Left), h = static_cast<int>(t.Bottom - t.Top);
  const TBitmap& base = base_;
  for (int y = 0; y < h; ++y) {
    const TPixel* before = base.ScanLine(static_cast<int>(t.Top) + y) + t.Left;
    const TPixel* after = Layer().ScanLine(static_cast<int>(t.Top) + y) + t.Left;
    // Rows are packed w pixels apart, not kTile, so a narrow edge tile is contiguous for LZ4.
    // Apply must unpack with the same stride.
    TPixel* d = scratch_.data() + static_cast<std::size_t>(y) * w;
    for (int x = 0; x < w; ++x) d[x] = before[x] ^ after[x];
  }
  const int raw = w * h * static_cast<int>(sizeof(TPixel));
  const std::size_t at = out.size();
  // Grows to LZ4's worst case, then shrinks to what was written, so the next tile's bytes start
  // right after this one's.
  out.resize(at + static_cast<std::size_t>(LZ4_compressBound(raw)));
  const int packed = LZ4_compress_default(reinterpret_cast<const char*>(scratch_.data()), out.data() + at, raw,
                                          static_cast<int>(out.size() - at));
  if (packed <= 0) throw std::runtime_error("undo history: a tile could not be compressed");
  out.resize(at + static_cast<std::size_t>(packed));
}

std::uint64_t TInkHistory::Record(TBitmap& layer) {
  if (&layer != layer_ || layer.Width() != base_.Width() || layer.Height() != base_.Height()) {
    Reset(layer);
    return 0;
  }
  if (layer.Generation() != seen_generation_) MarkAllDirty();
  if (all_dirty_) {
    dirty_list_.resize(dirty_.size());
    for (std::uint32_t i = 0; i < dirty_list_.size(); ++i) dirty_list_[i] = i;
  }
  std::sort(dirty_list_.begin(), dirty_list_.end());
  new_tiles_.clear();
  new_offsets_.clear();
  new_data_.clear();
  Change change;
  try {
    for (const std::uint32_t index : dirty_list_) {
      // Drawing that left the same pixels behind costs nothing in the change.
      if (!TileDiffers(index)) continue;
      new_tiles_.push_back(index);
      new_offsets_.push_back(static_cast<std::uint32_t>(new_data_.size()));
      AppendDifference(index, new_data_);
    }
    // The closing offset gives the last tile its length. Two tiles packed to 100 and 40 bytes give
    // offsets 0, 100, 140; the 2 + 3 words take 20 bytes, so the data starts at byte 20 of 160.
    new_offsets_.push_back(static_cast<std::uint32_t>(new_data_.size()));
    change.count = static_cast<std::uint32_t>(new_tiles_.size());
    const std::size_t words = new_tiles_.size() + new_offsets_.size();
    // Allocated inside the try, before base_ or changes_ is altered, so running out of memory here
    // loses no edit.
    if (change.count > 0) change.bytes.resize(words * 4 + new_data_.size());
  } catch (...) {
    MarkAllDirty();  // the base is as it was: the next record compares everything
    throw;
  }
  for (const std::uint32_t index : dirty_list_) dirty_[index] = 0;
  dirty_list_.clear();
  all_dirty_ = false;
  seen_generation_ = layer.Generation();
  if (change.count == 0) return 0;

  const std::size_t words = new_tiles_.size() + new_offsets_.size();
  std::memcpy(change.bytes.data(), new_tiles_.data(), new_tiles_.size() * 4);
  std::memcpy(change.bytes.data() + new_tiles_.size() * 4, new_offsets_.data(), new_offsets_.size() * 4);
  std::memcpy(change.bytes.data() + words * 4, new_data_.data(), new_data_.size());
  change.id = next_id_++;
  // Tiles that were compared and found equal already match base_, so copying the changed ones is
  // enough to make it the layer's twin again.
  for (const std::uint32_t index : new_tiles_) {
    const TCanvasRect t = TileRect(index);
    for (TCoord y = t.Top; y < t.Bottom; ++y)
      std::memcpy(base_.ScanLine(static_cast<int>(y)) + t.Left, Layer().ScanLine(static_cast<int>(y)) + t.Left,
                  static_cast<std::size_t>(t.Right - t.Left) * sizeof(TPixel));
  }

  while (changes_.size() > applied_) {
    memory_ -= changes_.back().Bytes();
    changes_.pop_back();
  }
  memory_ += change.Bytes();
  changes_.push_back(std::move(change));
  applied_ = changes_.size();
  // Read before Trim, which drops even the new change when it alone exceeds the cap; the caller
  // still gets its id.
  const std::uint64_t id = changes_.back().id;
  Trim();
  return id;
}

void TInkHistory::Apply(const Change& change, const TRewritten& rewrote) {
  TCanvas& canvas = layer_->Canvas();
  // Makes Touched ignore the BitBlt calls below, which would otherwise mark the replayed tiles as
  // new edits.
  rewriting_ = true;
  rewritten_ = {};
  for (std::size_t i = 0; i < change.count; ++i) {
    const TCanvasRect t = TileRect(change.Tile(i));
    const int w = static_cast<int>(t.Right - t.Left), h = static_cast<int>(t.Bottom - t.Top);
    const int raw = w * h * static_cast<int>(sizeof(TPixel));
    const int got = LZ4_decompress_safe(change.Data() + change.Offset(i), reinterpret_cast<char*>(scratch_.data()),
                                        static_cast<int>(change.Offset(i + 1) - change.Offset(i)), raw);
    if (got != raw) std::abort();  // the history's own bytes: never anything but a tile
    for (int y = 0; y < h; ++y) {
      const TPixel* d = scratch_.data() + static_cast<std::size_t>(y) * w;
      TPixel* base = base_.ScanLine(static_cast<int>(t.Top) + y) + t.Left;
      TPixel* row = tile_.ScanLine(y);
      // XOR is its own inverse: with before 12 and after 10 the difference is 6, and 12 ^ 6 = 10
      // while 10 ^ 6 = 12. The result comes from base_, not the layer, so base_ must hold the
      // state on the near side of the change.
      for (int x = 0; x < w; ++x) row[x] = base[x] ^= d[x];
    }
    // Through the canvas, so that what follows the layer's changes sees these too.
    canvas.BitBlt(t.Left, t.Top, w, h, tile_, 0, 0);
    if (rewrote) rewrote(t);
    // A rectangle without width means no tile yet; the first tile replaces it, as merging would
    // pull its corner into the bounds.
    rewritten_ = rewritten_.Left >= rewritten_.Right
                     ? t
                     : TCanvasRect{std::min(rewritten_.Left, t.Left), std::min(rewritten_.Top, t.Top),
                                   std::max(rewritten_.Right, t.Right), std::max(rewritten_.Bottom, t.Bottom)};
  }
  rewriting_ = false;
  seen_generation_ = layer_->Generation();
}

bool TInkHistory::Undo(const TRewritten& rewrote) {
  if (!CanUndo()) return false;
  // With applied_ at 2 this crosses changes_[1] and leaves applied_ at 1, which is the index Redo
  // then reads to cross it back.
  Apply(changes_[applied_ - 1], rewrote);
  --applied_;
  return true;
}

bool TInkHistory::Redo(const TRewritten& rewrote) {
  if (!CanRedo()) return false;
  Apply(changes_[applied_], rewrote);
  ++applied_;
  return true;
}

void TInkHistory::DiscardLast() {
  if (!Undo({})) return;
  // Undo has moved the change just past applied_, so the loop removes it along with the later
  // ones.
  while (changes_.size() > applied_) {
    memory_ -= changes_.back().Bytes();
    changes_.pop_back();
  }
}

// Over the cap the oldest changes go. Only a new change adds bytes, and it has dropped
// what could be redone: every change kept is one to undo.
void TInkHistory::Trim() {
  while (memory_ > cap_ && !changes_.empty()) {
    memory_ -= changes_.front().Bytes();
    changes_.pop_front();
    // Removing the front shifts every index down by one, so applied_ must follow to keep marking
    // the same boundary.
    --applied_;
  }
}
