// The picture chooser: the open panel offers the files the picture decoders
// read; the chosen file's path and size go into a picture item.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "codes/Codes.h"
#include "label/Editing.h"
#include "label/LabelItems.h"
#include "support/FileDialogs.h"
#include "toolbox/Events.h"
#include "toolbox/Files.h"
#include "toolbox/ImageImport.h"
#include "ui/Canvas.h"
#include "ui/Picture.h"
#include "verify/LegacyReaders.h"

bool GetGraphicLocation(char* path, Rect* naturalBounds) {
  if (!path || !naturalBounds) return false;
  std::vector<OSType> types;
  if (Handle list = NewHandle(0)) {
    long count = 0;
    BuildGraphicsImporterValidFileTypes(list, &count);
    types.resize(size_t(GetHandleSize(list)) / sizeof(OSType));
    if (!types.empty()) std::memcpy(types.data(), *list, types.size() * sizeof(OSType));
    DisposeHandle(list);
  }
  // With no decoder declaring a type the panel would list every file; the
  // natural size below still refuses what cannot be drawn.
  FSSpec file{};
  const OSErr chosen = GetOneFileWithPreview(short(types.size()), types.data(), &file, nullptr);
  if (chosen == userCanceledErr) return false;
  if (chosen == bdNamErr) {
    QvDocumentMessage(kMsgPicturePathTooLong);
    return false;
  }
  std::string posix;
  if (chosen != noErr ||
      QvResolvePath(std::string(reinterpret_cast<const char*>(file.name + 1), file.name[0]), file.vRefNum,
                    file.parID, &posix) != noErr) {
    QvDocumentMessage(kMsgPictureUnreadable);
    return false;
  }
  const std::string native = QvNativePath(posix);
  if (native.size() >= size_t(kItemTextSize)) {
    QvDocumentMessage(kMsgPicturePathTooLong);
    return false;
  }
  Rect natural;
  if (!QvImageNaturalBounds(native.c_str(), &natural)) {
    QvDocumentMessage(kMsgPictureUnreadable);
    return false;
  }
  std::memcpy(path, native.c_str(), native.size() + 1);
  *naturalBounds = natural;
  return true;
}

PicHandle QvPictureOfFile(const char* path) {
  Rect natural;
  if (!path || !QvImageNaturalBounds(path, &natural)) return nullptr;
  const int w = natural.right - natural.left, h = natural.bottom - natural.top;
  const double scale = std::min(1.0, double(kPictRecordSide) / std::max(w, h));
  QvImage image;
  if (!QvReadImage(path, std::max(1, int(w * scale)), std::max(1, int(h * scale)), &image)) return nullptr;
  return QvRecordImage(image);
}

int doPictTool(int mode, int n, Handle item) {
  LabelItem* it = QvLabelItem(item);
  if (n >= 99 || !it) return 1;
  // The press point in label points: the mouse in the current port, less
  // the canvas origin and the drag strip, at 100 %.
  Point place{0, 0};
  if (mode == 1) {
    Point mouse;
    GetMouse(&mouse);
    Rect r{0, 0, mouse.v, mouse.h};
    OffsetRect(&r, short(-labelDesc.originX), short(-(labelDesc.originY + offbar)));
    ScaleDownRect(&r, labelDesc.zoom);
    place = Point{r.bottom, r.right};
  }
  char path[kPictPathSize] = {};
  Rect b{};
  if (!GetGraphicLocation(path, &b)) return 1;
  // Wider than the label: scaled down to its width, the height by the same
  // factor. A label of no width leaves the picture no size.
  const int W = labelBack.labelWidth / 10;
  const int width = b.right - b.left, height = b.bottom - b.top;
  if (width > W) {
    if (W <= 0) {
      b.right = b.left, b.bottom = b.top;
    } else {
      const double x = double(width) / W;
      b.right = short(std::trunc(width / x + b.left));
      b.bottom = short(std::trunc(height / x + b.top));
    }
  }
  std::memset(it->chMainCode, 0, sizeof it->chMainCode);
  std::memcpy(it->chMainCode, path, strnlen(path, sizeof it->chMainCode - 1));
  it->Hei = kPictLinkedFile;
  if (mode == 1) {
    it->AboveHu = int16_t(b.right - b.left);
    it->checkBits = int16_t(b.bottom - b.top);
    OffsetRect(&b, short(place.h - b.left), short(place.v - b.top));
    QvClampItemRect(&b);
    it->itRect = b;
  }
  return 0;
}

void setBgGraphic() {
  if (addLabelItem() != 0) return;  // no room: told by addLabelItem
  const int n = labelBack.topItem;
  selectAllItems(0);
  LabelItem* it = QvLabelItem(labelParts[n]);
  it->selected = 1;
  selected = 1;
  it->iteTyp = kItemBackground;
  if (doPictTool(1, n, labelParts[n]) != 0) {
    deleteLabelItem(n);
    return;
  }
  // The old background goes only once the new one is there.
  if (const LabelItem* first = QvLabelItem(labelParts[0]); n > 0 && first && first->iteTyp == kItemBackground)
    deleteLabelItem(0);
  it = QvLabelItem(labelParts[labelBack.topItem]);
  Rect whole{0, 0, short(std::min(labelBack.labelHeight / 10, 32767)), short(std::min(labelBack.labelWidth / 10, 32767))};
  QvClampItemRect(&whole);
  it->itRect = whole;
  sendToBack(0);
  selectAllItems(0);
}
