// The framework's controls, one per description, over the widgets of the
// platform layer: push buttons, check boxes, radio buttons and scroll bars
// are the layer's controls; edit texts are TextEdit fields in a sunken white
// frame; list boxes are the layer's lists; pop-up menus show the chosen item
// of a menu resource and open it with PopUpMenuSelect; static texts, group
// boxes, icons and pictures are drawn here. Every operation checks the
// control against the live ones, so a stale reference does nothing.
#include <algorithm>
#include <memory>

#include "dialogs/PortableViews.h"
#include "toolbox/Controls.h"
#include "toolbox/Fonts.h"
#include "toolbox/Lists.h"
#include "toolbox/Menus.h"
#include "toolbox/TextEdit.h"
#include "toolbox/Windows.h"

namespace PortableViews {

// One record per control, found again by its address. CreatePlatformControl fills in only the
// handle that suits the kind, and most later operations test that handle instead of the kind: a
// null te, list, menu or native means the operation does not apply. The rectangle is in the
// window's local coordinates.
struct PortControl {
  int16_t kind = 0;
  WindowPtr window = nullptr;
  Rect rect{};
  PortString title;
  PortString text;  // static texts
  // For an edit text, 1 makes the field read-only; for a pop-up menu it is the ID of the menu
  // resource.
  int16_t aux = 0;
  bool visible = true;
  bool enabled = true;
  ControlHandle native = nullptr;  // buttons, check boxes, radio buttons, scroll bars
  TEHandle te = nullptr;           // edit texts
  bool editable = true;
  ListHandle list = nullptr;       // list boxes
  MenuHandle menu = nullptr;       // pop-up menus
  // Callers count items from 0, so GetMenuControlSelection and SelectMenuControlItem convert by
  // one.
  int16_t menuValue = 1;           // the chosen item, from 1
};

namespace {

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kFrame{0x8888, 0x8888, 0x8888};
constexpr RGBColor kDimmed{0x9000, 0x9000, 0x9000};
constexpr RGBColor kReadOnly{0xF2F2, 0xF2F2, 0xF2F2};
constexpr RGBColor kPopupFace{0xF8F8, 0xF8F8, 0xF8F8};
constexpr int16_t kScrollBarWidth = 16;
constexpr int16_t kGroupTitleInset = 8;

// Owns the records. Holding them by pointer keeps their addresses valid as references while the
// vector grows. The order is that of creation, which drawing and hit testing both follow.
std::vector<std::unique_ptr<PortControl>> gControls;
// Does not own the controls. An entry may be null once the focus has been cleared.
std::map<WindowPtr, PortControl*> gFocus;

// The reference is only compared with the addresses in the list and not followed until it matches,
// so one to a disposed control gives null.
PortControl* Live(PortControlRef c) {
  if (!c) return nullptr;
  for (const auto& p : gControls)
    if (p.get() == c) return c;
  return nullptr;
}

// Makes the control's window port current with the dialog font; the port,
// colours and font are put back afterwards.
class ControlPort {
 public:
  // The old port is noted before the switch; font and colours are read after it, because they
  // belong to the control's own port.
  explicit ControlPort(const PortControl& c) {
    GetPort(&saved_);
    SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(c.window)));
    GrafPtr port = nullptr;
    GetPort(&port);
    font_ = port->txFont;
    size_ = port->txSize;
    face_ = port->txFace;
    GetForeColor(&fore_);
    GetBackColor(&back_);
    UseDialogFont();
  }
  // Font and colours go back first, since those calls act on the current port; only then does the
  // earlier port return.
  ~ControlPort() {
    TextFont(font_);
    TextSize(size_);
    TextFace(face_);
    RGBForeColor(&fore_);
    RGBBackColor(&back_);
    SetPort(saved_);
  }
  ControlPort(const ControlPort&) = delete;
  ControlPort& operator=(const ControlPort&) = delete;
  // The window's background as it was on entry, for erasing after field or list colours have been
  // set.
  const RGBColor& back() const { return back_; }

 private:
  GrafPtr saved_ = nullptr;
  short font_ = 0, size_ = 0;
  Style face_ = 0;
  RGBColor fore_{}, back_{};
};

// Measures the font of the current port, so a ControlPort must be in force. With ascent 12 and
// descent 3 the font needs 17; a layout line height of 16 then gives 17, and one of 20 gives 20.
short LineHeightOf(int16_t kind) {
  AVControlMetrics m;
  Layout::GetControlTypeMetrics(kind, m);
  FontInfo info{};
  GetFontInfo(&info);
  return std::max<short>(short(info.ascent + info.descent + 2), m.lineHeight);
}

// Draws the characters from "from" up to but not including "to". Trailing spaces are dropped, so a
// line of spaces alone draws nothing.
void DrawLine(short h, short v, const char* text, int from, int to) {
  while (to > from && text[to - 1] == ' ') --to;
  MoveTo(h, v);
  if (to > from) DrawText(text, short(from), short(to - from));
}

// The field's area inside its sunken frame.
Rect FieldRect(const PortControl& c) { return c.rect; }

// TextEdit draws and erases with the port's current colours, so this comes before each call that
// may redraw a field. A read-only field keeps black text on grey; a disabled one has dimmed text
// on the same grey.
void WithFieldColours(const PortControl& c) {
  RGBBackColor(c.editable && c.enabled ? &kWhite : &kReadOnly);
  RGBForeColor(c.enabled ? &kBlack : &kDimmed);
}

// The title takes the left part and the box starts 6 pixels after it, but keeps a width of 20. In
// a rectangle from 10 to 200, a title 60 wide puts the box at 76; one 180 wide would give 196 and
// is held at 180. TextWidth measures in the current font, so the dialog font must be set.
Rect PopupBox(const PortControl& c) {
  Rect box = c.rect;
  if (c.title.Length() > 0) box.left = short(box.left + TextWidth(c.title.CStr(), 0, short(c.title.Length())) + 6);
  if (box.left > box.right - 20) box.left = short(box.right - 20);
  return box;
}

void DrawStaticText(const PortControl& c) {
  RGBForeColor(c.enabled ? &kBlack : &kDimmed);
  FontInfo info{};
  GetFontInfo(&info);
  const short line = LineHeightOf(kLayoutStaticText);
  // Each entry is the offset where a line starts, and a line ends where the next begins. Starts of
  // 0 and 6 in a text of 11 characters draw 0 to 6 and 6 to 11.
  std::vector<int> starts;
  Layout::GetTextLineBreaks(c.text, c.rect.right - c.rect.left, starts);
  const int n = c.text.Length();
  for (size_t i = 0; i < starts.size(); ++i) {
    const int to = i + 1 < starts.size() ? starts[i + 1] : n;
    DrawLine(c.rect.left, short(c.rect.top + info.ascent + int(i) * line), c.text.CStr(), starts[i], to);
  }
}

void DrawGroupBox(const PortControl& c, const RGBColor& back) {
  FontInfo info{};
  GetFontInfo(&info);
  Rect frame = c.rect;
  const short titleWidth = short(c.title.Length() ? TextWidth(c.title.CStr(), 0, short(c.title.Length())) : 0);
  // The frame's top edge drops by half the text height to run through the middle of the title.
  // With top 10, ascent 12 and descent 4 it lies at 18, while the title's gap spans 10 to 26.
  if (titleWidth) frame.top = short(frame.top + (info.ascent + info.descent) / 2);
  RGBForeColor(&kFrame);
  FrameRect(&frame);
  if (titleWidth) {
    Rect gap{c.rect.top, short(c.rect.left + kGroupTitleInset - 2), short(c.rect.top + info.ascent + info.descent),
             short(c.rect.left + kGroupTitleInset + titleWidth + 2)};
    // The gap must match the window, not whatever background was last set, or a coloured patch
    // would show behind the title.
    RGBBackColor(&back);
    EraseRect(&gap);
    RGBForeColor(c.enabled ? &kBlack : &kDimmed);
    DrawLine(short(c.rect.left + kGroupTitleInset), short(c.rect.top + info.ascent), c.title.CStr(), 0,
             c.title.Length());
  }
}

// The frame lies outside the control's rectangle: for a left edge at 10 it is drawn at 8 and the
// filling starts at 9. Code that erases a field must therefore reach at least 2 pixels beyond the
// rectangle.
void DrawEditText(PortControl& c) {
  Rect outer = FieldRect(c);
  InsetRect(&outer, -2, -2);
  RGBForeColor(&kFrame);
  FrameRect(&outer);
  WithFieldColours(c);
  Rect inner = FieldRect(c);
  InsetRect(&inner, -1, -1);
  EraseRect(&inner);
  TEUpdate(&inner, c.te);
}

void PopupItemText(const PortControl& c, int item, PortString& out) {
  Str255 text{};
  GetMenuItemText(c.menu, short(item), text);
  out = text;
}

void DrawPopup(const PortControl& c) {
  FontInfo info{};
  GetFontInfo(&info);
  // Centres the text vertically. Top 10, bottom 30, ascent 12 and descent 4 give baseline 24, so
  // the text spans 12 to 28.
  const short baseline = short((c.rect.top + c.rect.bottom + info.ascent - info.descent) / 2);
  RGBForeColor(c.enabled ? &kBlack : &kDimmed);
  if (c.title.Length()) DrawLine(c.rect.left, baseline, c.title.CStr(), 0, c.title.Length());
  const Rect box = PopupBox(c);
  RGBForeColor(&kPopupFace);
  PaintRect(&box);
  RGBForeColor(&kFrame);
  FrameRect(&box);
  PortString item;
  if (c.menu) PopupItemText(c, c.menuValue, item);
  Rect clip = box;
  InsetRect(&clip, 1, 1);
  // Keeps 14 pixels free at the right, so that a long item is cut off before it reaches the arrow.
  clip.right = short(clip.right - 14);
  RgnHandle kept = NewRgn();
  GetClip(kept);
  ClipRect(&clip);
  RGBForeColor(c.enabled ? &kBlack : &kDimmed);
  DrawLine(short(box.left + 5), baseline, item.CStr(), 0, item.Length());
  SetClip(kept);
  DisposeRgn(kept);
  // The arrow: a small triangle pointing down at the right end.
  const short ax = short(box.right - 12), ay = short((box.top + box.bottom) / 2 - 2);
  // The four rows run from ax + i to ax + 6 - i, which makes them 7, 5, 3 and 1 pixels wide.
  for (short i = 0; i < 4; ++i) {
    MoveTo(short(ax + i), short(ay + i));
    LineTo(short(ax + 6 - i), short(ay + i));
  }
}

// Leaves the port's colours changed; callers rely on their ControlPort, or reset the background
// themselves between controls.
void DrawOne(PortControl& c, const RGBColor& back) {
  if (!c.visible) return;
  switch (c.kind) {
    case kLayoutPushButton:
    case kLayoutCheckBox:
    case kLayoutRadioButton:
    case kLayoutScrollBar: Draw1Control(c.native); break;
    case kLayoutStaticText: DrawStaticText(c); break;
    case kLayoutEditText: DrawEditText(c); break;
    case kLayoutPopupMenu: DrawPopup(c); break;
    case kLayoutListBox: {
      Rect frame = c.rect;
      RGBForeColor(&kFrame);
      FrameRect(&frame);
      RGBBackColor(&kWhite);
      LUpdate(nullptr, c.list);
      break;
    }
    case kLayoutGroupBox: DrawGroupBox(c, back); break;
    // An icon or a picture without a resource of its own only takes its place.
    default: break;
  }
}

// The record joins the list before its native parts exist, so disposal has to allow for null
// handles.
PortControl* Make(int16_t kind, WindowPtr window, const Rect& bounds) {
  auto c = std::make_unique<PortControl>();
  c->kind = kind;
  c->window = window;
  c->rect = bounds;
  gControls.push_back(std::move(c));
  return gControls.back().get();
}

short NativeProc(int16_t kind) {
  switch (kind) {
    case kLayoutPushButton: return kControlPushButtonProc;
    case kLayoutCheckBox: return kControlCheckBoxProc;
    case kLayoutRadioButton: return kControlRadioButtonProc;
    default: return kControlScrollBarProc;
  }
}

}  // namespace

// Kinds outside the range from scroll bar to group box, or a null window, give null. The title
// serves as the text of a static text, while the text argument is used by edit texts alone.
PortControlRef CreatePlatformControl(int16_t kind, WindowPtr window, const PortString& title, const Rect& bounds,
                                     int16_t, int16_t value, bool, int16_t aux, const PortString& text) {
  if (kind < kLayoutScrollBar || kind > kLayoutGroupBox || !window) return nullptr;
  PortControl* c = Make(kind, window, bounds);
  c->title = title;
  c->aux = aux;
  // Needed before the native parts are made: TENew takes its font from the current port.
  ControlPort scope(*c);
  switch (kind) {
    case kLayoutPushButton:
    case kLayoutCheckBox:
    case kLayoutRadioButton:
    case kLayoutScrollBar: {
      const bool titled = kind != kLayoutScrollBar;
      // Buttons range from 0 to 1. A scroll bar starts with the range 0 to 0 until
      // SetScrollbarControlRange widens it.
      c->native = NewControl(window, &bounds, titled ? title.Pascal() : PortString().Pascal(), true, 0, 0,
                             kind == kLayoutScrollBar ? 0 : 1, NativeProc(kind), 0);
      if (kind == kLayoutCheckBox || kind == kLayoutRadioButton) SetControlValue(c->native, value);
      break;
    }
    case kLayoutStaticText: c->text = title; break;
    case kLayoutEditText: {
      const Rect area = FieldRect(*c);
      c->te = TENew(&area, &area);
      if (c->te) TESetText(text.CStr(), text.Length(), c->te);
      c->editable = aux != 1;
      break;
    }
    case kLayoutListBox: c->list = CreateListBoxControl(window, bounds); break;
    // Without a menu the pop-up still draws its box, but empty, and tracking it returns false.
    case kLayoutPopupMenu: c->menu = GetMenu(aux); break;
    default: break;
  }
  return c;
}

// Starts with one column and no rows. The List Manager puts the scroll bar outside the view, so 16
// pixels are kept for it, and one more on each side for the frame DrawOne draws. Bounds from 0 to
// 100 across give a view from 1 to 83.
ListHandle CreateListBoxControl(WindowPtr window, const Rect& bounds) {
  Rect view = bounds;
  view.right = short(view.right - kScrollBarWidth);
  InsetRect(&view, 1, 1);
  const Rect data{0, 0, 0, 1};
  return LNew(&view, &data, Point{0, 0}, 0, window, true, false, false, true);
}

// The focus entry goes first, so that it cannot outlast its record. The handles are released
// inside the test, before the record that holds them is destroyed.
void DisposePlatformControls(WindowPtr window) {
  gFocus.erase(window);
  std::erase_if(gControls, [window](const std::unique_ptr<PortControl>& c) {
    if (c->window != window) return false;
    if (c->te) TEDispose(c->te);
    if (c->list) LDispose(c->list);
    if (c->native) DisposeControl(c->native);
    return true;
  });
}

bool IsPlatformControl(PortControlRef control) { return Live(control) != nullptr; }

int16_t GetPlatformControlKind(PortControlRef control) {
  PortControl* c = Live(control);
  return c ? c->kind : 0;
}

WindowPtr GetPlatformControlWindow(PortControlRef control) {
  PortControl* c = Live(control);
  return c ? c->window : nullptr;
}

Rect GetPlatformControlRect(PortControlRef control) {
  PortControl* c = Live(control);
  return c ? c->rect : Rect{};
}

bool IsPlatformControlEnabled(PortControlRef control) {
  PortControl* c = Live(control);
  return c && c->enabled;
}

bool IsPlatformControlVisible(PortControlRef control) {
  PortControl* c = Live(control);
  return c && c->visible;
}

Rect GetPopupMenuBox(PortControlRef control) {
  PortControl* c = Live(control);
  if (!c) return Rect{};
  // Sets the dialog font, in which PopupBox measures the title.
  ControlPort scope(*c);
  return PopupBox(*c);
}

void DrawPlatformControls(WindowPtr window) {
  std::vector<PortControl*> mine;
  for (const auto& c : gControls)
    if (c->window == window) mine.push_back(c.get());
  if (mine.empty()) return;
  ControlPort scope(*mine.front());
  // Group boxes come first, because the erased gap behind a title would otherwise wipe out
  // controls drawn there.
  for (PortControl* c : mine)
    if (c->kind == kLayoutGroupBox) DrawOne(*c, scope.back());
  for (PortControl* c : mine) {
    if (c->kind == kLayoutGroupBox) continue;
    DrawOne(*c, scope.back());
    // Drawing a field or a list leaves another background behind, so the font and the window's
    // background are set again for the next control.
    UseDialogFont();
    RGBBackColor(&scope.back());
  }
}

void DrawPlatformControl(PortControlRef control) {
  PortControl* c = Live(control);
  if (!c) return;
  ControlPort scope(*c);
  // Controls drawn here are erased first, because a new text may be shorter than the old one.
  // Group boxes are left out, as erasing one would wipe the controls inside it.
  if (c->kind != kLayoutPushButton && c->kind != kLayoutCheckBox && c->kind != kLayoutRadioButton &&
      c->kind != kLayoutScrollBar && c->kind != kLayoutGroupBox) {
    Rect area = c->rect;
    if (c->kind == kLayoutEditText) InsetRect(&area, -2, -2);
    EraseRect(&area);
  }
  DrawOne(*c, scope.back());
}

// The last match wins, so of two overlapping controls the one created later gets the hit. Disabled
// controls are found too; TrackPlatformControl turns them away.
PortControlRef FindPlatformControl(WindowPtr window, Point local) {
  PortControl* found = nullptr;
  for (const auto& c : gControls) {
    if (c->window != window || !c->visible || c->kind == kLayoutGroupBox || c->kind == kLayoutStaticText) continue;
    if (PtInRect(local, &c->rect)) found = c.get();
  }
  return found;
}

// Works on the native handle whatever the kind, which is why the scroll bar functions can forward
// here.
void SetPlatformCheckOrRadioValue(PortControlRef control, int16_t value) {
  PortControl* c = Live(control);
  if (c && c->native) SetControlValue(c->native, value);
}

int16_t GetPlatformCheckOrRadioValue(PortControlRef control) {
  PortControl* c = Live(control);
  return c && c->native ? GetControlValue(c->native) : 0;
}

void SetScrollbarControlValue(PortControlRef control, int16_t value) { SetPlatformCheckOrRadioValue(control, value); }

int16_t GetScrollbarControlValue(PortControlRef control) { return GetPlatformCheckOrRadioValue(control); }

void SetScrollbarControlRange(PortControlRef control, int16_t min, int16_t max) {
  PortControl* c = Live(control);
  if (!c || !c->native) return;
  SetControlMinimum(c->native, min);
  SetControlMaximum(c->native, max);
}

void SetStaticTextText(PortControlRef control, const PortString& text) {
  PortControl* c = Live(control);
  if (!c) return;
  // The two text setters forward to each other on opposite tests of te, so a call is passed on at
  // most once.
  if (c->te) return SetEditTextText(control, text);
  c->text = text;
  DrawPlatformControl(c);
}

void SetEditTextText(PortControlRef control, const PortString& text) {
  PortControl* c = Live(control);
  if (!c) return;
  if (!c->te) return SetStaticTextText(control, text);
  TESetText(text.CStr(), text.Length(), c->te);
  // TESetText changes the text without redrawing it.
  DrawPlatformControl(c);
}

void GetEditTextText(PortControlRef control, PortString& text) {
  PortControl* c = Live(control);
  text.SetEmpty();
  if (!c) return;
  if (!c->te) {
    text = c->text;
    return;
  }
  Handle h = (*c->te)->hText;
  // At most 511 characters are copied, although GetEditTextLen reports the full length: a field of
  // 600 gives 511 here and 600 there. The text handle has no terminator, so the length is passed
  // along.
  const int length = std::min<int>((*c->te)->teLength, 511);
  text.SetValue(std::string(h && length > 0 ? *h : "", size_t(h ? length : 0)));
}

int GetEditTextLen(PortControlRef control, const PortString&) {
  PortControl* c = Live(control);
  if (!c) return 0;
  return c->te ? (*c->te)->teLength : c->text.Length();
}

void MarkDefaultPlatformButton(PortControlRef control) {
  PortControl* c = Live(control);
  if (!c || c->kind != kLayoutPushButton || !c->native) return;
  const Boolean on = true;
  SetControlData(c->native, kControlEntireControl, kControlPushButtonDefaultTag, sizeof on, &on);
}

// Does nothing if already enabled, which avoids a needless redraw. HiliteControl redraws native
// controls itself; the others pick up the new colours from DrawPlatformControl.
void EnablePlatformControl(PortControlRef control) {
  PortControl* c = Live(control);
  if (!c || c->enabled) return;
  c->enabled = true;
  if (c->native) HiliteControl(c->native, 0);
  else DrawPlatformControl(c);
}

void DisablePlatformControl(PortControlRef control) {
  PortControl* c = Live(control);
  if (!c || !c->enabled) return;
  c->enabled = false;
  if (c->native) HiliteControl(c->native, kControlInactivePart);
  else DrawPlatformControl(c);
}

void ShowPlatformControl(PortControlRef control) {
  PortControl* c = Live(control);
  if (!c) return;
  // Set before drawing, because DrawOne skips hidden controls.
  c->visible = true;
  if (c->native) ShowControl(c->native);
  else DrawPlatformControl(c);
}

void HidePlatformControl(PortControlRef control) {
  PortControl* c = Live(control);
  if (!c) return;
  c->visible = false;
  if (c->native) {
    HideControl(c->native);
    return;
  }
  ControlPort scope(*c);
  Rect area = c->rect;
  // Covers an edit text's frame, 2 pixels outside the rectangle, with one to spare.
  InsetRect(&area, -3, -3);
  EraseRect(&area);
}

void MovePlatformControl(PortControlRef control, const Rect& rect) {
  PortControl* c = Live(control);
  if (!c) return;
  // Hiding comes before the new rectangle is stored, since it erases the control at its old place.
  HidePlatformControl(c);
  c->rect = rect;
  if (c->native) {
    MoveControl(c->native, rect.left, rect.top);
    SizeControl(c->native, short(rect.right - rect.left), short(rect.bottom - rect.top));
  }
  // TextEdit holds its own rectangles, and the line breaks must be worked out again for the new
  // width.
  if (c->te) {
    (*c->te)->destRect = (*c->te)->viewRect = FieldRect(*c);
    TECalText(c->te);
  }
  ShowPlatformControl(c);
}

void MoveScrollbarControl(PortControlRef control, const Rect& rect) { MovePlatformControl(control, rect); }

int CountListBoxItems(PortControlRef control) {
  PortControl* c = Live(control);
  // Rows start at 0, so the bottom of the data bounds is the row count.
  return c && c->list ? (*c->list)->dataBounds.bottom : 0;
}

int GetListBoxSelection(PortControlRef control) {
  PortControl* c = Live(control);
  if (!c || !c->list) return -1;
  Cell cell{0, 0};
  return LGetSelect(true, &cell, c->list) ? cell.v : -1;
}

void GetTextOfListBoxItem(PortControlRef control, int row, PortString& text) {
  PortControl* c = Live(control);
  text.SetEmpty();
  // A row out of range leaves the text empty. CloseDialog relies on this when no row is selected
  // and it passes -1.
  if (!c || !c->list || row < 0 || row >= CountListBoxItems(c)) return;
  char buffer[256];
  // Goes in as the room in the buffer and comes back as the number of characters copied.
  short length = 255;
  LGetCell(buffer, &length, Cell{short(row), 0}, c->list);
  text.SetValue(std::string(buffer, size_t(length)));
}

void AddListBoxItem(PortControlRef control, int row, const PortString& text) {
  PortControl* c = Live(control);
  if (!c || !c->list) return;
  // The limit keeps the conversion to short from wrapping: 40000 would become -25536. A row past
  // the end is appended, so the text goes into the row LAddRow returns, not the one asked for.
  const short added = LAddRow(1, short(std::min(row, 32767)), c->list);
  LSetCell(text.CStr(), short(text.Length()), Cell{added, 0}, c->list);
  DrawPlatformControl(c);
}

void DeleteListBoxItem(PortControlRef control, int row) {
  PortControl* c = Live(control);
  if (!c || !c->list || row < 0 || row >= CountListBoxItems(c)) return;
  LDelRow(1, short(row), c->list);
  // The row that moved up takes the selection. Deleting row 2 of 5 selects the former row 3, now
  // 2; deleting row 4, the last, selects nothing new.
  if (row < CountListBoxItems(c)) LSetSelect(true, Cell{short(row), 0}, c->list);
  DrawPlatformControl(c);
}

void SelectListBoxItem(PortControlRef control, int row) {
  PortControl* c = Live(control);
  if (!c || !c->list) return;
  Cell cell{0, 0};
  if (LGetSelect(true, &cell, c->list)) LSetSelect(false, cell, c->list);
  LSetSelect(true, Cell{short(row), 0}, c->list);
  DrawPlatformControl(c);
}

int CountMenuControlItems(PortControlRef control) {
  PortControl* c = Live(control);
  return c && c->menu ? CountMenuItems(c->menu) : 0;
}

int GetMenuControlSelection(PortControlRef control) {
  PortControl* c = Live(control);
  // A chosen item of 3 is reported as index 2; a stale reference gives -1.
  return c ? c->menuValue - 1 : -1;
}

void SelectMenuControlItem(PortControlRef control, int index) {
  PortControl* c = Live(control);
  if (!c) return;
  c->menuValue = int16_t(index + 1);
  DrawPlatformControl(c);
}

void GetTextOfMenuControlItem(PortControlRef control, int index, PortString& text) {
  PortControl* c = Live(control);
  text.SetEmpty();
  if (c && c->menu) PopupItemText(*c, index + 1, text);
}

void DeleteMenuControlItem(PortControlRef control, int index) {
  PortControl* c = Live(control);
  if (c && c->menu) DeleteMenuItem(c->menu, short(index + 1));
}

void AddMenuControlItem(PortControlRef control, int index, const PortString& text) {
  PortControl* c = Live(control);
  if (c && c->menu) InsertItemIntoMenu(c->menu, text, index + 1);
}

void InsertItemIntoMenu(MenuHandle menu, const PortString& text, int position) {
  // InsertMenuItem inserts after the item given, with 0 for the front. Index 0 from
  // AddMenuControlItem arrives as position 1 and goes in after item 0; index 2 goes in after item
  // 2.
  if (menu) InsertMenuItem(menu, text.Pascal(), short(std::clamp(position - 1, 0, 32767)));
}

MenuHandle CreateNewMenu(int16_t id, const PortString& title) {
  static const unsigned char kApple[] = {1, 20};
  return NewMenu(id, title == "APPLE" ? kApple : title.Pascal());
}

PortControlRef GetKeyboardFocus(WindowPtr window) {
  auto it = gFocus.find(window);
  return it == gFocus.end() ? nullptr : Live(it->second);
}

void SetKeyboardFocus(WindowPtr window, PortControlRef control) {
  PortControl* old = GetKeyboardFocus(window);
  PortControl* c = Live(control);
  // A control of another window, or one without a text field, counts as none, so the call clears
  // the focus.
  if (c && (c->window != window || !c->te)) c = nullptr;
  if (old == c) return;
  // The old field is deactivated before the new one is activated, each in its own colours, because
  // TextEdit redraws the caret or selection.
  if (old) {
    ControlPort scope(*old);
    WithFieldColours(*old);
    TEDeactivate(old->te);
  }
  gFocus[window] = c;
  if (c) {
    ControlPort scope(*c);
    WithFieldColours(*c);
    TEActivate(c->te);
  }
}

void SelectEditText(PortControlRef control, int start, int end) {
  PortControl* c = Live(control);
  if (!c || !c->te) return;
  ControlPort scope(*c);
  WithFieldColours(*c);
  // An end beyond the text stops at its last character; MoveFocus uses this to select a whole
  // field with 0 and 32766.
  TESetSelect(start, end, c->te);
}

// True means that the dialog should treat the click as a hit. Tracking a check box or radio button
// does not change its value; PortDialog::ItemHit does that afterwards.
bool TrackPlatformControl(PortControlRef control, Point local) {
  PortControl* c = Live(control);
  if (!c || !c->visible || !c->enabled) return false;
  ControlPort scope(*c);
  switch (c->kind) {
    case kLayoutPushButton:
    case kLayoutCheckBox:
    case kLayoutRadioButton:
    case kLayoutScrollBar: return TrackControl(c->native, local, nullptr) != 0;
    case kLayoutEditText:
      if (!c->editable) return false;
      SetKeyboardFocus(c->window, c);
      // SetKeyboardFocus puts the port's colours back when it returns, so the field's colours have
      // to be set after it, not before.
      WithFieldColours(*c);
      TEClick(local, false, c->te);
      return true;
    case kLayoutListBox:
      RGBBackColor(&kWhite);
      LClick(local, 0, c->list);
      return true;
    case kLayoutPopupMenu: {
      if (!c->menu) return false;
      Rect box = PopupBox(*c);
      Point topLeft{box.top, box.left};
      // PopUpMenuSelect expects global coordinates; the conversion depends on the control's port
      // being current.
      LocalToGlobal(&topLeft);
      const long choice = PopUpMenuSelect(c->menu, topLeft.v, topLeft.h, c->menuValue);
      // The low word is the chosen item and the high word the menu ID: 0x00810003 means item 3.
      // Zero means nothing was chosen, and the old item stays.
      if (!(choice & 0xFFFF)) return false;
      c->menuValue = int16_t(choice & 0xFFFF);
      RGBBackColor(&scope.back());
      EraseRect(&c->rect);
      DrawPopup(*c);
      return true;
    }
    default: return false;
  }
}

// Read-only and disabled fields ignore every key, including command keys such as copy.
void KeyPlatformControl(PortControlRef control, unsigned char character, EventModifiers modifiers) {
  PortControl* c = Live(control);
  if (!c || !c->te || !c->editable || !c->enabled) return;
  ControlPort scope(*c);
  WithFieldColours(*c);
  QvTEEditKey(character, modifiers, c->te);
}

// Lets the focused field blink its caret. The modal loop calls this when no event is waiting, so
// it must come often enough for an even blink.
void IdlePlatformControls(WindowPtr window) {
  PortControl* c = GetKeyboardFocus(window);
  if (!c) return;
  ControlPort scope(*c);
  WithFieldColours(*c);
  TEIdle(c->te);
}

}  // namespace PortableViews
