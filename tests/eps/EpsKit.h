// Helpers of the EPS writer tests: a single code set up as the Output step
// leaves it (item 0 with the symbol's rectangle), documents written to files,
// and the flavours.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/PdfTable.h"
#include "common/TestKit.h"
#include "toolbox/MacTypes.h"

namespace qvtest {

struct Flavour {
  const char* name;
  int ill;
  int purePost;
};
// Every EPS flavour, plain and PJL-wrapped PostScript, and PDF.
const std::vector<Flavour>& AllFlavours();
void UseFlavour(const Flavour& f);

// Sets the current settings for one code (bars 20 mm high unless given, no
// human-readable text, black bars on white), encodes it and makes it the
// single code of the document, with item 0's rectangle around the symbol.
// False when the dispatcher refused the data.
bool SingleCode(int code, int variation, const std::string& data, double siz = 100, double hei = 20);
// The current settings for one code, as SingleCode sets them, without an item.
void CodeSettings(int code, int variation, const std::string& data, double siz = 100, double hei = 20);
// Appends an item of a kind with a rectangle and the current settings; its index.
int AddItem(int kind, Rect r);
// Makes the current settings the single code again (after options changed);
// the dispatcher's result.
int StoreSingleCode();

// Writes the document for the current label into OutDir()/eps/name; the
// writer's result in *err when given. Returns the path.
std::string WriteDocument(const std::string& name, int* err = nullptr);
// What the writers put on the document stream while body runs.
std::string Capture(const std::function<void()>& body);
// The lines of a document (ended by carriage returns).
std::vector<std::string> Lines(const std::string& text);
// Number of lines that are exactly line.
int CountLines(const std::string& text, const std::string& line);

}  // namespace qvtest
