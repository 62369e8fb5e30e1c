// The HP Indigo press's variable files read back: one sheet's part of a
// position's PostScript file, rendered by Ghostscript and decoded.
#pragma once

#include <string>

namespace qvtest {

// The part of a variable file that one sheet (from 1) prints: the document
// start, that sheet's page (its own, up to its showpage) and the document's
// trailer, its bounding box the
// label's, width x height points (the item is drawn against the label's top
// edge, y = 1 there and growing upward); empty when the file has no such
// sheet.
std::string IndigoSheetOf(const std::string& doc, int sheet, int width, int height);

// What one sheet of the variable file path (whose text is doc) prints at
// its position: the code decoded (zxing-cpp's format name), and whether
// anything is drawn. The part rendered is kept beside path.
struct IndigoSheetPrint {
  std::string code;
  bool inked = false;
};
IndigoSheetPrint IndigoPrintOfSheet(const std::string& path, const std::string& doc, int sheet, int width, int height,
                                    const std::string& format);

}  // namespace qvtest
