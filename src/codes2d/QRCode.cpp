// QR Code, Model 2: versions 1 to 40, error-correction levels L, M, Q and H.
// The data is cut into numeric, alphanumeric and byte segments, the smallest
// version of the level that holds the bit stream is taken, the codewords get
// their Reed-Solomon blocks and are placed with the function patterns, the
// mask of the lowest penalty is applied and the format and version
// information written. The module matrix goes into the element string in
// the matrix form.
//
// The system's texts are Mac Roman. Text whose characters all exist in
// ISO 8859-1, the character set a QR Code reader assumes, is written in it;
// any other text is written as UTF-8 behind ECI 26. Bytes an escape gave
// are written as they stand (behind ECI 899 where the text around them is
// UTF-8). No Mac Roman text is ever taken for Kanji. For the GS1 variant the data arrives with FNC1 marker
// bytes: the first one becomes the FNC1 mode indicator, the others field
// separators (% in alphanumeric segments, where a data % is doubled, GS in
// byte segments).
#include "codes2d/QRCode.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "codes/Code128.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"
#include "codes2d/Matrix.h"
#include "codes2d/ReedSolomon.h"
#include "state/Shared.h"
#include "toolbox/Fonts.h"

namespace {

// ---------------------------------------------------------------------------
// Versions.

constexpr int kMaxSize = 177;         // modules per side of version 40
constexpr int kMaxDataBytes = 2956;   // data codewords of version 40-L
constexpr int kMaxBits = kMaxDataBytes * 8;
constexpr int kMaxCodewords = 3706;   // codewords of version 40
constexpr int kMaxSource = 7089;     // the most characters (digits) a symbol holds
constexpr int kMaxBlocks = 81;
constexpr int kMaxEcPerBlock = 30;

// Error-correction codewords per block and number of blocks, by level
// (L, M, Q, H) and version (ISO/IEC 18004, table 9).
constexpr signed char kEcPerBlock[4][41] = {
    {0, 7, 10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {0, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};
constexpr signed char kBlockCount[4][41] = {
    {0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 6, 6, 6, 6, 7, 8,
     8, 9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {0, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5, 5, 8, 9, 9, 10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {0, 1, 1, 2, 2, 4, 4, 6, 6, 8, 8, 8, 10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {0, 1, 1, 2, 4, 4, 4, 5, 6, 8, 8, 11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};

struct BlockKind {
  int count = 0;  // blocks of this kind
  int total = 0;  // codewords per block
  int data = 0;   // data codewords per block
};

struct VersionInfo {
  int version = 0;
  int totalCodewords = 0;
  int dataCodewords[4] = {};
  int alignCount = 0;  // alignment coordinates besides 6
  int align[6] = {};
  BlockKind blocks[4][2];  // per level: the short blocks, then the long ones
};

constexpr VersionInfo makeVersion(int v) {
  VersionInfo info;
  info.version = v;
  const int size = 4 * v + 17;
  // Modules left for codewords: all but the function patterns.
  int modules = (16 * v + 128) * v + 64;
  if (v >= 2) {
    const int n = v / 7 + 2;
    modules -= (25 * n - 10) * n - 55;
    if (v >= 7) modules -= 36;
    const int step = v == 32 ? 26 : (v * 4 + n * 2 + 1) / (n * 2 - 2) * 2;
    info.alignCount = n - 1;
    for (int i = 0; i < n - 1; ++i) info.align[n - 2 - i] = size - 7 - i * step;
  }
  info.totalCodewords = modules / 8;
  for (int level = 0; level < 4; ++level) {
    const int blocks = kBlockCount[level][v], ec = kEcPerBlock[level][v];
    const int longBlocks = info.totalCodewords % blocks;
    const int shortTotal = info.totalCodewords / blocks;
    info.dataCodewords[level] = info.totalCodewords - blocks * ec;
    info.blocks[level][0] = {blocks - longBlocks, shortTotal, shortTotal - ec};
    info.blocks[level][1] = {longBlocks, shortTotal + 1, shortTotal + 1 - ec};
  }
  return info;
}

constexpr std::array<VersionInfo, 41> makeVersions() {
  std::array<VersionInfo, 41> t{};
  for (int v = 1; v <= 40; ++v) t[size_t(v)] = makeVersion(v);
  return t;
}

constexpr std::array<VersionInfo, 41> QR_VersonInfo = makeVersions();

static_assert(QR_VersonInfo[1].totalCodewords == 26 && QR_VersonInfo[1].dataCodewords[3] == 9);
static_assert(QR_VersonInfo[40].totalCodewords == kMaxCodewords);
static_assert(QR_VersonInfo[40].dataCodewords[0] == kMaxDataBytes);
static_assert(QR_VersonInfo[7].alignCount == 2 && QR_VersonInfo[7].align[0] == 22 && QR_VersonInfo[7].align[1] == 38);
static_assert(QR_VersonInfo[32].align[0] == 34 && QR_VersonInfo[32].align[4] == 138);

// ---------------------------------------------------------------------------
// Character classes and the segment thresholds by version group (versions
// 1 to 9, 10 to 26, 27 to 40).

constexpr int nIndicatorLenNumeral[3] = {10, 12, 14};
constexpr int nIndicatorLenAlphabet[3] = {9, 11, 13};
constexpr int nIndicatorLen8Bit[3] = {8, 16, 16};
// First mode: digits before byte data, digits before alphanumeric data,
// alphanumeric before byte data.
constexpr int kInitDigitsBeforeByte[3] = {4, 4, 5};
constexpr int kInitDigitsBeforeAlpha[3] = {7, 8, 9};
constexpr int kInitAlphaBeforeByte[3] = {6, 7, 8};
// Runs that end a segment: digits in alphanumeric data, digits in byte
// data, alphanumerics in byte data.
constexpr int kAlphaEndsAtDigits[3] = {13, 15, 17};
constexpr int kByteEndsAtDigits[3] = {6, 8, 9};
constexpr int kByteEndsAtAlpha[3] = {11, 15, 16};
constexpr int kGroupFirst[3] = {1, 10, 27};
constexpr int kGroupLast[3] = {9, 26, 40};

constexpr unsigned char kGS = 0x1D;  // the field separator of GS1 data

enum Mode { kNumeral = 1, kAlphabet = 2, k8Bit = 4 };

// ---------------------------------------------------------------------------
// The symbol being built.

int m_nLevel = 0;
int m_nVersion = 0;
int m_nMaskingNo = 0;
int m_nSymbolSize = 0;
int m_ncDataCodeWordBit = 0;  // -1 marks an overflow
unsigned char m_byDataCodeWord[kMaxDataBytes];
int m_ncAllCodeWord = 0;
unsigned char m_byAllCodeWord[kMaxCodewords];
unsigned char m_byRSWork[kMaxBlocks][kMaxEcPerBlock];
// Module flags: 32 function module, 16 dark function module, 2 the data bit,
// 1 the data bit after masking; after the last step 1 dark, 0 light.
unsigned char m_byModuleData[kMaxSize][kMaxSize];  // [x][y]
int m_nDataBits = 0;  // the stream's bits before its terminator

// The data as it is encoded (after the character-set conversion), its runs
// and what it carries besides.
unsigned char gSource[3 * kMaxSource + 1];  // room for a character's three bytes of UTF-8
int gSourceLength = 0;
bool gGS1 = false;  // FNC1 in first position; kGS separates fields
// The stretches of gSource in one character set each; an ECI goes before
// each whose ECI is not the one in force (none at the start).
QvReaderRun gRuns[kMaxSource];
int gRunCount = 0;
unsigned short gDigitRun[kMaxSource + 1];  // digits from each position on
unsigned short gAlphaRun[kMaxSource + 1];  // alphanumerics from each position on

bool IsNumeralData(unsigned char c) { return c >= '0' && c <= '9'; }

int AlphabetToBinary(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  switch (c) {
    case ' ': return 36;
    case '$': return 37;
    case '%': return 38;
    case '*': return 39;
    case '+': return 40;
    case '-': return 41;
    case '.': return 42;
    case '/': return 43;
    case ':': return 44;
    default: return -1;
  }
}

bool IsAlphabetData(unsigned char c) { return AlphabetToBinary(c) >= 0 || (gGS1 && c == kGS); }

// The input in the character set it is written in; false when it cannot be
// held by any symbol.
bool prepareSource(const unsigned char* data, int length, bool gs1) {
  gGS1 = gs1;
  gSourceLength = 0;
  gRunCount = 0;
  if (gs1) {
    const int from = length > 0 && data[0] == kSymFNC1 ? 1 : 0;
    if (length - from > kMaxSource) return false;
    for (int i = from; i < length; ++i) gSource[gSourceLength++] = data[i] == kSymFNC1 ? kGS : data[i];
    if (gSourceLength > 0) gRuns[gRunCount++] = {0, gSourceLength};
  } else {
    if (length > kMaxSource) return false;
    gRunCount = MacRomanRunsForReader(data, size_t(length), QvEscapedBytes(data, length), gSource, gRuns);
    for (int r = 0; r < gRunCount; ++r) gSourceLength += gRuns[r].length;
    if (gSourceLength > kMaxSource) return false;
  }
  gDigitRun[gSourceLength] = gAlphaRun[gSourceLength] = 0;
  for (int i = gSourceLength - 1; i >= 0; --i) {
    gDigitRun[i] = IsNumeralData(gSource[i]) ? gDigitRun[i + 1] + 1 : 0;
    gAlphaRun[i] = IsAlphabetData(gSource[i]) ? gAlphaRun[i + 1] + 1 : 0;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The bit stream.

void setBitStream(int value, int bits) {
  if (m_ncDataCodeWordBit < 0) return;
  if (m_ncDataCodeWordBit + bits > kMaxBits) {
    m_ncDataCodeWordBit = -1;
    return;
  }
  for (int k = bits - 1; k >= 0; --k) {
    if ((value >> k) & 1) m_byDataCodeWord[m_ncDataCodeWordBit >> 3] |= static_cast<unsigned char>(0x80 >> (m_ncDataCodeWordBit & 7));
    ++m_ncDataCodeWordBit;
  }
}

// The mode of the segment that starts at p, in a run that ends before end.
Mode getInitDataMode(int p, int end, int group) {
  const int r = end - p;
  auto anyOf = [&](int count, auto test) {
    const int n = count < r ? count : r;
    for (int i = p; i < p + n; ++i)
      if (test(gSource[i])) return true;
    return false;
  };
  auto notAlphabet = [](unsigned char c) { return !IsAlphabetData(c); };
  const unsigned char c = gSource[p];
  if (!IsAlphabetData(c)) return k8Bit;
  if (IsNumeralData(c)) {
    if (anyOf(kInitDigitsBeforeByte[group], notAlphabet)) return k8Bit;
    if (anyOf(kInitDigitsBeforeAlpha[group], [](unsigned char x) { return IsAlphabetData(x) && !IsNumeralData(x); }))
      return kAlphabet;
    return kNumeral;
  }
  return anyOf(kInitAlphaBeforeByte[group], notAlphabet) ? k8Bit : kAlphabet;
}

// How far a segment of the mode that starts at p runs (at least 1), within
// its run (before end).
int segmentLength(Mode mode, int p, int end, int group) {
  int q = p;
  switch (mode) {
    case kNumeral:
      q = p + gDigitRun[p];
      break;
    case kAlphabet:
      while (q < end && IsAlphabetData(gSource[q]) && gDigitRun[q] < kAlphaEndsAtDigits[group]) ++q;
      break;
    case k8Bit:
      while (q < end && gDigitRun[q] < kByteEndsAtDigits[group] && gAlphaRun[q] < kByteEndsAtAlpha[group]) ++q;
      break;
  }
  return q > p ? q - p : 1;
}

// An alphanumeric character's values: GS1's separator is '%', a data '%'
// is written twice.
int alphabetValues(unsigned char c, int out[2]) {
  if (gGS1 && c == kGS) {
    out[0] = 38;
    return 1;
  }
  out[0] = out[1] = AlphabetToBinary(c);
  return gGS1 && c == '%' ? 2 : 1;
}

void writeSegment(Mode mode, int p, int n, int group) {
  const unsigned char* s = gSource + p;
  setBitStream(mode, 4);
  switch (mode) {
    case kNumeral: {
      setBitStream(n, nIndicatorLenNumeral[group]);
      int i = 0;
      for (; i + 3 <= n; i += 3) setBitStream((s[i] - '0') * 100 + (s[i + 1] - '0') * 10 + (s[i + 2] - '0'), 10);
      if (n - i == 2) setBitStream((s[i] - '0') * 10 + (s[i + 1] - '0'), 7);
      if (n - i == 1) setBitStream(s[i] - '0', 4);
      break;
    }
    case kAlphabet: {
      int count = 0, v[2];
      for (int i = 0; i < n; ++i) count += alphabetValues(s[i], v);
      setBitStream(count, nIndicatorLenAlphabet[group]);
      int pending = -1;
      for (int i = 0; i < n; ++i) {
        const int k = alphabetValues(s[i], v);
        for (int j = 0; j < k; ++j) {
          if (pending < 0) {
            pending = v[j];
          } else {
            setBitStream(pending * 45 + v[j], 11);
            pending = -1;
          }
        }
      }
      if (pending >= 0) setBitStream(pending, 6);
      break;
    }
    case k8Bit:
      setBitStream(n, nIndicatorLen8Bit[group]);
      for (int i = 0; i < n; ++i) setBitStream(s[i], 8);
      break;
  }
}

// The ECI mode indicator and the designator of an assignment number below
// 16384 (the ones written: 26 and 899).
void writeEci(int eci) {
  setBitStream(7, 4);
  if (eci < 128) setBitStream(eci, 8);
  else setBitStream(0x8000 | eci, 16);
}

// Builds the bit stream with the count lengths of the group; false on overflow.
bool encodeSourceData(int group) {
  m_ncDataCodeWordBit = 0;
  std::memset(m_byDataCodeWord, 0, sizeof m_byDataCodeWord);
  int start = 0, eci = 0;
  for (int r = 0; r < gRunCount && m_ncDataCodeWordBit >= 0; ++r) {
    if (gRuns[r].eci != eci) writeEci(eci = gRuns[r].eci);
    if (r == 0 && gGS1) setBitStream(5, 4);  // FNC1 in first position
    const int end = start + gRuns[r].length;
    for (int p = start; p < end && m_ncDataCodeWordBit >= 0;) {
      const Mode mode = getInitDataMode(p, end, group);
      const int n = segmentLength(mode, p, end, group);
      writeSegment(mode, p, n, group);
      p += n;
    }
    start = end;
  }
  return m_ncDataCodeWordBit >= 0;
}

int groupOf(int version) { return version <= 9 ? 0 : version <= 26 ? 1 : 2; }

// The smallest version of the level that holds the data, from the group of
// the minimum version on; 0 when none does. The bit stream of that group is
// left in m_byDataCodeWord.
int getEncodeVersion(int minVersion) {
  for (int group = groupOf(minVersion); group < 3; ++group) {
    if (!encodeSourceData(group)) continue;
    const int need = (m_ncDataCodeWordBit + 7) / 8;
    for (int v = kGroupFirst[group]; v <= kGroupLast[group]; ++v)
      if (QR_VersonInfo[size_t(v)].dataCodewords[m_nLevel] >= need) return v;
  }
  return 0;
}

// Terminator, padding, error correction and interleaving into m_byAllCodeWord.
void makeCodewords() {
  const VersionInfo& info = QR_VersonInfo[size_t(m_nVersion)];
  const int capacity = info.dataCodewords[m_nLevel];
  m_nDataBits = m_ncDataCodeWordBit;
  const int room = capacity * 8 - m_ncDataCodeWordBit;
  m_ncDataCodeWordBit += room < 4 ? room : 4;  // the terminator's zero bits
  int n = (m_ncDataCodeWordBit + 7) / 8;
  for (bool ec = true; n < capacity; ec = !ec) m_byDataCodeWord[n++] = ec ? 0xEC : 0x11;

  const BlockKind* kinds = info.blocks[m_nLevel];
  const int blocks = kinds[0].count + kinds[1].count;
  const int ecCount = kinds[0].total - kinds[0].data;
  const QvReedSolomon rs(QvFieldQR(), 0, ecCount);
  int start[kMaxBlocks + 1];
  int at = 0;
  for (int b = 0; b < blocks; ++b) {
    start[b] = at;
    const int data = b < kinds[0].count ? kinds[0].data : kinds[1].data;
    rs.encode(m_byDataCodeWord + at, data, m_byRSWork[b]);
    at += data;
  }
  start[blocks] = at;
  m_ncAllCodeWord = 0;
  const int longest = kinds[1].count ? kinds[1].data : kinds[0].data;
  for (int k = 0; k < longest; ++k)
    for (int b = 0; b < blocks; ++b)
      if (start[b] + k < start[b + 1]) m_byAllCodeWord[m_ncAllCodeWord++] = m_byDataCodeWord[start[b] + k];
  for (int k = 0; k < ecCount; ++k)
    for (int b = 0; b < blocks; ++b) m_byAllCodeWord[m_ncAllCodeWord++] = m_byRSWork[b][k];
}

// ---------------------------------------------------------------------------
// The matrix.

constexpr unsigned char kFunction = 32, kFunctionDark = 16, kData = 2, kMasked = 1;

void setModule(int x, int y, bool dark) {
  m_byModuleData[x][y] = static_cast<unsigned char>(kFunction | (dark ? kFunctionDark : 0));
}

void setFinderPatternAtX(int x, int y) {
  static const unsigned char rows[7] = {0x7F, 0x41, 0x5D, 0x5D, 0x5D, 0x41, 0x7F};
  for (int j = 0; j < 7; ++j)
    for (int i = 0; i < 7; ++i) setModule(x + i, y + j, (rows[j] >> (6 - i)) & 1);
}

void setAlignmentPatternAtX(int x, int y) {
  static const unsigned char rows[5] = {0x1F, 0x11, 0x15, 0x11, 0x1F};
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) setModule(x - 2 + i, y - 2 + j, (rows[j] >> (4 - i)) & 1);
}

void setVersionPattern() {
  if (m_nVersion < 7) return;
  int value = m_nVersion << 12;
  for (int bit = 17; bit >= 12; --bit)
    if (value & (1 << bit)) value ^= 0x1F25 << (bit - 12);
  const int bits = m_nVersion << 12 | (value & 0xFFF);
  const int n = m_nSymbolSize;
  for (int k = 0; k < 18; ++k) {
    const bool dark = (bits >> k) & 1;
    setModule(k / 3, n - 11 + k % 3, dark);
    setModule(n - 11 + k % 3, k / 3, dark);
  }
}

void setFunctionModule() {
  const int n = m_nSymbolSize;
  setFinderPatternAtX(0, 0);
  setFinderPatternAtX(n - 7, 0);
  setFinderPatternAtX(0, n - 7);
  for (int i = 0; i < 8; ++i) {  // separators
    setModule(i, 7, false);
    setModule(7, i, false);
    setModule(n - 8 + i, 7, false);
    setModule(n - 8, i, false);
    setModule(i, n - 8, false);
    setModule(7, n - 8 + i, false);
  }
  for (int i = 0; i < 9; ++i) {  // format areas, written at the end
    setModule(i, 8, false);
    setModule(8, i, false);
  }
  for (int i = 0; i < 8; ++i) {
    setModule(n - 8 + i, 8, false);
    setModule(8, n - 8 + i, false);
  }
  setVersionPattern();
  const VersionInfo& info = QR_VersonInfo[size_t(m_nVersion)];
  if (info.alignCount > 0) {
    int coords[7] = {6};
    for (int i = 0; i < info.alignCount; ++i) coords[i + 1] = info.align[i];
    for (int i = 0; i <= info.alignCount; ++i)
      for (int j = 0; j <= info.alignCount; ++j)
        if (!(m_byModuleData[coords[i]][coords[j]] & kFunction)) setAlignmentPatternAtX(coords[i], coords[j]);
  }
  for (int i = 8; i <= n - 9; ++i) {  // timing patterns
    setModule(i, 6, i % 2 == 0);
    setModule(6, i, i % 2 == 0);
  }
}

void setCodeWordPattern() {
  const int n = m_nSymbolSize;
  const int bits = m_ncAllCodeWord * 8;
  int k = 0;
  bool upward = true;
  for (int right = n - 1; right >= 1; right -= 2) {
    if (right == 6) right = 5;  // the column pair beside the vertical timing pattern
    for (int step = 0; step < n; ++step) {
      const int y = upward ? n - 1 - step : step;
      for (int x = right; x >= right - 1; --x) {
        if (m_byModuleData[x][y] & kFunction) continue;
        if (k < bits && ((m_byAllCodeWord[k >> 3] >> (7 - (k & 7))) & 1)) m_byModuleData[x][y] = kData;
        ++k;
      }
    }
    upward = !upward;
  }
}

bool maskCondition(int mask, int i, int j) {  // i the row, j the column
  switch (mask) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default: return ((i * j) % 3 + (i + j) % 2) % 2 == 0;
  }
}

void setMaskingPattern(int mask) {
  const int n = m_nSymbolSize;
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      unsigned char& m = m_byModuleData[x][y];
      if (m & kFunction) continue;
      const bool bit = (m & kData) != 0;
      m = static_cast<unsigned char>((m & kData) | ((bit != maskCondition(mask, y, x)) ? kMasked : 0));
    }
}

// Calls set(x, y, dark) for every module of the format information of the
// mask at the current level, both copies, and for the dark module beside
// the lower one.
template <typename Set>
void placeFormatInfo(int mask, Set set) {
  static const int levelBits[4] = {1, 0, 3, 2};  // L, M, Q, H
  const int data = levelBits[m_nLevel] << 3 | mask;
  int value = data << 10;
  for (int bit = 14; bit >= 10; --bit)
    if (value & (1 << bit)) value ^= 0x537 << (bit - 10);
  const int bits = ((data << 10) | (value & 0x3FF)) ^ 0x5412;
  const int n = m_nSymbolSize;
  for (int k = 0; k < 15; ++k) {
    const bool dark = (bits >> k) & 1;
    if (k < 6) set(8, k, dark);
    else if (k == 6) set(8, 7, dark);
    else if (k == 7) set(8, 8, dark);
    else if (k == 8) set(7, 8, dark);
    else set(14 - k, 8, dark);
    if (k < 8) set(n - 1 - k, 8, dark);
    else set(8, n - 15 + k, dark);
  }
  set(8, n - 8, true);
}

void setFormatInfoPattern(int mask) { placeFormatInfo(mask, setModule); }

// Whether the four modules before position `first` of a line (or after
// position `last`) are light; the symbol's edge counts as light.
bool lightBefore(const unsigned char* m, int stride, int first) {
  for (int i = first - 1; i >= first - 4 && i >= 0; --i)
    if (m[i * stride]) return false;
  return true;
}
bool lightAfter(const unsigned char* m, int stride, int last, int n) {
  for (int i = last + 1; i <= last + 4 && i < n; ++i)
    if (m[i * stride]) return false;
  return true;
}

// The mask score of a matrix, row-major, 1 dark: the four penalty rules of
// the QR Code symbology.
int countPenalty(const unsigned char* dark, int n) {
  int score = 0;
  // Runs of one colour of 5 or more (3 for five, one more for each further
  // module), and the finder-like pattern 1011101 with four light modules
  // (or the edge) before or after it, in rows and columns.
  for (int line = 0; line < n; ++line) {
    for (int across = 0; across < 2; ++across) {
      const int stride = across ? n : 1;
      const unsigned char* m = across ? dark + line : dark + size_t(line) * size_t(n);
      int run = 0;
      unsigned char last = 2;
      unsigned window = 0;
      for (int i = 0; i < n; ++i) {
        const unsigned char c = m[i * stride];
        if (c == last) {
          ++run;
        } else {
          if (run >= 5) score += run - 2;
          run = 1;
          last = c;
        }
        window = ((window << 1) | c) & 0x7F;
        if (i >= 6 && window == 0x5D && (lightBefore(m, stride, i - 6) || lightAfter(m, stride, i, n))) score += 40;
      }
      if (run >= 5) score += run - 2;
    }
  }
  // 2 x 2 blocks of one colour.
  for (int y = 0; y + 1 < n; ++y) {
    const unsigned char* a = dark + size_t(y) * size_t(n);
    const unsigned char* b = a + n;
    for (int x = 0; x + 1 < n; ++x)
      if (a[x] == a[x + 1] && a[x] == b[x] && a[x] == b[x + 1]) score += 3;
  }
  // Balance: 10 for every whole 5 % that the share of dark modules lies
  // away from half.
  int darkCount = 0;
  for (int i = 0; i < n * n; ++i) darkCount += dark[i] != 0;
  return score + 10 * (std::abs(200 * darkCount - 100 * n * n) / (10 * n * n));
}

// The matrix under one mask, row-major, 1 dark: function modules as they
// are, the others their data bit inverted where the mask's condition holds.
template <int Mask>
void maskedCopy(const unsigned char* base, const unsigned char* function, unsigned char* work, int n) {
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int i = y * n + x;
      work[i] = static_cast<unsigned char>(function[i] ? base[i] : base[i] ^ maskCondition(Mask, y, x));
    }
}

// The mask of the lowest score; the first of equal scores.
int chooseMask() {
  static unsigned char base[kMaxSize * kMaxSize], function[kMaxSize * kMaxSize], work[kMaxSize * kMaxSize];
  static void (*const masked[8])(const unsigned char*, const unsigned char*, unsigned char*, int) = {
      maskedCopy<0>, maskedCopy<1>, maskedCopy<2>, maskedCopy<3>,
      maskedCopy<4>, maskedCopy<5>, maskedCopy<6>, maskedCopy<7>};
  const int n = m_nSymbolSize;
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      const unsigned char m = m_byModuleData[x][y];
      function[y * n + x] = (m & kFunction) != 0;
      base[y * n + x] = (m & kFunction) ? (m & kFunctionDark) != 0 : (m & kData) != 0;
    }
  int best = 0, bestScore = 0;
  for (int mask = 0; mask < 8; ++mask) {
    // The matrix as it will stand: masked, with the format information of
    // this mask and the dark module.
    masked[mask](base, function, work, n);
    placeFormatInfo(mask, [n](int x, int y, bool dark) { work[y * n + x] = dark; });
    const int score = countPenalty(work, n);
    if (mask == 0 || score < bestScore) {
      best = mask;
      bestScore = score;
    }
  }
  return best;
}

void formatModule() {
  std::memset(m_byModuleData, 0, sizeof m_byModuleData);
  setFunctionModule();
  setCodeWordPattern();
  if (m_nMaskingNo < 0 || m_nMaskingNo > 7) m_nMaskingNo = chooseMask();
  setMaskingPattern(m_nMaskingNo);
  setFormatInfoPattern(m_nMaskingNo);
  const int n = m_nSymbolSize;
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      unsigned char& m = m_byModuleData[x][y];
      m = (m & (kFunctionDark | kMasked)) ? 1 : 0;
    }
}

// Builds the symbol; 0 when built, else 1 after noting why not.
int encodeData(const unsigned char* data, int length, int level, int minVersion, int autoExtend, int mask,
               bool gs1) {
  m_nLevel = level >= 0 && level <= 3 ? level : 0;
  m_nMaskingNo = mask >= 0 && mask <= 7 ? mask : -1;
  m_nVersion = 0;
  m_nDataBits = 0;
  const char levelName = "LMQH"[m_nLevel];
  if (!data || length <= 0) {
    QvNoteRefusal("QR Code needs data; nothing was made.");
    return 1;
  }
  if (minVersion < 0 || minVersion > 40) minVersion = 0;
  const bool fits = prepareSource(data, length, gs1);
  if (fits && gSourceLength == 0) {
    QvNoteRefusal("QR Code needs data; nothing was made.");
    return 1;
  }
  int version = fits ? getEncodeVersion(minVersion) : 0;
  if (version == 0) {
    QvNoteRefusal("QR Code cannot encode this data: it is too long for version 40 at error-correction level %c.",
                  levelName);
    return 1;
  }
  if (minVersion > 0) {
    if (version <= minVersion) {
      version = minVersion;
    } else if (!autoExtend) {
      QvNoteRefusal("QR Code cannot encode this data: it is too long for version %d at error-correction level %c.",
                    minVersion, levelName);
      return 1;
    }
  }
  m_nVersion = version;
  m_nSymbolSize = 4 * version + 17;
  makeCodewords();
  formatModule();
  return 0;
}

void outputarray() {
  QvPutMatrix(m_nSymbolSize, m_nSymbolSize, [](int x, int y) { return m_byModuleData[x][y] != 0; });
}

}  // namespace

int QRencodeData(const unsigned char* text, int length, int level, int minVersion, int autoExtend, int mask) {
  QvClearElements();
  const bool gs1 = code == kCodeQRCode && variation1 == kVarQRGS1;
  if (encodeData(text, length, level, minVersion, autoExtend, mask, gs1) != 0) {
    m_nVersion = 0;
    QvReportRefusal();
    return 1;
  }
  outputarray();
  return 0;
}

QvQRSymbolInfo QvQRLastSymbol() {
  QvQRSymbolInfo info;
  info.version = m_nVersion;
  info.level = m_nLevel;
  info.mask = m_nMaskingNo;
  info.dataBits = m_nDataBits;
  return info;
}
