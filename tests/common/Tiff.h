// Outside reference for TIFF files: libtiff reads them back, tag by tag and
// row by row, and DOS EPS files are cut into their two sections by their
// header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Elements.h"

namespace qvtest {

struct TiffRead {
  bool ok = false;        // libtiff opened it and read every row
  std::string error;      // what went wrong otherwise
  uint32_t width = 0, height = 0;
  uint16_t bitsPerSample = 0, samplesPerPixel = 0, photometric = 0, compression = 0;
  uint16_t fillOrder = 0, predictor = 0, resolutionUnit = 0;
  uint32_t group3Options = 0, rowsPerStrip = 0;
  float xResolution = 0, yResolution = 0;
  std::string documentName, description;
  std::vector<uint16_t> red, green, blue;  // the colour map of a palette image
  std::vector<std::vector<uint8_t>> rows;  // the rows as libtiff gives them
  Bitmap grey;  // every pixel as 8-bit grey (white 255), for the decoder
};
// Reads a TIFF file through libtiff.
TiffRead ReadTiff(const std::string& path);

struct DosEps {
  bool ok = false;
  std::string error;
  uint32_t psOffset = 0, psLength = 0, tiffOffset = 0, tiffLength = 0;
  std::string postScript, tiff;  // the two sections as the header places them
};
// Parses the 30-byte DOS EPS header of the bytes and cuts out the sections;
// not ok when the header is missing or its offsets pass the end of the file.
DosEps SplitDosEps(const std::string& bytes);

}  // namespace qvtest
