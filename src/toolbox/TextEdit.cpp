// TextEdit: text, lines, drawing, keys, clicks and the field scrap.
#include "toolbox/TextEdit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "toolbox/Events.h"
#include "toolbox/LayoutRecord.h"
#include "toolbox/Scrap.h"
#include "toolbox/ToolboxInternal.h"
#include "toolbox/WidgetDraw.h"
#include "toolbox/Windows.h"

using namespace widget;

namespace {

Blocks<TERec> sFields;
// One scrap shared by all fields. TEToScrap and TEFromScrap carry it to and from the desk scrap.
std::string sScrap;  // the fields' own scrap

constexpr UInt32 kCaretTicks = 30;   // caret blink
constexpr UInt32 kDoubleTicks = 30;  // second click of a double click
constexpr int kDoubleSlop = 4;       // pixels the second click may lie away
constexpr int kMargin = 1;           // text starts this far right of destRect.left
constexpr ResType kText = FOUR_CHAR_CODE("TEXT");

// The public calls look their field up here, and those given a handle that is not found do nothing
// or answer with zero, null or false.
TERec* Rec(TEHandle te) { return sFields.Find(te); }

// TEGetText hands out the text's own handle, so its size may no longer match teLength; the smaller
// of the two keeps reads inside the block.
int Len(const TERec& t) {
  if (!t.hText || !*t.hText) return 0;
  return int(std::clamp<long>(t.teLength, 0, GetHandleSize(t.hText)));
}

// The pointer goes into the handle's block and holds only until the block is resized; fetch it
// again after Replace.
const unsigned char* Text(const TERec& t) {
  return t.hText && *t.hText ? reinterpret_cast<const unsigned char*>(*t.hText) : nullptr;
}

std::string Slice(const TERec& t, int from, int to) {
  const unsigned char* p = Text(t);
  if (!p || to <= from) return std::string();
  return std::string(reinterpret_cast<const char*>(p) + from, size_t(to - from));
}

bool EndsWithReturn(const TERec& t) {
  int n = Len(t);
  return n > 0 && Text(t)[n - 1] == '\r';
}

// Advance of each byte in the field's font (whole pixels, as the port measures).
struct Widths {
  short w[256];
  explicit Widths(const TERec& t) {
    // Measured once per font, size, face and kind of advance: a caret's
    // blink needs them too.
    static std::map<std::tuple<short, short, Style, bool>, std::array<short, 256>> measured;
    // Everything that changes a byte's advance has to be in this key, or fields would share the
    // wrong widths.
    const auto key = std::make_tuple(t.txFont, t.txSize, t.txFace, bool(QvFractEnable()));
    if (const auto known = measured.find(key); known != measured.end()) {
      std::copy(known->second.begin(), known->second.end(), w);
      return;
    }
    PortScope scope(MeasurePort());
    TextFont(t.txFont);
    TextSize(t.txSize);
    TextFace(t.txFace);
    // Without a port to measure in, the widths are zero and are not kept, so the next call tries
    // again.
    for (int c = 0; c < 256; ++c) w[c] = scope.ok() ? CharWidth(short(c)) : 0;
    if (scope.ok()) std::copy(w, w + 256, measured[key].begin());
  }
  int Of(const TERec& t, int from, int to) const {
    const unsigned char* p = Text(t);
    int x = 0;
    for (int i = from; i < to; ++i) x += w[p[i]];
    return x;
  }
};

// TENew and TECalText set crOnly from the field's height. Such a field does not wrap, ignores the
// Return key and scrolls sideways.
bool SingleLine(const TERec& t) { return t.crOnly < 0; }

// ---------------------------------------------------------------- lines

void BreakLines(TERec& t, const Widths& W) {
  const unsigned char* p = Text(t);
  const int n = Len(t);
  const int width = std::max(1, t.destRect.right - t.destRect.left - 2 * kMargin);
  const bool wrap = !SingleLine(t);
  t.lineStarts.clear();
  int pos = 0;
  while (pos < n) {
    t.lineStarts.push_back(short(pos));
    int x = 0, lastBreak = -1, i = pos;
    while (i < n) {
      unsigned char c = p[i];
      if (c == '\r') {
        ++i;
        break;
      }
      // The test i > pos gives every line at least one character; without it a field narrower than
      // a letter would loop for ever.
      if (wrap && i > pos && x + W.w[c] > width) {
        if (c == ' ') {
          // Spaces hang past the edge; the line ends after them.
          while (i < n && p[i] == ' ') ++i;
          // A return right after the hanging spaces belongs to this line, otherwise it would make
          // an empty line of its own.
          if (i < n && p[i] == '\r') ++i;
        } else if (lastBreak > pos) {
          // Goes back to just after the last space. With 10-pixel characters and a width of 50,
          // "abc defg" overflows at e, and the next line starts at 4, with d. A word longer than
          // the line has no such place and is cut at i.
          i = lastBreak;
        }
        break;
      }
      x += W.w[c];
      if (c == ' ') lastBreak = i + 1;
      ++i;
    }
    pos = i;
  }
  t.nLines = short(t.lineStarts.size());
  t.lineStarts.push_back(short(n));
}

// Lines shown: the text's lines, the empty line after a final return, and
// at least one line for the caret of an empty text.
int ShownLines(const TERec& t) { return std::max(1, t.nLines + (EndsWithReturn(t) ? 1 : 0)); }

// A line past the table starts at the text's end, which serves the empty line after a final return
// and lets callers ask for the line after the last.
int LineStart(const TERec& t, int line) { return line < t.nLines ? t.lineStarts[size_t(line)] : Len(t); }

// End of the line's characters (before its return).
int LineEnd(const TERec& t, int line) {
  if (line >= t.nLines) return Len(t);
  int end = t.lineStarts[size_t(line) + 1];
  if (end > LineStart(t, line) && Text(t)[end - 1] == '\r') --end;
  return end;
}

int LineOf(const TERec& t, int offset) {
  if (t.nLines == 0) return 0;
  if (offset >= Len(t) && EndsWithReturn(t)) return t.nLines;
  auto first = t.lineStarts.begin(), last = t.lineStarts.begin() + t.nLines;
  return int(std::upper_bound(first, last, short(offset)) - first) - 1;
}

// Alignment leaves out trailing spaces, so that they do not push centred text aside; KeepInView
// counts them, since the caret can stand after them.
int TextWidthOfLine(const TERec& t, const Widths& W, int line, bool trimSpaces) {
  int from = LineStart(t, line), to = LineEnd(t, line);
  if (trimSpaces)
    while (to > from && Text(t)[to - 1] == ' ') --to;
  return W.Of(t, from, to);
}

// A single line too wide for the field ignores the alignment and follows hScroll. Otherwise the
// spare room is shared out: room 100 and width 40 put centred text 30 further right.
int LineLeft(const TERec& t, const Widths& W, int line) {
  int left = t.destRect.left + kMargin;
  int room = t.destRect.right - t.destRect.left - 2 * kMargin;
  int width = TextWidthOfLine(t, W, line, true);
  if (SingleLine(t)) {
    if (width > room) return left - t.hScroll;
  }
  switch (t.just) {
    case teCenter: return left + (room - width) / 2;
    case teFlushRight: return left + room - width;
    default: return left;
  }
}

int LineTop(const TERec& t, int line) { return t.destRect.top + line * t.lineHeight; }

// Where an offset lies when drawn in the given line.
int XInLine(const TERec& t, const Widths& W, int line, int offset) {
  int from = LineStart(t, line);
  return LineLeft(t, W, line) + W.Of(t, from, std::clamp(offset, from, LineEnd(t, line)));
}

int CaretX(const TERec& t, const Widths& W, int offset) { return XInLine(t, W, LineOf(t, offset), offset); }

// One pixel wide and just left of the offset, which is why text starts kMargin inside destRect: at
// the start of left-aligned text the bar falls on destRect.left itself.
Rect CaretRect(const TERec& t, const Widths& W) {
  int line = LineOf(t, t.selStart);
  int x = CaretX(t, W, t.selStart) - 1;
  int top = LineTop(t, line);
  return Rect{short(top), short(x), short(top + t.lineHeight), short(x + 1)};
}

// The offset nearest to x within a line.
int OffsetInLine(const TERec& t, const Widths& W, int line, int x) {
  int from = LineStart(t, line), to = LineEnd(t, line);
  const unsigned char* p = Text(t);
  int at = LineLeft(t, W, line);
  for (int i = from; i < to; ++i) {
    int w = W.w[p[i]];
    if (x < at + (w + 1) / 2) return i;
    at += w;
  }
  // Past the end of a line that was broken after spaces: before the last space.
  bool wrapped = line + 1 < ShownLines(t) && to == LineStart(t, line + 1) && to > from;
  // The offset at the line's end would show the caret at the start of the next line, as LineOf has
  // it.
  if (wrapped && p[to - 1] == ' ') return to - 1;
  return to;
}

int OffsetAt(const TERec& t, const Widths& W, Point pt) {
  int dy = pt.v - t.destRect.top;
  int line = t.lineHeight > 0 ? (dy >= 0 ? dy / t.lineHeight : -1) : 0;
  if (line < 0) return 0;
  if (line >= ShownLines(t)) return Len(t);
  return OffsetInLine(t, W, line, pt.h);
}

// Every byte from 0x80 up counts as part of a word, accented letters and symbols alike.
bool IsWordChar(unsigned char c) { return c >= 0x80 || std::isalnum(c) || c == '_'; }

void WordAt(const TERec& t, int offset, int* start, int* end) {
  const unsigned char* p = Text(t);
  int n = Len(t);
  int at = offset;
  // A place just behind a word still takes that word: in "one two", offset 3 gives 0 to 3.
  if ((at >= n || !IsWordChar(p[at])) && at > 0 && IsWordChar(p[at - 1])) --at;
  if (at >= n) {
    *start = *end = n;
    return;
  }
  // Anything else is taken as a single character, but a return gives an empty range.
  if (!IsWordChar(p[at])) {
    *start = at;
    *end = p[at] == '\r' ? at : at + 1;
    return;
  }
  int a = at, b = at;
  while (a > 0 && IsWordChar(p[a - 1])) --a;
  while (b < n && IsWordChar(p[b])) ++b;
  *start = a;
  *end = b;
}

// ---------------------------------------------------------------- drawing

void FlushPort(const TERec& t) {
  if (QvHasDisplay()) QDFlushPortBuffer(t.inPort, nullptr);
}

void UseFieldFont(const TERec& t) {
  TextFont(t.txFont);
  TextSize(t.txSize);
  TextFace(t.txFace);
  TextMode(srcOr);
}

// Erases and redraws the part of area that lies in viewRect, taking the lines from lineStarts,
// which must be current. The caret comes last, as it is inverted over finished pixels.
void Draw(TERec& t, const Rect& area) {
  if (!t.inPort) return;
  Rect r;
  if (!SectRect(&t.viewRect, &area, &r)) return;
  Widths W(t);
  {
    PortScope scope(t.inPort);
    QvLayoutViewScope view(t.inPort, t.viewRect, "text field");
    ClipToRect(r);
    PenNormal();
    EraseRect(&r);
    UseFieldFont(t);
    const unsigned char* p = Text(t);
    int lines = ShownLines(t);
    bool showSelection = t.active && t.selStart < t.selEnd;
    for (int i = 0; i < lines; ++i) {
      int top = LineTop(t, i);
      if (top >= r.bottom) break;
      if (top + t.lineHeight <= r.top) continue;
      int from = LineStart(t, i), to = LineEnd(t, i), next = LineStart(t, i + 1);
      // Testing against the next line's start lets a selected return show by itself: in "ab\rcd",
      // selecting 2 to 3 highlights from after b to the right edge.
      if (showSelection && t.selStart < next && t.selEnd > from) {
        // Past the line's characters (its return, or the text wrapped on) the
        // highlight runs to the right edge.
        int x0 = XInLine(t, W, i, std::clamp<int>(t.selStart, from, to));
        int x1 = t.selEnd > to ? std::max<int>(XInLine(t, W, i, to), t.destRect.right) : XInLine(t, W, i, t.selEnd);
        FillColour(Rect{short(top), short(x0), short(top + t.lineHeight), short(x1)}, kHighlight);
      }
      if (to > from) {
        MoveTo(short(LineLeft(t, W, i)), short(top + t.fontAscent));
        DrawText(p, short(from), short(to - from));
      }
    }
    if (t.active && t.selStart == t.selEnd && t.caretState) {
      // The bar is remembered where it was drawn, so that TEIdle can invert the same pixels to
      // remove it.
      t.caretRect = CaretRect(t, W);
      InvertRect(&t.caretRect);
    }
  }
  FlushPort(t);
}

void DrawView(TERec& t) { Draw(t, t.viewRect); }

// Scrolls so that the caret (or the selection's active end) is in view.
void KeepInView(TERec& t, const Widths& W, int offset) {
  if (SingleLine(t)) {
    int room = t.destRect.right - t.destRect.left - 2 * kMargin;
    int width = TextWidthOfLine(t, W, 0, false);
    if (width <= room) {
      t.hScroll = 0;
      return;
    }
    int x = t.destRect.left + kMargin + W.Of(t, 0, std::min(offset, Len(t))) - t.hScroll;
    int lo = t.viewRect.left + kMargin, hi = t.viewRect.right - 2;
    int scroll = t.hScroll;
    if (x < lo) scroll -= lo - x;
    if (x > hi) scroll += x - hi;
    // The 2 extra pixels leave room for the caret after the last character. With destRect and
    // viewRect both from 0 to 100 and text 200 wide, the end lies at 201 and the right limit at
    // 98, so hScroll becomes 103, within the largest value of 104.
    t.hScroll = short(std::clamp(scroll, 0, std::max(0, width - room + 2)));
    return;
  }
  // Without autoView a field of several lines stays where it is, even if the caret leaves the
  // view.
  if (!t.autoView) return;
  int line = LineOf(t, offset);
  int top = LineTop(t, line), bottom = top + t.lineHeight;
  int dv = 0;
  if (top < t.viewRect.top) dv = t.viewRect.top - top;
  else if (bottom > t.viewRect.bottom) dv = t.viewRect.bottom - bottom;
  if (dv) OffsetRect(&t.destRect, 0, short(dv));
}

// Starts the blink anew, so that the caret shows at once after a key or click.
void CaretOn(TERec& t) {
  t.caretState = 1;
  t.caretTime = TickCount();
}

// Breaks lines without drawing; TENew, TESetText and TECalText leave the screen as it is until the
// field is next drawn.
void Recalculate(TERec& t) {
  Widths W(t);
  BreakLines(t, W);
}

// After the text or the selection changed: lines, view and drawing.
void Changed(TERec& t, int activeEnd) {
  Widths W(t);
  BreakLines(t, W);
  KeepInView(t, W, activeEnd);
  CaretOn(t);
  DrawView(t);
}

// Replaces from..to by the bytes; false (nothing changes) when the text
// would grow past the limit or the block cannot grow.
bool Replace(TERec& t, int from, int to, const std::string& with) {
  int n = Len(t);
  from = std::clamp(from, 0, n);
  to = std::clamp(to, from, n);
  long newLength = long(n) - (to - from) + long(with.size());
  if (newLength > kQvTEMaxLength) return false;
  std::string text = Slice(t, 0, from) + with + Slice(t, to, n);
  SetHandleSize(t.hText, Size(text.size()));
  if (MemError() != noErr) return false;
  if (!text.empty()) std::memcpy(*t.hText, text.data(), text.size());
  t.teLength = short(text.size());
  return true;
}

// Takes the ends in either order and limits them to the text. The anchors, the view and the screen
// are left to the caller.
void SetSelection(TERec& t, int a, int b) {
  int n = Len(t);
  a = std::clamp(a, 0, n);
  b = std::clamp(b, 0, n);
  t.selStart = short(std::min(a, b));
  t.selEnd = short(std::max(a, b));
}

// Leaves the caret after the new bytes: replacing 2 to 5 by two bytes puts it at 4. If Replace
// refuses, neither the text nor the selection changes.
void ReplaceSelection(TERec& t, const std::string& with) {
  if (!Replace(t, t.selStart, t.selEnd, with)) return;
  int caret = t.selStart + int(with.size());
  SetSelection(t, caret, caret);
  t.anchorStart = t.anchorEnd = short(caret);
  Changed(t, caret);
}

// Accepts offsets outside the text, such as -1 from the left key at the start; the anchors are
// taken from the limited value.
void MoveCaret(TERec& t, int offset) {
  SetSelection(t, offset, offset);
  t.anchorStart = t.anchorEnd = t.selStart;
  Widths W(t);
  KeepInView(t, W, t.selStart);
  CaretOn(t);
  DrawView(t);
}

// Up starts from the selection's start and down from its end. The x is taken afresh from the caret
// each time, so the column is not remembered across a short line.
void VerticalMove(TERec& t, int direction) {
  Widths W(t);
  int from = direction < 0 ? t.selStart : t.selEnd;
  int line = LineOf(t, from) + direction;
  if (line < 0) return MoveCaret(t, 0);
  if (line >= ShownLines(t)) return MoveCaret(t, Len(t));
  MoveCaret(t, OffsetInLine(t, W, line, CaretX(t, W, from)));
}

// The selection from the anchor to offset (whole words after a double click).
void ExtendTo(TERec& t, int offset) {
  int a = offset, b = offset;
  if (t.wordMode) WordAt(t, offset, &a, &b);
  // The anchor range always stays selected. After a double click on a word at 4 to 7, dragging
  // into a word at 10 to 14 selects 4 to 14, and into one at 0 to 3 selects 0 to 7.
  SetSelection(t, std::min<int>(a, t.anchorStart), std::max<int>(b, t.anchorEnd));
}

}  // namespace

// ---------------------------------------------------------------- records

TEHandle TENew(const Rect* destRect, const Rect* viewRect) {
  GrafPtr port = QvCurrentPort();
  if (!port || !destRect || !viewRect) return nullptr;
  // Allocated before the record, so that a failure leaves no field without text.
  Handle text = NewHandle(0);
  if (!text) return nullptr;
  TEHandle te = sFields.Add();
  TERec& t = **te;
  t.destRect = *destRect;
  t.viewRect = *viewRect;
  t.inPort = port;
  // The font is copied from the port; later changes to the port's font do not reach the field.
  t.txFont = port->txFont;
  t.txSize = port->txSize;
  t.txFace = port->txFace;
  t.hText = text;
  FontInfo fi;
  GetFontInfo(&fi);
  // At least 1, so that even without font metrics the lines have a height.
  t.lineHeight = short(std::max(1, fi.ascent + fi.descent + fi.leading));
  t.fontAscent = fi.ascent;
  // Less than two lines high makes a single-line field: with a line height of 16, 31 pixels do and
  // 32 do not.
  t.crOnly = short(destRect->bottom - destRect->top < 2 * t.lineHeight ? -1 : 0);
  Recalculate(t);
  return te;
}

TEHandle TEStyleNew(const Rect* destRect, const Rect* viewRect) { return TENew(destRect, viewRect); }

void TEDispose(TEHandle te) {
  TERec* t = Rec(te);
  if (!t) return;
  DisposeHandle(t->hText);
  sFields.Remove(te);
}

// Longer text is cut at the limit, and null text empties the field. The caret goes to the end, and
// nothing is drawn.
void TESetText(const void* text, long length, TEHandle te) {
  TERec* t = Rec(te);
  if (!t) return;
  long n = std::clamp<long>(length, 0, kQvTEMaxLength);
  if (!text) n = 0;
  SetHandleSize(t->hText, n);
  if (MemError() != noErr) return;
  if (n) std::memcpy(*t->hText, text, size_t(n));
  t->teLength = short(n);
  t->hScroll = 0;
  SetSelection(*t, int(n), int(n));
  t->anchorStart = t->anchorEnd = t->selStart;
  Recalculate(*t);
}

// The field's own handle, not a copy: TEDispose disposes of it.
Handle TEGetText(TEHandle te) {
  TERec* t = Rec(te);
  return t ? t->hText : nullptr;
}

short TEGetLen(TEHandle te) {
  TERec* t = Rec(te);
  return t ? t->teLength : 0;
}

void TEGetSelect(short* start, short* end, TEHandle te) {
  TERec* t = Rec(te);
  if (start) *start = t ? t->selStart : 0;
  if (end) *end = t ? t->selEnd : 0;
}

// ---------------------------------------------------------------- keys and clicks

void TEKey(short key, TEHandle te) {
  TERec* t = Rec(te);
  if (!t) return;
  unsigned char c = static_cast<unsigned char>(key & 0xFF);
  int n = Len(*t);
  switch (c) {
    case 8:  // backspace
      if (t->selStart < t->selEnd) {
        ReplaceSelection(*t, std::string());
      } else if (t->selStart > 0) {
        // Takes the character before the caret into the selection, then deletes it as any
        // selection.
        t->selStart = short(t->selStart - 1);
        ReplaceSelection(*t, std::string());
      }
      return;
    case 127:  // forward delete
      if (t->selStart < t->selEnd) {
        ReplaceSelection(*t, std::string());
      } else if (t->selEnd < n) {
        t->selEnd = short(t->selEnd + 1);
        ReplaceSelection(*t, std::string());
      }
      return;
    case 28:  // left
      // With a selection the arrow only goes to its edge, without a further step.
      MoveCaret(*t, t->selStart < t->selEnd ? t->selStart : t->selStart - 1);
      return;
    case 29:  // right
      MoveCaret(*t, t->selStart < t->selEnd ? t->selEnd : t->selEnd + 1);
      return;
    case 30: VerticalMove(*t, -1); return;
    case 31: VerticalMove(*t, 1); return;
    case kHomeKey: MoveCaret(*t, LineStart(*t, std::max(LineOf(*t, t->selStart), 0))); return;
    case kEndKey: MoveCaret(*t, LineEnd(*t, std::max(LineOf(*t, t->selEnd), 0))); return;
    case 13:
      if (!SingleLine(*t)) ReplaceSelection(*t, std::string(1, '\r'));
      return;
    default: break;
  }
  // Other control characters are not entered into the text.
  if (c < 32) return;
  ReplaceSelection(*t, std::string(1, static_cast<char>(c)));
}

void QvTEExtendKey(short key, TEHandle te) {
  TERec* t = Rec(te);
  if (!t) return;
  // The anchor stays; the other end of the selection moves as the key
  // would move the caret.
  const int anchor = t->anchorStart == t->anchorEnd && (t->anchorStart == t->selStart || t->anchorStart == t->selEnd)
                         ? t->anchorStart
                         : t->selStart;
  // With 3 to 6 selected and the anchor at 6, the moving end is 3, and the left key makes it 2 to
  // 6. After a double click the two anchors differ, so the selection's start is taken as the
  // anchor.
  const int active = anchor == t->selStart ? t->selEnd : t->selStart;
  int to = active;
  switch (static_cast<unsigned char>(key & 0xFF)) {
    case 28: to = active - 1; break;
    case 29: to = active + 1; break;
    case kHomeKey: to = LineStart(*t, std::max(LineOf(*t, active), 0)); break;
    case kEndKey: to = LineEnd(*t, std::max(LineOf(*t, active), 0)); break;
    default: return;
  }
  to = std::clamp(to, 0, Len(*t));
  SetSelection(*t, anchor, to);
  t->anchorStart = t->anchorEnd = short(anchor);
  t->wordMode = false;
  Widths W(*t);
  KeepInView(*t, W, to);
  CaretOn(*t);
  DrawView(*t);
}

// Tells whether the field used the key; false leaves other Command keys to the caller. Shift
// extends only with left, right, Home and End; with other keys TEKey acts as usual.
bool QvTEEditKey(unsigned char key, EventModifiers modifiers, TEHandle te) {
  if (!Rec(te)) return false;
  if (modifiers & cmdKey) {
    switch (std::toupper(key)) {
      case 'A': TESetSelect(0, kQvTEMaxLength, te); return true;
      case 'C':
        TECopy(te);
        TEToScrap();
        return true;
      case 'X':
        TECut(te);
        TEToScrap();
        return true;
      case 'V':
        // If the desk scrap gives no text, the fields' own scrap stays and is what gets pasted.
        TEFromScrap();
        TEPaste(te);
        return true;
      default: return false;
    }
  }
  if ((modifiers & shiftKey) && (key == 28 || key == 29 || key == kHomeKey || key == kEndKey))
    QvTEExtendKey(key, te);
  else
    TEKey(key, te);
  return true;
}

void TEClick(Point pt, Boolean extend, TEHandle te) {
  TERec* t = Rec(te);
  if (!t || !t->inPort) return;
  // Read before anything is drawn; if the button is already up, the click is complete and no drag
  // is followed.
  bool pressed = Button();
  PortScope scope(t->inPort);
  int offset;
  {
    Widths W(*t);
    offset = OffsetAt(*t, W, pt);
  }
  UInt32 now = TickCount();
  // The difference is unsigned, so it holds when the tick count wraps. A clickTime of 0 means no
  // first click is waiting.
  bool twice = !extend && now - t->clickTime <= kDoubleTicks && std::abs(pt.h - t->clickLoc.h) <= kDoubleSlop &&
               std::abs(pt.v - t->clickLoc.v) <= kDoubleSlop && t->clickTime != 0;
  if (twice) {
    int a, b;
    WordAt(*t, offset, &a, &b);
    t->anchorStart = short(a);
    t->anchorEnd = short(b);
    t->wordMode = true;
    SetSelection(*t, a, b);
  } else if (extend) {
    // The end of the selection farther from the click stays.
    int fixed = offset <= t->selStart ? t->selEnd : t->selStart;
    // A click at or before the selection's start keeps its end, and one after it keeps its start:
    // with 3 to 8 selected, a click at 2 gives 2 to 8 and one at 6 gives 3 to 6.
    t->anchorStart = t->anchorEnd = short(fixed);
    t->wordMode = false;
    ExtendTo(*t, offset);
  } else {
    t->anchorStart = t->anchorEnd = short(offset);
    t->wordMode = false;
    SetSelection(*t, offset, offset);
  }
  // A third click starts afresh.
  t->clickTime = twice ? 0 : now;
  t->clickLoc = pt;
  CaretOn(*t);
  DrawView(*t);
  if (!pressed) return;
  Point p;
  while (WaitMouseUp()) {
    GetMouse(&p);
    Widths W(*t);
    short s = t->selStart, e = t->selEnd;
    ExtendTo(*t, OffsetAt(*t, W, p));
    // Redrawn only when the selection changed, so a still mouse does not make the field flicker.
    if (s != t->selStart || e != t->selEnd) DrawView(*t);
  }
  // The place of release counts too, as the mouse may have moved since the last pass.
  GetMouse(&p);
  Widths W(*t);
  short s = t->selStart, e = t->selEnd;
  ExtendTo(*t, OffsetAt(*t, W, p));
  if (s != t->selStart || e != t->selEnd) DrawView(*t);
}

void TEIdle(TEHandle te) {
  TERec* t = Rec(te);
  if (!t) return;
  UInt32 now = TickCount();
  // Noted even without a caret to blink: QvTicksToCaretBlink passes over fields that have had no
  // idle call for more than 120 ticks.
  t->idleTime = now;
  if (!t->active || t->selStart != t->selEnd || !t->inPort) return;
  if (now - t->caretTime < kCaretTicks) return;
  t->caretTime = now;
  t->caretState = short(!t->caretState);
  // A blink inverts the caret's bar and nothing more, twice a second for as
  // long as the field has the focus: the bar is measured when it comes on and
  // taken off where it was drawn.
  if (t->caretState) t->caretRect = CaretRect(*t, Widths(*t));
  Rect c;
  if (!SectRect(&t->caretRect, &t->viewRect, &c)) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(t->inPort);
  // Inverting the same bar a second time restores what was under it, so no text is redrawn.
  InvertRect(&c);
  SetPort(saved);
  FlushPort(*t);
}

// How long the caller may wait, at most limit, before a caret is due: 12 ticks after the last
// blink it is 18, and 0 once 30 have passed.
UInt32 QvTicksToCaretBlink(UInt32 limit) {
  const UInt32 now = TickCount();
  UInt32 next = limit;
  for (const auto* block : sFields.All()) {
    const TERec& t = block->rec;
    if (!t.active || t.selStart != t.selEnd || !t.inPort || now - t.idleTime > 2 * 60) continue;
    const UInt32 since = now - t.caretTime;
    next = std::min(next, since >= kCaretTicks ? 0 : kCaretTicks - since);
  }
  return next;
}

// Does not deactivate another field; the caller has to. A field already active keeps its blink
// undisturbed.
void TEActivate(TEHandle te) {
  TERec* t = Rec(te);
  if (!t || t->active) return;
  t->active = 1;
  CaretOn(*t);
  DrawView(*t);
}

// The selection is kept but not highlighted, since Draw shows it only in an active field.
void TEDeactivate(TEHandle te) {
  TERec* t = Rec(te);
  if (!t || !t->active) return;
  t->active = 0;
  t->caretState = 0;
  DrawView(*t);
}

void TEUpdate(const Rect* update, TEHandle te) {
  TERec* t = Rec(te);
  if (t && update) Draw(*t, *update);
}

void TESetSelect(long start, long end, TEHandle te) {
  TERec* t = Rec(te);
  if (!t) return;
  int n = Len(*t);
  // Limited while still long, so that a very large end, as used to select everything, is not cut
  // off by the narrower type.
  SetSelection(*t, int(std::clamp<long>(start, 0, n)), int(std::clamp<long>(end, 0, n)));
  t->anchorStart = t->anchorEnd = t->selStart;
  Widths W(*t);
  KeepInView(*t, W, t->selEnd);
  CaretOn(*t);
  DrawView(*t);
}

// ---------------------------------------------------------------- editing and the scrap

void TECopy(TEHandle te) {
  TERec* t = Rec(te);
  // An empty selection leaves the earlier scrap in place.
  if (t && t->selStart < t->selEnd) sScrap = Slice(*t, t->selStart, t->selEnd);
}

void TECut(TEHandle te) {
  TERec* t = Rec(te);
  if (!t || t->selStart == t->selEnd) return;
  TECopy(te);
  ReplaceSelection(*t, std::string());
}

// With an empty scrap this deletes the selection; if the result would be too long, nothing
// changes.
void TEPaste(TEHandle te) {
  if (TERec* t = Rec(te)) ReplaceSelection(*t, sScrap);
}

void TEDelete(TEHandle te) {
  TERec* t = Rec(te);
  if (t && t->selStart < t->selEnd) ReplaceSelection(*t, std::string());
}

// Inserts before the selection, which keeps its characters: 3 bytes put in at a selection of 2 to
// 5 move it to 5 to 8. Text over the limit is refused, not cut.
void TEInsert(const void* text, long length, TEHandle te) {
  TERec* t = Rec(te);
  if (!t || !text || length <= 0 || length > kQvTEMaxLength) return;
  std::string bytes(static_cast<const char*>(text), size_t(length));
  int start = t->selStart, end = t->selEnd;
  if (!Replace(*t, start, start, bytes)) return;
  SetSelection(*t, start + int(length), end + int(length));
  t->anchorStart = t->anchorEnd = t->selStart;
  Changed(*t, t->selEnd);
}

OSErr TEToScrap() {
  // Clears the desk scrap first, as PutScrap adds to what is there.
  ZeroScrap();
  return OSErr(PutScrap(long(sScrap.size()), kText, sScrap.data()));
}

OSErr TEFromScrap() {
  Handle h = NewHandle(0);
  if (!h) return memFullErr;
  // A negative result is an error code: it is returned, and the fields' scrap keeps its contents.
  long n = GetScrap(h, kText, nullptr);
  if (n >= 0) {
    if (n > kQvTEMaxLength) n = kQvTEMaxLength;  // more than any field can hold
    sScrap.assign(*h ? *h : "", size_t(n));
  }
  DisposeHandle(h);
  return n < 0 ? OSErr(n) : OSErr(noErr);
}

long TEGetScrapLength() { return long(sScrap.size()); }

// ---------------------------------------------------------------- layout

void TESetAlignment(short just, TEHandle te) {
  if (TERec* t = Rec(te)) t->just = just;
}

// Moves the text by any distance, without stopping at its ends; positive values move it right and
// down.
void TEScroll(short dh, short dv, TEHandle te) {
  TERec* t = Rec(te);
  if (!t) return;
  OffsetRect(&t->destRect, dh, dv);
  DrawView(*t);
}

void TEAutoView(Boolean autoView, TEHandle te) {
  if (TERec* t = Rec(te)) t->autoView = autoView != 0;
}

// To be called after destRect is changed: it decides again whether the field is a single line and
// breaks the text to the new width.
void TECalText(TEHandle te) {
  TERec* t = Rec(te);
  if (!t) return;
  t->crOnly = short(t->destRect.bottom - t->destRect.top < 2 * t->lineHeight ? -1 : 0);
  Recalculate(*t);
}

long TEGetHeight(long endLine, long startLine, TEHandle te) {
  TERec* t = Rec(te);
  if (!t) return 0;
  if (endLine < startLine) std::swap(endLine, startLine);
  long first = std::max<long>(startLine, 1), last = std::min<long>(endLine, t->nLines);
  return last < first ? 0 : (last - first + 1) * t->lineHeight;
}

// Existing fields and the measured widths stay; only the shared scrap is emptied.
void QvResetTextEdit() { sScrap.clear(); }
