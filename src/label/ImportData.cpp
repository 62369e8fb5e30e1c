// Import records and merge fields, and the personal-data file: fixed text
// slots and a logo picture, linked to label items by the first letter of a
// field name.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "label/ImportData.h"

#include "state/Shared.h"
#include "toolbox/Handles.h"

namespace {

// dataPath puts the slash between folder and file name, so this is kept as given; empty means the
// bare file name.
std::string gDataFolder;

std::string dataPath() {
  static const char kName[] = "ata.dfb";
  return gDataFolder.empty() ? std::string(kName) : gDataFolder + "/" + kName;
}

// Slots start 256 bytes apart, which just fits a text of 255 bytes and its line feed: N fills 1 to
// 256 and C begins at 257. Only capitals match; another letter gives -1.
long slotOf(unsigned char letter) {
  switch (letter) {
    case 'N': return 1;
    case 'C': return 257;
    case 'A': return 513;
    case 'P': return 769;
    case 'W': return 1025;
    case 'L': return 1281;
    case 'M': return 1537;
    default: return -1;
  }
}

// Lies past the M slot, whose 256 bytes end at 1792. The picture's size stands here as decimal
// digits, directly followed by its bytes.
constexpr long kPictureCountAt = 1794;

}  // namespace

// An empty or null text counts as not all space, so 0 does not mean that there is something to
// show.
int isallspace(const char* s) {
  if (!s || !*s) return 0;
  for (; *s; ++s)
    if (!std::strchr(" \t\n\v\f\r", *s)) return 0;
  return 1;
}

void GetImportBuilt(char* out, size_t outSize, const char* templ) {
  if (!out || outSize == 0) return;
  out[0] = 0;
  if (!templ || !templ[0]) return;
  // A length-prefixed text, read up to its length or its first zero byte.
  const std::string t(templ + 1, strnlen(templ + 1, static_cast<unsigned char>(templ[0])));
  std::string r;
  size_t pos = 0;
  // Outlives each marker: one without a readable number repeats the field before it, so "<<2>>
  // <<x>>" gives field 2 twice.
  long f = 1;
  while (pos < t.size()) {
    const size_t open = t.find("<<", pos);
    r.append(t, pos, open == std::string::npos ? std::string::npos : open - pos);
    if (open == std::string::npos) break;
    const size_t close = t.find(">>", open + 2);
    // An unclosed "<<" takes the rest of the template as its number, and nothing after it is
    // copied.
    pos = close == std::string::npos ? t.size() : close + 2;
    const std::string number = t.substr(open + 2, close == std::string::npos ? std::string::npos : close - open - 2);
    char* end = nullptr;
    errno = 0;
    // Base 0 also reads C prefixes: "<<010>>" is field 8 and "<<0x10>>" field 16.
    const long v = std::strtol(number.c_str(), &end, 0);
    if (end != number.c_str() && errno == 0) f = v;
    if (f == 0) f = 1;
    if (f >= 1 && f <= 20 && !isallspace(importItems[f - 1])) r += importItems[f - 1];
  }
  const size_t n = std::min(r.size(), std::min<size_t>(outSize - 1, kItemTextSize - 1));
  std::memcpy(out, r.data(), n);
  out[n] = 0;
}

long flen(FILE* f) {
  if (!f) return 0;
  const long here = std::ftell(f);
  std::fseek(f, 0, SEEK_END);
  const long n = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return n;
}

// out needs 257 bytes: the length, up to 255 characters and a closing zero. A zero byte ends the
// line too, so a slot of zeros reads as empty.
void fgetline(unsigned char* out, FILE* f) {
  int n = 0;
  while (n < 255) {
    const int ch = f ? std::fgetc(f) : EOF;
    if (ch == EOF || ch == 10 || ch == 13 || ch == 0) break;
    out[1 + n++] = static_cast<unsigned char>(ch);
  }
  out[1 + n] = 0;
  out[0] = static_cast<unsigned char>(n);
}

void freadh(FILE* f, Handle h, long* length) {
  // Never more than the block holds.
  const long room = h && *h ? GetHandleSize(h) : 0;
  const long want = std::min(*length, room);
  *length = want > 0 && f ? long(std::fread(*h, 1, size_t(want), f)) : 0;
}

void fprinth(FILE* f, Handle h, long length) {
  if (!f) return;
  const long n = h && *h ? std::min(length, GetHandleSize(h)) : 0;
  if (n < 1)
    std::fputc(0, f);
  else
    std::fwrite(*h, 1, size_t(n), f);
}

void QvSetPersonalDataFolder(const char* folder) { gDataFolder = folder ? folder : ""; }

// Without a data file, out keeps the field's own name; with one, an unknown letter or a slot past
// the file's end gives an empty text.
void GetFieldData(const unsigned char* name, unsigned char* out, Handle picture) {
  std::memcpy(out, name, size_t(name[0]) + 1);
  out[name[0] + 1] = 0;
  FILE* f = std::fopen(dataPath().c_str(), "rb");
  if (!f) return;
  const long size = flen(f);
  const long slot = name[0] ? slotOf(name[1]) : -1;
  if (slot < 0 || slot >= size) {
    out[0] = 0;
    std::fclose(f);
    return;
  }
  std::fseek(f, slot, SEEK_SET);
  fgetline(out, f);
  if (name[1] == 'L' && picture && size > kPictureCountAt) {
    std::fseek(f, kPictureCountAt, SEEK_SET);
    long count = 0;
    int digits = 0, ch;
    while (digits < 12 && (ch = std::fgetc(f)) >= '0' && ch <= '9') {
      count = count * 10 + (ch - '0');
      ++digits;
    }
    // The count must fit in what the file holds before anything is allocated.
    const long available = size - (kPictureCountAt + digits);
    if (digits > 0 && count > 0 && count <= available) {
      // The digit loop may have taken the byte after the count, so the position is set anew. With
      // the count "100" the picture starts at 1797.
      std::fseek(f, kPictureCountAt + digits, SEEK_SET);
      SetHandleSize(picture, count);
      if (MemError() == noErr) {
        long got = count;
        freadh(f, picture, &got);
        if (got != count) SetHandleSize(picture, got);
      }
    }
  }
  std::fclose(f);
}

void SaveFieldData(const unsigned char* name, unsigned char* text, Handle picture) {
  const std::string path = dataPath();
  FILE* f = std::fopen(path.c_str(), "r+b");
  // "w+b" empties a file, so it is tried only when opening the existing one, which keeps the other
  // slots, has failed.
  if (!f) f = std::fopen(path.c_str(), "w+b");
  if (!f) return;
  const unsigned char letter = name[0] ? name[1] : 0;
  const long slot = letter == 'Z' ? 0 : slotOf(letter);
  if (slot >= 0) {
    // Writes into the caller's buffer, which needs room for a byte after the text.
    text[text[0] + 1] = 0;
    std::fseek(f, slot, SEEK_SET);
    std::fwrite(text + 1, 1, text[0], f);
    // Ends the text for fgetline; what remains of a longer earlier text stays behind it, unread.
    std::fputc(10, f);
    if (letter == 'L') {
      const long n = picture ? GetHandleSize(picture) : 0;
      std::fseek(f, kPictureCountAt, SEEK_SET);
      std::fprintf(f, "%ld", n);
      // Without a picture this puts a zero byte after the "0", which ends the digits for
      // GetFieldData.
      fprinth(f, picture, n);
    }
  }
  std::fclose(f);
}

void SavePersonalData() {
  static const char* const kSamples[][2] = {
      {"Name", "Ada Lovelace"},
      {"Company Name", "Analytical Engines Ltd"},
      {"Address", "12 St James's Square, London"},
      {"Phone", "+44 20 7946 0000"},
      {"Web", "www.example.com"},
      {"Logo", "Engine"},
  };
  for (const auto& sample : kSamples) {
    // 257 bytes leave room for the closing zero SaveFieldData adds to a text of 255.
    unsigned char name[256], text[257];
    name[0] = static_cast<unsigned char>(std::strlen(sample[0]));
    std::memcpy(name + 1, sample[0], name[0]);
    text[0] = static_cast<unsigned char>(std::strlen(sample[1]));
    std::memcpy(text + 1, sample[1], text[0]);
    SaveFieldData(name, text, nullptr);
  }
}
