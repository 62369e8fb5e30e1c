// Picture items in EPS, PostScript and PDF documents: a picture linked to an
// image file becomes an image of the file read now; a placed EPS file passes
// its own PostScript through, placed and scaled into the item's rectangle.
// PDF cannot hold PostScript: there Ghostscript runs the file alone, once a
// document however many labels show it, and the document shows what it made
// (the page it converted, as a form, in the converted PDF; its picture in
// the PDF flavour and on printed pages).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <sys/stat.h>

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
#include "toolbox/Numbers.h"
#include "toolbox/PdfForms.h"

namespace {

constexpr int kPlacedChunk = 8192;  // bytes of a placed file passed on at a time
constexpr double kPdfPlacedDpi = 300;
constexpr double kVectorPixelsPerPoint = 4;  // an SVG is drawn at 288 dpi
constexpr int kImageSide = 2048;             // most pixels a side of a written image
constexpr short kMsgEpsNotWritten = 39;       // the file was not written completely
constexpr short kMsgPrintPdfNotWritten = 194;  // the print job's PDF could not be written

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

// A placed EPS file: where its PostScript lies in it (the whole file, or
// the PostScript part of a DOS EPS) and its bounding box. Read a block at a
// time, never held whole: a file of any size costs a block of memory.
struct PlacedEps {
  std::string path;
  uint64_t start = 0, length = 0;
  double llx = 0, lly = 0, urx = 0, ury = 0;
};

// Passes the file's PostScript to sink a block at a time. A long file still
// answers Ctrl-C and SIGTERM: a pass cut short is a failure, recorded, and
// the output is given up. False when it was not passed whole.
template <typename Sink>
bool passPlaced(const PlacedEps& eps, Sink sink) {
  std::FILE* f = QvOpenRegularForReading(eps.path);
  if (!f) return false;
  bool whole = fseeko(f, off_t(eps.start), SEEK_SET) == 0;
  char buffer[kPlacedChunk];
  for (uint64_t left = eps.length; whole && left > 0;) {
    if (QvInterruptSignal()) {
      QvRecordFailure();
      whole = false;
      break;
    }
    const size_t n = std::fread(buffer, 1, size_t(std::min<uint64_t>(left, sizeof buffer)), f);
    if (n == 0 || !sink(buffer, n)) whole = false;
    left -= n;
  }
  std::fclose(f);
  return whole;
}

// Reads a box's four numbers after a key; true when they make a box.
bool readBox(const char* text, double box[4]) {
  return std::sscanf(text, "%lf %lf %lf %lf", &box[0], &box[1], &box[2], &box[3]) == 4 && box[2] > box[0] &&
         box[3] > box[1];
}

// What a box key of the file gave, occurrence after occurrence: the first
// one that makes a box, or, when the first one defers it to the file's end
// ("(atend)"), the last one (in the trailer).
struct BoxKey {
  const char* key;
  bool seen = false, atEnd = false, valid = false;
  double box[4] = {};
  void take(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    double read[4];
    if (!seen) {
      seen = true;
      atEnd = std::strncmp(text, "(atend)", 7) == 0;
    }
    if ((atEnd || !valid) && readBox(text, read)) {
      valid = true;
      std::memcpy(box, read, sizeof box);
    }
  }
  // No later occurrence can change the box.
  bool settled() const { return valid && !atEnd; }
};

enum class Placed { kRead, kRefused, kTooLarge };

// Finds the file's PostScript and reads its box; a file whose PostScript is
// larger than most bytes is refused before any of it is read. A file that
// cannot be placed is refused with why (empty when a signal cut the reading
// short, which is recorded as a failure). With anyBox the reading stops at
// the first box that holds, exact or not: enough to know the file can be
// placed.
Placed readPlaced(const std::string& path, PlacedEps* eps, std::string* why, uint64_t most = UINT64_MAX,
                  bool anyBox = false) {
  why->clear();
  // Only a regular file is read: a FIFO or a device would never end.
  std::FILE* f = QvOpenRegularForReading(path);
  if (!f) {
    *why = "it cannot be read";
    return Placed::kRefused;
  }
  struct stat st{};
  uint8_t head[kQvDosEpsHeaderSize];
  const size_t got = fstat(fileno(f), &st) == 0 ? std::fread(head, 1, sizeof head, f) : 0;
  QvDosEpsSections dos;
  eps->path = path;
  eps->start = 0;
  eps->length = uint64_t(st.st_size);
  switch (QvReadDosEpsHeader(head, got, uint64_t(st.st_size), &dos)) {
    case kQvDosEpsDamaged:
      std::fclose(f);
      *why = "its DOS EPS header places its PostScript outside the file";
      return Placed::kRefused;
    case kQvDosEps:
      eps->start = dos.psStart;
      eps->length = dos.psLength;
      break;
    case kQvNotDosEps: break;
  }
  if (eps->length > most) {
    std::fclose(f);
    return Placed::kTooLarge;
  }
  // The bounding box: the exact one when given, else the one in whole
  // points. A box is the file's own: a line that begins with its key,
  // outside the documents the file embeds (%%BeginDocument ...
  // %%EndDocument), whose boxes are theirs. Lines run on across blocks; of
  // each, only its first bytes (a key and its numbers) are kept.
  BoxKey keys[2] = {{"%%HiResBoundingBox:"}, {"%%BoundingBox:"}};
  constexpr size_t kKeyAndBox = 160;  // a key and the numbers after it
  std::string line;
  int embedded = 0;  // the documents the line lies in
  const auto takeLine = [&] {
    if (line.rfind("%%BeginDocument", 0) == 0) {
      ++embedded;
    } else if (line.rfind("%%EndDocument", 0) == 0) {
      embedded = std::max(embedded - 1, 0);
    } else if (embedded == 0) {
      for (BoxKey& k : keys)
        if (!k.settled() && line.rfind(k.key, 0) == 0) k.take(line.c_str() + std::strlen(k.key));
    }
    line.clear();
  };
  bool psHeader = false, interrupted = false, first = true;
  const auto done = [&] { return keys[0].settled() || (anyBox && keys[1].settled()); };
  if (fseeko(f, off_t(eps->start), SEEK_SET) == 0) {
    char buffer[kPlacedChunk];
    for (uint64_t left = eps->length; !done();) {
      if (QvInterruptSignal()) {
        QvRecordFailure();
        interrupted = true;
        break;
      }
      const size_t n = left ? std::fread(buffer, 1, size_t(std::min<uint64_t>(left, sizeof buffer)), f) : 0;
      if (first) psHeader = n >= 4 && std::memcmp(buffer, "%!PS", 4) == 0;
      first = false;
      if (!psHeader) break;
      left -= n;
      for (const char *at = buffer, *end = buffer + n; at < end && !done();) {
        const char* stop = at;
        while (stop < end && *stop != '\r' && *stop != '\n') ++stop;
        line.append(at, std::min(size_t(stop - at), kKeyAndBox - std::min(line.size(), kKeyAndBox)));
        if (stop == end) break;
        takeLine();
        at = stop + 1;
      }
      if (n == 0 || left == 0) {
        if (!done()) takeLine();  // the last line, unended
        break;
      }
    }
  }
  std::fclose(f);
  if (interrupted) return Placed::kRefused;
  if (!psHeader) {
    *why = "it is not PostScript (it does not begin with %!PS)";
    return Placed::kRefused;
  }
  const BoxKey& k = keys[0].valid ? keys[0] : keys[1];
  if (!k.valid) {
    *why = keys[1].atEnd ? "its %%BoundingBox (atend) is not given at its end"
           : keys[1].seen ? "its %%BoundingBox encloses nothing"
                          : "it has no %%BoundingBox";
    return Placed::kRefused;
  }
  eps->llx = k.box[0];
  eps->lly = k.box[1];
  eps->urx = k.box[2];
  eps->ury = k.box[3];
  return Placed::kRead;
}

// Adds a number and a blank to PostScript text (locale-free, 6 decimals).
void addNumber(std::string* text, double v) {
  char digits[400];
  if (QvFormatFixed(digits, sizeof digits, std::isfinite(v) ? v : 0, 6) > 0) *text += digits;
  *text += ' ';
}

// Places the file's PostScript, its box scaled into the rectangle (x, y)
// w x h and clipped to it, through sink (the text around it, and the file a
// block at a time). The file runs in a saved state with its stacks put back
// after it, and ends at its first page: showpage (or copypage) stops it, and
// what follows is read past unrun, so a file of several pages shows its
// first one on every road. An error in it (or a stop of its own) still ends
// the job it is in, as it would without the frame. False when the file was
// not passed whole.
template <typename Sink>
bool writePlaced(const PlacedEps& eps, double x, double y, double w, double h, Sink sink) {
  // The save and the stacks' depths go into userdict, where the closing
  // lines find them (it is on top of the dictionary stack then): a file
  // placed in a placed file keeps its own there until its restore gives the
  // outer file's back.
  std::string text =
      "userdict /qvPlacedState save put userdict /qvPlacedDicts countdictstack put "
      "userdict /qvPlacedOps count 2 sub put\r"
      "userdict begin /qvPlacedHeld [null false] def /showpage {//qvPlacedHeld 1 true put stop} bind def "
      "/copypage /showpage load def\r"
      "0 setgray 0 setlinecap 1 setlinewidth 0 setlinejoin 10 setmiterlimit [] 0 setdash newpath\r";
  for (const double v : {x, y}) addNumber(&text, v);
  text += "translate ";
  addNumber(&text, w / (eps.urx - eps.llx));
  addNumber(&text, h / (eps.ury - eps.lly));
  text += "scale ";
  for (const double v : {-eps.llx, -eps.lly}) addNumber(&text, v);
  text += "translate\r";
  // The box as the clip: moveto, then three linetos.
  const double corners[4][2] = {{eps.llx, eps.lly}, {eps.urx, eps.lly}, {eps.urx, eps.ury}, {eps.llx, eps.ury}};
  for (int k = 0; k < 4; ++k) {
    for (const double v : corners[k]) addNumber(&text, v);
    text += k == 0 ? "moveto " : "lineto ";
  }
  text += "closepath clip newpath\r";
  // The file, read through a filter that ends after its bytes (and the line
  // before them that begins the document), not at a line of ours: a file of
  // ours that places a file holds every line of that placing. A stop by
  // showpage ends it at its first page and the rest is read past; any other
  // stop (an error) is passed on. Bound, so that a file that redefines stop
  // or put does not change what follows it.
  const std::string begin = "%%BeginDocument: placed\r";
  text += "{currentfile << /EODCount " + std::to_string(begin.size() + eps.length) +
          " /EODString () >> /SubFileDecode filter //qvPlacedHeld exch 0 exch put "
          "//qvPlacedHeld 0 get cvx stopped {//qvPlacedHeld 1 get not {//qvPlacedHeld 0 get flushfile stop} if} if "
          "//qvPlacedHeld 0 get flushfile} bind exec\r" +
          begin;
  if (!sink(text.data(), text.size())) return false;
  uint64_t passed = 0;
  const bool whole = passPlaced(eps, [&](const char* bytes, size_t n) {
    passed += n;
    return sink(bytes, n);
  });
  // A file that shrank since its box was read: blanks make up the count, so
  // that the filter does not read on into what follows.
  if (!whole && !QvInterruptSignal()) {
    const std::string blanks(kPlacedChunk, ' ');
    while (passed < eps.length) {
      const size_t n = size_t(std::min<uint64_t>(eps.length - passed, blanks.size()));
      if (!sink(blanks.data(), n)) return false;
      passed += n;
    }
  }
  text =
      "\r%%EndDocument\r"
      "count qvPlacedOps sub {pop} repeat qvPlacedState countdictstack qvPlacedDicts sub {end} repeat restore\r";
  return sink(text.data(), text.size()) && whole;
}

void placedPostScript(const PlacedEps& eps, const Rect& P) {
  writePlaced(eps, P.left, P.bottom, P.right - P.left, P.top - P.bottom, [](const char* bytes, size_t n) {
    QvEpsWriteRaw(bytes, n);
    return true;
  });
}

// Placed files of this document that Ghostscript could not draw: said once,
// not again for every label that holds them.
std::set<std::string> gRefusedPlaced;
// Placed files of this run that passed their time bound, and why: refused
// at once for the rest of the run, not run again label after label.
std::map<std::string, std::string> gOverranPlaced;
// What Ghostscript made of the placed files of this document, each made
// once however many labels show it: pictures by file and pixel size, and, in
// the converted PDF, each file's page as PDF (its form is QvPdfFormName of
// its place here).
std::map<std::tuple<std::string, int, int>, QvImage> gPlacedPictures;
struct PlacedForm {
  std::string path, pdf;
};
std::vector<PlacedForm> gPlacedForms;
bool gPlacingForms = false;  // the converted PDF is being written

// Writes Ghostscript's input for the placed file: a page of its box, the
// file placed on it as it is placed in a document, and the page shown.
bool copyForGhostscript(const PlacedEps& eps, const std::string& input) {
  std::FILE* f = std::fopen(input.c_str(), "wb");
  if (!f) return false;
  const double w = eps.urx - eps.llx, h = eps.ury - eps.lly;
  std::string page = "%!PS\r<< /PageSize [";
  addNumber(&page, w);
  addNumber(&page, h);
  page += "] >> setpagedevice\r";
  const auto sink = [f](const char* bytes, size_t n) { return std::fwrite(bytes, 1, n, f) == n; };
  const bool copied = sink(page.data(), page.size()) && writePlaced(eps, 0, 0, w, h, sink) && sink("showpage\r", 9);
  return std::fclose(f) == 0 && copied;
}

// Hands the placed file to Ghostscript (draw makes the job). Empty
// when the job ended well, else why not (empty too when a signal ended it,
// which the caller then tells by QvInterruptSignal); a file past its time
// bound is remembered for the run.
template <typename Draw>
std::string placedJob(const PlacedEps& eps, Draw draw) {
  const std::string input = QvGhostscriptInput();
  if (input.empty() || !copyForGhostscript(eps, input)) {
    if (QvInterruptSignal()) return {};
    return "it could not be copied for Ghostscript";
  }
  if (draw()) return {};
  if (QvGhostscriptFailureFault() == QvGhostscriptFault::kTime) gOverranPlaced[eps.path] = QvGhostscriptFailure();
  return QvGhostscriptFailure();
}

// Reads a placed file for Ghostscript: kRead when it may go there;
// kTooLarge, or past its time bound before in this run, with why it is
// refused at once; kRefused when it cannot be placed at all (why empty when
// a signal cut the reading short). With anyBox the reading stops at the
// first box that holds (readPlaced).
Placed readForGhostscript(const std::string& path, PlacedEps* eps, std::string* why, bool anyBox = false) {
  const auto overran = gOverranPlaced.find(path);
  if (overran != gOverranPlaced.end()) {
    *why = overran->second;
    return Placed::kTooLarge;
  }
  const Placed read = readPlaced(path, eps, why, kPlacedEpsMaxMB << 20, anyBox);
  if (read == Placed::kTooLarge)
    *why = "it is larger than the " + std::to_string(kPlacedEpsMaxMB) + " MB a placed file may have";
  return read;
}

// Says why Ghostscript did not draw a placed file, once a document: message
// 95 in a file, 198 on printed pages; Ghostscript's output stopped by the
// system's file size limit is not the file's fault but a write that failed.
void refusePlaced(const std::string& path, const std::string& why) {
  // A signal ended Ghostscript: the output is given up without a word.
  if (QvInterruptSignal()) {
    QvRecordFailure();
    return;
  }
  gRefusedPlaced.insert(path);
  if (QvGhostscriptOutputLimited(why))
    QvDocumentMessageWith(QvPdfPagesOpen() ? kMsgPrintPdfNotWritten : kMsgEpsNotWritten, why.c_str());
  else
    QvDocumentMessageWith(QvPdfPagesOpen() ? kMsgPlacedNotPrinted : short(kMsgPdfNotMade), (path + ": " + why).c_str());
}

// Says that a placed file cannot be placed on any road (it is no
// PostScript, or gives no box), naming it and why, once a document: message
// 105, so no file is written (a print refuses such a label before it draws).
// A signal that cut the reading short says nothing.
void refuseUnplaceable(const std::string& path, const std::string& why) {
  if (why.empty()) return;
  gRefusedPlaced.insert(path);
  QvRefusePictureFile(path, why, true);
}

// PDF: Ghostscript draws the placed file at 300 dpi of the rectangle, in
// its own folder and within a placed file's bounds, once a document for
// each size it is shown at.
void placedImage(const PlacedEps& eps, const Rect& P) {
  const double w = P.right - P.left, h = P.top - P.bottom;
  const int pw = std::clamp(int(std::lround(w * kPdfPlacedDpi / 72)), 1, kImageSide);
  const int ph = std::clamp(int(std::lround(h * kPdfPlacedDpi / 72)), 1, kImageSide);
  const auto key = std::make_tuple(eps.path, pw, ph);
  auto drawn = gPlacedPictures.find(key);
  if (drawn == gPlacedPictures.end()) {
    QvImage image;
    const std::string why = placedJob(eps, [&] {
      return QvGhostscriptPicture(pw * 72 / (eps.urx - eps.llx), ph * 72 / (eps.ury - eps.lly), pw, ph, &image);
    });
    if (!why.empty() || QvInterruptSignal()) {
      refusePlaced(eps.path, why);
      return;
    }
    drawn = gPlacedPictures.emplace(key, std::move(image)).first;
  }
  writeImage(drawn->second, P.left, P.bottom, w, h);
}

// The converted PDF: Ghostscript converts the placed file alone, once a
// document, and its page is drawn as a form filling the rectangle; the
// forms go into the PDF once it is written (QvEndPlacedForms).
void placedForm(const PlacedEps& eps, const Rect& P) {
  size_t n = 0;
  while (n < gPlacedForms.size() && gPlacedForms[n].path != eps.path) ++n;
  if (n == gPlacedForms.size()) {
    std::string pdf;
    const std::string why = placedJob(eps, [&] { return QvGhostscriptPdf(&pdf, true); });
    if (!why.empty() || QvInterruptSignal()) {
      refusePlaced(eps.path, why);
      return;
    }
    gPlacedForms.push_back({eps.path, std::move(pdf)});
  }
  EpsPrintf("q\r%f 0 0 %f %f %f cm\r/%s Do\rQ\r", double(P.right - P.left), double(P.top - P.bottom), double(P.left),
            double(P.bottom), QvPdfFormName(n).c_str());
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

void QvForgetRefusedPlacedFiles() {
  gRefusedPlaced.clear();
  gPlacedPictures.clear();
  gPlacedForms.clear();
}

void QvBeginPlacedForms() { gPlacingForms = true; }

bool QvEndPlacedForms(short fileRef, bool written) {
  gPlacingForms = false;
  std::vector<PlacedForm> forms;
  forms.swap(gPlacedForms);
  if (forms.empty() || !written) return true;
  // The document as written, read back whole, and written again with the
  // forms in it.
  long length = 0;
  std::string document;
  bool read = GetEOF(fileRef, &length) == noErr && SetFPos(fileRef, fsFromStart, 0) == noErr;
  if (read) {
    document.resize(size_t(length));
    long count = length;
    read = FSRead(fileRef, &count, document.data()) == noErr && count == length;
  }
  if (!read) {
    QvDocumentMessage(kMsgEpsNotWritten);
    return false;
  }
  std::vector<const std::string*> pdfs;
  for (const PlacedForm& form : forms) pdfs.push_back(&form.pdf);
  std::string placed, why;
  size_t failed = 0;
  if (!QvPlacePdfForms(document, pdfs, &placed, &failed, &why)) {
    std::string files;
    for (size_t n = 0; n < forms.size(); ++n)
      if (failed == n || failed == forms.size()) files += (files.empty() ? "" : ", ") + forms[n].path;
    QvDocumentMessageWith(kMsgPdfNotMade, (files + ": " + why).c_str());
    return false;
  }
  long count = long(placed.size());
  if (SetFPos(fileRef, fsFromStart, 0) != noErr || FSWrite(fileRef, &count, placed.data()) != noErr ||
      count != long(placed.size()) || SetEOF(fileRef, count) != noErr) {
    QvDocumentMessage(kMsgEpsNotWritten);
    return false;
  }
  return true;
}

void QvEpsPictureItem(const LabelItem& item, const Rect& P) {
  if (ill == kIllType3) return;  // a font form holds no pictures
  // A printed page has the pictures an item holds, as the picture of the
  // label does; the output files keep to files.
  Handle held = QvHandleOfRef(item.externalH);
  if (QvPdfPagesOpen() && held && GetHandleSize(held) > 0 && item.Hei != kPictLinkedFile && item.Hei != kPictRawBytes) {
    heldPicture(reinterpret_cast<PicHandle>(held), P);
    return;
  }
  const std::string path = QvPictureItemFile(item);
  if (path.empty()) return;
  // A file that cannot be read is said once a document, not label by label.
  if (gRefusedPlaced.count(path)) return;
  if (!QvPictureFileReadable(path, true)) {
    gRefusedPlaced.insert(path);
    return;
  }
  if (item.Hei == kPictLinkedFile) {
    linkedPicture(path.c_str(), P);
    return;
  }
  // A placed file: its own PostScript in PostScript, what Ghostscript made
  // of it in PDF.
  PlacedEps eps;
  std::string why;
  const Placed read = ill == kIllPdf ? readForGhostscript(path, &eps, &why) : readPlaced(path, &eps, &why);
  if (read == Placed::kTooLarge) refusePlaced(path, why);
  else if (read == Placed::kRefused) refuseUnplaceable(path, why);
  else if (ill != kIllPdf) placedPostScript(eps, P);
  else if (gPlacingForms) placedForm(eps, P);
  else placedImage(eps, P);
}

std::string QvPlacedEpsRefusal(const std::string& path) {
  PlacedEps eps;
  std::string why;
  return readPlaced(path, &eps, &why, UINT64_MAX, true) == Placed::kRefused ? why : std::string();
}

bool QvPlacedEpsGoesToGhostscript(const std::string& path) {
  PlacedEps eps;
  std::string why;
  if (readForGhostscript(path, &eps, &why, true) != Placed::kTooLarge) return true;
  refusePlaced(path, why);
  return false;
}
