// The stream of the document being written: a buffer in front of filRef that
// is written out in large pieces, a byte count for the PDF offsets, and the
// first error met. Numbers are formatted by toolbox/Numbers.h, never by the C
// library's locale-dependent printf.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>

#include "eps/Eps.h"
#include "toolbox/Files.h"
#include "toolbox/Numbers.h"

short filRef;

namespace {

constexpr size_t kBufferSize = 1 << 16;
constexpr int kPiece = 1024;  // the largest piece TEInsert2 copies at a time

char gBuffer[kBufferSize];
size_t gUsed = 0;
short gRef = 0;     // the file the buffer belongs to
long gBase = 0;     // file offset of the buffer's first byte
OSErr gError = noErr;

// A held document tail (QvEpsHold): the lines to put in front of it unless
// better ones come, and where the page starts within it.
bool gHolding = false;
std::string gHeld;
std::string gHeldLines;
size_t gBodyAt = 0;

void Note(OSErr err) {
  if (gError == noErr) gError = err;
}

void Flush() {
  if (gUsed == 0) return;
  long count = long(gUsed);
  const OSErr err = FSWrite(gRef, &count, gBuffer);
  if (err != noErr) Note(err);
  else if (count != long(gUsed)) Note(ioErr);
  gBase += long(gUsed);
  gUsed = 0;
}

void Release(const std::string& lines);

// Writes to the file filRef names now; a writer that switched files flushes first.
void Follow() {
  if (filRef == gRef) return;
  if (gHolding) Release(gHeldLines);
  Flush();
  gRef = filRef;
  long pos = 0;
  if (GetFPos(gRef, &pos) != noErr) pos = 0;
  gBase = pos;
}

// Into the buffer of the current file.
void Buffer(const char* bytes, size_t n) {
  while (n > 0) {
    if (gUsed == kBufferSize) Flush();
    const size_t k = std::min(n, kBufferSize - gUsed);
    std::memcpy(gBuffer + gUsed, bytes, k);
    gUsed += k;
    bytes += k;
    n -= k;
  }
}

// The held tail goes out behind the lines given, to the file it was held for.
void Release(const std::string& lines) {
  if (!gHolding) return;
  gHolding = false;
  Buffer(lines.data(), lines.size());
  Buffer(gHeld.data(), gHeld.size());
  gHeld.clear();
  gHeldLines.clear();
  gBodyAt = 0;
}

void Append(const char* bytes, size_t n) {
  Follow();
  if (gHolding) gHeld.append(bytes, n);
  else Buffer(bytes, n);
}

// Formatting into a small area that goes to the stream whenever it fills.
struct Out {
  char text[256];
  int n = 0;
  void put(const char* s, size_t len) {
    while (len > 0) {
      if (n == int(sizeof text)) flush();
      const size_t k = std::min(len, sizeof text - size_t(n));
      std::memcpy(text + n, s, k);
      n += int(k);
      s += k;
      len -= k;
    }
  }
  void put(char c) { put(c ? &c : "0", 1); }  // NUL is written as "0", as TEInsert2 does
  void flush() {
    if (n > 0) Append(text, size_t(n));
    n = 0;
  }
};

void PutInteger(Out& out, long v, int width, bool zeros) {
  char digits[32];
  const int n = QvFormatInteger(digits, sizeof digits, v, std::min(width, 30), zeros);
  if (n > 0) out.put(digits, size_t(n));
}

void PutFixed(Out& out, double v) {
  if (!std::isfinite(v)) v = 0;  // PostScript has no words for them
  // Most numbers are short and are formatted in place.
  if (out.n > int(sizeof out.text) - 48) out.flush();
  int n = QvFormatFixed(out.text + out.n, sizeof out.text - size_t(out.n), v, 6);
  if (n >= 0) {
    out.n += n;
    return;
  }
  char digits[400];
  n = QvFormatFixed(digits, sizeof digits, v, 6);
  if (n > 0) out.put(digits, size_t(n));
}

}  // namespace

void QvEpsHold(const std::string& lines) {
  Follow();
  if (gHolding) Release(gHeldLines);
  gHolding = true;
  gHeld.clear();
  gHeldLines = lines;
  gBodyAt = 0;
}

void QvEpsMarkBody() {
  if (gHolding) gBodyAt = gHeld.size();
}

bool QvEpsHolding() { return gHolding; }

std::string_view QvEpsHeldBody() {
  if (!gHolding) return {};
  return std::string_view(gHeld).substr(std::min(gBodyAt, gHeld.size()));
}

void QvEpsRelease(const std::string& lines) { Release(lines); }

void QvEpsOpen(short fileRef) {
  gHolding = false;  // a document left unfinished is not written on
  gHeld.clear();
  filRef = fileRef;
  gRef = fileRef;
  gUsed = 0;
  gError = noErr;
  long pos = 0;
  const OSErr err = GetFPos(fileRef, &pos);
  if (err != noErr) Note(err);
  gBase = err == noErr ? pos : 0;
}

int TEInsert2(const char* text, int length) {
  if (!text || length <= 0) return 0;
  char piece[kPiece];
  for (int done = 0; done < length; done += kPiece) {
    const int k = std::min(kPiece, length - done);
    for (int i = 0; i < k; ++i) piece[i] = text[done + i] ? text[done + i] : '0';
    Append(piece, size_t(k));
  }
  return 0;
}

int TEInsert2(const char* text) { return text ? TEInsert2(text, int(std::strlen(text))) : 0; }

void QvEpsWriteRaw(const char* bytes, size_t length) {
  if (bytes && length > 0) Append(bytes, length);
}

void EpsPrintf(const char* format, ...) {
  Out out;
  va_list ap;
  va_start(ap, format);
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      const char* q = p;
      while (q[1] && q[1] != '%') ++q;
      out.put(p, size_t(q - p + 1));
      p = q;
      continue;
    }
    ++p;
    bool zeros = false;
    int width = 0;
    if (*p == '0') {
      zeros = true;
      ++p;
    }
    while (*p >= '0' && *p <= '9') width = width * 10 + (*p++ - '0');
    bool isLong = false;
    if (*p == 'l') {
      isLong = true;
      ++p;
    }
    switch (*p) {
      case 'd':
      case 'i':
        PutInteger(out, isLong ? va_arg(ap, long) : long(va_arg(ap, int)), width, zeros);
        break;
      case 'f':
        PutFixed(out, va_arg(ap, double));
        break;
      case 's': {
        const char* s = va_arg(ap, const char*);
        if (s) out.put(s, std::strlen(s));
        break;
      }
      case 'c':
        out.put(char(va_arg(ap, int)));
        break;
      case '%':
        out.put('%');
        break;
      default:  // not a conversion of ours: written as it stands
        out.put('%');
        if (*p) out.put(*p);
        else --p;
        break;
    }
  }
  va_end(ap);
  out.flush();
}

long QvEpsPosition() {
  Follow();
  return gBase + long(gUsed) + long(gHeld.size());
}

OSErr QvEpsFlush() {
  Follow();
  if (gHolding) Release(gHeldLines);
  Flush();
  return gError;
}

OSErr QvEpsError() { return gError; }

void QvEpsFail(OSErr err) { Note(err); }
