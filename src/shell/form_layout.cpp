// The window's layout: every control with its place, size, settings and handlers.
#include "core/form.h"
#include "core/palette.h"

namespace {

// Top 3 and height 26 are fixed here, so a button ends at 29, within the 31 pixels of Panel1's
// height. The three mode buttons pass group 2, btnsave passes 0 and stays out of JoinGroup.
void PlaceButton(TSpeedButton& b, int left, int width, const char* hint, int group, int glyphs) {
  b.SetBounds(left, 3, width, 26);
  b.Hint = hint;
  b.GroupIndex = group;
  b.NumGlyphs = glyphs;
}

// The list gets a number of entries but no texts: its OnDrawItem handler draws an entry from the
// index alone, so count must fit the indexes that handler expects.
void PlaceList(TComboBox& list, int left, int width, const char* hint, int count, int drop_down, int tab) {
  list.SetBounds(left, 3, width, 26);
  list.Hint = hint;
  list.Count = count;
  list.ItemHeight = 20;
  list.DropDownCount = drop_down;
  list.TabOrder = tab;
}

}  // namespace

// One list of settings, control by control, top to bottom as the window's resource would hold
// them: longer than a function should be, but a table to read rather than logic to follow.
TForm1::TForm1(Desktop& desktop) : TForm(desktop), Screen(desktop), Clipboard(desktop) {
  SetBorderStyle(bsNone);
  SetFormStyle(fsStayOnTop);
  // Only a starting size: SetFullScreen, called from FormCreate, replaces it with the screen's.
  SetBounds(0, 0, 800, 456);
  Caption = "Lumiscribe";
  Color = clWhite;
  Scaled = false;
  events_.Title = "Lumiscribe";  // the caption of the error box
  AddControls({&Image1, &Image2, &Panel1, &bbtrans, &btnclr, &btnsave, &btnPen, &cbWidth, &cbCOlor, &btnquit});
  // The handlers capture this, so the form must stay at its address while they can run. The
  // bitmaps they draw on are made in FormCreate, not here.
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnCloseQuery = [this](TObject* s, bool& can_close) { FormCloseQuery(s, can_close); };
  OnKeyDown = [this](TObject* s, TKeyCode& key, TShiftState st) { FormKeyDown(s, key, st); };
  OnHotKey = [this](TObject*, int id) { WMHotKey({WM_HOTKEY, id, 0}); };
  OnScreenChange = [this](TObject* s) { FormScreenChanged(s); };
  OnRemoteAction = [this](TObject*, const std::string& action) { RemoteAction(action); };

  Image1.SetBounds(0, 0, 800, 456);  // aligned to the whole client area
  Image1.OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState st, int x, int y) { Image1MouseDown(s, b, st, x, y); };
  Image1.OnMouseMove = [this](TObject* s, TShiftState st, int x, int y) { Image1MouseMove(s, st, x, y); };
  Image1.OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState st, int x, int y) { Image1MouseUp(s, b, st, x, y); };
  Image1.OnDblClick = [this](TObject* s) { Image1DblClick(s); };

  // FormCreate changes the size to 250 by 200 and makes bmloope half of that, 125 by 100.
  Image2.SetBounds(133, 136, 185, 145);
  Image2.SetEnabled(false);  // never takes pointer input

  Panel1.SetBounds(0, 0, 265, 31);
  Panel1.Color = clMedGray;
  Panel1.Hint = "ドラッグで移動";
  // One drag: the press stores the grab point and sets Ldwn, moves shift the panel only while it
  // is set, and the release brings the panel back inside the window.
  Panel1.OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState st, int x, int y) { Panel1MouseDown(s, b, st, x, y); };
  Panel1.OnMouseMove = [this](TObject* s, TShiftState st, int x, int y) { Panel1MouseMove(s, st, x, y); };
  Panel1.OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState st, int x, int y) { Panel1MouseUp(s, b, st, x, y); };

  PlaceButton(bbtrans, 231, 25, "ブラウズモード", 2, 4);
  PlaceButton(btnclr, 187, 25, "イレイザーモード", 2, 4);
  PlaceButton(btnsave, 47, 30, "画面コピー", 0, 1);
  PlaceButton(btnPen, 209, 25, "ペンモード", 2, 4);
  TSpeedButton::JoinGroup({&bbtrans, &btnclr, &btnPen});
  bbtrans.SetDown(true);
  bbtrans.OnClick = [this](TObject* s) { bbTransClick(s); };
  btnclr.OnClick = [this](TObject* s) { btnclrClick(s); };
  btnclr.OnDblClick = [this](TObject* s) { btnclrDblClick(s); };
  btnsave.OnClick = [this](TObject* s) { btnSaveClick(s); };
  btnPen.OnClick = [this](TObject* s) { btnPenClick(s); };

  // Indexes 0 to 4: in pen mode cbWidthDrawItem previews them as widths 3, 6, 9, 12 and 15.
  PlaceList(cbWidth, 133, 53, "太さ", 5, 8, 0);
  cbWidth.OnChange = [this](TObject* s) { cbWidthChange(s); };
  cbWidth.OnDrawItem = [this](TComboBox* c, int i, TRect r, TOwnerDrawState st) { cbWidthDrawItem(c, i, r, st); };
  // The last index, 15, is the one cbCOlorDrawItem treats apart, so this count and that test must
  // change together.
  PlaceList(cbCOlor, 78, 54, "色", 16, 16, 1);
  cbCOlor.OnChange = [this](TObject* s) { cbColorChange(s); };
  cbCOlor.OnDrawItem = [this](TComboBox* c, int i, TRect r, TOwnerDrawState st) { cbCOlorDrawItem(c, i, r, st); };

  btnquit.SetBounds(17, 3, 30, 26);
  btnquit.Hint = "終了する";
  btnquit.TabOrder = 2;
  btnquit.OnClick = [this](TObject* s) { btnQuitClick(s); };

  ILbmp.Width = 8;
  ILbmp.Height = 8;
  ILbmp.Masked = false;
  // cbCOlorDrawItem fetches swatches by list index, so their order is the order of the entries.
  LoadSwatches(ILbmp);
}

// The hot key is given back in FormCloseQuery, once the user agrees to close, not here.
TForm1::~TForm1() = default;
