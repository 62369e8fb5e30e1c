// Import files: delimited text records read one byte at a time, the second
// file read one line per record, the import panel and the scripted import.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "codes/Codes.h"
#include "label/Batch.h"
#include "label/LabelItems.h"
#include "toolbox/Files.h"
#include "toolbox/Fonts.h"

namespace {

// Read-ahead of the open import files; a byte at a time through the file
// layer would be one system call per byte. A reader remembers the file's
// mark after its last read: when the mark has moved since (the file was
// repositioned, or the reference now names another file), what it read
// ahead is dropped.
struct Reader {
  short ref = 0;
  unsigned char buffer[4096];
  long length = 0;
  long at = 0;
  long mark = -1;
  bool afterReturn = false;  // the last record ended with a carriage return
  // The file's first line end (carriage return or line feed), looked for
  // once; 0 until then, -1 for a file without one.
  int firstLineEnd = 0;
  // How the file's characters are read, looked at once: 0 until then.
  int encoding = 0;
  // A character read ahead and not taken (-1: none), and the character of
  // the file it stands for when the program has none for it (-1: none).
  int pushed = -1;
  long pushedRefusal = -1;
};

// The two ways an import file's text is read.
enum : int { kReadMacRoman = 1, kReadUtf8 = 2 };
// Made at the first import: a run that imports nothing never touches them.
std::array<Reader, 4>& Readers() {
  static std::array<Reader, 4> readers;
  return readers;
}
int gNextVictim = 0;

Reader* ReaderOf(short file) {
  Reader* r = nullptr;
  for (Reader& each : Readers()) {
    if (each.ref == file) r = &each;
  }
  if (!r) {
    for (Reader& each : Readers()) {
      if (!r && each.ref == 0) r = &each;
    }
    if (!r) {
      r = &Readers()[size_t(gNextVictim)];
      gNextVictim = (gNextVictim + 1) % 4;
    }
    *r = Reader();
    r->ref = file;
  }
  long mark = -1;
  if (GetFPos(file, &mark) != noErr || mark != r->mark) {
    r->length = r->at = 0;
    r->mark = mark;
    r->afterReturn = false;
    r->pushed = -1;
  }
  return r;
}

// The next byte; false at the end of the file or after a read error.
bool ReadRawByte(Reader* r, unsigned char* c) {
  if (r->at >= r->length) {
    long count = sizeof r->buffer;
    FSRead(r->ref, &count, r->buffer);
    r->length = count > 0 ? count : 0;
    r->at = 0;
    GetFPos(r->ref, &r->mark);
    if (r->length == 0) return false;
  }
  *c = r->buffer[r->at++];
  return true;
}

// The first carriage return or line feed of the reader's file, read from
// its start; the file's mark is left where it was.
int FirstLineEnd(Reader* r) {
  if (r->firstLineEnd != 0) return r->firstLineEnd;
  r->firstLineEnd = -1;
  long mark = 0;
  if (GetFPos(r->ref, &mark) != noErr || SetFPos(r->ref, fsFromStart, 0) != noErr) return r->firstLineEnd;
  unsigned char piece[4096];
  for (bool found = false; !found;) {
    long count = sizeof piece;
    FSRead(r->ref, &count, piece);
    if (count <= 0) break;
    for (long i = 0; i < count && !found; ++i) {
      if (piece[i] == '\r' || piece[i] == '\n') {
        r->firstLineEnd = piece[i];
        found = true;
      }
    }
  }
  SetFPos(r->ref, fsFromStart, mark);
  return r->firstLineEnd;
}

// Whether the bytes are UTF-8 (shortest forms, no surrogates) and hold one
// beyond ASCII, fed in pieces.
struct Utf8Check {
  bool valid = true, beyondAscii = false;
  int need = 0, length = 0;
  uint32_t cp = 0;

  void feed(const unsigned char* bytes, long count) {
    for (long i = 0; i < count && valid; ++i) {
      const unsigned char b = bytes[i];
      if (need == 0) {
        if (b < 0x80) continue;
        beyondAscii = true;
        if (b >= 0xC2 && b <= 0xDF) need = 1, cp = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF) need = 2, cp = b & 0x0F;
        else if (b >= 0xF0 && b <= 0xF4) need = 3, cp = b & 0x07;
        else valid = false;
        length = need + 1;
        continue;
      }
      if ((b & 0xC0) != 0x80) {
        valid = false;
        continue;
      }
      cp = (cp << 6) | (b & 0x3F);
      if (--need == 0 && ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) || cp > 0x10FFFF ||
                          (cp >= 0xD800 && cp <= 0xDFFF)))
        valid = false;
    }
  }
  bool isUtf8() const { return valid && need == 0 && beyondAscii; }
};

// How the reader's file is read: as UTF-8 when it is valid UTF-8 and holds
// a character beyond ASCII (what programs on this system write), otherwise
// as Mac Roman. Looked at once, from the file's start; its mark stays.
int FileEncoding(Reader* r) {
  if (r->encoding != 0) return r->encoding;
  r->encoding = kReadMacRoman;
  long mark = 0;
  if (GetFPos(r->ref, &mark) != noErr || SetFPos(r->ref, fsFromStart, 0) != noErr) return r->encoding;
  Utf8Check check;
  unsigned char piece[4096];
  for (long count = sizeof piece; check.valid && count > 0;) {
    count = sizeof piece;
    FSRead(r->ref, &count, piece);
    if (count > 0) check.feed(piece, count);
  }
  SetFPos(r->ref, fsFromStart, mark);
  if (check.isUtf8()) r->encoding = kReadUtf8;
  return r->encoding;
}

// The first character of a record that the program cannot hold (one
// without a Mac Roman form, or a NUL byte, which no field holds); -1 none.
long gRefusedCharacter = -1;

void Refuse(long character) {
  if (gRefusedCharacter < 0) gRefusedCharacter = character;
}

// The next character of the file as the program's Mac Roman byte; false at
// the end of the file or after a read error. A character the program
// cannot hold is noted for its record and read as '?'. This is the one
// place where an import file's bytes become characters.
bool ReadByte(Reader* r, unsigned char* c) {
  if (r->pushed >= 0) {
    *c = static_cast<unsigned char>(r->pushed);
    r->pushed = -1;
    if (r->pushedRefusal >= 0) Refuse(r->pushedRefusal);
    return true;
  }
  const long position = r->mark - (r->length - r->at);
  if (!ReadRawByte(r, c)) return false;
  uint32_t cp = *c;  // the file's character
  int macRoman = *c;
  if (*c >= 0x80 && FileEncoding(r) == kReadUtf8) {
    const int extra = *c >= 0xF0 ? 3 : *c >= 0xE0 ? 2 : 1;
    cp = *c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
      unsigned char next;
      if (!ReadRawByte(r, &next)) break;
      cp = (cp << 6) | (next & 0x3F);
    }
    // A byte-order mark at the start is no character of the text.
    if (cp == 0xFEFF && position == 0) return ReadByte(r, c);
    macRoman = UnicodeToMacRoman(cp);
  }
  if (macRoman <= 0) {
    Refuse(long(cp));
    *c = '?';
    return true;
  }
  *c = static_cast<unsigned char>(macRoman);
  return true;
}

// Puts back the character ReadByte gave last (with its refusal, if any).
void UnreadByte(Reader* r, unsigned char c, long refusal) {
  r->pushed = c;
  r->pushedRefusal = refusal;
}

// A notice given once per run: a record cut.
bool gRecordCutNoticed = false;
// A field of the record being read was longer than a slot holds.
bool gFieldCut = false;

void Notice(bool* given, short message) {
  if (*given) return;
  *given = true;
  Message(message);
}

// Why GetImportItems refused the record it read last (its message; 0 when
// it took it), and the character it refused ("U+0141").
int gRecordRefused = 0;
char gRefusedName[16] = "";
int gRefusalsHeld = 0;  // QvImportRefusalsHeld alive

// The refused records a sheet noted, for each reason: how many, and the
// first of them named ("record 2: U+0141"); the rest only counted, so a
// file of a million refused records keeps the note small.
constexpr int kRecordsNamed = 20;
struct RefusedNote {
  short message;
  int count = 0;
  std::string named;
};
std::array<RefusedNote, 2> gRefusedNotes{{{kMsgImportCharacterRefused, 0, {}}, {kMsgImportFieldCut, 0, {}}}};

// Copies a panel text of at most 254 characters.
void PanelText(int entry, char* into, size_t size) {
  std::snprintf(into, size, "%.254s", QvPanelFieldText(kPanelImport, entry));
}

}  // namespace

void QvImportRewind(short file) { SetFPos(file, fsFromStart, 0); }

void QvImportForget(short file) {
  for (Reader& r : Readers()) {
    if (r.ref == file) r = Reader();
  }
}

bool QvAtEndOfImport(short file) {
  Reader* r = ReaderOf(file);
  unsigned char c;
  const long refusedBefore = gRefusedCharacter;
  gRefusedCharacter = -1;
  bool atEnd = !ReadByte(r, &c);
  if (!atEnd && r->afterReturn && c == '\n') {
    r->afterReturn = false;
    atEnd = !ReadByte(r, &c);
  }
  // Not taken: the next read gets it again, and the record it begins its
  // refusal.
  if (!atEnd) UnreadByte(r, c, gRefusedCharacter);
  gRefusedCharacter = refusedBefore;
  return atEnd;
}

void QvImportResetNotices() { gRecordCutNoticed = false; }

int GetNextItemFromFile(short file, const unsigned char* separator, const unsigned char* recordEnd, char* out,
                        int field, char* status) {
  out[0] = 0;
  *status = kImportField;
  bool quoted = false;
  int n = 0;
  bool cut = false;
  const unsigned char sep = separator[0] ? separator[1] : 0;
  const unsigned char end = recordEnd[0] ? recordEnd[1] : '\r';
  Reader* r = ReaderOf(file);
  // Mode 3 in a file whose lines end with carriage returns keeps a line
  // feed inside its field; otherwise a line feed ends the record too.
  const bool lineFeedsInFields = impoMode == 3 && FirstLineEnd(r) == '\r';
  for (;;) {
    unsigned char c;
    if (!ReadByte(r, &c)) {
      *status = kImportEndOfFile;
      break;
    }
    // A carriage return, a line feed, or the two together end a record,
    // whatever the file's first line end was (but for the line feeds above):
    // the line feed of a pair is no record of its own, nor part of the next.
    const bool lineFeedOfPair = r->afterReturn && c == '\n';
    r->afterReturn = false;
    if (lineFeedOfPair) continue;
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (c == '\n' && lineFeedsInFields) {
      if (n < kImportFieldMax) out[n++] = static_cast<char>(c);
      else cut = true;
      continue;
    }
    if (c == '\r' || c == '\n' || c == end) {
      r->afterReturn = c == '\r';
      *status = kImportRecordEnd;
      break;
    }
    if (c == sep && !(impoMode == 4 && quoted)) break;
    if (n < kImportFieldMax) {
      out[n++] = static_cast<char>(c);
    } else {
      cut = true;
    }
  }
  out[n] = 0;
  // Field 0 is read only to be passed over: its length does not matter.
  if (cut && field != 0) gFieldCut = true;
  return field + 1;
}

char* fgetsCR(char* buffer, int max, short file) {
  int n = 0;
  unsigned char c;
  Reader* r = ReaderOf(file);
  while (n < max && ReadByte(r, &c)) {
    buffer[n++] = static_cast<char>(c);
    if (c == '\r') break;
  }
  if (n > 0 && buffer[n - 1] == '\r') --n;
  buffer[n] = 0;
  return buffer;
}

bool QvImportRecordEmpty() {
  for (const char* field : importItems)
    if (field[0] != 0) return false;
  return true;
}

int GetImportItems() {
  unsigned char separator[2] = {1, static_cast<unsigned char>(impoMode == 1 ? '\t' : impoMode == 2 ? ';' : ',')};
  unsigned char recordEnd[2] = {1, '\r'};
  gFieldCut = false;
  gRefusedCharacter = -1;
  char status = kImportField;
  int field = 1;
  while (field <= kImportFields && status == kImportField) {
    field = GetNextItemFromFile(vimportRef, separator, recordEnd, importItems[field - 1], field, &status);
  }
  // A longer record: the rest of it is left out, so the next record starts
  // where the file's next record does.
  if (status == kImportField) {
    char rest[256];
    bool more = false;
    while (status == kImportField) {
      GetNextItemFromFile(vimportRef, separator, recordEnd, rest, 0, &status);
      // A separator that only ends the record is no further field.
      if (rest[0] != 0 || status == kImportField) more = true;
    }
    if (more) Notice(&gRecordCutNoticed, kMsgImportRecordCut);
  }
  for (int f = field; f <= 20; ++f) importItems[f - 1][0] = 0;
  gRecordRefused = 0;
  gRefusedName[0] = 0;
  // A field cut short would make a code of part of its data: the record
  // gives no fields at all.
  if (gFieldCut) {
    for (char* slot : importItems) slot[0] = 0;
    gRecordRefused = kMsgImportFieldCut;
    if (gRefusalsHeld == 0) Message(kMsgImportFieldCut);
  }
  if (sepIm == 1) fgetsCR(sepText, 254, vimpoRef2);
  // Nor would a character that is not the one in the file: the record is
  // refused, naming it.
  if (gRefusedCharacter >= 0 && !gFieldCut) {
    for (char* slot : importItems) slot[0] = 0;
    sepText[0] = 0;
    std::snprintf(gRefusedName, sizeof gRefusedName, "U+%04lX", static_cast<unsigned long>(gRefusedCharacter));
    gRecordRefused = kMsgImportCharacterRefused;
    if (gRefusalsHeld == 0) MessageWith(kMsgImportCharacterRefused, gRefusedName);
  }
  return status == kImportEndOfFile ? 1 : 0;
}

int QvImportRecordRefused() { return gRecordRefused; }

QvImportRefusalsHeld::QvImportRefusalsHeld() { ++gRefusalsHeld; }

QvImportRefusalsHeld::~QvImportRefusalsHeld() { --gRefusalsHeld; }

int QvReadTakenRecord(int* read, int first, int limit, bool* taken) {
  const QvImportRefusalsHeld held;
  *taken = false;
  int end = 0;
  for (int n = 0; limit <= 0 || n < limit; ++n) {
    end = GetImportItems();
    ++*read;
    if (gRecordRefused == 0) {
      *taken = true;
      break;
    }
    RefusedNote& note = gRefusedNotes[gRecordRefused == kMsgImportCharacterRefused ? 0 : 1];
    if (first > 0 && note.count++ < kRecordsNamed) {
      note.named += (note.named.empty() ? "record " : ", record ") + std::to_string(first + *read - 1);
      if (gRefusedName[0]) note.named += std::string(": ") + gRefusedName;
    }
    if (end == 1) break;
  }
  return end;
}

int QvPassOverRecords(int count) {
  const QvImportRefusalsHeld held;
  for (int n = 0; n < count; ++n)
    if (GetImportItems() == 1) return 1;
  return 0;
}

int QvImportFirstRecord() {
  if (labelBack.labelWidth != 0) return QvLabelFirstRecord();
  return std::max(QvPanelNumber(QvPanelFieldText(kPanelImport, kImpFirst)), 1);
}

namespace {
unsigned gFirstRecordsStarted = 0;
}  // namespace

int QvLabelFirstRecord() {
  const uint32_t stored = uint32_t(uint16_t(labelDesc.spare1)) | uint32_t(uint16_t(labelDesc.spare2)) << 16;
  return stored >= 1 && stored <= uint32_t(INT32_MAX) ? int(stored) : 1;
}

void QvSetLabelFirstRecord(int record) {
  // 1 is stored as none, as files without one hold it.
  const uint32_t stored = record > 1 ? uint32_t(record) : 0;
  labelDesc.spare1 = int16_t(uint16_t(stored & 0xFFFF));
  labelDesc.spare2 = int16_t(uint16_t(stored >> 16));
}

void QvStartLabelFirstRecord(int record) {
  QvSetLabelFirstRecord(record);
  QvSetPanelFieldText(kPanelImport, kImpFirst, std::to_string(QvLabelFirstRecord()).c_str());
  ++gFirstRecordsStarted;
}

unsigned QvLabelFirstRecordsStarted() { return gFirstRecordsStarted; }

int QvRefusedRecordsNoted() { return gRefusedNotes[0].count + gRefusedNotes[1].count; }

void QvForgetRefusedRecords() {
  for (RefusedNote& note : gRefusedNotes) {
    note.count = 0;
    note.named.clear();
  }
}

void QvSayRefusedRecords() {
  if (QvRefusedRecordsNoted() == 0) return;
  // The records are named here: a record a run was making is not meant.
  QvSetMessageContext("");
  for (const RefusedNote& note : gRefusedNotes) {
    if (note.count == 0) continue;
    std::string detail = note.named;
    if (note.count > kRecordsNamed) detail += " and " + std::to_string(note.count - kRecordsNamed) + " more";
    QvDocumentMessageWith(note.message, detail.c_str());
  }
  QvForgetRefusedRecords();
}

int GetImportText(int* length, char* fileName, unsigned char* separator, unsigned char* recordEnd,
                  unsigned char* templ, int* number, int* first, int* titleField, int* count) {
  separator[0] = 1;
  if (impoMode == 0 || impoMode == 3) separator[1] = ',';
  if (impoMode == 1) separator[1] = '\t';
  if (impoMode == 2) separator[1] = ';';
  recordEnd[0] = 1;
  recordEnd[1] = impoMode == 3 ? '\n' : '\r';

  if (externalImport.recordCount != 0) {
    const int n = externalImport.file[0];
    std::memcpy(fileName, externalImport.file + 1, static_cast<size_t>(n));
    fileName[n] = 0;
    std::memcpy(impoFile, externalImport.file, sizeof impoFile);
    impoFile[std::min(n + 1, 255)] = 0;
    *length = externalImport.codeLength;
    *number = externalImport.importField;
    *first = externalImport.firstRecord;
    *titleField = externalImport.titleField;
    // The script's record count is kept one above, so that 0 means none.
    *count = externalImport.recordCount - 1;
    return 0;
  }

  char text[256];
  PanelText(kImpLength, text, sizeof text);
  if (!*text) {
    Message(kMsgImportFieldEmpty);
    return 1;
  }
  char digits[kSerialText];
  GetAnyField(text, static_cast<int>(std::strlen(text)), digits);
  *length = QvPanelNumber(digits);

  PanelText(kImpFile, text, sizeof text);
  if (!*text && labelBack.labelWidth == 0) {
    Message(kMsgImportFieldEmpty + 1);
    return 1;
  }
  std::strcpy(fileName, text);

  PanelText(kImpTemplate, text, sizeof text);
  if (!*text) {
    Message(kMsgImportFieldEmpty + 1);
    return 1;
  }
  const size_t n = std::strlen(text);
  templ[0] = static_cast<unsigned char>(n);
  std::memcpy(templ + 1, text, n);
  templ[n + 1] = 0;
  *number = QvPanelNumber(text);

  const struct {
    int entry;
    int* into;
    short message;
  } kNumbers[] = {{kImpFirst, first, kMsgImportFieldEmpty + 2},
                  {kImpTitle, titleField, kMsgImportFieldEmpty + 3},
                  {kImpCount, count, kMsgImportFieldEmpty + 4}};
  for (const auto& f : kNumbers) {
    PanelText(f.entry, text, sizeof text);
    if (!*text) {
      Message(f.message);
      return 1;
    }
    *f.into = QvPanelNumber(text);
  }
  return 0;
}

int openFile() {
  std::string path;
  if (!OldFile(&path, {QvImportFilesFilter()})) return 1;
  short ref = 0;
  if (QvOpenFile(path, 0, 0, fsRdPerm, &ref) != noErr) {
    Message(kMsgImportNotOpened);
    return 1;
  }
  FSClose(ref);
  if (path.size() > 254) {
    Message(kMsgImportNotOpened);
    return 1;
  }
  impoFile[0] = static_cast<unsigned char>(path.size());
  std::memcpy(impoFile + 1, path.data(), path.size());
  impoFile[path.size() + 1] = 0;
  HGetVol(nullptr, &iRefNum, &iDirID);
  return 1;
}
