// The canvas of the PNG renderer's drawing layer: an RGBA bitmap in memory
// (a Cairo image surface, 8 bits a channel, colour premultiplied by alpha)
// that a drawing context draws into and that is taken as PNG bytes, turned
// by a right angle when asked, with its pixel density recorded (pHYs).
#pragma once

#include "toolbox/CairoLibrary.h"

#include <cstdint>
#include <vector>

#include "drawingcode/LayerString.h"
#include "toolbox/MacTypes.h"

namespace Tyvra {

class AVDC;

// An input stream of picture bytes, implemented by whoever loads a picture.
class AOStream {
 public:
  virtual ~AOStream() = default;
  virtual void Open(int mode) = 0;
  virtual void SetPosition(int64_t position) = 0;
  virtual void Close() = 0;
  virtual int64_t GetLength() = 0;
  // Reads at most *count bytes into buffer; *count becomes the number read.
  virtual void Read(long* count, void* buffer) = 0;
};

// A snapshot of a bitmap's pixels (an image surface owned by the caller).
typedef cairo_surface_t* AVDrawable;

class AVOffscreen {
 public:
  // A size of 0 becomes 1. Throws as Reallocate.
  AVOffscreen(unsigned short width, unsigned short height);
  virtual ~AVOffscreen();
  AVOffscreen(const AVOffscreen&) = delete;
  AVOffscreen& operator=(const AVOffscreen&) = delete;

  // A new bitmap of that size (pixels zero: transparent black); throws
  // kErrOffscreen when it cannot be made, leaving the object empty.
  void Reallocate(unsigned short width, unsigned short height);
  // Releases the bitmap now; the object is then empty.
  void KIllAVOffscreen();
  bool Empty() const { return context_ == nullptr; }

  // A drawing context on the bitmap, handed back with ReleaseDisplayContext.
  AVDC* GetMainDisplayContext();
  static void ReleaseDisplayContext(AVDC* dc);

  short GetWidth() const { return short(width_); }
  short GetHeight() const { return short(height_); }

  // A copy of the pixels, turned by degrees: 90 a quarter turn clockwise
  // (the canvas h wide, w high), 270 anticlockwise, other angles
  // anticlockwise on the same canvas (180 upside down).
  AVDrawable GetDrawableImage(int degrees) const;
  static void ReleaseDrawableImage(AVDrawable image);

  // The PNG of the drawable image at that angle, recording 2 x resolution
  // dots per inch, in a block of the standard heap (the caller frees it);
  // null when nothing could be encoded. name is not read.
  unsigned char* GetPng(const char* name, int degrees, float resolution, long* length) const;
  // The same PNG written to the file at path; nothing is reported on failure.
  void SavePng(const char* path, int degrees, float resolution) const;

  // Replaces the bitmap by the picture of the stream (PNG; the extension of
  // name tells the format); throws kErrOffscreen when there is none.
  void LoadFromImageStream(AOStream& stream, const UtString& name);
  void LoadFromJPEGStream(AOStream& stream);
  static AVDrawable GetCGImageFromImageStream(AOStream& stream, const UtString& name);

  // The pixels of rect as rows of (right - left) x 4 bytes (red, green, blue,
  // alpha, premultiplied), top row first; beyond the bitmap's right and
  // bottom edges 0. Throws kErrGraphic on an emptied object.
  void GetOpenGLTextureFromRectangle(std::vector<unsigned char>& pixels, Rect rect) const;

  // The pixel at (x, y) as 0xAARRGGBB (premultiplied); 0 outside.
  uint32_t PixelAt(int x, int y) const;

 private:
  cairo_t* context_ = nullptr;
  cairo_surface_t* surface_ = nullptr;
  unsigned char* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace Tyvra
