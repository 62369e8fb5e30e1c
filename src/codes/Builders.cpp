// The element builders that turn pattern strings into element bytes, the row
// writer that stacks row 0 up to the bar height, and the plain
// human-readable line.
#include <cmath>
#include <cctype>
#include <cstring>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"

namespace {

// Pattern strings are at most a length byte and 255 characters.
constexpr int kPatternLimit = 256;

void put(int c) { QvPutElement(static_cast<unsigned char>(c)); }

void putRun(int byte, int count, int lastByte) {
  for (int i = 1; i < count; ++i) put(byte);
  put(lastByte);
}

// Module codes whose module is 330 µm rather than 1000 µm.
bool smallModules() {
  return code == kCodeMSBel || code == kCodeMSShoe || code == kCodeCode128 || code == kCodeGS1128;
}

}  // namespace

int QvWideRatio() {
  if (ratio == 3 || (ratio == -1 && Siz >= 100)) return 3;
  if (ratio == 5 || (ratio == -1 && Siz >= 75)) return 5;
  if (ratio == 0 || (ratio == -1 && Siz >= 50)) return 0;
  if (ratio == 2 || (ratio == -1 && Siz >= 0)) return 2;
  return -1;
}

bool QvRatioRefused(const char* name) {
  if (QvWideRatio() >= 0) return false;
  QvNoteRefusal("%s: the wide-to-narrow ratio (setting %d) is none of 2.0, 2.2, 2.5 and 3.0, so its wide bars "
                "and spaces cannot be drawn. No code was made.", name, ratio);
  QvReportRefusal();
  return true;
}

int Maker(const unsigned char* pattern) {
  const int column = QvWideRatio();
  for (int i = 1; i < kPatternLimit && pattern[i]; ++i) {
    const bool bar = i % 2 == 1;
    if (pattern[i] == '0') {
      put(bar ? 130 + BW : 128);
    } else if (pattern[i] == '1') {
      switch (column) {
        case 3:
          if (bar) putRun(130, 3, 130 + BW);
          else putRun(128, 3, 128);
          break;
        case 5:
          put(bar ? 140 + BW : 129);
          break;
        case 0:
          if (bar) putRun(130, 2, 130 + BW);
          else putRun(128, 2, 128);
          break;
        case 2:
          put(bar ? 150 + BW : 125);
          break;
        default:
          break;  // no wide element for this ratio
      }
    }
  }
  return 0;
}

int Maker2(const unsigned char* pattern) {
  const bool small = smallModules();
  for (int i = 1; i < kPatternLimit && pattern[i]; ++i) {
    const bool bar = i % 2 == 1;
    const int n = pattern[i] - '0';
    if (n < 1 || n > 4) continue;
    if (small) {
      if (bar) {
        static const int base[5] = {0, 190, 196, 202, 208};
        put(n == 3 && BW == 0 ? 254 : base[n] + BW);
      } else {
        static const char* const spaces[5] = {"", ";", ";;", "=", "?"};
        for (const char* s = spaces[n]; *s; ++s) put(*s);
      }
    } else {
      if (bar) {
        putRun(184, n, 184 + BW);
      } else {
        static const int spaces[5] = {0, '{', '|', '/', 255};
        put(spaces[n]);
      }
    }
  }
  return 0;
}

int Vector(int pitch) {
  // Heights in units of 10 nm, kept in doubles so that no setting overflows.
  const double H = std::trunc(100000.0 * Hei);
  double T = std::trunc(2.0 * pitch * Siz);
  const double S = std::trunc(double(pitch) * Siz);
  const int r = cu_len < kElementSize ? cu_len : kElementSize;

  // The last bar of row 0: walk left over the right quiet zone, then the bar.
  int i = r - 1;
  while (i >= 0 && charToWidth(chNum[i]) < 0) --i;
  if (i < 0) {
    glastbar = 0;
  } else {
    while (i >= 0 && charToWidth(chNum[i]) > 0) --i;
    glastbar = i + 1;
  }

  put(13);
  if (T < H && cu_len == r + 1) {
    do {
      if (cu_len + r + 1 > kElementSize) break;
      std::memmove(chNum + cu_len, chNum, size_t(r) + 1);
      cu_len += r + 1;
      T += S;
    } while (T <= H);
  }
  if (code == kCodeITF6NoCheck && cu_len > 0 && chNum[cu_len - 1] == 13) --cu_len;
  return 0;
}

namespace {

bool sameFont(const unsigned char* a, const unsigned char* b) {
  return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// A character of a code text, or 0 outside it.
char at(const char* text, int i) { return i >= 0 && i < kMainCodeSize ? text[i] : 0; }

// The typed text; in the bar font its parentheses as '>' and '<' and its
// own '<' and '>' as kLineLess and kLineGreater, unless the line is set in
// another font (DataBar's).
void humansCode128(bool barFontParentheses = true) {
  const bool barFontText = barFontParentheses && sameFont(fontBelow, barFont);
  for (int i = 0; i < len11 && i < kMainCodeSize; ++i) {
    unsigned char c = static_cast<unsigned char>(chMainCode2[i]);
    if (barFontText) {
      switch (c) {
        case '(': c = '>'; break;
        case ')': c = '<'; break;
        case '<': c = kLineLess; break;
        case '>': c = kLineGreater; break;
        default: break;
      }
    }
    put(c);
  }
}

void humansMSBel() {
  MS_check2();
  put('=');
  for (int i = 0; i < len11 && i < kMainCodeSize; ++i) put(static_cast<unsigned char>(chMainCode2[i]));
  --len11;
}

void humansMSShoe() {
  const char last = at(chMainCode2, len11 - 1);
  const bool topBottom = variation >= 2;
  char side = '=';
  if (last == '1') side = topBottom ? 'T' : 'L';
  else if (last == '2') side = topBottom ? 'B' : 'R';
  const bool outer = variation == 0 || variation == 2;
  const bool inner = variation == 1 || variation == 3;
  auto bold = [](char c) { put((static_cast<unsigned char>(c) + 126) & 0xFF); };
  if (outer) put(side);
  putRun('=', 3, '=');
  if (inner) put(side);
  putRun('=', 3, '=');
  for (int i = 1; i <= 4; ++i) bold(at(chMainCode2, i));
  put('=');
  put('=');
  for (int i = 5; i <= len11 - 3; ++i) bold(at(chMainCode2, i));
  putRun('=', 3, '=');
  if (inner) put(side);
  putRun('=', 3, '=');
  if (outer) put(side);
}

void humansITF() {
  const char kept = at(chMainCode, len1 - 1);
  if (background != 1) {
    std::memcpy(chMainCode, chMainCode2, kMainCodeSize);
    chMainCode[kMainCodeSize - 1] = 0;
    len1 = int(std::strlen(chMainCode));
    // After the Next and Accessorize 10 variants the kept place holds the
    // text's end, not a digit: nothing is added then.
    if (nCheck == 0 && kept != 0 && len1 < kMainCodeSize - 1) {
      chMainCode[len1++] = kept;
      chMainCode[len1] = 0;
    }
  }
  int d = len1 - 1;
  if (variation1 == kVarITFSpace || variation1 == kVarITFCheck) --d;
  if (variation1 == 1) put(129);
  if (len22 >= 2) put((static_cast<unsigned char>(chAddCode2[1]) + 196) & 0xFF);
  for (int i = 0; i <= d; ++i) {
    put(static_cast<unsigned char>(at(chMainCode, i)));
    const bool group = i == 2 || i == 7 || i == 12;
    if (variation1 == kVarITFIKEA) {
      if (i == 2 || i == 5) put('-');
      continue;
    }
    if (code != kCodeITFEthelAustin && i != d && variation1 != kVarITFSpace && variation1 != kVarITF3551 &&
        variation1 != kVarITF12551)
      put('?');
    if (chSpace == 1 && variation1 != kVarITF12551 && group) {
      put('?');
      put('?');
    }
    if (variation1 == kVarITF12551 && (i == 0 || group)) put('?');
  }
  if (variation1 == kVarITFSpace) {
    put(' ');
    put(static_cast<unsigned char>(at(chMainCode, d + 1)));
  }
  if (len22 >= 2) put((static_cast<unsigned char>(chAddCode2[2]) + 196) & 0xFF);
}

void humansDataBar() {
  if (len1 > 13) {
    len1 = 13;
    chMainCode[13] = 0;
  }
  calcheck();
  // Whatever the text font: the line is never set in the bar font
  // (QvDataBarTextFont).
  for (const char* s = "(01)"; *s; ++s) put(*s);
  for (int i = 0; i < len1 && i < 14; ++i) put(static_cast<unsigned char>(chMainCode[i]));
}

void humansPlain() {
  const bool starred = code == kCodeCode39 && (variation1 == kVarCode39SS || variation1 == kVarCode39DutchPharma ||
                                               variation1 == kVarCode39PortugesePharma);
  if (starred) put('*');
  const int n = code == kCodeRoyalMail && variation1 == kVarKIX ? len1 : len1 - 1;
  for (int i = 0; i <= n && i < kMainCodeSize; ++i) {
    put(static_cast<unsigned char>(chMainCode[i]));
    if (code == kCodeMSI && variation1 == kVarMSIBelgian && i == 3) put('-');
    if (code == kCodePlessey && variation1 == 1 && (i == 2 || i == 5)) put(' ');
  }
  // The Dutch code also shows its mod 43 character, kept behind the text.
  if (code == kCodeCode39 && variation1 == kVarCode39DutchPharma && at(chMainCode, len1) != 0)
    put(static_cast<unsigned char>(at(chMainCode, len1)));
  if (starred) put('*');
}

}  // namespace

const unsigned char* QvDataBarTextFont(const unsigned char* font) {
  // The bar font by its name in any case ("QUOrvel" is its old spelling).
  bool bar = font[0] == barFont[0];
  for (int i = 1; bar && i <= font[0]; ++i) bar = std::tolower(font[i]) == std::tolower(barFont[i]);
  return bar ? gHelvetica : font;
}

int Humans1() {
  switch (code) {
    case kCodeCode128:
    case kCodeGS1128:
      humansCode128();
      break;
    case kCodeMSBel:
      humansMSBel();
      break;
    case kCodeMSShoe:
      humansMSShoe();
      break;
    case kCodeITF:
    case kCodeITFEthelAustin:
      humansITF();
      break;
    case kCodeDataBar:
      // Expanded shows the data it carries as typed; the others their GTIN.
      if (variation1 >= kVarDataBarExpanded) humansCode128(false);
      else humansDataBar();
      break;
    default:
      humansPlain();
      break;
  }
  return 0;
}
