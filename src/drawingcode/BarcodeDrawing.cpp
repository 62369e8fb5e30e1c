// Draws an encoded Barcode record into an offscreen bitmap at twice the
// printer resolution, black on white, and keeps the PNG in the record:
// linear bars from the width string with the EAN and UPC digits between the
// guard bars, GS1 DataBar and the matrix codes through StackedDrawing.cpp,
// the text above and below, the border with its frame or bearers, and the
// gauge mark.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "codes/Codes.h"
#include "drawingcode/LayerErrors.h"
#include "drawingcode/OffscreenBitmap.h"
#include "drawingcode/Renderer.h"

using Tyvra::AOFont;
using Tyvra::AOFontManager;
using Tyvra::AVDC;
using Tyvra::AVOffscreen;
using Tyvra::AVRect;
using Tyvra::UtString;

namespace {

// 72 points to the inch divided by 25.4 mm to the inch.
constexpr double kPointsPerMm = 2.8346;
constexpr int kBitmapLimit = 65535;  // bitmap sides are 16-bit numbers

bool Matrix(int type) { return QvMatrixCode(type); }
// Drawn from a module form with the matrix geometry: the matrix codes and PDF417.
bool ModuleForm(int type) { return Matrix(type) || type == kCodePDF417; }

// For these types ReadRows takes the bars from behind the first carriage return, and the module
// width is not doubled (k is 1 instead of 2).
bool SecondRowType(int type) {
  return type == kCodeEAN13 || type == kCodeISBN || type == kCodeISSN || type == kCodeEAN8 || type == kCodeUPCA;
}

// For these types DrawBarcode doubles textSize and derives the bar-area text height from it; other
// types use textHeight.
bool DoubledTextType(int type) {
  return type == kCodeITF || type == kCodeCode128 || type == kCodeCode39 || type == kCodeGS1128;
}

bool BarFont(const char* name) { return std::strcmp(name, "Quorvel") == 0; }

// The bytes of the row the linear drawing reads, and the text line after the
// last carriage return.
struct Rows {
  // Points into the record's widths and owns nothing, so it is valid only while the record lives
  // and that array is unchanged. The text member is a copy.
  const unsigned char* row = nullptr;
  int rowLength = 0;
  std::string text;
  int lines = 0;     // carriage returns
};

// Splits the width string at its carriage returns. With the bytes 9 9 13 1 2 13 '5', a second-row
// type gets the row 1 2, another type the row 9 9; both get the text "5" and a line count of 2.
Rows ReadRows(const Barcode& rec, int type) {
  Rows r;
  // Read as unsigned, because the space elements are 251 and above and would be negative in a
  // signed char.
  const auto* w = reinterpret_cast<const unsigned char*>(rec.widths);
  // A negative length becomes 0 and one that is too long stops a byte short of the array's end, so
  // the scans below stay inside it.
  const int length = std::clamp(rec.widthsLength, 0, int(sizeof rec.widths) - 1);
  int lastCr = -1;
  for (int i = 0; i < length; ++i)
    if (w[i] == 13) {
      ++r.lines;
      lastCr = i;
    }
  int from = 0;
  if (SecondRowType(type)) {
    const void* cr = std::memchr(w, 13, size_t(length));
    if (cr) from = int(static_cast<const unsigned char*>(cr) - w) + 1;
  }
  const void* end = std::memchr(w + from, 13, size_t(length - from));
  r.row = w + from;
  r.rowLength = end ? int(static_cast<const unsigned char*>(end) - r.row) : length - from;
  // lastCr is -1 when there is no carriage return; the start is then 0 and the count is the full
  // length, so the whole string becomes the text.
  r.text.assign(reinterpret_cast<const char*>(w + lastCr + 1), size_t(length - lastCr - 1));
  const size_t zero = r.text.find('\0');
  if (zero != std::string::npos) r.text.resize(zero);
  return r;
}

AOFont FontAt(const char* name, int pixels) {
  AOFont font = AOFontManager::GetFontManager()->GetSystemFont();
  font = AOFontManager::GetFontManager()->GetNamedFont(UtString(name), short(pixels));
  font.SetBold(false);
  return font;
}

// The text below the bars of a linear code: the text line trimmed, without
// ':', ';' and '?', and cleaned as the code type needs.
std::string LinearText(std::string text, int type) {
  std::vector<unsigned char> buf(text.begin(), text.end());
  // The terminator ends both btrim's work and the loop below; with it even an empty text gives a
  // buffer that can be read.
  buf.push_back(0);
  btrim(buf.data());
  std::string out;
  for (const unsigned char* p = buf.data(); *p; ++p) {
    const unsigned char c = *p;
    if (c == ':' || c == ';' || c == '?') continue;
    if ((type == kCodeITF || type == kCodeCode39) && (c < 32 || c > 126)) continue;
    if (type == kCodeGS1128 && (c == 134 || c == 220)) continue;
    // The angle brackets stand for parentheses in GS1-128 text: "<01>123" comes out as "(01)123".
    if (type == kCodeGS1128 && c == '<') out += '(';
    else if (type == kCodeGS1128 && c == '>') out += ')';
    else out += char(c);
  }
  return out;
}

// Each factor is close to the resolution divided by 72, such as 203 / 72 = 2.819, and is then
// doubled.
double ScaleOf(Barcode* rec) {
  switch (rec->resolution) {
    case 200:
    case 203:
      return 2.819 * 2;
    case 300:
      return 4.16 * 2;
    case 600:
      return 8.32 * 2;
    case 1200:
      return 16.64 * 2;
    default:
      // The fallback is written into the record, so the size divisor and the PNG resolution later
      // on also read 203.
      rec->resolution = 203;
      rec->originX = 0;
      rec->originY = 0;
      return 4.16 * 2;
  }
}

// A length in pixels; one that no bitmap could hold (or no number at all) is
// refused before anything is made.
int Px(double v, double limit = 16.0 * kBitmapLimit) {
  // The negated comparison matters: every comparison with NaN is false, so NaN is refused here,
  // whereas a test for v > limit would let it through.
  if (!(std::fabs(v) <= limit))
    throw Tyvra::UtException(Tyvra::kErrOffscreen, "The symbol is larger than the bitmap limit of 65535 pixels.",
                             "drawingcode/barcode_drawing", __LINE__, 0);
  // The default limit is 16 * 65535 = 1048560, well inside an int. The conversion cuts the
  // fraction off, 5.9 to 5; callers that want the nearest pixel round first.
  return int(v);
}

// Lets a unique_ptr hand the display context back through AVOffscreen instead of deleting it, also
// when an exception leaves the function.
struct ReleaseContext {
  void operator()(AVDC* dc) const { AVOffscreen::ReleaseDisplayContext(dc); }
};

}  // namespace

// Decodes one element: 1 to 5 is a bar of that many modules, 251 to 255 a space of 256 minus the
// value, so 254 is a space of 2. Other bytes leave the outputs as they were. x is only read; the
// caller advances it.
void getNextWidth(unsigned char element, int* isBar, int* modules, double* firstBar, double* x) {
  if (element >= 1 && element <= 5) {
    *isBar = 1;
    *modules = element;
    // -1 means that no bar has been seen. A real position cannot be mistaken for it, since
    // DrawBarcode keeps originX at 0 or above.
    if (*firstBar == -1) *firstBar = *x;
  } else if (element >= 251) {
    *isBar = 0;
    *modules = 256 - element;
  }
}

// Returns how far a bar is lowered at the top to leave room for the add-on digits. barIndex counts
// bars only, from 0: EAN-13 has 2 + 12 + 2 + 12 + 2 = 30 of them, so index 30 is the first add-on
// bar. With a text height of 24 the result is 24 + 4 = 28.
double getTopOffset(int codeType, int barIndex, int textPixels) {
  int from = -1;
  switch (codeType) {
    case kCodeEAN13:
    case kCodeISBN:
    case kCodeISSN:
    case kCodeUPCA:
    case kCodeMotherCare:
    case kCodePlusCode:
    case kCodePIP:
      from = 30;
      break;
    case kCodeEAN8:
      from = 23;
      break;
    case kCodeUPCE:
      from = 18;
      break;
    default:
      break;
  }
  return from >= 0 && barIndex >= from ? textPixels + textPixels / 5 : 0;
}

// Returns how much a bar is shortened at the bottom: the full text height for ordinary bars, half
// of it for the longer guard bars. On the way it stores the right edges of three guard bars in
// guards, from which DrawBarcode later places the digits; the bars must therefore be drawn before
// the text.
double getBotOffset(int codeType, int barIndex, int textPixels, int guards[3], int barRight, const Barcode& record) {
  const int t = textPixels, half = textPixels / 2;
  if (record.levelBars) return t;
  const int b = barIndex;
  const bool late = record.variant >= 255;
  auto guard = [&](int g0, int g1, int g2) {
    if (b == g0) guards[0] = barRight;
    if (b == g1) guards[1] = barRight;
    if (b == g2) guards[2] = barRight;
  };
  switch (codeType) {
    case kCodeEAN13:
    case kCodeISBN:
    case kCodeISSN:
    case kCodePlusCode:
    case kCodePIP:
      // The second bar of the start, centre and end guard; the digits are placed from their right
      // edges.
      guard(1, 15, 29);
      if (codeType == kCodeEAN13 && record.variant == kVarEAN13Peacocks) return b <= 1 || b >= 25 ? half : t;
      if (late && b >= 31) return t;
      // With a text height of 20, bars 0, 1, 14, 15 and those from 28 on return 10 and the others
      // 20.
      return b <= 1 || b == 14 || b == 15 || b >= 28 ? half : t;
    case kCodeMotherCare:
      return b <= 1 || b >= 30 ? half : t;
    case kCodeUPCA:
      // The first edge comes from bar 3, not bar 1, because in UPC-A the two bars of the first
      // digit are long as well and that digit stands in front of the symbol.
      guard(3, 15, 29);
      if (late && b >= 30) return t;
      return b <= 3 || b == 14 || b == 15 || (b >= 26 && b <= 29) || b >= 30 ? half : t;
    case kCodeUPCE:
      if (late && b >= 17) return t;
      return b <= 2 || b >= 15 ? half : t;
    case kCodeEAN8:
    case kCodeMS78:
      // EAN-8 has 22 bars, which puts the centre guard at 10 and 11 and the end guard at 20 and
      // 21.
      guard(1, 11, 21);
      return b <= 1 || b == 10 || b == 11 || b >= 20 ? half : t;
    default:
      return t;
  }
}

int DrawHGauges(const Barcode&) { return 0; }

// Adds up the pixel width of the bar row, quiet zones and origin not included. It reads
// gRendererScale, so DrawBarcode has to set that first.
int measurecodethermal(const Barcode* record) {
  const Rows rows = ReadRows(*record, record->codeType);
  const double k = SecondRowType(record->codeType) ? 1 : 2;
  // The module is rounded before it is multiplied, which keeps bar edges on whole pixels. At
  // magnification 100, scale 8.32 and k = 2, round(16.64) gives 17, and the elements 1, 254, 3
  // measure 6 * 17 = 102.
  const int module = Px(std::round(k * record->magnification / 100 * gRendererScale));
  // Summed as a double, so a very long row is refused by Px at the end instead of overflowing an
  // int.
  double width = 0;
  for (int i = 0; i < rows.rowLength; ++i) {
    const unsigned char c = rows.row[i];
    if (c >= 1 && c <= 5) width += double(module) * c;
    else if (c >= 251) width += double(module) * (256 - c);
  }
  return Px(width);
}

// Sizes everything first, then draws, because the bitmap needs its final size when it is made.
// width and height receive the reduced size of step 5, not the bitmap's pixels. The record is also
// written to: origins, text size, text above and the PNG fields can change.
void DrawBarcode(Barcode* rec, int* width, int* height) {
  // 1. Scale from the resolution; origins never reach outside the bitmap.
  double scale = ScaleOf(rec);
  gRendererScale = scale;
  rec->originX = std::max(rec->originX, 0);
  rec->originY = std::max(rec->originY, 0);
  const int type = code;

  // 2. Lines and the bar-area text height.
  const Rows rows = ReadRows(*rec, type);
  // The bound keeps the doubled value inside a 32-bit int: 2 * 0x3FFFFFFF is 0x7FFFFFFE. A larger
  // size stays as it is and is refused by Px below.
  if (DoubledTextType(rec->codeType) && std::abs(rec->textSize) <= 0x3FFFFFFF) rec->textSize *= 2;
  const int t = Px((DoubledTextType(rec->codeType) ? rec->textSize : rec->textHeight) * scale);
  const int textPixels = Px(rec->textSize * scale, kBitmapLimit);
  const bool above = rec->showTextAbove == 1, below = rec->showTextBelow == 1;

  // 3. Geometry.
  int W0 = 0, H0 = 0, XW = 0, XOFF = 0, TAoff = 0, TA = 0, TB = 0, module = 0;
  int q = 0, Z = 0, L = 0;
  if (!ModuleForm(type)) {
    // For linear codes the vertical origin is already part of H0, which is why step 4 adds originY
    // for module forms only and the bar height subtracts it again.
    H0 = Px((rec->barHeight * scale + rec->originY) * kPointsPerMm);
    W0 = measurecodethermal(rec);
    if (above) {
      TAoff = Px((rec->textSize + 2.0) * scale);
      TA = Px((rec->textSize + 4.0) * scale);
    }
  } else {
    module = Px(std::round(rec->magnification / 100 * 2 * scale));
    q = module;
    Z = Px(rec->quietZone);
    const int columns = int(std::find(rows.row, rows.row + rows.rowLength, 13) - rows.row);
    // One module per byte of the first row, plus a quiet zone of q * Z pixels on either side.
    W0 = Px(double(columns) * module + 2.0 * q * Z);
    if (type == kCodePDF417) H0 = Px(rows.lines * 9.0 * module + 2.0 * q * Z);
    else H0 = rec->dataMatrixFormat == -1 ? W0 : Px(rows.lines * 4.0 * module + 2.0 * q * Z);
    if (above || below) {
      // The text width helps decide the bitmap's width, so it is measured on a scratch bitmap
      // before the real one exists. The context is declared after the bitmap and so is released
      // before it.
      AVOffscreen scratch(1000, 1000);
      std::unique_ptr<AVDC, ReleaseContext> dc(scratch.GetMainDisplayContext());
      const int pixels = textPixels;
      AOFont fa = FontAt(rec->aboveFont, pixels), fb = FontAt(rec->belowFont, pixels);
      const float wa = dc->GetUtStringWidth(UtString(rec->textAbove[0] ? rec->textAbove : rec->data), fa);
      const float wb = dc->GetUtStringWidth(UtString(rec->data), fb);
      float wide = below ? wb : 0;
      if (above && wa > wide) wide = wa;
      // The wider of text and symbol sets the line width. With W0 = 240, q = 10, Z = 2 and a text
      // of 300, the symbol is 200 wide, XW is 60, and XOFF is 10 for left, 50 for centred and 90
      // for right.
      L = std::max(int(wide), W0);
      const int symbol = W0 - 2 * q * Z;
      XOFF = rec->alignment == 0 ? q : rec->alignment == 1 ? int((L - symbol) / 2.0) : int(L - q - symbol);
      XW = L - W0;
    }
    // Balances the q * Z that TA gains below when there is text above, so the image grows by
    // exactly one text height per text shown.
    if (below) TB = Px(rec->textSize * scale - (above ? q * Z : 0));
    else if (above) TB = -q * Z;
    else XOFF = q * Z, TB = 0;
    if (above) TAoff = TA = Px(q * Z + rec->textSize * scale);
    else TAoff = q * Z, TA = 0;
  }

  // 4. Border and image size; the origin is inside the image.
  const int B = rec->borderWidth != 0 ? Px(rec->borderWidth * scale) : 0;
  // Computed in 64 bits because originX has no upper bound yet and could overflow an int sum. The
  // check below must stay ahead of the casts to unsigned short that create the bitmap.
  long long W = (long long)W0 + 2LL * B + XW + rec->originX;
  long long H = (long long)H0 + 2LL * B + TA + TB + (ModuleForm(type) ? rec->originY : 0);
  if (W > kBitmapLimit || H > kBitmapLimit || W < 0 || H < 0)
    throw Tyvra::UtException(Tyvra::kErrOffscreen, "The symbol is larger than the bitmap limit of 65535 pixels.",
                             "drawingcode/barcode_drawing", __LINE__, 0);

  // 5. Reported size.
  const int divisor = std::max(1, int(2 * rec->resolution / 67));
  int rw = int(W / divisor), rh = int(H / divisor);
  // Drawing is done unrotated and GetPng gets the angle at the end, so only the reported sides are
  // swapped here.
  if (rec->rotation == 90 || rec->rotation == 270) std::swap(rw, rh);
  *width = rw;
  *height = rh;

  // 6. Bitmap, white background, black pen.
  AVOffscreen bitmap(static_cast<unsigned short>(W), static_cast<unsigned short>(H));
  std::unique_ptr<AVDC, ReleaseContext> dc(bitmap.GetMainDisplayContext());
  AVRect all;
  Tyvra::SetRectLTRB(&all, 0, 0, float(W), float(H));
  dc->SetFillColor(255, 255, 255, 255);
  dc->PaintRectangle(&all);
  dc->SetFillColor(0, 0, 0, 255);
  dc->SetFrameColor(0, 0, 0, 255);

  double x = rec->originX, firstBar = -1, endX = 0, lastTextX = 0;
  int guards[3] = {0, 0, 0};
  int barUnit = module;
  // A starting font, so that the gauge mark in step 11 has one even when no text was drawn.
  AOFont font = AOFontManager::GetFontManager()->GetSystemFont();
  // Mode 500 skips the symbol, texts and border, but the white bitmap, the gauge mark and the PNG
  // are still made.
  if (rec->outputMode != 500) {
    // 7. The bar module.
    if (!ModuleForm(type)) {
      const double k = SecondRowType(rec->codeType) ? 1 : 2;
      // Must stay the same formula as in measurecodethermal, or the bars would no longer fill the
      // width the bitmap was sized for.
      module = Px(std::round(k * rec->magnification / 100 * scale));
      barUnit = module;
    }
    // 8. The symbol.
    if (type == kCodeDataBar) {
      endX = DrawDatabarStacked(*rec, dc.get(), 1, int(W), int(H), float(module), B, XOFF, TAoff);
    } else if (type == kCodePDF417) {
      endX = drawPdf417(*rec, dc.get(), module, XOFF + B, TAoff + B);
    } else if (Matrix(type)) {
      endX = drawDatamatrix(*rec, dc.get(), int(scale), 0, 0, module, XOFF + B, TAoff + B);
    } else {
      int bars = 0;
      for (int i = 0; i < rows.rowLength; ++i) {
        const unsigned char c = rows.row[i];
        if (!(c >= 1 && c <= 5) && c < 251) continue;  // no element (111 and text bytes)
        int isBar = 0, modules = 0;
        getNextWidth(c, &isBar, &modules, &firstBar, &x);
        const double pen = modules * module;
        if (isBar) {
          const double top = getTopOffset(rec->codeType, bars, t);
          const double bottom = getBotOffset(rec->codeType, bars, t, guards, int(x + pen), *rec);
          // With H0 = 300, origin 0 and text height 40, an ordinary bar is 260 high and a guard
          // bar 280; an add-on bar also loses its top offset.
          const double h = rec->levelBars ? H0 - t - rec->originY - top : H0 - bottom - rec->originY - top;
          dc->FillRectangle(int(x + B), int(top + TAoff + B + rec->originY), int(pen), int(h));
          // Only bars are counted, not spaces, since the offset functions work with bar indexes.
          ++bars;
        }
        x += pen;
        endX = x - rec->originX;
      }
    }

    // 9. Texts (GS1 DataBar draws its own).
    if ((above || below) && type != kCodeDataBar) {
      if (above) {
        const bool isbn = rec->codeType == kCodeISBN || rec->codeType == kCodeISSN;
        font = FontAt(rec->aboveFont, int(textPixels * (isbn ? 0.8 : 1)));
        if (isbn && !BarFont(rec->aboveFont))
          for (char* p = rec->textAbove; *p; ++p)
            *p = *p == '[' ? 'I' : *p == ']' ? 'B' : *p == '_' ? 'S' : *p == '^' ? 'N' : *p;
        if (!rec->textAbove[0]) {
          // At most the array size less one is copied, which leaves room for the terminator.
          const size_t n = strnlen(rec->data, sizeof rec->textAbove - 1);
          std::memcpy(rec->textAbove, rec->data, n);
          rec->textAbove[n] = 0;
        }
        const size_t n = std::strlen(rec->textAbove);
        if (n && rec->textAbove[n - 1] == 13) rec->textAbove[n - 1] = 0;
        const UtString text(rec->textAbove);
        // The margin inside TAoff applies to the symbol, which is already drawn; it is taken off
        // here for the text only now.
        if (ModuleForm(type)) TAoff -= q * Z;
        else L = rec->alignment == 1 ? int(endX) : rec->alignment == 2 ? int(endX - firstBar) : L;
        const float tw = dc->GetUtStringWidth(text, font);
        double tx = rec->alignment == 2   ? rec->originX + L - tw
                    : rec->alignment == 1 ? rec->originX + (L - tw) / 2
                                          : rec->originX + firstBar;
        lastTextX = tx;
        dc->DrawUtString(text, font, float(B + int(tx)), float(B + TAoff - 2 * scale));
      }
      if (below) {
        font = FontAt(rec->belowFont, textPixels);
        // From here on H0 is the reference for the text baseline and no longer the symbol height;
        // the gauge mark reads this new value too.
        H0 = ModuleForm(type) ? int(H - B - barUnit) : int(H0 + barUnit);
        const std::string line = ModuleForm(type) ? std::string(rec->data) : LinearText(rows.text, type);
        // firstBar was stored with the origin included, and the left-aligned position below adds
        // the origin again.
        firstBar -= rec->originX;
        if (!ModuleForm(type)) L = rec->alignment == 1 ? int(endX) : rec->alignment == 2 ? int(endX - firstBar) : L;
        const UtString text(line.c_str());
        const float tw = dc->GetUtStringWidth(text, font);
        const double tx = rec->alignment == 2   ? rec->originX + L - tw
                          : rec->alignment == 1 ? rec->originX + (L - tw) / 2
                                                : rec->originX + firstBar;
        lastTextX = tx;
        const bool quorvel = BarFont(rec->belowFont);
        // An index past the end of the line draws nothing, so a text with too few digits leaves
        // gaps.
        auto at = [&](size_t i, double px, double baseline) {
          if (i < line.size()) dc->DrawUtChar(line[i], font, float(px), float(baseline));
        };
        // The add-on digits stand above their bars, in the space that getTopOffset keeps free.
        const double addOnBaseline = B + TAoff + t;
        auto addOn = [&](double from) {
          // Add-on digits are 9 modules apart, 7 for the digit and 2 for the separator. The
          // returned end counts len2 digits even if the text stops sooner.
          for (int i = 0; i < len2 && chAddCode[i]; ++i)
            dc->DrawUtChar(chAddCode[i], font, float(from + 9.0 * barUnit * i + B), float(addOnBaseline));
          return from + 9.0 * barUnit * len2;
        };
        const int ct = rec->codeType;
        // EAN-13 (leading digit in front) and EAN-8 (a light-margin mark in
        // front): the digits of each half under it, then the add-on or the
        // closing light-margin mark.
        auto eanDigits = [&](int half, bool leadingDigit) {
          const double base = B + TAoff + H0 - 2 * module;
          if (leadingDigit) at(0, rec->originX + B, base);
          else if (rec->lightMargins == 1)
            dc->DrawUtChar(quorvel ? '>' : '<', font, float(rec->originX + B), float(base));
          // Each digit is 7 modules wide. For EAN-13 the characters 1 to 6 go under the left half
          // and 7 to 12 under the right; at 17 pixels per module they stand 119 apart.
          for (int i = 0; i < half; ++i) at(size_t(1 + i), guards[0] + barUnit + 7.0 * barUnit * i + B, base);
          for (int i = 0; i < half; ++i) at(size_t(1 + half + i), guards[1] + barUnit + 7.0 * barUnit * i + B, base);
          const double mark = guards[2] + barUnit;
          if (rec->addOnLength > 0) {
            // With an add-on, the closing light-margin mark moves behind its last digit and up to
            // the add-on's baseline.
            const double end = addOn(mark + 7.0 * barUnit);
            if (rec->lightMargins == 1)
              dc->DrawUtChar(quorvel ? '<' : '>', font, float(end + barUnit + B), float(addOnBaseline));
          } else if (rec->lightMargins == 1) {
            dc->DrawUtChar(quorvel ? '<' : '>', font, float(mark + B), float(base));
          }
        };
        if (ct == kCodeEAN13 || ct == kCodeISBN || ct == kCodeISSN) {
          eanDigits(6, true);
        } else if (ct == kCodeEAN8) {
          eanDigits(4, false);
        } else if (ct == kCodeUPCA) {
          const double base = B + TAoff + H0 - 2 * module;
          at(0, rec->originX + B, base);
          // Only five digits go under each half; the first and the last stand outside the guards,
          // the last at index 11.
          for (int i = 0; i < 5; ++i) at(size_t(1 + i), guards[0] + barUnit + 7.0 * barUnit * i + B, base);
          for (int i = 0; i < 5; ++i) at(size_t(6 + i), guards[1] + barUnit + 7.0 * barUnit * i + B, base);
          at(11, guards[2] + barUnit + B, base);
          if (rec->addOnLength > 0) addOn(guards[2] + barUnit + 7.0 * barUnit);
        } else if (ModuleForm(type)) {
          dc->DrawUtString(text, font, float(B + tx), float(H0 - rec->textRaise * scale));
        } else {
          const double base = TAoff + H0 - rec->textRaise * scale + (rec->frameExtra >= 1 ? 0 : B);
          dc->DrawUtString(text, font, float(B + tx), float(base));
        }
      }
    }

    // 10. Border: a frame, bearer bands or a top band.
    if (rec->borderWidth != 0 && rec->codeType != kCodeEAN13) {
      dc->SetPenSize(float(B));
      const int half = B / 2, fe = rec->frameExtra;
      // Exactly one bearer flag selects a pair of bands. Both set or both clear falls through to
      // the top line or, without one, the full frame.
      if (rec->verticalBearers == 1 && rec->horizontalBearers == 0) {
        const int top = rec->originY + half, length = int(H) + fe - B - top;
        dc->DrawRectangle(rec->originX + half, top, B, length);
        dc->DrawRectangle(int(W) - B + half, top, B, length);
      } else if (rec->verticalBearers == 0 && rec->horizontalBearers == 1) {
        dc->FillRectangle(0, rec->originY, int(W), B);
        dc->FillRectangle(0, int(H) + fe - B, int(W), B);
      } else if (rec->topLine != 0) {
        dc->FillRectangle(half + rec->originX, rec->originY, int(W) - B, half + rec->originY);
      } else {
        dc->DrawRectangle(half + rec->originX, half + rec->originY, int(W) - B, int(H) + fe - B);
      }
    }
  }

  // 11. Gauge mark.
  if (rec->gaugeMark == 1) {
    // The same baseline formula as for linear text, so a change to one has to be made in the
    // other.
    const double base = TAoff + H0 - rec->textRaise * scale + (rec->frameExtra >= 1 ? 0 : B);
    dc->DrawUtString(UtString("H"), font, float(B + lastTextX), float(base));
  }

  // 12. The PNG, kept in the record; no file is written.
  char folder[1024];
  getappsupportfolderf(folder, sizeof folder, kRendererFolderName);
  std::string path;
  if (folder[0]) {
    // The result is not checked: a folder that already exists makes the call fail, and nothing
    // here depends on it.
    mkdir(folder, 0777);
    path = std::string(folder) + "/test1.png";
  }
  long length = 0;
  unsigned char* png = bitmap.GetPng(path.c_str(), rec->rotation, float(rec->resolution), &length);
  // The pointer is stored, not copied, so the bytes have to outlive this function. A null result
  // goes with a length of 0.
  rec->png = png;
  rec->pngLength = png ? int(length) : 0;
  // Released by hand because the unique_ptr would act only at the closing brace, after the bitmap
  // has been shut down.
  dc.reset();
  bitmap.KIllAVOffscreen();
}
