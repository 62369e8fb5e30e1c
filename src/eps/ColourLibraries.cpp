// The colour-library search: a line-by-line scan of one library file with
// the progress gauge, lines bounded by the line buffer.
#include "eps/ColourLibraries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "codes/Codes.h"
#include "label/ImportData.h"
#include "state/Shared.h"
#include "support/Paths.h"
#include "support/Support.h"
#include "toolbox/Files.h"
#include "toolbox/Windows.h"

namespace {

struct Library {
  const char* file;
  const char* prefix;
  const char* suffix;
};
const Library kLibraries[kColourLibraries] = {
    {"Pantone2.lib", "PANTONE ", " C"},    {"Pantone2.lib", "PANTONE ", " U"},
    {"Pantone Process2.lib", "PANTONE S1-", ""}, {"Focoltone ID.lib", "Focoltone ", ""},
    {"Focoltone Swatch.lib", "", ""},      {"TOYO88.lib", "TOYO88 CF", ""},
    {"TOYO91.lib", "TOYO91 PCF", ""},      {"Trumatch.lib", "TRUMATCH ", ""},
    {"Pantone.lib", "PANTONE ", " CVC"},   {"Pantone.lib", "PANTONE ", " CVU"},
};

// The user's own library of that name, else the one in the resources.
FILE* openLibrary(const char* file) {
  char path[kQvMaxPath + 1];
  const std::string own = std::string("Library:Preferences:Colours:") + file;
  if (GetUserFolder(path, own.c_str())[0] != 0)
    if (FILE* f = std::fopen(QvNativePath(path).c_str(), "rb")) return f;
  char bundle[1024];
  const std::string shipped = std::string(GetFolderLocation2(bundle)) + "/Colours/" + file;
  return std::fopen(QvNativePath(shipped).c_str(), "rb");
}

// Reads one line into line (kColourLineMax characters and a zero); the line
// end is dropped. False at the end of the file. A longer line is read to its
// end and given back empty with *tooLong set.
bool readLine(FILE* f, char* line, bool* tooLong) {
  size_t n = 0;
  bool any = false, over = false;
  for (int c; (c = std::fgetc(f)) != EOF;) {
    any = true;
    if (c == '\r' || c == '\n' || c == 0) break;
    if (n < size_t(kColourLineMax)) line[n++] = char(c);
    else over = true;
  }
  line[over ? 0 : n] = 0;
  if (over) *tooLong = true;
  return any;
}

void closeGauge() {
  if (!Gauge) return;
  DisposeWindow(Gauge);
  Gauge = nullptr;
}

// A fraction of 1 as a whole percentage, truncated; anything outside 0..1
// (a negative number, more than 1, not a number) is held to 0 or 100.
int percent(double fraction) {
  if (!(fraction > 0)) return 0;
  if (fraction >= 1) return 100;
  return int(fraction * 100);
}

}  // namespace

const char* QvColourLibraryFile(int library) {
  return library >= 1 && library <= kColourLibraries ? kLibraries[library - 1].file : nullptr;
}

OSErr LineInput2(short file, char* line, short* blankPos) {
  if (!line) return paramErr;
  constexpr size_t kLimit = 255;
  size_t n = 0;
  OSErr err = noErr;
  bool endedByReturn = false;
  while (n < kLimit) {
    unsigned char c = 0;
    long count = 1;
    err = FSRead(file, &count, &c);
    if (err != noErr || count != 1) break;
    if (c == '\n') continue;
    line[n++] = static_cast<char>(c);
    if (c == '\r') {
      endedByReturn = true;
      break;
    }
  }
  if (endedByReturn)
    line[blankPos ? n - 1 : n] = 0;
  else if (n == kLimit)
    line[n - 1] = 0;
  else
    line[n] = 0;  // end of the file: every byte read stays
  if (blankPos) {
    *blankPos = 0;
    int blanks = 0;
    for (size_t i = 0; line[i]; ++i)
      if (line[i] == ' ' && ++blanks == 4) {
        *blankPos = static_cast<short>(i);
        break;
      }
  }
  return err;
}

int SearchLibrary(int library, int* cyan, int* magenta, int* yellow, int* black, const char* text) {
  FILE* f = library >= 1 && library <= kColourLibraries ? openLibrary(kLibraries[library - 1].file) : nullptr;
  if (!f) {
    Message(kMsgColourLibraryMissing);
    return 0;
  }
  const long length = flen(f);
  static const unsigned char kTitle[] = "\x12Searching Database";
  ShowGauge(kTitle);
  char line[kColourLineMax + 1];
  bool found = false, tooLong = false;
  while (!found && readLine(f, line, &tooLong)) {
    SetGauge(std::ftell(f) / 10, length / 10);
    found = text[0] != 0 && std::strstr(line, text) != nullptr;
  }
  closeGauge();
  std::fclose(f);
  if (!found) {
    Message(tooLong ? kMsgColourLineTooLong : kMsgColourNotFound);
    return 0;
  }
  double v[4] = {0, 0, 0, 0};
  std::sscanf(line, "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]);
  *cyan = percent(v[0]);
  *magenta = percent(v[1]);
  *yellow = percent(v[2]);
  *black = percent(v[3]);

  const Library& l = kLibraries[library - 1];
  const std::string name = std::string(l.prefix) + text + l.suffix;
  const size_t n = std::min<size_t>(name.size(), 254);
  customCol[0] = static_cast<unsigned char>(n);
  std::memcpy(customCol + 1, name.data(), n);
  customCol[n + 1] = 0;
  customColour = 1;
  return 1;
}
