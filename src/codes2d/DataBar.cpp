// GS1 DataBar entry (mainRSS14A) and the row machinery of the family:
// character widths, the row writer and the separator rows.
#include "codes2d/DataBar.h"

#include "codes2d/Composite.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codes/Codes.h"
#include "codes/Encoders.h"
#include "state/Shared.h"
#include "toolbox/Fonts.h"

namespace {

constexpr unsigned char kLight = ';';
constexpr unsigned char kDark = 190;

// One buffer serves all calls to getRSSwidths, so a caller that needs two sets of widths has to
// copy the first before asking for the second.
int widthsResult[14];

}  // namespace

int combins(int n, int r) {
  // Arguments out of range count as no combinations. getRSSwidths relies on this when too few
  // modules are left for the remaining elements.
  if (n < 0 || r < 0 || r > n) return 0;
  int minDenom, maxDenom;
  if (n - r > r) {
    minDenom = r;
    maxDenom = n - r;
  } else {
    minDenom = n - r;
    maxDenom = r;
  }
  long long val = 1;
  int j = 1;
  for (int i = n; i > maxDenom; --i) {
    // Multiplying and dividing by turns keeps the value small and each division exact, since after
    // step j it is the number of ways to choose j from n. For 5 over 2 it goes 5 / 1 = 5, then 20
    // / 2 = 10.
    val *= i;
    if (j <= minDenom) {
      val /= j;
      ++j;
    }
  }
  for (; j <= minDenom; ++j) val /= j;
  return int(val);
}

const int* getRSSwidths(int value, int modules, int elements, int maxWidth, int noNarrow) {
  // The upper limit is the size of widthsResult. With a single element the search is skipped and
  // that element gets all the modules.
  if (elements < 1) elements = 1;
  if (elements > 14) elements = 14;
  int narrowMask = 0;
  int bar = 0;
  // Each element tries widths from 1 up and takes from value the number of arrangements that start
  // with that width, until value turns negative. With 4 modules, 2 elements, maxWidth 3 and
  // noNarrow 1, the values 0, 1 and 2 give the widths 1 3, 2 2 and 3 1.
  for (; bar < elements - 1; ++bar) {
    int width = 1;
    int subVal = 0;
    // A bit stays set for each element one module wide. The loop step clears this element's bit as
    // soon as its width grows past 1, so a mask of 0 means that no narrow element has been chosen
    // so far.
    narrowMask |= 1 << bar;
    for (;; ++width, narrowMask &= ~(1 << bar)) {
      const int left = elements - bar - 1;  // elements after this one
      // This counts the ways to divide the remaining modules among the later elements with at
      // least one module each, before the two restrictions below.
      subVal = combins(modules - width - 1, elements - bar - 2);
      // With no narrow element so far, arrangements whose later elements are all two modules or
      // wider do not count and are taken off. They exist only when twice as many modules as
      // elements are left.
      if (!noNarrow && !narrowMask && modules - width - left >= left)
        subVal -= combins(modules - width - (elements - bar), elements - bar - 2);
      if (left > 1) {
        int lessVal = 0;
        // This counts arrangements in which one particular later element has width mxw, for each
        // width above the limit, starting from the largest that leaves the others a module each.
        for (int mxw = modules - width - (elements - bar - 2); mxw > maxWidth; --mxw)
          lessVal += combins(modules - width - mxw - 1, elements - bar - 3);
        // Any of the later elements may be the one that is too wide, hence the factor.
        subVal -= lessVal * left;
      } else if (modules - width > maxWidth) {
        // With one element left there is a single arrangement, and it drops out if that element
        // would be too wide.
        --subVal;
      }
      value -= subVal;
      // The last width that leaves every later element a module ends the
      // search whatever the value, so a value out of range cannot run on.
      if (value < 0 || modules - width <= left) break;
    }
    // The last subtraction went too far and is undone, which leaves value as the index among the
    // arrangements that start with the chosen width.
    value += subVal;
    modules -= width;
    widthsResult[bar] = width;
  }
  // The last element has no choice and takes the modules that remain.
  widthsResult[bar] = modules;
  return widthsResult;
}

void QvDataBarRefuse(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The text is noted before the report shows it. The function returns normally afterwards, so the
  // caller has to stop encoding itself.
  QvNoteRefusalV(format, args);
  va_end(args);
  QvReportRefusal();
  errFlag = 1;
}

std::string DataBarRowModules(const RowPattern& row, std::string* finder) {
  std::string m(size_t(row.leftPadding > 0 ? row.leftPadding : 0), '0');
  if (finder) finder->assign(m.size(), '0');
  const int n = row.elementCount;
  bool dark = !row.lightFirst;
  // A reversed row starts with its last element. With an even count that one has the opposite
  // colour of the first, with an odd count the same.
  if (row.reversed && n % 2 == 0) dark = !dark;
  // Both strings grow together, so an index into one names the same module in the other;
  // cnvSeparator depends on this.
  auto put = [&](int count, bool isDark, bool inFinder) {
    for (int i = 0; i < count; ++i) {
      m.push_back(isDark ? '1' : '0');
      if (finder) finder->push_back(inFinder ? '1' : '0');
    }
  };
  // The guards continue the alternation: the pair before the elements ends in the colour opposite
  // to the first element, and the pair after them starts with the next colour due.
  if (row.withGuards) {
    put(1, dark, false);
    put(1, !dark, false);
  }
  bool colour = dark;
  for (int i = 0; i < n; ++i) {
    const int k = row.reversed ? n - 1 - i : i;
    // The finder test uses the element's place in the symbol, not in the row, so reversed rows and
    // later rows of a stack find the same elements.
    const int g = row.firstElement < 0 ? -1 : row.firstElement + k;
    put(row.widths[k], colour, g >= 0 && g % 21 >= 8 && g % 21 <= 12);
    colour = !colour;
  }
  if (row.withGuards) {
    put(1, colour, false);
    put(1, !colour, false);
  }
  return m;
}

void printEPSElm(int count, int colour) {
  for (int i = 0; i < count; ++i) QvPutElement(colour ? kDark : kLight);
}

void QvPutModuleRow(const std::string& modules) {
  // Modules of equal colour are grouped into one call. An empty row still gets its '\r'.
  for (size_t i = 0; i < modules.size();) {
    size_t j = i;
    while (j < modules.size() && modules[j] == modules[i]) ++j;
    printEPSElm(int(j - i), modules[i] == '1');
    i = j;
  }
  QvPutElement('\r');
}

void printElmnts(const RowPattern& row) { QvPutModuleRow(DataBarRowModules(row)); }

void QvPutComponentRows(const std::vector<std::string>& rows) {
  for (const std::string& r : rows) QvPutModuleRow(r);
}

std::string cnvSeparator(const RowPattern& row, bool shiftUnderNine) {
  std::string finder;
  const std::string m = DataBarRowModules(row, &finder);
  const size_t pad = size_t(row.leftPadding > 0 ? row.leftPadding : 0);
  std::string s(m.size(), '0');
  // Only modules past the left padding are complemented, so the padding stays light.
  for (size_t x = pad; x < m.size(); ++x) s[x] = m[x] == '1' ? '0' : '1';
  // Under the light modules of a finder the separator alternates, from dark,
  // in the direction the row's elements are read.
  const size_t end = m.size();
  // Each step looks at the neighbour already settled, so the direction decides the result: four
  // light finder modules after a dark one turn from 1111 into 1010. Starting after the first
  // module keeps the neighbour's index inside the row.
  for (size_t k = pad; k < end; ++k) {
    const size_t x = row.reversed ? end - 1 - (k - pad) : k;
    const size_t before = row.reversed ? x + 1 : x - 1;
    if (m[x] == '0' && finder[x] == '1' && k > pad && s[before] == '1') s[x] = '0';
  }
  // A finder whose light middle element is one module wide between its two
  // dark ones (9, 1, 3) has its dark separator module one further on.
  for (size_t x = pad + 1; shiftUnderNine && x + 1 < m.size(); ++x)
    if (finder[x] == '1' && m[x] == '0' && m[x - 1] == '1' && m[x + 1] == '1' && x >= pad + 9 &&
        m.compare(x - 9, 9, "111111111") == 0 && finder[x - 9] == '1' && m.compare(x + 1, 3, "111") == 0) {
      // The complement 0000000001000 thus becomes 0000000000100.
      s[x] = '0';
      s[x + 1] = '1';
    }
  // This comes last so that it overrides the steps above; the bounds cover rows shorter than four
  // modules.
  for (size_t k = 0; k < 4 && pad + k < s.size(); ++k) s[pad + k] = '0';
  for (size_t k = 0; k < 4 && k < s.size() - pad; ++k) s[s.size() - 1 - k] = '0';
  return s;
}

bool QvDataBarPrimary(DataBarParams* prm, char primary[14], const char** composite) {
  char* bar = std::strchr(prm->dataText, '|');
  *composite = bar ? bar + 1 : nullptr;
  // The '|' in dataText is overwritten with the end of the string, so the primary can be measured
  // by itself. The composite pointer points into the same buffer and is valid only as long as prm
  // is.
  if (bar) *bar = 0;
  const size_t n = std::strlen(prm->dataText);
  // This refusal goes through Message and inerror instead of QvDataBarRefuse, but it sets errFlag
  // as well.
  if (n > 13) {
    errFlag = 1;
    Message(71);
    inerror = 1;
    return false;
  }
  for (size_t i = 0; i < n; ++i)
    if (prm->dataText[i] < '0' || prm->dataText[i] > '9') {
      QvDataBarRefuse("GS1 DataBar takes digits only before any '|' (character %d is not one); nothing was made.",
                      int(i) + 1);
      return false;
    }
  // The digits are set flush right over zeros: "123" becomes "0000000000123", and an empty primary
  // becomes thirteen zeros.
  std::memset(primary, '0', 13);
  std::memcpy(primary + 13 - n, prm->dataText, n);
  primary[13] = 0;
  return true;
}

std::string QvMiddleSeparator(int width) {
  std::string s(size_t(width > 0 ? width : 0), '0');
  // The extra light module at odd widths makes the pattern end on a dark one: widths 50 and 51
  // both stop at 46, with the last dark module at 45.
  const int end = width - (width % 2 == 0 ? 4 : 5);
  for (int x = 5; x < end; ++x) s[size_t(x)] = (x - 5) % 2 == 0 ? '1' : '0';
  return s;
}

namespace {

// The coupon's text above the symbol: the company prefix (six digits plus
// the digit before it), a "-" and the six characters after it.
void couponHeadText() {
  const int n = int(std::strlen(chMainCode));
  // Clearing first means that each early return leaves an empty heading of length 0.
  chHeadCode[0] = 0;
  len3 = 0;
  if (n < 5 || chMainCode[4] < '0' || chMainCode[4] > '9') return;
  // The digit at index 4 says how many characters the prefix has beyond six: 0 takes six from
  // index 5, so the text must be at least 17 characters long.
  const int prefix = chMainCode[4] - '0' + 6;
  if (5 + prefix + 6 > n) return;
  std::snprintf(chHeadCode, sizeof chHeadCode, "%.*s-%.6s", prefix, chMainCode + 5, chMainCode + 5 + prefix);
  len3 = int(std::strlen(chHeadCode));
}

// MicroPDF417 of four columns in byte compaction; the text goes as a reader
// reads it, as PDF417 carries it: ISO 8859-1, or UTF-8 behind ECI 26.
void microPDF417(DataBarParams* prm) {
  // A Mac Roman character takes at most three bytes in UTF-8.
  unsigned char bytes[3 * sizeof prm->dataText];
  bool utf8 = false;
  const int n = MacRomanTextForReader(reinterpret_cast<const unsigned char*>(prm->dataText),
                                      strnlen(prm->dataText, sizeof prm->dataText), bytes, &utf8);
  QvComponentRows rows;
  // The encoder has reported its own refusal, so this only leaves without writing rows.
  if (CC4encmicrobyte(bytes, n, 4, rows, utf8 ? 26 : 0) == 0) return;
  QvPutComponentRows(rows);
}

}  // namespace

int setparams(DataBarParams* prm) {
  *prm = DataBarParams();
  // Text longer than the buffer is cut to 2436 characters.
  std::snprintf(prm->dataText, sizeof prm->dataText, "%s", chMainCode);
  return 0;
}

void mainRSS14A(int type) {
  cu_len = 0;
  chNum[0] = 0;
  if (variation1 == kVarDataBarCoupon && code == kCodeDataBar && human == 1) couponHeadText();
  DataBarParams prm;
  setparams(&prm);
  prm.symbolType = type;
  if (type == 6 && (variation1 == kVarDataBarExpandedStacked || variation1 == kVarDataBarCoupon))
    prm.segmentsPerRow = chAddCode[0] ? std::atoi(chAddCode) : 4;
  // The encoders only set this flag, so it has to be cleared before each symbol.
  errFlag = 0;
  QvDataBarEncode(&prm);
}

void QvDataBarEncode(DataBarParams* prm) {
  cu_len = 0;
  chNum[0] = 0;
  if (!QvDataBarOpenFiles(prm)) return;
  const int type = prm->symbolType;
  switch (type) {
    case 1:
    case 2:
      RSS14(prm);
      break;
    case 3:
      RSS14S(prm);
      break;
    case 4:
      RSS14SO(prm);
      break;
    case 5:
      RSSLim(prm);
      break;
    case 6:
      RSSExp(prm);
      break;
    case 11:
      U128A(prm);
      break;
    case 12:
      U128C(prm);
      break;
    case 13:
      microPDF417(prm);
      break;
    default:
      // Types 7 to 10 draw nothing and raise no refusal; they go on to the common steps below.
      if (type < 7 || type > 10) QvDataBarRefuse("Unknown GS1 DataBar symbology type %d; nothing was made.", type);
      break;
  }
  const bool gtin = type >= 1 && type <= 5;
  if (gtin) {
    // The text shows the GTIN the symbol carries: the primary padded to 13
    // digits, then its check digit.
    char primary[14];
    // The main text is searched again because QvDataBarPrimary cuts the '|' only in prm's copy.
    // More than 13 characters can still turn up here, as a refusal in the encoder does not end
    // this function.
    const char* bar = std::strchr(chMainCode, '|');
    size_t n = bar ? size_t(bar - chMainCode) : std::strlen(chMainCode);
    if (n > 13) n = 13;
    std::memset(primary, '0', 13);
    std::memcpy(primary + 13 - n, chMainCode, n);
    // The padded digits are built in a separate array because source and destination overlap in
    // chMainCode.
    std::memcpy(chMainCode, primary, 13);
    chMainCode[13] = 0;
    len1 = len11 = 13;
  }
  if (human == 1) {
    Humans1();
  } else if (gtin) {
    if (std::strlen(chMainCode) > 14) chMainCode[14] = 0;
    len1 = len11 = 13;
    // chMainCode holds the 13 padded digits and both lengths are 13 when this is called; they
    // become 14 only after the text step.
    calcheck();
  }
  QvEndElements();
  if (gtin) {
    len1 = len11 = 14;
    // Only as many bytes as the smaller buffer has are copied, and the end is then written
    // explicitly in case the copy was cut.
    std::memcpy(chMainCode2, chMainCode, sizeof chMainCode2 < sizeof chMainCode ? sizeof chMainCode2 : sizeof chMainCode);
    chMainCode2[sizeof chMainCode2 - 1] = 0;
  }
  QvDataBarCloseFiles(prm);
}
