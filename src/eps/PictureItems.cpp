// Picture items in EPS, PostScript and PDF documents: a picture linked to an
// image file becomes an image of the file read now; a placed EPS file passes
// its own PostScript through, placed and scaled into the item's rectangle,
// and in PDF, which cannot hold PostScript, becomes an image Ghostscript
// makes of it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "codes/Codes.h"
#include "eps/Eps.h"
#include "label/Batch.h"
#include "label/LabelItems.h"
#include "state/Shared.h"
#include "toolbox/CairoLibrary.h"
#include "toolbox/Drawing.h"
#include "toolbox/Events.h"
#include "toolbox/Files.h"
#include "toolbox/Ghostscript.h"
#include "toolbox/Handles.h"
#include "toolbox/ImageImport.h"
#include "toolbox/Launch.h"

namespace {

constexpr int kPlacedChunk = 8192;  // bytes of a placed file passed on at a time
constexpr double kPdfPlacedDpi = 300;
constexpr double kVectorPixelsPerPoint = 4;  // an SVG is drawn at 288 dpi
constexpr int kImageSide = 2048;             // most pixels a side of a written image

// Writes the pixels as an image filling the rectangle (x, y) w x h.
void writeImage(const QvImage& image, double x, double y, double w, double h) {
  if (ill == kIllPdf) {
    EpsPrintf("q\r%f 0 0 %f %f %f cm\r", w, h, x, y);
    EpsPrintf("BI /W %d /H %d /CS /RGB /BPC 8 /F /AHx ID\r", image.width, image.height);
  } else {
    EpsPrintf("gsave\r%f %f translate %f %f scale\r", x, y, w, h);
    EpsPrintf("/qvPictureRow %d string def\r", image.width * 3);
    EpsPrintf("%d %d 8 [%d 0 0 -%d 0 %d] {currentfile qvPictureRow readhexstring pop} false 3 colorimage\r",
              image.width, image.height, image.width, image.height, image.height);
  }
  static const char kHex[] = "0123456789ABCDEF";
  std::string line;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint32_t p = image.pixels[i];
    for (int shift = 20; shift >= 0; shift -= 4) line += kHex[(p >> shift) & 0xF];
    if (line.size() >= 240 || i + 1 == image.pixels.size()) {
      line += '\r';
      TEInsert2(line.data(), int(line.size()));
      line.clear();
    }
  }
  TEInsert2(ill == kIllPdf ? ">\rEI\rQ\r" : "grestore\r");
}

// Pixels for an image of w x h points: an SVG at 288 dpi, a bitmap at its
// own size, neither past kImageSide.
void imageSize(const char* path, const Rect& natural, double w, double h, int* pw, int* ph) {
  double x = natural.right - natural.left, y = natural.bottom - natural.top;
  if (QvImageIsVector(path)) x = w * kVectorPixelsPerPoint, y = h * kVectorPixelsPerPoint;
  const double shrink = std::max({1.0, x / kImageSide, y / kImageSide});
  *pw = std::clamp(int(std::lround(x / shrink)), 1, kImageSide);
  *ph = std::clamp(int(std::lround(y / shrink)), 1, kImageSide);
}

void linkedPicture(const char* path, const Rect& P) {
  Rect natural;
  if (!QvImageNaturalBounds(path, &natural)) return;  // a moved file draws nothing
  const double w = P.right - P.left, h = P.top - P.bottom;
  if (w <= 0 || h <= 0) return;
  int pw, ph;
  imageSize(path, natural, w, h, &pw, &ph);
  QvImage image;
  if (QvReadImage(path, pw, ph, &image)) writeImage(image, P.left, P.bottom, w, h);
}

// A placed EPS file: its PostScript (the whole file, or the PostScript part
// of a DOS EPS) and its bounding box.
struct PlacedEps {
  std::string postScript;
  double llx = 0, lly = 0, urx = 0, ury = 0;
};

bool readPlaced(const std::string& path, PlacedEps* eps) {
  // Only a regular file is read: a FIFO or a device would never end.
  std::FILE* f = QvOpenRegularForReading(path);
  if (!f) return false;
  std::string bytes;
  char buffer[kPlacedChunk];
  // A long file still answers Ctrl-C and SIGTERM: the read cut short is a
  // failure, and the output is given up.
  bool cut = false;
  for (size_t n; !(cut = QvInterruptSignal() != 0) && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
    bytes.append(buffer, n);
  const bool whole = std::feof(f) != 0;
  std::fclose(f);
  if (cut && !whole) {
    QvRecordFailure();
    return false;
  }
  QvDosEpsSections dos;
  switch (QvReadDosEpsHeader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), bytes.size(), &dos)) {
    case kQvDosEpsDamaged: return false;
    case kQvDosEps: bytes = bytes.substr(dos.psStart, dos.psLength); break;
    case kQvNotDosEps: break;
  }
  if (bytes.compare(0, 4, "%!PS") != 0) return false;
  // The bounding box: the exact one when given, else the whole points.
  bool found = false;
  for (const char* key : {"%%HiResBoundingBox:", "%%BoundingBox:"}) {
    size_t at = 0;
    while (!found && (at = bytes.find(key, at)) != std::string::npos) {
      const std::string rest = bytes.substr(at + std::strlen(key), 128);
      found = std::sscanf(rest.c_str(), "%lf %lf %lf %lf", &eps->llx, &eps->lly, &eps->urx, &eps->ury) == 4 &&
              eps->urx > eps->llx && eps->ury > eps->lly;
      at += 1;
    }
    if (found) break;
  }
  eps->postScript = std::move(bytes);
  return found;
}

void placedPostScript(const PlacedEps& eps, const Rect& P) {
  const double w = P.right - P.left, h = P.top - P.bottom;
  TEInsert2("/qvPlacedState save def\r/qvPlacedDicts countdictstack def /qvPlacedOps count 1 sub def\r");
  TEInsert2("userdict begin /showpage {} def\r");
  TEInsert2("0 setgray 0 setlinecap 1 setlinewidth 0 setlinejoin 10 setmiterlimit [] 0 setdash newpath\r");
  EpsPrintf("%f %f translate %f %f scale %f %f translate\r", double(P.left), double(P.bottom),
            w / (eps.urx - eps.llx), h / (eps.ury - eps.lly), -eps.llx, -eps.lly);
  TEInsert2("%%BeginDocument: placed\r");
  for (size_t at = 0; at < eps.postScript.size(); at += kPlacedChunk)
    QvEpsWriteRaw(eps.postScript.data() + at, std::min<size_t>(kPlacedChunk, eps.postScript.size() - at));
  TEInsert2("\r%%EndDocument\r");
  TEInsert2("count qvPlacedOps sub {pop} repeat countdictstack qvPlacedDicts sub {end} repeat\r");
  TEInsert2("qvPlacedState restore\r");
}

// Placed files of this document that Ghostscript could not draw: said once,
// not again for every label that holds them.
std::set<std::string> gRefusedPlaced;

bool writeWhole(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

// PDF: the run's Ghostscript draws the placed file at 300 dpi of the
// rectangle, in its own folder and within a placed file's bounds.
void placedImage(const std::string& path, const PlacedEps& eps, const Rect& P) {
  if (gRefusedPlaced.count(path)) return;
  const double w = P.right - P.left, h = P.top - P.bottom;
  const int pw = std::clamp(int(std::lround(w * kPdfPlacedDpi / 72)), 1, kImageSide);
  const int ph = std::clamp(int(std::lround(h * kPdfPlacedDpi / 72)), 1, kImageSide);
  const double scale = std::max(pw / (eps.urx - eps.llx), ph / (eps.ury - eps.lly));
  const int dpi = std::clamp(int(std::ceil(scale * 72)), 18, 4800);
  const std::string input = QvGhostscriptInput();
  std::string png, why;
  QvImage image;
  if (input.empty() || !writeWhole(input, eps.postScript)) why = "it could not be copied for Ghostscript";
  else if (!QvGhostscriptPng(dpi, &png)) why = QvGhostscriptFailure();
  else if (!QvReadImage(png.c_str(), pw, ph, &image)) why = "Ghostscript's picture of it could not be read";
  if (why.empty()) {
    writeImage(image, P.left, P.bottom, w, h);
    return;
  }
  // A signal ended Ghostscript: the output is given up without a word.
  if (QvInterruptSignal()) {
    QvRecordFailure();
    return;
  }
  gRefusedPlaced.insert(path);
  QvDocumentMessageWith(QvPdfPagesOpen() ? kMsgPlacedNotPrinted : kMsgPdfNotMade, (path + ": " + why).c_str());
}

// A picture the item holds (a recorded picture, a personal-data logo),
// drawn at its own frame's size and written as an image.
void heldPicture(PicHandle pic, const Rect& P) {
  Rect frame;
  QDGetPictureBounds(pic, &frame);
  const double w = P.right - P.left, h = P.top - P.bottom;
  const int pw = std::clamp(frame.right - frame.left, 1, kImageSide);
  const int ph = std::clamp(frame.bottom - frame.top, 1, kImageSide);
  if (w <= 0 || h <= 0) return;
  GrafPtr saved = QvCurrentPort();
  GWorldPtr world = nullptr;
  const Rect bounds{0, 0, short(ph), short(pw)};
  if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != noErr || !world) return;
  SetGWorld(world, nullptr);
  EraseRect(&bounds);
  DrawPicture(pic, &bounds);
  QvCairo().cairo_surface_flush(world->surface);
  QvImage image;
  image.width = pw;
  image.height = ph;
  const unsigned char* data = QvCairo().cairo_image_surface_get_data(world->surface);
  const int stride = QvCairo().cairo_image_surface_get_stride(world->surface);
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x)
      image.pixels.push_back(*reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride) + size_t(x) * 4) &
                             0xFFFFFF);
  SetPort(saved);
  DisposeGWorld(world);
  writeImage(image, P.left, P.bottom, w, h);
}

}  // namespace

void QvForgetRefusedPlacedFiles() { gRefusedPlaced.clear(); }

void QvEpsPictureItem(const LabelItem& item, const Rect& P) {
  if (ill == kIllType3) return;  // a font form holds no pictures
  // A printed page has the pictures an item holds, as the picture of the
  // label does; the output files keep to files.
  Handle held = QvHandleOfRef(item.externalH);
  if (QvPdfPagesOpen() && held && GetHandleSize(held) > 0 && item.Hei != kPictLinkedFile && item.Hei != kPictRawBytes) {
    heldPicture(reinterpret_cast<PicHandle>(held), P);
    return;
  }
  if (item.Hei == kPictLinkedFile) {
    const std::string path(item.chMainCode, strnlen(item.chMainCode, kItemTextSize));
    if (QvPictureFileReadable(path, true)) linkedPicture(path.c_str(), P);
  } else if (item.Hei == kPictRawBytes) {
    const std::string path = QvPlacedEpsPath(item);
    PlacedEps eps;
    if (!QvPictureFileReadable(path, true) || !readPlaced(path, &eps)) return;
    if (ill == kIllPdf) placedImage(path, eps, P);
    else placedPostScript(eps, P);
  }
}
