#include "common/Ghostscript.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/Decode.h"

namespace qvtest {

bool ReadPngGray(const std::string& path, Bitmap* out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_GRAY;
  out->width = int(image.width);
  out->height = int(image.height);
  out->px.assign(PNG_IMAGE_SIZE(image), 0);
  const bool ok = png_image_finish_read(&image, nullptr, out->px.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

GsRender RenderWithGhostscript(const std::string& path, int dpi, const std::vector<std::string>& extra) {
  GsRender r;
  const std::string png = path + ".png";
  std::remove(png.c_str());
  std::vector<std::string> argv = {"gs",           "-dSAFER",          "-dBATCH",
                                   "-dNOPAUSE",    "-dEPSCrop",        "-sDEVICE=pnggray",
                                   "-r" + std::to_string(dpi), "-sOutputFile=" + png};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back(path);
  std::string out, err;
  const int rc = RunCapture(argv, &out, &err);
  r.log = out + err;
  // Ghostscript reports some PostScript errors and still exits 0.
  const bool errors = r.log.find("Error") != std::string::npos;
  r.ok = rc == 0 && !errors && ReadPngGray(png, &r.bitmap);
  return r;
}

GsBox GhostscriptBbox(const std::string& path) {
  GsBox b;
  std::string out, err;
  // The page is moved up and right, so that paint left of or below the
  // origin is measured too rather than cut off at the page's edge.
  constexpr double kShift = 100;
  const int rc = RunCapture(
      {"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-q", "-sDEVICE=bbox", "-c", "100 100 translate", "-f", path}, &out,
      &err);
  b.log = out + err;
  const size_t at = b.log.find("%%HiResBoundingBox:");
  if (rc != 0 || at == std::string::npos) return b;
  b.ok = std::sscanf(b.log.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &b.llx, &b.lly, &b.urx, &b.ury) == 4;
  b.llx -= kShift;
  b.lly -= kShift;
  b.urx -= kShift;
  b.ury -= kShift;
  return b;
}

Bitmap Crop(const Bitmap& b, int x, int y, int w, int h) {
  Bitmap c;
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

}  // namespace qvtest
