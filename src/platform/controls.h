#pragma once
// The controls of the window as plain state objects. A control changed by the program
// fires none of its own events; the peer (the real widget, or a test) calls the User*,
// Do* and mouse methods, which do fire them, through the form's event dispatcher once the
// control is one of a form's. OnStateChange tells the peer to show the new state.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "raster/bitmap.h"
#include "raster/canvas.h"
#include "platform/desktop.h"
#include "platform/event_dispatcher.h"

struct TObject {
  virtual ~TObject() = default;
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };

using TShiftState = unsigned;
constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64;

// A key as the keyboard names it, whatever the case: letters are their upper-case code.
using TKeyCode = std::uint16_t;
constexpr TKeyCode vkS = 'S', vkY = 'Y', vkZ = 'Z';

using TNotifyEvent = std::function<void(TObject* Sender)>;
// A handler that takes the key sets Key to 0.
using TKeyEvent = std::function<void(TObject* Sender, TKeyCode& Key, TShiftState Shift)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

class TControl : public TObject {
 public:
  std::int64_t Left() const { return left_; }
  std::int64_t Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Visible() const { return visible_; }
  bool Enabled() const { return enabled_; }
  void SetLeft(std::int64_t v) { Set(left_, v); }
  void SetTop(std::int64_t v) { Set(top_, v); }
  void SetWidth(int v) { Set(width_, v); }
  void SetHeight(int v) { Set(height_, v); }
  void SetBounds(std::int64_t l, std::int64_t t, int w, int h) {
    SetLeft(l), SetTop(t), SetWidth(w), SetHeight(h);
  }
  void SetVisible(bool v) { Set(visible_, v); }
  void SetEnabled(bool v) { Set(enabled_, v); }

  std::string Hint;
  bool ShowHint = true;
  int TabOrder = -1;  // -1: takes no keyboard focus

  std::function<void()> OnStateChange;  // for the peer

 protected:
  template <class T>
  void Set(T& field, T value) {
    if (field == value) return;
    field = value;
    NotifyStateChange();
  }
  void NotifyStateChange() {
    if (OnStateChange) OnStateChange();
  }
  // Fires an event the peer reports: through the form's dispatcher once the control is one
  // of a form's (TForm::AddControls), so that a failure is shown and the program goes on;
  // a control on its own lets the failure reach its caller.
  template <class Event, class... Args>
  void Fire(const Event& event, Args&&... args) {
    Enter([&] {
      if (event) event(std::forward<Args>(args)...);
    });
  }
  template <class Handler>
  void Enter(Handler&& handler) {
    if (dispatcher_)
      dispatcher_->Dispatch(std::forward<Handler>(handler));
    else
      std::forward<Handler>(handler)();
  }

 private:
  friend class TForm;
  EventDispatcher* dispatcher_ = nullptr;
  std::int64_t left_ = 0, top_ = 0;
  int width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
};

// A picture control. Its picture is created, white and at the control's size, at the
// first use of Canvas(); every change drawn on it is reported through OnInvalidate.
class TImage : public TControl {
 public:
  TCanvas& Canvas();
  bool HasPicture() const { return picture_ != nullptr; }
  TBitmap& Picture();  // creates it like Canvas() does

  std::function<void(const TCanvasRect&)> OnInvalidate;  // for the peer
  TMouseEvent OnMouseDown, OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnDblClick;

  void MouseDown(TMouseButton b, TShiftState s, int x, int y) { Fire(OnMouseDown, this, b, s, x, y); }
  void MouseMove(TShiftState s, int x, int y) { Fire(OnMouseMove, this, s, x, y); }
  void MouseUp(TMouseButton b, TShiftState s, int x, int y) { Fire(OnMouseUp, this, b, s, x, y); }
  void DblClick() { Fire(OnDblClick, this); }

 private:
  std::unique_ptr<TBitmap> picture_;
};

class TPanel : public TControl {
 public:
  TColor Color = clMedGray;
  TMouseEvent OnMouseDown, OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  void MouseDown(TMouseButton b, TShiftState s, int x, int y) { Fire(OnMouseDown, this, b, s, x, y); }
  void MouseMove(TShiftState s, int x, int y) { Fire(OnMouseMove, this, s, x, y); }
  void MouseUp(TMouseButton b, TShiftState s, int x, int y) { Fire(OnMouseUp, this, b, s, x, y); }
};

// A speed button; buttons with the same non-zero GroupIndex that were joined with
// JoinGroup form a radio group in which exactly one is down.
class TSpeedButton : public TControl {
 public:
  int GroupIndex = 0;
  int NumGlyphs = 1;
  bool Down() const { return down_; }
  // By the program: puts the others of the group up; fires nothing.
  void SetDown(bool down);
  static void JoinGroup(const std::vector<TSpeedButton*>& buttons);

  TNotifyEvent OnClick, OnDblClick;
  // A left press and release both over the button: a grouped button goes down (the
  // others up), then OnClick fires, also when it was down already.
  void UserClick();
  // The second press of a double click: OnDblClick if the button is down now.
  void UserDblClick();

 private:
  bool down_ = false;
  std::vector<TSpeedButton*> group_;
};

class TBitBtn : public TControl {
 public:
  TNotifyEvent OnClick;
  void UserClick() { Fire(OnClick, this); }
};

struct TOwnerDrawState {
  bool Selected = false;
  bool Focused = false;
  bool ComboEdit = false;  // the closed face
};
class TComboBox;
using TDrawItemEvent = std::function<void(TComboBox* Control, int Index, TRect Rect, TOwnerDrawState State)>;

// An owner-drawn drop-down list of Count entries.
class TComboBox : public TControl {
 public:
  int Count = 0;
  int ItemHeight = 20;
  int DropDownCount = 8;
  int ItemIndex() const { return item_index_; }
  void SetItemIndex(int i) { Set(item_index_, i); }  // by the program: no OnChange
  // The user picked an entry: select it, then OnChange.
  void UserSelect(int i);

  TNotifyEvent OnChange;
  TDrawItemEvent OnDrawItem;

  // The surface the OnDrawItem handler draws on; the peer sizes it, paints the entry's
  // background, calls DrawItem and shows the result.
  TBitmap Surface;
  TCanvas& Canvas() { return Surface.Canvas(); }
  void DrawItem(int index, TRect rect, TOwnerDrawState state) { Fire(OnDrawItem, this, index, rect, state); }

 private:
  int item_index_ = -1;
};

// Fixed-size images kept in order.
class TImageList {
 public:
  int Width = 8;
  int Height = 8;
  bool Masked = false;
  int Count() const { return static_cast<int>(images_.size()); }
  void Add(const TBitmap& image);
  // Copies image index into b (height set first, then width); false for an invalid index.
  bool GetBitmap(int index, TBitmap& b) const;

 private:
  std::vector<std::unique_ptr<TBitmap>> images_;
};

// The primary screen and the program-wide cursor.
class TScreen {
 public:
  explicit TScreen(Desktop& desktop) : desktop_(desktop) {}
  int Width() const { return desktop_.ScreenWidth(); }
  int Height() const { return desktop_.ScreenHeight(); }
  int Cursor() const { return cursor_; }
  void SetCursor(int id);
  // Installs a cursor resource under an id; a missing one leaves the slot empty.
  void LoadCursor(int id, const std::string& resource);
  bool HasCursor(int id) const;

 private:
  Desktop& desktop_;
  int cursor_ = 0;
  std::vector<int> installed_;
};

class TClipboard {
 public:
  explicit TClipboard(Desktop& desktop) : desktop_(desktop) {}
  void Assign(const TBitmap& b) { desktop_.SetClipboardBitmap(b); }

 private:
  Desktop& desktop_;
};

enum TBorderStyle { bsNone, bsSizeable };
enum TFormStyle { fsNormal, fsStayOnTop };

// The main window's own properties. The four transparency properties apply to the
// window only when they change.
class TForm : public TControl {
 public:
  explicit TForm(Desktop& desktop) : desktop_(desktop), events_(desktop) { dispatcher_ = &events_; }
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  std::string Caption;
  TColor Color = clWhite;
  bool Scaled = false;
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle s) { Set(border_style_, s); }
  TFormStyle FormStyle() const { return form_style_; }
  void SetFormStyle(TFormStyle s) { Set(form_style_, s); }
  bool DoubleBuffered() const { return double_buffered_; }
  void SetDoubleBuffered(bool v) { Set(double_buffered_, v); }

  const TWindowTransparency& Transparency() const { return transparency_; }
  bool AlphaBlend() const { return transparency_.AlphaBlend; }
  std::uint8_t AlphaBlendValue() const { return transparency_.AlphaBlendValue; }
  bool TransparentColor() const { return transparency_.TransparentColor; }
  TColor TransparentColorValue() const { return transparency_.TransparentColorValue; }
  void SetAlphaBlend(bool v) { SetTransparency(transparency_.AlphaBlend, v); }
  void SetAlphaBlendValue(std::uint8_t v) { SetTransparency(transparency_.AlphaBlendValue, v); }
  void SetTransparentColor(bool v) { SetTransparency(transparency_.TransparentColor, v); }
  void SetTransparentColorValue(TColor v) { SetTransparency(transparency_.TransparentColorValue, v); }

  // Repaints the window at once.
  void Refresh() { desktop_.Refresh(); }
  // Makes the window the one that receives the keys.
  void SetFocus() { desktop_.ActivateWindow(); }
  // Asks OnCloseQuery; closes the window for good when it allows.
  void Close();
  std::function<void(TObject* Sender, bool& CanClose)> OnCloseQuery;
  // The user or the session asked to close the window.
  void UserClose() { Enter([this] { Close(); }); }

  // A key pressed while the window has the keyboard; false when no handler took it.
  TKeyEvent OnKeyDown;
  bool KeyDown(TKeyCode key, TShiftState shift) {
    bool taken = false;
    Enter([&] {
      if (!OnKeyDown) return;
      OnKeyDown(this, key, shift);
      taken = key == 0;
    });
    return taken;
  }

  // Once, when the form and all its controls exist, before the window is shown.
  TNotifyEvent OnCreate;
  void DoCreate() { Fire(OnCreate, this); }
  // Just before the window first shows.
  TNotifyEvent OnShow;
  void DoShow() { Fire(OnShow, this); }
  // The global hot key registered under Id was pressed.
  std::function<void(TObject* Sender, int Id)> OnHotKey;
  void DoHotKey(int id) { Fire(OnHotKey, this, id); }
  // The primary screen took another size or place.
  TNotifyEvent OnScreenChange;
  void DoScreenChange() { Fire(OnScreenChange, this); }
  // Another process asked for an action by its name.
  std::function<void(TObject* Sender, const std::string& Action)> OnRemoteAction;
  void DoRemoteAction(const std::string& action) { Fire(OnRemoteAction, this, action); }

 protected:
  // The controls whose events enter the form through its dispatcher.
  void AddControls(std::initializer_list<TControl*> controls) {
    for (TControl* c : controls) c->dispatcher_ = &events_;
  }

  Desktop& desktop_;
  EventDispatcher events_;

 private:
  template <class T>
  void SetTransparency(T& field, T value) {
    if (field == value) return;
    field = value;
    desktop_.ApplyTransparency(transparency_);
  }
  TBorderStyle border_style_ = bsSizeable;
  TFormStyle form_style_ = fsNormal;
  bool double_buffered_ = false;
  TWindowTransparency transparency_{};
};
