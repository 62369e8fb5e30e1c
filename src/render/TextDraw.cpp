// Drawing of text items on printed pages and pictures, the turned outline of
// an item, and the recorded picture on the clipboard.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "label/LabelItems.h"
#include "render/Render.h"
#include "toolbox/Fonts.h"

namespace {

const LabelItem* itemAt(int n) {
  return (n >= 0 && n < kMaxLabelItems) ? QvLabelItem(labelParts[n]) : nullptr;
}

}  // namespace

void QvDrawItemTextBox(short n, const Rect& box) {
  const LabelItem* it = itemAt(n);
  if (!it) return;
  // The text the page code writes for the item loaded now.
  std::string text;
  if (!QvItemShownText(&text) || text.empty()) return;
  // The lines stand where the page code writes them: laid out in points in
  // the item's rectangle on the label, then placed in box at the render's
  // units per point.
  Rect P;
  CorrectItemRect(QvEpsLabelRect(), it->itRect, &P);
  const int size = it->customTeSize > 0 ? it->customTeSize : 12;
  // The face of its style the page names (a style the font has no face for
  // is not drawn either).
  Str255 font{};
  QvItemFontName(fontBelow, n, font);
  const std::vector<QvTextLine> lines = QvTextItemLines(P, text, size, font, it->TEjust);
  const double k = QvDrawingScale();

  if (it->TEface & 128)
    setBackColourInPict(it->cyan22, it->magenta22, it->yellow22, it->black22);
  else
    setBackColourInPict(it->cyan2, it->magenta2, it->yellow2, it->black2);
  short family = 0;
  GetFNum(font, &family);
  TextFont(family);
  TextFace(normal);
  TextSize(short(std::lround(size * k)));
  TextMode(srcOr);
  // The page's text is set at the font's own advances.
  const Boolean fractional = QvFractEnable();
  SetFractEnable(true);
  for (const QvTextLine& l : lines) {
    if (l.end <= l.start) continue;
    MoveTo(short(box.left + std::lround((l.x - P.left) * k)), short(box.top + std::lround((P.top - l.y) * k)));
    DrawText(text.data(), short(l.start), short(l.end - l.start));
  }
  SetFractEnable(fractional);
}

void DrawRotatedText(short n, int dest, double angle, Rect r) {
  const LabelItem* it = itemAt(n);
  if (!it || it->iteTyp != kItemText) return;
  if (dest == 0) OffsetRect(&r, 0, short(offbar));  // the canvas: below its top bar
  const int a = int(angle) % 360;
  if (a == 0) {
    QvDrawItemTextBox(n, r);
    return;
  }
  // Drawn upright into a world of the box's size, turned there about the
  // box's centre and copied onto the page.
  const Point centre{short((r.bottom - r.top) / 2), short((r.right - r.left) / 2)};
  int right = 0, bottom = 0;
  RotateAngle(reinterpret_cast<CGrafPtr>(QvCurrentPort()), &r, short(a), &right, &bottom, n, centre, kItemText);
}
