// Outside references for PostScript, EPS and PDF files: Ghostscript renders
// them and measures what they paint, qpdf checks PDF structure.
#pragma once

#include <string>
#include <vector>

#include "common/Elements.h"

namespace qvtest {

struct GsRender {
  bool ok = false;      // Ghostscript exited 0 and the picture could be read
  std::string log;      // its standard output and error
  Bitmap bitmap;        // the page, 8-bit grey
};
// Renders the first page of a file with
// gs -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=pnggray -rDPI, plus extra
// arguments (a page size for files without a bounding box), into a PNG next
// to the file and reads it back.
GsRender RenderWithGhostscript(const std::string& path, int dpi, const std::vector<std::string>& extra = {});

// The same for many files, a page each, with one Ghostscript run for all
// the files that share their extra arguments (starting Ghostscript costs far
// more than rendering a code): one result per file, in order. When a run
// fails, each of its files' results carries the run's log.
struct GsPage {
  std::string path;
  std::vector<std::string> extra;
};
std::vector<GsRender> RenderEachWithGhostscript(const std::vector<GsPage>& files, int dpi);

struct GsBox {
  bool ok = false;
  std::string log;
  double llx = 0, lly = 0, urx = 0, ury = 0;  // %%HiResBoundingBox of what is painted
};
// The first %%HiResBoundingBox line of a text (an EPS file's, or a log's).
GsBox HiResBoundingBox(const std::string& text, size_t from = 0);
// What Ghostscript's bbox device reports for the file (points, as the file's
// own coordinates; paint in white is not counted).
GsBox GhostscriptBbox(const std::string& path);
// The same for many EPS files with one Ghostscript run; one result per file.
std::vector<GsBox> GhostscriptBboxEach(const std::vector<std::string>& paths);

// Ghostscript's own PDF conversion of an EPS file (the program's converter
// of placed EPS files, with the arguments of ps2pdf: PDF 1.4, the EPS's box
// as the page, pages not turned by their text) written to pdf; false when it
// fails. The converter keeps running until QvEndGhostscript.
bool GhostscriptConversion(const std::string& eps, const std::string& pdf);

// Reads an 8-bit grey or colour PNG into a grey bitmap; false when it cannot.
bool ReadPngGray(const std::string& path, Bitmap* out);
// Whether two PNG pictures (of part of the screen) are the same: empty when
// they are, else how they differ.
std::string SamePictures(const std::string& a, const std::string& b);

// The part of a bitmap from (x, y), w x h pixels, clipped to the bitmap.
Bitmap Crop(const Bitmap& b, int x, int y, int w, int h);

}  // namespace qvtest
