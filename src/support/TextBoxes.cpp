// Text boxes (multi-line text with word wrap, justification and vertical
// alignment) and the items whose captions come from the string lists.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "support/Strings.h"
#include "support/Support.h"
#include "toolbox/Fonts.h"
#include "toolbox/Resources.h"
#include "toolbox/TextFit.h"
#include "toolbox/Windows.h"

namespace {

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }

// A port whose size is 0 or less is measured at 12, so QvBreakLine still has a usable size.
double PortSize(GrafPtr p) { return p->txSize > 0 ? p->txSize : 12; }

// Bytes of the line that count for its placement: without trailing blanks
// and the carriage return that ends it.
long VisibleLength(const char* line, long length) {
  while (length > 0 && (line[length - 1] == '\r' || IsBlank(uint8_t(line[length - 1])))) --length;
  return length;
}

// QuickDraw coordinates are 16-bit, so a value out of range sticks at the nearest limit instead of
// wrapping: 40000 gives 32767.
short ClampShort(long v) { return short(std::clamp(v, -32768L, 32767L)); }

// Keeps the port's font, size, face and text mode while a record's font is
// measured.
class PortFontScope {
 public:
  // Remembers the current port with its settings, so the object has to exist before
  // cTextShapeDrawSetup changes them.
  PortFontScope() : port_(QvCurrentPort()) {
    if (port_) {
      font_ = port_->txFont;
      size_ = port_->txSize;
      face_ = port_->txFace;
      mode_ = port_->txMode;
    }
  }
  ~PortFontScope() {
    // The Text calls below act on the current port, so if another port has become current nothing
    // is restored, rather than overwriting that port's font.
    if (!port_ || QvCurrentPort() != port_) return;
    TextFont(font_);
    TextSize(size_);
    TextFace(face_);
    TextMode(mode_);
  }
  PortFontScope(const PortFontScope&) = delete;
  PortFontScope& operator=(const PortFontScope&) = delete;

 private:
  GrafPtr port_;
  short font_ = 0, size_ = 0, mode_ = srcOr;
  Style face_ = 0;
};

// A line height of -1 means the height of the current port's font, so the record's font has to be
// set before this is called.
long LineHeightOf(const cTextShape& shape) { return shape.lineHeight == -1 ? CP_FontHeight() : shape.lineHeight; }

// A string-list entry as the length-prefixed title of a window or control.
void EntryTitle(short list, short index, Str255 title) {
  char text[256];
  StringResourceGetString(text, list, index);
  c2pstrcpy(title, text);
}

}  // namespace

// ---------------------------------------------------------------- line breaking

// The longest run that fits the width, broken after a word (with the blanks
// that follow it); a word wider than the width is broken between characters
// (at least one per line); a carriage return ends the line after itself.
long QvBreakLine(const char* text, long length, double width, short* breakCode) {
  short code = smBreakOverflow;
  long result = length;
  GrafPtr p = QvCurrentPort();
  if (!text || length <= 0) {
    result = 0;
  } else {
    const double size = p ? PortSize(p) : 12;
    const short font = p ? p->txFont : 0;
    const Style face = p ? p->txFace : Style(normal);
    const bool fractional = QvFractEnable();
    double used = 0;
    long lastBreak = 0;
    for (long i = 0; i < length; ++i) {
      const unsigned char c = uint8_t(text[i]);
      if (c == '\r') {
        code = i + 1 == length ? short(smBreakOverflow) : short(smBreakWord);
        result = i + 1;
        break;
      }
      const double advance = QvCharAdvance(font, face, size, c, fractional);
      // Blanks add to the width but do not break the line themselves; they hang past the edge and
      // the next word takes the break. With 10-unit characters and a width of 50, "abc defg"
      // reaches 40 after the blank, fits d at 50, overflows at e and returns 4.
      if (IsBlank(c)) {
        used += advance;
        lastBreak = i + 1;
        continue;
      }
      // The tiny tolerance keeps rounding in the summed advances from pushing out a character that
      // fits exactly.
      if (used + advance > width + 1e-9) {
        if (lastBreak > 0) {
          code = smBreakWord;
          result = lastBreak;
        } else {
          code = smBreakChar;
          // When even the first character is too wide, i is 0, yet one byte is returned so that
          // the callers' loops move forward.
          result = std::max(i, 1L);
        }
        // The break may leave the rest of the text empty after all.
        if (result >= length) code = smBreakOverflow;
        break;
      }
      used += advance;
    }
  }
  if (breakCode) *breakCode = code;
  return result;
}

// Counts lines by running QvBreakLine over the text in the current port's font. A final return
// adds no empty line: "a\r" counts 1 and "a\r\rb" counts 3. Null or empty text counts 0.
long cTextShapeFigureNumberLines_Mac(const char* text, long length, Fixed width) {
  long lines = 0;
  const double w = width / 65536.0;
  for (long pos = 0; text && pos < length;) {
    short code;
    long n = QvBreakLine(text + pos, length - pos, w, &code);
    if (n <= 0) break;
    ++lines;
    pos += n;
  }
  return lines;
}

// ---------------------------------------------------------------- metrics

short CP_FontHeight() {
  FontInfo fi;
  GetFontInfo(&fi);
  return short(fi.ascent + fi.descent + fi.leading);
}

short CP_FontAscentHeight() {
  FontInfo fi;
  GetFontInfo(&fi);
  return fi.ascent;
}

short fCanvasGetFont(fCanvasFont* metrics) {
  fCanvasFont m{CP_FontHeight(), CP_FontAscentHeight()};
  if (metrics) *metrics = m;
  return m.ascent;
}

// ---------------------------------------------------------------- text box

void cTextShapeInit(cTextShape* shape, const char* text, short lineHeight, Rect box, const char* fontName,
                    short size, short style, short keepMode, short just, short vAlign) {
  if (!shape) return;
  *shape = cTextShape{};
  shape->box = box;
  // Only the pointer is kept, so the text has to outlive the use of the shape.
  shape->text = text;
  shape->lineHeight = lineHeight;
  shape->reserved = 0;
  // A name longer than the field is cut to fit, still with its terminator; a null name leaves what
  // the reset put there.
  if (fontName) std::snprintf(shape->fontName, sizeof shape->fontName, "%s", fontName);
  shape->size = size;
  shape->style = style;
  shape->keepMode = keepMode;
  shape->just = just;
  shape->vAlign = vAlign;
}

// Leaves the port set to the record's font: the measuring functions put a PortFontScope around
// this, while the drawing ones do not undo it. A nonzero keepMode retains the port's text mode.
void cTextShapeDrawSetup(cTextShape* shape) {
  if (!shape) return;
  if (shape->keepMode == 0) TextMode(srcOr);
  TextFont(QvFontNumber(shape->fontName));
  TextSize(shape->size);
  TextFace(Style(shape->style));
}

cTextShape* cTextShapeDrawCleanup(cTextShape* shape) { return shape; }

void cTextShapeDraw(cTextShape* shape) {
  if (!shape || !shape->text || !shape->text[0]) return;
  cTextShapeDrawSetup(shape);
  cTextShapeDrawText_Mac(shape, shape->just, shape->vAlign);
  cTextShapeDrawCleanup(shape);
}

void cTextShapeDrawText_Mac(cTextShape* shape, short just, short vAlign) {
  if (!shape || !shape->text) return;
  const Rect& box = shape->box;
  const short width = short(box.right - box.left);
  const long lineHeight = shape->lineHeight == -1 ? CP_FontHeight() : shape->lineHeight;
  const long ascent = CP_FontAscentHeight();
  const long length = long(std::strlen(shape->text));
  long lines = 0;
  if (vAlign != kAlignTop) lines = cTextShapeFigureNumberLines_Mac(shape->text, length, Fixed(width) << 16);
  long y = 0;
  switch (vAlign) {
    case kAlignTop: y = box.top + ascent; break;
    // Half the spare height goes above the text: in a box from 0 to 100, three 20-pixel lines with
    // an ascent of 12 start at baseline 40 / 2 + 12 = 32. Text taller than the box starts at its
    // top, since the spare height is held at 0.
    case kAlignCentre: y = box.top + std::max(0L, (box.bottom - box.top) - lines * lineHeight) / 2 + ascent; break;
    case kAlignBottom: y = box.bottom - (lines - 1) * lineHeight; break;
    default: y = 0; break;
  }
  for (long pos = 0; pos < length;) {
    short code;
    const long n = QvBreakLine(shape->text + pos, length - pos, width, &code);
    // Drawing stops at the first baseline below the box; one exactly on the bottom edge is still
    // drawn.
    if (n <= 0 || y > box.bottom) break;
    cTextShapeDrawTextLine_Mac(shape, code, shape->text + pos, n, just, ClampShort(y), width);
    y += lineHeight;
    pos += n;
  }
}

void cTextShapeDrawTextLine_Mac(cTextShape* shape, short breakCode, const char* line, long length, short just,
                                short y, short width) {
  if (!shape || !line || length <= 0) return;
  const Rect& box = shape->box;
  // Placement ignores trailing blanks, so a blank left by the word break does not shift centred or
  // right-justified text, though those blanks are still passed to DrawText.
  const long visible = VisibleLength(line, length);
  const bool endsWithReturn = line[length - 1] == '\r';
  const short drawn = short(std::min(endsWithReturn ? length - 1 : length, 32767L));
  if (just == kJustFull) {
    // The last line and a line ending with a return keep their natural
    // spacing; the others spread the spare width over their blanks.
    long blanks = 0;
    for (long i = 0; i < visible; ++i) blanks += IsBlank(uint8_t(line[i]));
    if (breakCode != smBreakOverflow && !endsWithReturn && blanks > 0) {
      // The width left over is shared among the blanks: a 170-pixel line with 3 blanks in a
      // 200-pixel box gets 10 more per blank.
      const double extra = double(width - TextWidth(line, 0, short(visible))) / double(blanks);
      double x = box.left;
      long start = 0;
      // Runs one step past the visible text so that the last word, which no blank follows, is
      // drawn too. The position stays a double and is rounded per word, so rounding errors do not
      // add up.
      for (long i = 0; i <= visible; ++i) {
        if (i < visible && !IsBlank(uint8_t(line[i]))) continue;
        if (i > start) {
          MoveTo(ClampShort(std::lround(x)), y);
          DrawText(line, short(start), short(i - start));
          x += TextWidth(line, short(start), short(i - start));
        }
        if (i < visible) x += CharWidth(uint8_t(line[i])) + extra;
        start = i + 1;
      }
      return;
    }
    just = kJustLeft;
  }
  const short visibleWidth = TextWidth(line, 0, short(std::min(visible, 32767L)));
  long x = box.left;
  if (just == kJustCentre) x = box.left + (width - visibleWidth) / 2;
  else if (just == kJustRight) x = box.right - visibleWidth;
  MoveTo(ClampShort(x), y);
  DrawText(line, 0, drawn);
}

void cTextShapeDrawTrunc(cTextShape* shape) {
  if (!shape) return;
  cTextShapeDrawSetup(shape);
  cTextShapeDrawTrunc_Mac(shape, shape->just, shape->vAlign);
}

void cTextShapeDrawTrunc_Mac(cTextShape* shape, short just, short vAlign) {
  if (!shape || !shape->text) return;
  const Rect& box = shape->box;
  const long width = box.right - box.left;
  const size_t length = strnlen(shape->text, 254);
  // One line is shown: what precedes the first return, from at most 254 bytes.
  const std::string line(shape->text, std::find(shape->text, shape->text + length, '\r'));
  const std::string shown = QvTextEndingToFit(line, ClampShort(width));
  const long shownWidth = TextWidth(shown.data(), 0, short(shown.size()));
  const long lineHeight = LineHeightOf(*shape);
  const long ascent = CP_FontAscentHeight();
  long x = box.left;
  if (just == kJustCentre) x = box.left + (width - shownWidth) / 2;
  else if (just == kJustRight) x = box.right - shownWidth;
  long y = box.top + ascent;
  if (vAlign == kAlignCentre) y = box.top + std::max(0L, (box.bottom - box.top) - lineHeight) / 2 + ascent;
  else if (vAlign == kAlignBottom) y = box.bottom - lineHeight;
  MoveTo(ClampShort(x), ClampShort(y));
  DrawText(shown.data(), 0, short(shown.size()));
}

// Wraps the text at the box's width and returns the widest line plus 4, so 96 gives 100; trailing
// blanks are not measured, and empty text gives 0 without the 4.
short cTextShapeGetLongestLineLength(cTextShape* shape) {
  if (!shape || !shape->text || !shape->text[0]) return 0;
  PortFontScope keep;
  cTextShapeDrawSetup(shape);
  const long length = long(std::strlen(shape->text));
  const double width = shape->box.right - shape->box.left;
  long widest = 0;
  for (long pos = 0; pos < length;) {
    short code;
    const long n = QvBreakLine(shape->text + pos, length - pos, width, &code);
    if (n <= 0) break;
    widest = std::max<long>(widest, TextWidth(shape->text + pos, 0, short(VisibleLength(shape->text + pos, n))));
    pos += n;
  }
  return ClampShort(widest + 4);
}

// The number of wrapped lines times the line height, measured in the record's font, which is also
// where a line height of -1 gets its value.
long cTextShapeGetActualTextDepth(cTextShape* shape) {
  if (!shape || !shape->text) return 0;
  PortFontScope keep;
  cTextShapeDrawSetup(shape);
  if (CP_FontHeight() == 0) return 0;
  const long lines = cTextShapeFigureNumberLines_Mac(shape->text, long(std::strlen(shape->text)),
                                                     Fixed(shape->box.right - shape->box.left) << 16);
  return lines * LineHeightOf(*shape);
}

void BuildTextItem(const char* text, short lineHeight, Rect box, const char* fontName, short size, short style,
                   short keepMode, short just, short vAlign) {
  cTextShape shape;
  cTextShapeInit(&shape, text, lineHeight, box, fontName, size, style, keepMode, just, vAlign);
  cTextShapeDraw(&shape);
  cTextShapeDrawCleanup(&shape);
}

// ---------------------------------------------------------------- items from string lists

void BuildStringItem(short h, short v, short list, short index) {
  char text[256];
  StringResourceGetString(text, list, index);
  MoveTo(h, v);
  DrawText(text, 0, short(std::strlen(text)));
}

WindowPtr BuildWindowItem(const Rect* bounds, short list, short index, Boolean visible, short procID, long,
                          Boolean goAway, long refCon) {
  Str255 title;
  EntryTitle(list, index, title);
  // A window asked for as rDocProc is made as noGrowDocProc; other procIDs pass unchanged.
  if (procID == rDocProc) procID = noGrowDocProc;
  return NewCWindow(nullptr, bounds, title, visible, procID, kQvInFront, goAway, refCon);
}

ControlHandle BuildButtonItem(WindowPtr window, short left, short top, short right, short bottom, short list,
                              short index) {
  Str255 title;
  EntryTitle(list, index, title);
  // Rect's fields run top, left, bottom, right, unlike this function's parameters.
  Rect r{top, left, bottom, right};
  // NewControl lifts the value 0 to the minimum 3; a bevel button's drawing does not read it.
  return NewControl(window, &r, title, true, 0, 3, 141, kControlBevelButtonSmallBevelProc, 0);
}

void BuildProgessItem(WindowPtr, short left, short top, short right, short bottom, short list, short index) {
  char entry[256];
  StringResourceGetString(entry, list, index);
  const Rect r{top, left, bottom, right};
  (void)r;
}

void WindowNoMinimise(WindowPtr window) {
  if (window) ChangeWindowAttributes(window, kWindowNoAttributes, kWindowCollapseBoxAttribute);
}

// The result is 0 in every case; the answer is in r. Only the size of the window's content is
// kept, so an area 400 wide and 300 high gives 0, 0, 300, 400. A null window gives the desktop's
// bounds.
int GetWindowRect(WindowPtr window, Rect* r) {
  if (!r) return 0;
  if (!window) {
    *r = QvDesktopBounds();
    return 0;
  }
  const Rect content = QvContentRect(window);
  *r = Rect{0, 0, short(content.bottom - content.top), short(content.right - content.left)};
  return 0;
}
