// Drawing one barcode item upright or turned, with its PostScript rendition
// on printers; the forms-printing picture comments.
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "codes/Codes.h"
#include "eps/PostScriptComments.h"
#include "render/Render.h"

namespace {

void put16(std::vector<uint8_t>& d, int v) {
  d.push_back(uint8_t((v >> 8) & 0xFF));
  d.push_back(uint8_t(v & 0xFF));
}
void put32(std::vector<uint8_t>& d, int32_t v) {
  put16(d, int(uint32_t(v) >> 16));
  put16(d, int(v & 0xFFFF));
}

void comment(short kind, const std::vector<uint8_t>& data) {
  if (data.empty()) {
    PicComment(kind, 0, nullptr);
    return;
  }
  Handle h = NewHandle(long(data.size()));
  if (!h) return;
  std::memcpy(*h, data.data(), data.size());
  PicComment(kind, short(data.size()), h);
  DisposeHandle(h);
}

}  // namespace

int DrawXRString(Point centre, short flip, double angle, const Rect* r, short item, int dest, short kind) {
  const short a = short(angle);
  CGrafPtr port;
  GDHandle device;
  GetGWorld(&port, &device);
  Point p;
  GetPen(&p);
  int right = 0, bottom = 0;
  LabelItem* it = (item >= 0 && item < kMaxLabelItems) ? QvLabelItem(labelParts[item]) : nullptr;
  comment(PostScriptBegin, {});
  if (a == 0) {
    PICbcode(r->left, r->top, &right, &bottom, item);
    GetPen(&ccpt);
    if (it) {
      ccpt.h = short(ccpt.h - it->itRect.left);
      ccpt.v = short(ccpt.v - it->itRect.top);
    }
  } else {
    RotateAngle(port, r, a, &right, &bottom, item, centre, kind);
  }
  comment(PostScriptEnd, {});
  if (dest == kDrawPrinter) {
    if (a != 0) {
      MoveTo(p.h, p.v);
      FlushGrafPortState();
      std::vector<uint8_t> cd;
      put32(cd, int32_t(centre.v) << 16);
      put32(cd, int32_t(centre.h) << 16);
      comment(RotateCenter, cd);
      std::vector<uint8_t> bd;
      put16(bd, flip);
      put16(bd, 360 - a);
      put32(bd, int32_t(360 - a) << 16);
      comment(RotateBegin, bd);
    }
    // The printing service of this system has no PostScript driver that
    // would read a second, upright rendition between the rotation comments
    // (every device would draw it over the turned one), so only the
    // comments are sent.
    if (a != 0) comment(RotateEnd, {});
    PenMode(srcOr);
  }
  if (it && it->selected == 1) {
    SetRect(&cpt, short(ccpt.h + it->itRect.left), short(ccpt.v - customTeSize + it->itRect.top),
            short(ccpt.h + 1 + it->itRect.left), short(ccpt.v + 1 + it->itRect.top));
    if (a != 0) {
      Point c{short(centre.v + p.v), short(centre.h + p.h)};
      QDRotatedRect(&cpt, c, a - 360, nullptr, 0);
    }
  }
  MoveTo(p.h, p.v);
  return 0;
}

void FlushPostScriptState() {
  comment(PostScriptBegin, {});
  comment(PostScriptEnd, {});
}
void TurnOnFormsPrinting() { comment(FormsPrinting, {}); }
void TurnOffFormsPrinting() { comment(EndFormsPrinting, {}); }

// Forms printing: the device prints the page and keeps what is on it, so
// the next page needs only its variable items drawn.
void FormsCopyPage() {
  comment(PostScriptBegin, {});
  PostScriptLine(reinterpret_cast<const unsigned char*>("\x08" "copypage"));
  comment(PostScriptEnd, {});
}
