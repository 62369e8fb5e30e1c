// The label file: writing the document, and reading a file into a new
// document that replaces the open one only when the whole file read well.
#include "label/LabelFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "codes/Codes.h"
#include "label/Batch.h"
#include "label/Editing.h"
#include "label/LabelItems.h"
#include "label/LabelSetup.h"
#include "label/LayoutText.h"
#include "support/FileDialogs.h"
#include "support/FileTable.h"
#include "support/Support.h"
#include "toolbox/Events.h"
#include "toolbox/Files.h"
#include "toolbox/Windows.h"

namespace {

constexpr int kSheetRecordOld = 52;     // sheet record of older files, without the sheet size
constexpr int kReservedBytes = 124;
constexpr long kLargestLabelFile = 512L * 1024 * 1024;
constexpr OSType kCreator = FOUR_CHAR_CODE("QVLT");
constexpr OSType kLabelType = FOUR_CHAR_CODE("labl");
constexpr OSType kTemplateType = FOUR_CHAR_CODE("labt");
constexpr OSType kEpsType = FOUR_CHAR_CODE("EPSF");
constexpr const char* kUntitled = "Untitled";
// A packed count holds an extra value below 1280 above a count below 1280.
constexpr uint32_t kPackedCountLimit = uint32_t(kLabelCountModulus) * kLabelCountModulus;

std::string gProblem;
int gOverLimit = 0;  // the items of the last file refused when it was whole, but over the limit

uint16_t Swapped16(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }
uint32_t Swapped32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}
void Swap(int16_t* v) { swapbytesshort(v); }
void Swap(int32_t* v) { swapbyteslong(v); }

// ---------------------------------------------------------------------------
// Reading: a bounded cursor over the file's bytes.

class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  size_t left() const { return bytes_.size() - pos_; }
  bool Bytes(void* out, size_t n) {
    if (n > left()) return false;
    if (n) std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  bool Skip(size_t n) {
    if (n > left()) return false;
    pos_ += n;
    return true;
  }
  void Back(size_t n) { pos_ -= std::min(n, pos_); }
  // A 32-bit value in the writer's byte order.
  bool N32(int32_t* v, bool swap) {
    if (!Bytes(v, 4)) return false;
    if (swap) Swap(v);
    return true;
  }
  // A 32-bit value written big-endian (bswrite) on any machine.
  bool B32(int32_t* v) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    *v = int32_t((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t pos_ = 0;
};

// The document being read; what it still holds when it goes is released.
struct NewDocument {
  LabelLayout layout{};
  LabelView view{};
  Handle items[kMaxLabelItems] = {};
  int count = 0;
  // The items past the most a label holds, of a file that names more: only
  // read through, their kind and picture form kept (they tell their blocks).
  struct Beyond {
    int16_t iteTyp, Hei;
  };
  std::vector<Beyond> beyond;
  int overLimit = 0;  // whole, but with this many items, more than a label holds
  bool importName = false;
  Str255 importFile = {};
  NewDocument() = default;
  NewDocument(const NewDocument&) = delete;
  NewDocument& operator=(const NewDocument&) = delete;
  ~NewDocument() {
    for (int n = count - 1; n >= 0; --n) QvReleaseLabelItem(items, n);
  }
};

bool Refuse(std::string* why, const char* format, long a = 0, long b = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  *why = text;
  return false;
}

// A file written on a machine of the other byte order: its labels-across
// field has no packed form (a count and an extra column both below 1280)
// as it stands, and has one when swapped. A count of 2 reads as 33554432.
bool OtherByteOrder(int32_t across) {
  return uint32_t(across) >= kPackedCountLimit && Swapped32(uint32_t(across)) < kPackedCountLimit;
}

void SwapSheetRecord(LabelLayout* L) {
  for (int32_t* v : {&L->leftMargin, &L->topMargin, &L->across, &L->down, &L->hGap, &L->vGap, &L->labelWidth,
                     &L->labelHeight, &L->backRed, &L->backGreen, &L->backBlue})
    Swap(v);
  Swap(&L->shapeFlags);
  Swap(&L->topItem);
}

// Lengths of sheet records of old files are in 1/72 inch.
bool ToUnits720(int32_t* v) {
  const int64_t scaled = int64_t(*v) * 10;
  if (scaled > INT32_MAX || scaled < INT32_MIN) return false;
  *v = int32_t(scaled);
  return true;
}

bool Terminated(const char* field) { return std::memchr(field, 0, kItemTextSize) != nullptr; }

// An item record as it lies in the file, checked.
bool ReadItem(Reader& r, size_t itemSize, bool swap, int n, LabelItem* item, std::string* why) {
  if (!r.Bytes(item, itemSize)) return Refuse(why, "item %ld is cut short", n + 1);
  if (swap) swaplabelitem(item);
  // Handles mean nothing in a file: the item gets its own below.
  item->externalH = item->tagH = item->spareH1 = item->spareH2 = item->spareH3 = 0;
  for (const char* field : {item->fontAbove, item->fontBelow, item->defFont, item->chMainCode, item->chAddCode,
                            item->serPos, item->incAmount, item->serEnd})
    if (!Terminated(field)) return Refuse(why, "a text of item %ld has no end", n + 1);
  if (item->code < 0 || item->code > kCodeMicroQRCode)
    return Refuse(why, "item %ld names code type %ld, which does not exist", n + 1, item->code);
  return true;
}

// A text or raw block: B32 n, then n bytes, kept with two NULs after them.
bool ReadTextBlock(Reader& r, Handle* out, std::string* why) {
  int32_t n = 0;
  if (!r.B32(&n)) return Refuse(why, "the texts and pictures are cut short");
  if (n <= 0) return true;
  if (size_t(n) > r.left()) return Refuse(why, "a text block of %ld bytes runs past the end of the file", n);
  Handle h = NewHandleClear(Size(n) + 2);
  if (!h) return r.Skip(size_t(n));  // no memory: the item has no text
  r.Bytes(*h, size_t(n));
  *out = h;
  return true;
}

// A picture block: its length in the writer's byte order, then the picture.
bool ReadPictureBlock(Reader& r, bool swap, Handle* out, std::string* why) {
  int32_t n = 0;
  if (!r.N32(&n, swap)) return Refuse(why, "the texts and pictures are cut short");
  if (uint32_t(n) > r.left()) return Refuse(why, "a picture of %ld bytes runs past the end of the file", uint32_t(n));
  if (n == 0) return true;
  Handle h = NewHandle(Size(n));
  if (!h) return Refuse(why, "there is no memory for a picture of %ld bytes", n);
  r.Bytes(*h, size_t(n));
  *out = h;
  return true;
}

// A name-tag or spare block: B32 n and n bytes (at most 1,024,000 kept), kept
// up to the last byte that is not NUL and one NUL after it.
bool ReadExtraBlock(Reader& r, Handle* out, std::string* why) {
  int32_t n = 0;
  if (!r.B32(&n)) return Refuse(why, "the name tags are cut short");
  if (n < 0 || size_t(n) > r.left()) return Refuse(why, "a name tag of %ld bytes runs past the end of the file", n);
  std::vector<char> bytes(size_t(std::min<long>(n, kLabelBlockCap)));
  r.Bytes(bytes.data(), bytes.size());
  r.Skip(size_t(n) - bytes.size());
  const int last = rtrimzero(bytes.data(), int(bytes.size()));
  if (last < 0) return true;
  Handle h = NewHandleClear(Size(last) + 2);
  if (!h) return true;  // no memory: the item has no name
  std::memcpy(*h, bytes.data(), size_t(last) + 1);
  *out = h;
  return true;
}

bool Parse(const std::vector<uint8_t>& bytes, NewDocument* doc, std::string* why) {
  Reader r(bytes);
  LabelLayout& L = doc->layout;
  if (!r.Bytes(&L, kSheetRecordOld)) return Refuse(why, "the file is shorter than the head of a label file");
  L.pad2 = 0;
  L.sheetWidth = L.sheetHeight = 0;
  const bool swap = OtherByteOrder(L.across);
  if (swap) SwapSheetRecord(&L);
  if (uint16_t(L.shapeFlags) < kLayoutUnits720) {  // the word read unsigned: high bits are flags
    for (int32_t* v : {&L.labelWidth, &L.labelHeight, &L.hGap, &L.vGap, &L.topMargin, &L.leftMargin})
      if (!ToUnits720(v)) return Refuse(why, "a length of the sheet is out of range");
    L.shapeFlags = int16_t(L.shapeFlags + kLayoutUnits720);
  }
  // The sheet size, unless the sheet record is of the older, shorter form:
  // then the value read is the view's zoom, below the label width. Files
  // with full items always hold the sheet size.
  const bool full = (L.shapeFlags & kLayoutItems2144) != 0;
  int32_t v = 0;
  if (!r.N32(&v, swap)) return Refuse(why, "the file is shorter than the head of a label file");
  if (!full && v != 0 && uint32_t(v) < uint32_t(L.labelWidth)) {
    r.Back(4);
  } else {
    L.sheetWidth = v;
    if (!r.N32(&L.sheetHeight, swap)) return Refuse(why, "the file is shorter than the head of a label file");
  }
  if (L.sheetWidth == 0) {
    L.sheetWidth = L.labelWidth;
    L.sheetHeight = L.labelHeight;
  }
  const size_t itemSize = full ? sizeof(LabelItem) : size_t(kLabelItemSizeOld);

  LabelView& V = doc->view;
  if (!r.Bytes(&V, sizeof V) || !r.Skip(kReservedBytes))
    return Refuse(why, "the file is shorter than the head of a label file");
  if (swap) {
    Swap(&V.zoom);
    Swap(&V.originX);
    Swap(&V.originY);
    Swap(&V.measType);
    Swap(&V.spare1);
    Swap(&V.spare2);
  }
  V.pad1 = V.pad2 = 0;
  V.originX = V.originY = 32;

  const int count = L.topItem + 1;
  if (count < 0) return Refuse(why, "the file names %ld items", count);
  // A file that names more items than a label holds is read to its end all
  // the same: a whole one is refused for the limit, one cut short as damaged.
  for (int n = 0; n < count; ++n) {
    if (n >= kMaxLabelItems) {
      LabelItem item{};
      if (!ReadItem(r, itemSize, swap, n, &item, why)) return false;
      doc->beyond.push_back({item.iteTyp, item.Hei});
      continue;
    }
    Handle h = NewHandleClear(sizeof(LabelItem));
    if (!h) return Refuse(why, "there is no memory for item %ld", n + 1);
    doc->items[n] = h;
    doc->count = n + 1;
    if (!ReadItem(r, itemSize, swap, n, QvLabelItem(h), why)) return false;
    SetGauge(n + 1, count);
  }

  for (int n = 0; n < count; ++n) {
    LabelItem* item = n < kMaxLabelItems ? QvLabelItem(doc->items[n]) : nullptr;
    const int kind = item ? item->iteTyp : doc->beyond[size_t(n - kMaxLabelItems)].iteTyp;
    const int form = item ? item->Hei : doc->beyond[size_t(n - kMaxLabelItems)].Hei;
    const bool picture = kind == kItemPicture || kind == kItemBackground;
    Handle attachment = nullptr;
    bool read = true;
    if (kind == kItemText || (picture && form == kPictRawBytes)) read = ReadTextBlock(r, &attachment, why);
    else if (kind == kItemPicture && form == kPictLinkedFile) read = true;
    else if (picture) read = ReadPictureBlock(r, swap, &attachment, why);
    if (!read) return false;
    if (item) item->externalH = QvRefOfHandle(attachment);
    else DisposeHandle(attachment);
  }

  // The import file name: a count byte and the name (longer ones are passed over).
  if (full || r.left() > 0) {
    int32_t n = 0;
    if (!r.B32(&n)) return Refuse(why, "the import file name is cut short");
    if (n < 0 || size_t(n) > r.left()) return Refuse(why, "the import file name runs past the end of the file");
    if (n >= 1 && n <= kImportNameStoredMax) {
      r.Bytes(doc->importFile, size_t(n));
      if (doc->importFile[0] > n - 1) return Refuse(why, "the import file name is longer than its bytes");
      doc->importFile[doc->importFile[0] + 1] = 0;
      doc->importName = true;
    } else {
      r.Skip(size_t(n));
    }
  }

  if (full) {
    for (int n = 0; n < count; ++n) {
      LabelItem* item = n < kMaxLabelItems ? QvLabelItem(doc->items[n]) : nullptr;
      for (QvHandleRef LabelItem::*field :
           {&LabelItem::tagH, &LabelItem::spareH1, &LabelItem::spareH2, &LabelItem::spareH3}) {
        Handle block = nullptr;
        if (!ReadExtraBlock(r, &block, why)) return false;
        if (item) item->*field = QvRefOfHandle(block);
        else DisposeHandle(block);
      }
    }
  }
  if (count > kMaxLabelItems) {
    doc->overLimit = count;
    return Refuse(why, "the file holds %ld items; a label holds at most 100", count);
  }
  return true;
}

// The new document takes the place of the open one.
void Commit(NewDocument* doc) {
  deleteAllItems(labelParts, &labelBack);
  // The undo snapshot belongs to the document that goes.
  QvForgetUndoSnapshot();
  labelBack = doc->layout;
  for (int n = 0; n < doc->count; ++n) {
    labelParts[n] = doc->items[n];
    doc->items[n] = nullptr;
  }
  labelBack.topItem = int16_t(doc->count - 1);
  doc->count = 0;
  labelDesc = doc->view;
  // The label's First record is its own: the import panel shows it now.
  QvStartLabelFirstRecord(QvLabelFirstRecord());
  // A unit the conversions do not know (a damaged view record) is millimetres.
  gMeasType = labelDesc.measType >= kMeasInch && labelDesc.measType <= kMeas812 ? int(labelDesc.measType) : int(kMeasMm);
  if (doc->importName) {
    std::memcpy(impoFile, doc->importFile, sizeof impoFile);
    iRefNum = 0;
    iDirID = 0;
    QvSetPanelFieldText(kPanelImport, kImpFile,
                        std::string(reinterpret_cast<const char*>(impoFile) + 1, impoFile[0]).c_str());
  }
  if (disp2) {
    Rect whole;
    InvalWindowRect(disp2, GetWindowPortBounds(disp2, &whole));
  }
}

// ---------------------------------------------------------------------------
// Writing.

class Writer {
 public:
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  void Zeros(size_t n) { out_.insert(out_.end(), n, 0); }
  void B32(int32_t v) {
    const uint32_t u = uint32_t(v);
    const uint8_t b[4] = {uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)};
    Bytes(b, 4);
  }
  // A block: B32 n and its bytes.
  void Block(Handle h, size_t n) {
    B32(int32_t(n));
    if (n) Bytes(*h, n);
  }
  std::vector<uint8_t>& bytes() { return out_; }

 private:
  std::vector<uint8_t> out_;
};

// The stored length of a text or raw attachment: without the two NULs that
// end a text in memory.
size_t TextLength(Handle h) {
  if (!h || !*h) return 0;
  const size_t size = size_t(GetHandleSize(h));
  if (size >= 2 && (*h)[size - 1] == 0 && (*h)[size - 2] == 0) return size - 2;
  return size;
}

size_t ExtraLength(Handle h) {
  if (!h || !*h) return 0;
  const size_t size = size_t(GetHandleSize(h));
  if (size > 2 && (*h)[size - 1] == 0 && (*h)[size - 2] == 0) return size - 2;
  return size;
}

std::string DocumentPath() {
  return std::string(reinterpret_cast<const char*>(globFilS) + 1, globFilS[0]);
}

void SetDocumentPath(const std::string& path) {
  const size_t n = std::min(path.size(), size_t(254));
  globFilS[0] = static_cast<unsigned char>(n);
  std::memcpy(globFilS + 1, path.data(), n);
  globFilS[n + 1] = 0;
}

// A name the user gave without an extension gets the label files' own, by
// which panels and the open road know them.
std::string WithLabelExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const bool plain = path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos;
  return plain ? path + ".lbl" : path;
}

// Reading a label file whole.
enum class WholeFile { kNotOpened, kNotRead, kRead };
WholeFile ReadWholeFile(const std::string& path, short vRef, long dirID, std::vector<uint8_t>* bytes) {
  short ref = 0;
  if (QvOpenFile(path, vRef, dirID, fsRdPerm, &ref) != noErr) return WholeFile::kNotOpened;
  long size = 0;
  bool read = GetEOF(ref, &size) == noErr && size >= 0 && size <= kLargestLabelFile;
  if (read) {
    bytes->resize(size_t(size));
    long count = size;
    read = FSRead(ref, &count, bytes->data()) == noErr && count == size;
  }
  FSClose(ref);
  return read ? WholeFile::kRead : WholeFile::kNotRead;
}

bool HasEpsExtension(const std::string& path) {
  const size_t cut = path.find_last_of("./");
  if (cut == std::string::npos || path[cut] == '/') return false;
  const std::string extension = path.substr(cut + 1, 3);
  return extension == "eps" || extension == "EPS";
}

}  // namespace

void swapbyteslong(void* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  v = Swapped32(v);
  std::memcpy(p, &v, 4);
}

void swapbytesshort(void* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  v = Swapped16(v);
  std::memcpy(p, &v, 2);
}

void swaplabelitem(LabelItem* item) {
  if (!item) return;
  // The 16-bit fields from the kind to the selection flag lie side by side.
  auto* words = reinterpret_cast<int16_t*>(item);
  for (size_t i = 0; i < offsetof(LabelItem, len1) / 2; ++i) swapbytesshort(words + i);
  swapbyteslong(&item->len1);
  swapbyteslong(&item->len2);
  swapbytesshort(&item->TEface);
  swapbytesshort(&item->TEjust);
}

int rtrimzero(const char* buffer, int n) {
  for (int i = n - 1; i >= 0; --i)
    if (buffer[i] != 0) return i;
  return -1;
}

int trim(char* text) {
  size_t n = std::strlen(text);
  const size_t length = n;
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  text[n] = 0;
  return int(length - n);
}

const std::string& QvLabelFileProblem() { return gProblem; }

bool QvLabelFileOverLimit() { return gOverLimit > 0; }

bool QvIsLabelFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(path, 0, 0, &bytes) != WholeFile::kRead) return false;
  NewDocument doc;
  std::string why;
  return Parse(bytes, &doc, &why) || doc.overLimit > 0;
}

std::vector<uint8_t> QvLabelFileBytes() {
  Writer w;
  labelBack.shapeFlags = int16_t(labelBack.shapeFlags | kLayoutItems2144);
  LabelLayout sheet = labelBack;
  sheet.pad1 = sheet.pad2 = 0;
  w.Bytes(&sheet, sizeof sheet);
  labelDesc.measType = int16_t(gMeasType);
  LabelView view = labelDesc;
  view.pad1 = view.pad2 = 0;
  w.Bytes(&view, sizeof view);
  w.Zeros(kReservedBytes);

  const int last = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  for (int n = 0; n <= last; ++n) {
    LabelItem record{};
    if (const LabelItem* item = QvLabelItem(labelParts[n])) record = *item;
    record.externalH = record.tagH = record.spareH1 = record.spareH2 = record.spareH3 = 0;
    w.Bytes(&record, sizeof record);
    SetGauge(n + 1, last + 1);
  }
  for (int n = 0; n <= last; ++n) {
    const LabelItem* item = QvLabelItem(labelParts[n]);
    if (!item) continue;
    const int kind = item->iteTyp;
    const bool picture = kind == kItemPicture || kind == kItemBackground;
    Handle attachment = QvHandleOfRef(item->externalH);
    if (kind == kItemText || (picture && item->Hei == kPictRawBytes)) {
      w.Block(attachment, TextLength(attachment));
    } else if (kind == kItemPicture && item->Hei == kPictLinkedFile) {
      // The picture is the file the item names.
    } else if (picture) {
      const uint32_t size = attachment && *attachment ? uint32_t(GetHandleSize(attachment)) : 0;
      w.Bytes(&size, 4);
      if (size) w.Bytes(*attachment, size);
    }
  }
  if (impoFile[0] != 0) {
    w.B32(1 + impoFile[0]);
    w.Bytes(impoFile, 1 + size_t(impoFile[0]));
  } else {
    w.B32(0);
  }
  for (int n = 0; n <= last; ++n) {
    const LabelItem* item = QvLabelItem(labelParts[n]);
    for (QvHandleRef ref : {item ? item->tagH : 0, item ? item->spareH1 : 0, item ? item->spareH2 : 0,
                            item ? item->spareH3 : 0}) {
      Handle h = QvHandleOfRef(ref);
      w.Block(h, ExtraLength(h));
    }
  }
  return std::move(w.bytes());
}

namespace {

std::vector<uint8_t> sKeptContent;
bool sKept = false;
// The label as the last call left it, when no person had changed it before;
// its first drawing after the call fits the rectangles of the symbols it
// changed, which is still the call's doing.
std::vector<uint8_t> sCallerContent;
bool sCallerKept = false;
bool sCallerSettling = false;
bool sSettling = false;  // a label just read: its first drawing fits its symbols' rectangles

// The document as the user made it: the file's bytes without the view
// (but for its spare words, the label's First record) and without the
// items' selection marks.
std::vector<uint8_t> DocumentContent() {
  std::vector<uint8_t> bytes = QvLabelFileBytes();
  constexpr size_t kView = sizeof(LabelLayout);
  if (bytes.size() >= kView + sizeof(LabelView)) {
    std::fill_n(bytes.begin() + long(kView), offsetof(LabelView, spare1), 0);
    std::fill_n(bytes.begin() + long(kView + offsetof(LabelView, spare2) + sizeof(int16_t)),
                sizeof(LabelView) - offsetof(LabelView, spare2) - sizeof(int16_t), 0);
  }
  const int last = std::min<int>(labelBack.topItem, kMaxLabelItems - 1);
  for (int n = 0; n <= last; ++n) {
    const size_t at = kLabelHeadSize + size_t(n) * sizeof(LabelItem) + offsetof(LabelItem, selected);
    if (at + sizeof(int16_t) <= bytes.size()) std::fill_n(bytes.begin() + long(at), sizeof(int16_t), 0);
  }
  return bytes;
}

}  // namespace

void QvLabelKeptAsIs() {
  sKeptContent = DocumentContent();
  sKept = true;
  sSettling = false;
  sCallerContent.clear();
  sCallerKept = false;
  sCallerSettling = false;
}

void QvLabelDrawn() {
  if (sSettling) QvLabelKeptAsIs();
  if (sCallerSettling) {
    sCallerContent = DocumentContent();
    sCallerSettling = false;
  }
}

bool QvLabelEdited() { return !sKept || DocumentContent() != sKeptContent; }

bool QvLabelEditedByPerson() {
  if (!QvLabelEdited()) return false;
  return !sCallerKept || DocumentContent() != sCallerContent;
}

void QvLabelChangedByCaller(bool personEditedBefore) {
  if (personEditedBefore || !QvLabelEdited()) return;
  std::vector<uint8_t> content = DocumentContent();
  if (sCallerKept && content == sCallerContent) return;  // the call changed nothing
  sCallerContent = std::move(content);
  sCallerKept = true;
  sCallerSettling = true;
}

void QvForgetKeptLabel() {
  sKeptContent.clear();
  sKept = false;
  sSettling = false;
  sCallerContent.clear();
  sCallerKept = false;
  sCallerSettling = false;
}

bool QvLoadLabelFileBytes(const std::vector<uint8_t>& bytes, std::string* why) {
  std::string problem;
  {
    NewDocument doc;
    gOverLimit = 0;
    if (Parse(bytes, &doc, &problem)) {
      Commit(&doc);
      gProblem.clear();
      return true;
    }
    gOverLimit = doc.overLimit;
  }
  gProblem = problem;
  if (why) *why = problem;
  return false;
}

namespace {

// The gauge of a save or a load. It stays a moment on the screen; a run
// without a display does not wait.
const unsigned char kSavingTitle[] = "\x16Saving Objects to File";
const unsigned char kLoadingTitle[] = "\x19Loading Objects from File";

void CloseGauge() {
  if (QvHasDisplay()) Delay(10, nullptr);
  if (Gauge) KillLocalWin(Gauge, 3);
}

}  // namespace

int saveObjects(int mode) {
  const OSType type = mode == 2 ? kTemplateType : kLabelType;
  DEF_OPEN(kCreator, type);
  std::string path = DocumentPath();
  short vRef = gVRef;
  long dirID = gdirID;
  const bool untitled = path.empty() || path == kUntitled;
  if (untitled) mode = 1;
  // With the Option key held the layout text is written: as the name is
  // chosen, where a panel asks for one.
  bool layoutText = optionKeyDown();
  if (mode != 0) {
    // The panel offers the document's own name in its folder. A name
    // chosen without an extension gets the label files' own (the layout
    // text is no label file) before a file of that name is asked about.
    std::string proposal = "Untitled.lbl";
    if (!untitled && QvResolvePath(path, vRef, dirID, &proposal) != noErr) proposal = "Untitled.lbl";
    char chosen[kQvMaxPath + 1];
    const auto written = [&layoutText](const std::string& name) {
      layoutText = optionKeyDown();
      return layoutText ? name : WithLabelExtension(name);
    };
    if (SaveFileDialog(nullptr, proposal.c_str(), nullptr, chosen, written) != 0 || !chosen[0]) return 0;
    path = chosen;
    vRef = 0;
    dirID = 0;
    if (path.size() > 254) {  // the document path holds 254 characters
      QvDocumentMessage(kMsgFileNotCreated);
      return -1;
    }
  }
  ShowGauge(kSavingTitle);
  std::string target;
  short file = 0;
  if (QvResolvePath(path, vRef, dirID, &target) != noErr ||
      QvBeginReplacement(target, kCreator, type, false, &file) != noErr) {
    CloseGauge();
    QvDocumentMessage(kMsgFileNotCreated);
    return -1;
  }
  if (layoutText) {
    bFil[kFileSlotDocument] = file;
    SaveLayoutModeLabel();
    bFil[kFileSlotDocument] = 0;
  } else {
    const std::vector<uint8_t> bytes = QvLabelFileBytes();
    long count = long(bytes.size());
    FSWrite(file, &count, bytes.data());
  }
  const bool saved = QvCommitReplacement(file) == noErr;
  CloseGauge();
  if (!saved) {
    QvDocumentMessage(kMsgLabelFileNotSaved);
    return -1;
  }
  if (mode != 0) {
    SetDocumentPath(path);
    gVRef = 0;
    gdirID = 0;
    if (disp2) SetWTitle(disp2, globFilS);
  }
  dirty = 0;
  // The label is in its file now (a template or the layout text is not
  // the document's file).
  if (type == kLabelType && !layoutText) QvLabelKeptAsIs();
  return 1;
}

int loadObjects(int ask) {
  std::string path = DocumentPath();
  short vRef = gVRef;
  long dirID = gdirID;
  bool untitled = false;
  if (ask == 1) {
    char chosen[kQvMaxPath + 1];
    if (OpenFileDialog(nullptr, nullptr, nullptr, chosen, 0, {QvLabelFilesFilter(), QvEpsFilesFilter()}) != 0 ||
        !chosen[0])
      return 0;
    path = chosen;
    vRef = 0;
    dirID = 0;
    FInfo info{};
    QvGetFileInfo(path, 0, 0, &info);
    if (info.fdType == kEpsType || HasEpsExtension(path)) {
      SetDocumentPath(path);
      gVRef = 0;
      gdirID = 0;
      GetSettingsFromEps();
      return 0;
    }
    untitled = info.fdType == kTemplateType;
  }
  if (path.empty()) return 1;

  ShowGauge(kLoadingTitle);
  std::vector<uint8_t> bytes;
  const WholeFile read = ReadWholeFile(path, vRef, dirID, &bytes);
  if (read == WholeFile::kNotOpened) {
    CloseGauge();
    return 0;
  }
  if (read == WholeFile::kNotRead) gProblem = "the file could not be read whole";
  gOverLimit = 0;
  const bool taken = read == WholeFile::kRead && QvLoadLabelFileBytes(bytes, nullptr);
  CloseGauge();
  if (!taken) {
    // A whole file with more items than a label holds is told the limit.
    if (gOverLimit > 0) {
      char detail[80];
      std::snprintf(detail, sizeof detail, "the file holds %d items and was not opened", gOverLimit);
      QvDocumentMessageWith(kMsgLabelItemsUsedUp, detail);
    } else {
      QvDocumentMessage(kMsgLabelFileDamaged);
    }
    return 0;
  }
  if (ask == 1) {
    SetDocumentPath(untitled ? std::string(kUntitled) : path);
    gVRef = 0;
    gdirID = 0;
  }
  InvalRuler();  // the file brings its own unit
  QvForgetRefusedPictures();
  QvLabelKeptAsIs();
  sSettling = true;
  return 1;
}
