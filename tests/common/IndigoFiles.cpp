/*
 * Cuts one sheet out of a many-sheet PostScript document as text, then writes that part to a file,
 * renders it at 300 dpi and reads the picture back for a code and for ink.
 */
#include "common/IndigoFiles.h"

#include <gtest/gtest.h>

#include <string>

#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/TestKit.h"

namespace qvtest {

std::string IndigoSheetOf(const std::string& doc, int sheet, int width, int height) {
  // Every sheet is a page of its own, from its page line to its showpage;
  // the document start comes before the first, the trailer after the last.
  const std::string mark = "%%Page: " + std::to_string(sheet) + " " + std::to_string(sheet) + "\r";
  // Each search starts where the one before it ended, so a missing piece carries npos on to the
  // check below. The trailer is the last one in the document and must follow the sheet.
  const size_t first = doc.find("%%Page: ");
  const size_t at = doc.find(mark, first);
  const size_t end = doc.find("showpage\r", at);
  const size_t tail = doc.rfind("%%Trailer\r");
  if (first == std::string::npos || at == std::string::npos || end == std::string::npos || tail == std::string::npos ||
      tail < end)
    return "";
  // The 9 is the length of "showpage\r".
  std::string part = doc.substr(0, first) + doc.substr(at, end + 9 - at) + doc.substr(tail);
  const size_t box = part.find("%%BoundingBox:");
  const size_t boxEnd = part.find('\r', part.find("%%HiResBoundingBox:"));
  // For a label 200 x 100 this gives "0 -99 200 1", so y runs from 1 - height up to 1.
  const std::string corners = "0 " + std::to_string(1 - height) + " " + std::to_string(width) + " 1";
  part.replace(box, boxEnd - box, "%%BoundingBox: " + corners + "\r%%HiResBoundingBox: " + corners);
  return part;
}

IndigoSheetPrint IndigoPrintOfSheet(const std::string& path, const std::string& doc, int sheet, int width, int height,
                                    const std::string& format) {
  IndigoSheetPrint p;
  const std::string part = IndigoSheetOf(doc, sheet, width, height);
  EXPECT_FALSE(part.empty()) << path << ": no sheet " << sheet;
  const std::string partPath = path + "-sheet" + std::to_string(sheet) + ".eps";
  EXPECT_TRUE(WriteFile(partPath, part));
  GsRender r = RenderWithGhostscript(partPath, 300);
  EXPECT_TRUE(r.ok) << r.log;
  p.code = DecodeBitmap(r.bitmap, format).text;
  // Taken from the pixels, so a drawn but undecodable sheet still differs from a blank one.
  for (const uint8_t v : r.bitmap.px) p.inked = p.inked || v < 128;
  return p;
}

}  // namespace qvtest
