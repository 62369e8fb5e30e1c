// Pictures of what a user would see: the visible windows back to front, the
// menu bar strip and the open menus, composed in global coordinates.
#pragma once

#include <string>
#include <vector>

#include "common/TestKit.h"
#include "toolbox/Menus.h"
#include "toolbox/Drawing.h"
#include "toolbox/Windows.h"

namespace qvtest {

inline void CopyPortTo(GrafPtr src, GrafPtr dst, const Rect& global, const Rect& area) {
  if (!src) return;
  Rect to = global;
  OffsetRect(&to, short(-area.left), short(-area.top));
  CopyBits(src, dst, &src->portRect, &to, srcCopy, nullptr);
}

// Writes the area (global coordinates) of the screen as <OutDir>/<name>.png,
// each pixel scale x scale pixels large.
inline bool SaveScreen(const std::string& name, const Rect& area, int scale = 1) {
  GWorldPtr world = nullptr;
  Rect bounds{0, 0, short(area.bottom - area.top), short(area.right - area.left)};
  if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != 0 || !world) return false;
  GrafPtr old;
  GetPort(&old);
  SetPort(world);
  RGBColor desk{0x7777, 0x8888, 0x9999};
  RGBForeColor(&desk);
  PaintRect(&bounds);
  std::vector<WindowPtr> order;
  for (WindowPtr w = GetNextWindow(nullptr); w; w = GetNextWindow(w)) order.insert(order.begin(), w);
  for (WindowPtr w : order) {
    if (!IsWindowVisible(w)) continue;
    // The frame: a grey title bar over the content (the window manager's job on a display).
    Rect s = QvStructureRect(w);
    OffsetRect(&s, short(-area.left), short(-area.top));
    RGBColor frame{0xBBBB, 0xBBBB, 0xBBBB};
    RGBForeColor(&frame);
    PaintRect(&s);
    CopyPortTo(GetWindowPort(w), world, QvContentRect(w), area);
  }
  if (QvMenuBarPort()) CopyPortTo(QvMenuBarPort(), world, QvMenuBarRect(), area);
  for (int i = 0; i < QvOpenMenuCount(); ++i) CopyPortTo(QvOpenMenuPort(i), world, QvOpenMenuFrame(i), area);
  SetPort(old);
  const std::string path = OutDir() + "/" + name + ".png";
  bool ok;
  if (scale > 1) {
    GWorldPtr big = nullptr;
    Rect large{0, 0, short(bounds.bottom * scale), short(bounds.right * scale)};
    ok = NewGWorld(&big, 32, &large, nullptr, nullptr, 0) == 0 && big;
    if (ok) {
      CopyBits(world, big, &bounds, &large, srcCopy, nullptr);
      ok = QvSavePortPNG(big, path.c_str());
      DisposeGWorld(big);
    }
  } else {
    ok = QvSavePortPNG(world, path.c_str());
  }
  DisposeGWorld(world);
  return ok;
}

}  // namespace qvtest
