// Reads PNG bytes back with libpng (size, pixel density, pixels) for the
// renderer's tests, and measures dark pixels in bands of the image.
#pragma once

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/Elements.h"
#include "drawingcode/PngRenderer.h"

namespace pngtest {

struct Png {
  bool ok = false;
  int width = 0;
  int height = 0;
  bool hasPhys = false;
  png_uint_32 physX = 0, physY = 0;
  int physUnit = -1;
  std::vector<uint8_t> rgba;  // straight RGBA rows
  uint32_t Pixel(int x, int y) const {
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  }
  // Grey of the pixel over white.
  uint8_t Grey(int x, int y) const {
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    const int a = p[3];
    const int g = (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100;
    return uint8_t((g * a + 255 * (255 - a)) / 255);
  }
  qvtest::Bitmap Gray() const {
    qvtest::Bitmap b;
    b.width = width;
    b.height = height;
    b.px.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) b.px[size_t(y) * size_t(width) + size_t(x)] = Grey(x, y);
    return b;
  }
  // Dots per inch recorded in pHYs (unit metre), rounded.
  int Dpi() const { return hasPhys && physUnit == PNG_RESOLUTION_METER ? int(physX / 39.370078 + 0.5) : 0; }
};

namespace detail {
struct Source {
  const unsigned char* data;
  size_t size;
  size_t at;
};
inline void ReadFn(png_structp png, png_bytep out, png_size_t n) {
  auto* s = static_cast<Source*>(png_get_io_ptr(png));
  if (s->size - s->at < n) png_error(png, "short PNG");
  std::memcpy(out, s->data + s->at, n);
  s->at += n;
}
inline bool ReadRows(png_structp png, png_infop info, Png* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  out->width = int(png_get_image_width(png, info));
  out->height = int(png_get_image_height(png, info));
  png_uint_32 x = 0, y = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &x, &y, &unit)) {
    out->hasPhys = true;
    out->physX = x;
    out->physY = y;
    out->physUnit = unit;
  }
  out->rgba.assign(size_t(out->width) * size_t(out->height) * 4, 0);
  std::vector<png_bytep> rows(size_t(out->height));
  for (int r = 0; r < out->height; ++r) rows[size_t(r)] = &out->rgba[size_t(r) * size_t(out->width) * 4];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}
}  // namespace detail

inline Png ReadPng(const unsigned char* data, size_t size) {
  Png out;
  if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  detail::Source src{data, size, 0};
  png_set_read_fn(png, &src, detail::ReadFn);
  out.ok = detail::ReadRows(png, info, &out);
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

inline Png ReadPng(const std::string& bytes) {
  return ReadPng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The box of pixels darker than 128 within [x0, x1) x [y0, y1); empty
// (right < left) when there is none.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool empty() const { return right < left; }
};
inline Box DarkBox(const Png& p, int x0, int y0, int x1, int y1) {
  Box b;
  for (int y = std::max(0, y0); y < std::min(p.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(p.width, x1); ++x)
      if (p.Grey(x, y) < 128) {
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

// A record on the heap (38 KB) with its defaults; its PNG is freed with it.
struct Record {
  Record() { initBarcodeStruct(b.get()); }
  ~Record() { std::free(b->png); }
  Barcode* operator->() { return b.get(); }
  Barcode* get() { return b.get(); }
  std::unique_ptr<Barcode> b = std::make_unique<Barcode>();
};

inline void SetText(char* field, size_t size, const std::string& text) {
  std::snprintf(field, size, "%s", text.c_str());
}

// What rendering a record gave: whether it drew, the reported size (-1 when
// untouched) and the PNG read back.
struct Made {
  bool drawn = false;
  int width = -1, height = -1;
  Png png;
};

inline Made Render(Record& r) {
  Made m;
  m.drawn = QvRenderBarcode(r.get(), &m.width, &m.height);
  if (m.drawn) m.png = ReadPng(r->png, size_t(r->pngLength));
  return m;
}

}  // namespace pngtest
