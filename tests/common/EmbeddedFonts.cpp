/*
 * Runs a Python script on a PDF and parses the lines it prints into fonts with their characters. A
 * "font" line starts a record and the "char" lines after it belong to that record, so the order of
 * the output matters.
 */
#include "common/EmbeddedFonts.h"

#include <sstream>

#include "common/Decode.h"
#include "common/TestKit.h"

namespace qvtest {

const EmbeddedFont::Char* EmbeddedFont::Find(unsigned char code) const {
  // The first entry with the code wins; a code that is not listed gives a null pointer.
  for (const Char& c : chars)
    if (c.code == code) return &c;
  return nullptr;
}

std::vector<EmbeddedFont> EmbeddedFonts(const std::string& pdf, std::string* error) {
  std::string out, err;
  std::vector<EmbeddedFont> fonts;
  if (RunCapture({kPython, std::string(QV_SOURCE_DIR) + "/tests/common/embedded_fonts.py", pdf}, &out,
                 &err) != 0) {
    // Written on failure alone, so after success the caller's string keeps its old text.
    if (error) *error = err.empty() ? "embedded_fonts.py failed" : err;
    return fonts;
  }
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    if (what == "font") {
      EmbeddedFont f;
      int bold = 0, italic = 0;
      words >> f.baseFont >> f.kind >> f.programName >> bold >> italic;
      f.bold = bold != 0;
      f.italic = italic != 0;
      fonts.push_back(f);
    } else if (what == "char" && !fonts.empty()) {
      EmbeddedFont::Char c;
      int ink = 0;
      words >> c.code >> c.width >> c.advance >> ink;
      c.ink = ink != 0;
      fonts.back().chars.push_back(c);
    }
  }
  return fonts;
}

}  // namespace qvtest
