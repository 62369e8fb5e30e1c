// Small helpers for the picture-language tests: worlds, pixel reads, boxes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestKit.h"
#include "toolbox/Drawing.h"

namespace qdtest {

// An offscreen world that is the current port while it lives.
class World {
 public:
  // Making a world switches drawing to it at once, so the last one constructed is current until
  // SetGWorld says otherwise. Worlds in one scope must be destroyed in reverse order, as locals
  // are, because each puts back the port it found.
  explicit World(short width, short height, short depth = 32, short left = 0, short top = 0) {
    Rect r{top, left, short(top + height), short(left + width)};
    EXPECT_EQ(NewGWorld(&world_, depth, &r, nullptr, nullptr, 0), noErr);
    GetGWorld(&saved_, nullptr);
    SetGWorld(world_, nullptr);
  }
  ~World() {
    // The saved port comes back before the disposal, so the current port is not left pointing at a
    // freed world.
    SetGWorld(saved_, nullptr);
    DisposeGWorld(world_);
  }
  GWorldPtr get() const { return world_; }
  void Save(const std::string& name) const {
    EXPECT_TRUE(QvSavePortPNG(world_, (qvtest::OutDir() + "/" + name + ".png").c_str()));
  }

 private:
  GWorldPtr world_ = nullptr;
  CGrafPtr saved_ = nullptr;
};

// 0x00RRGGBB of a pixel at local point (h, v) of a port.
inline uint32_t Pixel(GrafPtr port, int h, int v) {
  // Cairo may hold drawing back; the flush brings it into the memory read below.
  cairo_surface_flush(port->surface);
  const uint8_t* data = cairo_image_surface_get_data(port->surface);
  int stride = cairo_image_surface_get_stride(port->surface);
  // There is no range check: (h, v) must lie inside portRect, whose top left corner is pixel 0 of
  // the surface.
  int x = h - port->portRect.left, y = v - port->portRect.top;
  return reinterpret_cast<const uint32_t*>(data + long(y) * stride)[x] & 0xFFFFFF;
}

// Row by row from the top left, so two ports of the same size can be compared with ==.
inline std::vector<uint32_t> Pixels(GrafPtr port) {
  std::vector<uint32_t> out;
  for (int v = port->portRect.top; v < port->portRect.bottom; ++v)
    for (int h = port->portRect.left; h < port->portRect.right; ++h) out.push_back(Pixel(port, h, v));
  return out;
}

// Bounding box and count of the pixels that are not white.
struct Ink {
  Rect box{0, 0, 0, 0};
  int count = 0;
};

inline Ink InkOf(GrafPtr port, const Rect& within) {
  Ink ink;
  bool any = false;
  for (int v = within.top; v < within.bottom; ++v)
    for (int h = within.left; h < within.right; ++h) {
      if (Pixel(port, h, v) == 0xFFFFFF) continue;
      ++ink.count;
      if (!any) {
        // The first inked pixel seeds the box; starting from zeros, the minimums would hold top
        // and left at 0. One pixel at h 3, v 5 gives (3,5)-(4,6).
        ink.box = Rect{short(v), short(h), short(v + 1), short(h + 1)};
        any = true;
      }
      ink.box.top = std::min<short>(ink.box.top, short(v));
      ink.box.left = std::min<short>(ink.box.left, short(h));
      ink.box.bottom = std::max<short>(ink.box.bottom, short(v + 1));
      ink.box.right = std::max<short>(ink.box.right, short(h + 1));
    }
  return ink;
}

inline Ink InkOf(GrafPtr port) { return InkOf(port, port->portRect); }

inline std::string Str(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

}  // namespace qdtest
