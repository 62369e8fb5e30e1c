// Helpers of the renderer tests: offscreen ports as grayscale bitmaps, and a
// single code or label set up through the item store as the settings window
// would leave it.
#pragma once

#include <cairo.h>

#include <cstring>
#include <string>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "common/Bars.h"
#include "common/Decode.h"
#include "common/Elements.h"
#include "common/Pascal.h"
#include "common/Pictures.h"
#include "common/TestKit.h"
#include "eps/Eps.h"
#include "label/LabelItems.h"
#include "render/Render.h"
#include "toolbox/Drawing.h"

namespace rtest {

// An offscreen port of the given local bounds, made current; white.
struct World {
  GWorldPtr w = nullptr;
  explicit World(const Rect& bounds) {
    NewGWorld(&w, 32, &bounds, nullptr, nullptr, 0);
    SetGWorld(w, nullptr);
  }
  World(short left, short top, short right, short bottom) {
    Rect r;
    SetRect(&r, left, top, right, bottom);
    NewGWorld(&w, 32, &r, nullptr, nullptr, 0);
    SetGWorld(w, nullptr);
  }
  ~World() {
    if (QvCurrentPort() == w) SetGWorld(nullptr, nullptr);
    if (w) DisposeGWorld(w);
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;
};

// A picture of frame's size, recorded in an offscreen port of its own, with
// inner painted black.
inline PicHandle FilledPicture(const Rect& frame, const Rect& inner) {
  World world(frame);
  PicHandle pic = OpenPicture(&frame);
  PaintRect(&inner);
  ClosePicture();
  return pic;
}

inline qvtest::Bitmap toBitmap(GrafPtr port) {
  qvtest::Bitmap b;
  cairo_surface_flush(port->surface);
  b.width = cairo_image_surface_get_width(port->surface);
  b.height = cairo_image_surface_get_height(port->surface);
  const int stride = cairo_image_surface_get_stride(port->surface);
  const uint8_t* data = cairo_image_surface_get_data(port->surface);
  b.px.resize(size_t(b.width) * size_t(b.height));
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) {
      const uint32_t p = *reinterpret_cast<const uint32_t*>(data + size_t(y) * stride + size_t(x) * 4);
      b.px[size_t(y) * b.width + x] = uint8_t((((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3);
    }
  return b;
}

// A picture file (recorded in hundredths of a millimetre) drawn at 50
// micrometres to the pixel, with 20 white pixels around; empty when the file
// cannot be read.
inline qvtest::Bitmap drawPictFile(const std::string& path) {
  PicHandle pic = QvReadPictFile(path.c_str());
  if (!pic) return {};
  const Rect frame = qvtest::PictureDrawing(pic);
  Rect to = {0, 0, short((frame.bottom - frame.top) / 5), short((frame.right - frame.left) / 5)};
  OffsetRect(&to, 20, 20);
  World world(0, 0, short(to.right + 20), short(to.bottom + 20));
  Rect all = world.w->portRect;
  EraseRect(&all);
  DrawPicture(pic, &to);
  KillPicture(pic);
  return toBitmap(world.w);
}

inline size_t darkPixels(const qvtest::Bitmap& b) {
  size_t n = 0;
  for (uint8_t v : b.px) n += v < 128;
  return n;
}

// The single code of the document: settings, texts and angle stored into item 0.
inline void singleCode(int type, int variant, const std::string& data, const std::string& addOn = "",
                       int angle = 0, double siz = 80) {
  labelBack.labelWidth = 0;
  addNewCode();
  getItemData(0);
  code = type;
  variation1 = variant;
  Siz = siz;
  Hei = 15;
  human = 1;
  flushBars = 1;
  non_light = 1;
  line = 0;
  customTeSize = 0;
  transpar_ent = 0;
  cyan22 = magenta22 = yellow22 = black22 = 0;
  cyan2 = magenta2 = yellow2 = 0;
  black2 = 100;
  std::snprintf(chMainCode, sizeof chMainCode, "%s", data.c_str());
  std::snprintf(chMainCode2, sizeof chMainCode2, "%s", data.c_str());
  std::snprintf(chAddCode, sizeof chAddCode, "%s", addOn.c_str());
  std::snprintf(chAddCode2, sizeof chAddCode2, "%s", addOn.c_str());
  len1 = len11 = int(data.size());
  len2 = len22 = int(addOn.size());
  setItemData(0, 4);
  LabelItem* it = QvLabelItem(labelParts[0]);
  it->orientBits = int16_t((it->orientBits & ~(0x1FF << 1)) | ((angle & 0x1FF) << 1));
}

}  // namespace rtest
