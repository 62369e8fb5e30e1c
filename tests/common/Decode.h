// Outside references for encoders: zxing-cpp reads a rendered bitmap, and
// the zint command line dumps the modules of the same data.
#pragma once

#include <string>
#include <vector>

#include "common/Elements.h"

namespace qvtest {

struct Decoded {
  bool ok = false;
  std::string format;  // zxing's name of the symbology, e.g. "EAN-13"
  std::string text;    // decoded content, UTF-8
  std::string bytes;   // the raw content bytes, before any character-set conversion
  // The content as the ECI protocol gives it: the symbology identifier, then
  // the bytes, each ECI written before its bytes as a backslash and its six
  // digits (a backslash of the data doubled).
  std::string bytesEci;
  std::string symbology;  // AIM symbology identifier, e.g. "]C1" for GS1-128
  std::string ecLevel;    // error-correction level as zxing gives it (PDF417: "0" to "8")
  // Structured append (Macro PDF417): index of the segment, number of
  // segments (-1 unknown), the file id; index -1 outside a sequence.
  int sequenceIndex = -1;
  int sequenceSize = -1;
  std::string sequenceId;
};
// How zxing-cpp reads the symbologies that have modes of their own.
struct DecodeOptions {
  bool code39FullAscii = false;   // Code 39 pairs read as Full ASCII characters
  bool codabarStartStop = false;  // Codabar's start and stop letters kept in the text
};
// Reads the bitmap with zxing-cpp. formats is a list of zxing format names
// separated by '|' ("EAN-13|UPC-A"); empty means every format.
Decoded DecodeBitmap(const Bitmap& b, const std::string& formats = "", const DecodeOptions& options = {});
// The same for EAN and UPC symbols that must carry a 2- or 5-digit add-on;
// the text is then the number, a blank and the add-on digits.
Decoded DecodeBitmapWithAddOn(const Bitmap& b, const std::string& formats = "");

// Reads an image file (PNG, BMP, ...) with zxing-cpp's own reader program,
// ZXingReader, as it loads the file: the text, the format and the AIM
// identifier.
Decoded DecodeImageFile(const std::string& path, const std::string& formats = "");

// Runs argv (argv[0] found on PATH) with an argument vector, never a shell,
// capturing standard output and error; the exit status, or -1 when the
// program could not be started or did not exit normally (it is stopped
// once it has written nothing for five minutes).
int RunCapture(const std::vector<std::string>& argv, std::string* out, std::string* err);
// The size of a PDF's first page in points, as pdfinfo reads it.
bool PdfPageSize(const std::string& pdf, double* w, double* h);

struct ZintRun {
  bool ok = false;       // zint ran and exited 0
  std::string error;     // its standard error, or why it could not run
  ModuleGrid rows;       // module rows as dumped (each padded to whole hex digits)
};
// Runs `zint --dump -b SYMBOLOGY -d DATA EXTRA...` with an argument vector
// (never a shell) and reads the dump.
ZintRun ZintDump(const std::string& symbology, const std::string& data,
                 const std::vector<std::string>& extra = {});

// A module grid written the way `zint --dump` writes it: each row as hex
// digits of four modules, grouped by two, the last digit padded with zeros.
std::string DumpLikeZint(const ModuleGrid& g);
// The text of a zint run's rows in the same form.
std::string DumpText(const ZintRun& z);

// The 13 digits of an EAN-13 whose first 12 are given: its check digit
// appended, as a reader gives the code back.
std::string Ean13(const std::string& twelve);
// The EAN-13 of a serial number: the prefix, then n in width digits.
std::string Ean13Serial(const std::string& prefix, int n, int width);

}  // namespace qvtest
