// The cross-reference table of a PDF as a reader that seeks by position
// takes it (qpdf, Ghostscript and poppler forgive a table they can read
// another way).
#pragma once

#include <string>
#include <vector>

namespace qvtest {

// What is wrong with a PDF's cross-reference table, one line per fault;
// empty when startxref points at "xref", every entry is 20 bytes of offset,
// generation, kind and a two-byte line end, every entry in use points at
// the first byte of its own "N 0 obj", and every object has its entry.
std::string PdfCrossReferenceFaults(const std::string& pdf);

// One font of pdffonts' list of a PDF file: its name with the subset's tag
// ("ABCDEF+") taken off, its type ("Type 1C", "TrueType" ...) and whether it
// is embedded ("yes", "no"; "?" when the line is too short to tell).
struct PdfFontRow {
  std::string name, type, embedded;
};
std::vector<PdfFontRow> PdfFontRows(const std::string& pdfPath);

}  // namespace qvtest
