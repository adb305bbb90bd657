#pragma once
// The changes made to one layer, for undo and redo. The layer is cut into square tiles; a
// change keeps only the tiles whose pixels it changed, each as the compressed bitwise
// difference of before and after, which undoes the change and redoes it alike. A copy of
// the layer as of the last kept change tells what a new change altered; the layer's canvas
// reports where it drew, so only those tiles are compared.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "raster/bitmap.h"
#include "raster/canvas.h"

class TInkHistory {
 public:
  static constexpr std::size_t kDefaultMemoryCap = std::size_t{64} << 20;
  static constexpr int kTile = 64;  // side of a tile, in pixels

  explicit TInkHistory(std::size_t memory_cap = kDefaultMemoryCap);
  ~TInkHistory();
  TInkHistory(const TInkHistory&) = delete;
  TInkHistory& operator=(const TInkHistory&) = delete;

  // Starts over on layer as it is now: nothing to undo or redo. Watches the layer's canvas
  // from now on (whatever else its OnChange did still happens).
  void Reset(TBitmap& layer);

  // Keeps what changed on the layer since the last Record, Undo or Redo as one change and
  // drops what could be redone; 0 when no pixel changed (nothing kept, nothing dropped),
  // else the change's id. A layer other than the watched one, or one of another size,
  // starts the history over instead.
  std::uint64_t Record(TBitmap& layer);

  // The layer as it was before the last change kept (after the last one undone); false
  // when there is none. Pending changes must have been recorded first. Each tile is
  // written through the layer's canvas, then reported to rewrote (when given), so that what
  // follows the layer can catch up tile by tile rather than over the change's whole bounds;
  // rewrote must not write to the layer nor throw.
  using TRewritten = std::function<void(const TCanvasRect& tile)>;
  bool Undo(const TRewritten& rewrote = {});
  bool Redo(const TRewritten& rewrote = {});
  // Undoes the last change and forgets it, with everything that could be redone.
  void DiscardLast();
  // The layer was written around its canvas (a resize, rows written directly): the next
  // Record compares all of it. Such a write shows by itself as another generation of the
  // layer, but only until the canvas draws again.
  void WrittenAroundCanvas() { MarkAllDirty(); }

  bool CanUndo() const { return applied_ > 0; }
  bool CanRedo() const { return applied_ < changes_.size(); }
  std::size_t UndoCount() const { return applied_; }
  std::size_t RedoCount() const { return changes_.size() - applied_; }
  // Id of the last change kept and not undone; 0 when there is none.
  std::uint64_t LastId() const { return applied_ > 0 ? changes_[applied_ - 1].id : 0; }
  // Bytes held by the changes, compressed tiles and their bookkeeping: at most the cap.
  std::size_t MemoryUsed() const { return memory_; }
  std::size_t MemoryCap() const { return cap_; }
  // Bytes of the layer's copy that new changes are told apart from.
  std::size_t BaseBytes() const;
  // Bounds of the tiles the last Undo or Redo rewrote.
  TCanvasRect LastRewritten() const { return rewritten_; }

 private:
  // One block of memory per change, as a long history of small changes would otherwise
  // spend as much on the allocator's bookkeeping as on the changes: the tile indexes
  // (ascending), then where each tile's bytes start (one more at the end), then the tiles'
  // differences, each compressed on its own.
  struct Change {
    std::uint64_t id = 0;
    std::uint32_t count = 0;
    std::vector<char> bytes;
    std::uint32_t Tile(std::size_t i) const { return Word(i); }
    std::uint32_t Offset(std::size_t i) const { return Word(count + i); }
    const char* Data() const { return bytes.data() + (2 * std::size_t{count} + 1) * 4; }
    std::size_t Bytes() const;

   private:
    std::uint32_t Word(std::size_t i) const;
  };

  // Reads only: a writable row would count as a change of the layer.
  const TBitmap& Layer() const { return *layer_; }
  void Touched(const TCanvasRect& r);
  void MarkAllDirty();
  TCanvasRect TileRect(std::uint32_t index) const;
  bool TileDiffers(std::uint32_t index) const;
  void AppendDifference(std::uint32_t index, std::vector<char>& out);
  // Takes the layer (and the base) across a change, either way.
  void Apply(const Change& change, const TRewritten& rewrote);
  void Trim();

  std::size_t cap_;
  TBitmap* layer_ = nullptr;
  TBitmap base_;  // the layer as of the last Record, Undo or Redo
  int columns_ = 0, rows_ = 0;
  std::vector<std::uint8_t> dirty_;  // per tile: the canvas drew there since
  std::vector<std::uint32_t> dirty_list_;
  bool all_dirty_ = false;
  // The layer's generation after the canvas's last reported change: a write that bypassed
  // the canvas shows as another generation, and then every tile must be compared. The
  // canvas's next drawing takes that generation for its own, so a writer around the canvas
  // that drawing may follow says so (WrittenAroundCanvas).
  std::uint64_t seen_generation_ = 0;
  bool rewriting_ = false;  // the history's own writes to the layer are no change
  std::deque<Change> changes_;  // oldest first
  std::size_t applied_ = 0;     // changes_[0, applied_) are in the layer
  std::size_t memory_ = 0;
  std::uint64_t next_id_ = 1;
  TCanvasRect rewritten_;
  TBitmap tile_;  // one tile's pixels, for writing them through the canvas
  std::vector<TPixel> scratch_;
  std::vector<std::uint32_t> new_tiles_, new_offsets_;  // a change being recorded
  std::vector<char> new_data_;
  // What the canvas watchers installed by this history look at: gone with the history, so a
  // layer that outlives it reports to nobody.
  std::shared_ptr<TInkHistory*> self_;
};
