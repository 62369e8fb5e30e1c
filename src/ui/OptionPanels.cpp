// The options panel's three sub-panels (options, custom text, dimensions)
// and the colour panel with its palette.
#include <cstring>

#include "label/NumberEntry.h"
#include "ui/PanelKit.h"
#include "ui/Settings.h"

using namespace qvui;

namespace {

// The letters stand 15 pixels apart from x 59, and the one whose angle equals orient is inverted:
// 270 inverts L. An orient outside 0, 90, 180 and 270 leaves all four plain.
void orientationBoxes(short y) {
  TextFace(bold);
  const struct { short x; char ch; int angle; } boxes[] = {{59, 'T', 0}, {74, 'B', 180}, {89, 'L', 270}, {104, 'R', 90}};
  for (const auto& box : boxes) {
    frameMark(box.x, y, static_cast<unsigned char>(box.ch));
    if (orient == box.angle) invertMark(box.x, y);
  }
  TextFace(normal);
}

// The running colour of the palette: white, then blue, green and red step
// down by 13107 (six levels each), blue fastest; black stays black.
struct PaletteColour {
  long red = 65535, green = 65535, blue = 65535;
  // Counts like three digits of base six. From white, five steps bring blue to 0; the sixth puts
  // it back to 65535 and lowers green to 52428. Step 215 reaches black, and further steps change
  // nothing.
  void Step() {
    if (blue > 0) {
      // 65535 is five times 13107, so a channel lands exactly on 0 and never goes below it.
      blue -= 13107;
    } else if (red != 0 || green != 0) {
      blue = 65535;
      if (green > 0) {
        green -= 13107;
      } else {
        // Red is above 0 here: green is 0, and the outer test let the step in only because one of
        // the two was not.
        red -= 13107;
        green = 65535;
      }
    }
  }
  RGBColor Rgb() const { return RGBColor{uint16_t(red), uint16_t(green), uint16_t(blue)}; }
};

}  // namespace

// Type 1 alone gets the long middle part, and the orientation caption and boxes in it need a label
// defined. The settings are only read here, so the panel can be redrawn at any time.
void DrawBg3(WindowPtr) {
  PanelText();
  if (Is(curIteTyp, 9) == 0) {
    Rect a = Box(4, 7, 131, 88), b = Box(4, 105, 130, 192);
    NonTopBox(&a);
    NonTopBox(&b);
    Label(22, 28, 58);
    Label(23, 50, 109);
    Label(24, 16, 128);
    ValueButton(Box(85, 115, 112, 132));
  }
  if (curIteTyp == 1) {
    Label(25, 28, 30);
    Label(26, 28, 44);
    Label(27, 91, 46);
    Label(28, 9, 73);
    Label(29, 88, 73);
    Label(30, 31, 145);
    Label(97, 88, 145);
    Label(31, 31, 162);
    Label(32, 31, 179);
    Label(33, 19, 214);
    Label(34, 99, 213);
    Label(35, 17, 230);
    Label(36, 17, 250);
    if (qvui::LabelDefined()) Label(kOrientationCaption, 18, 11);
    PenSize(2, 2);
    Mark(10, 21, Hgauge != 0);
    Mark(10, 35, non_light == 1);
    Mark(73, 36, cutMarks == 1);
    // The next three marks share para and end_bars, so at most one of them is set; with both
    // variables 0 none is.
    Mark(11, 136, para == 1 && end_bars == 0);
    Mark(71, 136, para == 1 && end_bars == 1);
    Mark(11, 153, para == 0 && end_bars == 1);
    Mark(11, 170, AboveHu == 1);
    PenSize(1, 1);
    TextFace(bold);
    // The letters do not follow the order of the values: T is 1, M is 0 and B is 2.
    const struct { short x; char ch; int just; } gauge[] = {{84, 'T', 1}, {99, 'M', 0}, {114, 'B', 2}};
    for (const auto& g : gauge) {
      frameMark(g.x, 22, static_cast<unsigned char>(g.ch));
      if (HgaugeJ == g.just) invertMark(g.x, 22);
    }
    TextFace(normal);
    if (qvui::LabelDefined()) orientationBoxes(2);
  }
  if (Is(curIteTyp, 9) == 0) {
    PenSize(2, 2);
    Mark(29, 100, line != 0.0);
    Mark(10, 49, transpar_ent == 1);
    PenSize(1, 1);
  }
}

// Types other than 1 and 4 draw nothing. Both get the font, size, style and justification rows;
// the marks and captions around them are for type 1.
void DrawBgCustomText(WindowPtr) {
  if (curIteTyp != 1 && curIteTyp != 4) return;
  PanelText();
  const bool label = qvui::LabelDefined();
  Rect box = Box(4, 7, 131, 255);
  NonTopBox(&box);
  if (curIteTyp == 1) {
    Label(9, 28, 150);
    Label(8, 28, 166);
    Label(7, 84, 166);
    Label(10, 39, 10);
  }
  Label(12, 44, 27);
  Label(13, 22, 69);
  Label(14, 29, 89);
  if (label) {
    Label(15, 29, 109);
    Label(16, 83, 89);
    Label(17, 83, 109);
  }
  PenSize(2, 2);
  // TEface is a set of bits, so several marks can be set together: 3 sets those of bits 1 and 2.
  // Without a label only bit 1 is shown.
  Mark(9, 79, (TEface & 1) == 1);
  if (label) {
    Mark(9, 99, (TEface & 2) == 2);
    Mark(62, 79, (TEface & 8) == 8);
    Mark(62, 99, (TEface & 128) == 128);
  }
  PenSize(1, 1);
  ValueButton(Box(92, 57, 120, 74));
  // Byte 0 is the length of the text that starts at byte 1. It is counted afresh up to the closing
  // zero, at most 254, so that it agrees with the text.
  fontBelow[0] = static_cast<unsigned char>(strnlen(reinterpret_cast<const char*>(fontBelow + 1), 254));
  PopupText(Box(10, 32, 124, 52), reinterpret_cast<const char*>(fontBelow + 1));
  const char* just = TEjust == 1 ? "Centre" : TEjust == -1 ? "Right" : TEjust == 128 ? "Full" : "Left";
  PopupText(Box(10, 116, 124, 136), just);
  PanelText();
  if (curIteTyp == 1) {
    PenSize(2, 2);
    Mark(20, 1, human == 1);
    Mark(14, 17, customTeSize != 0);
    // One variable drives this mark and the one at row 235, with 1 and 2, so they are never set
    // together.
    Mark(10, 140, strip_extra == 1);
    Mark(10, 156, flushBars == 0);
    Mark(65, 156, textAsFont == 0);
    Mark(10, 174, attTop == 1);
    Mark(10, 235, strip_extra == 2);
    PenSize(1, 1);
    Label(18, 28, 184);
    Label(20, 28, 245);
    Label(19, 10, 225);
    MoveTo(90, 225);  // the sign, clear of the baseline button
    // Zero counts as positive and shows a plus.
    DrawChar(gBaseAdjust < 0 ? '-' : '+');
    ValueButton(Box(98, 213, 125, 230));
    PanelText();
    Label(34, 107, 245);
  }
}

void DrawBgDimensions(WindowPtr) {
  if (!qvui::LabelDefined()) return;
  PanelText();
  Rect box = Box(4, 95, 130, 238);
  NonTopBox(&box);
  Line2(10, 206, 122, 206);
  Label(2, 39, 107);
  Label(4, 30, 128);
  Label(1, 29, 150);
  Label(3, 26, 175);
  Label(5, 26, 196);
  Label(6, 43, 226);
  PenSize(2, 2);
  Mark(20, 216, gridOn == 1);
  PenSize(1, 1);
}

// The item type and colTab choose which colours are shown: those of the item, its second set, or
// the label's background when curIteTyp is 0.
void DrawBg4(WindowPtr) {
  PanelText();
  const bool block = Is(curIteTyp, 13) == 0 || (curIteTyp == 0 && colTab == 1);
  if (block) {
    Rect box = Box(3, 31, 135, 133);
    NonTopBox(&box);
    Label(50, 31, 67);
    Label(53, 24, 86);
    Label(51, 27, 105);
    Label(52, 15, 124);
    for (short y : {67, 86, 105, 125}) Label(38, 120, y);
    if (colTab == 0 && customColour == 1) {
      const char* name = reinterpret_cast<const char*>(customCol + 1);
      // Centred in the panel's 136 pixels by the length in byte 0: a name 60 pixels wide starts at
      // 38.
      MoveTo(short((136 - TextWidth(name, 0, customCol[0])) / 2), 47);
      DrawText(name, 0, customCol[0]);
    } else {
      Label(54, 56, 47);
    }
    Rect pop = Box(3, 2, 134, 21);
    setGrey();
    Draw3dMenuPop(&pop, 0);
    setWhite();
    Label(55, 26, 15);
    const Rect swatch = Box(115, 140, 131, 156);
    PenSize(2, 2);
    // Second colour set of an item. The case after it shows the first set with line and overprint,
    // and the last one the label's background.
    if (curIteTyp != 0 && colTab == 1) {
      Mark(10, 142, transpar_ent == 1);
      PenSize(1, 1);
      Label(22, 28, 152);
      ShowColourBlock(&swatch, cyan22, magenta22, yellow22, black22, 0);
    } else if (curIteTyp != 0) {
      Mark(10, 142, line != 0.0);
      Mark(30, 169, overPrint == 1);
      PenSize(1, 1);
      Label(57, 30, 152);
      ValueButton(Box(83, 140, 112, 157));
      PanelText();
      Label(56, 58, 179);
      ShowColourBlock(&swatch, cyan2, magenta2, yellow2, black2, 1);
    } else {
      const LabelItem* first = QvLabelItem(labelParts[0]);
      // Item 0 may be missing, which leaves the mark off; it is set only when that item is the
      // background.
      Mark(10, 142, first && first->iteTyp == kItemBackground);
      PenSize(1, 1);
      Label(58, 32, 152);
      int c = 0, m = 0, y = 0, k = 0;
      convertToCMYK(&c, &y, &m, &k, labelBack.backRed, labelBack.backGreen, labelBack.backBlue);
      ShowColourBlock(&swatch, c, m, y, k, 0);
    }
    PanelText();
    // Type 1 gets no palette; with colTab 0 the notes below are written in its place.
    if (curIteTyp != 1) DrawColourPallette(Box(15, 167, 125, 267));
  }
  if (curIteTyp == 1 && colTab == 0) {
    TextFace(bold);
    // Above 59 in cyan or black counts as dark: 60 gives black text with entries 60 and 62, while
    // 59 in both gives red text with entries 61 and 63.
    const bool dark = cyan2 > 59 || black2 > 59;
    if (!dark) ForeColor(redColor);
    Label(59, 30, 198);
    Label(dark ? 60 : 61, 22, 218);
    Label(dark ? 62 : 63, 24, 232);
    Label(64, 16, 249);
    TextFace(normal);
    ForeColor(blackColor);
  }
}

// Fills 15 columns from top to bottom, so cell n lies in column n / 15 and row n % 15.
// GetColourFromPallette relies on the same order and cell size; change them together.
void DrawColourPallette(Rect R) {
  // Whole pixels only: the panel's 110 by 100 box gives cells of 7 by 6, and the remaining strip
  // at the right and bottom stays unpainted.
  const short w = short((R.right - R.left) / 15), h = short((R.bottom - R.top) / 15);
  PaletteColour colour;
  RGBColor saved;
  GetForeColor(&saved);
  // The grid has 225 cells for 216 colours, so cells 215 to 224, the end of the last column, are
  // all black.
  for (int n = 0; n < 225; ++n) {
    const short c = short(n / 15), r = short(n % 15);
    Rect cell = Box(short(R.left + c * w), short(R.top + r * h), short(R.left + (c + 1) * w),
                    short(R.top + (r + 1) * h));
    const RGBColor rgb = colour.Rgb();
    RGBForeColor(&rgb);
    PaintRect(&cell);
    colour.Step();
  }
  RGBForeColor(&saved);
}

// Finds the colour under a point by repeating the palette's steps, not by reading the screen. On
// false, out is left untouched.
bool GetColourFromPallette(RGBColor* out, Rect R, Point pt) {
  const short w = short((R.right - R.left) / 15), h = short((R.bottom - R.top) / 15);
  // A box under 15 pixels wide or high gives a cell size of 0, which would be divided by below.
  if (w <= 0 || h <= 0 || !out) return false;
  const int c = (pt.h - R.left) / w, r = (pt.v - R.top) / h;
  if (c < 0 || c > 14 || r < 0 || r > 14) return false;
  PaletteColour colour;
  // Column 1, row 2 is cell 17: two full rounds of blue lower green to 39321, and five more steps
  // bring blue to 0, with red still full.
  for (int n = c * 15 + r; n > 0; --n) colour.Step();
  *out = colour.Rgb();
  return true;
}

namespace {

// The sub-panel tabs 45 pixels wide on one baseline, labelled by entries of
// 'STR#' 140: the current one white with a bold label, the others grey.
void subPanelTabs(short base, short firstEntry, int count, int current) {
  ForeColor(blackColor);
  for (int t = 0; t < count; ++t) {
    if (t == current) setWhite();
    else setGrey();
    TextFace(t == current ? bold : normal);
    // Tab t starts at 45 * t and takes its text from entry firstEntry + t, so the entries must
    // stand in tab order.
    BuildTabItem(short(45 * t), base, 45, 1, 140, short(firstEntry + t));
  }
  TextFace(normal);
  setGrey();
}

}  // namespace

void DrawOptionTabs() {
  if (opTab < 0 || opTab > 2) return;
  subPanelTabs(258, 13, 3, opTab);
  PenSize(2, 2);
  // The heavy line along the tabs is left open over the current one, joining it to the panel: for
  // tab 1 the gap runs from 45 to 90.
  if (opTab == 0) {
    Line2(45, 240, 136, 240);
  } else if (opTab == 1) {
    Rect right = Box(92, 240, 136, 260);
    EraseRect(&right);
    Line2(0, 240, 45, 240);
    Line2(90, 240, 136, 240);
  } else {
    Line2(0, 240, 90, 240);
    Line2(0, 240, 0, 260);
  }
  PenSize(1, 1);
}

void DrawColourTabs() {
  if (colTab < 0 || colTab > 1) return;
  subPanelTabs(155, 11, 2, colTab);
  PenSize(2, 2);
  // Only two tabs share the width, so the line from 90 to 136 is drawn whichever is current.
  if (colTab == 0) {
    Line2(45, 136, 136, 136);
  } else {
    Line2(0, 136, 45, 136);
    Line2(90, 136, 136, 136);
    Line2(0, 136, 0, 155);
  }
  PenSize(1, 1);
}
