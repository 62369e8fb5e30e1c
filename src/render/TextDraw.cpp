// Drawing of text items on printed pages and pictures, the turned outline of
// an item, and the recorded picture on the clipboard.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "label/LabelItems.h"
#include "label/ImportData.h"
#include "render/Render.h"
#include "toolbox/Fonts.h"
#include "toolbox/Scrap.h"

namespace {

const LabelItem* itemAt(int n) {
  return (n >= 0 && n < kMaxLabelItems) ? QvLabelItem(labelParts[n]) : nullptr;
}

// The text item n shows, before its escapes are expanded.
std::string sourceText(const LabelItem* it) {
  const int mode = (it->humanBits >> 1) & 3;
  if (mode != 0) {
    const char* from = mode == 1 ? serPos : it->chMainCode;
    const size_t size = mode == 1 ? sizeof serPos : sizeof it->chMainCode;
    std::string s(from, strnlen(from, size));
    const size_t vt = s.find(kItemTextSeparator);
    if (vt != std::string::npos) s.resize(vt);
    const bool ownLength = mode == 3 && it->iteTyp != kItemBarcode;
    if (len1 > 0 && !ownLength) s.resize(std::min<size_t>(s.size(), size_t(len1)));
    return s;
  }
  Handle h = QvHandleOfRef(it->externalH);
  if (!h) return {};
  const long n = std::max(0L, GetHandleSize(h));
  std::string s(*h, size_t(n));
  while (!s.empty() && s.back() == 0) s.pop_back();
  return s;
}

}  // namespace

void QvDrawItemTextBox(short n, const Rect& box) {
  const LabelItem* it = itemAt(n);
  if (!it) return;
  const std::string raw = sourceText(it);
  if (raw.empty()) return;
  std::vector<char> in(raw.begin(), raw.end());
  in.push_back(0);
  std::vector<char> out(raw.size() + 1024);
  SearchReplace(in.data(), int(raw.size()), out.data(), out.size());
  // Room for the text of a linked item broken into lines.
  out.resize(std::max<size_t>(out.size(), 4096));
  LinkIteText(out.data(), out.size());
  if (out[0] == 0) return;

  if (it->TEface & 128)
    setBackColourInPict(it->cyan22, it->magenta22, it->yellow22, it->black22);
  else
    setBackColourInPict(it->cyan2, it->magenta2, it->yellow2, it->black2);
  short family = 0;
  GetFNum(fontBelow, &family);
  TextFont(family);
  TextFace(Style(it->TEface & 0x7F));
  TextSize(short(customTeSize > 0 ? customTeSize : 12));
  TextMode(srcOr);
  FontInfo fi;
  GetFontInfo(&fi);
  int y = box.top + fi.ascent;
  const char* s = out.data();
  while (true) {
    const char* e = std::strchr(s, 13);
    const int count = int(e ? e - s : std::strlen(s));
    const int w = TextWidth(s, 0, short(count));
    int x = box.left;
    if (it->TEjust == -1) x = box.right - w;
    else if (it->TEjust == 1) x = box.left + (box.right - box.left - w) / 2;
    MoveTo(short(x), short(y));
    DrawText(s, 0, short(count));
    if (!e) break;
    s = e + 1;
    y += fi.ascent + fi.descent + fi.leading;
  }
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

void putPICTonClip(PicHandle picture) {
  if (!picture) return;
  if (ZeroScrap() != noErr) return;
  const long size = GetHandleSize(reinterpret_cast<Handle>(picture));
  if (size <= 0) return;
  PutScrap(size, FOUR_CHAR_CODE("PICT"), *reinterpret_cast<Handle>(picture));
}
