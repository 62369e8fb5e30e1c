#include "label/Editing.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "codes/Codes.h"
#include "label/LabelItems.h"
#include "toolbox/Events.h"
#include "toolbox/Scrap.h"
#include "toolbox/Windows.h"

Rect gSelRect;

namespace {

bool LabelDefined() { return labelBack.labelWidth != 0; }

LabelItem* ItemAt(int n) {
  if (n < 0 || n > labelBack.topItem || n >= kMaxLabelItems) return nullptr;
  return QvLabelItem(labelParts[n]);
}

int LastIndex(const LabelLayout& layout) { return std::min<int>(layout.topItem, kMaxLabelItems - 1); }

void InvalidateCanvas() {
  if (!disp2) return;
  Rect whole;
  InvalWindowRect(disp2, GetWindowPortBounds(disp2, &whole));
}

// Appends a copy of an item (own attachment, name tag and spare blocks) to
// an item array; false, after message 32, when there is no memory.
bool AppendCopy(Handle original, Handle* to, LabelLayout* toLayout) {
  Handle copy = QvCopyLabelItem(original, nullptr);
  if (!copy) {
    Message(32);
    return false;
  }
  to[toLayout->topItem + 1] = copy;
  ++toLayout->topItem;
  return true;
}

}  // namespace

void putObjOnTop(int n) {
  const int last = LastIndex(labelBack);
  if (n < 0 || n >= last) return;
  Handle moving = labelParts[n];
  std::memmove(labelParts + n, labelParts + n + 1, sizeof(Handle) * size_t(last - n));
  labelParts[last] = moving;
}

void objToBottom(int n) {
  if (n <= 0 || n > LastIndex(labelBack)) return;
  const LabelItem* first = QvLabelItem(labelParts[0]);
  const int bottom = first && first->iteTyp == kItemBackground ? 1 : 0;
  if (n <= bottom) return;
  Handle moving = labelParts[n];
  std::memmove(labelParts + bottom + 1, labelParts + bottom, sizeof(Handle) * size_t(n - bottom));
  labelParts[bottom] = moving;
}

void bringToFront(int) {
  int limit = LastIndex(labelBack);
  for (int i = 0; i <= limit;) {
    const LabelItem* item = ItemAt(i);
    if (item && item->selected) {
      --limit;
      putObjOnTop(i);
    } else {
      ++i;
    }
  }
  InvalidateCanvas();
}

void sendToBack(int) {
  // A background picture stays at index 0, behind everything.
  const LabelItem* first = ItemAt(0);
  int limit = first && first->iteTyp == kItemBackground ? 1 : 0;
  for (int i = LastIndex(labelBack); i >= limit;) {
    const LabelItem* item = ItemAt(i);
    if (item && item->selected) {
      ++limit;
      objToBottom(i);
    } else {
      --i;
    }
  }
  InvalidateCanvas();
}

void selectAllItems(int flag) {
  SetRect(&gSelRect, 0, 0, 0, 0);
  for (int n = 0; n <= LastIndex(labelBack); ++n) {
    LabelItem* item = ItemAt(n);
    if (!item) continue;
    item->selected = int16_t(flag);
    if (flag == 1 && item->iteTyp != kItemBackground) {
      if (EmptyRect(&gSelRect)) gSelRect = item->itRect;
      else UnionRect(&gSelRect, &item->itRect, &gSelRect);
    }
  }
  InvalidateCanvas();
  selected = flag;
}

void selectLabelItem(int flag, int n) {
  if (LabelItem* item = ItemAt(n)) {
    item->selected = int16_t(flag);
    InvalidateCanvas();
  }
}

void alignSelectedItems(int mode) {
  const int labelWidth = labelBack.labelWidth / 10;
  const int labelHeight = labelBack.labelHeight / 10;
  // Halving rounds down, also for an item larger than the label.
  auto centre = [](short* low, short* high, int size) {
    const int w = *high - *low;
    const int d = size - w;
    const int start = d >= 0 ? d / 2 : -((-d + 1) / 2);
    *low = short(start);
    *high = short(start + w);
  };
  for (int n = 0; n <= LastIndex(labelBack); ++n) {
    LabelItem* item = ItemAt(n);
    if (!item || !item->selected) continue;
    if (mode == 2 || mode == 3) centre(&item->itRect.top, &item->itRect.bottom, labelHeight);
    if (mode == 1 || mode == 3) centre(&item->itRect.left, &item->itRect.right, labelWidth);
  }
  InvalidateCanvas();
}

void deleteSelectedItems() {
  for (int n = LastIndex(labelBack); n >= 0; --n) {
    const LabelItem* item = ItemAt(n);
    if (item && item->selected) deleteLabelItem(n);
  }
  InvalidateCanvas();
}

void putOnClipboard() {
  deleteAllItems(labelClip, &labelBackClip);
  labelBackClip.topItem = -1;
  for (int n = 0; n <= LastIndex(labelBack); ++n) {
    const LabelItem* item = ItemAt(n);
    if (item && item->selected && !AppendCopy(labelParts[n], labelClip, &labelBackClip)) return;
  }
}

namespace {

// How far a paste moves its items, right and down, from items that stand
// where they would go (points).
constexpr short kPasteStep = 10;

// Whether one of the clipboard's items (a background aside), moved by d,
// would lie exactly over an item of the label.
bool PasteLandsOnAnItem(short d) {
  for (int c = 0; c <= LastIndex(labelBackClip); ++c) {
    const LabelItem* pasted = QvLabelItem(labelClip[c]);
    if (!pasted || pasted->iteTyp == kItemBackground) continue;
    Rect r = pasted->itRect;
    OffsetRect(&r, d, d);
    for (int n = 0; n <= LastIndex(labelBack); ++n) {
      const LabelItem* item = ItemAt(n);
      if (item && EqualRect(&item->itRect, &r)) return true;
    }
  }
  return false;
}

// Whether the clipboard's items, moved by d, stay where the canvas can hold them.
bool PasteStaysOnTheCanvas(short d) {
  for (int c = 0; c <= LastIndex(labelBackClip); ++c) {
    const LabelItem* pasted = QvLabelItem(labelClip[c]);
    if (pasted && pasted->iteTyp != kItemBackground &&
        (pasted->itRect.right + d > kItemCoordLimit || pasted->itRect.bottom + d > kItemCoordLimit))
      return false;
  }
  return true;
}

// A pasted background takes index 0, in place of the label's own when it
// has one (a label has one background); other items go in front.
void PlacePasted(Handle copy) {
  if (QvLabelItem(copy)->iteTyp != kItemBackground) {
    labelParts[labelBack.topItem + 1] = copy;
    ++labelBack.topItem;
    return;
  }
  const LabelItem* first = ItemAt(0);
  if (first && first->iteTyp == kItemBackground) {
    QvReleaseLabelItem(labelParts, 0);
  } else {
    const int count = LastIndex(labelBack) + 1;
    std::memmove(labelParts + 1, labelParts, sizeof(Handle) * size_t(count));
    ++labelBack.topItem;
  }
  labelParts[0] = copy;
}

}  // namespace

void pasteObjs() {
  if (!LabelDefined() || labelBackClip.topItem < 0) return;
  // Pasted where they were copied from; moved a step at a time while that
  // puts one of them exactly over an item already there (a paste into the
  // label they came from), so that each copy shows.
  short d = 0;
  while (PasteLandsOnAnItem(d) && PasteStaysOnTheCanvas(short(d + kPasteStep))) d = short(d + kPasteStep);
  for (int n = 0; n <= LastIndex(labelBack); ++n)
    if (LabelItem* item = ItemAt(n)) item->selected = 0;
  for (int c = 0; c <= LastIndex(labelBackClip); ++c) {
    if (!labelClip[c]) continue;
    if (labelBack.topItem >= kMaxLabelItems - 1) {
      Message(31);
      break;
    }
    // The copy owns its own attachment, name tag and spare blocks: the
    // clipboard's items stay for the next paste.
    bool attachmentLost = false;
    Handle copy = QvCopyLabelItem(labelClip[c], &attachmentLost);
    if (!copy) {
      Message(30);
      break;
    }
    if (attachmentLost) Message(32);
    LabelItem* item = QvLabelItem(copy);
    item->selected = 1;
    if (item->iteTyp != kItemBackground) OffsetRect(&item->itRect, d, d);
    PlacePasted(copy);
  }
  InvalidateCanvas();
}

void putUndoBuffer() {
  deleteAllItems(labelUndo, &labelBackUndo);
  labelBackUndo = labelBack;
  labelBackUndo.topItem = -1;
  for (int n = 0; n <= LastIndex(labelBack); ++n)
    if (labelParts[n] && !AppendCopy(labelParts[n], labelUndo, &labelBackUndo)) return;
}

void doUndo() {
  // A snapshot keeps the sheet record it was taken with, whose label width
  // is not 0; a snapshot of a label without items is one all the same (undo
  // then takes the label's first item away again).
  if (!LabelDefined() || labelBackUndo.labelWidth == 0) return;
  // The document's items and the snapshot's change places; no copy is needed.
  const int documentCount = LastIndex(labelBack) + 1;
  const int snapshotCount = LastIndex(labelBackUndo) + 1;
  Handle held[kMaxLabelItems];
  std::copy(labelParts, labelParts + kMaxLabelItems, held);
  std::copy(labelUndo, labelUndo + kMaxLabelItems, labelParts);
  std::copy(held, held + kMaxLabelItems, labelUndo);
  labelBack.topItem = int16_t(snapshotCount - 1);
  labelBackUndo = labelBack;
  labelBackUndo.topItem = int16_t(documentCount - 1);
  // The current settings no longer refer to an item of the document.
  externalH = nullptr;
  InvalidateCanvas();
}

void duplicateLabelItem(int n) {
  if (!ItemAt(n)) return;
  if (addLabelItem() != 0) return;
  const int copyIndex = labelBack.topItem;
  bool attachmentLost = false;
  Handle copy = QvCopyLabelItem(labelParts[n], &attachmentLost);
  if (!copy) {
    Message(30);
    deleteLabelItem(copyIndex);
    return;
  }
  if (attachmentLost) Message(32);
  QvReleaseLabelItem(labelParts, copyIndex);
  labelParts[copyIndex] = copy;
  QvLabelItem(copy)->selected = 1;
  ItemAt(n)->selected = 0;
  InvalidateCanvas();
}

void duplicateLabelItems() {
  const int last = LastIndex(labelBack);
  for (int n = 0; n <= last; ++n) {
    const LabelItem* item = ItemAt(n);
    if (item && item->selected) duplicateLabelItem(n);
  }
}

void CopyLabelItem(int n) {
  const LabelItem* item = ItemAt(n);
  if (!item || ZeroScrap() != noErr) return;
  // Block references mean something only inside this document.
  LabelItem record = *item;
  record.externalH = record.tagH = record.spareH1 = record.spareH2 = record.spareH3 = 0;
  PutScrap(long(sizeof record), FOUR_CHAR_CODE("LABL"), &record);
  if (Handle attachment = QvHandleOfRef(item->externalH)) {
    const long size = GetHandleSize(attachment);
    if (size > 0) PutScrap(size, FOUR_CHAR_CODE("EXTR"), *attachment);
  }
}

void CutLabelItem(int n) {
  if (!ItemAt(n)) return;
  CopyLabelItem(n);
  deleteLabelItem(n);
}

int PasteLabelItem() { return addLabelItem(); }

// Either key of a pair: the left one's bit, or the right one's (0x2000, 0x4000).
int shiftKeyDown() { return (QvModifiersNow() & (shiftKey | 0x2000)) ? 1 : 0; }
int optionKeyDown() { return (QvModifiersNow() & (optionKey | 0x4000)) ? 1 : 0; }
int functionKeyDown() { return 0; }

void doCmdKeyDisp(int character) {
  const int key = std::toupper(character & 0xFF);
  const bool label = LabelDefined();
  switch (key) {
    case 'A':
      if (!label) return;
      putUndoBuffer();
      selectAllItems(allFlag() ? 0 : 1);
      break;
    case 'B':
      if (!label) return;
      putUndoBuffer();
      sendToBack(0);
      break;
    case 'C':
      if (label) putUndoBuffer();
      putOnClipboard();
      break;
    case 'D':
      if (!label) return;
      putUndoBuffer();
      duplicateLabelItems();
      break;
    case 'F':
      if (!label) return;
      putUndoBuffer();
      bringToFront(0);
      break;
    case 'V':
      if (label) putUndoBuffer();
      pasteObjs();
      break;
    case 'X':
      if (label) putUndoBuffer();
      putOnClipboard();
      deleteSelectedItems();
      break;
    case 'Z':
      if (!label) return;
      doUndo();
      break;
    default:
      break;
  }
}
