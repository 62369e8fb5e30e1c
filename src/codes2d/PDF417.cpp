// PDF417 entries, symbol sizing, the codeword sequence with its Macro
// PDF417 control block, and the field helpers.
#include "codes2d/PDF417.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "codes/Codes.h"
#include "codes/Encoders.h"
#include "codes2d/Matrix.h"
#include "codes2d/PDF417Internal.h"
#include "state/Shared.h"
#include "toolbox/Fonts.h"

namespace {

QvPdf417Symbol gSymbol;

constexpr int kMaxCodewords = 928;  // the most a PDF417 symbol has
constexpr int kMacroHeaderSize = 200;

// A number read like atoi (leading blanks, a sign, digits up to the first
// other character), kept within lo..hi; false when it lies outside.
bool readNumber(const char* s, long lo, long hi, long* value) {
  while (*s == ' ' || *s == '\t') ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  long v = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    v = v * 10 + (*s - '0');
    if (v > 1000000) v = 1000000;  // far above every range asked for
  }
  if (negative) v = -v;
  *value = v < lo ? lo : v > hi ? hi : v;
  return v >= lo && v <= hi;
}

// The Macro PDF417 control block of the header between the asterisks, into
// macro; false when the header cannot be used.
bool macroBlock(const char* header, bool last, QvPdf417Sink& macro) {
  macro.put_back(928);
  char field[kMacroHeaderSize];
  NthField(header, field, ';', 1);
  if (field[0]) {
    long index = 0;
    if (!readNumber(field, 0, 99999, &index)) return false;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%05ld", index);
    nc(digits, 5, macro);
  }
  if (NumFields(header, ';') < 2) {
    macro.put_back(1);
  } else {
    NthField(header, field, ';', 2);
    char part[kMacroHeaderSize];
    for (int k = 1, n = NumFields(field, '\\'); k <= n; ++k) {
      NthField(field, part, '\\', k);
      if (!part[0]) continue;
      long id = 0;
      readNumber(part, 0, 899, &id);
      macro.put_back(int(id));
    }
  }
  if (last) macro.put_back(922);
  return !macro.overflow();
}

// The data codewords by the compaction ByteComp chooses, from a converted
// copy of the data (the caller's text stays as it is). The copy holds the
// characters as a reader reads them: in ISO 8859-1, a reader's default, when
// each has a code there, else in UTF-8 behind ECI 26 (Windows-1252, which
// MACtoANSI2 gives, reads as other letters: its euro sign is a control
// character in ISO 8859-1, and a character it has not becomes another).
void get_dataText(const char* data, QvPdf417Sink& sink) {
  const int length = int(strnlen(data, kMainCodeSize - 1));
  if (length == 0) return;
  const int mode = ByteComp & 0xFFFF;
  if (mode == 2 && std::strspn(data, "0123456789") == size_t(length)) {
    sink.put_back(902);
    nc(data, length, sink);
    return;
  }
  unsigned char copy[3 * kMainCodeSize];
  bool utf8 = false;
  const int n = MacRomanTextForReader(reinterpret_cast<const unsigned char*>(data), size_t(length), copy, &utf8);
  if (utf8) {
    sink.put_back(927);
    sink.put_back(26);
  }
  if (mode == 1) newbyte_compact(copy, n, sink);
  else newtext_compress(copy, n, sink);
}

// The symbol length descriptor in slot 0 of the store: the codewords before
// the error correction.
void put_back_len(int length) { gSymbol.datall[0] = length; }

// Pad codewords (900), when count is positive.
void doPads(QvPdf417Sink& store, int count) {
  for (; count > 0; --count) store.put_back(900);
}

}  // namespace

const QvPdf417Symbol& QvPdf417Last() { return gSymbol; }

int BuildPDF417(int style, const char*, const char*, int rows, int dataColumns, int level, const char* text,
                unsigned char*, int truncated) {
  QvPdf417Symbol& s = gSymbol;
  s = QvPdf417Symbol();
  QvClearElements();
  if (level > 8 || level < 1) level = 5;
  if (rows > 90) rows = 89;
  int columns = dataColumns + 2;
  if (columns > 30) columns = 29;
  if (rows < 1) rows = 3;
  if (columns < 1) columns = 3;
  // No symbol holds more than 928 codewords: fewer rows then.
  if (columns > 2 && rows * (columns - 2) > kMaxCodewords) rows = kMaxCodewords / (columns - 2);
  s.ec_level = level;
  s.number_of_rows = rows;
  s.number_of_columns = columns;
  s.eclen = 2 << level;
  const int capacity = rows * (columns - 2);

  // Macro PDF417: "*header*data", "*L" for the last segment.
  const char* data = text;
  QvPdf417Sink macro(s.macrostr, int(sizeof s.macrostr / sizeof s.macrostr[0]));
  if (text[0] == '*') {
    const bool last = text[1] == 'L';
    const char* start = text + (last ? 2 : 1);
    const char* close = std::strchr(start, '*');
    if (!close || close == start || close - start >= kMacroHeaderSize) return kPdf417MacroHeader;
    char header[kMacroHeaderSize];
    GetChunk(start, header, sizeof header, '*');
    if (!macroBlock(header, last, macro)) return kPdf417MacroHeader;
    data = close + 1;
  }
  s.macrolen = macro.count();

  QvPdf417Sink store(s.datall, int(sizeof s.datall / sizeof s.datall[0]));
  store.put_back(0);  // the length descriptor, set below
  get_dataText(data, store);
  doPads(store, capacity - s.eclen - store.count() - s.macrolen);
  for (int i = 0; i < s.macrolen; ++i) store.put_back(s.macrostr[i]);
  s.codeindex = store.count();
  put_back_len(s.codeindex);
  if (store.overflow() || capacity < s.codeindex) return kPdf417NoRoomForData;
  if (capacity - s.codeindex < s.eclen) return kPdf417NoRoomForEc;
  if (QvPdf417OutputSize(style, rows, columns, truncated) >= kElementSize) return kPdf417TooLarge;

  generateEC(s.datall, s.codeindex, s.eclen, s.datall + s.codeindex);
  do_rows_columns(s, truncated);
  QvPdf417WriteRows(s, style, truncated);
  return kPdf417Done;
}

void calcpdfrowcols() {
  const int n = int(strnlen(chMainCode, kMainCodeSize));
  int a = 64;
  BW = 5;
  if (n < 41) {
    a = 8;
    BW = 2;
  } else if (n <= 160) {
    a = 16;
    BW = 3;
  } else if (n <= 320) {
    a = 32;
    BW = 4;
  }
  const int side = int(1 + std::sqrt(a + 0.8333 * n));
  Siz = side;
  Hei = side;
}

namespace {

int createPdf(int compaction, int truncated) {
  const double savedHei = Hei, savedSiz = Siz;
  const int savedBW = BW;
  ByteComp = compaction;
  chAddCode[0] = 0;
  len2 = len22 = 0;
  chMainCode[kMainCodeSize - 1] = 0;
  std::snprintf(chMainCode2, 255, "%s", chMainCode);  // at most 254 characters
  len1 = len11 = int(std::strlen(chMainCode));
  cu_len = 0;
  int result = kPdf417Done;
  if (len1 == 0) {
    QvNoteRefusal("There is no data to encode as PDF417; nothing was made.");
  } else {
    calcpdfrowcols();
    // The sizing is a rule of thumb (one character gets 3 x 3, one codeword
    // short of its error correction): a row more until the symbol holds.
    for (int rows = int(Hei);; ++rows) {
      result = BuildPDF417(kPdf417OneBytePerModule, nullptr, nullptr, rows, int(Siz), BW, chMainCode, chNum,
                           truncated);
      if ((result != kPdf417NoRoomForData && result != kPdf417NoRoomForEc) || rows >= 90 ||
          QvPdf417Last().number_of_rows != rows)
        break;
    }
    switch (result) {
      case kPdf417NoRoomForData:
        QvNoteRefusal(
            "Not enough rows and columns for the code, adjust the number of columns or rows in the pdf "
            "calculation, it is easier to increase the number of rows, please remember to increase the rows in "
            "multiples of 3");
        break;
      case kPdf417NoRoomForEc:
        QvNoteRefusal(
            "Not enough rows and columns for error correction level, adjust the number of columns or rows in the "
            "pdf calculation, it is easier to increase the number of rows, please remember to increase the rows in "
            "multiples of 3");
        break;
      case kPdf417MacroHeader:
        QvNoteRefusal(
            "A Macro PDF417 text begins with * (or *L for the last segment), then the segment index;file id "
            "(at most 199 characters, index 0 to 99999) and a second *; nothing was made.");
        break;
      case kPdf417TooLarge:
        QvNoteRefusal("The data is too long for one PDF417 symbol (about 500 characters at most); nothing was made.");
        break;
      default:
        break;
    }
  }
  Hei = savedHei;
  Siz = savedSiz;
  BW = savedBW;
  if (len1 == 0 || result != kPdf417Done) {
    QvClearElements();
    QvReportRefusal();
    return 1;
  }
  return 0;
}

}  // namespace

int Barcode2D_CreatePDF() { return createPdf(0, 0); }
int Barcode2D_CreatePDFByteCompaction() { return createPdf(1, 0); }
int Barcode2D_CreatePDFTruncated() { return createPdf(1, 1); }

int GetChunk(const char* text, char* out, size_t outSize, char separator) {
  const char* end = std::strchr(text, separator);
  size_t n = end ? size_t(end - text) : 0;
  if (outSize == 0) return 0;
  if (n > outSize - 1) n = outSize - 1;
  std::memcpy(out, text, n);
  out[n] = 0;
  return int(n);
}

int NumFields(const char* text, char separator) {
  int n = 1;
  for (; *text; ++text) n += *text == separator;
  return n;
}

int NthField(const char* text, char* out, size_t outSize, char separator, int n) {
  if (outSize == 0) return 0;
  const char* start = text;
  for (int k = 1; k < n; ++k) {
    const char* next = std::strchr(start, separator);
    if (!next) break;
    start = next + 1;
  }
  const char* end = std::strchr(start, separator);
  size_t length = end ? size_t(end - start) : std::strlen(start);
  if (length > outSize - 1) length = outSize - 1;
  std::memcpy(out, start, length);
  out[length] = 0;
  return 0;
}
