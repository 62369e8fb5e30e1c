// The label sheet fixture tests/fixtures/label/sheet.lbl: 2 across and 3
// down on A4, 240 x 100 points a label (an extra gutter of 18 points after
// the first column), two codes and a frame on each label.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/Elements.h"
#include "state/Shared.h"

namespace qvtest {

struct SheetCode {
  int type;
  const char* data;
  double size;         // percent
  const char* format;  // zxing's name
  const char* decoded;
  Rect rect;           // points, in the label
};
inline const SheetCode kSheetCodes[] = {
    {kCodeEAN13, "590123412345", 100, "EAN-13", "5901234123457", {6, 8, 48, 128}},
    {kCodeCode128, "QV-128", 80, "Code128", "QV-128", {52, 8, 94, 200}},
};

inline std::string SheetFixturePath() { return std::string(QV_FIXTURES) + "/label/sheet.lbl"; }

// A label of width x height points, one across and one down, whose one item
// is a barcode of the current settings in rect (points); the document built
// for printing. False when the item could not be added.
bool OneBarcodeLabel(int width, int height, Rect rect);
// The label of the document printed as one label on one page into the PDF
// at path (the print dialog's "Save as PDF"): empty when it was, else why
// not.
std::string PrintOneLabelAsPdf(const std::string& path);

// Every code of every label of the sheet decodes at its place on the page,
// rendered at dpi with the sheet's origin at the page's corner.
void ExpectSheetCodesDecode(const Bitmap& page, int dpi, const LabelLayout& sheet);

// The sheet fixture with its EAN-13 a serial code of 590123412001 to
// 590123412003 (its text as a label sheet keeps it: the value, VT, the
// prefix, VT, the suffix), written as serial.lbl into folder; the sheet's
// record in *sheet. Printed to its end, the code shows 590123412003 and is
// marked as having printed every value.
std::string WriteSerialSheet(const std::string& folder, LabelLayout* sheet, bool printedToItsEnd = false);

// A merge label of one column of four labels of 250 x 80 points from the
// sheet's top left corner, each framed, with a Code 128 of its record's
// second field (the template <<2>>), reading records.csv beside it; written
// as merge.lbl into folder, the sheet's record in *sheet.
std::string WriteMergeSheet(const std::string& folder, LabelLayout* sheet);

// Writes the label file again with a change made to its item n (read into
// the shared records, and let go of afterwards).
void ChangeLabelItem(const std::string& label, int n, const std::function<void(LabelItem*)>& change);

// A written EPS or PostScript sheet as a PDF of the sheet's page
// (Ghostscript), so that its labels are read as a PDF's are; a PDF as it
// stands.
std::string SheetAsPdf(const std::string& path, const LabelLayout& sheet);

// What one label of a printed or written sheet carries: its code decoded
// (zxing-cpp, of the format given), the text in its cell (pdftotext), and
// whether anything at all is drawn there.
struct PrintedLabel {
  std::string code, text;
  bool inked = false;
};
// The labels of a page of a PDF (from 1), row by row, at the places of the
// sheet (1/720 inch, from the page's top left corner).
std::vector<PrintedLabel> ReadLabels(const std::string& pdf, int page, const LabelLayout& sheet,
                                     const std::string& format = "EAN-13");
// The pages of a PDF (pdfinfo); -1 when it cannot be read.
int PageCount(const std::string& pdf);

}  // namespace qvtest
