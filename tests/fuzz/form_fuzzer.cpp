// The fuzzer's bytes become a sequence of every event the form can receive: pointer
// input on the picture and on the toolbar, toolbar buttons and lists, the hot key, the
// owner-drawn list entries, the keyboard's Ctrl and Shift, the clock, the clipboard,
// the screen, the closing question, and the keys that undo, redo and save. After every event the form's invariants are
// checked. LUMI_FUZZ_TRACE=1 in the environment prints each event as it is sent.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <memory>
#include <string>

#include "byte_reader.h"
#include "core/form.h"
#include "fakes/fake_desktop.h"
#include "form_invariants.h"

namespace {

enum Event : std::uint8_t {
  kPictureDown,
  kPictureMove,
  kPictureUp,
  kPictureDblClick,
  kPictureDoubleClick,  // the five calls of a double click
  kHotKey,
  kBrowseButton,
  kPenButton,
  kEraserButton,
  kEraserButtonDoubleClick,
  kButtonDblClick,
  kCopy,
  kPickWidth,
  kPickSwatch,
  kPanelDown,
  kPanelMove,
  kPanelUp,
  kDrawWidthItem,
  kDrawSwatchItem,
  kKeys,
  kClock,
  kClipboard,
  kScreen,
  kCapture,
  kQuit,
  kLongStroke,
  kKeyDown,     // a key with modifiers: Ctrl+Z, Ctrl+Shift+Z, Ctrl+Y or another
  kUndoRedo,    // undo of N changes, then redo of N
  kUndoAll,     // undo of every change, then redo of them all
  kSaving,      // saving pictures fails or works
  kEventCount
};

bool Tracing() {
  static const bool on = std::getenv("LUMI_FUZZ_TRACE") != nullptr;
  return on;
}

class Session {
 public:
  Session(const std::uint8_t* data, std::size_t size)
      : form_(std::make_unique<TForm1>(desktop_)), in_(data, size), check_(*form_, desktop_, events_) {}

  void Run() {
    Start();
    while (!in_.AtEnd() && !desktop_.closed) {
      Step(static_cast<Event>(in_.Byte() % kEventCount));
      check_.CheckAlways();
    }
  }

 private:
  void Log(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    char line[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(line, sizeof line, fmt, args);
    va_end(args);
    events_ += "  ";
    events_ += line;
    events_ += '\n';
    if (Tracing()) std::fprintf(stderr, "  %s\n", line);
  }

  void Start() {
    desktop_.screen_width = in_.Range(8, 80);
    desktop_.screen_height = in_.Range(8, 60);
    const std::uint8_t clock = in_.Byte();
    desktop_.now = clock < 192 ? 1'000'000u + clock : 0xFFFFFFFFu - (clock - 192) * 4u;
    desktop_.hot_key_taken = in_.Byte() == 0xFF;
    desktop_.PaintScreenPattern(1);
    desktop_.folders = {desktop_.home};
    Log("screen %dx%d, clock %u%s; DoCreate, DoShow", desktop_.screen_width, desktop_.screen_height, desktop_.now,
        desktop_.hot_key_taken ? ", hot key held by another client" : "");
    Handle([&] { form_->DoCreate(); });
    Handle([&] { form_->DoShow(); });
    check_.CheckAlways();
    check_.CheckDisplayComposed("start-up");
    if (form_->bmPen) start_ink_.Assign(*form_->bmPen);
  }

  // Runs one event through the form's entry points, which show a failure in the error box
  // and go on; true when one was shown. Only the failures the desktop was told to produce
  // may be shown, and none may get past the entry.
  bool Handle(const auto& handler, bool copying = false, bool saving = false) {
    const int failed_captures = desktop_.failed_captures;
    const std::size_t shown = desktop_.errors.size();
    try {
      handler();
    } catch (const std::exception& e) {
      check_.Fail(std::string("no failure gets past the event entry: ") + e.what());
    }
    if (desktop_.errors.size() == shown) return false;
    const bool expected = desktop_.failed_captures > failed_captures || (copying && desktop_.clipboard_error) ||
                          (saving && desktop_.write_error);
    for (std::size_t i = shown; i < desktop_.errors.size(); ++i) {
      Log("    -> failure shown: %s", desktop_.errors[i].c_str());
      if (!expected) check_.Fail("no failure that the desktop did not cause: " + desktop_.errors[i]);
    }
    return true;
  }

  TMouseButton Button() {
    const std::uint8_t b = in_.Byte() % 3;
    return b == 0 ? mbLeft : b == 1 ? mbRight : mbMiddle;
  }
  static const char* Name(TMouseButton b) { return b == mbLeft ? "left" : b == mbRight ? "right" : "middle"; }

  int X() { return in_.Coordinate(desktop_.screen_width); }
  int Y() { return in_.Coordinate(desktop_.screen_height); }

  void Step(Event e) {
    TForm1& f = *form_;
    switch (e) {
      case kPictureDown: {
        const TMouseButton b = Button();
        const TShiftState s = in_.Byte();
        const int x = X(), y = Y();
        Log("Image1.MouseDown(%s, shift %u, %d, %d)", Name(b), s, x, y);
        Handle([&] { f.Image1.MouseDown(b, s, x, y); });
        break;
      }
      case kPictureMove: {
        const int x = X(), y = Y();
        Log("Image1.MouseMove(%d, %d)", x, y);
        Handle([&] { f.Image1.MouseMove(0, x, y); });
        check_.CheckCursorFollowsMode();
        break;
      }
      case kPictureUp: {
        const TMouseButton b = Button();
        const int x = X(), y = Y();
        Log("Image1.MouseUp(%s, %d, %d)", Name(b), x, y);
        if (!Handle([&] { f.Image1.MouseUp(b, 0, x, y); })) check_.CheckAfterRelease();
        break;
      }
      case kPictureDblClick: {
        Log("Image1.DblClick()");
        const bool clears = !f.IsBrowseMode();
        Handle([&] { f.Image1.DblClick(); });
        if (clears) check_.CheckInkCleared("Image1.DblClick outside browse mode");
        break;
      }
      case kPictureDoubleClick: {
        const int x = X(), y = Y();
        Log("double click at %d, %d (down, up, DblClick, down with ssDouble, up)", x, y);
        const bool clears = !f.IsBrowseMode();
        Handle([&] { f.Image1.MouseDown(mbLeft, 0, x, y); });
        check_.CheckAlways();
        if (!Handle([&] { f.Image1.MouseUp(mbLeft, 0, x, y); })) check_.CheckAfterRelease();
        check_.CheckAlways();
        Handle([&] { f.Image1.DblClick(); });
        check_.CheckAlways();
        Handle([&] { f.Image1.MouseDown(mbLeft, ssDouble, x, y); });
        check_.CheckAlways();
        if (!Handle([&] { f.Image1.MouseUp(mbLeft, 0, x, y); })) check_.CheckAfterRelease();
        if (clears) check_.CheckInkCleared("a double click on the picture outside browse mode");
        break;
      }
      case kHotKey: {
        const std::uint8_t b = in_.Byte();
        const std::intptr_t id = b < 160 ? 1 : b < 200 ? b % 4 : static_cast<std::int32_t>(in_.U32());
        Log("DoHotKey(id %ld)", static_cast<long>(id));
        Handle([&] { f.DoHotKey(static_cast<int>(id)); });
        break;
      }
      case kBrowseButton:
        Log("bbtrans.UserClick()");
        Handle([&] { f.bbtrans.UserClick(); });
        check_.CheckDisplayComposed("a click on the browse button");
        break;
      case kPenButton:
        Log("btnPen.UserClick()");
        Handle([&] { f.btnPen.UserClick(); });
        break;
      case kEraserButton:
        Log("btnclr.UserClick()");
        Handle([&] { f.btnclr.UserClick(); });
        break;
      case kEraserButtonDoubleClick: {
        Log("double click on btnclr (UserClick, UserDblClick, UserClick)");
        Handle([&] { f.btnclr.UserClick(); });
        check_.CheckAlways();
        Handle([&] { f.btnclr.UserDblClick(); });
        if (f.btnclr.Down()) check_.CheckInkCleared("a double click on the eraser button");
        check_.CheckAlways();
        Handle([&] { f.btnclr.UserClick(); });
        break;
      }
      case kButtonDblClick: {
        TSpeedButton* buttons[] = {&f.bbtrans, &f.btnPen, &f.btnclr, &f.btnsave};
        const int i = in_.Range(0, 3);
        Log("speed button %d .UserDblClick()", i);
        Handle([&] { buttons[i]->UserDblClick(); });
        break;
      }
      case kCopy:
        Copy();
        break;
      case kPickWidth: {
        const int i = in_.Range(-1, 5);
        if (!f.cbWidth.Enabled()) break;  // a user cannot pick from a disabled list
        Log("cbWidth.UserSelect(%d)", i);
        Handle([&] { f.cbWidth.UserSelect(i); });
        break;
      }
      case kPickSwatch: {
        const int i = in_.Range(-1, 16);
        if (!f.cbCOlor.Enabled()) break;
        Log("cbCOlor.UserSelect(%d)", i);
        Handle([&] { f.cbCOlor.UserSelect(i); });
        break;
      }
      case kPanelDown: {
        const TMouseButton b = Button();
        const int x = X(), y = Y();
        Log("Panel1.MouseDown(%s, %d, %d)", Name(b), x, y);
        Handle([&] { f.Panel1.MouseDown(b, 0, x, y); });
        break;
      }
      case kPanelMove: {
        const int x = X(), y = Y();
        Log("Panel1.MouseMove(%d, %d)", x, y);
        Handle([&] { f.Panel1.MouseMove(0, x, y); });
        if (f.Screen.Cursor() != crDefault) check_.Fail("the toolbar shows the default cursor");
        break;
      }
      case kPanelUp: {
        const TMouseButton b = Button();
        const int x = X(), y = Y();
        Log("Panel1.MouseUp(%s, %d, %d)", Name(b), x, y);
        if (!Handle([&] { f.Panel1.MouseUp(b, 0, x, y); })) check_.CheckPanelInside();
        break;
      }
      case kDrawWidthItem:
        DrawItem(f.cbWidth, "cbWidth");
        break;
      case kDrawSwatchItem:
        DrawItem(f.cbCOlor, "cbCOlor");
        break;
      case kKeys: {
        const std::uint8_t b = in_.Byte();
        desktop_.ctrl_down = b & 1;
        desktop_.shift_down = b & 2;
        Log("keys: Ctrl %s, Shift %s", desktop_.ctrl_down ? "down" : "up", desktop_.shift_down ? "down" : "up");
        break;
      }
      case kClock:
        Clock();
        break;
      case kClipboard: {
        const bool fails = in_.Byte() & 1;
        if (fails)
          desktop_.clipboard_error = "held by another program";
        else
          desktop_.clipboard_error.reset();
        Log("clipboard %s", fails ? "cannot be taken" : "works");
        break;
      }
      case kScreen: {
        desktop_.screen_width = in_.Range(1, 80);
        desktop_.screen_height = in_.Range(1, 80);
        const std::uint8_t seed = in_.Byte();
        desktop_.PaintScreenPattern(seed);
        Log("screen becomes %dx%d, picture %u", desktop_.screen_width, desktop_.screen_height, seed);
        break;
      }
      case kCapture:
        desktop_.capture_fails = in_.Byte() & 1;
        Log("screen capture %s", desktop_.capture_fails ? "fails" : "works");
        break;
      case kQuit: {
        desktop_.answer_yes = in_.Byte() & 1;
        Log("btnquit.UserClick(), answer %s", desktop_.answer_yes ? "Yes" : "No");
        Handle([&] { f.btnquit.UserClick(); });
        if (desktop_.closed != desktop_.answer_yes) check_.Fail("the window closes exactly on Yes");
        if (desktop_.closed && desktop_.hot_key_registered) check_.Fail("the hot key is released on closing");
        break;
      }
      case kLongStroke:
        LongStroke();
        break;
      case kKeyDown:
        KeyDown();
        break;
      case kUndoRedo:
        UndoRedo(in_.Range(1, 8));
        break;
      case kUndoAll:
        UndoRedo(-1);
        break;
      case kSaving: {
        const bool fails = in_.Byte() & 1;
        if (fails)
          desktop_.write_error = "No space left on device";
        else
          desktop_.write_error.reset();
        Log("saving pictures %s", fails ? "fails" : "works");
        break;
      }
      case kEventCount:
        break;
    }
  }

  // The copy must put exactly the picture (or with Shift the ink) on the clipboard, or
  // report that it could not.
  void Copy() {
    TForm1& f = *form_;
    Log("btnsave.UserClick() with Shift %s", desktop_.shift_down ? "down" : "up");
    TBitmap expected;
    expected.Assign(desktop_.shift_down ? *f.bmPen : f.Image1.Picture());
    desktop_.clipboard.reset();
    const bool failed = Handle([&] { f.btnsave.UserClick(); }, true);
    if (desktop_.clipboard_error) {
      if (!failed) check_.Fail("a clipboard that cannot be taken is reported");
      return;
    }
    if (!desktop_.clipboard) check_.Fail("the copy reaches the clipboard");
    const TBitmap& got = *desktop_.clipboard;
    if (got.Width() != expected.Width() || got.Height() != expected.Height())
      check_.Fail("the clipboard holds the whole picture");
    for (int y = 0; y < got.Height(); ++y)
      for (int x = 0; x < got.Width(); ++x)
        if (got.Pixel(x, y) != expected.Pixel(x, y)) check_.Fail("the clipboard holds the picture's pixels");
  }

  // The toolkit's view of an owner-drawn entry: a surface the size of the list's face,
  // the entry's background painted, then the handler. The rectangle is usually the
  // entry's, sometimes anything at all.
  void DrawItem(TComboBox& list, const char* name) {
    const int index = in_.Range(-1, list.Count - 1);
    const std::uint8_t kind = in_.Byte();
    TRect r;
    if (kind < 200) {
      r = Rect(0, 0, in_.Range(0, 60), in_.Range(0, 30));
    } else {
      r.Left = in_.Coordinate(60);
      r.Top = in_.Coordinate(30);
      r.Right = in_.Coordinate(60);
      r.Bottom = in_.Coordinate(30);
    }
    TOwnerDrawState state;
    const std::uint8_t s = in_.Byte();
    state.Selected = s & 1;
    state.Focused = s & 2;
    state.ComboEdit = s & 4;
    list.Surface.SetSize(in_.Range(0, 60), in_.Range(0, 30));
    TCanvas& c = list.Canvas();
    c.Brush.SetColor(state.Selected ? clBlue : clWhite);
    c.Brush.SetStyle(bsSolid);
    c.FillRect({0, 0, list.Surface.Width(), list.Surface.Height()});
    Log("%s.DrawItem(%d, rect %d,%d,%d,%d, state %u) on %dx%d", name, index, r.Left, r.Top, r.Right, r.Bottom, s & 7,
        list.Surface.Width(), list.Surface.Height());
    Handle([&] { list.DrawItem(index, r, state); });
  }

  void Clock() {
    const std::uint8_t kind = in_.Byte() % 5;
    const std::uint8_t b = in_.Byte();
    switch (kind) {
      case 0: desktop_.now += b; break;
      case 1: desktop_.now += 199 + b % 3; break;  // around the click guard's edge
      case 2: desktop_.now = 0xFFFFFFFFu - b; break;  // just before the wrap
      case 3: desktop_.now += 0x80000000u; break;
      default: desktop_.now = in_.U32(); break;
    }
    Log("clock becomes %u", desktop_.now);
  }

  // A burst of moves along a line, drawn without the loupe; now and then longer than the
  // point record (rarely, as such a stroke costs as much as a thousand short inputs).
  void LongStroke() {
    TForm1& f = *form_;
    const std::uint8_t b = in_.Byte();
    const int n = b < 240 ? 20 + b : kPointCapacity - 40 + (b - 240) * 8;
    const int x0 = X(), y0 = Y(), x1 = X(), y1 = Y();
    desktop_.ctrl_down = false;
    Log("Ctrl up; %d moves from %d,%d to %d,%d", n, x0, y0, x1, y1);
    const std::int64_t dx = std::int64_t{x1} - x0, dy = std::int64_t{y1} - y0;
    for (int i = 0; i < n; ++i) {
      const int x = static_cast<int>(x0 + dx * i / n), y = static_cast<int>(y0 + dy * i / n);
      Handle([&] { f.Image1.MouseMove(0, x, y); });
    }
    check_.CheckCursorFollowsMode();
  }

  // A key as the window passes it on. An undo or redo (the ink changed) leaves the display
  // composed; during a stroke the keys change nothing.
  void KeyDown() {
    TForm1& f = *form_;
    static const struct {
      TKeyCode key;
      TShiftState shift;
    } keys[] = {{vkZ, ssCtrl}, {vkZ, ssCtrl | ssShift}, {vkY, ssCtrl}, {vkZ, 0},
                {vkY, ssCtrl | ssAlt}, {'A', ssCtrl}, {vkS, ssCtrl}, {vkS, ssCtrl | ssShift}};
    const auto& k = keys[in_.Byte() % std::size(keys)];
    Log("KeyDown(%c, shift %u)", static_cast<char>(k.key), k.shift);
    if (k.key == vkS) return Save(k.shift & ssShift);
    const bool held = f.LBtnDwn;
    TBitmap before;
    before.Assign(*f.bmPen);
    Handle([&] { f.KeyDown(k.key, k.shift); });
    if (held) {
      check_.CheckSameInk(before, "undo or redo during a stroke changes nothing");
    } else if (!check_.SameInk(before)) {
      check_.CheckDisplayComposed("undo or redo");
    }
  }

  // A save writes exactly the picture (or the ink) once, or reports that it could not and
  // writes nothing.
  void Save(bool ink) {
    TForm1& f = *form_;
    TBitmap expected;
    expected.Assign(ink ? *f.bmPen : f.Image1.Picture());
    if (!ink && f.LBtnDwn && f.strokeFrameShown) {  // the eraser's frame is left out
      expected.SetSize(f.bmBG->Width(), f.bmBG->Height());
      expected.Canvas().DrawLayers(0, 0, *f.bmBG, *f.bmPen);
    }
    const std::size_t written = desktop_.written.size();
    // In browse mode the live desktop shows through the picture: it is read at the save.
    const bool live = !ink && f.IsBrowseMode();
    const bool failed = Handle([&] { f.KeyDown(vkS, ink ? ssCtrl | ssShift : ssCtrl); }, false, true);
    if (desktop_.write_error || (live && desktop_.capture_fails)) {
      if (!failed || desktop_.written.size() != written) check_.Fail("a save that cannot be written is reported");
      return;
    }
    if (live) {
      TBitmap desk;
      desk.SetSize(f.bmPen->Width(), f.bmPen->Height());
      for (int y = 0; y < desk.Height(); ++y)
        for (int x = 0; x < desk.Width(); ++x)
          desk.SetPixel(x, y, desktop_.screen.Contains(x, y) ? desktop_.screen.Pixel(x, y) : clBlack);
      expected.SetSize(desk.Width(), desk.Height());
      expected.Canvas().DrawLayers(0, 0, desk, *f.bmPen);
    }
    if (failed || desktop_.written.size() != written + 1) check_.Fail("a save writes one picture");
    const FakeDesktop::Written& w = desktop_.written.back();
    if (w.key_transparent != ink) check_.Fail("the ink alone is saved with its key colour transparent");
    const TBitmap& got = *w.picture;
    if (got.Width() != expected.Width() || got.Height() != expected.Height()) check_.Fail("the whole picture is saved");
    for (int y = 0; y < got.Height(); ++y)
      for (int x = 0; x < got.Width(); ++x)
        if (got.Pixel(x, y) != expected.Pixel(x, y)) check_.Fail("the saved picture holds the picture's pixels");
  }

  // Undoing n changes (all when n < 0) and redoing as many gives the ink back byte for byte;
  // undoing all gives the ink of the start.
  void UndoRedo(int n) {
    TForm1& f = *form_;
    if (f.LBtnDwn) return;
    Log(n < 0 ? "undo all, redo all" : "undo %d, redo %d", n, n);
    // What is drawn but not yet kept counts as a change, as it does for the first undo.
    f.RecordInkChange();
    TBitmap now;
    now.Assign(*f.bmPen);
    int undone = 0;
    while ((n < 0 || undone < n) && f.InkHistory.CanUndo()) {
      Handle([&] { f.Undo(); });
      ++undone;
    }
    if (undone > 0) check_.CheckDisplayComposed("undo");
    if (n < 0) check_.CheckSameInk(start_ink_, "undoing every change gives the ink of the start");
    for (int i = 0; i < undone; ++i) Handle([&] { f.Redo(); });
    check_.CheckSameInk(now, "undoing changes and redoing as many gives the ink back");
    if (undone > 0) check_.CheckDisplayComposed("redo");
  }

  FakeDesktop desktop_;
  std::unique_ptr<TForm1> form_;
  TBitmap start_ink_;
  std::string events_;
  ByteReader in_;
  FormInvariants check_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (Tracing()) std::fprintf(stderr, "--- input of %zu bytes\n", size);
  Session(data, size).Run();
  return 0;
}
