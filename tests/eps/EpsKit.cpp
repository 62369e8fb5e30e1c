/*
 * Drives the EPS writer through the program's global settings. CodeSettings fills those globals,
 * StoreSingleCode encodes them into item 0, and UseFlavour picks the output form. WriteDocument
 * then runs the writer into a file, while Capture collects only what a callback puts on the
 * stream. Since the state is global and stays set between calls, settings changed after SingleCode
 * need another StoreSingleCode.
 */
#include "EpsKit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "common/TestKit.h"
#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "label/LabelItems.h"
#include "toolbox/Files.h"

namespace qvtest {

const std::vector<Flavour>& AllFlavours() {
  // Tests take the first entry as an EPS and the last as the PDF, so keep both ends in place.
  static const std::vector<Flavour> all = {
      {"Ai1", kIllAi1, kPostEps},        {"Ai88", kIllAi88, kPostEps},      {"Ai3", kIllAi3, kPostEps},
      {"Ai5", kIllAi5, kPostEps},        {"Type3", kIllType3, kPostEps},    {"PlainPs", kIllAi5, kPostPlainPs},
      {"Pjl", kIllAi5, kPostPjl},        {"Pdf", kIllPdf, kPostEps},
  };
  return all;
}

void UseFlavour(const Flavour& f) {
  tool = kOutEps;
  ill = f.ill;
  purePost = f.purePost;
}

namespace {
std::string gTyped;  // the data as typed; items keep it unencoded
}  // namespace

int StoreSingleCode() {
  if (!QvLabelItem(labelParts[0])) addNewCode();
  // Encodes from the typed copy again, so options changed since the last call take effect.
  Gettw(gTyped.c_str(), int(gTyped.size()), chAddCode2, len22);
  setItemData(0, 2);
  const int result = QUOrvel();
  // The rectangle the preview gives the symbol (whole points around its box).
  const double w = GetCodeWidth() / 25400 * 72 * Siz / 100 + 2 * line + 2 * insetAmount + 2 * extraMargin + 2;
  const double h = QvEpsRowSymbolHeight();  // the bar height, or the rows of a row code
  LabelItem* item = QvLabelItem(labelParts[0]);
  // Rect runs top, left, bottom, right, so height comes before width. Both round up: a width of
  // 74.2 points gives 75.
  item->itRect = Rect{0, 0, int16_t(std::ceil(h)), int16_t(std::ceil(w))};
  return result;
}

void CodeSettings(int c, int v, const std::string& data, double siz, double hei) {
  code = c;
  variation1 = v;
  Siz = siz;
  Hei = hei;
  human = 0;
  black2 = 100;
  gTyped = data;
  chAddCode2[0] = 0;
  len22 = 0;
  Gettw(gTyped.c_str(), int(gTyped.size()), "", 0);
}

bool SingleCode(int c, int v, const std::string& data, double siz, double hei) {
  CodeSettings(c, v, data, siz, hei);
  // The length is read only after a successful store; a zero result with nothing encoded still
  // counts as refusal.
  return StoreSingleCode() == 0 && cu_len > 0;
}

int AddItem(int kind, Rect r) {
  if (addLabelItem() != 0) return -1;
  const int n = labelBack.topItem;
  // These globals keep the new item's kind and rectangle after the return.
  iteTyp = kind;
  itRect = r;
  setItemData(n, 2);
  LabelItem* item = QvLabelItem(labelParts[n]);
  item->iteTyp = int16_t(kind);
  item->itRect = r;
  return n;
}

std::string WriteDocument(const std::string& name, int* err) {
  const std::string dir = OutDir("eps");
  const std::string path = dir + "/" + name;
  // Removing the old file keeps a failed write from passing off an earlier document as its result.
  std::remove(path.c_str());
  short ref = 0;
  int result = QvCreateFile(path, 0, 0, FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("EPSF"));
  if (result == noErr) result = QvOpenFile(path, 0, 0, fsRdWrPerm, &ref);
  if (result == noErr) {
    result = EPSout(ref);
    FSClose(ref);
  }
  if (err) *err = result;
  return path;
}

std::string Capture(const std::function<void()>& body) {
  const std::string dir = OutDir("eps");
  // The process id keeps test processes running side by side off each other's file.
  const std::string path = dir + "/capture-" + std::to_string(::getpid()) + ".txt";
  std::remove(path.c_str());
  short ref = 0;
  if (QvCreateFile(path, 0, 0, FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("TEXT")) != noErr ||
      QvOpenFile(path, 0, 0, fsRdWrPerm, &ref) != noErr)
    return "(cannot open " + path + ")";
  QvEpsOpen(ref);
  body();
  // Must come before FSClose, while the file is still open.
  QvEpsFlush();
  FSClose(ref);
  std::string text = ReadFile(path);
  std::remove(path.c_str());
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // "a\r\rb\r" gives "a", "" and "b": a final return adds no empty line, and a last line without
  // one still counts.
  while (start < text.size()) {
    size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

int CountLines(const std::string& text, const std::string& line) {
  int n = 0;
  for (const std::string& l : Lines(text)) n += l == line;
  return n;
}

}  // namespace qvtest
