/*
 * Owns a pixel block with a Cairo surface laid over it and a context drawing into that surface;
 * the three are made together in Reallocate and dropped together in KIllAVOffscreen. Drawing goes
 * through the context in y-up coordinates, while everything that reads pixels goes to the surface
 * rows directly, top row first, after a flush. Output takes a separate snapshot, turned if asked,
 * encodes it to PNG and releases it. Input runs the other way: a stream is read whole, decoded to
 * an image, and painted into a freshly allocated bitmap.
 */
#include "drawingcode/OffscreenBitmap.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "drawingcode/DrawingContext.h"
#include "drawingcode/LayerErrors.h"
#include "toolbox/PngEncoder.h"

namespace Tyvra {

namespace {

constexpr const char* kSource = "drawingcode/AVOffscreenMac";

// The stride is in bytes, so it is added to the byte pointer before the cast to pixels. Widening
// to size_t keeps y times stride from overflowing an int on large images.
uint32_t* Row(cairo_surface_t* s, int y) {
  return reinterpret_cast<uint32_t*>(QvCairo().cairo_image_surface_get_data(s) + size_t(y) * size_t(QvCairo().cairo_image_surface_get_stride(s)));
}

// Cairo reports failure through an error surface, not a null pointer. Turning that into null lets
// the callers test the result simply; a surface that is returned belongs to the caller and starts
// transparent.
cairo_surface_t* NewImage(int width, int height) {
  cairo_surface_t* s = QvCairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (QvCairo().cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    QvCairo().cairo_surface_destroy(s);
    return nullptr;
  }
  return s;
}

// The image turned by a right angle, pixel for pixel: 90 clockwise, 270
// anticlockwise, 180 upside down.
cairo_surface_t* TurnedExactly(cairo_surface_t* in, int degrees) {
  const int w = QvCairo().cairo_image_surface_get_width(in), h = QvCairo().cairo_image_surface_get_height(in);
  const bool quarter = degrees != 180;
  // A quarter turn swaps the sides. The loops run over the target and look up the source, so each
  // target pixel is written exactly once. With a 3 x 2 source turned by 90, the target is 2 x 3
  // and its pixel (0, 0) comes from source (0, 1), the bottom left corner.
  cairo_surface_t* out = NewImage(quarter ? h : w, quarter ? w : h);
  if (!out) return nullptr;
  QvCairo().cairo_surface_flush(in);
  const int ow = QvCairo().cairo_image_surface_get_width(out), oh = QvCairo().cairo_image_surface_get_height(out);
  for (int y = 0; y < oh; ++y) {
    uint32_t* dst = Row(out, y);
    for (int x = 0; x < ow; ++x) {
      int sx, sy;
      if (degrees == 90) {
        sx = y;
        sy = h - 1 - x;
      } else if (degrees == 270) {
        sx = w - 1 - y;
        sy = x;
      } else {
        sx = w - 1 - x;
        sy = h - 1 - y;
      }
      dst[x] = Row(in, sy)[sx];
    }
  }
  QvCairo().cairo_surface_mark_dirty(out);
  return out;
}

// Any other angle: turned anticlockwise about the centre on a canvas of the
// same size; what leaves the canvas is lost.
cairo_surface_t* TurnedFreely(cairo_surface_t* in, int degrees) {
  const int w = QvCairo().cairo_image_surface_get_width(in), h = QvCairo().cairo_image_surface_get_height(in);
  cairo_surface_t* out = NewImage(w, h);
  if (!out) return nullptr;
  cairo_t* cr = QvCairo().cairo_create(out);
  // Cairo applies the last transformation first: the centre moves to the origin, the picture
  // turns, then it moves back. A positive Cairo angle turns clockwise on a y-down surface, hence
  // the minus sign below.
  QvCairo().cairo_translate(cr, w / 2, h / 2);
  QvCairo().cairo_rotate(cr, -radians(float(degrees)));
  QvCairo().cairo_translate(cr, -(w / 2), -(h / 2));
  QvCairo().cairo_set_source_surface(cr, in, 0, 0);
  QvCairo().cairo_paint(cr);
  QvCairo().cairo_destroy(cr);
  return out;
}

}  // namespace

// Zero is raised to 1 because Reallocate refuses a bitmap without bytes and would throw.
AVOffscreen::AVOffscreen(unsigned short width, unsigned short height) {
  Reallocate(width ? width : 1, height ? height : 1);
}

AVOffscreen::~AVOffscreen() { KIllAVOffscreen(); }

// The order matters: the context uses the surface, and the surface uses pixels_ without owning it,
// so the block is freed last. Clearing the pointers makes a repeated call harmless, which
// Reallocate and the destructor rely on.
void AVOffscreen::KIllAVOffscreen() {
  if (context_) QvCairo().cairo_destroy(context_);
  if (surface_) QvCairo().cairo_surface_destroy(surface_);
  std::free(pixels_);
  context_ = nullptr;
  surface_ = nullptr;
  pixels_ = nullptr;
  width_ = height_ = 0;
}

void AVOffscreen::Reallocate(unsigned short width, unsigned short height) {
  KIllAVOffscreen();
  // Computed in 64 bits because two 16-bit sides can exceed 32 bits. A 23170 x 23170 bitmap takes
  // 2147395600 bytes and passes; 23171 x 23171 takes 2147580964 and is refused.
  const int64_t bytes = int64_t(width) * int64_t(height) * 4;
  // The byte count is a signed 32-bit number; Cairo takes at most 32767 pixels a side.
  if (bytes > 0 && bytes <= std::numeric_limits<int32_t>::max() &&
      QvCairo().cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width) == int(width) * 4) {
    pixels_ = static_cast<unsigned char*>(std::calloc(size_t(bytes), 1));
    if (pixels_) {
      surface_ = QvCairo().cairo_image_surface_create_for_data(pixels_, CAIRO_FORMAT_ARGB32, width, height, int(width) * 4);
      if (QvCairo().cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS) {
        context_ = QvCairo().cairo_create(surface_);
        if (QvCairo().cairo_status(context_) != CAIRO_STATUS_SUCCESS) {
          QvCairo().cairo_destroy(context_);
          context_ = nullptr;
        }
      }
    }
  }
  // Every failed step above ends here with context_ null, so one release covers whatever was
  // already made before the throw.
  if (!context_) {
    KIllAVOffscreen();
    throw UtException(kErrOffscreen, "Could Not Create Offscreen Bitmap, unknown reason", kSource, __LINE__, 0);
  }
  width_ = width;
  height_ = height;
  // The bitmap's own coordinates: origin at the bottom left, y up.
  QvCairo().cairo_translate(context_, 0, height_);
  // Together with the translation this maps y to height - y: in a bitmap 100 high, y = 30 lands on
  // surface row 70.
  QvCairo().cairo_scale(context_, 1, -1);
}

AVDC* AVOffscreen::GetMainDisplayContext() { return new AVDC(&context_); }

void AVOffscreen::ReleaseDisplayContext(AVDC* dc) { delete dc; }

AVDrawable AVOffscreen::GetDrawableImage(int degrees) const {
  if (!surface_) return nullptr;
  if (degrees == 90 || degrees == 270 || degrees == 180) return TurnedExactly(surface_, degrees);
  if (degrees != 0) return TurnedFreely(surface_, degrees);
  cairo_surface_t* copy = NewImage(width_, height_);
  if (!copy) return nullptr;
  QvCairo().cairo_surface_flush(surface_);
  QvCairo().cairo_surface_flush(copy);
  // Copied row by row because the copy has its own stride, chosen by Cairo, which need not equal
  // that of surface_.
  for (int y = 0; y < height_; ++y) std::memcpy(Row(copy, y), Row(surface_, y), size_t(width_) * 4);
  QvCairo().cairo_surface_mark_dirty(copy);
  return copy;
}

void AVOffscreen::ReleaseDrawableImage(AVDrawable image) {
  if (image) QvCairo().cairo_surface_destroy(image);
}

// Success is told by the pointer, not by *length: the length stays untouched when the snapshot or
// the encoding fails, and is already set when malloc fails.
unsigned char* AVOffscreen::GetPng(const char*, int degrees, float resolution, long* length) const {
  AVDrawable image = GetDrawableImage(degrees);
  if (!image) return nullptr;
  std::vector<unsigned char> bytes;
  const bool ok = QvEncodePng(image, 2.0 * resolution, &bytes);
  ReleaseDrawableImage(image);
  if (!ok) return nullptr;
  *length = long(bytes.size());
  if (bytes.empty()) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(bytes.size()));
  if (block) std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

void AVOffscreen::SavePng(const char* path, int degrees, float resolution) const {
  AVDrawable image = GetDrawableImage(degrees);
  if (!image) return;
  std::vector<unsigned char> bytes;
  const bool ok = QvEncodePng(image, 2.0 * resolution, &bytes);
  ReleaseDrawableImage(image);
  if (!ok) return;
  // Opened only after encoding has succeeded, so a failed encoding leaves an existing file at path
  // as it was.
  if (FILE* f = std::fopen(path, "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

namespace {

struct StreamBytes {
  const std::vector<unsigned char>* bytes;
  size_t at;
};

// Cairo's read callback must deliver the full length or fail. With 5 bytes left and 8 asked for,
// it returns an error and does not advance; at therefore never passes the end and the subtraction
// cannot wrap.
cairo_status_t ReadStreamBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* s = static_cast<StreamBytes*>(closure);
  if (s->bytes->size() - s->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, s->bytes->data() + s->at, length);
  s->at += length;
  return CAIRO_STATUS_SUCCESS;
}

// Compares what follows the last dot, ignoring case: "a.b.PNG" matches "png", a name without a dot
// matches nothing.
bool HasExtension(const UtString& name, const char* extension) {
  const std::string n = name.ToStdString();
  const size_t dot = n.rfind('.');
  return dot != std::string::npos && strcasecmp(n.c_str() + dot + 1, extension) == 0;
}

}  // namespace

// The stream is opened, read and closed before the name is checked, so it is consumed even when
// the format is refused. The caller owns the image returned.
AVDrawable AVOffscreen::GetCGImageFromImageStream(AOStream& stream, const UtString& name) {
  stream.Open(0);
  const int64_t length = stream.GetLength();
  std::vector<unsigned char> bytes;
  if (length > 0 && length <= std::numeric_limits<int32_t>::max()) {
    bytes.resize(size_t(length));
    stream.SetPosition(0);
    long count = long(length);
    stream.Read(&count, bytes.data());
    // Keeps only what Read reports: of 1000 bytes asked for, a count of 600 keeps 600, while -1 or
    // 1200 empties the buffer and leads to a null result.
    bytes.resize(count > 0 && count <= long(length) ? size_t(count) : 0);
  }
  stream.Close();
  // Only PNG pictures are decoded.
  if (bytes.empty() || !HasExtension(name, "png")) return nullptr;
  StreamBytes source{&bytes, 0};
  cairo_surface_t* image = QvCairo().cairo_image_surface_create_from_png_stream(ReadStreamBytes, &source);
  if (QvCairo().cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    QvCairo().cairo_surface_destroy(image);
    return nullptr;
  }
  return image;
}

// Decoding and the size check come before Reallocate, so a bad picture leaves the present bitmap
// intact. A failure inside Reallocate leaves the object empty.
void AVOffscreen::LoadFromImageStream(AOStream& stream, const UtString& name) {
  AVDrawable image = GetCGImageFromImageStream(stream, name);
  if (!image)
    throw UtException(kErrOffscreen, "Failed to load image file into offscreen bitmap.", kSource, __LINE__, 0);
  const int w = QvCairo().cairo_image_surface_get_width(image), h = QvCairo().cairo_image_surface_get_height(image);
  // Checked before the casts to unsigned short below, where 65536 would become 0.
  if (w > 0xFFFF || h > 0xFFFF) {
    ReleaseDrawableImage(image);
    throw UtException(kErrOffscreen, "Failed to load image file into offscreen bitmap.", kSource, __LINE__, 0);
  }
  try {
    Reallocate(static_cast<unsigned short>(w), static_cast<unsigned short>(h));
  } catch (...) {
    ReleaseDrawableImage(image);
    throw;
  }
  // Drawn upright: in the turned coordinates the picture's top row is the top.
  QvCairo().cairo_save(context_);
  // Drops the y-up transformation for this one paint, which would otherwise flip the picture; the
  // restore brings it back for later drawing.
  QvCairo().cairo_identity_matrix(context_);
  QvCairo().cairo_set_source_surface(context_, image, 0, 0);
  QvCairo().cairo_paint(context_);
  QvCairo().cairo_restore(context_);
  ReleaseDrawableImage(image);
}

void AVOffscreen::LoadFromJPEGStream(AOStream& stream) { LoadFromImageStream(stream, UtString("a.jpg")); }

void AVOffscreen::GetOpenGLTextureFromRectangle(std::vector<unsigned char>& pixels, Rect rect) const {
  const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
  const size_t need = rw > 0 && rh > 0 ? size_t(rw) * size_t(rh) * 4 : 0;
  // The buffer only grows, so a larger one keeps its size and is zeroed in full below.
  if (pixels.size() < need) pixels.resize(need);
  if (!surface_) throw UtException(kErrGraphic, "Could not load graphic", kSource, __LINE__, 0);
  std::fill(pixels.begin(), pixels.end(), 0);
  const int firstRow = std::min<int>(std::max<int>(rect.top, 0), height_),
            endRow = std::min<int>(rect.bottom, height_);
  // Clipped to the bitmap, while the target offset still counts from rect.left. With left = -2 and
  // right = 4, column 0 is written at byte 8 of its row and the two pixels before it stay 0.
  const int firstCol = std::min<int>(std::max<int>(rect.left, 0), width_), endCol = std::min<int>(rect.right, width_);
  if (endCol - firstCol <= 0) return;
  QvCairo().cairo_surface_flush(surface_);
  for (int r = firstRow; r < endRow; ++r) {
    unsigned char* dst = pixels.data() + (size_t(r - rect.top) * size_t(rw) + size_t(firstCol - rect.left)) * 4;
    const uint32_t* src = Row(surface_, r) + firstCol;
    for (int c = 0; c < endCol - firstCol; ++c) {
      const uint32_t p = src[c];
      // Shifts take the channels from the pixel's value, so the result does not depend on byte
      // order: 0x80402010 becomes the bytes 40 20 10 80.
      dst[4 * c] = static_cast<unsigned char>(p >> 16);
      dst[4 * c + 1] = static_cast<unsigned char>(p >> 8);
      dst[4 * c + 2] = static_cast<unsigned char>(p);
      dst[4 * c + 3] = static_cast<unsigned char>(p >> 24);
    }
  }
}

// Here y counts rows from the top, unlike the context's y-up coordinates. The flush makes pending
// drawing visible before the direct read.
uint32_t AVOffscreen::PixelAt(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  QvCairo().cairo_surface_flush(surface_);
  return Row(surface_, y)[x];
}

}  // namespace Tyvra
