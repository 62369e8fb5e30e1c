// The stream of the document being written: a buffer in front of filRef that
// is written out in large pieces, a byte count for the PDF offsets, and the
// first error met. Numbers are formatted by toolbox/Numbers.h, never by the C
// library's locale-dependent printf; the point writer writes coordinates
// from their whole units. A held page is read for what it paints as it is
// written.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "eps/Eps.h"
#include "eps/PaintReader.h"
#include "eps/Records.h"
#include "toolbox/Drawing.h"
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
// better ones come, and where the page starts within it. Its storage grows
// as needed and is kept from document to document.
struct HeldText {
  // Not cleared when it grows: only the bytes written are ever touched, and
  // a one-code document (some 30 KB) fits the first storage.
  static constexpr size_t kFirst = 64 << 10;
  std::unique_ptr<char[]> storage;
  size_t capacity = 0;
  size_t size = 0;
  // Room for n more bytes at the end.
  char* Room(size_t n) {
    if (capacity - size < n) {
      const size_t grown = std::max({capacity * 2, size + n, kFirst});
      std::unique_ptr<char[]> more(new char[grown]);
      if (size > 0) std::memcpy(more.get(), storage.get(), size);
      storage = std::move(more);
      capacity = grown;
    }
    return storage.get() + size;
  }
  const char* data() const { return storage.get(); }
  std::string_view View() const { return std::string_view(storage.get(), size); }
};
bool gHolding = false;
HeldText gHeld;
// A long held body that was released goes out with the buffer's next write,
// between what the buffer held before the release (the first gPendingAt
// bytes) and what came after it: a one-code document, its header lines, its
// body and its trailer, is one write. Its bytes stay in gHeld's storage,
// which no hold reuses until they are written.
size_t gPending = 0;
size_t gPendingAt = 0;
std::string gHeldLines;
size_t gBodyAt = 0;
// From QvEpsMarkBody on, the held page is read as it is written.
bool gReading = false;
QvPaintReader gReader;

// The record being made (QvEpsBeginRecord): every byte written goes to it
// as well.
QvEpsRecord* gRecord = nullptr;
bool gRecordRead = false;  // the page was being read when it began

// While set (QvEpsCaptureBegin), everything written goes to this text and
// nothing to the document's stream, which stays as it was; gCaptureUsed is
// the captured text's length while a writer fills the room at its end.
std::string* gCapture = nullptr;
size_t gCaptureUsed = 0;

void Note(OSErr err) {
  if (gError == noErr) gError = err;
}

// Bytes straight to the file, behind what it has.
void WriteOut(const char* bytes, size_t n) {
  long count = long(n);
  const OSErr err = FSWrite(gRef, &count, bytes);
  if (err != noErr) Note(err);
  else if (count != long(n)) Note(ioErr);
  gBase += long(n);
}

void Flush() {
  if (gPending > 0) {
    const QvBytes pieces[] = {
        {gBuffer, gPendingAt}, {gHeld.data(), gPending}, {gBuffer + gPendingAt, gUsed - gPendingAt}};
    const size_t n = gUsed + gPending;
    long count = 0;
    const OSErr err = QvWritePieces(gRef, pieces, 3, &count);
    if (err != noErr) Note(err);
    else if (count != long(n)) Note(ioErr);
    gBase += long(n);
    gPending = gPendingAt = gUsed = 0;
    return;
  }
  if (gUsed == 0) return;
  WriteOut(gBuffer, gUsed);
  gUsed = 0;
}

// A document given up: what it has not written is dropped.
void Drop() { gUsed = gPending = gPendingAt = 0; }

void Release(const std::string& lines);

// Writes to the file filRef names now; a writer that switched files flushes first.
void Follow() {
  if (gCapture || filRef == gRef) return;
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
  gReading = false;
  Buffer(lines.data(), lines.size());
  // A long tail goes to the file from where it was held rather than through
  // the buffer (copying it would touch as many fresh pages again), with the
  // buffer's next write.
  if (gHeld.size >= kBufferSize / 4) {
    if (gPending > 0) Flush();
    gPending = gHeld.size;
    gPendingAt = gUsed;
  } else {
    Buffer(gHeld.data(), gHeld.size);
  }
  gHeld.size = 0;
  gHeldLines.clear();
  gBodyAt = 0;
}

// Room for n bytes (at most kBufferSize) at the end of what the current file
// gets: the held text, or the buffer. Wrote then counts what was put there.
char* Room(size_t n) {
  Follow();
  if (gCapture) {
    gCaptureUsed = gCapture->size();
    gCapture->resize(gCaptureUsed + n);
    return gCapture->data() + gCaptureUsed;
  }
  if (gHolding) return gHeld.Room(n);
  if (kBufferSize - gUsed < n) Flush();
  return gBuffer + gUsed;
}

void Wrote(size_t n) {
  if (gCapture) {
    gCapture->resize(gCaptureUsed + n);
    if (gRecord) gRecord->text.append(gCapture->data() + gCaptureUsed, n);
    return;
  }
  if (gRecord) gRecord->text.append(gHolding ? gHeld.data() + gHeld.size : gBuffer + gUsed, n);
  if (gHolding) gHeld.size += n;
  else gUsed += n;
}

void Append(const char* bytes, size_t n) {
  Follow();
  if (gRecord) gRecord->text.append(bytes, n);
  if (gCapture) {
    gCapture->append(bytes, n);
    return;
  }
  if (!gHolding) {
    Buffer(bytes, n);
    return;
  }
  std::memcpy(gHeld.Room(n), bytes, n);
  gHeld.size += n;
  if (gReading) gReader.Text(bytes, n);
}

// The text of a number writer, just put at the end of the held text (or the
// buffer): numbers bytes of numbers, then their tail. A held page that is
// being read takes the values straight from the writer (values, when not
// null) wherever its text would have read each number as a token of its own.
void ReadNumbers(const char* text, size_t n, size_t numbers, const double* values, int count) {
  if (gCapture || !gHolding || !gReading) return;
  // The tail must end the last number: it begins with a blank or a line end.
  const bool separated = numbers < n && (text[numbers] == ' ' || text[numbers] == '\r');
  if (values && separated && gReader.AtBoundary()) {
    // The usual tail: one operator of one character on its own line.
    const char* tail = text + numbers;
    if (n - numbers == 3 && tail[0] == ' ' && tail[2] == '\r' && std::isalpha(static_cast<unsigned char>(tail[1]))) {
      gReader.Operate(tail[1], values, count);
      return;
    }
    for (int i = 0; i < count; ++i) gReader.Number(values[i]);
    gReader.Text(tail, n - numbers);
  } else {
    gReader.Text(text, n);
  }
}

constexpr size_t kLongestTail = 64;  // a longer tail is written apart

// Units below this many are written from their digits; "%f" of units /
// 100000 gives the same text up to 2^33 points.
constexpr long kDirectUnits = 100000000000000L;

// "%f" of units / 100000 into out (at least 32 bytes): the whole points, the
// point, the five decimals of the units and a zero, from the units' digits.
// Its length.
int UnitsText(char* out, long units) {
  constexpr long kSmall = 100000000;  // below 1000 points: the usual coordinate
  if (units > -kSmall && units < kSmall) {
    char* p = out;
    if (units < 0) *p++ = '-';
    const auto u = static_cast<uint32_t>(units < 0 ? -units : units);
    const uint32_t whole = u / 100000, fraction = u - whole * 100000;
    if (whole >= 100) {
      *p++ = char('0' + whole / 100);
      std::memcpy(p, kQvDigitPairs + 2 * (whole % 100), 2);
      p += 2;
    } else if (whole >= 10) {
      std::memcpy(p, kQvDigitPairs + 2 * whole, 2);
      p += 2;
    } else {
      *p++ = char('0' + whole);
    }
    p[0] = '.';
    std::memcpy(p + 1, kQvDigitPairs + 2 * (fraction / 1000), 2);
    std::memcpy(p + 3, kQvDigitPairs + 2 * (fraction / 10 % 100), 2);
    p[5] = char('0' + fraction % 10);
    p[6] = '0';
    return int(p + 7 - out);
  }
  int n;
  if (units <= -kDirectUnits || units >= kDirectUnits) {
    n = QvFormatFixed(out, 32, double(units) / 100000.0, 6);
  } else {
    const unsigned long long u =
        units < 0 ? 0ULL - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
    n = QvFormatScaled(out, 32, u * 10, units < 0, 6);
  }
  return n > 0 ? n : 0;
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
  if (gPending > 0) Flush();  // the held storage is taken again
  gHolding = true;
  gHeld.size = 0;
  gHeldLines = lines;
  gBodyAt = 0;
}

void QvEpsMarkBody() {
  if (!gHolding) return;
  gBodyAt = gHeld.size;
  gReader.Reset();
  gReading = true;
}

QvExtent QvEpsHeldExtent() {
  if (!gHolding) return {};
  // Held without a page start: the whole held text is the page.
  return gReading ? gReader.Painted() : QvPaintedExtent(QvEpsHeldBody());
}

namespace {

// The numbers written from text up to p, then the tail: the tail joins
// them in one piece unless it is too long for the room taken (apart).
void EndNumbers(char* text, char* p, const char* tail, size_t tailLength, bool apart, const double* values, int count) {
  const size_t numbers = size_t(p - text);
  if (!apart) {
    std::memcpy(p, tail, tailLength);
    p += tailLength;
  }
  Wrote(size_t(p - text));
  ReadNumbers(text, size_t(p - text), numbers, values, count);
  if (apart) Append(tail, tailLength);
}

}  // namespace

void QvEpsPoints(const long* units, int count, const char* tail) {
  constexpr int kMost = 8;
  count = std::clamp(count, 0, kMost);
  if (!tail) tail = "";
  const size_t tailLength = std::strlen(tail);
  const bool apart = tailLength > kLongestTail;
  char* const text = Room(kMost * 33 + kLongestTail);
  char* p = text;
  double values[kMost];
  bool direct = true;
  for (int i = 0; i < count; ++i) {
    if (i > 0) *p++ = ' ';
    p += UnitsText(p, units[i]);
    values[i] = double(units[i]) / 100000.0;  // what the text reads as
    direct = direct && units[i] > -kDirectUnits && units[i] < kDirectUnits;
  }
  EndNumbers(text, p, tail, tailLength, apart, direct ? values : nullptr, count);
}

void QvEpsReals(const double* reals, int count, const char* tail) {
  constexpr int kMost = 8;
  constexpr size_t kLongest = 400;  // "%f" of the largest double, with room to spare
  count = std::clamp(count, 0, kMost);
  if (!tail) tail = "";
  const size_t tailLength = std::strlen(tail);
  const bool apart = tailLength > kLongestTail;
  char* const text = Room(kMost * kLongest + kLongestTail);
  char* p = text;
  double values[kMost];
  bool direct = true;
  for (int i = 0; i < count; ++i) {
    if (i > 0) *p++ = ' ';
    const double v = std::isfinite(reals[i]) ? reals[i] : 0;  // PostScript has no words for the others
    unsigned long long scaled = 0;
    bool minus = false;
    int k;
    if (QvFixedScaled(v, 6, &scaled, &minus) && scaled < 1000000000000000ULL) {
      k = QvFormatScaled(p, kLongest, scaled, minus, 6);
      // What the text reads as: its digits over 10^6, both exact.
      const double q = double(scaled) / 1e6;
      values[i] = minus ? -q : q;
    } else {
      k = QvFormatFixed(p, kLongest, v, 6);
      direct = direct && k > 0 && QvPlainDecimal(std::string_view(p, size_t(k)), &values[i]);
    }
    if (k <= 0) {
      direct = false;
      continue;
    }
    p += k;
  }
  EndNumbers(text, p, tail, tailLength, apart, direct ? values : nullptr, count);
}

void QvEpsBeginRecord(QvEpsRecord* record) {
  if (gRecord || !record) return;
  Follow();
  record->text.clear();
  record->read = false;
  gRecord = record;
  gRecordRead = !gCapture && gHolding && gReading && gReader.BeginRepeat();
}

bool QvEpsEndRecord() {
  QvEpsRecord* record = gRecord;
  if (!record) return false;
  gRecord = nullptr;
  // A page that was being read must still be: the text told the reader all.
  if (gRecordRead) {
    if (!gHolding || !gReading) return false;
    record->read = gReader.EndRepeat(&record->effect);
    return record->read;
  }
  return gCapture || !(gHolding && gReading);
}

bool QvEpsPutRecord(const QvEpsRecord& record) {
  if (gRecord) return false;
  Follow();
  if (gCapture) {
    gCapture->append(record.text);
    return true;
  }
  const bool reading = gHolding && gReading;
  if (reading && (!record.read || !gReader.ApplyRepeat(record.effect))) return false;
  if (gHolding) {
    std::memcpy(gHeld.Room(record.text.size()), record.text.data(), record.text.size());
    gHeld.size += record.text.size();
  } else {
    Buffer(record.text.data(), record.text.size());
  }
  return true;
}

bool QvEpsHolding() { return gHolding; }

std::string_view QvEpsHeldBody() {
  if (!gHolding) return {};
  return gHeld.View().substr(std::min(gBodyAt, gHeld.size));
}

void QvEpsRelease(const std::string& lines) { Release(lines); }

// What a set-aside document keeps: the stream's state and the document's
// numbering. A fresh one is the state of no document.
struct QvEpsSetAside::State {
  short filRef = 0, ref = 0;
  long base = 0;
  OSErr error = noErr;
  bool holding = false, reading = false;
  HeldText held;
  std::string heldLines;
  size_t bodyAt = 0;
  QvPaintReader reader;
  QvEpsRecord* record = nullptr;
  bool recordRead = false;
  int objno = 0, fontObjects = 0, groups = 0;
  int fontLengths[kPdfFontObjects] = {};
  int pdf[100] = {};
  double barShift = 0;
  bool fractional = false;
};

void QvEpsSetAside::Swap() {
  State& s = *state_;
  std::swap(filRef, s.filRef);
  std::swap(gRef, s.ref);
  std::swap(gBase, s.base);
  std::swap(gError, s.error);
  std::swap(gHolding, s.holding);
  std::swap(gReading, s.reading);
  std::swap(gHeld, s.held);
  std::swap(gHeldLines, s.heldLines);
  std::swap(gBodyAt, s.bodyAt);
  std::swap(gReader, s.reader);
  std::swap(gRecord, s.record);
  std::swap(gRecordRead, s.recordRead);
  std::swap(gObjno, s.objno);
  std::swap(ifp2, s.fontObjects);
  std::swap(gEpsOpenGroups, s.groups);
  std::swap_ranges(std::begin(fp1), std::end(fp1), s.fontLengths);
  std::swap_ranges(std::begin(p1), std::end(p1), s.pdf);
  std::swap(gxyy, s.barShift);
  const bool fractional = QvFractEnable();
  SetFractEnable(s.fractional);
  s.fractional = fractional;
}

QvEpsSetAside::QvEpsSetAside() : state_(std::make_unique<State>()) {
  Follow();
  Flush();  // what the buffer holds comes before anything held
  Swap();
}

QvEpsSetAside::~QvEpsSetAside() {
  Drop();  // an unfinished document of its own is not written on
  Swap();
}

void QvEpsOpen(short fileRef) {
  gHolding = false;  // a document left unfinished is not written on
  gReading = false;
  gHeld.size = 0;
  filRef = fileRef;
  gRef = fileRef;
  Drop();
  gError = noErr;
  long pos = 0;
  const OSErr err = GetFPos(fileRef, &pos);
  if (err != noErr) Note(err);
  gBase = err == noErr ? pos : 0;
}

int TEInsert2(const char* text, int length) {
  if (!text || length <= 0) return 0;
  if (!std::memchr(text, 0, size_t(length))) {  // nothing to replace
    Append(text, size_t(length));
    return 0;
  }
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
  return gBase + long(gUsed) + long(gPending) + long(gHeld.size);
}

OSErr QvEpsFlush() {
  Follow();
  if (gHolding) Release(gHeldLines);
  Flush();
  return gError;
}

OSErr QvEpsError() { return gError; }

void QvEpsFail(OSErr err) { Note(err); }

void QvEpsCaptureBegin(std::string* text) {
  gCapture = text;
  gCaptureUsed = text ? text->size() : 0;
}

void QvEpsCaptureEnd() { gCapture = nullptr; }
