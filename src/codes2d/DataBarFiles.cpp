// The DataBar library's own outputs, which nothing in the program selects:
// the data read from a file, the element string written to a file, the
// packed 1-bit BMP and TIFF images of rows, and the console front end that
// asks for a symbol and writes its image.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "codes/Codes.h"
#include "codes2d/DataBar.h"
#include "state/Shared.h"

namespace {

constexpr int kLongestLine = 7012;  // bytes of one image line

// The image being written: its width in pixels and the dark pixels of the
// line written last (for the Y undercut).
int gImageWidth = 0;
unsigned char gLineAbove[kLongestLine];

void put16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, unsigned long v) {
  put16(p, unsigned(v & 0xFFFF));
  put16(p + 2, unsigned((v >> 16) & 0xFFFF));
}

int startImage(int width, const unsigned char* header, size_t bytes, std::FILE* file) {
  gImageWidth = width;
  std::memset(gLineAbove, 0, sizeof gLineAbove);
  return file && std::fwrite(header, 1, bytes, file) == bytes ? 0 : -1;
}

// The pixels of a row, 1 dark, by the row writer's rules with pixels per
// module p and the undercut u taken from dark elements (given to light ones).
std::string rowPixels(const RowPattern& row, int p, int u) {
  std::string px(size_t(row.leftPadding > 0 ? row.leftPadding * p : 0), '0');
  const int n = row.elementCount;
  bool dark = !row.lightFirst;
  if (row.reversed && n % 2 == 0) dark = !dark;
  auto put = [&](int count, bool isDark) {
    const int w = count + (isDark ? -u : u);
    if (w > 0) px.append(size_t(w), isDark ? '1' : '0');
  };
  if (row.withGuards) {
    put(p, dark);
    put(p, !dark);
  }
  bool colour = dark;
  for (int i = 0; i < n; ++i) {
    const int k = row.reversed ? n - 1 - i : i;
    put(row.widths[k] * p, colour);
    colour = !colour;
  }
  if (row.withGuards) {
    put(p, colour);
    put(p, !colour);
  }
  return px;
}

// Widths of a line of module bytes (';' light, 190 dark) as a row record.
RowPattern rowOfLine(const unsigned char* line, int n, std::vector<unsigned char>& widths) {
  widths.clear();
  for (int i = 0; i < n;) {
    int j = i;
    while (j < n && line[j] == line[i]) ++j;
    widths.push_back(static_cast<unsigned char>(j - i > 255 ? 255 : j - i));
    i = j;
  }
  RowPattern r;
  r.elementCount = int(widths.size());
  r.widths = widths.data();
  r.lightFirst = n > 0 && line[0] != 190;
  return r;
}

// The module lines of the element string (the text line after them is not
// part of the image).
std::vector<std::pair<int, int>> moduleLines() {
  std::vector<std::pair<int, int>> lines;
  for (int i = 0; i < cu_len;) {
    int j = i;
    bool modules = true;
    while (j < cu_len && chNum[j] != '\r') {
      modules = modules && (chNum[j] == ';' || chNum[j] == 190);
      ++j;
    }
    if (!modules || j == cu_len) break;
    lines.emplace_back(i, j - i);
    i = j + 1;
  }
  return lines;
}

// The image of the element string into prm->imageFileName: every module
// line a row, a separator line (four light modules first) separatorHeight
// pixels high, MicroPDF417 rows two modules, other rows linearHeight
// modules; BMP rows from the bottom.
bool writeImage(DataBarParams* prm) {
  const std::vector<std::pair<int, int>> lines = moduleLines();
  if (lines.empty()) return false;
  const int p = prm->pixelsPerModule;
  int width = 0, height = 0;
  std::vector<int> heights;
  for (const auto& l : lines) {
    width = l.second > width ? l.second : width;
    const bool separator = l.second >= 4 && std::memchr(chNum + l.first, 190, 4) == nullptr;
    const int h = separator ? prm->separatorHeight : prm->symbolType == 13 ? 2 * p : prm->linearHeight * p;
    heights.push_back(h);
    height += h;
  }
  prm->imageFile = std::fopen(prm->imageFileName, "wb");
  if (!prm->imageFile) {
    std::printf("\nUNABLE TO OPEN %s FILE\n", prm->imageFileName);
    errFlag = 1;
    return false;
  }
  int result = prm->bmpImage ? bmpHeader(width * p, height, prm->imageFile) : tifHeader(width * p, height, prm->imageFile);
  std::vector<unsigned char> widths;
  for (size_t k = 0; k < lines.size() && result == 0; ++k) {
    const size_t i = prm->bmpImage ? lines.size() - 1 - k : k;
    RowPattern row = rowOfLine(chNum + lines[i].first, lines[i].second, widths);
    row.rowHeight = heights[i];
    result = printElmntsEPS(prm, &row);
  }
  const bool written = std::fclose(prm->imageFile) == 0 && result == 0;
  prm->imageFile = nullptr;
  return written;
}

// One answer: a line of in without its line end; false at the end.
bool readLine(std::FILE* in, char* buffer, int size) {
  if (!std::fgets(buffer, size, in)) return false;
  const size_t n = std::strcspn(buffer, "\r\n");
  if (buffer[n] == 0 && !std::feof(in)) {  // a longer line: the rest is dropped
    int c;
    while ((c = std::fgetc(in)) != EOF && c != '\n') {
    }
  }
  buffer[n] = 0;
  return true;
}

// A whole number answer; false at the end of the input.
bool readNumber(std::FILE* in, int* value) {
  char line[64];
  if (!readLine(in, line, sizeof line)) return false;
  char* end = nullptr;
  const long v = std::strtol(line, &end, 10);
  *value = end == line ? -1 : v < -100000 ? -100000 : v > 100000 ? 100000 : int(v);
  return true;
}

}  // namespace

bool QvDataBarOpenFiles(DataBarParams* prm) {
  prm->imageFile = nullptr;
  if (prm->dataFromFile == 1) {
    std::FILE* f = std::fopen(prm->dataFileName, "rb");
    if (!f) {
      std::printf("\nUNABLE TO OPEN %s FILE\n", prm->dataFileName);
      errFlag = 1;
      return false;
    }
    const size_t n = std::fread(prm->dataText, 1, sizeof prm->dataText - 1, f);
    std::fclose(f);
    size_t end = n;
    while (end > 0 && static_cast<unsigned char>(prm->dataText[end - 1]) < ' ') --end;
    prm->dataText[end] = 0;
    // The encoders stop at a NUL; the text line shows what they encoded.
    std::snprintf(chMainCode, 256, "%s", prm->dataText);
    len1 = len11 = int(std::strlen(chMainCode));
  }
  if (prm->imageFileName[0]) {
    prm->imageFile = std::fopen(prm->imageFileName, "wb");
    if (!prm->imageFile) {
      std::printf("\nUNABLE TO OPEN %s FILE\n", prm->imageFileName);
      errFlag = 1;
      return false;
    }
  }
  return true;
}

void QvDataBarCloseFiles(DataBarParams* prm) {
  if (!prm->imageFile) return;
  if (std::fwrite(chNum, 1, size_t(cu_len), prm->imageFile) != size_t(cu_len)) errFlag = 1;
  if (std::fclose(prm->imageFile) != 0) errFlag = 1;
  prm->imageFile = nullptr;
}

int bmpHeader(int width, int height, std::FILE* file) {
  if (width < 1 || height < 1) return -1;
  const unsigned long line = (unsigned long)(width + 31) / 32 * 4;
  unsigned char h[62] = {'B', 'M'};
  put32(h + 2, 62 + line * (unsigned long)height);
  put32(h + 10, 62);
  put32(h + 14, 40);
  put32(h + 18, (unsigned long)width);
  put32(h + 22, (unsigned long)height);
  put16(h + 26, 1);   // planes
  put16(h + 28, 1);   // bits per pixel
  put32(h + 30, 0);   // no compression
  put32(h + 34, line * (unsigned long)height);
  put32(h + 38, 23622);  // 600 pixels an inch
  put32(h + 42, 23622);
  put32(h + 46, 2);   // colours: black, then white
  put32(h + 50, 2);
  put32(h + 58, 0x00FFFFFF);
  return startImage(width, h, sizeof h, file);
}

int tifHeader(int width, int height, std::FILE* file) {
  if (width < 1 || height < 1) return -1;
  // Little-endian header, one directory of ten entries, the two resolutions,
  // then the strip.
  constexpr int kEntries = 10, kDirectory = 8, kRationals = kDirectory + 2 + 12 * kEntries + 4, kStrip = kRationals + 16;
  unsigned char h[kStrip] = {'I', 'I', 42, 0};
  put32(h + 4, kDirectory);
  put16(h + kDirectory, kEntries);
  const unsigned long lineBytes = (unsigned long)(width + 7) / 8;
  const struct {
    unsigned tag, type;
    unsigned long value;
  } entries[kEntries] = {
      {256, 4, (unsigned long)width},  // ImageWidth
      {257, 4, (unsigned long)height}, // ImageLength
      {258, 3, 1},                     // BitsPerSample
      {259, 3, 1},                     // Compression: none
      {262, 3, 0},                     // PhotometricInterpretation: white is zero
      {273, 4, kStrip},                // StripOffsets
      {278, 4, (unsigned long)height}, // RowsPerStrip
      {279, 4, lineBytes * (unsigned long)height},  // StripByteCounts
      {282, 5, kRationals},            // XResolution
      {283, 5, kRationals + 8},        // YResolution
  };
  for (int i = 0; i < kEntries; ++i) {
    unsigned char* e = h + kDirectory + 2 + 12 * i;
    put16(e, entries[i].tag);
    put16(e + 2, entries[i].type);
    put32(e + 4, 1);
    if (entries[i].type == 3) put16(e + 8, unsigned(entries[i].value));
    else put32(e + 8, entries[i].value);
  }
  put32(h + kDirectory + 2 + 12 * kEntries, 0);  // no further directory
  for (int k = 0; k < 2; ++k) {
    put32(h + kRationals + 8 * k, 600);  // scaling: 600 pixels an inch (the default unit)
    put32(h + kRationals + 8 * k + 4, 1);
  }
  return startImage(width, h, sizeof h, file);
}

int printElm(DataBarParams* prm, const unsigned char* line, int bytes) {
  if (bytes > kLongestLine) {
    std::printf("\nprint line too long in graphic line.");
    errFlag = 1;
    return -1;
  }
  if (!prm->imageFile || std::fwrite(line, 1, size_t(bytes), prm->imageFile) != size_t(bytes)) return -1;
  return 0;
}

int printElmntsEPS(DataBarParams* prm, const RowPattern* row) {
  const int p = prm->pixelsPerModule > 0 ? prm->pixelsPerModule : 1;
  const std::string px = rowPixels(*row, p, prm->undercutX);
  const int width = gImageWidth > 0 ? gImageWidth : int(px.size());
  int bytes = (width + 7) / 8;
  if (prm->bmpImage) bytes = (width + 31) / 32 * 4;
  if (bytes > kLongestLine) {
    std::printf("\nprint line too long");
    errFlag = 1;
    return -1;
  }
  unsigned char dark[kLongestLine] = {};
  for (int x = 0; x < width && x < int(px.size()); ++x)
    if (px[size_t(x)] == '1') dark[x / 8] = static_cast<unsigned char>(dark[x / 8] | (0x80 >> (x % 8)));
  unsigned char line[kLongestLine];
  for (int y = 0; y < row->rowHeight; ++y) {
    for (int i = 0; i < bytes; ++i) {
      const unsigned char d = y < prm->undercutY ? static_cast<unsigned char>(dark[i] & gLineAbove[i]) : dark[i];
      line[i] = prm->bmpImage ? static_cast<unsigned char>(~d) : d;
    }
    if (prm->bmpImage && width % 8) {  // the bits past the width are the light pad
      line[width / 8] = static_cast<unsigned char>(line[width / 8] | (0xFF >> (width % 8)));
      for (int i = width / 8 + 1; i < bytes; ++i) line[i] = 0xFF;
    } else if (prm->bmpImage) {
      for (int i = (width + 7) / 8; i < bytes; ++i) line[i] = 0xFF;
    }
    if (printElm(prm, line, bytes) != 0) return -1;
    for (int i = 0; i < bytes; ++i) gLineAbove[i] = prm->bmpImage ? static_cast<unsigned char>(~line[i]) : line[i];
  }
  return 0;
}

int getSym(std::FILE* in, std::FILE* out) {
  for (;;) {
    std::fprintf(out,
                 "\nGS1 DataBar encoder, release 3.03\n"
                 " 0 exit\n 1 DataBar-14\n 2 DataBar-14 truncated\n 3 DataBar-14 stacked\n"
                 " 4 DataBar-14 stacked omnidirectional\n 5 DataBar Limited\n 6 DataBar Expanded\n"
                 " 7 UPC-A\n 8 UPC-E\n 9 EAN-13\n10 EAN-8\n11 UCC/EAN-128 with CC-A or CC-B\n"
                 "12 UCC/EAN-128 with CC-C\nsymbology: ");
    int choice = 0;
    if (!readNumber(in, &choice)) return 0;
    if (choice >= 0 && choice <= 12) return choice;
    std::fprintf(out, "\nchoose 0 to 12\n");
  }
}

int userInt(std::FILE* in, std::FILE* out) {
  DataBarParams prm;
  std::snprintf(prm.imageFileName, sizeof prm.imageFileName, "out.tif");
  bool namedByUser = false;
  int written = 0;
  for (int type; (type = getSym(in, out)) != 0;) {
    prm.symbolType = type;
    for (bool asking = true; asking;) {
      std::fprintf(out,
                   "\n 0 encode\n 1 pixels per module: %d\n 2 X undercut: %d\n 3 Y undercut: %d\n"
                   " 4 output file: %s\n 5 input: %s\n 6 format: %s\n 7 segments per row: %d\n"
                   " 8 UCC/EAN-128 height: %d\n 9 separator height: %d\nsetting: ",
                   prm.pixelsPerModule, prm.undercutX, prm.undercutY, prm.imageFileName,
                   prm.dataFromFile ? "file" : "keyboard", prm.bmpImage ? "BMP" : "TIF", prm.segmentsPerRow,
                   prm.linearHeight, prm.separatorHeight);
      int choice = 0, v = 0;
      if (!readNumber(in, &choice)) return written;
      const int p = prm.pixelsPerModule;
      switch (choice) {
        case 0:
          asking = false;
          break;
        case 1:
          std::fprintf(out, "pixels per module (1 to 100): ");
          if (!readNumber(in, &v)) return written;
          if (v < 1 || v > 100) {
            std::fprintf(out, "\nout of range\n");
            break;
          }
          prm.pixelsPerModule = v;
          if (prm.undercutX >= v) prm.undercutX = 0;
          if (prm.undercutY >= v) prm.undercutY = 0;
          if (prm.separatorHeight < v || prm.separatorHeight > 2 * v) prm.separatorHeight = v;
          break;
        case 2:
        case 3:
          if (p == 1) {
            std::fprintf(out, "\nno undercut at one pixel per module\n");
            break;
          }
          std::fprintf(out, "undercut (0 to %d): ", p - 1);
          if (!readNumber(in, &v)) return written;
          if (v < 0 || v > p - 1) std::fprintf(out, "\nout of range\n");
          else (choice == 2 ? prm.undercutX : prm.undercutY) = v;
          break;
        case 4: {
          std::fprintf(out, "output file: ");
          char name[sizeof prm.imageFileName];
          if (!readLine(in, name, sizeof name)) return written;
          if (name[0]) {
            std::memcpy(prm.imageFileName, name, sizeof name);
            namedByUser = true;
          }
          break;
        }
        case 5:
          prm.dataFromFile = !prm.dataFromFile;
          break;
        case 6:
          prm.bmpImage = !prm.bmpImage;
          if (!namedByUser) std::snprintf(prm.imageFileName, sizeof prm.imageFileName, prm.bmpImage ? "out.bmp" : "out.tif");
          break;
        case 7:
          if (type != 6) {
            std::fprintf(out, "\nonly for DataBar Expanded\n");
            break;
          }
          std::fprintf(out, "segments per row (even, 2 to 22): ");
          if (!readNumber(in, &v)) return written;
          if (v < 2 || v > 22 || v % 2) std::fprintf(out, "\nout of range\n");
          else prm.segmentsPerRow = v;
          break;
        case 8:
          if (type != 11 && type != 12) {
            std::fprintf(out, "\nonly for UCC/EAN-128\n");
            break;
          }
          std::fprintf(out, "height in modules (1 to 500): ");
          if (!readNumber(in, &v)) return written;
          if (v < 1 || v > 500) std::fprintf(out, "\nout of range\n");
          else prm.linearHeight = v;
          break;
        case 9:
          std::fprintf(out, "separator height (%d to %d): ", p, 2 * p);
          if (!readNumber(in, &v)) return written;
          if (v < p || v > 2 * p) std::fprintf(out, "\nout of range\n");
          else prm.separatorHeight = v;
          break;
        default:
          std::fprintf(out, "\nchoose 0 to 9\n");
          break;
      }
    }
    // The data, the symbol into the element string, then its image.
    DataBarParams run = prm;
    run.imageFileName[0] = 0;
    if (prm.dataFromFile) {
      std::fprintf(out, "data file: ");
      if (!readLine(in, run.dataFileName, sizeof run.dataFileName)) return written;
    } else {
      std::fprintf(out, "data: ");
      if (!readLine(in, run.dataText, sizeof run.dataText)) return written;
      std::snprintf(chMainCode, 256, "%s", run.dataText);
      len1 = len11 = int(std::strlen(chMainCode));
    }
    errFlag = 0;
    QvDataBarEncode(&run);
    if (errFlag == 0 && writeImage(&prm)) {
      ++written;
      std::fprintf(out, "\nwritten to %s\n", prm.imageFileName);
    } else {
      std::fprintf(out, "\nno image written\n");
    }
  }
  return written;
}
