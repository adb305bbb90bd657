#pragma once
// The one main window: all state of the program and every handler. Members are
// defined in the folder of the subsystem they belong to:
//   core/         surfaces and composition, palette, strokes, gap filling
//   interaction/  modes, loupe
//   shell/        start-up and snapshot, see-through and copy, toolbar
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ink_history.h"
#include "raster/bitmap.h"
#include "raster/canvas.h"
#include "raster/color.h"
#include "raster/geometry.h"
#include "platform/controls.h"
#include "platform/desktop.h"

constexpr int nmBrowse = 0;
constexpr int nmPen = 1;
constexpr int nmEraser = 2;

constexpr int crDefault = 0;
constexpr int crPen = 4;
constexpr int crEraser = 5;

constexpr int kHotKeyId = 1;

struct TMessage {
  std::uint32_t Msg = 0;
  std::intptr_t WParam = 0;
  std::intptr_t LParam = 0;
};
constexpr std::uint32_t WM_HOTKEY = 0x0312;

// Capacity of a stroke's point record and of the fill list of one release.
constexpr int kPointCapacity = 10001;

// Turns every KeyColor pixel of b into c, column by column.
void ReplaceColor(TBitmap& b, TColor c);

// The fill points of one gap filling: the step and the list that FillSegment and
// AddFillPoint share.
struct TFillList {
  long double step = 0;
  std::array<TPoint, kPointCapacity> fillPoint{};
  int FillPointCount = 0;
};

class TForm1 : public TForm {
 public:
  explicit TForm1(Desktop& desktop);
  ~TForm1() override;

  // Components of the window.
  TImage Image1;  // the display picture, whole client area
  TImage Image2;  // the loupe
  TPanel Panel1;  // the toolbar
  TSpeedButton bbtrans, btnclr, btnsave, btnPen;
  TComboBox cbWidth, cbCOlor;
  TBitBtn btnquit;
  TImageList ILbmp;  // the 16 swatches

  TScreen Screen;
  TClipboard Clipboard;

  // ---- Fields, in declaration order; zero until FormCreate and ModeInit run. ----
  bool LBtnDwn = false;
  std::unique_ptr<TBitmap> bmBG;
  std::unique_ptr<TBitmap> bmPen;
  std::unique_ptr<TBitmap> bmloope;
  int bx = 0, by = 0;
  bool Ldwn = false;
  int lbx = 0, lby = 0;
  std::unique_ptr<TBitmap> Maskbm;
  std::unique_ptr<TBitmap> Mergebm;
  bool isSolid = false;
  int Nmode = nmBrowse;
  std::uint32_t ClrTime = 0;
  TColor PColor = clBlack;
  int Pindex = 0;
  int Eindex = 0;
  std::array<TPoint, kPointCapacity> plotPoint{};
  int PlotPointCount = 0;
  // The swatch kind of the stroke in progress, taken when the pen is prepared (at its press,
  // or when it is taken up during the stroke): a swatch picked with the keyboard during a
  // stroke takes effect at the next press, like its colour.
  bool strokeIsSolid = true;
  // What the stroke in progress has drawn with each tool: an eraser frame (at bx, by), and a
  // pen line since another tool last acted (canvases prepared, the line's last point set).
  // A tool taken up during a stroke starts there afresh: the eraser does not erase under an
  // earlier stroke's frame, and the pen draws no line from where it last drew.
  bool strokeFrameShown = false;
  bool strokePenStarted = false;

  // ---- Undo and redo (core/undo.cpp), keys (interaction/keys.cpp), saving (shell/save.cpp) ----
  // The ink layer's changes: every stroke at its release, every clear.
  TInkHistory InkHistory;
  // The change kept at the last release on the picture (0: none). A double click's first
  // click leaves one, which the clear that follows takes back with it.
  std::uint64_t releaseChange = 0;
  std::uint64_t RecordInkChange();  // the id of the change kept, 0 when nothing changed
  void Undo();
  void Redo();
  void FormKeyDown(TObject* Sender, TKeyCode& Key, TShiftState Shift);
  // The display picture, or the ink layer with KeyColor transparent, as a new PNG file in
  // the user's pictures folder.
  void SavePicture(bool inkOnly);
  std::string PicturesFolder();

  // ---- Surfaces (core/surfaces.cpp) ----
  bool IsBrowseMode() const { return Nmode == nmBrowse; }
  bool IsPenMode() const { return Nmode == nmPen; }
  bool IsEraserMode() const { return Nmode == nmEraser; }
  void ClearInk();
  void MakeBitmapImage();
  TCanvas& DisplayCanvas() { return Image1.Canvas(); }

  // ---- Palette (core/palette.cpp) ----
  void cbColorChange(TObject* Sender);
  void StampPattern(TCanvas& canvas, TCoord x, TCoord y);

  // ---- Strokes (core/strokes.cpp) ----
  int PenRadius() const;
  int EraserRadius() const;
  void SetCanvas(TCanvas& Acanvas);
  void ResetCanvas(TCanvas& Acanvas);
  void DrawPenDot(TCanvas& canvas, int x, int y);
  void DrawPenTo(TCanvas& canvas, int x, int y);
  void PreparePen();
  void StartPenLine(int x, int y);
  void DrawEraserFrame(int x, int y);
  void EraseAt(TCoord x, TCoord y);
  void AddPlotPoint(int x, int y);
  void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Image1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void Image1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Image1DblClick(TObject* Sender);
  void btnclrDblClick(TObject* Sender);

  // ---- Gap filling (core/gap_filling.cpp) ----
  void FillStroke();
  int FillStep() const;  // spacing of the fill points for the current tool
  void FillSegment(TFillList& fill, TPoint A, TPoint B);
  void AddFillPoint(TFillList& fill, TCoord x, TCoord y);
  void DrawFillPoints(TFillList& fill);  // stamps or erases the list, then empties it

  // ---- Modes (interaction/modes.cpp) ----
  void SetBrowseMode();
  void SetPenMode();
  void SetEraserMode();
  void ApplyMode();
  void NextMode();
  void SwapTool();
  void ModeInit();
  void UpdateCursor();
  void WMHotKey(const TMessage& Msg);
  void bbTransClick(TObject* Sender);
  void btnPenClick(TObject* Sender);
  void btnclrClick(TObject* Sender);
  void cbWidthChange(TObject* Sender);

  // ---- Loupe (interaction/loupe.cpp) ----
  bool IsCtrlDown();
  void ShowLoupe(int X, int Y);  // the last step of every move over the picture

  // ---- Start-up, snapshot, closing (shell/startup.cpp) ----
  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void SetFullScreen();
  void GetDesktopImagesub();
  void GetDesktopImage();
  // The screen into shot as it shows beneath the window, which is out of the way meanwhile and
  // shows again whatever the reading does.
  void CaptureBeneathWindow(TBitmap& shot);
  void SetKey();
  void btnQuitClick(TObject* Sender);

  // ---- The screen changed (shell/startup.cpp) ----
  // The primary screen took another size or place: the window covers it again, the surfaces
  // take its size with the ink kept where it was drawn.
  void FormScreenChanged(TObject* Sender);

  // ---- Copy (shell/copy.cpp) ----
  bool IsShiftDown();
  void btnSaveClick(TObject* Sender);
  void CopyPicture(bool inkOnly);  // the ink layer alone, or the display picture

  // ---- Control from another process (shell/remote_actions.cpp) ----
  // What another process may ask of the running program, by name: "next-mode", "pen",
  // "eraser", "browse", "clear", "undo", "redo", "copy", "copy-ink", "save", "save-ink",
  // "quit", and "activate" for a second start.
  static const std::vector<std::string>& RemoteActionNames();
  // Runs the named action the way its button, key or double click does; false for a name
  // not in the list, which changes nothing.
  bool RemoteAction(const std::string& name);

  // ---- Toolbar (shell/toolbar.cpp) ----
  void Panel1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Panel1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void Panel1MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void correctPanelposition();
  void cbWidthDrawItem(TComboBox* Control, int Index, TRect Rect, TOwnerDrawState State);
  void cbCOlorDrawItem(TComboBox* Control, int Index, TRect Rect, TOwnerDrawState State);

 private:
  void WithWindowAway(const std::function<void()>& read);
  void FillRecordedPoints();  // fills the record's gaps and restarts it when it is full

  // What the display was last composed from (core/surfaces.cpp): while none of it changed
  // other than through the display's and the ink layer's canvases, the next composition
  // need only redo what those canvases changed.
  struct TComposedFrom {
    const TBitmap* display = nullptr;
    const TBitmap* background = nullptr;
    const TBitmap* ink = nullptr;
    std::uint64_t background_generation = 0;
    bool background_transparent = false;
    bool ink_transparent = false;
    TColor ink_key = 0;
  };
  TComposedFrom composed_from_;
};
