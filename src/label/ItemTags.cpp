// Item name tags: the tagged text each item carries, and the item name
// (gItName) read back from it.
#include <algorithm>
#include <cstring>
#include <string>

#include "label/LabelItems.h"

namespace {

constexpr const char* kTagHeader = "<<GTML>>\r";
constexpr size_t kTagHeaderLength = 9;
constexpr size_t kTagOpenLength = 9;  // "<<Item>>\r": "<<", the name, ">>", the line end

// sizeof counts the closing NUL, so the length byte becomes 7 while eight bytes are copied.
void SetDefaultName() {
  static const char kDefault[] = "Default";
  gItName[0] = sizeof kDefault - 1;
  std::memcpy(gItName + 1, kDefault, sizeof kDefault);
}

}  // namespace

// Builds the complete text first, then stores it in the item's tag handle. The name Logo gives the
// header, then <<Item>>, a line end, Logo and <<\Item>>; an attached text follows in its own Text
// pair.
void SetTaggedItem(int n) {
  LabelItem* item = n >= 0 && n < kMaxLabelItems ? QvLabelItem(labelParts[n]) : nullptr;
  if (!item) return;
  std::string tag = std::string(kTagHeader) + "<<Item>>\r";
  tag.append(reinterpret_cast<const char*>(gItName + 1), gItName[0]);
  tag += "<<\\Item>>\r";
  if (Handle text = QvHandleOfRef(item->externalH)) {
    const Size size = GetHandleSize(text);
    tag += "<<Text>>\r";
    tag.append(*text, strnlen(*text, size_t(size)));
    tag += "<<\\Text>>\r";
  }
  Handle h = QvHandleOfRef(item->tagH);
  const Size size = Size(tag.size()) + 1;
  if (h) {
    SetHandleSize(h, size);
    // When the handle cannot grow, the item keeps its earlier tag.
    if (MemError() != noErr) return;
  } else {
    h = NewHandle(size);
    if (!h) return;
  }
  std::memcpy(*h, tag.c_str(), tag.size() + 1);
  item->tagH = QvRefOfHandle(h);
}

// Reads the first tag in text. For <<Item>>, a line end and Logo<<\Item>>, the contents start at
// 9, the closing tag at 13, so four characters are copied and 15 is returned. Without a tag the
// result is -1 and letter stays untouched.
int GetTaggedItem(const char* text, char* letter, char* contents, size_t contentsSize) {
  if (contents && contentsSize) contents[0] = '\0';
  if (!text) return -1;
  const char* open = std::strstr(text, "<<");
  if (!open) return -1;
  const char* close = std::strstr(open, "<<\\");
  const char* start = open + 2;
  // strchr also finds the terminating NUL, so a text ending right after << is ruled out first.
  if (open[2] != '\0' && std::strchr("FILORT", open[2])) {
    if (letter) {
      letter[0] = open[2];
      letter[1] = '\0';
    }
    // A text shorter than a full opening tag leaves start on its NUL, not past it.
    start = open + std::min(kTagOpenLength, std::strlen(open));
  }
  if (close && close > start && contents && contentsSize) {
    const size_t n = std::min(size_t(close - start), contentsSize - 1);
    std::memcpy(contents, start, n);
    contents[n] = '\0';
  }
  return int(start - text) + 6;
}

void ProcessItemHandle(int n) {
  const LabelItem* item = n >= 0 && n < kMaxLabelItems ? QvLabelItem(labelParts[n]) : nullptr;
  if (!item) return;
  Handle h = QvHandleOfRef(item->tagH);
  if (!h || !*h) return;
  const Size size = GetHandleSize(h);
  const std::string tag(*h, strnlen(*h, size_t(size)));
  if (tag.compare(0, 8, "<<GTML>>") != 0) {
    SetDefaultName();
    return;
  }
  char letter[2] = {0, 0};
  char name[256];
  GetTaggedItem(tag.c_str() + std::min(kTagHeaderLength, tag.size()), letter, name, sizeof name);
  // Without an Item tag gItName keeps its earlier value; only a missing header or an empty name
  // sets the default.
  if (letter[0] != 'I') return;
  if (name[0] == '\0') {
    SetDefaultName();
    return;
  }
  const size_t len = std::strlen(name);
  gItName[0] = static_cast<unsigned char>(len);
  std::memcpy(gItName + 1, name, len);
  // name holds at most 255 characters, which fits the length byte; a full one leaves no room for a
  // NUL.
  if (len < 255) gItName[len + 1] = 0;
}
