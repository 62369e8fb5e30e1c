// The code panel, the text-item panel, the item-name box, the serial-number,
// import and manual-entry panels: labels, marks, boxes and read-outs drawn
// under the fields.
#include <cstdio>
#include <cstring>
#include <string>

#include "codes/Codes.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "toolbox/Events.h"
#include "toolbox/Resources.h"
#include "toolbox/TextFit.h"
#include "ui/PanelKit.h"
#include "ui/Settings.h"

namespace qvui {

// The text is copied behind a leading byte, which stays 0, and ends with a zero. It is cut to 255
// characters, and a null text shows as an empty box.
void PopupText(Rect r, const char* text) {
  unsigned char buffer[257] = {};
  std::snprintf(reinterpret_cast<char*>(buffer + 1), 256, "%s", text ? text : "");
  setGrey();
  Draw3dPopupMenu(&r, buffer);
  setWhite();
}

// Leaves the fore colour black and the background white, but not the grey it works with.
void ValueButton(Rect r) {
  setGrey();
  // EraseRect fills with the background colour, so the grey has to be set before it.
  EraseRect(&r);
  ThreeD(&r, 0);
  ForeColor(blackColor);
  FrameRect(&r);
  char title[256];
  StringResourceGetString(title, 141, 17);
  const short w = TextWidth(title, 0, short(std::strlen(title)));
  // Centres the title one pixel left of the middle: in a box from 85 to 112 a title 11 pixels wide
  // starts at 92.
  MoveTo(short((r.left + r.right - w) / 2 - 1), short(r.bottom - 5));
  DrawText(title, 0, short(std::strlen(title)));
  setWhite();
}

}  // namespace qvui

using namespace qvui;

// The name comes from tool first; for the two EPS kinds purePost is asked before ill, so PJL and
// plain PostScript hide the flavour. The result is a fixed string, never null, and empty for a
// kind without a name.
const char* QvOutputKindText() {
  switch (tool) {
    case kOutPict: return "Pict";
    case kOutText: return ill == 0 ? "Text" : "Text U";
    case kOutEps:
    case kOutEpsPcPreview:
      if (purePost == kPostPjl) return "PJL";
      if (purePost == kPostPlainPs) return "Pure PS";
      if (purePost != kPostEps) return "";
      switch (ill) {
        case kIllType3: return "Type 3";
        case kIllIndigo: return "ILYT";
        case kIllAi88: return "Ill 88 eps";
        case kIllAi3: return "Ill 3 eps";
        case kIllAi5: return "Illus eps";
        // Every other flavour, PDF written directly among them.
        default: return "Ill 1 eps";
      }
    case kOutTiff: return "Tiff";
    case kOutBmp72:
    case kOutBmp300: return "BMP";
    case kOutTextFile: return "TextFile";
    case kOutPdfConverted: return "PDF";
    default: return "";
  }
}

namespace {

// A justification outside the three listed, 0 included, reads Left. DrawBgCustomText makes the
// same choice in an expression of its own, so a new value has to go into both.
const char* justText() {
  switch (TEjust) {
    case 1: return "Centre";
    case -1: return "Right";
    case 128: return "Full";
    default: return "Left";
  }
}

// A read-out clipped to clip, its baseline at v, starting at h.
void clippedText(const Rect& clip, short h, short v, const char* text, short length) {
  // The clip belongs to the port: without putting the saved one back, later drawing would be cut
  // to this box. The region is ours from NewRgn and has to be disposed of.
  RgnHandle saved = NewRgn();
  GetClip(saved);
  ClipRect(&clip);
  MoveTo(h, v);
  DrawText(text, 0, length);
  SetClip(saved);
  DisposeRgn(saved);
}

// A unit box: raised bevel, black frame and the small arrow at row y.
void unitBox(Rect r, short arrowRow) {
  setGrey();
  EraseRect(&r);
  ThreeD(&r, 0);
  ForeColor(blackColor);
  FrameRect(&r);
  // The arrow is two lines, four pixels and then two, at fixed columns from 123 on. It fits only
  // boxes that end near 130, as both callers' do.
  Line2(123, arrowRow, 126, arrowRow);
  Line2(124, short(arrowRow + 1), 125, short(arrowRow + 1));
  setWhite();
}

void modeBox(Rect r) {
  setGrey();
  EraseRect(&r);
  ThreeD(&r, 0);
  ForeColor(blackColor);
  FrameRect(&r);
  setWhite();
}

}  // namespace

void DrawWindowHeader(WindowPtr) {
  PanelText();
  unitBox(Box(99, 162, 130, 179), 173);
  // The low two bits of hMode choose the unit: 0 gives entry 21, bit 1 gives 38, and bit 2 alone
  // gives 98. With both set, bit 1 wins.
  if ((hMode & 3) == 0) Label(21, 106, 173);
  else if (hMode & 1) Label(38, 106, 173);
  else Label(98, 106, 173);
  Label(39, 106, 196);
  if (code == kCodeITF) Label(40, 48, 85);
  else if (code == kCodeCode39) Label(41, 58, 85);
  else Label(42, 53, 85);
  Label(43, 46, 38);
  Label(44, 77, 123);

  // The code-type box with its icon and the name on a black rounded bar.
  Rect typeBox = Box(3, 2, 134, 21);
  setGrey();
  Draw3dMenuPop(&typeBox, 0);
  DrawSICN(Hei == 0 ? 134 : 139, 0, Point{21, 10});
  Rect bar = Box(30, 4, 111, 19);
  ForeColor(blackColor);
  PaintRoundRect(&bar, 4, 4);
  const short n = short(strnlen(TeF, 19));
  // Centres the name in 80 pixels: 50 wide gives 15 and a start at 46. A name wider than 72 starts
  // at 34 instead, and the clip cuts what passes the bar.
  int d = (80 - TextWidth(TeF, 0, n)) / 2;
  if (d < 4) d = 3;
  RGBColor yellow{65535, 65535, 0};
  RGBForeColor(&yellow);
  clippedText(bar, short(31 + d), 15, TeF, n);
  // The captions after this use the fore colour, so the yellow of the name must not stay.
  ForeColor(blackColor);
  setWhite();

  Mark(113, 114, showDia == 0);
  modeBox(Box(2, 142, 53, 158));
  Label((lMode & 2) ? 45 : 46, 7, 153);
  unitBox(Box(99, 142, 130, 158), 152);
  // Bit 2 of spec goes before lMode here: it gives entry 98 whatever bit 1 of lMode says. The
  // other bits of lMode, 2 and 4, choose the texts of the boxes at the left.
  if (spec & 2) Label(98, 107, 153);
  else if ((lMode & 1) == 0) Label(38, 110, 153);
  else Label(21, 107, 153);
  modeBox(Box(2, 163, 53, 179));
  if (lMode & 4) Label(47, 7, 174);
  else Label(48, 5, 174);
  Rect bwr = Box(2, 184, 53, 202);
  setGrey();
  Draw3dMenuPop(&bwr, 0);
  setWhite();
  Label(49, 9, 196);
  PopupText(Box(3, 111, 72, 130), QvOutputKindText());
  PanelText();
}

// Besides drawing, this recounts the length byte of fontBelow and, through DrawItemNameBox, can
// give the selected items a default name.
void DrawBgFont(WindowPtr) {
  PanelText();
  Rect a = Box(3, 31, 135, 130), b = Box(2, 139, 134, 203);
  NonTopBox(&a);
  NonTopBox(&b);
  // Each separator is a thin line with one two pixels high below it: for 23, row 23 and then rows
  // 26 and 27.
  for (short y : {23, 132, 205}) {
    Line2(0, y, 136, y);
    PenSize(1, 2);
    Line2(0, short(y + 3), 136, short(y + 3));
    PenSize(1, 1);
  }
  Line2(133, 32, 133, 128);
  Line2(4, 201, 132, 201);
  // White on the top and left edges against black on the right and bottom gives the two frames
  // their relief.
  ForeColor(whiteColor);
  Line2(4, 32, 132, 32);
  Line2(4, 32, 4, 128);
  Line2(3, 140, 133, 140);
  Line2(3, 140, 3, 200);
  ForeColor(blackColor);
  Label(80, 19, 156);
  Label(81, 29, 175);
  Label(83, 60, 175);
  Label(82, 91, 175);
  Label(84, 118, 175);
  Label(kOrientationCaption, 18, 45);
  ValueButton(Box(97, 144, 125, 161));
  PenSize(2, 2);
  Mark(9, 165, (TEface & 1) == 1);
  Mark(38, 165, (TEface & 8) == 8);
  Mark(71, 165, (TEface & 2) == 2);
  Mark(97, 165, (TEface & 128) == 128);
  PenSize(1, 1);
  TextFace(bold);
  // The same letters and angles as in orientationBoxes, here on a fixed row; a change to one table
  // belongs in the other.
  const struct { short x; char ch; int angle; } boxes[] = {{59, 'T', 0}, {74, 'B', 180}, {89, 'L', 270}, {104, 'R', 90}};
  for (const auto& box : boxes) {
    frameMark(box.x, 35, static_cast<unsigned char>(box.ch));
    if (orient == box.angle) invertMark(box.x, 35);
  }
  TextFace(normal);
  Rect just = Box(8, 183, 128, 200);
  setGrey();
  Draw3dMenuPop(&just, 0);
  setWhite();
  const char* jt = justText();
  const short jn = short(std::strlen(jt));
  // Centred in the first 100 pixels of the box, so a text 40 wide starts at 38; the clip keeps the
  // last 20 pixels free.
  clippedText(Box(8, 183, 108, 200), short((100 - TextWidth(jt, 0, jn)) / 2 + 8), 196, jt, jn);
  Rect font = Box(3, 2, 134, 21);
  setGrey();
  Draw3dMenuPop(&font, 0);
  setWhite();
  // Must come before the name is measured and drawn, as both take their length from this byte.
  fontBelow[0] = static_cast<unsigned char>(strnlen(reinterpret_cast<const char*>(fontBelow + 1), 254));
  const char* name = reinterpret_cast<const char*>(fontBelow + 1);
  clippedText(Box(5, 4, 115, 19), short((112 - TextWidth(name, 0, fontBelow[0])) / 2 + 3), 15, name, fontBelow[0]);
  DrawItemNameBox(2);
}

void DrawItemNameBox(short mode) {
  PanelText();
  if (gItName[0] == 0) {
    // Eight bytes: the length 7 and the seven letters, without a closing zero. The name is used by
    // its length byte.
    std::memcpy(gItName, "\7Default", 8);
    // The defaulted name, and the settings stored with it, are the panel's
    // doing, not the user's: a label whose item was only chosen stays
    // unedited, and quitting does not ask to save it.
    const bool edited = QvLabelEdited();
    setItemDataSelItems(mode);
    // Only a label that was unedited before is put back; earlier edits by the user still count.
    if (!edited) QvLabelKeptAsIs();
  }
  Label(91, 10, 228);
  Rect r = Box(60, 215, 134, 235);
  setGrey();
  Draw3dMenuPop(&r, 0);
  setWhite();
  const char* name = reinterpret_cast<const char*>(gItName + 1);
  clippedText(Box(62, 217, 132, 233), short((172 - TextWidth(name, 0, gItName[0])) / 2 + 3), 228, name, gItName[0]);
}

void DrawBg1(WindowPtr) {
  PanelText();
  Label(72, 11, 19);
  Label(68, 13, 39);
  Label(71, 11, 59);
  Label(66, 18, 79);
  Label(65, 15, 100);
  Label(69, 25, 120);
  Label(70, 16, 158);
  Label(73, 11, 180);
  Label(74, 101, 180);
  // Caption 67 and its mark go together and appear only without a label; DrawBg2 does the same.
  if (labelBack.labelWidth == 0) {
    Label(67, 22, 138);
    Mark(100, 128, showDia == 0);
  }
  Rect pop = Box(44, 147, 127, 164);
  setGrey();
  Draw3dMenuPop(&pop, anumer == 1 ? 1 : 0);
  setWhite();
  char base[256];
  QvFieldText(TEBack1[4], base, 255);
  unsigned char text[256];
  // Draw3dString is handed a length byte followed by the text. Reading the field with a limit of
  // 255 keeps the length within one byte and the copy within the array.
  text[0] = static_cast<unsigned char>(std::strlen(base));
  std::memcpy(text + 1, base, text[0]);
  Rect area = Box(44, 147, 127, 166);
  Draw3dString(&area, text);
}

void DrawBg2(WindowPtr) {
  PanelText();
  if (labelBack.labelWidth == 0) Label(67, 21, 56);
  Label(85, 19, 16);
  Label(87, 22, 36);
  Label(86, 12, 118);
  Label(88, 23, 138);
  Label(79, 25, 158);
  Label(89, 20, 177);
  Label(90, 20, 196);
  Rect readable = Box(11, 62, 126, 82);
  setGrey();
  Draw3dMenuPop(&readable, 0);
  setWhite();
  // The read-out ends before the pop-up's arrow (cut with an ellipsis
  // where the font leaves it no room).
  const std::string rt = QvTextEndingToFit(sepImp == 1 ? "Seperate Readable" : "Same File Readable",
                                           short(readable.right - kPopUpArrowRoom - 19));
  MoveTo(19, 75);
  DrawText(rt.data(), 0, short(rt.size()));
  if (labelBack.labelWidth == 0) Mark(105, 46, showDia == 0);
  Rect kind = Box(59, 3, 127, 20);
  setGrey();
  Draw3dMenuPop(&kind, 0);
  setWhite();
  // Mode 3 reads Basic, and so does a value that is not listed.
  const char* kt = impoMode == 0 ? "Comma" : impoMode == 1 ? "Tab" : impoMode == 2 ? "Merge" : impoMode == 4 ? "Invert"
                                                                                                            : "Basic";
  MoveTo(67, 15);
  DrawText(kt, 0, short(std::strlen(kt)));
}

// Draws captions only; the texts beside them are in the TEBack5 fields, which GetManualEntry reads
// on OK.
void DrawBg5(WindowPtr) {
  PanelText();
  Label(76, 31, 16);
  Label(75, 25, 36);
  Label(79, 25, 120);
  Label(77, 18, 143);
  Label(78, 14, 186);
}

// Waits, without returning, for a mouse press or a key. Meanwhile click_ptr, if set, is called
// with 0 and 1 in turn, starting with 0. No call is made on leaving, so whatever the last phase
// did stays as it is.
void Get_Click() {
  int phase = 0;
  UInt32 t0 = TickCount();
  EventRecord event;
  while (!GetNextEvent(mDownMask, &event) && !GetNextEvent(keyDownMask, &event)) {
    const UInt32 t = TickCount();
    // A tick is about a sixtieth of a second, so the phase changes roughly three times a second.
    // The unsigned difference stays right when the tick count wraps round.
    if (t - t0 > 20) {
      if (click_ptr) click_ptr(phase);
      phase = 1 - phase;
      t0 = t;
    }
  }
  // Empties the whole queue, so the rest of the click or key that ended the wait, and anything
  // typed ahead, does not reach the window.
  FlushEvents(everyEvent, 0);
}
