// The linear bar drawer: the text above the code, the bars of every row, the
// add-on digits, the human-readable line and the light-margin marks, all
// placed from the element widths and put on the port through DrawProcs.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "codes/Codes.h"
#include "eps/EpsText.h"
#include "eps/Glyphs.h"
#include "render/Render.h"
#include "toolbox/Fonts.h"

namespace {

// Per-call constants of DrawPictBarcode, shared with its helpers.
struct Units {
  int P = 0;       // bar height in units
  double O = 1.0;  // units per point
  double M = 352.777777777;  // micrometres per unit
};

bool pascalEqual(const unsigned char* a, const unsigned char* b) {
  return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// fontBelow is not defFont.
bool belowFontDiffers() { return !pascalEqual(fontBelow, defFont); }

void selectFont(const unsigned char* name) {
  short f = 0;
  GetFNum(name, &f);
  TextFont(f);
}

bool textAboveKind() {
  return code == kCodeISBN || (code == kCodeISSN && variation1 == kVarISSNOCR) ||
         (code == kCodeEAN13 && (variation1 == kVarEAN13Halfords || variation1 == kVarEAN13TextAbove)) ||
         code == kCodePlusCode || code == kCodePIP || code == kCodeITF6NoCheck || HaTex == 1 || HaTex == 2;
}

bool wideTextType(int c) {
  return c == kCodeITF || c == kCodeCode128 || c == kCodeCode39 || c == kCodeGS1128 || c == kCodeCodabar ||
         c == kCodeSICK || c == kCodeLaetus;
}


bool presscode() { return variation1 >= 255 && code == kCodeEAN13; }

bool isGlyph(unsigned char b) {
  return (b >= '0' && b <= '9') || (b >= 0xAE && b <= 0xB7) || (b >= '%' && b <= '(') || (b >= 0x41 && b <= 0x60) ||
         b == '<' || b == '>' || b == '-';
}

// Index of the byte after the last carriage return before cu_len (the text part).
int textPartStart() {
  int start = 0;
  for (int i = 0; i < cu_len && i < kElementSize; ++i)
    if (chNum[i] == 13) start = i + 1;
  return start;
}

// The size of a line drawn as a string at 100 %, in points: the EPS
// writer's.
int stringFormNominal() {
  return code == kCodeCode93 || code == kCodeCode11 || code == kCodePlessey || code == kCodeTelepen ||
                 code == kCodeEAN13
             ? 10
             : 20;
}

// The characters of a line drawn as a string, into text (at most 255 and a
// zero byte); their count. A line of data keeps every character; the others
// leave out the spacers and, as strip_extra asks, the gaps.
int stringFormText(char* text) {
  int tn = 0;
  const int limit = std::min(cu_len, kElementSize);
  if (proMode == 2 && sepImp == 1) {
    for (; tn < 255 && sepText[tn]; ++tn) text[tn] = sepText[tn];
  } else if (code == kCodeCode39) {
    const bool ss = variation1 == kVarCode39SS;
    if (ss) text[tn++] = '*';
    for (int k = 0; k < len1 && k < kMainCodeSize && tn < 254 && chMainCode[k]; ++k) text[tn++] = chMainCode[k];
    if (ss) text[tn++] = '*';
  } else if (QvLineShowsData()) {
    for (int k = textPartStart(); k < limit && chNum[k] != 13 && tn < 255; ++k)
      if (chNum[k] == ' ' || QvDataGlyphOf(chNum[k]).how != kLineGlyphNone) text[tn++] = char(chNum[k]);
  } else {
    for (int k = textPartStart(); k < limit && chNum[k] != 13 && tn < 255; ++k) {
      const unsigned char b = chNum[k];
      if (b < 32 || b > 126 || b == ';') continue;
      if (strip_extra == 0 || strip_extra == 2 || (strip_extra == 1 && b != '?')) text[tn++] = char(b);
    }
  }
  text[tn] = 0;
  return tn;
}

}  // namespace

void QvFixRect(Rect* r) {
  if (r->top > r->bottom) std::swap(r->top, r->bottom);
  if (r->left > r->right) std::swap(r->left, r->right);
}

void TextSizeGC(short size, int nominal) {
  TextSize(size);
  gCtexsize = float(float(nominal) / 10.0f * float(Siz) / 100.0f);
}

int DrawBlockPict2(int x, int width, int /*T*/, int X0, int K, int D, int U, int TH, int L, int P, double O) {
  int H = P - TH;
  if (AboveHu != 1) H -= L;
  if (textAboveKind()) H -= TH + int(0.2 * TH);
  Rect r;
  const int left = X0 + L + x;
  int right = left + width;
  if (right - left < 1) right = left + 1;
  SetRect(&r, short(left), short(int(K + L + U - line * O)), short(right), short(int(K + H + D - line * O)));
  QvFixRect(&r);
  DrawProcs.bar_ptr(&r);
  return 0;
}

int DrawMultiLineBlockPict2(int x, int width, int /*T*/, int X0, int K, int D, int U, int /*TH*/, int L, int /*P*/) {
  Rect r;
  const int left = X0 + L + x;
  int right = left + width;
  if (right - left < 1) right = left + 1;
  SetRect(&r, short(left), short(K + L + D), short(right), short(K + L + U));
  QvFixRect(&r);
  DrawProcs.bar_ptr(&r);
  return 0;
}

int getCharacterOutPict(const char* c, short h, short v) {
  const unsigned char ch = static_cast<unsigned char>(*c);
  // The light-margin marks are the bar font's chevrons whatever the line's
  // font, as the documents draw them.
  const bool marks = ch == '<' || ch == '>';
  // A character the document shows in Helvetica (one its outline glyphs
  // have not, such as Code 39's star, which the bar font holds as a space)
  // is shown in Helvetica here too.
  if (QvLineGlyphOf(ch) == kLineGlyphHelvetica)
    selectFont(gHelvetica);
  else if (marks)
    selectFont(barFont);
  else if (code == kCodeMS78 || code == kCodeMotherCare)
    selectFont(defFont);
  else
    selectFont(fontBelow);
  TextFace(bol == 1 ? bold : normal);
  MoveTo(h, v);
  DrawText(c, 0, 1);
  if (ch == 'M') return 3122;
  if (ch == '(' || ch == ')') return 1320;
  return 0;
}

// A character of a line that shows the data: as QvDataGlyphOf says, in the
// font the document writes it in.
static int dataCharacterOutPict(const char* c, short h, short v) {
  const QvDataGlyph g = QvDataGlyphOf(static_cast<unsigned char>(*c));
  if (g.how == kLineGlyphNone) return 0;
  if (g.how == kLineGlyphOutline) return DrawProcs.text_ptr(c, h, v);  // the bar font's own glyph
  selectFont(g.how == kLineGlyphHelvetica ? gHelvetica : fontBelow);
  TextFace(bol == 1 ? bold : normal);
  const char shown = static_cast<char>(g.shown);
  DrawProcs.drawstring_ptr(&shown, h, v, 1);
  return 0;
}

void getStringOutPict(const char* s, short h, short v, short len) {
  MoveTo(h, v);
  if (len > 0) DrawText(s, 0, len);
}

int DrawPictBarcode(int T, int Y0, int /*barHeight*/, int W, int X0, int /*itemIndex*/, int L, int mode) {
  Units u;
  if (mode == 0) {
    u.P = int(2.8346 * Hei);
  } else {
    u.P = int(100 * Hei);
    u.O = 35.277777777;
    u.M = 10.0;
  }
  const double O = u.O, M = u.M;
  int P = u.P;
  const double Q = Siz / 100.0;
  const double F = QvElementScale(code);
  gCtexsize = 1.0;
  multi_line = 1;
  const int Lq = getLeftMarginEPS();
  const int E = (labelBack.labelWidth != 0 && extraMargin > 0) ? extraMargin + 1 : 0;
  const bool differs = belowFontDiffers();
  int K = Y0;
  int TH = T;
  if (customTeSize != 0 && code != kCodeRoyalMail && code != kCodePostnet) TH = std::max(T, int(customTeSize * O));
  int Z = 0, t = 0;
  // A private copy of the text above: the drawing never changes chHeadCode.
  char head[kHeadCodeSize];
  const int headLen = std::max(0, std::min(len3, kHeadCodeSize - 1));
  std::memcpy(head, chHeadCode, size_t(headLen));
  head[headLen] = 0;

  // Text above the code.
  if (code == kCodeISBN) {
    selectFont(fontAbove);
    TextSizeGC(short(10 * Q * O), 10);
    if (differs) {
      selectFont(fontBelow);
      Z = int(0.2 * T);
    }
    int w = 0;
    if (variation1 != kVarISMN && variation1 != kVarISBN13) w = getLeftMarginEPS();
    w = int(int(w * Q) / M);
    if (variation1 == kVarISBN1310)
      TextSizeGC(short(6 * Q * O), 6);
    else
      TextSizeGC(short(8 * Q * O), 8);
    if (variation1 == kVarISMN || variation1 == kVarISBN13) {
      for (int k = 0; k < headLen; ++k)
        DrawProcs.drawstring_ptr(head + k, short(X0 + w + int(int(45.5 * k * Q * 35.277777777) / M)),
                                 short(T + Y0 + L - Z), 1);
    } else if (variation1 == kVarISBN1310) {
      char one[300], two[300];
      const char* rest = headLen > 5 ? head + 5 : "";
      std::snprintf(one, sizeof one, "%.4s-10: %s", head, rest);
      std::snprintf(two, sizeof two, "%.4s-13: 978-%s", head, rest);
      const size_t n2 = std::strlen(two);
      if (n2 > 0 && len1 > 12) two[n2 - 1] = chMainCode[12];
      DrawProcs.drawstring_ptr(one, short(X0 + w + w / 3), short(int(0.6 * T + Y0 + L)), short(std::strlen(one)));
      K = int(K + 0.2 * T);
      DrawProcs.drawstring_ptr(two, short(X0 + w - w / 4), short(T + K + L - Z), short(n2));
    } else {
      DrawProcs.drawstring_ptr(head, short(X0 + w), short(T + Y0 + L - Z), short(std::max(0, headLen - 1)));
    }
    K = K + T + 4;
  } else if (code == kCodePlusCode || code == kCodePIP || (code == kCodeISSN && variation1 == kVarISSNOCR) ||
             code == kCodeITF6NoCheck || HaTex == 1) {
    if (differs) {
      selectFont(fontBelow);
      Z = int(0.2 * T);
    }
    int J = 0;
    bool drawing = true;
    if (!pascalEqual(fontAbove, defFont)) {
      TextSizeGC(short(8 * Q * O), 8);
      J = 330;
      drawing = false;
    } else if (code == kCodePlusCode || code == kCodePIP) {
      TextSizeGC(short(12 * Q * O), 12);
    } else if (code == kCodeITF6NoCheck) {
      TextSizeGC(short(T), 20);
    } else {
      TextSizeGC(short(T), 10);
    }
    J += 3300;
    if (code == kCodePlusCode) J += 17820;
    int G = int(J * gCtexsize);
    for (int k = 0; k < headLen; ++k) {
      // Each character advances by the width its drawing gave, or the
      // common 2310 when it gave none.
      int a = 0;
      if (drawing) {
        if (differs) {
          if (head[k] == '_') head[k] = 'S';
          if (head[k] == '^') head[k] = 'N';
          if (head[k] == '[') head[k] = 'I';
        }
        a = DrawProcs.text_ptr(head + k, short(X0 + L + int(G / M)), short(T + Y0 - Z));
      }
      G = int(G + gCtexsize * (a != 0 ? a : 2310));
    }
    K = K + T + 4;
  } else if (HaTex == 2) {
    // The text above takes the below font for this drawing only.
    int drop = 0;
    if (differs) {
      selectFont(fontBelow);
      Z = int(0.2 * T);
      drop = 2;
    } else {
      selectFont(fontAbove);
    }
    if (customTeSize != 0) {
      TextSizeGC(short(customTeSize * O), customTeSize);
      gCtexsize = gCtexsize / Q;
    } else {
      TextSizeGC(short(10 * Q * O), 10);
    }
    const int w = TextWidth(head, 0, short(headLen));
    const int s = TEjust == -1 ? W - w : TEjust == 0 ? 0 : (W - w) / 2;
    DrawProcs.drawstring_ptr(head, short(X0 + s), short(T + Y0 - Z + drop), short(headLen));
    K = differs ? K + T + 2 : K + T + 4;
  } else if (code == kCodeEAN13 && variation1 == kVarEAN13Halfords) {
    selectFont(gHelvetica);
    TextSizeGC(short(8 * Q * O), 8);
    DrawProcs.drawstring_ptr(head, short(X0 + L + int(int(660 * gCtexsize) / M)), short(T + Y0), short(headLen));
    K = K + T + 4;
  }

  // First row and text on top.
  if (attTop == 1 && code >= 4) {
    const int c = customTeSize != 0 ? std::max(T, int(customTeSize * O)) : T;
    K = int(K + c + 0.2 * T);
    textAboPos = int(K - 2 - T / 2 - 0.2 * T);
  }
  int i = 0;
  if (code == kCodeRoyalMail || code == kCodePostnet) {
    multi_line = code == kCodeRoyalMail ? 3 : 2;
  } else {
    i = QvFullBarRow();
  }
  const int limit = std::min(cu_len, kElementSize);

  // Bar walk.
  int n = 0, A = 0, U = 0;
  while (i < limit) {
    int pos = 0;
    while (i < limit && chNum[i] != 13 && charToWidth(chNum[i]) < 0) pos -= charToWidth(chNum[i++]);
    while (i < limit && chNum[i] != 13) {
      int S = 0;
      while (i < limit && chNum[i] != 13 && charToWidth(chNum[i]) > 0) S += charToWidth(chNum[i++]);
      if (S == 0) break;
      ++n;
      int D;
      if (mode == 0) {
        D = int(CheckDrop(n, T));
        U = CheckTopDrop(n, T);
      } else {
        D = int(CheckDrop(n, T / 10)) * 10;
        U = CheckTopDrop(n, T / 10) * 10;
      }
      if (A == 0 && U > 0 && QvAddOnCode(code)) A = pos;
      if (variation1 >= 255 && QvAddOnCode(code)) U = 0;
      int b = int(S * Q * F - BWidthRed / 10);
      if (b < 0) b = 0;
      const int w = int(0.05 + b / M);
      double p = int(pos * Q * F);
      if (E != 0) p += 10.0 * E * O;
      const int x = int(0.05 + p / M);
      if (code == kCodeRoyalMail || code == kCodePostnet)
        DrawMultiLineBlockPict2(x, w, T, X0, K, D, U, TH, L, P);
      else
        DrawBlockPict2(x, w, T, X0, K, D, U, TH, L, P, O);
      pos += S;
      while (i < limit && chNum[i] != 13 && charToWidth(chNum[i]) < 0) pos -= charToWidth(chNum[i++]);
    }
    // At the carriage return that ends the row.
    if (--multi_line <= 0) break;
    ++i;
  }
  multi_line = 0;

  // Add-on digits.
  const int nominal = wideTextType(code) ? 20 : 10;
  TextSizeGC(short(T), nominal);
  if (differs) Z = -int(0.1 * T);
  if (A > 0 && QvAddOnCode(code)) {
    int G = A + 1320;
    auto yAdd = [&]() {
      return presscode() ? int(K + P - Z - L - line * O + t) : K + U - Z + L;
    };
    for (int k = 0; k < len2 && k < kAddCodeSize && chAddCode[k] != 13 && chAddCode[k] != 0; ++k) {
      DrawProcs.text_ptr(chAddCode + k, short(int(int(G * Q) / M) + X0 + L + extraMargin), short(yAdd()));
      G += 2970;
    }
    if (non_light == 1) {
      static const char mark = '<';
      DrawProcs.text_ptr(&mark, short(int(int((G - 660) * Q) / M) + X0 + L + extraMargin), short(yAdd()));
    }
  }

  // Human-readable line.
  int a = int(2310 * gCtexsize);
  if (human == 1) {
    const bool stringForm = code == kCodeITF || code == kCodeCode128 || code == kCodeCode39 ||
                            code == kCodeGS1128 || code == kCodeCodabar || code == kCodeCode11 ||
                            code == kCodePlessey || code == kCodeCode93 || code == kCodeRoyalMail ||
                            code == kCodeTelepen || (code == kCodeEAN13 && flushBars == 0 && strip_extra == 1);
    const int ts = textPartStart();
    if (stringForm) {
      if (code != kCodeITF) {
        selectFont(gHelvetica);
        SetFractEnable(true);
      }
      if (customTeSize != 0) {
        TextSizeGC(short(customTeSize * O), customTeSize);
        gCtexsize = gCtexsize / Q;
      } else {
        const int nom = stringFormNominal();
        TextSizeGC(short(nom * Q * O), nom);
      }
      char text[256] = {};
      const int tn = stringFormText(text);
      const bool boc = code == kCodeCode128 && (variation1 == kVarCode128BOCLong || variation1 == kVarCode128BOCShort);
      // A text font other than the bar font is set at its own advances, as
      // the EPS writer sets it; the bar font's digits keep their fixed pitch.
      const bool measured = differs && !boc && code > kCodeEAN8 && code != kCodeUPCA && code != kCodeUPCE &&
                            code != kCodeMotherCare;
      if (measured) {
        selectFont(fontBelow);
        TextFace(bol == 1 ? bold : normal);
      }
      const auto advance = [&](char ch) { return measured ? int(CharWidth(ch) * M) : int(2310 * gCtexsize); };
      // A character of a data line set in Helvetica among the bar font's
      // takes the pitch, or its own width where that is wider: how much
      // wider (as the document sets it).
      const bool data = QvLineShowsData();
      const auto wider = [&](char ch) {
        const QvDataGlyph g = data && !measured ? QvDataGlyphOf(static_cast<unsigned char>(ch))
                                                : QvDataGlyph{kLineGlyphNone, 0};
        if (g.how != kLineGlyphHelvetica) return 0;
        selectFont(gHelvetica);
        return std::max(0, int(CharWidth(static_cast<char>(g.shown)) * M) - int(2310 * gCtexsize));
      };
      // A spacer that the documents leave as a gap (ITF's '?' between its
      // digits) is a gap here too: its width, and nothing drawn.
      const auto gap = [&](char ch) { return data ? 0 : QvRunningLineGap(static_cast<unsigned char>(ch), gCtexsize); };
      int gaps = 0, spacers = 0;
      for (int k = 0; k < tn; ++k) {
        const int g = gap(text[k]);
        gaps += g;
        spacers += g != 0;
      }
      int v = 0;
      if (boc) v = 68086;
      else if (measured) for (int k = 0; k < tn; ++k) v += gap(text[k]) ? 0 : advance(text[k]);
      else v = int(float(tn - spacers) * float(gCtexsize) * 2310.0f);
      if (!boc) v += gaps;
      if (!boc && !measured)
        for (int k = 0; k < tn; ++k) v += wider(text[k]);
      const int Wu = mode == 0 ? int(W / 72.0 * 25400) : int(W * 10);
      // The quiet zone is as wide as the bars draw it (F), as in the
      // documents: the line starts under the bars, clear of the left mark.
      int s;
      if (TEjust == -1)
        s = int(Wu - v - (Lq * Q * F + line / 72 * 25400));
      else if (TEjust == 0)
        s = int(Lq * Q * F + line / 72 * 25400);
      else
        s = (Wu - v) / 2;
      a = int(2310 * gCtexsize);
      if (AboveHu == 1) K = int(K + line * O);
      int y;
      if (attTop != 0)
        y = textAboPos - Z + L;
      else
        y = int(K + P - Z - L - line * O - (differs && !boc ? 3 * Q * O : 0));
      if (boc) {
        DrawMS128Text(text, tn, 2, int(s / M) + X0 + L + extraMargin, y, Q * O);
      } else {
        for (int k = 0; k < tn; ++k) {
          if (const int g = gap(text[k])) {
            s += g;
            continue;
          }
          const short h = short(int(s / M) + X0 + extraMargin);
          if (data) dataCharacterOutPict(text + k, h, short(y));
          else DrawProcs.text_ptr(text + k, h, short(y));
          s += measured ? advance(text[k]) : a + wider(text[k]);
        }
      }
    } else {
      if (code == kCodeUPCA && variation1 == kVarUPCAGAP) {
        TextSizeGC(short(8 * Q * O), 8);
        gCtexsize = float(0.825f * float(Siz) / 100.0f);
      } else if (code == kCodeMotherCare || (code == kCodeEAN13 && variation1 == kVarEAN13Peacocks)) {
        TextSizeGC(short(9 * Q * O), 9);
      } else if (code == kCodeITFEthelAustin) {
        TextSizeGC(short(20 * Q * O), 20);
        t = T;
      }
      a = int(2310 * gCtexsize);
      bol = 0;
      int v = 0;
      if (code == kCodeMotherCare || (code == kCodeEAN13 && variation1 == kVarEAN13Peacocks)) v = int(a + 0.45 * a);
      if (textAboveKind()) P = int(P - TH - 0.2 * TH);
      if (differs) Z = int(Z + 0.2 * T);
      int c = 1;
      const bool upca = code == kCodeUPCA && variation1 != kVarUPCAGAP;
      int smallLast = 12;
      if (variation1 == kVarUPCANDC532 || variation1 == kVarUPCANDC442) smallLast = 14;
      if (variation1 == kVarUPCANDC55) smallLast = 13;
      for (int k = ts; k < limit && chNum[k] != 13 && chNum[k] != 0;) {
        const unsigned char b = chNum[k];
        if (isGlyph(b)) {
          int x = int(v / M);
          const bool small = upca && (c == 1 || c == smallLast);
          if (small) {
            TextSizeGC(short(8 * Q * O), 8);
            if (c == 1 || c == 12) {
              const int m = (c == 12 && chAddCode[0] != 0) ? 1 : 3;
              x += int(O * Q * m);
            }
          }
          const int base = int(K + P - Z - L - line * O + t);
          if (upca && c == 1 && variation1 >= kVarUPCANDC532 && variation1 <= kVarUPCANDC55Alt) {
            const char letter = variation1 == kVarUPCANDC55Alt ? '^' : 'N';
            DrawProcs.text_ptr(&letter, short(x + X0 + L + extraMargin + 1), short(int(base - 0.7 * T)));
          }
          bol = QvCotyBoldDigit(c) ? 1 : 0;
          if (b == '<') Z = 0;
          const char ch = char(b);
          const int r = DrawProcs.text_ptr(&ch, short(x + X0 + L + extraMargin),
                                           short(int(K + P - Z - L - line * O + t)));
          if (small) TextSizeGC(short(T), 10);
          ++c;
          v = r != 0 ? int(v + r * gCtexsize) : v + a;
          ++k;
        } else if (charToWidth(b) < 0) {
          while (k < limit && chNum[k] != 0 && charToWidth(chNum[k]) < 0) {
            int w = charToWidth(chNum[k]);
            if (w == -2540 || w == -1016) w /= 2;
            v = int(v - w * gCtexsize);
            ++k;
          }
        } else {
          ++k;
        }
      }
    }
  }

  // Light-margin marks.
  bol = 0;
  const bool peacocks = (code == kCodeITF && (variation1 == kVarITFPeacocks || variation1 == kVarITFPeacocksNew)) ||
                        (code == kCodeEAN8 && variation1 == kVarEAN8Peacocks);
  const bool marks = peacocks || (code > 3 && code != kCodeUPCA && code != kCodeUPCE && code != kCodeMS78 &&
                                  code != kCodeMotherCare && code != kCodePlusCode && non_light == 1);
  if (marks) {
    // The Peacocks marks are drawn in Times; fontBelow is put back afterwards.
    Str255 savedBelow;
    std::memcpy(savedBelow, fontBelow, sizeof(Str255));
    char left = '>', right = '<';
    int drop = Z;
    if (peacocks) {
      std::memset(fontBelow, 0, sizeof(Str255));
      std::memcpy(fontBelow, "\005Times", 6);
      left = 'P';
      right = 'S';
      K = int(K - 0.2 * T);
    } else {
      // The chevrons stand where the documents put them: at their size (20
      // points at 100 % for the wide types, 10 for the others, or the custom
      // size), the right one its advance in from the edge, both on the foot
      // of the symbol whatever the text's font.
      if (customTeSize != 0) {
        TextSizeGC(short(customTeSize * O), customTeSize);
        gCtexsize = gCtexsize / Q;
      } else {
        const int nom = wideTextType(code) ? 20 : 10;
        TextSizeGC(short(nom * Q * O), nom);
      }
      a = int(2310 * gCtexsize);
      drop = 0;
    }
    const int y = int(K + P - drop - L - line * O);
    DrawProcs.text_ptr(&left, short(X0 + L + extraMargin), short(y));
    const int R = mode == 0 ? X0 + W - a / 250 : W - a / 10;
    DrawProcs.text_ptr(&right, short(int(R - (L + extraMargin))), short(y));
    std::memcpy(fontBelow, savedBelow, sizeof(Str255));
  }
  return 0;
}
