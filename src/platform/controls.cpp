/*
 * Keeps control state apart from the real widgets: setters store a value and notify the peer only
 * when it differs. UserClick and UserSelect change that state before firing the handler, so it
 * reads the new value. Cursor and close requests end at the desktop.
 */
#include "platform/controls.h"

#include <algorithm>

TCanvas& TImage::Canvas() { return Picture().Canvas(); }

TBitmap& TImage::Picture() {
  if (!picture_) {
    picture_ = std::make_unique<TBitmap>(Width(), Height());
    // OnInvalidate is looked up at each change, so the peer may attach it after the picture
    // exists.
    picture_->Canvas().OnChange = [this](const TCanvasRect& r) {
      if (OnInvalidate) OnInvalidate(r);
    };
  }
  return *picture_;
}

void TSpeedButton::SetDown(bool down) {
  if (down && GroupIndex != 0) {
    // The others go up first, so no state change is reported with two buttons down.
    for (TSpeedButton* other : group_)
      if (other != this) other->Set(other->down_, false);
  }
  if (GroupIndex == 0) down = false;  // a button of no group never stays down
  Set(down_, down);
}

void TSpeedButton::JoinGroup(const std::vector<TSpeedButton*>& buttons) {
  for (TSpeedButton* b : buttons) b->group_ = buttons;
}

void TSpeedButton::UserClick() {
  if (!Enabled()) return;
  SetDown(true);
  Fire(OnClick, this);
}

void TSpeedButton::UserDblClick() {
  if (!Enabled()) return;
  // SetDown keeps a button with GroupIndex 0 up, so its double click fires nothing.
  if (down_) Fire(OnDblClick, this);
}

void TComboBox::UserSelect(int i) {
  if (!Enabled() || i < 0 || i >= Count) return;
  SetItemIndex(i);
  // Fires even when the entry picked was already selected.
  Fire(OnChange, this);
}

void TImageList::Add(const TBitmap& image) {
  auto copy = std::make_unique<TBitmap>();
  copy->Assign(image);
  images_.push_back(std::move(copy));
}

bool TImageList::GetBitmap(int index, TBitmap& b) const {
  if (index < 0 || index >= Count()) return false;
  const TBitmap& src = *images_[index];
  b.SetHeight(src.Height());
  b.SetWidth(src.Width());
  for (int y = 0; y < src.Height(); ++y) std::copy_n(src.ScanLine(y), src.Width(), b.ScanLine(y));
  return true;
}

void TScreen::SetCursor(int id) {
  if (cursor_ == id) return;
  cursor_ = id;
  // An id with no installed image shows the default arrow.
  desktop_.SetCursor(HasCursor(id) ? id : 0);
}

void TScreen::LoadCursor(int id, const std::string& resource) {
  if (desktop_.LoadCursor(id, resource) && !HasCursor(id)) installed_.push_back(id);
}

bool TScreen::HasCursor(int id) const {
  return std::find(installed_.begin(), installed_.end(), id) != installed_.end();
}

void TForm::Close() {
  // Stays true without a handler, so the window then closes unasked.
  bool can_close = true;
  if (OnCloseQuery) OnCloseQuery(this, can_close);
  if (can_close) desktop_.CloseWindow();
}
