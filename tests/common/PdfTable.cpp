/*
 * Checks a PDF's cross-reference table by byte position, and lists a file's fonts by way of
 * pdffonts. The table check goes from startxref to the xref keyword, through the entries in order,
 * then over the whole text for object numbers beyond the table. A bad header or a misshapen entry
 * ends it early, since later positions hang on them, while wrong offsets are gathered and the
 * check goes on.
 */
#include "common/PdfTable.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/Decode.h"

namespace qvtest {

std::string PdfCrossReferenceFaults(const std::string& pdf) {
  std::string faults;
  const size_t start = pdf.rfind("startxref");
  if (start == std::string::npos) return "no startxref\n";
  // The keyword is 9 bytes long, so adding 10 also passes one line-end byte; strtol skips any
  // further white space.
  const long xref = std::strtol(pdf.c_str() + start + 10, nullptr, 10);
  if (xref <= 0 || size_t(xref) >= pdf.size() || pdf.compare(size_t(xref), 4, "xref") != 0)
    return "startxref " + std::to_string(xref) + " does not point at xref\n";
  int first = -1, count = -1;
  size_t at = size_t(xref) + 5;
  if (std::sscanf(pdf.c_str() + at, "%d %d", &first, &count) != 2 || first != 0 || count < 1)
    return "no subsection 0 N after xref\n";
  at = pdf.find_first_of("\r\n", at) + 1;
  // Entries are 20 bytes each: offset, generation, kind, and a two-byte end.
  for (int k = 0; k < count; ++k, at += 20) {
    if (at + 20 > pdf.size()) return faults + "table cut short\n";
    const std::string entry = pdf.substr(at, 20);
    const std::string end = entry.substr(18);
    if (entry.find_first_not_of("0123456789") != 10 || entry[10] != ' ' || entry[16] != ' ' ||
        (entry[17] != 'n' && entry[17] != 'f') || (end != " \r" && end != " \n" && end != "\r\n")) {
      faults += "entry " + std::to_string(k) + " is not 20 bytes of offset, generation, kind and line end\n";
      return faults;  // the entries after it are read from the wrong places
    }
    if (entry[17] == 'f') continue;
    const long offset = std::strtol(entry.c_str(), nullptr, 10);
    const std::string head = std::to_string(k) + " 0 obj";
    const bool inFile = offset > 0 && size_t(offset) < pdf.size();
    // The byte before must end a line, because the text alone can mislead: for object 2, an offset
    // at the second digit of "12 0 obj" also reads "2 0 obj".
    const bool onLine = inFile && (pdf[size_t(offset) - 1] == '\r' || pdf[size_t(offset) - 1] == '\n');
    if (!inFile || pdf.compare(size_t(offset), head.size(), head) != 0 || !onLine)
      faults += "object " + std::to_string(k) + ": offset " + std::to_string(offset) + " shows \"" +
                pdf.substr(size_t(std::max(0L, std::min(offset, long(pdf.size())))), 12) + "\"\n";
  }
  // Every object of the file has its entry.
  for (size_t p = pdf.find(" 0 obj"); p != std::string::npos; p = pdf.find(" 0 obj", p + 1)) {
    size_t b = p;
    while (b > 0 && std::isdigit(static_cast<unsigned char>(pdf[b - 1]))) --b;
    const int number = std::atoi(pdf.c_str() + b);
    if (number >= count) faults += "object " + std::to_string(number) + " has no entry\n";
  }
  return faults;
}

std::vector<PdfFontRow> PdfFontRows(const std::string& pdfPath) {
  std::string out, err;
  std::vector<PdfFontRow> fonts;
  if (RunCapture({"pdffonts", pdfPath}, &out, &err) != 0) return fonts;
  std::istringstream lines(out);
  std::string line;
  for (int n = 0; std::getline(lines, line); ++n) {
    if (n < 2 || line.size() < 60) continue;
    std::istringstream words(line);
    PdfFontRow f;
    std::string w2;
    words >> f.name >> f.type >> w2;
    // A type may be two words: "Type 1C" arrives as "Type" and "1C". The third word is joined on
    // unless it is one of these encodings.
    if (w2 != "Custom" && w2 != "WinAnsi" && w2 != "MacRoman" && w2 != "Builtin" && w2 != "Standard") f.type += " " + w2;
    if (f.name.find('+') == 6) f.name.erase(0, 7);
    // emb is the column after the encoding.
    std::vector<std::string> rest;
    for (std::string w; words >> w;) rest.push_back(w);
    // Counted from the end, because the words before may vary: in "yes yes no 12 0" the fifth from
    // last is emb.
    f.embedded = rest.size() >= 5 ? rest[rest.size() - 5] : "?";
    fonts.push_back(f);
  }
  return fonts;
}

}  // namespace qvtest
