// PDF417 and Macro PDF417: the symbol builder behind the three entries of
// Encoders.h (text compaction, byte compaction, truncated), the codeword
// compaction, the error correction over GF(929) and the row writers.
#pragma once

#include <cstddef>
#include <cstdint>

// Results of BuildPDF417.
enum : int {
  kPdf417Done = 0,
  kPdf417NoRoomForEc = -1001,    // the data fits, but not with its error correction
  kPdf417NoRoomForData = -1002,  // the data alone does not fit
  kPdf417MacroHeader = -1003,    // a leading '*' without a usable Macro PDF417 header
  kPdf417TooLarge = -1004,       // the rows would not fit into the element string
};

// Element forms of the row writers: one byte per module (';' light, 190
// dark), or three module rows per line from the base 'D', ':' or '0'.
enum : int { kPdf417OneBytePerModule = 32, kPdf417ThreeRowD = 2, kPdf417ThreeRowColon = 4 };

// Builds the symbol of text into the element string chNum/cu_len (from
// cu_len 0): rows, data columns and error-correction level 1 to 8 are taken
// within the limits of the format (a level out of range becomes 5; rows
// above 90 become 89, data columns above 28 become 27; a symbol of more than
// 928 codewords loses rows until it has no more). ByteComp chooses the
// compaction (1 byte, 2 numeric, else text). A text that begins with '*' is a
// Macro PDF417 segment: "*index;file id parts split by \*data", "*L..." for
// the last segment. The text itself is never changed; the two names that are
// not used are accepted for the callers that pass them. Returns one of the
// results above; on failure the element string is left empty.
int BuildPDF417(int style, const char* unused1, const char* unused2, int rows, int dataColumns, int level,
                const char* text, unsigned char* unusedOutput, int truncated);

// Sets BW (error-correction level), Siz and Hei (data columns and rows) from
// the length of chMainCode.
void calcpdfrowcols();

// The codewords of the last symbol BuildPDF417 was given, kept until the
// next one (for the tests and for diagnostics).
struct QvPdf417Symbol {
  int ec_level = 0;           // 1 to 8
  int eclen = 0;              // error-correction codewords
  int number_of_rows = 0;
  int number_of_columns = 0;  // data columns + 2 (the row indicators)
  int codeindex = 0;          // codewords stored in datall
  int datall[1024] = {};      // length descriptor, data, pads, Macro block, error correction
  int macrolen = 0;
  int macrostr[200] = {};     // the Macro PDF417 control block
  int rows_columns[90][32] = {};  // codeword matrix with row indicators; 929 empty
};
const QvPdf417Symbol& QvPdf417Last();

// Field helpers (also for the text links of the label renderer). Fields are
// counted from 1; the result is always terminated and cut at outSize - 1.
// GetChunk: the text up to the first separator (empty, 0, when there is
// none); returns the characters copied.
int GetChunk(const char* text, char* out, size_t outSize, char separator);
// Separators + 1 (an empty text has one field).
int NumFields(const char* text, char separator);
// Field n, or the last field when the text has fewer. Returns 0.
int NthField(const char* text, char* out, size_t outSize, char separator, int n);
template <size_t N>
int NthField(const char* text, char (&out)[N], char separator, int n) {
  return NthField(text, out, N, separator, n);
}

// Mac Roman to the Windows code page 1252 as PDF417 carries text: length
// bytes in place; returns length + 1.
int MACtoANSI2(char* text, int length);

// Mac Roman bytes and their DOS code page bytes, in pairs.
extern const unsigned char ForeignFilterCodePage437[84][2];

// Codeword patterns: [row mod 3][codeword] as 17 modules from the most
// significant bit, 1 dark; entry 929 is 17 light modules.
extern const uint32_t PDF417_BITS[3][930];

// The compaction modes, writing through a codeword sink (PDF417Compaction.cpp).
class QvPdf417Sink {
 public:
  QvPdf417Sink(int* store, int capacity) : store_(store), capacity_(capacity) {}
  void put_back(int codeword) {
    if (count_ < capacity_) store_[count_++] = codeword;
    else overflow_ = true;
  }
  int count() const { return count_; }
  bool overflow() const { return overflow_; }

 private:
  int* store_;
  int capacity_;
  int count_ = 0;
  bool overflow_ = false;
};
// Text compaction from the Alpha sub-mode (no latch in front); bytes that no
// text sub-mode has go by the byte shift or as a byte-compacted run.
void newtext_compress(const unsigned char* text, int length, QvPdf417Sink& sink);
// Byte compaction, latch included (913 and the byte for a single byte).
void newbyte_compact(const unsigned char* text, int length, QvPdf417Sink& sink);
// Numeric compaction of digits in groups of 44, without a latch.
void nc(const char* digits, int length, QvPdf417Sink& sink);
// Class bits of a character (Alpha 8, Lower 4, Mixed 2, Punctuation 1, 14
// for the space, 16 for a byte of 128 or more, 0 for none) and its value.
int get_ctype(unsigned char c, int* value);

// Error correction and rows (PDF417Rows.cpp).
// The k error-correction codewords of n codewords (k = 1 to 512).
void generateEC(const int* codewords, int n, int k, int* ec);
// Left and right row indicator of row r.
int do_row_begin(const QvPdf417Symbol& s, int r);
int do_row_end(const QvPdf417Symbol& s, int r);
// Module bytes appended to the element string: outbit2 one module (';'
// light, 190 dark; any other value nothing); outbit4 and outbit42 one
// column of three modules, base + 48 (outbit42: base + 56) + 4 top + 2
// middle + bottom.
void outbit2(int module);
void outbit4(int top, int middle, int bottom, int base);
void outbit42(int top, int middle, int bottom, int base);
// The three-row form with alternating byte ranges: the even module columns
// from base + 48 (outbit4), the odd ones from base + 56 (outbit42). The
// builder selects no style that writes it; it writes the symbol s afresh
// into the element string.
void PDF417_encodeText3RowCharCompressed(const QvPdf417Symbol& s, int base, int truncated);
