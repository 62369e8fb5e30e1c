// The label renderer: draws a whole label, or the single code when no label
// is defined, into the screen's recorded picture or the printer's page,
// applying the production data each item carries.
#include <algorithm>
#include <bitset>
#include <cmath>
#include <climits>
#include <cstring>
#include <cstdio>
#include <optional>
#include <string>

#include <unistd.h>

#include "codes/Codes.h"
#include "eps/Eps.h"
#include "eps/PostScriptComments.h"
#include "label/Batch.h"
#include "label/LabelItems.h"
#include "label/ImportData.h"
#include "render/Print.h"
#include "render/Render.h"
#include "support/Support.h"
#include "toolbox/CairoLibrary.h"
#include "toolbox/ImageImport.h"
#include "toolbox/Controls.h"
#include "toolbox/Files.h"
#include "toolbox/Launch.h"
#include "toolbox/Fonts.h"
#include "toolbox/Launch.h"
#include "toolbox/Windows.h"

namespace {

bool gRendering = false;
// The most records a redraw of the canvas reads to find one it takes: a
// file of refused records is not read whole on every redraw.
constexpr int kCanvasRecordsPassed = 1000;
QvPrintPrompt gPrompt = nullptr;
// Drawing units per point of the render in progress.
double gScale = 1;
// The code items whose data the last render could not encode.
std::bitset<kMaxLabelItems> gLeftOut;

// Clears the re-entry guard on every way out.
struct RenderGuard {
  RenderGuard() { gRendering = true; }
  ~RenderGuard() { gRendering = false; }
};

// A port of its own for a screen render with no window to draw in (a run
// without the settings window or the preview): the picture the Output
// command writes is still recorded there.
// The port of a render with no window: its outcome is the recorded picture
// alone, so the port has no pixels to draw into.
struct ScratchPort {
  GrafPort port;
  bool opened = false;
  ~ScratchPort() {
    if (opened) QvClosePort(&port);
  }
  bool open() {
    Rect r;
    SetRect(&r, 0, 0, 8, 8);
    opened = QvOpenRecordingPort(&port, r);
    if (opened) SetPort(&port);
    return opened;
  }
};

LabelItem* itemAt(int i) {
  return (i >= 0 && i < kMaxLabelItems) ? QvLabelItem(labelParts[i]) : nullptr;
}

bool shortAsText() {
  return Hei > 0 && Hei <= 2.0 && code != kCodeRoyalMail && code != kCodePostnet && code != kCodeDataBar &&
         code != kCodeDataMatrix;
}

// The corners of a round rectangle: a 16 x 16 point oval.
short cornerOval() { return short(std::lround(16 * gScale)); }

void shapeColours(short item, bool fill, const Rect& r, void (*paint)(const Rect*), void (*frame)(const Rect*)) {
  if (fill && !transpar_ent) {
    const LabelItem* it = itemAt(item);
    if (it)
      setBackColourInPict(it->cyan22, it->magenta22, it->yellow22, it->black22);
    else
      setBackColourInPict(cyan22, magenta22, yellow22, black22);
    paint(&r);
  }
  setColourInPict();
  frame(&r);
}

// A round rectangle as the printed page has it: the filled kind painted in
// the item's first colour set, both kinds framed in that set by the pen,
// which lies across the rectangle's edge.
void roundRectItem(short item, const Rect& r) {
  const LabelItem* it = itemAt(item);
  setColourInPict();
  if (it && it->iteTyp == kItemRoundRectFilled) PaintRoundRect(&r, cornerOval(), cornerOval());
  PenState p;
  GetPenState(&p);
  Rect f = r;
  InsetRect(&f, short(-p.pnSize.h / 2), short(-p.pnSize.v / 2));
  FrameRoundRect(&f, cornerOval(), cornerOval());
}


void selectFontByName(const unsigned char* name) {
  short f = 0;
  GetFNum(name, &f);
  TextFont(f);
}

// A code too short to print, shown as its data text: the port set to its
// font (fontBelow, plain, its text size: 10 when it has none); the text's
// width, and *size the size.
int shortCodeText(int* size) {
  *size = customTeSize ? customTeSize : 10;  // the setting itself stays
  selectFontByName(fontBelow);
  TextFace(normal);
  TextSize(short(*size));
  return TextWidth(chMainCode, 0, short(strnlen(chMainCode, 255)));
}

std::string itemTextOf(const LabelItem* it) {
  std::string s(it->chMainCode, strnlen(it->chMainCode, kItemTextSize));
  const size_t vt = s.find(char(11));
  if (vt != std::string::npos) s.resize(vt);
  return s;
}

// The item's stored text (without serial prefix and suffix), at most 254 bytes.
void setItemText(LabelItem* it, const std::string& text) {
  const size_t n = std::min<size_t>(text.size(), kItemTextSize - 1);
  std::memset(it->chMainCode, 0, kItemTextSize);
  std::memcpy(it->chMainCode, text.data(), n);
}

// A merge item's text built from the record: taken whole, at its own
// length, as an import run takes it; the item keeps that length, so that
// the writers, loading the item again, take the same text. (A fixed length
// left by another item would cut or pad a record.)
void takeRecordText(LabelItem* it, const std::string& text) {
  setItemText(it, text);
  it->len1 = int32_t(strnlen(it->chMainCode, kItemTextSize));
}

std::string importBuilt(const char* templ) {
  char out[kItemTextSize];
  GetImportBuilt(out, sizeof out, templ);
  return out;
}

// A value of fixed length len1: padded on the left with '0' or cut.
void fitToLength(char* text) {
  if (len1 > 0) SetToLength(text, int(std::strlen(text)), len1);
}

// The code text from an item text: split into code and add-on as typed,
// fitted to the item's fixed length, or giving it its length.
void loadCodeText(const std::string& text) {
  const std::string t = text.substr(0, kTextCopyLimit);
  std::snprintf(chMainCode, sizeof chMainCode, "%s", t.c_str());
  std::snprintf(chMainCode2, sizeof chMainCode2, "%s", t.c_str());
  Gettw(chMainCode2, int(std::strlen(chMainCode2)), chAddCode2, int(strnlen(chAddCode2, kAddCodeSize)));
  if (len1 > 0) fitToLength(chMainCode);
  else len1 = len11 = int(std::strlen(chMainCode));
}

bool matrixWithText() {
  return human == 1 && QvMatrixCode(code);
}

// The narrowest preview of a single code: its title and its Output button
// (120 pixels) need this much, whatever the symbol's size.
constexpr short kPreviewMinWidth = 150;

// The preview window of a screen render: made at the symbol's size with
// room for its button (and, for a single code, the strip above the symbol),
// or resized to it when a single code is shown.
void sizePreview(const Rect& window, bool label) {
  Rect r = window;
  if (showSpecs > 0) {
    r.right = short(r.right + 64);
    r.bottom = short(r.bottom + offbar + 64);
  } else if (!label) {
    r.bottom = short(r.bottom + offbar);
  }
  if (!label && r.right - r.left < kPreviewMinWidth) r.right = short(r.left + kPreviewMinWidth);
  if (disp2 && !label) {
    r.bottom = short(r.bottom + 40);
    const short w = short(r.right - r.left), h = short(r.bottom - r.top);
    SizeWindow(disp2, w, h, false);
    Rect all;
    SetRect(&all, 0, 0, w, h);
    myInvalWindowRect(disp2, &all);
    if (dispcon) MoveControl(dispcon, short(w / 2 - 60), short(h - 35));
  } else if (!disp2) {
    r.bottom = short(r.bottom + (matrixWithText() ? 60 : 40));
    const short w = short(r.right - r.left), h = short(r.bottom - r.top);
    disp2 = BuildWindowItem(&r, 139, 13, true, 16, 0, false, 0);
    if (!disp2) return;
    dispcon = BuildButtonItem(disp2, short(w / 2 - 60), short(h - 35), short(w / 2 + 60), short(h - 15), 139, 28);
    SelectWindowF(disp2);
  }
}

// A single code's picture is recorded, and measured, this far around its
// frame (picture units): the room for what it draws outside the symbol box.
Rect aroundFrame(const Rect& frame) {
  const int m = std::max(frame.bottom - frame.top, 72 * 2540 / 72);  // at least an inch
  const auto clamp = [](int v) { return short(std::clamp(v, -SHRT_MAX, int(SHRT_MAX))); };
  return Rect{clamp(frame.top - m), clamp(frame.left - m), clamp(frame.bottom + m), clamp(frame.right + m)};
}

// The frame of a single code's picture grown to hold all it draws: the
// descenders of its line below the symbol box, a line on top above it, a
// text larger than the room the bars leave. The picture, recorded around
// its frame (aroundFrame), is played at a point to the pixel onto a colour
// that no drawing uses; every other pixel is drawn, and the frame takes in
// whole points of them.
Rect drawnFrame(PicHandle pic, const Rect& frame) {
  const Rect around = aroundFrame(frame);
  constexpr double kUnitsPerPoint = 2540.0 / 72;
  const auto pixels = [&](int units, int origin) { return int(std::lround((units - origin) / kUnitsPerPoint)); };
  const Rect world{0, 0, short(pixels(around.bottom, around.top)), short(pixels(around.right, around.left))};
  const Rect to{short(pixels(frame.top, around.top)), short(pixels(frame.left, around.left)),
                short(pixels(frame.bottom, around.top)), short(pixels(frame.right, around.left))};
  if (EmptyRect(&to)) return frame;
  GWorldPtr offscreen = nullptr;
  if (NewGWorld(&offscreen, 32, &world, nullptr, nullptr, 0) != noErr || !offscreen) return frame;
  CGrafPtr kept = nullptr;
  GetGWorld(&kept, nullptr);
  SetGWorld(offscreen, nullptr);
  const RGBColor nothing{0x0101, 0x0202, 0x0303};
  RGBForeColor(&nothing);
  PaintRect(&world);
  DrawPicture(pic, &world);
  QvCairo().cairo_surface_flush(offscreen->surface);
  const uint8_t* data = QvCairo().cairo_image_surface_get_data(offscreen->surface);
  const int stride = QvCairo().cairo_image_surface_get_stride(offscreen->surface);
  int x0 = to.left, y0 = to.top, x1 = to.right, y1 = to.bottom;
  for (int y = 0; data && y < world.bottom; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    for (int x = 0; x < world.right; ++x) {
      if ((row[x] & 0xFFFFFF) == 0x010203) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x + 1);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y + 1);
    }
  }
  SetGWorld(kept, nullptr);
  DisposeGWorld(offscreen);
  const double perPixelH = double(frame.right - frame.left) / (to.right - to.left);
  const double perPixelV = double(frame.bottom - frame.top) / (to.bottom - to.top);
  const auto grow = [](int edge, int pixelsOut, double perPixel, int sign) {
    return short(std::clamp(edge + sign * int(std::ceil(pixelsOut * perPixel)), -SHRT_MAX, int(SHRT_MAX)));
  };
  return Rect{grow(frame.top, to.top - y0, perPixelV, -1), grow(frame.left, to.left - x0, perPixelH, -1),
              grow(frame.bottom, y1 - to.bottom, perPixelV, 1), grow(frame.right, x1 - to.right, perPixelH, 1)};
}

// Whether a single code's picture is shown in the preview. Only then is it
// measured for all it draws: the play costs a few renders and loads the
// raster library, which a run that writes files does without, and a run's
// PICT and TIFF of one code stay alike.
bool pictureSeen() { return showDia == 0; }

// The frame of all a single code's picture draws, which the preview shows
// (QvPreviewFrame), and the picture it belongs to.
struct PreviewFrame {
  PicHandle picture = nullptr;
  Rect frame{};
} gPreviewFrame;

// The preview of a code that could not be made is closed.
void closePreview(GrafPtr* savedPort) {
  if (!disp2) return;
  GrafPtr port = GetWindowPort(disp2);
  if (*savedPort == port) *savedPort = nullptr;
  if (QvCurrentPort() == port) SetPort(wp ? GetWindowPort(wp) : nullptr);
  DisposeWindow(disp2);
  disp2 = nullptr;
  dispcon = nullptr;
}

// One step of a serial item printed on a label: its value advances (or, with
// a repeat count, every numRepeat labels) and is stored back into the item
// with its prefix and suffix; past the end value the end value stays, and
// the item is marked as printed to its end (no job prints it again).
void advanceSerial(int i, LabelItem* it, char* value) {
  const int last = int(it->len1) - int(std::strlen(chPrefix) + std::strlen(chSuffix)) - 1;
  char end[kSerialText + 1] = {}, increment[kSerialText + 1] = {};
  std::memcpy(end, it->serEnd, strnlen(it->serEnd, kItemTextSize));
  std::memcpy(increment, it->incAmount, strnlen(it->incAmount, kItemTextSize));
  const int repeat = (it->flushBits >> 7) & 0x1FF;
  bool step = repeat <= 1;
  if (repeat > 1) {
    tempNumRepeat -= 1;
    if (tempNumRepeat <= 0) {
      tempNumRepeat = repeat;
      step = true;
    }
    setTempNumRepeat(i);
  }
  if (step && value[0] != 0) SerialNo(value, end, increment, last, alpha, value);
  if (value[0] == 0) {
    it->checkBits = int16_t(it->checkBits | kCheckSerialRunOver);
    serialRunOver = 1;
  }
  std::string t = value[0] != 0 ? std::string(value) : std::string(end);
  t += kItemTextSeparator;
  t += std::string(chPrefix, strnlen(chPrefix, kTextCopyLimit));
  t += kItemTextSeparator;
  t += std::string(chSuffix, strnlen(chSuffix, kTextCopyLimit));
  t.resize(std::min<size_t>(t.size(), kItemTextSize - 1));
  std::memset(it->chMainCode, 0, kItemTextSize);
  std::memcpy(it->chMainCode, t.data(), t.size());
  std::memset(it->serPos, 0, kItemTextSize);
  std::memcpy(it->serPos, t.data(), t.size());
}

// The print-time text of an import item: its template filled from the record
// read last, taken whole at its own length.
void buildImportText(LabelItem* it) { takeRecordText(it, importBuilt(it->serPos)); }

// The value of a manual-entry item asked at print time, every numRepeat
// times the labels' values change: it becomes the item's text. An empty
// answer is asked again; false when the user cancelled. Unattended, the
// item keeps its text.
bool askItemValue(int i, LabelItem* it) {
  if (numRepeat == tempNumRepeat && QvAsksAtPrintTime()) {
    char answer[256] = "";
    const char* post = askForRepeat == 1 ? "How Many" : "";
    do {
      answer[0] = 0;
      if (!QvAskAtPrintTime(textQuest, answer, "", post)) return false;
    } while (answer[0] == 0);
    std::snprintf(chMainCode, sizeof chMainCode, "%s", answer);
    if (len1 > 0) fitToLength(chMainCode);
    else len1 = len11 = int(std::strlen(chMainCode));
    setItemText(it, chMainCode);
    std::snprintf(chMainCode2, sizeof chMainCode2, "%s", chMainCode);
  }
  if (numRepeat > 1) {
    if (--tempNumRepeat <= 0) tempNumRepeat = numRepeat;
    setTempNumRepeat(i);
  }
  return true;
}

// Whether an item of this kind is drawn on this label: variable items are
// left to the press in its own flavour, fixed items in forms printing come
// with the first page only.
bool drawnHere(int kind, bool pressFilter, bool variable, bool outsideForms) {
  switch (kind) {
    case kItemBarcode:
    case kItemText: return !(pressFilter && variable);
    case kItemPicture:
    case kItemBackground:
    case kItemRect:
    case kItemRectFilled:
    case kItemRoundRect:
    case kItemRoundRectFilled:
    case kItemOval:
    case kItemOvalFilled:
    case kItemLine: return outsideForms;
    default: return false;
  }
}

// The codes of a label drawn for an output (a print, the label's picture)
// are made whole or left out: one with no data, or data its code type
// refuses, is noted for the output to stop and name the label, its message
// held back (QvEncodeLabelCode). The canvas shows what the encoder makes,
// its message in the preview.
bool gOutputCodes = false;

int encodeItemCode(int i) { return gOutputCodes ? QvEncodeLabelCode(i) : QUOrvel(); }

// Item i of a label (loaded, production data applied) drawn from its page
// code: the document writer's code, text, rectangle, oval or line at the
// place and size it gives the item, in the render's units, turned about the
// centre of its rectangle as the writer turns it. A code takes the size of
// its symbol first (the item keeps it on the screen); a code that cannot be
// made is left out.
void drawFromPage(int i, LabelItem* it, short x, short y, int dest) {
  const int kind = it->iteTyp;
  Rect rect = it->itRect;
  if (kind == kItemBarcode) {
    insetAmount = std::min(insetAmount, 50);
    extraMargin = std::min(extraMargin, 50);
    QvCodeTexts texts;
    texts.take();
    if (encodeItemCode(i) != 0) {
      gLeftOut.set(size_t(i));
      texts.putBack();
      return;
    }
    if (shortAsText()) {
      // Its data as text, one text size high.
      int size = 0;
      rect.right = short(rect.left + shortCodeText(&size));
      rect.bottom = short(rect.top + size);
    } else {
      Rect f, w;
      MeasureBarCodeBox(&f, &w);
      rect.right = short(rect.left + (w.right - w.left));
      rect.bottom = short(rect.top + (w.bottom - w.top));
    }
    texts.putBack();
    if (dest == kDrawWindow) it->itRect = rect;
  }
  Rect box = rect;
  OffsetRect(&box, x, y);
  ScaleDoubleRect(&box, gScale);
  // The writer places the item by its own rectangle: the measured one
  // stands in for it while the item is drawn.
  const Rect stored = it->itRect;
  it->itRect = rect;
  if ((kind == kItemBarcode || kind == kItemText) && orient != 0) {
    const Point centre{short((box.bottom - box.top) / 2), short((box.right - box.left) / 2)};
    int right = 0, bottom = 0;
    RotateAngle(reinterpret_cast<CGrafPtr>(QvCurrentPort()), &box, short(orient), &right, &bottom, short(i), centre,
                short(kind));
  } else {
    QvDrawItemPage(short(i), box);
  }
  it->itRect = stored;
}

// A field of the personal-data file named by the item's name tag.
void applyPersonalData(LabelItem* it, int kind) {
  if (gItName[0] == 0) return;
  if (gItName[0] >= 7 && std::memcmp(gItName + 1, "Default", 7) == 0) return;
  unsigned char buf[256 + 2] = {};
  Handle pic = NewHandle(0);
  GetFieldData(gItName, buf, pic);
  if (kind == kItemText || kind == kItemBarcode) {
    const std::string text(reinterpret_cast<const char*>(buf + 1), strnlen(reinterpret_cast<const char*>(buf + 1), 255));
    setItemText(it, text);
    // The item keeps the length of its new text: the writers load it again.
    it->len1 = int32_t(strnlen(it->chMainCode, kItemTextSize));
    std::snprintf(chMainCode, sizeof chMainCode, "%s", text.c_str());
    std::snprintf(chMainCode2, sizeof chMainCode2, "%s", text.c_str());
    if (Handle h = QvHandleOfRef(it->externalH)) {
      SetHandleSize(h, long(text.size()) + 2);
      if (MemError() == noErr) {
        std::memcpy(*h, text.c_str(), text.size() + 1);
        (*h)[text.size() + 1] = 0;
      }
    }
    len1 = len11 = int(text.size());
  } else if (kind == kItemPicture && gItName[1] == 'L' && GetHandleSize(pic) > 0) {
    if (Handle old = QvHandleOfRef(it->externalH)) DisposeHandle(old);
    it->externalH = QvRefOfHandle(pic);
    externalH = pic;
    return;
  }
  DisposeHandle(pic);
}

// The full path of a placed EPS file: its folder and name, both stored as
// length-prefixed texts.
// The preview a placed EPS file carries (the TIFF of a DOS EPS), drawn at
// the item's rectangle and orientation; false when the file has none.
bool placedPreview(const LabelItem& item, int angle) {
  const std::string path = QvPlacedEpsPath(item);
  Rect natural;
  if (!QvImageNaturalBounds(path.c_str(), &natural)) return false;
  DrawImage(path.c_str(), &itRect, angle);
  return true;
}

}  // namespace

bool QvRendering() { return gRendering; }

bool QvCodeLeftOut(int i) { return i >= 0 && i < kMaxLabelItems && gLeftOut.test(size_t(i)); }

void QvSetPrintPrompt(QvPrintPrompt prompt) { gPrompt = prompt; }

bool QvAsksAtPrintTime() { return gPrompt && !QvIsUnattended(); }

void QvBuildImportText(int i) {
  if (LabelItem* it = itemAt(i)) buildImportText(it);
}

void QvStepSerialItem(int i) {
  LabelItem* it = itemAt(i);
  if (!it) return;
  getItemData(i);  // the value without its prefix and suffix, and the item's counters
  char value[kSerialText + 1] = {};
  std::memcpy(value, chMainCode, strnlen(chMainCode, kSerialText));
  advanceSerial(i, it, value);
}

bool QvAskAtPrintTime(const char* question, char* text, const char* name, const char* post) {
  if (!QvAsksAtPrintTime()) return true;
  return gPrompt(question, text, name, post);
}

void getLineOutPict(short fromH, short fromV, short toH, short toV, short /*item*/) {
  MoveTo(fromH, fromV);
  LineTo(toH, toV);
}

void getRectOutPict(short left, short top, short right, short bottom, short item) {
  Rect r;
  SetRect(&r, left, top, right, bottom);
  shapeColours(item, true, r, PaintRect, FrameRect);
}

void getRRectOutPict(short left, short top, short right, short bottom, short item) {
  Rect r;
  SetRect(&r, left, top, right, bottom);
  roundRectItem(item, r);
}

void getOvalOutPict(short left, short top, short right, short bottom, short item) {
  Rect r;
  SetRect(&r, left, top, right, bottom);
  shapeColours(item, true, r, PaintOval, FrameOval);
}

Rect* ScaleDoubleRect(Rect* r, double s) {
  r->top = short(int(r->top * s));
  r->left = short(int(r->left * s));
  r->bottom = short(int(r->bottom * s));
  r->right = short(int(r->right * s));
  return r;
}

void scaleItemData(double s) {
  ScaleDoubleRect(&itRect, s);
  insetAmount = int(insetAmount * s);
  Siz *= s;
  Hei *= s;
  BWidthRed = int(BWidthRed * s);
  customTeSize = int(customTeSize * s);
  line *= s;
  cLength = int(cLength * s);
  cuHei *= s;
  extraMargin = int(extraMargin * s);
}

double QvDrawingScale() { return gScale; }

namespace {

// The settings scaleItemData scales, and the item's rectangle, kept while an
// item is drawn at the render's scale and put back once it is drawn: the
// current settings hold the item as it is, not as it was drawn (the settings
// comment, the defaults file, the settings window and the next code read
// them).
class ItemAtScale {
 public:
  ItemAtScale() = default;
  ItemAtScale(const ItemAtScale&) = delete;
  ItemAtScale& operator=(const ItemAtScale&) = delete;
  ~ItemAtScale() {
    itRect = rect_;
    insetAmount = inset_;
    Siz = size_;
    Hei = height_;
    BWidthRed = reduction_;
    customTeSize = textSize_;
    line = line_;
    cLength = length_;
    cuHei = overall_;
    extraMargin = margin_;
  }

 private:
  const Rect rect_ = itRect;
  const int inset_ = insetAmount;
  const double size_ = Siz, height_ = Hei;
  const int reduction_ = BWidthRed, textSize_ = customTeSize;
  const double line_ = line;
  const int length_ = cLength;
  const double overall_ = cuHei;
  const int margin_ = extraMargin;
};

// One render of PICout2, the picture of a label recorded at pictureScale
// units per point (less when the label's picture would not hold it). Sets
// *again when the label's picture could not be recorded at that scale (too
// large for a picture) and a smaller one may do.
int renderLabel(short x, short y, int dest, int pictureScale, bool* again) {
  *again = false;
  QvInstallDrawProcs();

  GrafPtr savedPort = QvCurrentPort();
  ScratchPort scratch;
  if (dest == kDrawWindow) {
    if (disp2) SetPort(GetWindowPort(disp2));
    else if (wp) SetPort(GetWindowPort(wp));
    else if (!scratch.open()) return 0;
  }
  GrafPtr port = QvCurrentPort();
  if (!port) return 0;
  RgnHandle savedClip = NewRgn();
  GetClip(savedClip);

  const bool label = labelBack.labelWidth != 0;
  // A label's items are loaded one by one to be drawn; the settings are the
  // ones it found once it is drawn.
  std::optional<QvItemSettingsKept> settings;
  if (label) settings.emplace();
  // The canvas shows the first record of the import file that the program
  // takes from where the import panel begins the records, as the first
  // label of a sheet does; drawn for an output (the label's picture), it
  // notes the refused records passed over, which the output names.
  const bool forOutput = dest == kDrawWindow && QvDrawingForOutput();
  if (forOutput) QvForgetRefusedRecords();
  // The record the picture shows, and whether one was there to show.
  int recordShown = 0;
  bool recordTaken = false, importOpened = false;
  if (dest == kDrawWindow && label && impoFile[0] != 0) {
    // Read through a reference of its own: a run may hold the import files
    // open, and the second file is not read for the canvas.
    const std::string name(reinterpret_cast<const char*>(impoFile + 1), impoFile[0]);
    const short keptRef = vimportRef;
    const int keptSepIm = sepIm;
    short ref = 0;
    if (QvOpenFile(name, 0, 0, fsRdPerm, &ref) == noErr) {
      vimportRef = ref;
      sepIm = 0;
      const int first = QvImportFirstRecord();
      QvPassOverRecords(first - 1);
      int read = 0;
      bool taken = false;
      QvReadTakenRecord(&read, forOutput ? first : 0, kCanvasRecordsPassed, &taken);
      QvImportForget(ref);
      FSClose(ref);
      importOpened = true;
      recordTaken = taken && !QvImportRecordEmpty();
      recordShown = recordTaken ? first + read - 1 : 0;
    }
    vimportRef = keptRef;
    sepIm = keptSepIm;
  }
  Rect frame{}, window{};
  bool failed = false;
  // A picture file of the label was not read: its picture is no picture of
  // the label to hand on.
  bool pictureRefused = false;
  // A picture's frame holds 16-bit coordinates: larger codes and labels are
  // drawn, but no picture of them is recorded.
  bool beyondPicture = false;
  const bool printing = dest == kDrawPrinter || dest == kDrawThermal;
  // A printed label of a vector job is drawn by the document writer, item by
  // item, into the job's page; its production data is applied here as for
  // any printed label.
  const bool vector = dest == kDrawPrinter && label && QvSessionVector();
  gScale = printing && !vector ? thermScale : 1;
  if (label) {
    const unsigned width = unsigned(labelBack.labelWidth) / 10, height = unsigned(labelBack.labelHeight) / 10;
    beyondPicture = width > SHRT_MAX || height > SHRT_MAX;
    // The label's picture is recorded finer than points, as far as its
    // 16-bit frame holds it.
    if (dest == kDrawWindow) {
      int s = std::max(pictureScale, 1);
      while (s > 1 && (width * unsigned(s) > SHRT_MAX || height * unsigned(s) > SHRT_MAX)) s /= 2;
      gScale = s;
    }
    if (!beyondPicture && dest == kDrawWindow)
      SetRect(&frame, 0, 0, short(std::lround(width * gScale)), short(std::lround(height * gScale)));
    else if (!beyondPicture)
      SetRect(&frame, 0, 0, short(width), short(height));
    SetRect(&window, 200, 60, short(labelBack.labelWidth / 10 + 216), short(labelBack.labelHeight / 10 + 76));
  } else {
    getItemData(0);
    const LabelItem* first = itemAt(0);
    if (dest == kDrawWindow && first && (first->iteTyp == kItemText || first->iteTyp == kItemBarcode) &&
        proMode == 2 && serPos[0] != 0)
      loadCodeText(itemTextOf(first));
    if (QUOrvel() != 0 || inerror) {
      failed = true;
      if (dest == kDrawWindow) closePreview(&savedPort);
    } else {
      beyondPicture = MeasureBarCodeBox(&frame, &window) == kFrameBeyondPicture;
      if (shortAsText()) {
        int size = 0;
        const int w = shortCodeText(&size);
        beyondPicture = false;
        SetRect(&frame, 0, 0, short(w), short(size));
        if (orient == 0 || orient == 180)
          SetRect(&window, 200, 60, short(200 + w), short(60 + size));
        else
          SetRect(&window, 200, 60, short(200 + size), short(60 + w));
      }
    }
    if (orient != 0 && orient != 180) {
      frame.bottom = frame.right;
      window.bottom = window.right;
    }
  }

  // A render keeps the code texts it found: items loaded while drawing
  // change them, and the whole text (long 2D data included) is put back.
  static char keptMain[kMainCodeSize];
  std::memcpy(keptMain, chMainCode, sizeof keptMain);
  const int keptLen1 = len1;

  if (dest == kDrawWindow) pictTooLarge = !failed && beyondPicture;
  // A label's preview is sized now; a single code's once its picture shows
  // how far it draws beyond the symbol box.
  if (dest == kDrawWindow && !failed && showDia == 0 && label) sizePreview(window, label);

  if (!failed && (dest == kDrawWindow || dest == kDrawThermal)) {
    if (dest == kDrawWindow) {
      if (Pict) KillPicture(Pict);
      gPreviewFrame = {};
      QvSetPictureWhole(false);
      if (beyondPicture) {
        Pict = nullptr;
      } else if (label) {
        // Drawn in the render's units, framed in points: other programs
        // show the label at its size.
        OpenCPicParams header{frame, Fixed(std::lround(72 * gScale * 65536)), Fixed(std::lround(72 * gScale * 65536)),
                              -2, 0, 0};
        Pict = OpenCPicture(&header);
      } else {
        // A picture draws inside its frame: a single code the preview shows
        // is recorded with room around it, and framed afterwards to all it
        // drew (drawnFrame). Drawn in hundredths of a millimetre (2540 to
        // the inch), framed in points: other programs show it at its size.
        const Rect recorded = pictureSeen() ? aroundFrame(frame) : frame;
        OpenCPicParams header{recorded, kSingleCodePictureRes, kSingleCodePictureRes, -2, 0, 0};
        Pict = OpenCPicture(&header);
      }
      const Rect clip = label || !pictureSeen() ? frame : aroundFrame(frame);
      ClipRect(&clip);
    }
  }
  PenMode(srcCopy);
  if (!failed && (dest == kDrawWindow || dest == kDrawThermal) && label && labelBack.labelHeight != 0) {
    DrawLabelBackground(x, y, dest);
    if (dest == kDrawWindow && gridOn == 1 && disp2) DrawGrid(disp2);
  }

  const bool pressFilter = tool == kOutEps && purePost == kPostEps && ill == kIllIndigo && dest > 0;
  bool cancelled = false;
  gLeftOut.reset();
  gOutputCodes = label && (printing || forOutput);
  if (gOutputCodes) QvForgetLabelCodeRefused();
  bool merging = false;  // the label has merge items
  if (!failed && vector) QvPdfLabelBegin(x, y);
  if (!failed) {
    const int top = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
    for (int i = 0; i <= top && !cancelled; ++i) {
      globItem = i;
      LabelItem* it = itemAt(i);
      if (!it) continue;
      const int kind = it->iteTyp;
      const bool textual = kind == kItemText || kind == kItemBarcode;
      const bool merged = textual && it->serPos[0] != 0 && getProMode(i) == 2;
      merging = merging || merged;
      // A printed label's merge item is built from the record the print
      // loop read last: the same record for each of its repeats.
      if (printing && merged) buildImportText(it);
      // The canvas builds a label's merge item from the first record (its
      // template when no import file is named) as a print builds it from its
      // record, before the item is loaded: a text keeps its blanks and
      // hyphens, which only a code's data drops.
      if (dest == kDrawWindow && label && merged)
        takeRecordText(it, impoFile[0] == 0 ? std::string(it->serPos + 1) : importBuilt(it->serPos));
      getItemData(i);
      if (dest == kDrawWindow && !label && textual && proMode == 2 && serPos[0] != 0) loadCodeText(itemTextOf(it));
      applyPersonalData(it, kind);
      char serialValue[kSerialText + 1] = {};
      // A value asked at print time is asked on the first of the labels
      // that repeat it, as their record is read there; the others print it.
      if (label && textual && proMode == 3 && printing && QvFirstOfRepeats()) {
        if (!askItemValue(i, it)) {
          cancelled = true;
          break;
        }
      } else if (label && textual && proMode == 1 && serPos[0] != 0) {
        // The serial value between its prefix and suffix.
        const std::string v = QvSerialTextAsPrinted();
        std::memcpy(serialValue, v.data(), v.size());
      }
      if (orient != 0 && orient != 90 && orient != 180 && orient != 270) orient = 0;
      if (!label) {  // the single code stands at the picture's origin
        OffsetRect(&itRect, short(-itRect.left), short(-itRect.top));
      }
      const bool advance = label && printing && iRepeat2 == 1 && textual && !pressFilter && it->serPos[0] != 0 &&
                           getProMode(i) == 1;
      if (dest != kDrawWindow && (it->layerBits & 0x20)) {  // guide layer
        if (advance) advanceSerial(i, it, serialValue);
        continue;
      }
      const bool variable = getProMode(i) != 0;
      // Forms printing draws the fixed items on the first page only.
      const bool outsideForms = formsPrint == 0 || currPage == 1;
      const bool drawn = drawnHere(kind, pressFilter, variable, outsideForms);
      if (label && !vector && QvDrawnFromPage(kind)) {
        // Drawn as the document writer writes it, at the place and size it
        // gives the item.
        if (drawn) drawFromPage(i, it, x, y, dest);
        PenNormal();
        if (advance) advanceSerial(i, it, serialValue);
        continue;
      }
      std::optional<ItemAtScale> atScale;
      if (!vector) {  // the vector page places the whole label
        if (gScale != 1) atScale.emplace();
        OffsetRect(&itRect, x, y);
        if (gScale != 1) scaleItemData(gScale);
      }
      if (vector) {
        if (drawn) {
          bool made = true;
          if (kind == kItemBarcode) {
            insetAmount = std::min(insetAmount, 50);
            extraMargin = std::min(extraMargin, 50);
            // The symbol's size gives the item its right and bottom edges,
            // as on the screen; a code that cannot be made is left out.
            QvCodeTexts texts;
            texts.take();
            made = encodeItemCode(i) == 0;
            if (!made) gLeftOut.set(size_t(i));
            if (made && !shortAsText()) {
              Rect f, w;
              MeasureBarCodeBox(&f, &w);
              itRect.right = short(itRect.left + (w.right - w.left));
              itRect.bottom = short(itRect.top + (w.bottom - w.top));
            }
            texts.putBack();
          }
          if (made) {
            // The writer places a code by the item's own rectangle: the
            // measured one stands in for it while the item is written.
            const Rect stored = it->itRect;
            it->itRect = itRect;
            EpsItemCode(filRef, i, QvEpsLabelRect(), 0, 0);  // encodes a code again
            it->itRect = stored;
          }
        }
        if (advance) advanceSerial(i, it, serialValue);
        continue;
      }
      switch (drawn ? kind : -1) {
        case kItemBarcode: {
          insetAmount = std::min(insetAmount, 50);
          extraMargin = std::min(extraMargin, 50);
          if (encodeItemCode(i) != 0) {
            gLeftOut.set(size_t(i));
            break;
          }
          if (shortAsText()) {
            int size = 0;
            itRect.right = short(itRect.left + shortCodeText(&size));
            itRect.bottom = short(itRect.top + size);
            const short n = short(strnlen(chMainCode, 255));
            if (!transpar_ent) {
              setBackColourInPict(cyan22, magenta22, yellow22, black22);
              PaintRect(&itRect);
            }
            setColourInPict();
            MoveTo(itRect.left, itRect.bottom);
            DrawText(chMainCode, 0, n);
            break;
          }
          Rect f, w;
          MeasureBarCodeBox(&f, &w);
          itRect.right = short(itRect.left + (w.right - w.left));
          itRect.bottom = short(itRect.top + (w.bottom - w.top));
          if (!label) {
            itRect.right = short(itRect.left + f.right);
            itRect.bottom = short(itRect.top + f.bottom);
            if (orient != 0 && orient != 180) itRect.bottom = short(itRect.top + f.right);
          }
          if (dest == kDrawWindow) {
            // The item keeps its rectangle in points: a single code (drawn
            // here in hundredths of a millimetre) keeps the symbol box, which
            // is its page in the document writers.
            Rect stored = itRect;
            OffsetRect(&stored, short(-x), short(-y));
            if (!label) {
              stored = it->itRect;
              stored.right = short(stored.left + (w.right - w.left));
              stored.bottom = short(stored.top + (w.bottom - w.top));
            }
            it->itRect = stored;
          }
          Point c{short((itRect.bottom - itRect.top) / 2), short((itRect.right - itRect.left) / 2)};
          MoveTo(itRect.left, itRect.top);
          Rect copy = itRect;
          DrawXRString(c, 0, orient, &copy, short(i), dest, short(kind));
          break;
        }
        case kItemText: {
          MoveTo(itRect.left, itRect.top);
          Rect r = itRect;
          RotIte(&r, i);
          if (TEface & 128) {
            setColourInPict();
            PaintRect(&r);
            setBackColourInPict(cyan22, magenta22, yellow22, black22);
          } else {
            if (!transpar_ent) {
              setBackColourInPict(cyan22, magenta22, yellow22, black22);
              PaintRect(&r);
            }
            setColourInPict();
          }
          if (dest != kDrawWindow) DrawRotatedText(short(i), dest, orient, itRect);
          PenNormal();
          break;
        }
        case kItemPicture:
        case kItemBackground: {
          ForeColor(blackColor);
          const int source = it->Hei;
          if (source == 112) ClipRect(&itRect);
          Handle h = QvHandleOfRef(it->externalH);
          // A file that is no regular file is not read (said once, here);
          // nor is one that has gone (moved, deleted): the crossed frame
          // shows where it stood.
          const std::string named = QvPictureItemFile(*it);
          bool readable = named.empty() || QvPictureFileReadable(named, QvIsUnattended());
          // A placed file that cannot be placed (no PostScript, no box) is
          // refused for an output as the documents refuse it.
          if (source == kPictRawBytes && readable && (QvIsUnattended() || QvDrawingForOutput())) {
            const std::string why = QvPlacedEpsRefusal(named);
            if (!why.empty()) {
              QvRefusePictureFile(named, why, QvIsUnattended());
              readable = false;
            }
          }
          const bool drawn = readable && (named.empty() || access(named.c_str(), R_OK) == 0);
          pictureRefused = pictureRefused || !drawn;
          if (h && GetHandleSize(h) > 0) {
            DrawPicture(reinterpret_cast<PicHandle>(h), &itRect);
          } else if (source == kPictLinkedFile && drawn) {
            // The linked file is read again now; an empty side comes back 100.
            char path[kItemTextSize + 1] = {};
            std::memcpy(path, it->chMainCode, strnlen(it->chMainCode, kItemTextSize));
            DrawImage(path, &itRect, orient);
          } else if (source == kPictRawBytes && drawn && placedPreview(*it, orient)) {
            // The placed file's own preview drawn; printers get its PostScript.
          } else if (source == kPictRawBytes || !drawn) {
            // A placed EPS file without a preview, or a file that is not
            // read: a crossed frame.
            const short pen = short(std::max(1L, std::lround(gScale)));
            PenSize(pen, pen);
            FrameRect(&itRect);
            MoveTo(itRect.left, itRect.top);
            LineTo(short(itRect.right - 1), short(itRect.bottom - 1));
            MoveTo(short(itRect.right - 1), itRect.top);
            LineTo(itRect.left, short(itRect.bottom - 1));
          }
          if (source == kPictRawBytes && readable) {
            // Over the preview, the file's own PostScript for devices that run it.
            const std::string path = QvPlacedEpsPath(*it);
            unsigned char pascal[256];
            pascal[0] = static_cast<unsigned char>(std::min<size_t>(path.size(), 255));
            std::memcpy(pascal + 1, path.data(), pascal[0]);
            ProcessEPSJob(pascal, 0, i, 0);
          }
          SetClip(savedClip);
          PenNormal();
          break;
        }
        case kItemRect:
        case kItemRectFilled:
          PenSize(short(int(line)), short(int(line)));
          DrawProcs.rect_ptr(itRect.left, itRect.top, itRect.right, itRect.bottom, short(i));
          break;
        case kItemRoundRect:
        case kItemRoundRectFilled:
          PenSize(short(int(line)), short(int(line)));
          DrawProcs.rrect_ptr(itRect.left, itRect.top, itRect.right, itRect.bottom, short(i));
          break;
        case kItemOval:
        case kItemOvalFilled:
          PenSize(short(int(line)), short(int(line)));
          DrawProcs.oval_ptr(itRect.left, itRect.top, itRect.right, itRect.bottom, short(i));
          break;
        case kItemLine:
          setColourInPict();
          PenSize(short(int(line)), short(int(line)));
          DrawProcs.line_ptr(itRect.left, itRect.top, itRect.right, itRect.bottom, short(i));
          break;
        default:
          break;
      }
      PenNormal();
      if (advance) advanceSerial(i, it, serialValue);
    }
  }
  if (!failed && vector) QvPdfLabelEnd();
  gOutputCodes = false;
  // What the picture of a label drawn for an output lacks: a code, or a
  // label at all (no record to show); no output delivers its picture or
  // element string then, and the picture goes onto no clipboard.
  QvPictureLack lack;
  if (dest == kDrawWindow) {
    if (forOutput && label && merging && !recordTaken) {
      lack.lacks = true;
      lack.message = !importOpened ? short(kMsgLabelsImportNotOpened) : QvRefusedRecordsNoted() > 0 ? 0 : short(kMsgNoRecords);
      if (!importOpened) lack.detail.assign(reinterpret_cast<const char*>(impoFile + 1), impoFile[0]);
    } else if (forOutput && label && QvLabelCodeRefusedItem() >= 0) {
      lack = {true, kMsgLabelCodeRefused, QvLabelCodeRefusedWhy(1, recordShown)};
    }
    QvSetLabelPictureLack(lack);
  }

  PenMode(patCopy);
  TextMode(srcCopy);
  ForeColor(blackColor);
  if (dest == kDrawWindow && !failed && Pict) {
    ClosePicture();
    if (!label && !beyondPicture && pictureSeen() && GetHandleSize(reinterpret_cast<Handle>(Pict)) > 0) {
      // The preview shows the whole code; the picture handed on keeps its
      // frame, the symbol box, as a run's does.
      const Rect drawn = drawnFrame(Pict, frame);
      QvSetPictureFrame(Pict, frame);  // recorded around it
      gPreviewFrame = {Pict, drawn};
      // The preview is as large as the picture in points, so that it shows
      // the picture at its size (the frame reaches below the symbol box by
      // the descenders of its line, and further by all drawn beyond it).
      const auto points = [](int units) { return int(std::lround(units * 72.0 / 2540)); };
      window.right = short(window.left + std::max(window.right - window.left, points(drawn.right - drawn.left)));
      window.bottom = short(window.top + std::max(window.bottom - window.top, points(drawn.bottom - drawn.top)));
    }
    if (label && gScale > 1 && GetHandleSize(reinterpret_cast<Handle>(Pict)) <= 0) {
      // Too much for a picture at this scale: recorded again, coarser.
      KillPicture(Pict);
      Pict = nullptr;
      *again = true;
    } else if (!pictureRefused) {
      // The clipboard takes it when an output to it is asked for, not now:
      // a drawing leaves the clipboard alone.
      QvSetPictureWhole(true);
    }
  }
  SetFractEnable(false);
  ForeColor(blackColor);
  PenNormal();
  SetClip(savedClip);
  DisposeRgn(savedClip);
  if (dest == kDrawWindow && !failed && showDia == 0 && !label) sizePreview(window, label);
  if (dest == kDrawWindow && savedPort) SetPort(savedPort);
  if (dest == kDrawWindow && !failed && disp2 && !*again) QvRedrawCanvas();
  if (!failed) {
    std::memcpy(chMainCode, keptMain, sizeof keptMain);
    len1 = keptLen1;
  }
  if (dest == kDrawWindow && savedPort) SetPort(savedPort);
  gScale = 1;
  if (cancelled) return kPrintCancelled;
  // A printed label without one of its codes is not what was asked for.
  return dest != kDrawWindow && gLeftOut.any() ? kPrintCodeRefused : 0;
}

}  // namespace

bool QvPreviewFrame(Rect* frame) {
  if (!Pict || gPreviewFrame.picture != Pict) return false;
  *frame = gPreviewFrame.frame;
  return true;
}

int PICout2(short x, short y, int dest) {
  // No second render while one runs (a redraw asked for from a modal prompt).
  if (gRendering) return 0;
  RenderGuard guard;
  for (int scale = kLabelPictureScale;; scale /= 2) {
    bool again = false;
    const int result = renderLabel(x, y, dest, scale, &again);
    if (!again || scale <= 1) return result;
  }
}
