// The page code of one label: every item in drawing order, loaded into the
// current settings and handed to the writer of its kind, then the lines that
// end the label's page.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "label/Batch.h"
#include "label/LabelItems.h"

namespace {

constexpr double kPointsPerMm = 2.8346456;

// The label in points: the label of the layout, or item 0's rectangle for a
// single code.
Rect LabelRect() {
  Rect r{0, 0, 0, 0};
  if (labelBack.labelWidth != 0) {
    r.right = int16_t(labelBack.labelWidth / 10);
    r.bottom = int16_t(labelBack.labelHeight / 10);
  } else if (const LabelItem* first = QvLabelItem(labelParts[0])) {
    r.right = first->itRect.right;
    r.bottom = first->itRect.bottom;
  }
  return r;
}


void Translate(double x, double y) {
  if (ill == kIllPdf) EpsPrintf("1 0 0 1 %f %f cm\r", x, y);
  else EpsPrintf("%f %f translate\r", x, y);
}

// A barcode item turned by its orientation: everything it draws is turned
// counterclockwise about the centre of its rectangle P (page points), as the
// picture of the label turns it; closed again by EndTurn.
void BeginTurn(const Rect& P, double degrees) {
  const double a = degrees * 0.017453292519943295;
  double c = std::cos(a), s = std::sin(a);
  // Quarter turns exactly.
  if (std::fabs(c) < 1e-9) c = 0;
  if (std::fabs(s) < 1e-9) s = 0;
  const double cx = (P.left + P.right) / 2.0, cy = (P.top + P.bottom) / 2.0;
  const double e = cx - c * cx + s * cy, f = cy - s * cx - c * cy;
  if (ill == kIllPdf) EpsPrintf("q\r%f %f %f %f %f %f cm\r", c, s, -s, c, e, f);
  else EpsPrintf("gsave\r[%f %f %f %f %f %f] concat\r", c, s, -s, c, e, f);
}

void EndTurn() { TEInsert2(ill == kIllPdf ? "Q\r" : "grestore\r"); }

// The first label code an output could not make: its item, its data as
// encoded and the reason its encoder gave.
struct LabelCodeRefused {
  int item = -1;
  std::string data, why;
};
LabelCodeRefused gLabelCodeRefused;

// EpsPageCode writes the items of a label: a code that cannot be made is
// left out and noted.
bool gLabelPage = false;

}  // namespace

int QvEncodeLabelCode(int i) {
  const size_t typed = strnlen(chMainCode, sizeof chMainCode);
  const size_t length = len1 < 0 || len1 >= kMainCodeSize ? typed : std::min(size_t(len1), typed);
  const std::string data(chMainCode, length);
  std::string why;
  if (!data.empty()) {
    const QvMessagesHeld held;
    const bool made = QUOrvel() == 0 && !held.any() && cu_len > 0;
    if (made) return 0;
    why = held.text();
  }
  if (gLabelCodeRefused.item < 0) gLabelCodeRefused = {i, data, why};
  return 1;
}

int QvLabelCodeRefusedItem() { return gLabelCodeRefused.item; }

std::string QvLabelCodeRefusedWhy(int label, int record) {
  std::string why = "label " + std::to_string(label);
  if (record > 0) why += ", record " + std::to_string(record);
  why += gLabelCodeRefused.data.empty() ? ": no data" : ": the data \"" + gLabelCodeRefused.data + "\"";
  if (!gLabelCodeRefused.why.empty()) why += ": " + gLabelCodeRefused.why;
  return why;
}

void QvForgetLabelCodeRefused() { gLabelCodeRefused = LabelCodeRefused{}; }

bool QvEpsTooShortToPrint() {
  return Hei > 0 && Hei <= 2.0 && code != kCodeRoyalMail && code != kCodePostnet && code != kCodeDataBar &&
         code != kCodeDataMatrix;
}

void QvEpsShortBarcode(const Rect& P, int index) {
  const LabelItem* item = QvLabelItem(labelParts[index]);
  if (!item) return;
  if (customTeSize == 0) customTeSize = 10;
  doColour(0);
  if (transpar_ent != 1) {
    doBackColour(3, item->cyan22, item->magenta22, item->yellow22, item->black22);
    FillPostBox(P.left, P.bottom, P.right, P.bottom + kPointsPerMm * Hei, 0);
  }
  doColour(3);
  QvEpsBarcodeAsText(P);
  if (overPrint == 1 && ill != kIllPdf) TEInsert2("1 O\r0 O\r");
}
bool QvEpsSingleCode() { return labelBack3.labelWidth == 0 && labelBack.labelWidth == 0; }

Rect QvEpsLabelRect() { return LabelRect(); }

void EpsItemCode(short fileRef, int i, const Rect& label, double x, double y) {
  const LabelItem* item = QvLabelItem(labelParts[i]);
  if (!item) return;
  Rect P;
  CorrectItemRect(label, itRect, &P);
  // A stored angle that is not a right one counts as 0, as the picture of
  // the label takes it.
  if (orient != 0 && orient != 90 && orient != 180 && orient != 270) orient = 0;
  // A barcode or text item of a label is turned as a whole about the centre
  // of its rectangle, as the canvas turns it: a text is laid out upright in
  // its rectangle first (a text turned about its own origin would leave the
  // rectangle, at 180 degrees off the label). The Type 3 font form keeps
  // its barcodes upright: they are glyphs of its font.
  const bool turnable = iteTyp == kItemText || (iteTyp == kItemBarcode && ill != kIllType3);
  const bool turned = turnable && orient % 360 != 0 && !QvEpsSingleCode();
  if (turned) BeginTurn(P, orient);
  else if (orient != 0) SetOrient(200, P, orient);
  switch (iteTyp) {
    case kItemBarcode:
      if (gLabelPage) {
        // A label's code that cannot be made is left out: the document
        // stops and says why. A code too short to print is written as its
        // data text, as loaded (the encoding appends its check digit).
        QvCodeTexts texts;
        texts.take();
        if (QvEncodeLabelCode(i) != 0) {
          texts.putBack();
        } else if (QvEpsTooShortToPrint()) {
          texts.putBack();
          QvEpsShortBarcode(P, i);
        } else {
          EPSbcode(fileRef, i, label, x, y);
        }
      } else if (QvEpsTooShortToPrint()) {
        QvEpsShortBarcode(P, i);
      } else {
        QUOrvel();
        EPSbcode(fileRef, i, label, x, y);
      }
      break;
    case kItemRectFilled:
      doBackColour(3, item->cyan2, item->magenta2, item->yellow2, item->black2);
      FillPostBox(P.left, P.top, P.right, P.bottom, 0);
      DrawPostBox(P.left, P.top, P.right, P.bottom, line);
      break;
    case kItemRect:
      DrawPostBox(P.left, P.top, P.right, P.bottom, line);
      break;
    case kItemOvalFilled:
      doBackColour(3, item->cyan2, item->magenta2, item->yellow2, item->black2);
      FillPostCircle(P.left, P.top, P.right, P.bottom, 0);
      DrawPostCircle(P.left, P.top, P.right, P.bottom, int(line));
      break;
    case kItemOval:
      DrawPostCircle(P.left, P.top, P.right, P.bottom, int(line));
      break;
    case kItemLine:
      DrawPostLine(P.top, P.left, P.right, P.bottom, int(line));
      break;
    case kItemText:
      if (TEface & 0x80) {  // reversed: the box in the first colour set, the text in the second
        doBackColour(3, item->cyan2, item->magenta2, item->yellow2, item->black2);
        FillPostBox(P.left, P.bottom, P.right, P.top, 0);
        doBackColour(3, item->cyan22, item->magenta22, item->yellow22, item->black22);
      } else {
        if (transpar_ent != 1 && ill != kIllType3) {
          doBackColour(3, item->cyan22, item->magenta22, item->yellow22, item->black22);
          FillPostBox(P.left, P.bottom, P.right, P.top, 0);
        }
        doBackColour(3, item->cyan2, item->magenta2, item->yellow2, item->black2);
      }
      QvEpsTextItemText(P, i);
      break;
    case kItemPicture:
    case kItemBackground:
      QvEpsPictureItem(*item, P);
      break;
    case kItemRoundRect:
    case kItemRoundRectFilled:
      // Not in the output files; on a printed page.
      if (QvPdfPagesOpen()) QvPdfRoundRect(P, iteTyp == kItemRoundRectFilled, *item);
      break;
    default:
      break;
  }
  if (turned) EndTurn();
  else if (orient != 0) SetOrient(201, P, 0);
}

QvItemPage QvItemPageCode(int i, const Rect& rect) {
  QvItemPage page;
  const int keptIll = ill, keptOrient = orient, keptTrans = trans2;
  const double keptShift = gxyy;
  const Rect keptRect = itRect;
  QvPdfTextSave();
  QvPdfFontsAsUsed(true);
  ill = kIllPdf;
  orient = 0;  // upright: the picture turns the item itself
  trans2 = 0;
  itRect = rect;
  QvEpsCaptureBegin(&page.content);
  EpsItemCode(filRef, i, LabelRect(), 0, 0);
  QvEpsCaptureEnd();
  for (int k = 1; k <= QvPdfFontsCount(); ++k) {
    std::string mac, ps;
    std::array<bool, 256> shown{};
    if (QvPdfFontShown(k, &mac, &ps, &shown)) page.fonts.push_back(mac);
  }
  QvPdfTextRestore();
  ill = keptIll;
  orient = keptOrient;
  trans2 = keptTrans;
  gxyy = keptShift;
  itRect = keptRect;
  return page;
}

bool QvEpsLabelPage(short fileRef, double x, double y, int label, int record) {
  QvForgetLabelCodeRefused();
  EpsPageCode(fileRef, x, y);
  if (QvLabelCodeRefusedItem() < 0) return true;
  QvDocumentMessageWith(kMsgLabelCodeRefused, QvLabelCodeRefusedWhy(label, record).c_str());
  QvForgetLabelCodeRefused();
  return false;
}

int EpsPageCode(short fileRef, double x, double y) {
  const Rect label = LabelRect();
  // On a sheet the label's items are drawn in the label's own frame, moved to
  // its place on the page.
  const bool moved = labelBack3.labelWidth != 0 && (x != 0 || y != 0);
  if (moved) Translate(x, y);

  const int last = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  const bool labelPage = gLabelPage;
  gLabelPage = labelBack.labelWidth != 0;
  for (int i = 0; i <= last; ++i) {
    if (!QvLabelItem(labelParts[i])) continue;
    getItemData(i);
    // A serial item of a label shows its prefix and suffix, as printed.
    if (labelBack.labelWidth != 0 && (iteTyp == kItemText || iteTyp == kItemBarcode) && proMode == 1 && serPos[0] != 0)
      QvSerialTextAsPrinted();
    EpsItemCode(fileRef, i, label, x, y);
  }
  gLabelPage = labelPage;
  if (moved) Translate(-x, -y);
  doTrailer();
  return 0;
}
