// PDF417 error correction over the integers modulo 929, the codeword matrix
// with its row indicators, and the module rows of the element string.
#include "codes2d/PDF417.h"
#include "codes2d/Matrix.h"
#include "codes2d/PDF417Internal.h"
#include "codes/Codes.h"
#include "state/Shared.h"

#include <vector>

namespace {

constexpr int kPrime = 929;

// Generator coefficients of k error-correction codewords: the product of
// (x - 3^i), i = 1 to k, modulo 929, highest power first without the
// leading 1. Made once per k on first use.
const int* coeff_init_32(int k) {
  static std::vector<int> coefficients[513];
  std::vector<int>& g = coefficients[k];
  if (g.empty()) {
    std::vector<int> poly(size_t(k) + 1, 0);  // poly[j]: coefficient of x^(degree - j)
    poly[0] = 1;
    int power = 1;
    for (int i = 1; i <= k; ++i) {
      power = power * 3 % kPrime;
      poly[size_t(i)] = 0;
      for (int j = i; j >= 1; --j)
        poly[size_t(j)] = (poly[size_t(j)] + kPrime - poly[size_t(j - 1)] * power % kPrime) % kPrime;
    }
    g.assign(poly.begin() + 1, poly.end());
  }
  return g.data();
}

const char* const kStart = "11111111010101000";
const char* const kStop = "11111110100010100";  // the stop pattern's last bar follows apart

}  // namespace

void generateEC(const int* codewords, int n, int k, int* ec) {
  if (k < 1 || k > 512) return;
  const int* g = coeff_init_32(k);
  int c[512] = {};
  for (int i = 0; i < n; ++i) {
    const int t = (codewords[i] + c[k - 1]) % kPrime;
    for (int j = k - 1; j >= 1; --j) {
      const int v = c[j - 1] - t * g[k - 1 - j] % kPrime;
      c[j] = v < 0 ? v + kPrime : v;
    }
    const int v = t * g[k - 1] % kPrime;
    c[0] = v == 0 ? 0 : kPrime - v;
  }
  for (int j = 0; j < k; ++j) ec[j] = (kPrime - c[k - 1 - j]) % kPrime;
}

namespace {

// The three row-indicator values of row r: rows, level and columns, each
// in the cluster that carries it.
int indicator(const QvPdf417Symbol& s, int r, int kind) {
  const int R = s.number_of_rows, W = s.number_of_columns - 2, L = s.ec_level;
  const int base = 30 * (r / 3);
  switch (kind) {
    case 0: return base + (R - 1) / 3;
    case 1: return base + 3 * L + (R - 1) % 3;
    default: return base + W - 1;
  }
}

}  // namespace

int do_row_begin(const QvPdf417Symbol& s, int r) { return indicator(s, r, r % 3); }
int do_row_end(const QvPdf417Symbol& s, int r) { return indicator(s, r, (r + 2) % 3); }

void do_rows_columns(QvPdf417Symbol& s, int truncated) {
  const int R = s.number_of_rows, W = s.number_of_columns - 2;
  for (int r = 0; r < 90; ++r)
    for (int col = 0; col < 32; ++col) s.rows_columns[r][col] = 929;
  for (int r = 0; r < R; ++r) {
    s.rows_columns[r][0] = do_row_begin(s, r);
    for (int m = 0; m < W; ++m) s.rows_columns[r][1 + m] = s.datall[r * W + m];
    if (!truncated) s.rows_columns[r][W + 1] = do_row_end(s, r);
  }
}

int QvPdf417OutputSize(int style, int rows, int columns, int truncated) {
  const int perRow = truncated ? 17 * columns + 2 : 17 * columns + 36;
  const int lines = style == kPdf417OneBytePerModule ? rows : (rows + 2) / 3;
  return lines * perRow;
}

// The modules of one row (1 dark), or all light for a row that is absent.
int QvPdf417RowModules(const QvPdf417Symbol& s, int r, int truncated, unsigned char* m) {
  int n = 0;
  const bool present = r < s.number_of_rows;
  auto pattern = [&](const char* p) {
    for (int i = 0; i < 17; ++i) m[n++] = present && p[i] == '1';
  };
  pattern(kStart);
  const int columns = truncated ? s.number_of_columns - 1 : s.number_of_columns;
  for (int col = 0; col < columns; ++col) {
    const uint32_t bits = present ? PDF417_BITS[r % 3][s.rows_columns[r][col]] : 0;
    for (int i = 16; i >= 0; --i) m[n++] = (bits >> i) & 1;
  }
  if (!truncated) pattern(kStop);
  m[n++] = present;
  return n;
}

void outbit2(int module) {
  if (module == 0 || module == 1) QvPutElement(module ? 190 : ';');
}

void outbit4(int top, int middle, int bottom, int base) {
  QvPutElement(static_cast<unsigned char>(base + 48 + 4 * top + 2 * middle + bottom));
}

void outbit42(int top, int middle, int bottom, int base) {
  QvPutElement(static_cast<unsigned char>(base + 56 + 4 * top + 2 * middle + bottom));
}

namespace {

// One byte per module (';' light, 190 dark), one line per row.
void PDF417_encodeText(const QvPdf417Symbol& s, int truncated) {
  unsigned char modules[17 * 32 + 36];
  for (int r = 0; r < s.number_of_rows; ++r) {
    const int n = QvPdf417RowModules(s, r, truncated, modules);
    for (int i = 0; i < n; ++i) outbit2(modules[i]);
    QvPutElement(13);
  }
}

// Three module rows to a line, one byte per module column; with alternate,
// the odd columns take the second byte range (outbit42).
void threeRows(const QvPdf417Symbol& s, int base, int truncated, bool alternate) {
  unsigned char top[17 * 32 + 36], middle[17 * 32 + 36], bottom[17 * 32 + 36];
  for (int r = 0; r < s.number_of_rows; r += 3) {
    const int n = QvPdf417RowModules(s, r, truncated, top);
    QvPdf417RowModules(s, r + 1, truncated, middle);
    QvPdf417RowModules(s, r + 2, truncated, bottom);
    for (int i = 0; i < n; ++i) {
      if (alternate && i % 2 == 1) outbit42(top[i], middle[i], bottom[i], base);
      else outbit4(top[i], middle[i], bottom[i], base);
    }
    QvPutElement(13);
  }
}

// Three module rows to a line: base + 48 + 4 top + 2 middle + bottom.
void PDF417_encodeText3RowChar(const QvPdf417Symbol& s, int base, int truncated) { threeRows(s, base, truncated, false); }

}  // namespace

void PDF417_encodeText3RowCharCompressed(const QvPdf417Symbol& s, int base, int truncated) {
  QvClearElements();
  threeRows(s, base, truncated, true);
  QvEndElements();
}

void QvPdf417WriteRows(const QvPdf417Symbol& s, int style, int truncated) {
  if (style == kPdf417OneBytePerModule) PDF417_encodeText(s, truncated);
  else PDF417_encodeText3RowChar(s, style == kPdf417ThreeRowD ? 20 : style == kPdf417ThreeRowColon ? 10 : 0, truncated);
  QvEndElements();
}
