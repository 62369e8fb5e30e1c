// GS1 element strings packed into bit strings, for DataBar Expanded and the
// composite components: an encodation method for the leading identifiers,
// general-purpose compaction in numeric, alphanumeric and ISO 646 sub-modes
// (and the alpha sub-mode of AI 90 data), then padding to the symbol size.
#pragma once

// Which symbols the bits are sized for (linFlag).
enum QvGS1Family {
  kGS1Expanded = 1,      // DataBar Expanded: 12-bit symbol characters
  kGS1CompositeAB = 0,   // CC-A and CC-B: the bit capacities of CCSizes
  kGS1CompositeC = -1,   // CC-C: a PDF417 symbol of byte-compacted data
};

struct QvGS1Packing {
  QvGS1Family linFlag = kGS1Expanded;
  int rowWidth = 22;             // Expanded: segments per row
  const int* CCSizes = nullptr;  // CC-A/B: capacities in bits, ending with 0
  int colCnt = 0;                // CC-C: the most columns on entry, the columns chosen after
  int rowCnt = 0;                // CC-C: the rows chosen
  int eccCnt = 0;                // CC-C: the error-correction codewords
};

constexpr int kGS1BitBuffer = 8264;  // the most bits of any symbol (CC-C)

// The bit at index i of a bit string, most significant bit of each byte
// first (0 or 1).
inline int getBit(const unsigned char* bits, int i) { return bits[i / 8] >> (7 - i % 8) & 1; }

struct QvGS1Bits {
  unsigned char bits[kGS1BitBuffer / 8] = {};
  int count = 0;
};

// Character classes of GS1 data: numeric 1 ('#' and digits), FNC1 2 ('#'),
// alphanumeric 4, ISO 646 8; 0 for a character no sub-mode has.
int QvGS1Class(unsigned char c);

// Packs text ('#' FNC1 after a variable-length field, '^' symbol separator)
// into bits, after `first` bits already written (Expanded: the linkage bit).
// Returns the size chosen (Expanded: data symbol characters; CC-A/B: the
// index into CCSizes; CC-C: the data bytes), or -1 when the data fits no size.
int QvGS1Pack(const char* text, QvGS1Packing& packing, QvGS1Bits& out, int firstBit, int firstBitValue);
