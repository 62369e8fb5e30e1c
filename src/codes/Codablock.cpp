// Codablock F: a column of Code 128 rows of ten data characters each, read in
// code set B, with fillers and the two symbol check characters K1 and K2 at
// the end. Every row stands once in the element string, ended by byte 13.
#include <cstring>

#include "state/Shared.h"
#include "codes/Code128.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"

namespace {

constexpr int kColumns = 10;
// Rows of a symbol; the element string holds 44 rows of the widest characters.
constexpr int kMinRows = 2;
constexpr int kMaxRows = 44;
constexpr int kMaxData = kColumns * kMaxRows - 3;

}  // namespace

int CodaBlock(char* data) {
  cu_len = 0;
  int n = len1;
  if (n < 0 || n >= kMainCodeSize) n = int(strnlen(data, kMainCodeSize - 1));
  if (n > kMaxData) {
    QvNoteRefusal("The data is too long for Codablock F: at most %d characters (%d rows).", kMaxData, kMaxRows);
    QvReportRefusal();
    return 1;
  }
  // Each character by name, as the other codes refuse theirs (data is chMainCode).
  len1 = n;
  if (QvTextOutsideSet("Codablock F", "the characters of code set B (ASCII 32 to 127)",
                       [](unsigned char c) { return c >= 32 && c <= 127; }))
    return 1;

  int rows = kMinRows;
  while (kColumns * rows - 3 < n) ++rows;
  unsigned char symbol[kColumns * kMaxRows];
  std::memcpy(symbol, data, size_t(n));
  long k1 = 0, k2 = 0;
  for (int i = 0; i < n; ++i) {
    k1 += long(symbol[i]) * (i + 1);
    k2 += long(symbol[i]) * i;
  }
  int length = n;
  for (bool codeB = true; length <= kColumns * rows - 3; codeB = !codeB)
    symbol[length++] = codeB ? kSymCodeB : kSymCodeC;
  symbol[length++] = static_cast<unsigned char>(k1 % 86 + 32);
  symbol[length++] = static_cast<unsigned char>(k2 % 86 + 32);

  for (int row = 0; row < rows; ++row) {
    chMainCode[0] = static_cast<char>(kSymStartA);
    chMainCode[1] = static_cast<char>(kSymCodeB);
    std::memcpy(chMainCode + 2, symbol + kColumns * row, kColumns);
    len1 = 2 + kColumns;
    chMainCode[len1] = 0;
    OTE();
    for (int i = 0; i < 7; ++i) QvPutElement(59);
    for (int i = 0; i < len1; ++i) C128(i);
    Maker2(kCode128Stop);
    for (int i = 0; i < 7; ++i) QvPutElement(59);
    QvPutElement(13);
  }
  return 0;
}
