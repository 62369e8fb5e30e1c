/*
 * Turns a Cairo image surface into PNG bytes in memory. QvEncodePng converts the pixels into its
 * own RGBA buffer with one pointer per row, then WritePngRows drives libpng, which passes its
 * output piece by piece to WriteToSink for the caller's vector. Buffer, row pointers and sink
 * belong to QvEncodePng, so they outlast every libpng call and are freed normally even after an
 * error jump.
 */
#include "toolbox/PngEncoder.h"

#include <cmath>
#include <csetjmp>
#include <cstdint>

#include "toolbox/CairoLibrary.h"
#include "toolbox/PngLibrary.h"

namespace {

struct PngSink {
  std::vector<unsigned char>* out;
};

// Appends, so bytes already in the vector stay in front of the PNG.
void WriteToSink(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(QvPng().png_get_io_ptr(png));
  sink->out->insert(sink->out->end(), data, data + length);
}

// Has nothing to do, but must exist: given a null flush function, libpng would use its own, which
// takes the io pointer for a FILE.
void FlushSink(png_structp) {}

// Kept apart from C++ objects with destructors: libpng reports errors by
// jumping back here.
bool WritePngRows(png_structp png, png_infop info, png_bytep* rows, int width, int height, png_uint_32 perMetre) {
  // png_jmpbuf(png), through the loaded library.
  if (setjmp(*QvPng().png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) return false;
  QvPng().png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                       PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  QvPng().png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
  // Writes the header chunks, so IHDR and pHYs must be set before it.
  QvPng().png_write_info(png, info);
  QvPng().png_write_image(png, rows);
  QvPng().png_write_end(png, info);
  return true;
}

}  // namespace

bool QvEncodePng(cairo_surface_t* image, double dpi, std::vector<unsigned char>* out) {
  if (!image) return false;
  const cairo_format_t format = QvCairo().cairo_image_surface_get_format(image);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
  const bool opaque = format == CAIRO_FORMAT_RGB24;
  // Drawing still pending in Cairo must reach the pixel memory before it is read.
  QvCairo().cairo_surface_flush(image);
  const int w = QvCairo().cairo_image_surface_get_width(image), h = QvCairo().cairo_image_surface_get_height(image);
  const unsigned char* data = QvCairo().cairo_image_surface_get_data(image);
  const int stride = QvCairo().cairo_image_surface_get_stride(image);
  if (!data || w <= 0 || h <= 0) return false;
  // Straight (not premultiplied) RGBA rows.
  std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4);
  std::vector<png_bytep> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    // The stride may be larger than 4 * w, so each source row is found through it; the RGBA rows
    // are packed.
    const auto* src = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
    unsigned char* dst = rgba.data() + size_t(y) * size_t(w) * 4;
    rows[size_t(y)] = dst;
    for (int x = 0; x < w; ++x) {
      const uint32_t p = src[x];
      // RGB24 leaves the top byte undefined, hence the fixed 255.
      const unsigned a = opaque ? 255 : p >> 24;
      unsigned c[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
      // Undoes the premultiplication, rounding to nearest: v = 64 at a = 128 gives (16320 + 64) /
      // 128 = 128. Alpha 0 is kept apart because it would divide by zero.
      for (unsigned& v : c) v = a == 0 ? 0 : a == 255 ? v : (v * 255 + a / 2) / a;
      dst[4 * x] = static_cast<unsigned char>(c[0]);
      dst[4 * x + 1] = static_cast<unsigned char>(c[1]);
      dst[4 * x + 2] = static_cast<unsigned char>(c[2]);
      dst[4 * x + 3] = static_cast<unsigned char>(a);
    }
  }
  png_structp png = QvPng().png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = QvPng().png_create_info_struct(png);
  if (!info) {
    QvPng().png_destroy_write_struct(&png, nullptr);
    return false;
  }
  PngSink sink{out};
  QvPng().png_set_write_fn(png, &sink, WriteToSink, FlushSink);
  // pHYs counts whole pixels per metre: 72 dpi gives 2834.6, stored as 2835.
  const png_uint_32 perMetre = png_uint_32(std::lround(dpi * 39.370078));
  const bool ok = WritePngRows(png, info, rows.data(), w, h, perMetre);
  QvPng().png_destroy_write_struct(&png, &info);
  return ok;
}
