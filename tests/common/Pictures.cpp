/*
 * Plays recorded pictures into an offscreen world and copies the pixels out as grey. The file
 * variant works out the pixel size from the picture's own resolution, then goes through the same
 * drawing routine and releases the picture it read.
 */
#include "common/Pictures.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>

namespace qvtest {

Bitmap PictureBitmap(PicHandle pic, int width, int height) {
  Bitmap b;
  Rect to = {0, 0, short(height), short(width)};
  GWorldPtr world = nullptr;
  if (!pic || NewGWorld(&world, 32, &to, nullptr, nullptr, 0) != noErr) return b;
  CGrafPtr kept = nullptr;
  GetGWorld(&kept, nullptr);
  SetGWorld(world, nullptr);
  EraseRect(&to);
  DrawPicture(pic, &to);
  // Cairo may hold back drawing, so it is flushed before the pixel memory is read directly.
  cairo_surface_flush(world->surface);
  b.width = width;
  b.height = height;
  const int stride = cairo_image_surface_get_stride(world->surface);
  const uint8_t* data = cairo_image_surface_get_data(world->surface);
  b.px.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Averages the three colour bytes and ignores the top one: 0xFFFF0000 gives 255 / 3 = 85.
      const uint32_t p = *reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride) + size_t(x) * 4);
      b.px[size_t(y) * size_t(width) + size_t(x)] =
          uint8_t((((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3);
    }
  SetGWorld(kept, nullptr);
  DisposeGWorld(world);
  return b;
}

Rect PictureDrawing(PicHandle pic) {
  Rect source{};
  double hRes = 0, vRes = 0;
  QvPictureSource(pic, &source, &hRes, &vRes);
  return source;
}

Bitmap PictFileBitmap(const std::string& path, double dpi) {
  PicHandle pic = QvReadPictFile(path.c_str());
  if (!pic) return {};
  Rect source{};
  double hRes = 72, vRes = 72;
  QvPictureSource(pic, &source, &hRes, &vRes);
  const auto px = [](int units, double scale) { return int(std::lround(units * scale)); };
  // Units over units per inch, times dpi: 5080 units at 2540 per inch and 400 dpi give 800 pixels.
  const Bitmap b = PictureBitmap(pic, px(source.right - source.left, dpi / hRes), px(source.bottom - source.top, dpi / vRes));
  KillPicture(pic);
  return b;
}

}  // namespace qvtest
