// The GS1 composite components CC-A, CC-B and CC-C and MicroPDF417:
// compaction of the data into codewords, error correction over GF(929) and
// the module rows.
#include "codes2d/Composite.h"

#include <cstdio>
#include <cstring>

#include "codes2d/DataBar.h"
#include "codes2d/GS1Compaction.h"
#include "codes2d/PDF417.h"
#include "codes2d/PDF417Internal.h"

extern int errFlag;  // the GS1 encoders' failure flag (state/Shared.h, whose Size this file's sizes would hide)

namespace {

// Each encoder in this file clears it on entry and only remember fills it, so after a refusal its
// kind is kComponentNone and its codeword list is empty. QvComponentLast hands out a reference to
// this one object, so what a caller sees through it changes with the next encode.
QvComponentSymbol gLast;

// GF(929) by logarithms: gfPwr[i] = 3^i mod 929 (3 generates the field's
// multiplicative group), gfLog its inverse.
struct Gf929Tables {
  // The powers repeat after 928 steps, so exponents run from 0 to 927: 1, 3, 9, 27, 81, 243, 729,
  // then 2187 mod 929 = 329. Zero is no power of 3, and gfLog[0] merely keeps its initial 0, which
  // is also the logarithm of 1, so callers must sort out zero before they look anything up.
  int gfPwr[928];
  int gfLog[929];
  constexpr Gf929Tables() : gfPwr(), gfLog() {
    int v = 1;
    for (int i = 0; i < 928; ++i) {
      gfPwr[i] = v;
      gfLog[v] = i;
      v = v * 3 % 929;
    }
  }
};
constexpr Gf929Tables kGf929;

// One size of a component: bit capacity, rows, data and error-correction
// codewords, data bytes (CC-B), the first row's left pattern (1 to 52) and
// the offsets of the centre and right patterns.
struct Size {
  // In each table line data + ecc equals rows * columns, which buildRows relies on, as it reads
  // that many codewords. In the CC-B lines bits is bytes * 8 and data is 2 + 5 * (bytes / 6) +
  // bytes % 6, so 26 bytes give 208 bits and 24 codewords. A line with bytes 0 is a CC-A size, and
  // a centre of -1 goes with two columns, whose rows draw no centre pattern.
  int bits, rows, data, ecc, bytes, start, centre, right;
};

// CC-A sizes (bytes 0), then CC-B, each table ending with a zero capacity.
constexpr Size CC2Sizes[] = {
    {59, 5, 6, 4, 0, 39, -1, 32},     {78, 6, 8, 4, 0, 1, -1, 32},      {88, 7, 9, 5, 0, 32, -1, 32},
    {108, 8, 11, 5, 0, 8, -1, 32},    {118, 9, 12, 6, 0, 14, -1, 32},   {138, 10, 14, 6, 0, 43, -1, 32},
    {167, 12, 17, 7, 0, 20, -1, 32},  {208, 17, 24, 10, 26, 36, -1, 0}, {256, 20, 29, 11, 32, 19, -1, 0},
    {296, 23, 33, 13, 37, 9, -1, 8},  {336, 26, 37, 15, 42, 27, -1, 8}, {0, 0, 0, 0, 0, 0, 0, 0}};
// The lines must stay in ascending capacity, because the size searches take the first one that
// fits.
constexpr Size CC3Sizes[] = {
    {78, 4, 8, 4, 0, 11, 32, 64},      {98, 5, 10, 5, 0, 1, 32, 64},      {118, 6, 12, 6, 0, 5, 32, 64},
    {138, 7, 14, 7, 0, 15, 32, 64},    {167, 8, 17, 7, 0, 21, 32, 64},    {208, 15, 24, 21, 26, 37, 0, 0},
    {304, 20, 34, 26, 38, 1, 16, 32},  {416, 26, 46, 32, 52, 1, 8, 16},   {536, 32, 58, 38, 67, 21, 8, 16},
    {648, 38, 70, 44, 81, 15, 16, 32}, {768, 44, 82, 50, 96, 1, 24, 48}, {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr Size CC4Sizes[] = {
    {78, 3, 8, 4, 0, 40, 32, 64},        {108, 4, 11, 5, 0, 43, 32, 64},      {138, 5, 14, 6, 0, 46, 32, 64},
    {167, 6, 17, 7, 0, 34, 32, 64},      {197, 7, 20, 8, 0, 29, 32, 64},      {208, 10, 24, 16, 26, 15, 0, 0},
    {264, 12, 30, 18, 33, 25, 0, 0},     {352, 15, 39, 21, 44, 37, 0, 0},     {496, 20, 54, 26, 62, 1, 16, 32},
    {672, 26, 72, 32, 84, 1, 8, 16},     {840, 32, 90, 38, 105, 21, 8, 16},   {1016, 38, 108, 44, 127, 15, 16, 32},
    {1184, 44, 126, 50, 148, 1, 24, 48}, {0, 0, 0, 0, 0, 0, 0, 0}};

const Size* sizesOf(int columns) { return columns == 2 ? CC2Sizes : columns == 3 ? CC3Sizes : CC4Sizes; }

// The bit capacities of a column count, ending with 0.
const int* capacitiesOf(int columns) {
  // Filled at the first call for a column count. The longest table has 13 sizes, so the zeros left
  // from static initialization end each list. The order matches sizesOf, which lets ccEnc use an
  // index into this list as an index into the size table.
  static int capacities[3][16];
  int* c = capacities[columns - 2];
  if (!c[0]) {
    const Size* s = sizesOf(columns);
    for (int i = 0; s[i].bits; ++i) c[i] = s[i].bits;
  }
  return c;
}

// The digits are run lengths, alternating from dark: "221311" appends 1100100010.
void putWidths(std::string& m, const char* widths) {
  for (int i = 0; widths[i]; ++i) m.append(size_t(widths[i] - '0'), i % 2 == 0 ? '1' : '0');
}
// A codeword is 17 modules wide, held in the low 17 bits of its table entry and written from the
// highest bit down.
void putCodeword(std::string& m, int cluster, int codeword) {
  const uint32_t bits = PDF417_BITS[cluster][codeword];
  for (int i = 16; i >= 0; --i) m.push_back((bits >> i) & 1 ? '1' : '0');
}

// The rows of a CC-A, CC-B or MicroPDF417 symbol from its codewords.
void buildRows(const Size& size, int columns, bool ccA, const int* codewords, QvComponentRows& rows) {
  rows.clear();
  for (int r = 0; r < size.rows; ++r) {
    // The start is 1-based, the tables 0-based. A five-row CC-A of two columns starts at 39, so j
    // runs from 38 to 42 and the clusters are 2, 0, 1, 2, 0.
    const int j = (size.start - 1 + r) % 52;
    // The fixed CC-A offsets repeat those in the CC-A lines of the size tables, so a change in one
    // place needs the same change in the other. Adding 64 modulo 52 is a step of 12 patterns.
    const int centre = ccA ? (j + 32) % 52 : (j + size.centre) % 52;
    const int right = ccA ? (j + (columns == 2 ? 32 : 64)) % 52 : (j + size.right) % 52;
    const int cluster = j % 3;
    const int* cw = codewords + r * columns;
    std::string m = "0";
    // A CC-A row of three columns has no left pattern and starts straight with its first codeword;
    // the other layouts all start with one.
    if (!(ccA && columns == 3)) putWidths(m, barRap[0][j]);
    putCodeword(m, cluster, cw[0]);
    // The centre pattern follows the first codeword when there are three columns and the second
    // when there are four, hence the two separate tests around the second codeword.
    if (columns == 3) putWidths(m, barRap[1][centre]);
    if (columns >= 2) putCodeword(m, cluster, cw[1]);
    if (columns == 4) putWidths(m, barRap[1][centre]);
    for (int c = 2; c < columns; ++c) putCodeword(m, cluster, cw[c]);
    // The right pattern comes from the same table as the left one. The "10" after it is a closing
    // dark module and the light module that borders the row.
    putWidths(m, barRap[0][right]);
    m += "10";
    rows.push_back(m);
  }
}

// True, after the refusal, when the text has a character no sub-mode encodes.
bool refusedCharacter(const char* text) {
  const int bad = check2DData(text);
  if (bad < 0) return false;
  QvDataBarRefuse("A GS1 composite component cannot encode the character '%c' (character %d of the composite "
                  "data); nothing was made.", text[bad], bad + 1);
  return true;
}

// The codewords must lie in one run, the error correction directly behind the data, as the
// encoders lay them out for generateEC.
void remember(QvComponentKind kind, int columns, int rowCount, int data, int ecc, const int* codewords) {
  gLast.kind = kind;
  gLast.columns = columns;
  gLast.rows = rowCount;
  gLast.dataCount = data;
  gLast.eccCount = ecc;
  gLast.codewords.assign(codewords, codewords + data + ecc);
}

// A CC-A or CC-B component of 2, 3 or 4 columns.
int ccEnc(const char* text, int columns, QvComponentRows& rows) {
  // Clearing both results first means that a refusal leaves no rows or codewords of an earlier
  // symbol. After that the text is packed into bits, the bits become codewords, the error
  // correction is added and the rows are drawn.
  gLast = QvComponentSymbol();
  rows.clear();
  if (refusedCharacter(text)) return 0;
  QvGS1Packing packing;
  packing.linFlag = kGS1CompositeAB;
  packing.CCSizes = capacitiesOf(columns);
  QvGS1Bits bits;
  // For CC-A and CC-B the result is the index of the chosen capacity, while CCCenc gets a byte
  // count from the same function.
  const int index = QvGS1Pack(text, packing, bits, 0, 0);
  if (index < 0) {
    QvDataBarRefuse("The composite data is too long for a component of %d columns; nothing was made.", columns);
    return 0;
  }
  const Size& size = sizesOf(columns)[index];
  // The largest size, 44 rows of four columns, takes 176 codewords, so 192 are enough. A larger
  // size in the tables would need a larger array here and in CC4encmicrobyte.
  int codewords[128 + 64] = {};
  const bool ccA = size.bytes == 0;
  int n;
  if (ccA) {
    // The whole capacity is converted, not just the bits the text needed, so the count matches the
    // table: 59 bits make 59 / 10 + 1 = 6 codewords.
    n = encode928(bits.bits, codewords, size.bits);
  } else {
    codewords[0] = 920;
    // The latch depends on whether the bytes divide into sixes: 26 bytes leave two over and take
    // 901, while 42 bytes take 924.
    codewords[1] = size.bytes % 6 == 0 ? 924 : 901;
    n = 2 + encode900(bits.bits, codewords + 2, size.bytes);
  }
  // No pad codewords are added here, so the count has to match the size exactly; otherwise the
  // error correction, written at size.data, would not follow the data directly.
  if (n != size.data) {
    QvDataBarRefuse("The composite data could not be compacted; nothing was made.");
    return 0;
  }
  generateEC(codewords, size.data, size.ecc, codewords + size.data);
  buildRows(size, columns, ccA, codewords, rows);
  remember(ccA ? kComponentCCA : kComponentCCB, columns, size.rows, size.data, size.ecc, codewords);
  return size.rows;
}

}  // namespace

const QvComponentSymbol& QvComponentLast() { return gLast; }

int gfMul(int a, int b) {
  // Zero has no logarithm, so it is answered before the tables are used; the same test keeps the
  // indexes in range.
  if (a <= 0 || b <= 0 || a >= 929 || b >= 929) return 0;
  // Multiplying adds exponents modulo 928, the length of the cycle. For 3 and 310 the logarithms 1
  // and 927 add up to 928, which wraps to 0 and gives 1, just as 930 mod 929 does.
  return kGf929.gfPwr[(kGf929.gfLog[a] + kGf929.gfLog[b]) % 928];
}

int gfDiv(int a, int b) {
  // The divisor is tested before the dividend, so 0 divided by 0 is reported as an error too.
  if (b <= 0 || b >= 929) {
    std::printf("\ndivide by zero error in gfDiv.");
    errFlag = 1;
    return 0;
  }
  if (a <= 0 || a >= 929) return 0;
  // Adding 928 before subtracting keeps the index from going negative: 1 / 3 uses (0 + 928 - 1) %
  // 928 = 927 and gives 310.
  return kGf929.gfPwr[(kGf929.gfLog[a] + 928 - kGf929.gfLog[b]) % 928];
}

int check2DData(const char* text) {
  // The cast keeps characters above 127 from reaching the class lookup as negative values where
  // char is signed.
  for (int i = 0; text[i]; ++i)
    if (!QvGS1Class(static_cast<unsigned char>(text[i]))) return i;
  return -1;
}

int isSymbolSepatator(const char* text) {
  const char* separator = std::strchr(text, '^');
  return separator ? int(separator - text) : -1;
}

int encode928(const unsigned char* bits, int* codewords, int bitCount) {
  int n = 0;
  // Groups are converted independently: 167 bits split into 69, 69 and 29, which give 7 + 7 + 3 =
  // 17 codewords. The output array must have room for all of them.
  for (int start = 0; start < bitCount; start += 69) {
    const int length = bitCount - start < 69 ? bitCount - start : 69;
    // This many digits can hold any group of that length, as 928^7 is just above 2^69, so no carry
    // is left over after the top digit.
    const int digits = length == 69 ? 7 : length / 10 + 1;
    // The group as a number in base 928, digits least significant first,
    // built by doubling and adding each bit.
    int value[7] = {};
    for (int i = 0; i < length; ++i) {
      int carry = getBit(bits, start + i);
      for (int d = 0; d < digits; ++d) {
        const int v = value[d] * 2 + carry;
        value[d] = v % 928;
        carry = v / 928;
      }
    }
    // The most significant digit goes out first and leading zeros are kept, so the count depends
    // only on the length. Ten one bits are 1023 and give 1, 95.
    for (int d = digits - 1; d >= 0; --d) codewords[n++] = value[d];
  }
  return n;
}

int encode900(const unsigned char* bytes, int* codewords, int byteCount) {
  int n = 0, i = 0;
  for (; i + 6 <= byteCount; i += 6) {
    // Six bytes form a 48-bit number, first byte highest, and 900^5 exceeds 2^48, so five digits
    // suffice. The bytes 0, 0, 0, 0, 3, 132 make 900 and give 0, 0, 0, 1, 0.
    unsigned long long v = 0;
    for (int k = 0; k < 6; ++k) v = v << 8 | bytes[i + k];
    for (int d = 4; d >= 0; --d) {
      // Division yields the lowest digit first, so each group of five is filled from its end.
      codewords[n + d] = int(v % 900);
      v /= 900;
    }
    n += 5;
  }
  // Up to five bytes are left, each its own codeword from 0 to 255. The caller must have chosen
  // the latch by the same remainder.
  for (; i < byteCount; ++i) codewords[n++] = bytes[i];
  return n;
}

int CC2enc(const char* text, QvComponentRows& rows) { return ccEnc(text, 2, rows); }
int CC3enc(const char* text, QvComponentRows& rows) { return ccEnc(text, 3, rows); }
int CC4enc(const char* text, QvComponentRows& rows) { return ccEnc(text, 4, rows); }

int CC4encmicrobyte(const unsigned char* bytes, int length, int columns, QvComponentRows& rows, int eci) {
  gLast = QvComponentSymbol();
  rows.clear();
  // Column counts out of range fall back to 4, and ECI numbers that do not fit one codeword fall
  // back to none, without a refusal.
  if (columns < 2 || columns > 4) columns = 4;
  if (eci < 0 || eci > 899) eci = 0;
  // The size: the smallest whose data bytes hold the bytes and whose data
  // codewords hold them with the ECI's two codewords and the latch.
  const int header = eci ? 3 : 1;
  // Both tests are needed. The byte test keeps real data out of the CC-A lines, whose bytes are 0,
  // and the codeword test counts the header. With four columns, 26 bytes behind an ECI need 3 + 20
  // + 2 = 25 codewords, one more than the 26-byte size has, so the 33-byte size is taken.
  auto fits = [header](const Size& s, int bytes) {
    return s.bytes >= bytes && s.data >= header + 5 * (bytes / 6) + bytes % 6;
  };
  const Size* sizes = sizesOf(columns);
  const Size* size = nullptr;
  for (int i = 0; sizes[i].bits && !size; ++i)
    if (fits(sizes[i], length)) size = &sizes[i];
  // An empty input fits the first line, a CC-A size, so it has to be refused before size is used.
  if (length <= 0) {
    QvDataBarRefuse("There is no data to encode as MicroPDF417; nothing was made.");
    return 0;
  }
  if (!size) {
    const Size* largest = sizes;
    while (largest[1].bits) ++largest;
    // The limit for the message is found by counting down from the byte capacity until the
    // codewords fit as well. With four columns it is 148 bytes, but 147 with an ECI, as 148 would
    // need 127 codewords and the size has 126.
    int most = largest->bytes;
    while (most > 0 && !fits(*largest, most)) --most;
    if (eci)
      QvDataBarRefuse("The data is too long for MicroPDF417: its characters need UTF-8, in which it takes %d bytes "
                      "(at most %d); nothing was made.", length, most);
    else
      QvDataBarRefuse("The data is too long for MicroPDF417 (at most %d characters); nothing was made.", most);
    return 0;
  }
  int codewords[128 + 64] = {};
  if (eci) {
    codewords[0] = 927;
    codewords[1] = eci;
  }
  // The latch is the last header codeword, at index 0 without an ECI and at 2 behind 927 and the
  // ECI number.
  codewords[header - 1] = length % 6 == 0 ? 924 : 901;
  int n = header + encode900(bytes, codewords + header, length);
  while (n < size->data) codewords[n++] = 900;  // pads
  // The data area must be filled up with pads by now, since they are covered by the error
  // correction, which starts right behind them.
  generateEC(codewords, size->data, size->ecc, codewords + size->data);
  buildRows(*size, columns, false, codewords, rows);
  remember(kComponentMicroPDF417, columns, size->rows, size->data, size->ecc, codewords);
  return size->rows;
}

int CCCenc(const char* text, int columns, QvComponentRows& rows) {
  gLast = QvComponentSymbol();
  rows.clear();
  if (refusedCharacter(text)) return 0;
  QvGS1Packing packing;
  packing.linFlag = kGS1CompositeC;
  // The column count goes in as the upper limit. After packing, packing holds the columns, rows
  // and error-correction count to use, so everything below reads those and not the argument.
  packing.colCnt = columns;
  QvGS1Bits bits;
  const int bytes = QvGS1Pack(text, packing, bits, 0, 0);
  // More than 30 data columns would overrun the row buffer m below.
  if (bytes < 0 || packing.colCnt > 30) {
    QvDataBarRefuse("The composite data is too long for a CC-C component; nothing was made.");
    return 0;
  }
  static QvPdf417Symbol s;
  // The record is static and outlives the call, so it is reset to keep values of the last symbol
  // out of this one.
  s = QvPdf417Symbol();
  const int total = packing.colCnt * packing.rowCnt;
  s.number_of_rows = packing.rowCnt;
  // The symbol record counts two columns more than the data columns.
  s.number_of_columns = packing.colCnt + 2;
  s.eclen = packing.eccCnt;
  // The loop finds the smallest level whose 2^(level + 1) codewords reach the count: 32 codewords
  // give level 4.
  s.ec_level = 0;
  while ((2 << s.ec_level) < packing.eccCnt) ++s.ec_level;
  // The length descriptor counts the data codewords including itself, but not the error
  // correction.
  s.datall[0] = total - packing.eccCnt;
  s.datall[1] = 920;
  s.datall[2] = bytes % 6 == 0 ? 924 : 901;
  const int n = 3 + encode900(bits.bits, s.datall + 3, bytes);
  // The packed bytes must fill the data area exactly, because no pads are added; a mismatch would
  // make the descriptor wrong.
  if (n != s.datall[0]) {
    QvDataBarRefuse("The composite data could not be compacted; nothing was made.");
    return 0;
  }
  generateEC(s.datall, n, packing.eccCnt, s.datall + n);
  s.codeindex = n;
  // The codewords, counts and level all have to be in the record before this call, and the rows
  // are read from the record only after it.
  do_rows_columns(s, 0);
  // At most 30 data columns and two more make 32 of 17 modules. The other 36 bytes cover PDF417's
  // start and stop patterns, which take 17 and 18.
  unsigned char m[17 * 32 + 36];
  for (int r = 0; r < s.number_of_rows; ++r) {
    const int k = QvPdf417RowModules(s, r, 0, m);
    std::string row = "00";
    for (int i = 0; i < k; ++i) row.push_back(m[i] ? '1' : '0');
    row += "00";
    rows.push_back(row);
  }
  remember(kComponentCCC, packing.colCnt, packing.rowCnt, n, packing.eccCnt, s.datall);
  return packing.rowCnt;
}
