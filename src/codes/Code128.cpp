// Code 128 and GS1-128: escapes and GS1 fields, the automatic choice of code
// sets, the conversion of typed markers into symbol characters, the
// modulo-103 check character and the symbol's elements.
#include <cstdio>
#include <cstring>

#include "state/Shared.h"
#include "codes/Code128.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"

namespace {

// Module widths of the symbol values 0 to 105, bar first; 106 is the stop.
const char kModules[107][8] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};

bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// A bounded working text of symbol bytes.
struct Work {
  unsigned char b[kCode128Work];
  int n = 0;
  bool overflow = false;
  void put(unsigned char c) {
    if (n < kCode128Work) b[n++] = c;
    else overflow = true;
  }
};

void clampLengths() {
  if (len1 < 0 || len1 >= kMainCodeSize) len1 = int(strnlen(chMainCode, kMainCodeSize - 1));
  if (len11 < 0 || len11 >= kMainCodeSize) len11 = int(strnlen(chMainCode2, kMainCodeSize - 1));
  chMainCode[kMainCodeSize - 1] = 0;
  chMainCode2[kMainCodeSize - 1] = 0;
}

// Bytes the set selection and the check character can carry: set B
// characters, HT, LF and CR, the symbol bytes of the function characters,
// the typed markers and the alternative function bytes.
bool encodable(unsigned char b) {
  if (b >= 32 && b <= kSymStop) return true;
  switch (b) {
    case 9:
    case 10:
    case 13:
    case kMarkCodeA:
    case kMarkCodeC:
    case kMarkCodeB:
    case kMarkFNC1:
    case kMarkFNC2:
    case kMarkFNC3:
    case kMarkFNC4:
    case 0xDA:
    case 0xDB:
    case 0xDC:
    case 0xDD:
    case 0xEA:
    case 235:
      return true;
    default:
      return false;
  }
}

// The alternative bytes of the function characters as symbol bytes; any
// other byte unchanged.
unsigned char alternativeFunction(unsigned char b) {
  switch (b) {
    case 0xDA: return kSymFNC1;
    case 0xDB: return kSymFNC2;
    case 0xDC: return kSymFNC3;
    case 0xDD: return kSymCodeA;
    case 0xEA: return kSymShift;
    default: return b;
  }
}

// The alternative bytes and the set markers as symbol bytes.
unsigned char alternative(unsigned char b) {
  switch (b) {
    case kMarkCodeA: return kSymCodeA;
    case kMarkCodeC: return kSymCodeC;
    case kMarkCodeB: return kSymCodeB;
    default: return alternativeFunction(b);
  }
}

bool fixedSet() {
  return code == kCodeCode128 &&
         (variation1 == kVarCode128BOCLong || variation1 == kVarCode128A || variation1 == kVarCode128B);
}

// The index of the first byte at or after i that is not a digit (or len1).
int getDigits(int i) {
  while (i < len1 && isDigit(static_cast<unsigned char>(chMainCode[i]))) ++i;
  return i;
}

void putRange(Work& w, int from, int to) {
  for (int i = from; i < to; ++i) w.put(static_cast<unsigned char>(chMainCode[i]));
}

// Automatic code sets: set C for runs of four or more digits, set B
// otherwise. chMainCode holds the provisional start byte (and FNC1 for GS1-128).
void compress128(Work& w) {
  const bool gs1 = code == kCodeGS1128;
  int p = gs1 ? 2 : 1;
  const int lead = p < len1 && isDigit(static_cast<unsigned char>(chMainCode[p])) ? getDigits(p) - p : 0;
  w.put(lead >= 4 ? kSymStartC : kSymStartB);
  if (gs1) w.put(kSymFNC1);
  if (lead >= 4) {
    const int end = p + lead;
    if (lead % 2 == 0) {
      putRange(w, p, end);
      if (end < len1) w.put(kMarkCodeB);
    } else {
      putRange(w, p, end - 1);
      w.put(kMarkCodeB);
      w.put(static_cast<unsigned char>(chMainCode[end - 1]));
    }
    p = end;
  }
  while (p < len1) {
    if (!isDigit(static_cast<unsigned char>(chMainCode[p]))) {
      int e = p;
      while (e < len1 && !isDigit(static_cast<unsigned char>(chMainCode[e]))) ++e;
      putRange(w, p, e);
      p = e;
      continue;
    }
    const int e = getDigits(p);
    if (e - p >= 4) {
      if ((e - p) % 2 == 1) w.put(static_cast<unsigned char>(chMainCode[p++]));
      w.put(kMarkCodeC);
      putRange(w, p, e);
      if (e < len1) w.put(kMarkCodeB);
    } else {
      putRange(w, p, e);
    }
    p = e;
  }
}

// Turns the set and function markers, HT, LF and CR and the digit pairs of
// set C into symbol bytes. Returns 1 (with the reason noted) for what set C
// cannot carry.
int preprocess(const Work& in, Work& out) {
  if (in.overflow) {
    QvNoteRefusal("%s", kCode128TooLong);
    return 1;
  }
  char set = 0;
  auto refuseInSetC = [] {
    QvNoteRefusal(
        "Code 128: after a change to code set C only pairs of digits may follow (or FNC1, or a change of "
        "code set).");
    return 1;
  };
  for (int i = 0; i < in.n; ++i) {
    const unsigned char b = alternativeFunction(in.b[i]);
    switch (b) {
      case kSymStartA:
      case kSymStartB:
      case kSymStartC:
        set = char('A' + (b - kSymStartA));
        out.put(b);
        break;
      case kMarkCodeA:
      case kMarkCodeB:
      case kMarkCodeC: {
        const char target = b == kMarkCodeA ? 'A' : b == kMarkCodeB ? 'B' : 'C';
        if (set != target) out.put(target == 'A' ? kSymCodeA : target == 'B' ? kSymCodeB : kSymCodeC);
        set = target;
        break;
      }
      case kMarkFNC1:
      case kSymFNC1:
        out.put(kSymFNC1);
        break;
      case kMarkFNC2:
      case kSymFNC2:
      case kMarkFNC3:
      case kSymFNC3:
        if (set == 'C') return refuseInSetC();
        out.put(b == kMarkFNC2 || b == kSymFNC2 ? kSymFNC2 : kSymFNC3);
        break;
      case kSymShift:
        if (set == 'C') return refuseInSetC();
        out.put(b);
        break;
      case kMarkFNC4:
      case kSymCodeA:
        // FNC4 is value 101 in set A and value 100 in set B.
        if (set == 'C') return refuseInSetC();
        out.put(set == 'A' ? kSymCodeA : kSymCodeB);
        break;
      case 9:
      case 10:
      case 13:
        if (set == 'A') {
          out.put(static_cast<unsigned char>(b + 96));
        } else {
          out.put(kSymCodeA);
          out.put(static_cast<unsigned char>(b + 96));
          out.put(set == 'C' ? kSymCodeC : kSymCodeB);
        }
        break;
      default:
        if (set == 'C') {
          if (!isDigit(b) || i + 1 >= in.n || !isDigit(in.b[i + 1])) return refuseInSetC();
          out.put(Code128Pair(b, in.b[i + 1]));
          ++i;
        } else {
          out.put(b);
        }
        break;
    }
    if (out.overflow) break;
  }
  if (out.overflow) {
    QvNoteRefusal("%s", kCode128TooLong);
    return 1;
  }
  return 0;
}

// Puts text into chMainCode and len1 (bounded).
void setMain(const char* text, int n) {
  if (n > kMainCodeSize - 1) n = kMainCodeSize - 1;
  std::memmove(chMainCode, text, size_t(n));
  chMainCode[n] = 0;
  len1 = n;
}

void removeBlanks() {
  int w = 0;
  for (int i = 0; i < len1; ++i)
    if (chMainCode[i] != ' ') chMainCode[w++] = chMainCode[i];
  chMainCode[w] = 0;
  len1 = w;
}

// EAN-14, SCC-14 and SSCC-18: the digits become (01) or (00), the number and
// its check digit.
int gs1Number(const char* ai, int digits, const char* name) {
  bool ok = len1 == digits || len1 == digits - 1;
  for (int i = 0; i < len1 && ok; ++i) ok = isDigit(static_cast<unsigned char>(chMainCode[i]));
  if (!ok) {
    QvNoteRefusal("%s needs %d digits (the check digit is added).", name, digits);
    return 1;
  }
  Len();
  calcheck();
  char text[32];
  std::snprintf(text, sizeof text, "(%s)%.*s", ai, digits + 1, chMainCode);
  setMain(text, int(std::strlen(text)));
  std::memcpy(chMainCode2, chMainCode, size_t(len1) + 1);
  std::memcpy(chMainCode3, chMainCode, size_t(len1) + 1);
  len11 = len1;
  return 0;
}

}  // namespace

const char* QvCode128Modules(int value) { return value >= 0 && value < 107 ? kModules[value] : nullptr; }

const char kCode128TooLong[] =
    "The data is too long for Code 128: at most 254 symbol characters, counting the start character and "
    "the changes of code set.";

const unsigned char kCode128Stop[] = {7, '2', '3', '3', '1', '1', '1', '2', 0};

int Code128Value(unsigned char b) {
  if (b == 9) return 73;
  if (b == 10) return 74;
  if (b == 13) return 77;
  if (b == 235) return 95;
  if (b >= 32 && b <= kSymStop) return b - 32;
  return -1;
}

unsigned char Code128Pair(unsigned char first, unsigned char second) {
  return static_cast<unsigned char>((first - '0') * 10 + (second - '0') + 32);
}

void pullUp(int index) {
  if (index < 0 || index >= len1 || len1 >= kMainCodeSize) return;
  std::memmove(chMainCode + index, chMainCode + index + 1, size_t(len1 - index));
  --len1;
}

void pullOut(int index) {
  if (index < 0 || index >= len1 || len1 + 1 >= kMainCodeSize) return;
  std::memmove(chMainCode + index + 2, chMainCode + index + 1, size_t(len1 - index));
  ++len1;
}

void C_chars2(int index) {
  if (index < 0 || index + 1 >= len1 || len1 >= kMainCodeSize) return;
  chMainCode[index] = static_cast<char>(Code128Pair(chMainCode[index], chMainCode[index + 1]));
  pullUp(index + 1);
}

int C128(int index) {
  if (index < 0 || index >= kMainCodeSize) return 0;
  const int v = Code128Value(static_cast<unsigned char>(chMainCode[index]));
  if (v < 0) return 0;
  unsigned char pattern[10];
  const size_t n = std::strlen(kModules[v]);
  pattern[0] = static_cast<unsigned char>(n);
  std::memcpy(pattern + 1, kModules[v], n + 1);
  Maker2(pattern);
  return 0;
}

int OTE() {
  if (len1 < 0) len1 = 0;
  if (len1 >= kMainCodeSize - 1) return 0;  // no room for the check character
  long sum = 0;
  for (int i = 0; i < len1; ++i) {
    const unsigned char b = alternative(static_cast<unsigned char>(chMainCode[i]));
    chMainCode[i] = static_cast<char>(b);
    const int v = Code128Value(b);
    if (v > 0) sum += long(v) * (i == 0 ? 1 : i);
  }
  chMainCode[len1++] = static_cast<char>(sum % 103 + 32);
  chMainCode[len1] = 0;
  return 0;
}

int Proc128() {
  clampLengths();
  len1 = int(std::strlen(chMainCode));
  if (!(code == kCodeCode128 && variation1 == kVarCode128SICI)) {
    // The human-readable copy shows the printable characters only: a carriage
    // return from an escape would end the line before it began, and markers
    // and function characters have nothing to show.
    int n = 0;
    for (int i = 0; i < len1; ++i) {
      const unsigned char c = static_cast<unsigned char>(chMainCode[i]);
      if (c >= 32 && c < 127) chMainCode2[n++] = static_cast<char>(c);
    }
    chMainCode2[n] = 0;
    len11 = n;
  }
  const bool gs1 = code == kCodeGS1128;
  if (len1 + 2 >= kMainCodeSize) {
    QvNoteRefusal("%s", kCode128TooLong);
    return 1;
  }
  // The start byte in front; the set selection decides it unless the variant fixes it.
  std::memmove(chMainCode + 1, chMainCode, size_t(len1) + 1);
  ++len1;
  chMainCode[0] = static_cast<char>(code == kCodeCode128 && variation1 == kVarCode128A ? kSymStartA : kSymStartB);
  if (gs1) {
    if (static_cast<unsigned char>(chMainCode[1]) != kSymFNC1) {
      pullOut(0);
      chMainCode[1] = static_cast<char>(kSymFNC1);
    }
    const char separator[2] = {static_cast<char>(kMarkFNC1), 0};
    if (EAN_APP_ID_FILTER(2, separator)) return 1;
  }
  Work selected;
  if (fixedSet()) putRange(selected, 0, len1);
  else compress128(selected);
  Work symbols;
  if (preprocess(selected, symbols)) return 1;
  setMain(reinterpret_cast<const char*>(symbols.b), symbols.n);
  return 0;
}

int OneTwoEight() {
  clampLengths();
  // Only the GS1 field pass of this call may leave a display text here.
  chMainCode4[0] = 0;
  char typed[kMainCodeSize], typed2[kMainCodeSize];
  std::memcpy(typed, chMainCode, sizeof typed);
  std::memcpy(typed2, chMainCode2, sizeof typed2);
  const int typedLen = len1, typedLen2 = len11;
  auto refuse = [&] {
    std::memcpy(chMainCode, typed, sizeof typed);
    std::memcpy(chMainCode2, typed2, sizeof typed2);
    len1 = typedLen;
    len11 = typedLen2;
    cu_len = 0;
    QvReportRefusal();
    return 1;
  };

  // The bytes of the symbol characters (128 to 138) are letters when typed
  // (Ä Å Ç É Ñ Ö Ü á à â ä): they would become starts, stops or function
  // characters in the middle of the symbol. So are the alternative bytes of
  // the function characters and of value 95 (⁄ € ‹ › Í Î): a reader would
  // read a function character or DEL, not the letter shown. Escapes make
  // them on purpose.
  for (int i = 0; i < len1; ++i) {
    const unsigned char b = static_cast<unsigned char>(chMainCode[i]);
    if ((b >= kSymFNC3 && b <= kSymStop) || alternativeFunction(b) != b || b == 235) {
      QvNoteRefusal("Code 128 cannot encode the character %c.", b);
      return refuse();
    }
  }
  SeeFancyChars(chMainCode);
  for (int i = 0; i < len1; ++i) {
    const unsigned char b = static_cast<unsigned char>(chMainCode[i]);
    if (!encodable(b)) {
      if (b >= 32) QvNoteRefusal("Code 128 cannot encode the character %c.", b);
      else QvNoteRefusal("Code 128 cannot encode the control character %d.", b);
      return refuse();
    }
  }

  const bool gs1 = code == kCodeGS1128;
  const int v = variation1;
  char saved[kCode128Work + 1] = "";
  if (gs1 && v != kVarGS1128EAN14 && v != kVarGS1128SSCC14 && v != kVarGS1128SSCC18) {
    if (len1 > kCode128Work) {
      QvNoteRefusal("%s", kCode128TooLong);
      return refuse();
    }
    std::memcpy(saved, chMainCode, size_t(len1) + 1);
    removeBlanks();
  }
  if (gs1 && (v == kVarGS1128EAN14 || v == kVarGS1128SSCC14 || v == kVarGS1128SSCC18)) {
    removeBlanks();
    const bool sscc18 = v == kVarGS1128SSCC18;
    if (gs1Number(sscc18 ? "00" : "01", sscc18 ? 17 : 13,
                  sscc18 ? "SSCC 18" : v == kVarGS1128SSCC14 ? "SSCC 14" : "EAN 14"))
      return refuse();
  }
  if (gs1 && v == kVarGS1128Coupon && (len1 == 12 || len1 == 16)) {
    std::memcpy(chHeadCode, chMainCode + 7, 5);
    chHeadCode[5] = 0;
    len3 = 5;
  }
  if (code == kCodeCode128 && v == kVarCode128SICI) {
    SICICheck();
    if (MakeSISAC()) return refuse();
  }
  if (code == kCodeCode128 && v == kVarCode128APEX && APEXCheck()) return refuse();

  if (Proc128()) return refuse();
  if (!(code == kCodeCode128 && v == kVarCode128NC)) OTE();

  cu_len = 0;
  for (int i = 0; i < 7; ++i) QvPutElement(59);
  for (int i = 0; i < len1; ++i) C128(i);
  Maker2(kCode128Stop);
  for (int i = 0; i < 7; ++i) QvPutElement(59);
  Vector(kPitch20);

  if (gs1 && v != kVarGS1128EAN14 && v != kVarGS1128SSCC14 && v != kVarGS1128SSCC18) {
    // The display text: as typed, or with the completed check digits.
    if (v != kVarGS1128Coupon && chMainCode4[0] != 0) {
      std::strncpy(saved, chMainCode2, kCode128Work);
      saved[kCode128Work] = 0;
    }
    setMain(saved, int(std::strlen(saved)));
    std::memcpy(chMainCode2, chMainCode, size_t(len1) + 1);
    len11 = len1;
  }
  if (human == 1) Humans1();
  return 0;
}
