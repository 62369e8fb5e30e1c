// The verifier's front end: the bars of the first bar group of an EPS file,
// read from its paths into the element array.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "codes/Codes.h"
#include "state/Shared.h"
#include "toolbox/ImageImport.h"
#include "verify/Verifier.h"

namespace {

constexpr int kLineMax = 255;

struct PathPoint {
  int64_t x = 0, y = 0;  // micro-points
};

// One blank-separated word as micro-points: the integer part with its sign,
// plus the digits after the first point as a fraction, rounded. false for a
// word that is no number or lies beyond what 32 bits of micro-points hold.
bool readNumber(const char* word, size_t length, int64_t* out) {
  size_t i = 0;
  bool negative = false;
  if (i < length && (word[i] == '-' || word[i] == '+')) negative = word[i++] == '-';
  int64_t whole = 0;
  size_t digits = 0;
  for (; i < length && word[i] >= '0' && word[i] <= '9'; ++i, ++digits) {
    if (whole > 100000) return false;
    whole = whole * 10 + (word[i] - '0');
  }
  double fraction = 0, scale = 1;
  if (i < length && word[i] == '.') {
    for (++i; i < length && word[i] >= '0' && word[i] <= '9'; ++i, ++digits)
      if (scale < 1e15) fraction += (word[i] - '0') / (scale *= 10);
  }
  if (digits == 0) return false;
  const double whole_ = negative ? -double(whole) : double(whole);
  const double value = std::round((whole_ + fraction) * 1e6);
  if (value > INT32_MAX || value < INT32_MIN) return false;
  *out = int64_t(value);
  return true;
}

// The first two words of a line as a point.
bool readPoint(const char* line, PathPoint* p) {
  int64_t v[2];
  const char* s = line;
  for (int k = 0; k < 2; ++k) {
    while (*s == ' ' || *s == '\t') ++s;
    const char* e = s;
    while (*e && *e != ' ' && *e != '\t') ++e;
    if (e == s || !readNumber(s, size_t(e - s), &v[k])) return false;
    s = e;
  }
  p->x = v[0];
  p->y = v[1];
  return true;
}

// A length in micro-points as an element: whole micrometres, times 100.
int32_t toEntry(int64_t microPoints) {
  return int32_t(std::llround(double(microPoints) * 0.000352777777) * 100);
}

void store(int32_t v) {
  barWidths[current++] = v;
  smlen2 += v;
}

// A fill colour line of the Illustrator operators in a colour that is not
// white: a process colour "c m y k k", or a spot colour "c m y k (name) t x"
// (t the tint's lightness, 0 for the full ink). This is where the writer
// starts the bars of a symbol.
bool inkLine(const char* line) {
  const size_t n = std::strlen(line);
  if (n < 2 || line[n - 2] != ' ' || (line[n - 1] != 'k' && line[n - 1] != 'x')) return false;
  double v[4];
  const char* s = line;
  for (double& x : v) {
    char* e = nullptr;
    x = std::strtod(s, &e);
    if (e == s) return false;
    s = e;
  }
  const bool coloured = v[0] != 0 || v[1] != 0 || v[2] != 0 || v[3] != 0;
  if (line[n - 1] == 'k') return coloured;
  // The spot colour's name in parentheses, then its tint.
  const char* close = std::strrchr(line, ')');
  if (*s != ' ' || s[1] != '(' || !close || close < s + 1) return false;
  char* e = nullptr;
  const double tint = std::strtod(close + 1, &e);
  return coloured && e != close + 1 && e == line + n - 2 && tint < 1;
}

// The PostScript section of a DOS EPS file, read whole; false for a file
// that is not one. A damaged header (a section outside the file) leaves the
// section empty.
bool dosEpsSection(std::FILE* file, std::string* section) {
  uint8_t head[kQvDosEpsHeaderSize];
  struct stat info{};
  const size_t got = fstat(fileno(file), &info) == 0 ? std::fread(head, 1, sizeof head, file) : 0;
  QvDosEpsSections dos;
  const QvDosEpsKind kind = QvReadDosEpsHeader(head, got, uint64_t(info.st_size), &dos);
  if (kind == kQvNotDosEps) return false;
  section->clear();
  if (kind != kQvDosEps || std::fseek(file, long(dos.psStart), SEEK_SET) != 0) return true;
  section->resize(dos.psLength);
  if (std::fread(section->data(), 1, dos.psLength, file) != dos.psLength) section->clear();
  return true;
}

// Writes the one line of a failed reading as the whole log.
void logOnly(const char* text) {
  std::FILE* f = QvCreateVerifierLog();
  if (!f) return;
  std::fputs(text, f);
  std::fclose(f);
}

}  // namespace

char* fgetsEOL(char* buffer, int max, std::FILE* file, int* atEnd) {
  int n = 0, read = 0;
  bool ended = false;
  while (read < max) {
    const int c = std::fgetc(file);
    if (c == EOF || c == 0xFF) {
      ended = true;
      break;
    }
    ++read;
    // A line ends at a carriage return, a line feed or both in a row:
    // files written here end their lines in carriage returns, and an editor
    // may have left line feeds.
    if (c == '\n') break;
    if (c == '\r') {
      const int after = std::fgetc(file);
      if (after != '\n' && after != EOF) std::ungetc(after, file);
      break;
    }
    buffer[n++] = char(c);
  }
  buffer[n] = 0;
  if (ended && read == 0) *atEnd = 1;
  return buffer;
}

int extractPathsFromEPS(const char* path) {
  current = 0;
  smlen2 = 0;
  std::memset(barWidths, 0, sizeof barWidths);
  if (!path || !*path) return kVerifyNothing;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return kVerifyNothing;
  // A file far larger than any symbol's EPS is not read through: that would
  // hold everything else up for as long as it takes.
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && info.st_size > kVerifyFileLimit) {
    std::fclose(file);
    Message(kMsgVerifyFileTooLarge);
    return kVerifyTooLarge;
  }
  // A DOS EPS is read from its PostScript section: its header and preview
  // are binary, and the header's bytes would end the reading at once.
  std::string section;
  if (dosEpsSection(file, &section)) {
    std::fclose(file);
    file = section.empty() ? nullptr : fmemopen(section.data(), section.size(), "rb");
    if (!file) return kVerifyNothing;
  } else {
    std::rewind(file);
  }

  char line[kLineMax + 1] = {};
  int atEnd = 0;
  auto next = [&] {
    fgetsEOL(line, kLineMax, file, &atEnd);
    return atEnd == 0;
  };
  auto has = [&](char c) { return std::strchr(line, c) != nullptr; };

  PathPoint p[5], previous[5];
  int points = 0, bars = 0, verdict = kVerifyNothing;
  bool stop = false;
  while (!stop && next()) {
    if (points == 0) {
      // Looking for the start of a bar group.
      if (line[0] == '%') continue;
      bool start = false;
      if (std::strncmp(line, "*U", 2) == 0 || std::strncmp(line, "0 D", 3) == 0) {
        if (!next()) break;
        start = has('k') || inkLine(line);  // a fill colour, process or spot
      } else {
        start = inkLine(line);
      }
      if (!start) continue;
      if (!next()) break;
      if (has('w')) {
        for (int k = 0; k < 8 && next(); ++k) {
        }
        if (atEnd) break;
      }
      if (!has('m') && !next()) break;
      if (has('m') && readPoint(line, &p[0])) points = 1;
      continue;
    }
    if (points < 5) {
      if (line[0] == 'u') {
        points = 0;
      } else if (has('L') && readPoint(line, &p[points])) {
        ++points;
      } else {
        points = 0;
      }
      continue;
    }
    // Five points: a bar when the line fills an upright rectangle.
    const bool upright = p[0].x == p[3].x && p[3].x == p[4].x && p[1].x == p[2].x && p[0].y == p[4].y;
    if (line[0] != 'f' || !upright) {
      points = 0;
      continue;
    }
    if (bars == kVerifyMaxBars) {
      // The element array is full: the symbol is refused, never read past it.
      logOnly("Paths hold more bars than the verifier can measure (FAIL)\r");
      Message(kMsgVerifyTooManyBars);
      verdict = kVerifyTooManyBars;
      break;
    }
    if (current == 0) {
      store(toEntry(p[0].x));
    } else {
      const int64_t space = p[1].x > p[0].x ? p[0].x - previous[1].x : previous[1].x - p[0].x;
      store(toEntry(space));
    }
    store(toEntry(std::llabs(p[1].x - p[0].x)));
    ++bars;
    std::memcpy(previous, p, sizeof p);
    if (!next()) break;  // the file ends behind the bar: nothing is verified
    if (has('m') && readPoint(line, &p[0])) {
      points = 1;
      continue;
    }
    // The group has ended.
    barWidths[current] = barWidths[current + 1] = 0;
    if (current > 3) {
      verdict = VerifyPaths(bars);
    } else {
      logOnly("Paths are not a valid barcode (FAIL)\r");
      verdict = kVerifyTooFewBars;
    }
    stop = true;
  }
  std::fclose(file);
  return verdict;
}

const char* extractPathsFromVerFile(const char* path) {
  extractPathsFromEPS(path);
  return path;
}
