#include "label/LabelItems.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include <unistd.h>

#include "codes/Codes.h"
#include "label/Batch.h"
#include "label/LabelFile.h"
#include "support/FileTable.h"
#include "support/Support.h"
#include "toolbox/Files.h"
#include "toolbox/Windows.h"

namespace {

constexpr const char* kDefaultCodeText = "501234567890";
constexpr int kFieldTextMax = kItemTextSize - 1;  // a NUL always ends an item text
constexpr int kItemTextBlock = 4096;               // longest text of a text item
// LabelItem.Siz and LabelItem.Hei hold hundredths in 16 bits. Below 1000 Siz
// is read as whole percent, and a Hei of 100 or less as whole millimetres,
// so the hundredths stored stay inside these bounds.
constexpr int kSizHundredthsMin = 1000;
constexpr int kHeiHundredthsMin = 101;
constexpr int kHundredthsMax = 32767;
// Old-form values (whole percent) are below 1000.
constexpr int kOldFormMax = 999;

LabelItem* ItemAt(int n) {
  if (n < 0 || n >= kMaxLabelItems) return nullptr;
  return QvLabelItem(labelParts[n]);
}

bool LabelDefined() { return labelBack.labelWidth != 0; }

// A picture item or the background: its height field, its natural size and
// its texts hold its picture's source, not code settings.
bool PictureKind(int kind) { return kind == kItemPicture || kind == kItemBackground; }

int16_t ClampS16(double v) {
  if (!(v == v)) return 0;  // NaN
  return static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
}

// A value clamped to the signed range of a field of that many bits.
int SignedField(int v, int bits) {
  const int top = (1 << (bits - 1)) - 1;
  return std::clamp(v, -top - 1, top);
}

// Assembles a packed word: low parts already masked, the top part signed.
int16_t Packed(int low, int top, int shift) {
  return static_cast<int16_t>(static_cast<uint16_t>((low & ((1 << shift) - 1)) | (top << shift)));
}

// Whole units of value x scale, truncated; the small allowance keeps a
// decimal such as 1.15, which binary holds as 1.1499..., at 115.
double Scaled(double value, double scale) { return std::trunc(value * scale + 1e-6); }

// Hundredths of a positive size or height, kept where they read back as
// hundredths; zero and below are stored as 0.
int16_t Hundredths(double value, int minimum) {
  if (!(value > 0)) return 0;
  return static_cast<int16_t>(std::clamp(Scaled(value, 100.0), double(minimum), double(kHundredthsMax)));
}

// ---------------------------------------------------------------------------
// Item texts: at most 254 bytes and a NUL, the rest of the field zero.

std::string FieldText(const char* field) { return std::string(field, strnlen(field, kItemTextSize)); }

void PutField(char* field, const std::string& text) {
  const size_t n = std::min(text.size(), size_t(kFieldTextMax));
  std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, size_t(kItemTextSize) - n);
}

// Copies a text of at most limit characters into a zero-terminated buffer.
void PutText(char* buffer, size_t bufferSize, const std::string& text) {
  const size_t n = std::min(text.size(), bufferSize - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

void PutPString(unsigned char* name, const char* chars, size_t n) {
  n = std::min(n, size_t(255));
  name[0] = static_cast<unsigned char>(n);
  std::memcpy(name + 1, chars, n);
  if (n < 255) name[n + 1] = 0;
}

// A length-prefixed name of at most maxChars characters as field bytes.
std::string PStringBytes(const unsigned char* name, size_t maxChars) {
  const size_t n = std::min(size_t(name[0]), maxChars);
  std::string bytes(1, static_cast<char>(n));
  bytes.append(reinterpret_cast<const char*>(name + 1), n);
  return bytes;
}

// A field that begins with a length-prefixed name, which a vertical tab may
// end: the name into out; the index after the tab, or 0 without one. The
// name stops at the tab or NUL whatever its length byte says.
size_t SplitNamedField(const char* field, unsigned char* out) {
  size_t end = 1;
  while (end < size_t(kItemTextSize) && field[end] != kItemTextSeparator && field[end] != 0) ++end;
  const size_t n = std::min(size_t(static_cast<unsigned char>(field[0])), end - 1);
  PutPString(out, field + 1, n);
  return end < size_t(kItemTextSize) && field[end] == kItemTextSeparator ? end + 1 : 0;
}

// The text before the first vertical tab, and the text after it.
void SplitAtTab(const std::string& text, std::string* before, std::string* after) {
  const size_t tab = text.find(kItemTextSeparator);
  *before = text.substr(0, tab);
  *after = tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// ---------------------------------------------------------------------------
// Attachments.

Handle AttachmentOf(const LabelItem* item) { return item ? QvHandleOfRef(item->externalH) : nullptr; }

// Releases an owned attachment; the global externalH forgets it too.
void ReleaseAttachment(LabelItem* item) {
  Handle h = AttachmentOf(item);
  if (h) {
    if (externalH == h) externalH = nullptr;
    DisposeHandle(h);
  }
  item->externalH = 0;
}

// Whether an item of the document or of the undo snapshot, other than item
// n of items, holds the block in the given field (attachment or name tag).
bool HeldByAnotherItem(QvHandleRef ref, QvHandleRef LabelItem::*field, const Handle* items, int n) {
  if (!ref) return false;
  for (const Handle* store : {static_cast<const Handle*>(labelParts), static_cast<const Handle*>(labelUndo)}) {
    for (int i = 0; i < kMaxLabelItems; ++i) {
      const LabelItem* other = store[i] && !(store == items && i == n) ? QvLabelItem(store[i]) : nullptr;
      if (other && other->*field == ref) return true;
    }
  }
  return false;
}

bool OwnedByAnotherItem(Handle h, int n) {
  return h && HeldByAnotherItem(QvRefOfHandle(h), &LabelItem::externalH, labelParts, n);
}

constexpr QvHandleRef LabelItem::*kSharedBlocks[] = {&LabelItem::tagH, &LabelItem::spareH1, &LabelItem::spareH2,
                                                      &LabelItem::spareH3};

void ReleaseItemAt(Handle* items, int n, bool releaseBarcodeAttachment) {
  LabelItem* item = QvLabelItem(items[n]);
  if (item) {
    const int kind = item->iteTyp;
    // A barcode's attachment (the text set data gave it) is its own copy:
    // it goes with the item unless another item holds the same block.
    const bool ownBarcodeText = kind == kItemBarcode && (releaseBarcodeAttachment ||
                                                         !HeldByAnotherItem(item->externalH, &LabelItem::externalH, items, n));
    if (kind == kItemText || kind == kItemPicture || kind == kItemBackground || ownBarcodeText)
      ReleaseAttachment(item);
    else
      item->externalH = 0;
    // Copies of an item may share its name tag and spare blocks: each goes
    // with the last of them.
    for (QvHandleRef LabelItem::*field : kSharedBlocks) {
      const QvHandleRef ref = item->*field;
      item->*field = 0;
      if (!HeldByAnotherItem(ref, field, items, n)) {
        if (Handle h = QvHandleOfRef(ref)) DisposeHandle(h);
      }
    }
  }
  DisposeHandle(items[n]);
  items[n] = nullptr;
}

}  // namespace

void QvItemFontName(const char* field, unsigned char* out) { SplitNamedField(field, out); }

void QvLetGoOfAttachment() {
  if (externalH && !OwnedByAnotherItem(externalH, -1)) DisposeHandle(externalH);
  externalH = nullptr;
}

bool QvAttachmentHeld(Handle h) { return OwnedByAnotherItem(h, -1); }

void QvReleaseLabelItem(Handle* items, int n) {
  if (items && n >= 0 && n < kMaxLabelItems && items[n]) ReleaseItemAt(items, n, false);
}

bool QvItemOwnsAttachment(int kind) {
  return kind == kItemText || kind == kItemPicture || kind == kItemBackground;
}

Handle QvCopyLabelItem(Handle original, bool* attachmentLost) {
  if (attachmentLost) *attachmentLost = false;
  const LabelItem* from = QvLabelItem(original);
  if (!from) return nullptr;
  Handle h = NewHandleClear(sizeof(LabelItem));
  if (!h) return nullptr;
  LabelItem* to = QvLabelItem(h);
  std::memcpy(to, from, sizeof(LabelItem));
  to->externalH = 0;
  for (QvHandleRef LabelItem::*field : kSharedBlocks) to->*field = 0;
  // The copy owns its own attachment, name tag and spare blocks.
  if (QvItemOwnsAttachment(from->iteTyp)) {
    if (Handle attachment = AttachmentOf(from)) {
      Handle copy = CopyPicture(attachment);
      if (!copy && attachmentLost) *attachmentLost = true;
      to->externalH = QvRefOfHandle(copy);
    }
  }
  for (QvHandleRef LabelItem::*field : kSharedBlocks) {
    if (Handle block = QvHandleOfRef(from->*field)) to->*field = QvRefOfHandle(CopyPicture(block));
  }
  return h;
}

namespace {

bool CapsBarWidthAtThree(int type) {
  switch (type) {
    case kCodeEAN13:
    case kCodeISBN:
    case kCodeISSN:
    case kCodeEAN8:
    case kCodeCode128:
    case kCodeGS1128:
    case kCodeCodabar:
    case kCodeUPCA:
    case kCodeUPCE:
    case kCodeMSBel:
    case kCodeMSShoe:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The store.

void initLabelItems() {
  labelBack.leftMargin = 162;
  labelBack.topMargin = 389;
  labelBack.across = 2;
  labelBack.down = 8;
  labelBack.labelWidth = 0;
  labelBack.labelHeight = 960;
  labelBack.shapeFlags = 0;
  labelBack.backRed = labelBack.backGreen = labelBack.backBlue = 0xFFFF;
  labelBack.topItem = -1;
  deleteAllItems(labelClip, &labelBackClip);
  labelBackClip.topItem = -1;
  std::fill(labelParts, labelParts + kMaxLabelItems, nullptr);
}

void killLabelItems() {
  for (int n = 0; n <= labelBack.topItem && n < kMaxLabelItems; ++n) {
    if (labelParts[n]) ReleaseItemAt(labelParts, n, true);
  }
  labelBack.topItem = -1;
  // The undo snapshot goes with the document; the item clipboard stays for
  // the next label.
  QvForgetUndoSnapshot();
  QvLetGoOfAttachment();
  // The label was closed (asked about first where it had changes): the
  // sheet left without items holds nothing to lose.
  QvLabelKeptAsIs();
}

int addLabelItem() {
  if (labelBack.topItem >= kMaxLabelItems - 1) {
    Message(kMsgLabelItemsUsedUp);
    return 1;
  }
  const int n = labelBack.topItem + 1;
  Handle h = NewHandleClear(sizeof(LabelItem));
  if (!h) {
    Message(30);
    return 1;
  }
  labelParts[n] = h;
  labelBack.topItem = static_cast<int16_t>(n);
  clearItemData(n);
  QvLabelItem(h)->externalH = 0;
  return 0;
}

int clearItemData(int n) {
  LabelItem* item = ItemAt(n);
  if (!item) return 0;
  const bool barcode = item->iteTyp == kItemBarcode;
  const LabelItem before = *item;
  std::memset(item, 0, sizeof(LabelItem));
  item->iteTyp = before.iteTyp;
  item->Siz = Siz == 0 ? 100 : ClampS16(std::clamp(std::trunc(Siz), 0.0, double(kOldFormMax)));
  item->Hei = Hei == 0 ? 26 : ClampS16(std::trunc(Hei));
  item->customTeSize = barcode ? 0 : 12;
  item->humanBits = 1;
  item->black2 = 100;
  item->non_light = 1;
  item->flushBits = 1;
  if (barcode) {
    item->len1 = 12;
    len1 = len11 = 12;
    const std::string bar = PStringBytes(barFont, kFieldTextMax - 1);
    PutField(item->fontAbove, bar);
    PutField(item->fontBelow, bar);
    PutField(item->defFont, bar);
  } else {
    item->len1 = len1;
    PutField(item->fontBelow, PStringBytes(gHelvetica, kFieldTextMax - 1));
    std::memcpy(item->fontAbove, before.fontAbove, sizeof item->fontAbove);
    std::memcpy(item->defFont, before.defFont, sizeof item->defFont);
  }
  PutField(item->chMainCode, kDefaultCodeText);
  QvLetGoOfAttachment();
  return 0;
}

int addNewCode() {
  if (LabelDefined()) return 0;
  deleteAllItems(labelParts, &labelBack);
  if (addLabelItem() != 0) return 0;
  LabelItem* item = ItemAt(labelBack.topItem);
  item->iteTyp = kItemBarcode;
  item->selected = 1;
  return 0;
}

void deleteLabelItem(int n) {
  if (!ItemAt(n) || n > labelBack.topItem) return;
  ReleaseItemAt(labelParts, n, false);
  for (int i = n; i < labelBack.topItem; ++i) labelParts[i] = labelParts[i + 1];
  labelParts[labelBack.topItem] = nullptr;
  --labelBack.topItem;
}

void QvForgetUndoSnapshot() {
  deleteAllItems(labelUndo, &labelBackUndo);
  // Its sheet record, which tells that a snapshot was taken, goes as well.
  labelBackUndo = LabelLayout{};
  labelBackUndo.topItem = -1;
}

void deleteAllItems(Handle* items, LabelLayout* layout) {
  if (!items || !layout || layout->topItem < 0) return;
  for (int n = std::min<int>(layout->topItem, kMaxLabelItems - 1); n >= 0; --n) {
    if (items[n]) ReleaseItemAt(items, n, false);
  }
  layout->topItem = -1;
  QvLetGoOfAttachment();
  curIteTyp = 0;
}

// ---------------------------------------------------------------------------
// Loading and storing.

void getItemData(int n) {
  const LabelItem* item = ItemAt(n);
  if (!item) return;
  const int kind = item->iteTyp;
  const bool picture = PictureKind(kind);

  int v = item->orientBits;
  textAsFont = v & 1;
  orient = (v >> 1) & 0x3FF;
  extraMargin = v >> 11;
  insetAmount = item->insetAmount;
  iteTyp = kind;
  itRect = item->itRect;
  code = item->code;

  const bool newForm = item->Siz >= 1000;
  Siz = newForm ? item->Siz / 100.0 : item->Siz;
  if (!picture) Hei = newForm && item->Hei > 100 ? item->Hei / 100.0 : item->Hei;

  BWidthRed = item->BWidthRed;
  double steps = 0;
  if (LabelDefined() || (tool != kOutEps && tool != kOutEpsPcPreview)) {
    const double unit = 50.0 * Siz / 100.0;
    if (unit > 0) steps = BWidthRed / unit;
  }
  const int cap = QvBarWidthCap(code);
  BW = steps >= cap ? cap : (steps > 0 ? int(steps) : 0);

  customTeSize = item->customTeSize;
  line = item->line;
  // The frame's copy that the code's inner offset is measured by follows a
  // label item's own frame: a width left by another item (or by the last
  // run's saved settings) would move the item's code.
  if (LabelDefined()) gline = line;
  v = item->barsBits;
  end_bars = v & 1;
  lMode = (v >> 1) & 7;
  cLength = (v >> 4) & 0xFFF;

  v = item->paraBits;
  para = v & 1;
  if (item->Hei >= 100) cuHei = ((v >> 1) & 0x7FFF) / 10.0;
  if ((lMode & 4) && !picture) Hei = cuHei;

  Hgauge = item->Hgauge;
  v = item->humanBits;
  human = v & 1;
  proMode = v >> 1;

  if (!picture) {
    AboveHu = item->AboveHu;
    v = item->checkBits;
    nCheck = v & 1;
    customColour = (v >> 1) & 1;
    alpha = (v >> 2) & 3;
    sepImp = (v >> 4) & 1;
    serialRunOver = (v >> 5) & 1;
  }

  variation1 = item->variation1;
  transpar_ent = item->transpar_ent;
  v = item->cutBits;
  cutMarks = v & 3;
  ratio = v >> 2;
  if (ratio == 9) ratio = -1;
  HgaugeJ = item->HgaugeJ;
  v = item->layerBits;
  attTop = v & 1;
  impoMode = (v >> 1) & 15;
  notDrawn = (v >> 5) & 3;
  tempNumRepeat = v >> 7;
  black2 = item->black2;
  cyan2 = item->cyan2;
  magenta2 = item->magenta2;
  yellow2 = item->yellow2;
  black22 = item->black22;
  cyan22 = item->cyan22;
  magenta22 = item->magenta22;
  yellow22 = item->yellow22;
  non_light = item->non_light;
  strip_extra = item->strip_extra;
  v = item->flushBits;
  flushBars = v & 1;
  numRepeat = v >> 7;
  selected = item->selected;
  if (!picture) {
    len1 = item->len1;
    len2 = item->len2;
  }
  TEface = item->TEface;
  TEjust = item->TEjust;

  // Font above the code, then the spot-colour name while customColour is 1.
  const size_t colour = SplitNamedField(item->fontAbove, fontAbove);
  if (customColour == 1 && colour) {
    const size_t avail = size_t(kItemTextSize) - colour - 1;
    const size_t n = std::min(size_t(static_cast<unsigned char>(item->fontAbove[colour])), avail);
    PutPString(customCol, item->fontAbove + colour + 1, n);
  }
  SplitNamedField(item->fontBelow, fontBelow);
  // Default font, then the manual-entry question.
  const size_t question = SplitNamedField(item->defFont, defFont);
  if (question) {
    PutText(textQuest, sizeof textQuest,
            std::string(item->defFont + question, strnlen(item->defFont + question, kItemTextSize - question)));
  } else {
    textQuest[0] = '\0';
  }

  // Data, then the serial prefix and suffix. A picture's texts name its
  // file: they are no code text, and the code's texts stay.
  if (!picture) {
    std::string data, prefixAndSuffix, prefix, suffix;
    SplitAtTab(FieldText(item->chMainCode), &data, &prefixAndSuffix);
    SplitAtTab(prefixAndSuffix, &prefix, &suffix);
    PutText(chMainCode, sizeof chMainCode, data);
    PutText(chPrefix, sizeof chPrefix, prefix);
    PutText(chSuffix, sizeof chSuffix, suffix);
    PutText(chMainCode2, sizeof chMainCode2, data);
    const std::string add = FieldText(item->chAddCode);
    PutText(chAddCode, sizeof chAddCode, add);
    PutText(chAddCode2, sizeof chAddCode2, add);
    if (kind == kItemBarcode)
      Gettw(chMainCode2, int(std::strlen(chMainCode2)), chAddCode2, int(std::strlen(chAddCode2)));

    // The stored length wins, but never reaches past the text: an item whose
    // text was given later (personal data, import records) may keep the
    // length of the text before, and the bytes past the text are no data. A
    // serial item's length is the whole code's, its prefix and suffix too.
    const size_t parts = proMode == 1 ? prefix.size() + suffix.size() : 0;
    len1 = std::clamp(item->len1, 0, int(strnlen(chMainCode, sizeof chMainCode) + parts));
  }
  PutText(serPos, sizeof serPos, FieldText(item->serPos));
  PutText(incAmount, sizeof incAmount, FieldText(item->incAmount));
  PutText(serEnd, sizeof serEnd, FieldText(item->serEnd));
  externalH = AttachmentOf(item);
  ProcessItemHandle(n);
}

void setItemData(int n, int what) {
  LabelItem* item = ItemAt(n);
  if (!item) return;
  const int kind = item->iteTyp;
  const bool picture = PictureKind(kind);
  if (kind == kItemBarcode) orient = 0;

  item->orientBits = Packed((textAsFont & 1) | ((orient & 0x1FF) << 1), SignedField(extraMargin, 5), 11);
  item->insetAmount = ClampS16(insetAmount);
  item->code = ClampS16(code);
  item->Siz = Hundredths(Siz, kSizHundredthsMin);
  if (!picture) item->Hei = Hundredths(Hei, kHeiHundredthsMin);
  item->BWidthRed = ClampS16(BWidthRed);
  item->customTeSize = ClampS16(customTeSize);
  item->line = ClampS16(std::trunc(line));
  item->barsBits = Packed((end_bars & 1) | ((lMode & 7) << 1), std::clamp(cLength, 0, 0xFFF), 4);
  const double tenths = cuHei > 0 ? std::clamp(Scaled(cuHei, 10.0), 0.0, 32767.0) : 0.0;
  item->paraBits = Packed(para & 1, int(tenths), 1);
  item->Hgauge = ClampS16(Hgauge);
  item->humanBits = Packed(human & 1, SignedField(proMode, 15), 1);
  if (!picture) {
    item->AboveHu = ClampS16(AboveHu);
    item->checkBits =
        static_cast<int16_t>((nCheck & 1) | ((customColour & 1) << 1) | ((alpha & 3) << 2) | ((sepImp & 1) << 4) |
                             ((serialRunOver & 1) << 5));
  }
  item->variation1 = ClampS16(variation1);
  item->transpar_ent = ClampS16(transpar_ent);
  item->cutBits = Packed(cutMarks & 3, SignedField(ratio == -1 ? 9 : ratio, 14), 2);
  item->HgaugeJ = ClampS16(HgaugeJ);
  item->layerBits =
      Packed((attTop & 1) | ((impoMode & 15) << 1) | ((notDrawn & 3) << 5), SignedField(tempNumRepeat, 9), 7);
  item->black2 = ClampS16(black2);
  item->cyan2 = ClampS16(cyan2);
  item->magenta2 = ClampS16(magenta2);
  item->yellow2 = ClampS16(yellow2);
  item->black22 = ClampS16(black22);
  item->cyan22 = ClampS16(cyan22);
  item->magenta22 = ClampS16(magenta22);
  item->yellow22 = ClampS16(yellow22);
  item->non_light = ClampS16(non_light);
  item->strip_extra = ClampS16(strip_extra);
  item->flushBits = Packed(flushBars & 1, SignedField(numRepeat, 9), 7);
  item->selected = ClampS16(selected);

  if (what != 2 && what != 4) return;

  item->TEjust = ClampS16(TEjust);
  item->TEface = ClampS16(TEface);

  // Font name, then the spot-colour name while customColour is 1.
  std::string above = PStringBytes(fontAbove, kFieldTextMax - 1);
  if (customColour == 1 && above.size() + 2 <= size_t(kFieldTextMax)) {
    above += kItemTextSeparator;
    above += PStringBytes(customCol, kFieldTextMax - above.size() - 1);
  }
  PutField(item->fontAbove, above);
  PutField(item->fontBelow, PStringBytes(fontBelow, kFieldTextMax - 1));

  // Default font (kept to 127 bytes, here and in the global), a tab, the question.
  if (defFont[0] > kDefFontStored - 1) {
    defFont[0] = kDefFontStored - 1;
    defFont[kDefFontStored] = 0;
  }
  std::string font = PStringBytes(defFont, kDefFontStored - 1);
  font += kItemTextSeparator;
  font.append(textQuest, strnlen(textQuest, sizeof textQuest));
  PutField(item->defFont, font);

  const std::string serial(serPos, strnlen(serPos, sizeof serPos));
  // An empty code text never empties a label's item that holds data: a code
  // type chosen empties the code field, and Return in another field then
  // stores the settings with it. The item keeps its data, add-on and their
  // lengths.
  const std::string held = FieldText(item->chMainCode);
  const bool holdsData = item->len1 > 0 && !held.empty() && held[0] != kItemTextSeparator;
  const bool keepData = chMainCode[0] == '\0' && LabelDefined() && holdsData && serial.empty();
  // A picture keeps its file: the settings hold no picture.
  if (!picture && !keepData) {
    item->len1 = len1;
    item->len2 = len2;
    if (chMainCode[0] == '\0' && LabelDefined()) {
      PutText(chMainCode, sizeof chMainCode, kDefaultCodeText);
      PutText(chMainCode2, sizeof chMainCode2, kDefaultCodeText);
      len1 = len11 = 12;
      // Without a serial or merge text the default is the item's data, at
      // its length: a length of 0 would make it an empty code.
      if (serial.empty()) item->len1 = len1;
    }
    if (!serial.empty()) PutText(chMainCode, sizeof chMainCode, serial.substr(0, kTextCopyLimit));
    const std::string tail = std::string(1, kItemTextSeparator) +
                             std::string(chPrefix, strnlen(chPrefix, sizeof chPrefix)) + kItemTextSeparator +
                             std::string(chSuffix, strnlen(chSuffix, sizeof chSuffix));
    std::string joined(chMainCode2, strnlen(chMainCode2, sizeof chMainCode2));
    if (!serial.empty()) joined = serial;
    if (serial.find(kItemTextSeparator) == std::string::npos) joined += tail;
    PutField(item->chMainCode, joined);
    PutField(item->chAddCode, std::string(chAddCode, strnlen(chAddCode, sizeof chAddCode)));
  }
  PutField(item->serPos, serial);
  PutField(item->incAmount, std::string(incAmount, strnlen(incAmount, sizeof incAmount)));
  PutField(item->serEnd, std::string(serEnd, strnlen(serEnd, sizeof serEnd)));
  // A text or picture has its attachment from its own roads (the text typed,
  // the picture chosen): the settings, loaded from another item, never take
  // its place. Two items never share an attachment: one that another item
  // owns stays there.
  if (!QvItemOwnsAttachment(kind) && !OwnedByAnotherItem(externalH, n)) item->externalH = QvRefOfHandle(externalH);
  SetTaggedItem(n);
}

void setItemDataSelItems(int what) {
  for (int n = 0; n <= labelBack.topItem && n < kMaxLabelItems; ++n) {
    const LabelItem* item = ItemAt(n);
    if (item && (!LabelDefined() || item->selected)) setItemData(n, what);
  }
}

void setItemRect(int n) {
  if (LabelItem* item = ItemAt(n)) item->itRect = itRect;
}

void setItemRectSelItems() {
  for (int n = 0; n <= labelBack.topItem && n < kMaxLabelItems; ++n) {
    const LabelItem* item = ItemAt(n);
    if (item && (!LabelDefined() || item->selected)) setItemRect(n);
  }
}

void getItemRect(int n) {
  if (const LabelItem* item = ItemAt(n)) itRect = item->itRect;
}

int getProMode(int n) {
  const LabelItem* item = ItemAt(n);
  return item ? item->humanBits >> 1 : 0;
}

std::string QvSerialTextAsPrinted() {
  const std::string value(chMainCode, strnlen(chMainCode, kTextCopyLimit));
  std::string t = std::string(chPrefix, strnlen(chPrefix, kTextCopyLimit)) + value;
  t.resize(std::min<size_t>(t.size(), kTextCopyLimit));
  t += std::string(chSuffix, strnlen(chSuffix, kTextCopyLimit));
  t.resize(std::min<size_t>(t.size(), kTextCopyLimit));
  std::snprintf(chMainCode, sizeof chMainCode, "%s", t.c_str());
  std::snprintf(chMainCode2, sizeof chMainCode2, "%s", t.c_str());
  std::snprintf(serPos, sizeof serPos, "%s", t.c_str());
  len1 = len11 = int(t.size());
  return value;
}

void setTempNumRepeat(int n) {
  if (LabelItem* item = ItemAt(n)) item->layerBits = Packed(item->layerBits, SignedField(tempNumRepeat, 9), 7);
}

int allFlag() {
  for (int n = 0; n <= labelBack.topItem && n < kMaxLabelItems; ++n) {
    const LabelItem* item = ItemAt(n);
    if (item && !item->selected) return 0;
  }
  return 1;
}

void searchItemTypes(int* mask) {
  if (!mask) return;
  int m = 0;
  bool any = false;
  for (int n = 0; n <= labelBack.topItem && n < kMaxLabelItems; ++n) {
    const LabelItem* item = ItemAt(n);
    if (!item || !item->selected) continue;
    any = true;
    switch (item->iteTyp) {
      case kItemText: m |= 4; break;
      case kItemPicture: m |= 2; break;
      case kItemBarcode: m |= 1; break;
      default: m |= 8; break;
    }
  }
  if (!any && !LabelDefined()) m = 1;
  *mask = m;
}

void setTextItemsText(const char* text, long length) {
  Handle block = nullptr;
  if (text && length > 0) {
    block = NewHandleClear(kItemTextBlock + 2);
    if (!block) {
      Message(32);
    } else {
      std::memcpy(*block, text, size_t(std::min<long>(length, kItemTextBlock)));
    }
  }
  bool taken = false;
  bool any = false;
  for (int n = 0; n <= labelBack.topItem && n < kMaxLabelItems; ++n) {
    LabelItem* item = ItemAt(n);
    if (!item || !item->selected || item->iteTyp != kItemText) continue;
    any = true;
    ReleaseAttachment(item);
    Handle own = nullptr;
    if (block && !taken) {
      own = block;
      taken = true;
    } else if (block) {
      own = CopyPicture(block);
      if (!own) Message(32);
    }
    item->externalH = QvRefOfHandle(own);
  }
  if (block && !taken) DisposeHandle(block);
  if (any) externalH = taken ? block : nullptr;
  // The label is drawn again at once, so that the canvas shows the text as
  // it is typed.
  if (any && disp2) QvRenderForOutput();
}

void setTextItems(TEHandle field) {
  const long length = field ? std::min<long>(TEGetLen(field), kItemTextBlock) : 0;
  if (length <= 0) {
    setTextItemsText("", 0);
    return;
  }
  std::string text(size_t(length) + 1, '\0');
  GetWindowText(field, text.data(), long(text.size()));
  setTextItemsText(text.data(), length);
}

void setPictureItems(PicHandle picture) {
  Handle source = reinterpret_cast<Handle>(picture);
  if (source && GetHandleSize(source) <= 0) source = nullptr;  // an empty picture is none
  bool any = false;
  for (int n = 0; n <= labelBack.topItem && n < kMaxLabelItems; ++n) {
    LabelItem* item = ItemAt(n);
    if (!item || !item->selected || (item->iteTyp != kItemPicture && item->iteTyp != kItemBackground)) continue;
    any = true;
    ReleaseAttachment(item);
    Handle own = source ? CopyPicture(source) : nullptr;
    if (source && !own) Message(32);
    item->externalH = QvRefOfHandle(own);
  }
  if (any && disp2) {
    Rect all;
    InvalWindowRect(disp2, GetWindowPortBounds(disp2, &all));
  }
}

int QvBarWidthCap(int type) { return CapsBarWidthAtThree(type) ? 3 : 5; }

// What getItemData writes, what drawing an item changes besides (the text
// above the code, the typed lengths, the expected digit count) and the code
// type's name.
#define QV_ITEM_SETTINGS(X)                                                                                        \
  X(textAsFont) X(orient) X(extraMargin) X(insetAmount) X(iteTyp) X(itRect) X(code) X(Siz) X(Hei) X(BWidthRed)     \
  X(BW) X(customTeSize) X(line) X(gline) X(end_bars) X(lMode) X(cLength) X(para) X(cuHei) X(Hgauge) X(human)       \
  X(proMode) X(AboveHu) X(nCheck) X(customColour) X(alpha) X(sepImp) X(serialRunOver) X(variation1)               \
  X(transpar_ent) X(cutMarks) X(ratio) X(HgaugeJ) X(attTop) X(impoMode) X(notDrawn) X(tempNumRepeat) X(black2)   \
  X(cyan2) X(magenta2) X(yellow2) X(black22) X(cyan22) X(magenta22) X(yellow22) X(non_light) X(strip_extra)       \
  X(flushBars) X(numRepeat) X(selected) X(len1) X(len2) X(len11) X(len22) X(len3) X(TEface) X(TEjust)            \
  X(fontAbove) X(customCol) X(fontBelow) X(defFont) X(textQuest) X(chMainCode) X(chMainCode2) X(chPrefix)         \
  X(chSuffix) X(chAddCode) X(chAddCode2) X(chHeadCode) X(serPos) X(incAmount) X(serEnd) X(externalH) X(gItName)  \
  X(TeF) X(gglen)

struct QvItemSettingsKept::Values {
#define QV_KEPT_FIELD(name) decltype(::name) name;
  QV_ITEM_SETTINGS(QV_KEPT_FIELD)
#undef QV_KEPT_FIELD
};

QvItemSettingsKept::QvItemSettingsKept() : values_(std::make_unique<Values>()) {
#define QV_KEEP(name) std::memcpy(&values_->name, &::name, sizeof ::name);
  QV_ITEM_SETTINGS(QV_KEEP)
#undef QV_KEEP
}

QvItemSettingsKept::~QvItemSettingsKept() {
#define QV_PUT_BACK(name) std::memcpy(&::name, &values_->name, sizeof ::name);
  QV_ITEM_SETTINGS(QV_PUT_BACK)
#undef QV_PUT_BACK
}

#undef QV_ITEM_SETTINGS

int QvLabelCodeItem() {
  for (int n = std::min<int>(labelBack.topItem, kMaxLabelItems - 1); n >= 0; --n) {
    const LabelItem* item = ItemAt(n);
    if (item && item->iteTyp == kItemBarcode) return n;
  }
  return -1;
}

namespace {

std::set<std::string> sRefusedPictures;  // files the canvas refused, each told once
bool sRefusalToTell = false;
int sToldOnceDepth = 0;               // QvPictureRefusalsToldOnce alive
std::set<std::string> sToldForOutput;  // files told while they live
// Files an output's drawing could not use, told after it: each with what
// is told (the path, and why when it exists).
std::map<std::string, std::string> sMissingToTell;
bool sOutputDrawing = false;           // QvOutputDrawing

// Whether a file refused for an output is to be told now: always, but once
// per file while a QvPictureRefusalsToldOnce lives.
bool tellForOutput(const std::string& nativePath) {
  return sToldOnceDepth == 0 || sToldForOutput.insert(nativePath).second;
}

}  // namespace

std::string QvPlacedEpsPath(const LabelItem& item) {
  auto pascal = [](const char* field) {
    const auto n = static_cast<unsigned char>(field[0]);
    return std::string(field + 1, strnlen(field + 1, std::min<size_t>(n, kItemTextSize - 1)));
  };
  std::string path = pascal(item.chAddCode);
  if (!path.empty() && path.back() != '/') path += '/';
  return path + pascal(item.chMainCode);
}

bool QvPictureFileReadable(const std::string& nativePath, bool report) {
  if (QvExistsNotRegular(nativePath)) {
    if (report) {
      if (tellForOutput(nativePath)) QvDocumentMessage(kMsgPictureNotRegular);
    } else if (sRefusedPictures.insert(nativePath).second) {
      sRefusalToTell = true;
    }
    return false;
  }
  if (access(nativePath.c_str(), R_OK) == 0) return true;
  if (report) {
    sMissingToTell.erase(nativePath);  // said here
    if (tellForOutput(nativePath)) QvDocumentMessageWith(kMsgPictureMissing, nativePath.c_str());
    return false;
  }
  if (sOutputDrawing) sMissingToTell.emplace(nativePath, nativePath);
  return true;
}

void QvRefusePictureFile(const std::string& nativePath, const std::string& why, bool report) {
  const std::string detail = nativePath + ": " + why;
  if (report) {
    sMissingToTell.erase(nativePath);  // said here
    if (tellForOutput(nativePath)) QvDocumentMessageWith(kMsgPictureMissing, detail.c_str());
  } else if (sOutputDrawing) {
    sMissingToTell[nativePath] = detail;
  }
}

std::string QvPictureItemFile(const LabelItem& item) {
  if (item.iteTyp != kItemPicture && item.iteTyp != kItemBackground) return std::string();
  if (item.Hei == kPictLinkedFile) return std::string(item.chMainCode, strnlen(item.chMainCode, kItemTextSize));
  if (item.Hei == kPictRawBytes) return QvPlacedEpsPath(item);
  return std::string();
}

bool QvLabelPictureFilesReadable() {
  bool readable = true;
  std::set<std::string> seen;
  std::string missing;
  for (int n = 0; n <= labelBack.topItem && n < kMaxLabelItems; ++n) {
    const LabelItem* item = ItemAt(n);
    const std::string path = item ? QvPictureItemFile(*item) : std::string();
    if (path.empty() || !seen.insert(path).second) continue;
    if (QvExistsNotRegular(path)) {
      QvPictureFileReadable(path, true);  // message 94
      readable = false;
    } else if (access(path.c_str(), R_OK) != 0) {
      sMissingToTell.erase(path);  // said here
      missing += (missing.empty() ? "" : ", ") + path;
      readable = false;
    }
  }
  // One message names every file that is missing.
  if (!missing.empty()) QvDocumentMessageWith(kMsgPictureMissing, missing.c_str());
  return readable;
}

QvPictureRefusalsToldOnce::QvPictureRefusalsToldOnce() { ++sToldOnceDepth; }

QvPictureRefusalsToldOnce::~QvPictureRefusalsToldOnce() {
  if (--sToldOnceDepth == 0) sToldForOutput.clear();
}

void QvTellRefusedPictures() {
  if (sRefusalToTell) {
    sRefusalToTell = false;
    QvDocumentMessage(kMsgPictureNotRegular);
  }
  if (sMissingToTell.empty()) return;
  std::string files;
  for (const auto& [path, told] : sMissingToTell) files += (files.empty() ? "" : ", ") + told;
  sMissingToTell.clear();
  QvDocumentMessageWith(kMsgPictureMissing, files.c_str());
}

void QvForgetRefusedPictures() {
  sRefusedPictures.clear();
  sRefusalToTell = false;
  sMissingToTell.clear();
}

QvOutputDrawing::QvOutputDrawing() : previous_(sOutputDrawing) { sOutputDrawing = true; }

QvOutputDrawing::~QvOutputDrawing() { sOutputDrawing = previous_; }

bool QvDrawingForOutput() { return sOutputDrawing; }
