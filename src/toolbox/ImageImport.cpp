// Picture files through GdkPixbuf and librsvg, and their drawing into a port.
#include "toolbox/ImageImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "toolbox/CairoLibrary.h"
#include "toolbox/Drawing.h"
#include "toolbox/Files.h"
#include "toolbox/GdkPixbufLibrary.h"
#include "toolbox/RsvgLibrary.h"
#include "toolbox/TiffLibrary.h"

namespace {

// The most pixels a DOS EPS preview may have (4 bytes each while read).
constexpr uint64_t kPreviewPixelLimit = 32u << 20;

// The top byte is widened before its shift, since as an int a value of 0x80 or more would run into
// the sign bit. Bytes 1E 00 00 00 give 30.
uint32_t littleEndian32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// A TIFF held in memory, read through libtiff's client calls.
struct TiffBytes {
  // Borrowed, not owned: tiffClose deletes this struct but leaves the bytes to whoever opened
  // them.
  const uint8_t* data;
  uint64_t size, at = 0;
};
tmsize_t tiffRead(thandle_t h, void* into, tmsize_t n) {
  auto* t = static_cast<TiffBytes*>(h);
  if (n < 0 || t->at >= t->size) return 0;
  // A read near the end is cut short: with size 100 and at 90, asking for 20 copies 10 and leaves
  // at on 100, where the next read returns 0.
  const uint64_t count = std::min<uint64_t>(uint64_t(n), t->size - t->at);
  std::memcpy(into, t->data + t->at, size_t(count));
  t->at += count;
  return tmsize_t(count);
}
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t tiffSeek(thandle_t h, toff_t offset, int whence) {
  auto* t = static_cast<TiffBytes*>(h);
  const uint64_t base = whence == SEEK_CUR ? t->at : whence == SEEK_END ? t->size : 0;
  // Offsets are unsigned, so a sum past 64 bits is refused and the position stays. A position
  // beyond the end is accepted; tiffRead then returns 0 there.
  if (offset > UINT64_MAX - base) return toff_t(-1);
  t->at = base + offset;
  return t->at;
}
int tiffClose(thandle_t h) {
  delete static_cast<TiffBytes*>(h);
  return 0;
}
toff_t tiffSize(thandle_t h) { return static_cast<TiffBytes*>(h)->size; }
// Returning 0 says the bytes cannot be mapped, which sends libtiff through tiffRead instead.
int tiffMap(thandle_t, void**, toff_t*) { return 0; }
void tiffUnmap(thandle_t, void*, toff_t) {}

// The TIFF preview of a DOS EPS file: -1 when the file is no DOS EPS (other
// decoders may read it), 0 when it has no readable preview, 1 with its size
// (and, unless sizeOnly, its pixels in *out).
int dosEpsPreview(const char* path, bool sizeOnly, int* width, int* height, QvImage* out) {
  std::FILE* f = QvOpenRegularForReading(path);
  if (!f) return -1;
  uint8_t head[kQvDosEpsHeaderSize];
  const size_t got = std::fread(head, 1, sizeof head, f);
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  QvDosEpsSections s;
  // A file shorter than the header is passed on with the count really read, and a failed ftell as
  // size 0; QvReadDosEpsHeader sorts out both.
  const QvDosEpsKind kind = QvReadDosEpsHeader(head, got, size < 0 ? 0 : uint64_t(size), &s);
  std::vector<uint8_t> bytes;
  if (kind == kQvDosEps && s.tiffLength > 0) {
    // The header check has already placed the section within the file, so a forged length cannot
    // ask for more memory than the file has bytes.
    bytes.resize(s.tiffLength);
    if (std::fseek(f, long(s.tiffStart), SEEK_SET) != 0 || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
      bytes.clear();
  }
  std::fclose(f);
  if (kind == kQvNotDosEps) return -1;
  if (bytes.empty()) return 0;
  const QvTiffSilence quiet;  // a preview that cannot be read shows as none
  TIFF* t = QvOpenTiffBytes(bytes.data(), bytes.size());
  if (!t) return 0;
  // A missing tag leaves its 0 in place, which the size check below rejects.
  uint32_t w = 0, h = 0;
  QvTiff().TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  QvTiff().TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  // The sides alone are not enough: 8192 x 4096 is exactly the pixel limit and passes, 8192 x 4097
  // does not. Multiplying as 64 bits keeps the product from wrapping.
  bool ok = w > 0 && h > 0 && w <= uint32_t(kQvImageSideLimit) && h <= uint32_t(kQvImageSideLimit) &&
            uint64_t(w) * h <= kPreviewPixelLimit;
  if (ok && !sizeOnly) {
    std::vector<uint32_t> raster(size_t(w) * h);
    ok = QvTiff().TIFFReadRGBAImageOriented(t, w, h, raster.data(), ORIENTATION_TOPLEFT, 0) != 0;
    if (ok) {
      out->width = int(w), out->height = int(h);
      out->pixels.resize(raster.size());
      for (size_t i = 0; i < raster.size(); ++i) {
        // libtiff packs red in the lowest byte, so the channels are taken apart and put back in
        // QvImage's order, with red above green above blue.
        const uint32_t p = raster[i], a = TIFFGetA(p);
        auto over = [a](unsigned c) { return (c * a + 255 * (255 - a) + 127) / 255; };
        out->pixels[i] = over(TIFFGetR(p)) << 16 | over(TIFFGetG(p)) << 8 | over(TIFFGetB(p));
      }
    }
  }
  // Ends in tiffClose, which frees the TiffBytes; the vector bytes has to live until here.
  QvTiff().TIFFClose(t);
  *width = int(w), *height = int(h);
  return ok ? 1 : 0;
}

// The pixels scaled to width x height, nearest pixel (as CopyBits scales).
QvImage scaled(const QvImage& image, int width, int height) {
  QvImage to;
  to.width = width, to.height = height;
  to.pixels.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    // The source row depends on y alone, so it is looked up once for the whole target row.
    const size_t sy = size_t(QvNearestSourcePixel(y, image.height, height));
    for (int x = 0; x < width; ++x)
      to.pixels[size_t(y) * size_t(width) + size_t(x)] =
          image.pixels[sy * size_t(image.width) + size_t(QvNearestSourcePixel(x, image.width, width))];
  }
  return to;
}

// Pixels a copy into a port takes at a time, so that a recorded picture
// keeps every pixel map within what PICT holds.
constexpr int kTile = 512;

// An SVG by its first bytes: an XML declaration or an <svg element.
bool sniffSvg(const char* path) {
  std::FILE* f = QvOpenRegularForReading(path);
  if (!f) return false;
  char head[1024] = {};
  // One byte is held back for the terminating zero that strstr needs.
  const size_t n = std::fread(head, 1, sizeof head - 1, f);
  std::fclose(f);
  head[n] = 0;
  // A zero byte inside the file would end the search early, so those read become spaces.
  for (size_t i = 0; i < n; ++i)
    if (head[i] == 0) head[i] = ' ';
  return std::strstr(head, "<svg") != nullptr || std::strstr(head, "<?xml") != nullptr;
}

// Null covers both a missing library and a file librsvg rejects; the error's text is dropped. The
// caller releases the handle with g_object_unref.
RsvgHandle* openSvg(const char* path) {
  if (!QvRsvgAvailable()) return nullptr;
  GError* error = nullptr;
  RsvgHandle* handle = QvRsvg().rsvg_handle_new_from_file(path, &error);
  if (error) QvGdkPixbuf().g_error_free(error);
  // At 72 dpi a pixel is a point: a width of 1in comes out as 72.
  if (handle) QvRsvg().rsvg_handle_set_dpi(handle, 72.0);
  return handle;
}

// An SVG's own size in points; 100 x 100 when it gives none.
void svgSize(RsvgHandle* handle, double* w, double* h) {
  *w = *h = 100;
  double iw = 0, ih = 0;
  if (QvRsvg().rsvg_handle_get_intrinsic_size_in_pixels(handle, &iw, &ih) && iw > 0 && ih > 0) {
    *w = iw, *h = ih;
    return;
  }
  // With no usable width and height the viewBox decides: "0 0 24 16" gives 24 x 16. An empty
  // viewBox leaves the 100 x 100 set at the start.
  gboolean hasViewBox = FALSE;
  RsvgRectangle viewBox{};
  QvRsvg().rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
  if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) *w = viewBox.width, *h = viewBox.height;
}

bool readSvg(const char* path, int width, int height, QvImage* out) {
  RsvgHandle* handle = openSvg(path);
  if (!handle) return false;
  double nw, nh;
  svgSize(handle, &nw, &nh);
  cairo_surface_t* surface = QvCairo().cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  // cairo reports a failed creation through the surface's status rather than a null pointer, so
  // the status is tested before drawing, and the surface is destroyed in either case.
  bool ok = QvCairo().cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  if (ok) {
    cairo_t* cr = QvCairo().cairo_create(surface);
    // The white ground goes down first, so that transparent parts of the drawing show white.
    QvCairo().cairo_set_source_rgb(cr, 1, 1, 1);
    QvCairo().cairo_paint(cr);
    // The document is rendered into a viewport of its own size, and the scale stretches that onto
    // the surface, each axis by itself: 200 x 100 into 100 x 100 scales by 0.5 and 1.
    QvCairo().cairo_scale(cr, width / nw, height / nh);
    const RsvgRectangle viewport{0, 0, nw, nh};
    GError* error = nullptr;
    ok = QvRsvg().rsvg_handle_render_document(handle, cr, &viewport, &error);
    if (error) QvGdkPixbuf().g_error_free(error);
    QvCairo().cairo_destroy(cr);
    // cairo asks for a flush before the surface's memory is read directly.
    QvCairo().cairo_surface_flush(surface);
  }
  if (ok) {
    out->width = width, out->height = height;
    out->pixels.resize(size_t(width) * size_t(height));
    const unsigned char* data = QvCairo().cairo_image_surface_get_data(surface);
    const int stride = QvCairo().cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        uint32_t v;
        // An RGB24 pixel is a 32-bit word in the machine's byte order whose top byte is unused,
        // hence the copy as one word and the mask. Rows are found by stride, which need not equal
        // width * 4.
        std::memcpy(&v, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
        out->pixels[size_t(y) * size_t(width) + size_t(x)] = v & 0xFFFFFF;
      }
  }
  QvCairo().cairo_surface_destroy(surface);
  QvGdkPixbuf().g_object_unref(handle);
  return ok;
}

bool readBitmap(const char* path, int width, int height, QvImage* out) {
  if (!QvGdkPixbufAvailable()) return false;
  GError* error = nullptr;
  // FALSE gives up the aspect ratio, so that the result fills width x height exactly.
  GdkPixbuf* pixbuf = QvGdkPixbuf().gdk_pixbuf_new_from_file_at_scale(path, width, height, FALSE, &error);
  if (error) QvGdkPixbuf().g_error_free(error);
  if (!pixbuf) return false;
  const int w = QvGdkPixbuf().gdk_pixbuf_get_width(pixbuf), h = QvGdkPixbuf().gdk_pixbuf_get_height(pixbuf);
  const int channels = QvGdkPixbuf().gdk_pixbuf_get_n_channels(pixbuf), stride = QvGdkPixbuf().gdk_pixbuf_get_rowstride(pixbuf);
  const bool alpha = QvGdkPixbuf().gdk_pixbuf_get_has_alpha(pixbuf);
  // The loop below reads 8-bit RGB with alpha, if present, as the fourth byte. A pixbuf of another
  // layout or size counts as unreadable, yet still reaches the unref.
  const bool usable = QvGdkPixbuf().gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB &&
                      QvGdkPixbuf().gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 && channels >= (alpha ? 4 : 3) && w == width &&
                      h == height;
  if (usable) {
    const guchar* data = QvGdkPixbuf().gdk_pixbuf_read_pixels(pixbuf);
    out->width = w, out->height = h;
    out->pixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const guchar* p = data + size_t(y) * size_t(stride) + size_t(x) * size_t(channels);
        const unsigned a = alpha ? p[3] : 255;
        // Lays the channel on white, with 127 added to round to nearest: c = 100 at a = 51 gives
        // (5100 + 52020 + 127) / 255 = 224, and a = 255 gives c back.
        auto over = [a](unsigned c) { return (c * a + 255 * (255 - a) + 127) / 255; };
        out->pixels[size_t(y) * size_t(w) + size_t(x)] = over(p[0]) << 16 | over(p[1]) << 8 | over(p[2]);
      }
  }
  QvGdkPixbuf().g_object_unref(pixbuf);
  return usable;
}

}  // namespace

void QvCopyImageToPort(const QvImage& image, int left, int top, RgnHandle mask) {
  // The rectangle has the image's own size, so the scaled copy maps pixel to pixel.
  Rect to;
  SetRect(&to, short(left), short(top), short(left + image.width), short(top + image.height));
  QvCopyImageScaled(image, to, mask);
}

void QvCopyImageScaled(const QvImage& image, const Rect& to, RgnHandle mask) {
  GrafPtr port = nullptr;
  GetPort(&port);
  if (!port || image.width < 1 || image.height < 1) return;
  const BitMap* destination = GetPortBitMapForCopyBits(port);
  BitMap source;
  // The const_cast only satisfies baseAddr's type; the image serves as the source of the copy.
  source.baseAddr = reinterpret_cast<Ptr>(const_cast<uint32_t*>(image.pixels.data()));
  source.rowBytes = long(image.width) * 4;
  source.bounds = Rect{0, 0, int16_t(image.height), int16_t(image.width)};
  source.pixelSize = 32;
  const long W = long(to.right) - to.left, H = long(to.bottom) - to.top;
  // Where column x (row y) of the image begins in the destination.
  const auto h = [&](long x) { return short(to.left + x * W / image.width); };
  const auto v = [&](long y) { return short(to.top + y * H / image.height); };
  for (int y = 0; y < image.height; y += kTile)
    for (int x = 0; x < image.width; x += kTile) {
      // The last column and row of tiles take what remains: a width of 1000 splits into 512 and
      // 488.
      const int w = std::min(kTile, image.width - x), t = std::min(kTile, image.height - y);
      Rect from, place;
      SetRect(&from, short(x), short(y), short(x + w), short(y + t));
      // Both edges come from the position in the whole image, so neighbouring tiles meet without
      // gap or overlap: 1000 pixels drawn 300 wide put the first tile at 0 to 153 and the second
      // at 153 to 300. A tile that shrinks to nothing is skipped.
      SetRect(&place, h(x), v(y), h(x + w), v(y + t));
      if (place.right > place.left && place.bottom > place.top)
        CopyBits(&source, destination, &from, &place, srcCopy, mask);
    }
}

QvDosEpsKind QvReadDosEpsHeader(const uint8_t* head, size_t headSize, uint64_t fileSize, QvDosEpsSections* out) {
  static const uint8_t kMagic[4] = {0xC5, 0xD0, 0xD3, 0xC6};
  // The magic is judged before the length, so a file cut off after its first four bytes is
  // reported as damaged and not as another format. out is written only on success.
  if (headSize < 4 || std::memcmp(head, kMagic, 4) != 0) return kQvNotDosEps;
  if (headSize < kQvDosEpsHeaderSize || fileSize < kQvDosEpsHeaderSize) return kQvDosEpsDamaged;
  QvDosEpsSections s;
  s.psStart = littleEndian32(head + 4), s.psLength = littleEndian32(head + 8);
  s.wmfStart = littleEndian32(head + 12), s.wmfLength = littleEndian32(head + 16);
  s.tiffStart = littleEndian32(head + 20), s.tiffLength = littleEndian32(head + 24);
  // Every section lies after the header and ends within the file; the
  // PostScript is never empty.
  auto inside = [fileSize](uint32_t start, uint32_t length) {
    // The sum is taken in 64 bits; in 32, a start of 0xFFFFFFF0 with length 0x20 would wrap to
    // 0x10 and seem to lie inside.
    return start >= kQvDosEpsHeaderSize && uint64_t(start) + length <= fileSize;
  };
  // A preview of length 0 is absent, so its start is not looked at.
  if (s.psLength == 0 || !inside(s.psStart, s.psLength) || (s.wmfLength && !inside(s.wmfStart, s.wmfLength)) ||
      (s.tiffLength && !inside(s.tiffStart, s.tiffLength)))
    return kQvDosEpsDamaged;
  *out = s;
  return kQvDosEps;
}

// Setting a handler returns the one before it, which is kept for the destructor. The handlers are
// shared by the whole library, so nested silences must end in reverse order of their start.
QvTiffSilence::QvTiffSilence()
    : error_(QvTiff().TIFFSetErrorHandler(nullptr)), warning_(QvTiff().TIFFSetWarningHandler(nullptr)) {}

QvTiffSilence::~QvTiffSilence() {
  QvTiff().TIFFSetErrorHandler(error_);
  QvTiff().TIFFSetWarningHandler(warning_);
}

tiff* QvOpenTiffBytes(const uint8_t* data, size_t size) {
  if (!data || size == 0 || !QvTiffAvailable()) return nullptr;
  auto* bytes = new TiffBytes{data, size};
  // In the mode, "r" opens for reading and "m" turns memory mapping off. From a successful open
  // on, the TIFF owns the TiffBytes and releases it through tiffClose.
  TIFF* t = QvTiff().TIFFClientOpen("memory", "rm", bytes, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, tiffMap,
                           tiffUnmap);
  if (!t) delete bytes;  // a failed open does not close
  return t;
}

// The test for a regular file comes first, because sniffSvg opens the path and reads from it.
bool QvImageIsVector(const char* path) { return path && !QvExistsNotRegular(path) && sniffSvg(path); }

bool QvImageReadsExtension(const char* extension) {
  if (!extension || !*extension) return false;
  std::string lower = extension;
  // Lowers ASCII letters by hand, independent of the locale; the comparison with GdkPixbuf's
  // extensions ignores case by itself.
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  if (lower == "svg") return true;
  if (!QvGdkPixbufAvailable()) return false;
  bool found = false;
  GSList* formats = QvGdkPixbuf().gdk_pixbuf_get_formats();
  for (GSList* f = formats; f && !found; f = f->next) {
    auto* format = static_cast<GdkPixbufFormat*>(f->data);
    if (QvGdkPixbuf().gdk_pixbuf_format_is_disabled(format)) continue;
    gchar** extensions = QvGdkPixbuf().gdk_pixbuf_format_get_extensions(format);
    for (gchar** e = extensions; e && *e && !found; ++e) found = QvGdkPixbuf().g_ascii_strcasecmp(*e, extension) == 0;
    // The extension strings are the caller's to free on each round. Of the formats only the list
    // is freed below, as its elements belong to GdkPixbuf.
    QvGdkPixbuf().g_strfreev(extensions);
  }
  QvGdkPixbuf().g_slist_free(formats);
  return found;
}

bool QvImageNaturalBounds(const char* path, Rect* bounds) {
  // Only regular files are read: a FIFO or a device would never end.
  if (!path || !*path || QvExistsNotRegular(path)) return false;
  double w = 0, h = 0;
  int pw = 0, ph = 0;
  // Tries the DOS EPS preview, then SVG, then GdkPixbuf, the same order as QvReadImage, so that
  // the bounds describe the picture that will be read. On failure *bounds is left as it was.
  const int preview = dosEpsPreview(path, true, &pw, &ph, nullptr);
  if (preview == 0) return false;
  if (preview == 1) {
    w = pw, h = ph;
  } else if (sniffSvg(path)) {
    RsvgHandle* handle = openSvg(path);
    if (!handle) return false;
    svgSize(handle, &w, &h);
    QvGdkPixbuf().g_object_unref(handle);
  } else {
    int iw = 0, ih = 0;
    if (!QvGdkPixbufAvailable() || !QvGdkPixbuf().gdk_pixbuf_get_file_info(path, &iw, &ih) || iw <= 0 || ih <= 0) return false;
    w = iw, h = ih;
  }
  // A Rect holds 16-bit coordinates, so larger sizes stop at 32767; a side that rounds to 0, such
  // as 0.4, becomes 1 to keep the rectangle from being empty.
  SetRect(bounds, 0, 0, short(std::clamp(std::lround(w), 1L, 32767L)), short(std::clamp(std::lround(h), 1L, 32767L)));
  return true;
}

bool QvReadImage(const char* path, int width, int height, QvImage* out) {
  if (!path || !*path || width < 1 || height < 1 || width > kQvImageSideLimit || height > kQvImageSideLimit ||
      QvExistsNotRegular(path))
    return false;
  *out = QvImage();
  QvImage full;
  int pw = 0, ph = 0;
  // The preview is decoded at its own size into full and scaled afterwards, while the other two
  // readers scale as they decode. A result of 0 ends the read as well: the file is a DOS EPS, and
  // no other decoder is tried.
  const int preview = dosEpsPreview(path, false, &pw, &ph, &full);
  if (preview >= 0) {
    if (preview == 1) *out = scaled(full, width, height);
    return preview == 1;
  }
  return sniffSvg(path) ? readSvg(path, width, height, out) : readBitmap(path, width, height, out);
}

void DrawImage(const char* path, Rect* bounds, int angle) {
  if (bounds->right == bounds->left) bounds->right = short(bounds->left + 100);
  if (bounds->bottom == bounds->top) bounds->bottom = short(bounds->top + 100);
  // The corners may come in either order: left 300 and right 100 give left 100 and width 200,
  // without mirroring the picture.
  const int left = std::min(bounds->left, bounds->right), top = std::min(bounds->top, bounds->bottom);
  const int w = std::abs(bounds->right - bounds->left), h = std::abs(bounds->bottom - bounds->top);
  // A bitmap drawn larger than it is is read at its own size and stretched
  // as it is copied: a picture recorded finer than points (a label's) then
  // holds the file's pixels, not as many times more.
  int iw = w, ih = h;
  Rect natural;
  // A vector picture skips this, since rendering it at the full size adds detail. A bitmap 400
  // wide is read at 400 when drawn 1200 wide, and at 200 when drawn 200 wide.
  if (!QvImageIsVector(path) && QvImageNaturalBounds(path, &natural)) {
    iw = std::min(w, int(natural.right)), ih = std::min(h, int(natural.bottom));
  }
  // QvReadImage refuses longer sides, so a larger rectangle gets a picture read at the limit and
  // stretched.
  iw = std::min(iw, kQvImageSideLimit), ih = std::min(ih, kQvImageSideLimit);
  QvImage image;
  if (!QvReadImage(path, iw, ih, &image)) return;
  // The remainder keeps the sign of angle, so a full turn is added before the second one: -90
  // becomes 270 and 450 becomes 90.
  const int turn = ((angle % 360) + 360) % 360;
  if (turn == 0) {
    Rect to;
    SetRect(&to, short(left), short(top), short(left + w), short(top + h));
    QvCopyImageScaled(image, to, nullptr);
    return;
  }
  // The turning below indexes the image as w x h, so a picture read smaller is first brought to
  // that size.
  if (iw != w || ih != h) {
    // Turned in the rectangle's own pixels.
    QvImage full;
    full.width = w, full.height = h;
    full.pixels.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        full.pixels[size_t(y) * size_t(w) + size_t(x)] =
            image.pixels[size_t(QvNearestSourcePixel(y, ih, h)) * size_t(iw) + size_t(QvNearestSourcePixel(x, iw, w))];
    image = std::move(full);
  }
  // Turned about the rectangle's centre: every pixel of the turned box
  // looks up the picture's pixel it shows (nearest pixel); the outline of
  // the turned picture is the mask.
  const double cx = left + w / 2, cy = top + h / 2;
  const double a = turn * M_PI / 180, c = std::cos(a), s = std::sin(a);
  // Taken relative to the centre and in order around the edge, so that the same array can later be
  // traced as the outline.
  double corners[4][2] = {{-w / 2.0, -h / 2.0}, {w / 2.0, -h / 2.0}, {w / 2.0, h / 2.0}, {-w / 2.0, h / 2.0}};
  double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
  for (auto& p : corners) {
    // Counterclockwise on the screen, whose y grows downward.
    const double x = p[0] * c + p[1] * s, y = -p[0] * s + p[1] * c;
    // From here on the array holds port coordinates. For 100 x 40 turned by 90, the top left
    // corner (-50, -20) moves to (-20, 50) from the centre, the lower left.
    p[0] = cx + x, p[1] = cy + y;
    minX = std::min(minX, p[0]), maxX = std::max(maxX, p[0]);
    minY = std::min(minY, p[1]), maxY = std::max(maxY, p[1]);
  }
  QvImage turned;
  turned.width = int(std::lround(maxX - minX)), turned.height = int(std::lround(maxY - minY));
  if (turned.width < 1 || turned.height < 1) return;
  // Starts white, so a box pixel that finds no source pixel stays white if the mask lets it
  // through.
  turned.pixels.assign(size_t(turned.width) * size_t(turned.height), 0xFFFFFF);
  const int ox = int(std::lround(minX)), oy = int(std::lround(minY));
  for (int y = 0; y < turned.height; ++y)
    for (int x = 0; x < turned.width; ++x) {
      // The half moves the sample to the pixel's centre.
      const double dx = ox + x + 0.5 - cx, dy = oy + y + 0.5 - cy;
      // Applies the reverse turn, from the box back to the picture, which leaves no holes as
      // turning source pixels forward could. floor matters at the edge: a cast alone would turn
      // -0.5 into 0 and let an outside pixel pass the test below.
      const int sx = int(std::floor(dx * c - dy * s + w / 2.0)), sy = int(std::floor(dx * s + dy * c + h / 2.0));
      if (sx >= 0 && sy >= 0 && sx < w && sy < h)
        turned.pixels[size_t(y) * size_t(turned.width) + size_t(x)] = image.pixels[size_t(sy) * size_t(w) + size_t(sx)];
    }
  RgnHandle mask = NewRgn();
  // Between OpenRgn and CloseRgn the lines are collected as the region's outline instead of being
  // drawn.
  OpenRgn();
  MoveTo(short(std::lround(corners[0][0])), short(std::lround(corners[0][1])));
  // k runs to 4, where k % 4 is 0 again, which closes the outline at its first corner.
  for (int k = 1; k <= 4; ++k) LineTo(short(std::lround(corners[k % 4][0])), short(std::lround(corners[k % 4][1])));
  CloseRgn(mask);
  QvCopyImageToPort(turned, ox, oy, mask);
  // The mask is this function's own and must last until the copy is done.
  DisposeRgn(mask);
}
