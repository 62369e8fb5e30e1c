// The human-readable part of EAN-13, EAN-8, UPC-A, UPC-E, ISBN, ISSN and
// ISMN: long guard bars in the last bar row, the band rows that let chosen
// bars run down beside the digits, and the text row with each digit under
// its bars.
#include <cstring>
#include <initializer_list>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/EANFamily.h"

namespace {

void put(int c) { QvPutElement(static_cast<unsigned char>(c)); }

void putSpaces(int n) {
  for (int i = 0; i < n; ++i) put(';');
}

char mainAt(int i) { return i >= 0 && i < kMainCodeSize ? chMainCode[i] : 0; }

int number(const char*& p) {
  int n = 0;
  while (*p >= '0' && *p <= '9') n = 10 * n + (*p++ - '0');
  return n;
}

// Writes a text row from a layout, tokens separated by blanks:
//   7 or 1-6  characters of chMainCode (check digit included)
//   b1-4      the same as bold digit glyphs (digit + 126)
//   ;5  ;     that many one-module spacers, one
//   S         a blank one character wide
//   <         the right light-margin mark when non_light is 1
//   L  R      the light-margin marks '>' and '<' when non_light is 1, else S
//   'c        the byte c           #96  the byte 96
//   a0        character 0 of chAddCode (a blank S when there is none)
void layout(const char* p) {
  while (*p) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    const char c = *p;
    if (c == ';') {
      ++p;
      const bool counted = *p >= '0' && *p <= '9';
      putSpaces(counted ? number(p) : 1);
    } else if (c == 'S') {
      ++p;
      SpaceChar();
    } else if (c == '<') {
      ++p;
      if (non_light == 1) put('<');
    } else if (c == 'L' || c == 'R') {
      ++p;
      if (non_light == 1) put(c == 'L' ? '>' : '<');
      else SpaceChar();
    } else if (c == '\'') {
      put(static_cast<unsigned char>(p[1]));
      p += p[1] ? 2 : 1;
    } else if (c == '#') {
      ++p;
      put(number(p));
    } else if (c == 'a') {
      ++p;
      const int i = number(p);
      // An empty add-on field writes a blank mark, never a zero byte.
      const char mark = i < kAddCodeSize && i < int(strnlen(chAddCode, kAddCodeSize)) ? chAddCode[i] : 0;
      if (mark) put(static_cast<unsigned char>(mark));
      else SpaceChar();
    } else {
      const bool bold = c == 'b';
      if (bold) ++p;
      const int from = number(p);
      int to = from;
      if (*p == '-') {
        ++p;
        to = number(p);
      }
      for (int i = from; i <= to; ++i) {
        const unsigned char d = static_cast<unsigned char>(mainAt(i));
        if (d) put(bold ? (d + 126) & 0xFF : d);
      }
      if (p[0] && p[0] != ' ' && !(p[0] >= '0' && p[0] <= '9')) ++p;  // never stall on a stray byte
    }
  }
}

// Start of the last row: the element string ends with that row's carriage return.
int lastRowStart() {
  for (int i = cu_len - 2; i >= 0; --i)
    if (chNum[i] == 13) return i + 1;
  return 0;
}

// Rewrites guard bars of the row at row (offsets into it) as long bars.
void lengthen(int row, std::initializer_list<int> offsets) {
  for (int offset : offsets) {
    const int i = row + offset;
    if (i >= 0 && i < cu_len && chNum[i] == QvEanBar(190)) chNum[i] = static_cast<unsigned char>(238 + BW);
  }
}

// Band row tail with an add-on: its quiet zone, then the add-on bars of the
// row above (without their closing quiet zone), so that they run through.
void bandAddOn(int lastBarRow) {
  const int addOn = QvAddOnDigits();
  if (!addOn) return;
  put('?');
  put('=');
  putSpaces(QvEanMainRowBytes() - kEan13RowBytes);
  const int start = lastBarRow + QvEanMainRowBytes();
  QvEanCopy(start, start + (addOn == 2 ? 14 : 32));
}

bool ean13Type() { return code == kCodeEAN13; }

}  // namespace

int SpaceChar() {
  put('?');
  put(':');
  put(';');
  return 0;
}

int Humans2() {
  const int row = lastRowStart();
  const bool addOn = QvAddOnDigits() != 0;
  const bool peacocks = (ean13Type() && variation1 == kVarEAN13Peacocks) || code == kCodeMotherCare;
  if (addOn) {
    lengthen(row, {6, 8, 34, 36, 62, 64});
  } else if (flushBars == 1) {
    lengthen(row, {6, 8, 62, 64});
    if (!peacocks) lengthen(row, {34, 36});
  }
  if (addOn) layout(ean13Type() ? "0 ;7 1-6 ;5 7-12 ;3 '? '= '? '=" : "0 ;8 1-6 ;4 7-12 ;3 '? '= '? '=");
  else if (peacocks) layout(";7 0-5 ;5 6-12 ;3");
  else if (ean13Type() && variation1 == kVarEAN13Debenhams) layout("3 ;5 4-7 ;5 8-10 ;5 11-12");
  else if (strip_extra == 0) layout(ean13Type() ? "0 ;7 1-6 ;5 7-12 ;3 <" : "0 ;8 1-6 ;4 7-12 ;3 <");
  else layout("0-12 <");
  return 0;
}

int Humans222() {
  const int row = lastRowStart();
  const bool addOn = QvAddOnDigits() != 0;
  if (addOn) nu = 0;
  if (addOn && flushBars == 1) lengthen(row, {34, 36});
  // Band row: only the outer guards keep their bars. Without an add-on and
  // with flushBars they are the long bars that reach into the text.
  int guard = ';';
  if (flushBars == 1) guard = addOn ? QvEanBar(190) : 238 + BW;
  SpaceChar();
  putSpaces(4);
  put(guard);
  put(';');
  put(guard);
  for (int p = 1; p <= 6; ++p) EaSpace(p);
  putSpaces(5);
  for (int p = 7; p <= 12; ++p) spacesetC(p);
  put(guard);
  put(';');
  put(guard);
  bandAddOn(row);
  put(13);

  if (addOn) layout("0 ;8 1-6 ;4 7-12 ;3 '? '=");
  else if (strip_extra == 0) layout("S ;4 0 ;6 1-6 ;5 7-12 ;3 <");
  else if (strip_extra == 2) layout("S ;4 0-6 ; 7-12 <");
  else layout("S ;4 0-2 ; 3-4 ; 5-6 ; 7 ; 8-9 ; 10-11 ; 12 <");
  return 0;
}

int Humans3() {
  const int row = lastRowStart();
  const bool ms = code == kCodeMS78;
  const int v = variation1;
  // Left quiet zone bytes: 2, 5 for M&S, 3 for Wickes.
  const int q = ms ? 5 : v == kVarEAN8Wickes ? 3 : 2;
  if (flushBars == 1) {
    lengthen(row, {q, q + 2, q + 40, q + 42});
    const bool centre = v == kVarEAN8Standard || v == kVarEAN8Woolworth || v == kVarEAN8ASDA || v == kVarEAN8WPC ||
                        v == kVarEAN8JAN || v == kVarEAN8Peacocks;
    if (!ms && centre) lengthen(row, {q + 20, q + 22});
  }
  if (ms) {
    switch (v) {
      case kVarMS7B: layout("'M ;6 b1-4 ;5 b5-7 ;10 'S"); break;
      case kVarMS7C: layout("; #39 ;8 b1-4 ;5 b5-7 ;8 '&"); break;
      case kVarMS7BAlt: layout("#96 ;8 b1-4 ;5 b5-7 ;10 '_"); break;
      case kVarMS8A: layout("#96 ;7 0-3 ;4 4-7 ;6 '_"); break;
      case kVarMS8B: layout("'M ;5 b0-3 ;4 b4-7 ;4 'S"); break;
      case kVarMS8C: layout("; #39 ;6 b0-3 ;4 b4-7 ;4 '&"); break;
      default: layout("#96 ;8 1-4 ;5 5-7 ;11 '_"); break;  // kVarMS7A
    }
    return 0;
  }
  switch (v) {
    case kVarEAN8WHS6: layout("L ;3 S ;3 2-7 ;3 R"); break;
    case kVarEAN8Wickes: layout("'W ;3 S '= ; 1-3 ;5 4-6 ;3 S ;2 'W"); break;
    case kVarEAN8Woolworth: layout("'W ;3 0-3 ;4 4-7 ;3 'W"); break;
    case kVarEAN8ASDA: layout("a0 ;3 0-3 ;4 4-7 ;3 a1"); break;
    case kVarEAN8WPC:
    case kVarEAN8JAN:
    case kVarEAN8Peacocks: layout("L ;3 0-3 ;5 4-7 ;3 R"); break;
    case kVarEAN8Primark7: layout("L ;9 0-6 ;3 R"); break;
    default: layout("L ;4 0-3 ;4 4-7 ;3 R"); break;  // kVarEAN8Standard
  }
  return 0;
}

int Humans22() {
  const int row = lastRowStart();
  const bool addOn = QvAddOnDigits() != 0;
  if (addOn) nu = 0;
  if (flushBars == 1) lengthen(row, {34, 36});
  // Band row: the guards and the number-system and check characters keep
  // their bars; every other character is a blank of its width.
  SpaceChar();
  putSpaces(4);
  put(QvEanBar(190));
  put(';');
  put(QvEanBar(190));
  setA(1);
  for (int p = 2; p <= 6; ++p) spacesetA(p);
  putSpaces(5);
  for (int p = 7; p <= 11; ++p) spacesetC(p);
  setC(12);
  put(QvEanBar(190));
  put(';');
  put(QvEanBar(190));
  bandAddOn(row);
  put(13);

  const char* standard = "1 ;8 S 2-6 ;4 7-11 S ;3 12";
  if (addOn) layout(standard);
  else if (variation1 == kVarUPCAGAP) layout("1 ;8 S S ;2 2-6 ;4 S 7-11 S ;4 S ;3 12");
  else if (variation1 == kVarUPCANDC532) layout("1 ;5 S 2-6 '- 7-9 '- 10-11 S 12");
  else if (variation1 == kVarUPCANDC442) layout("1 ;5 S 2-5 '- 6-9 '- 10-11 S 12");
  else if (variation1 == kVarUPCANDC55) layout("1 ;6 S 2-6 '- 7-11 S ;3 12");
  else layout(standard);
  return 0;
}

int Humans4() {
  const int row = lastRowStart();
  if (flushBars == 1 && QvAddOnDigits() != 5) lengthen(row, {2, 4, 30, 32, 34});
  layout("0 ;4 1-6 ;6 7");
  return 0;
}
