// Aztec Code and Aztec Runes, Code One and Micro QR Code through libzint:
// each adapter fills a zint symbol record with fixed options, lets zint
// encode the data and copies the module rows into the element string.
//
// The system's texts are Mac Roman; zint is given them as UTF-8 in its
// Unicode input mode, so it chooses the character set the symbology defaults
// to and adds an ECI where the text needs one (Micro QR, which has no ECI,
// refuses characters that neither ISO 8859-1 nor Shift JIS holds). Bytes
// beyond ASCII that an escape gave are bytes, not letters: a text with them
// goes in zint's data mode, converted here, in segments with their ECIs
// where it needs them. GS1 data goes through zint's GS1 input mode, which
// writes FNC1 as the symbology defines it.
#include "codes2d/ZintAdapters.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "codes/Codes.h"
#include "codes/Encoders.h"
#include "codes2d/Matrix.h"
#include "state/Shared.h"
#include "toolbox/Fonts.h"
#include "toolbox/ZintLibrary.h"

namespace {

constexpr int kMaxRows = int(sizeof(zint_symbol::encoded_data) / sizeof(zint_symbol::encoded_data[0]));
constexpr int kMaxColumns = int(sizeof(zint_symbol::encoded_data[0])) * 8;

bool moduleIsSet(const zint_symbol* symbol, int row, int column) {
  return (symbol->encoded_data[row][column >> 3] >> (column & 7)) & 1;
}

struct Request {
  const char* name;  // the symbology, for messages
  int symbology;
  int option1;
  bool gs1;  // data typed as GS1 identifiers in parentheses
  bool eci = true;  // the symbology has ECIs
};

// Whether an escape gave a byte beyond ASCII of the data.
bool escapedBeyondAscii(const unsigned char* data, int length) {
  const bool* escaped = QvEscapedBytes(data, length);
  if (!escaped) return false;
  for (int i = 0; i < length; ++i)
    if (escaped[i] && data[i] >= 0x80) return true;
  return false;
}

// Encodes the data as the reader is to read it; zint's result.
int encode(const Request& r, zint_symbol* symbol, const unsigned char* data, int length) {
  if (r.gs1 || !escapedBeyondAscii(data, length)) {
    symbol->input_mode = r.gs1 ? GS1_MODE | GS1PARENS_MODE | GS1NOCHECK_MODE : UNICODE_MODE;
    const std::string text = MacRomanToUtf8(data, size_t(length));
    return QvZint().ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
  }
  symbol->input_mode = DATA_MODE;
  std::vector<unsigned char> bytes(3 * size_t(length));
  std::vector<QvReaderRun> runs(static_cast<size_t>(length));
  const int count = MacRomanRunsForReader(data, size_t(length), QvEscapedBytes(data, length), bytes.data(), runs.data());
  if (!r.eci && (count != 1 || runs[0].eci != 0)) {
    std::snprintf(symbol->errtxt, sizeof symbol->errtxt,
                  "it has no ECI to carry escaped bytes beside characters that ISO 8859-1 lacks.");
    return ZINT_ERROR_INVALID_DATA;
  }
  std::vector<zint_seg> segments(static_cast<size_t>(count));
  unsigned char* at = bytes.data();
  for (int k = 0; k < count; ++k) {
    segments[size_t(k)] = {at, runs[size_t(k)].length, runs[size_t(k)].eci};
    at += runs[size_t(k)].length;
  }
  return QvZint().ZBarcode_Encode_Segs(symbol, segments.data(), count);
}

// The adapter steps; 0 when a symbol was written, 1 after reporting why none
// could be made.
int makeWithZint(const Request& r, const unsigned char* data, int length) {
  QvClearElements();
  if (!data || length <= 0) {
    QvNoteRefusal("%s needs data; nothing was made.", r.name);
    QvReportRefusal();
    return 1;
  }
  if (!QvZintAvailable()) {
    QvNoteRefusal("%s cannot be made: the zint library cannot be loaded.", r.name);
    QvReportRefusal();
    return 1;
  }
  zint_symbol* symbol = QvZint().ZBarcode_Create();
  if (!symbol) {
    QvNoteRefusal("Not enough memory to make the %s symbol.", r.name);
    QvReportRefusal();
    return 1;
  }
  symbol->symbology = r.symbology;
  symbol->option_1 = r.option1;
  symbol->option_2 = 0;
  symbol->output_options = 0;
  symbol->scale = 10.0f;
  std::strcpy(symbol->fgcolour, "000000");
  std::strcpy(symbol->bgcolour, "ffffff");
  const int result = encode(r, symbol, data, length);
  if (result >= ZINT_ERROR || symbol->rows <= 0 || symbol->width <= 0) {
    QvNoteRefusal("%s cannot encode this data: %s", r.name, symbol->errtxt[0] ? symbol->errtxt : "zint made no symbol.");
    QvZint().ZBarcode_Delete(symbol);
    QvReportRefusal();
    return 1;
  }
  debugMatrixAztec(symbol, symbol->width, symbol->rows);
  QvZint().ZBarcode_Delete(symbol);
  return 0;
}

}  // namespace

void debugMatrixAztec(const zint_symbol* symbol, int columns, int rows) {
  if (columns > kMaxColumns) columns = kMaxColumns;
  if (rows > kMaxRows) rows = kMaxRows;
  QvPutMatrix(columns, rows, [symbol](int x, int y) { return moduleIsSet(symbol, y, x); });
}

int MakeAztec(const unsigned char* data, int length, int mode) {
  if (mode >= 2) return makeWithZint({"Aztec Runes", BARCODE_AZRUNE, 0, false}, data, length);
  return makeWithZint({"Aztec Code", BARCODE_AZTEC, 3, mode == 1}, data, length);
}

int MakeCodeOne(const unsigned char* data, int length, int mode) {
  return makeWithZint({"Code One", BARCODE_CODEONE, 0, mode == 1}, data, length);
}

int MakeMicroQR(const unsigned char* data, int length, int mode) {
  return makeWithZint({"Micro QR Code", BARCODE_MICROQR, 1, mode == 1, false}, data, length);
}
