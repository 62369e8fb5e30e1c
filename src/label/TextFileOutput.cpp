// Text output: the line of one code in a text file that a batch fills code
// by code, and the element string as UTF-16.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "codes/Codes.h"
#include "label/Batch.h"
#include "toolbox/Files.h"
#include "toolbox/Fonts.h"
#include "toolbox/Drawing.h"

namespace {

bool WriteBytes(short file, const void* bytes, long count) {
  long n = count;
  return FSWrite(file, &n, bytes) == noErr && n == count;
}

// The element string (cu_len bytes) as UTF-16: FE FF, then one big-endian
// unit per character by the Mac OS Roman mapping; a carriage return becomes
// 000D 000A.
std::string ElementStringAsUtf16() {
  const int length = std::clamp(cu_len, 0, kElementSize);
  std::string out;
  out.reserve(2 + 4 * size_t(length));
  auto unit = [&out](uint32_t u) {
    out += static_cast<char>(u >> 8);
    out += static_cast<char>(u & 0xFF);
  };
  unit(0xFEFF);
  for (int i = 0; i < length; ++i) {
    const unsigned char c = chNum[i];
    if (c == '\r') {
      unit(0x000D);
      unit(0x000A);
    } else {
      unit(MacRomanToUnicode(c));
    }
  }
  return out;
}

// The element string becomes text, followed by a zero byte, when both fit
// in it (1); otherwise it stays as it was (0).
int ReplaceElementString(const std::string& text) {
  if (text.size() >= size_t(kElementSize)) return 0;
  std::memcpy(chNum, text.data(), text.size());
  chNum[text.size()] = 0;
  cu_len = int(text.size());
  return 1;
}

}  // namespace

void saveItemToFile(short file) {
  const int length = std::clamp(cu_len, 0, kElementSize);
  if (Hei < 5.0) {
    // The human-readable part: letters and digits after the last carriage return.
    int last = length - 1;
    while (last >= 0 && chNum[last] != '\r') --last;
    unsigned char line[kElementSize];
    int n = 0;
    for (int i = last + 1; i < length; ++i) {
      const unsigned char c = chNum[i];
      if (c < 128 && std::isalnum(c)) line[n++] = c;
    }
    WriteBytes(file, line, n);
  } else {
    WriteBytes(file, chNum, length);
  }
  WriteBytes(file, "\r", 1);
}

int SaveTextToFile(int /*unused*/) {
  if (sameFile == 1) {
    short file = 0;
    const std::string path(theFileName2 + 1);
    // The run's own file, appended to where it stands: a link put in its
    // place is not written through.
    if (QvIsNonRegular(path) || QvOpenFile(path, 0, 0, fsRdWrPerm, &file) != noErr) {
      Message(kMsgOutputNotWritten);
      return 0;
    }
    long before = 0;
    GetEOF(file, &before);
    SetFPos(file, fsFromLEOF, 0);
    saveItemToFile(file);
    // A line not written whole is taken back, so the lines before it stay.
    const bool written = QvFileError(file) == noErr;
    if (!written) SetEOF(file, before);
    if (FSClose(file) != noErr || !written) Message(kMsgOutputNotWritten);
    return 0;
  }
  std::string path;
  short file = 0;
  if (!QvNewOutputFile(&path, &file)) return 0;
  saveItemToFile(file);
  if (!QvFinishOutputFile(file)) {
    Message(kMsgOutputNotWritten);
    return 0;
  }
  // The name is kept for appending: a length byte (at most 255) and the
  // whole path, zero-terminated. A path too long for the buffer is not kept.
  theFileName2[0] = 0;
  if (path.size() <= sizeof theFileName2 - 2) {
    theFileName2[0] = static_cast<char>(std::min<size_t>(path.size(), 255));
    std::memcpy(theFileName2 + 1, path.c_str(), path.size() + 1);
  }
  theVRefNum2 = 0;
  if (background != 0 && theFileName2[0] != 0) sameFile = 1;
  dirty = 0;
  if (Pict) {
    KillPicture(Pict);
    Pict = nullptr;
  }
  return 1;
}

void QvWriteUtf16(short file) {
  const std::string text = ElementStringAsUtf16();
  WriteBytes(file, text.data(), static_cast<long>(text.size()));
}

int MACtoMacRomanUnicode() { return ReplaceElementString(ElementStringAsUtf16()); }

int MACtoUTF8() {
  const int length = std::clamp(cu_len, 0, kElementSize);
  return ReplaceElementString("\xEF\xBB\xBF" + MacRomanToUtf8(chNum, size_t(length)));
}
