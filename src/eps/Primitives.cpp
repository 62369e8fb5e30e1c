// The smallest writers of the EPS stream: colours in every flavour, the group
// and graphics state that open an item, the filled rectangle, item rectangles
// in page coordinates and the angle of text objects.
#include "state/Shared.h"
#include "eps/Eps.h"

int gEpsOpenGroups;

namespace {

// A percentage as the colour operators take it (0, 1, or .05, .50 ...) and
// a blank, at out; its length.
int Component(int v, char* out) {
  if (v <= 0 || v >= 100) {
    out[0] = v <= 0 ? '0' : '1';
    out[1] = ' ';
    return 2;
  }
  out[0] = '.';
  out[1] = char('0' + v / 10);
  out[2] = char('0' + v % 10);
  out[3] = ' ';
  return 4;
}

// The four components, written as one piece.
void Components(int c, int m, int y, int k) {
  char text[16];
  int n = 0;
  for (const int v : {c, m, y, k}) n += Component(v, text + n);
  TEInsert2(text, n);
}

// The spot colour's name as the inside of a PostScript string.
void SpotName() {
  if (customCol[0] > 254) customCol[0] = 254;
  customCol[customCol[0] + 1] = 0;
  char text[2 * 255 + 1];
  int n = 0;
  for (int i = 1; i <= customCol[0]; ++i) {
    const char c = char(customCol[i]);
    if (c == '(' || c == ')' || c == '\\') text[n++] = '\\';
    text[n++] = c;
  }
  TEInsert2(text, n);
}

// The spot-colour operators are those of the Illustrator 88, 3 and 5 flavours;
// the others write a chosen spot colour in its process form.
bool SpotForm() { return customColour == 1 && (ill == kIllAi88 || ill == kIllAi3 || ill == kIllAi5); }

}  // namespace

bool QvFilledFrames() { return ill >= kIllAi3 || ill == kIllIndigo; }

int doColour(int mode) {
  if (ill == kIllType3) return 0;
  if (mode == 0 && ill != kIllPdf) {
    if (ill >= kIllAi88) TEInsert2("0 A\r");
    TEInsert2("u\r");
    ++gEpsOpenGroups;
    if (ill >= kIllAi88) TEInsert2("0 O 0 R\r");
  }
  if (mode == 1) {
    TEInsert2("%%DocumentCustomColors: (");
    SpotName();
    TEInsert2(")\r%%CMYKCustomColor: ");
  }
  Components(cyan2, magenta2, yellow2, black2);
  if (mode == 1) {
    TEInsert2("(");
    SpotName();
    TEInsert2(")\r");
  } else if (SpotForm()) {
    TEInsert2("(");
    SpotName();
    TEInsert2(mode == 2 ? ") 0 X\r" : ") 0 x\r");
  } else {
    TEInsert2(mode == 2 ? "K\r" : "k\r");
  }
  if (mode == 0) {
    if (ill == kIllPdf) {
      TEInsert2("0 J 0 j 0.057 w 4 M []0 d\r");
    } else {
      TEInsert2("0 G\r0 i 0 J 0 j\r1 w 4 M []0 d\r");
      if (ill == kIllAi3 || ill == kIllAi5) TEInsert2("%AI3_Note:\r0 D\r");
      else TEInsert2("%%Note:\r");
    }
  }
  return 0;
}

int doBackColour(int mode, int cyan, int magenta, int yellow, int black) {
  if (ill == kIllType3) return 0;
  Components(cyan, magenta, yellow, black);
  if (mode == 3) {
    TEInsert2("k\r");
  } else if (mode == 2) {
    TEInsert2("K\r");
    if (ill == kIllAi88 || ill == kIllAi3 || ill == kIllAi5) TEInsert2("0 R\r");
  } else if (SpotForm()) {
    TEInsert2("(");
    SpotName();
    TEInsert2(mode == 0 ? ") 0 x\r" : ")\r");
  } else {
    TEInsert2("k\r");
  }
  return 0;
}

int FillPostBox(double x1, double y1, double x2, double y2, double width) {
  const char* to = ill == kIllPdf ? "%f %f l\r" : "%f %f L\r";
  EpsPrintf("%d w\r%f %f m\r", int(width), x1, y1);
  EpsPrintf(to, x1, y2);
  EpsPrintf(to, x2, y2);
  EpsPrintf(to, x2, y1);
  EpsPrintf(to, x1, y1);
  TEInsert2("f\r");
  return 0;
}

void CorrectItemRect(Rect reference, Rect item, Rect* out) {
  out->left = item.left;
  out->right = item.right;
  out->top = int16_t(reference.bottom - item.top);
  out->bottom = int16_t(reference.bottom - item.bottom);
}

void SetOrient(int mode, Rect /*box*/, double degrees) {
  // The text writers know the right angles; any other stands upright.
  const int d = int(degrees);
  if (mode == 150 || mode == 200) trans2 = (d == 90 || d == 180 || d == 270) && d == degrees ? d : 0;
  else if (mode == 151 || mode == 201) trans2 = 0;
}
