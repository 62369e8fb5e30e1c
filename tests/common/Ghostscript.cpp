/*
 * Has Ghostscript render or measure files in child processes, and reads, compares and crops the
 * resulting pictures. Both render functions go through render, which builds the arguments, runs
 * them once and loads each page with ReadPngGray. The box functions parse the log of the bbox
 * device instead. Conversion to PDF takes another way, through the toolbox's converter and its
 * input file.
 */
#include "common/Ghostscript.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <cstdio>
#include <cstring>

#include "common/Decode.h"
#include "toolbox/Ghostscript.h"

namespace qvtest {

bool ReadPngGray(const std::string& path, Bitmap* out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  // libpng's simplified reader needs a zeroed structure with its version set before reading
  // begins.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set between begin and finish, this makes libpng convert colour to one grey byte per pixel.
  // PNG_IMAGE_SIZE depends on it, so the buffer is sized afterwards.
  image.format = PNG_FORMAT_GRAY;
  out->width = int(image.width);
  out->height = int(image.height);
  out->px.assign(PNG_IMAGE_SIZE(image), 0);
  // A row stride of 0 means rows without padding, which is the layout Bitmap::at expects.
  const bool ok = png_image_finish_read(&image, nullptr, out->px.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

std::string SamePictures(const std::string& a, const std::string& b) {
  Bitmap first, second;
  if (!ReadPngGray(a, &first) || !ReadPngGray(b, &second)) return "unreadable pictures";
  if (first.width != second.width || first.height != second.height) return "pictures of other sizes";
  int differ = 0;
  // Each comparison adds 0 or 1. The equal sizes checked above keep the index valid in both
  // pictures.
  for (size_t i = 0; i < first.px.size(); ++i) differ += first.px[i] != second.px[i];
  return differ == 0 ? "" : std::to_string(differ) + " pixels differ: " + a + ", " + b;
}

namespace {

// One Ghostscript run over the files into the output file (a pattern of
// numbered pages when there are several files); pages[i] is where file i's
// page lands.
std::vector<GsRender> render(const std::vector<std::string>& paths, int dpi, const std::vector<std::string>& extra,
                             const std::string& output, const std::vector<std::string>& pages) {
  std::vector<GsRender> results(paths.size());
  // Old pictures go first, or one left from an earlier run could be read as this run's result.
  for (const std::string& page : pages) std::remove(page.c_str());
  std::vector<std::string> argv = {"gs",           "-dSAFER",          "-dBATCH",
                                   "-dNOPAUSE",    "-dEPSCrop",        "-sDEVICE=pnggray",
                                   "-r" + std::to_string(dpi), "-sOutputFile=" + output};
  // Ghostscript handles its arguments in order, so the extra options must stand before the files
  // they apply to.
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.insert(argv.end(), paths.begin(), paths.end());
  std::string out, err;
  const int rc = RunCapture(argv, &out, &err);
  const std::string log = out + err;
  // Ghostscript reports some PostScript errors and still exits 0.
  const bool ran = rc == 0 && log.find("Error") == std::string::npos;
  for (size_t i = 0; i < paths.size(); ++i) {
    results[i].log = log;
    // After a failed run no picture is read and the bitmap stays empty, even if some pages were
    // written.
    results[i].ok = ran && ReadPngGray(pages[i], &results[i].bitmap);
  }
  return results;
}

}  // namespace

GsRender RenderWithGhostscript(const std::string& path, int dpi, const std::vector<std::string>& extra) {
  const std::string png = path + ".png";
  return render({path}, dpi, extra, png, {png})[0];
}

std::vector<GsRender> RenderEachWithGhostscript(const std::vector<GsPage>& files, int dpi) {
  std::vector<GsRender> results(files.size());
  // Groups indices rather than files, so results find their way back to the caller's order. If
  // files 0 and 2 share arguments and file 1 does not, page 2 of the first group's run goes to
  // results[2].
  std::map<std::vector<std::string>, std::vector<size_t>> runs;
  for (size_t i = 0; i < files.size(); ++i) runs[files[i].extra].push_back(i);
  int run = 0;
  for (const auto& [extra, members] : runs) {
    // Pages are numbered by Ghostscript, next to the run's first file; the
    // process number keeps test processes that share a folder apart. A % in
    // the folder is doubled.
    const std::string& first = files[members[0]].path;
    // A path without a slash gives an empty folder, since npos + 1 is 0, and the pages land in the
    // working directory.
    const std::string dir = first.substr(0, first.find_last_of('/') + 1);
    const std::string stem = "gs-" + std::to_string(getpid()) + "-" + std::to_string(run++) + "-page-";
    std::string pattern;
    for (char c : dir) pattern += c == '%' ? std::string("%%") : std::string(1, c);
    pattern += stem + "%04d.png";
    std::vector<std::string> paths, pages;
    for (size_t k = 0; k < members.size(); ++k) {
      char number[24];
      // Must match the %04d of the pattern. Ghostscript counts pages from 1, so k = 2 is 0003.png;
      // a file with more than one page would shift all those after it.
      std::snprintf(number, sizeof number, "%04zu.png", k + 1);
      paths.push_back(files[members[k]].path);
      pages.push_back(dir + stem + number);
    }
    const std::vector<GsRender> rendered = render(paths, dpi, extra, pattern, pages);
    for (size_t k = 0; k < members.size(); ++k) {
      results[members[k]] = rendered[k];
      // The picture is already in memory by now, so its file can go.
      std::remove(pages[k].c_str());
    }
  }
  return results;
}

GsBox GhostscriptBbox(const std::string& path) { return GhostscriptBboxEach({path})[0]; }

GsBox HiResBoundingBox(const std::string& text, size_t from) {
  GsBox b;
  const size_t at = text.find("%%HiResBoundingBox:", from);
  // In a scanf format %% stands for one percent sign, hence four for the two in the text. All four
  // numbers must be read for ok.
  b.ok = at != std::string::npos &&
         std::sscanf(text.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &b.llx, &b.lly, &b.urx, &b.ury) == 4;
  return b;
}

std::vector<GsBox> GhostscriptBboxEach(const std::vector<std::string>& paths) {
  std::vector<GsBox> boxes(paths.size());
  if (paths.empty()) return boxes;
  // Each file on a page of its own, moved up and right as GhostscriptBbox
  // moves it; initgraphics first, since the move would otherwise add up from
  // one page to the next.
  constexpr double kShift = 100;
  std::vector<std::string> argv = {"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=bbox"};
  for (const std::string& path : paths) {
    // The move brings paint a little left of or below the origin onto the page. It must equal
    // kShift: paint from 10 to 60 is reported as 110 to 160 and moved back below. The -f ends the
    // PostScript that -c began.
    argv.insert(argv.end(), {"-c", "initgraphics 100 100 translate", "-f", path});
  }
  std::string out, err;
  const int rc = RunCapture(argv, &out, &err);
  const std::string log = out + err;
  std::vector<GsBox> found;
  for (size_t at = log.find("%%HiResBoundingBox:"); at != std::string::npos;
       at = log.find("%%HiResBoundingBox:", at + 1)) {
    GsBox b = HiResBoundingBox(log, at);
    b.llx -= kShift;
    b.lly -= kShift;
    b.urx -= kShift;
    b.ury -= kShift;
    found.push_back(b);
  }
  // A page per file, or none can be told apart.
  const bool ran = rc == 0 && found.size() == paths.size();
  for (size_t i = 0; i < paths.size(); ++i) {
    // The box is copied before the log is set, because the copy replaces the whole record.
    if (ran) boxes[i] = found[i];
    boxes[i].ok = ran && found[i].ok;
    boxes[i].log = log;
  }
  return boxes;
}

Bitmap Crop(const Bitmap& b, int x, int y, int w, int h) {
  Bitmap c;
  // The corner is clamped before the size, so the room left is never negative: in a width of 100,
  // x = 90 and w = 30 give 10 columns.
  x = std::clamp(x, 0, b.width);
  y = std::clamp(y, 0, b.height);
  c.width = std::clamp(w, 0, b.width - x);
  c.height = std::clamp(h, 0, b.height - y);
  c.px.resize(size_t(c.width) * size_t(c.height));
  for (int row = 0; row < c.height; ++row)
    std::memcpy(&c.px[size_t(row) * size_t(c.width)], &b.px[size_t(y + row) * size_t(b.width) + size_t(x)],
                size_t(c.width));
  return c;
}

bool GhostscriptConversion(const std::string& eps, const std::string& pdf) {
  std::error_code ec;
  // The converter takes its input from this one path, so the copy must be in place before
  // QvGhostscriptPdf runs, replacing whatever an earlier call put there.
  if (!std::filesystem::copy_file(eps, QvGhostscriptInput(), std::filesystem::copy_options::overwrite_existing, ec))
    return false;
  std::string converted;
  if (!QvGhostscriptPdf(&converted)) return false;
  std::ofstream(pdf, std::ios::binary) << converted;
  return true;
}

}  // namespace qvtest
