// Data Matrix ECC 200: Reed-Solomon blocks and their interleaving, the
// finder and timing borders of the data regions, the symbol character
// placement and the matrix form of the element string.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "codes/Codes.h"
#include "codes2d/DataMatrixInternal.h"
#include "codes2d/Matrix.h"
#include "codes2d/ReedSolomon.h"
#include "state/Shared.h"

namespace {

// The placement works on the mapping matrix through these.
int* garray;
int gnrow;
int gncol;

void module(int row, int col, int chr, int bit) {
  if (row < 0) {
    row += gnrow;
    col += 4 - ((gnrow + 4) % 8);
  }
  if (col < 0) {
    col += gncol;
    row += 4 - ((gncol + 4) % 8);
  }
  garray[row * gncol + col] = 10 * chr + bit;
}

// The eight modules of a codeword in the usual shape, its last at (row, col).
void utah(int row, int col, int chr) {
  module(row - 2, col - 2, chr, 1);
  module(row - 2, col - 1, chr, 2);
  module(row - 1, col - 2, chr, 3);
  module(row - 1, col - 1, chr, 4);
  module(row - 1, col, chr, 5);
  module(row, col - 2, chr, 6);
  module(row, col - 1, chr, 7);
  module(row, col, chr, 8);
}

// The four corner shapes.
void corner(int which, int chr) {
  static const int kPlaces[4][8][2] = {
      {{-1, 0}, {-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}},
      {{-3, 0}, {-2, 0}, {-1, 0}, {0, -4}, {0, -3}, {0, -2}, {0, -1}, {1, -1}},
      {{-3, 0}, {-2, 0}, {-1, 0}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}},
      {{-1, 0}, {-1, -1}, {0, -3}, {0, -2}, {0, -1}, {1, -3}, {1, -2}, {1, -1}},
  };
  // Negative places count from the last row or column.
  for (int bit = 0; bit < 8; ++bit) {
    const int r = kPlaces[which][bit][0], c = kPlaces[which][bit][1];
    module(r < 0 ? gnrow + r : r, c < 0 ? gncol + c : c, chr, bit + 1);
  }
}

void corner1(int chr) { corner(0, chr); }
void corner2(int chr) { corner(1, chr); }
void corner3(int chr) { corner(2, chr); }
void corner4(int chr) { corner(3, chr); }

// Error-correction codewords of one block, appended after its data, through
// the shared GF(256) code (generator roots from alpha^1).
void calculateReedSolomon(int* block, int dataCount, int ecCount) {
  static std::unique_ptr<QvReedSolomon> codes[256];
  if (!codes[ecCount]) codes[ecCount] = std::make_unique<QvReedSolomon>(QvFieldDataMatrix(), 1, ecCount);
  codes[ecCount]->encode(block, dataCount, block + dataCount);
}

// The modules of the symbol, [row][column], row 0 the top.
unsigned char gDark[144][144];

// Finder and timing pattern of the data region box at (x, y).
void drawBorders(int x, int y, int width, int height) {
  for (int k = 0; k < width; ++k) {
    gDark[y + height - 1][x + k] = 1;
    gDark[y][x + k] = k % 2 == 0;
  }
  for (int k = 0; k < height; ++k) {
    gDark[y + k][x] = 1;
    gDark[y + k][x + width - 1] = k % 2 == 1;
  }
}

// The element string in the matrix form.
void debugMatrix(int columns, int rows) {
  QvPutMatrix(columns, rows, [](int x, int y) { return gDark[y][x] != 0; });
}

}  // namespace

void ecc200(int* array, int nrow, int ncol) {
  garray = array;
  gnrow = nrow;
  gncol = ncol;
  std::memset(array, 0, sizeof(int) * size_t(nrow) * size_t(ncol));
  int chr = 1, row = 4, col = 0;
  do {
    if (row == nrow && col == 0) corner1(chr++);
    if (row == nrow - 2 && col == 0 && ncol % 4) corner2(chr++);
    if (row == nrow - 2 && col == 0 && ncol % 8 == 4) corner3(chr++);
    if (row == nrow + 4 && col == 2 && !(ncol % 8)) corner4(chr++);
    // Up and to the right.
    do {
      if (row < nrow && col >= 0 && !array[row * ncol + col]) utah(row, col, chr++);
      row -= 2;
      col += 2;
    } while (row >= 0 && col < ncol);
    row += 1;
    col += 3;
    // Down and to the left.
    do {
      if (row >= 0 && col < ncol && !array[row * ncol + col]) utah(row, col, chr++);
      row += 2;
      col -= 2;
    } while (row < nrow && col >= 0);
    row += 3;
    col += 1;
  } while (row < nrow || col < ncol);
  // An unfilled lower right corner gets its fixed pattern.
  if (!array[nrow * ncol - 1]) array[nrow * ncol - 1] = array[nrow * ncol - ncol - 2] = 1;
}

namespace {

// Where each module of the mapping matrix of a size lands in the symbol and
// what it shows: a bit of a codeword, or a fixed light or dark module. Worked
// out once per size, from the placement above.
struct Module {
  uint16_t target;    // row * 144 + column in gDark
  uint16_t codeword;  // index into the final codewords
  uint8_t shift;      // of the bit within the codeword
  uint8_t fixed;      // 0: the codeword's bit; 1: light; 2: dark
};

struct Placement {
  int maprows = 0, mapcols = 0;
  std::vector<Module> modules;
};

const std::vector<Module>& PlacementOf(const QvDataMatrixSize& size) {
  static Placement cache[kDataMatrixSizes];
  for (Placement& p : cache) {
    if (p.maprows == size.maprows && p.mapcols == size.mapcols) return p.modules;
    if (p.maprows != 0) continue;
    // A size not met before: place it once.
    std::vector<int> map(size_t(size.maprows) * size_t(size.mapcols));
    ecc200(map.data(), size.maprows, size.mapcols);
    p.modules.reserve(map.size());
    for (int r = 0; r < size.maprows; ++r)
      for (int c = 0; c < size.mapcols; ++c) {
        const int v = map[size_t(r) * size_t(size.mapcols) + size_t(c)];
        Module m{};
        m.target = uint16_t((r + 1 + 2 * (r / size.datarows)) * 144 + (c + 1 + 2 * (c / size.datacols)));
        if (v >= 10) {
          m.codeword = uint16_t(v / 10 - 1);
          m.shift = uint8_t(8 - v % 10);
        } else {
          m.fixed = v != 0 ? 2 : 1;
        }
        p.modules.push_back(m);
      }
    p.maprows = size.maprows;
    p.mapcols = size.mapcols;
    return p.modules;
  }
  static const std::vector<Module> none;  // more sizes than the table has: never
  return none;
}

// Borders, placement and the element string of the final codewords.
void createCode(const QvDataMatrixSize& size, const int* codewords) {
  std::memset(gDark, 0, sizeof gDark);
  const int w = size.datacols + 2, h = size.datarows + 2;
  if (size.regions == 2) {
    drawBorders(0, 0, w, h);
    drawBorders(w, 0, w, h);
  } else {
    const int side = size.regions == 1 ? 1 : size.regions == 4 ? 2 : size.regions == 16 ? 4 : 6;
    for (int i = 0; i < side; ++i)
      for (int j = 0; j < side; ++j) drawBorders(i * w, j * h, w, h);
  }
  unsigned char* dark = &gDark[0][0];
  for (const Module& m : PlacementOf(size))
    dark[m.target] = m.fixed ? m.fixed == 2 : (codewords[m.codeword] >> m.shift) & 1;
  debugMatrix(size.cols, size.rows);
}

}  // namespace

void QvDataMatrixWrite(const QvDataMatrixSize& size, const int* data, QvDataMatrixSymbol& symbol) {
  // Blocks: data codeword i goes to block i mod B; in the 144 x 144 symbol
  // the last two blocks have one data codeword less.
  const int B = size.reedblocks;
  static int blocks[10][256];
  int dataIn[10];
  for (int b = 0; b < B; ++b) dataIn[b] = 0;
  for (int i = 0; i < size.totaldata; ++i) blocks[i % B][dataIn[i % B]++] = data[i];
  for (int b = 0; b < B; ++b) calculateReedSolomon(blocks[b], dataIn[b], size.reederr);
  int n = 0;
  for (int p = 0; p < dataIn[0] + size.reederr; ++p)
    for (int b = 0; b < B; ++b)
      if (p < dataIn[b] + size.reederr) symbol.finalBlock[n++] = blocks[b][p];
  symbol.finalCount = n;

  createCode(size, symbol.finalBlock);
}
