// Makes the application's desktop icons from its logo (resources/128.png):
// the logo's bars on a white rounded square, over the logo's blue rule, as
// PNG files in the hicolor theme's layout.
//   make_icons LOGO OUTDIR NAME SIZE...
// writes OUTDIR/hicolor/SIZExSIZE/apps/NAME.png for each size.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

uint32_t Pixel(cairo_surface_t* s, int x, int y) {
  const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const uint32_t*>(row)[x];
}

bool Dark(uint32_t p) { return ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80; }
bool White(uint32_t p) { return ((p >> 16) & 0xFF) > 230 && ((p >> 8) & 0xFF) > 230 && (p & 0xFF) > 230; }

// The logo's bars: the dark pixels of its left third.
Box FindBars(cairo_surface_t* logo) {
  const int w = cairo_image_surface_get_width(logo), h = cairo_image_surface_get_height(logo);
  Box b{w, h, 0, 0};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w / 3; ++x)
      if (Dark(Pixel(logo, x, y))) {
        b.left = std::min(b.left, x), b.top = std::min(b.top, y);
        b.right = std::max(b.right, x + 1), b.bottom = std::max(b.bottom, y + 1);
      }
  return b;
}

// The colour of the rule under the bars: the first pixel below them that is
// neither white nor dark.
bool FindRuleColour(cairo_surface_t* logo, const Box& bars, double rgb[3]) {
  const int h = cairo_image_surface_get_height(logo);
  for (int y = bars.bottom; y < h; ++y) {
    const uint32_t p = Pixel(logo, bars.left + 2, y);
    if (!White(p) && !Dark(p)) {
      rgb[0] = ((p >> 16) & 0xFF) / 255.0, rgb[1] = ((p >> 8) & 0xFF) / 255.0, rgb[2] = (p & 0xFF) / 255.0;
      return true;
    }
  }
  return false;
}

void RoundedSquare(cairo_t* cr, double x, double y, double size, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + size - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + size - radius, y + size - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + size - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

bool WriteIcon(cairo_surface_t* logo, const Box& bars, const double rule[3], int size, const std::string& path) {
  cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(icon);
  const double s = size;
  // The white tile with a thin grey edge.
  RoundedSquare(cr, 0.5, 0.5, s - 1, s * 0.14);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.72, 0.72, 0.72);
  cairo_set_line_width(cr, std::max(1.0, s / 64));
  cairo_stroke(cr);
  // The bars, as tall as 58 % of the tile, centred above the rule.
  const double barsW = bars.right - bars.left, barsH = bars.bottom - bars.top;
  const double scale = s * 0.58 / barsH;
  const double x = (s - barsW * scale) / 2, y = s * 0.14;
  cairo_save(cr);
  cairo_rectangle(cr, x, y, barsW * scale, barsH * scale);
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, logo, -bars.left, -bars.top);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  // The rule.
  cairo_rectangle(cr, s * 0.16, s * 0.78, s * 0.68, std::max(1.0, std::round(s * 0.06)));
  cairo_set_source_rgb(cr, rule[0], rule[1], rule[2]);
  cairo_fill(cr);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(icon, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(icon);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: make_icons LOGO OUTDIR NAME SIZE...\n");
    return 2;
  }
  cairo_surface_t* logo = cairo_image_surface_create_from_png(argv[1]);
  if (cairo_surface_status(logo) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "make_icons: cannot read %s\n", argv[1]);
    cairo_surface_destroy(logo);
    return 1;
  }
  // One pixel layout to read: 32-bit, whatever the PNG held.
  cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_image_surface_get_width(logo),
                                                    cairo_image_surface_get_height(logo));
  cairo_t* cr = cairo_create(rgb);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_surface(cr, logo, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(logo);
  cairo_surface_flush(rgb);

  int status = 0;
  const Box bars = FindBars(rgb);
  double rule[3];
  if (bars.right <= bars.left || !FindRuleColour(rgb, bars, rule)) {
    std::fprintf(stderr, "make_icons: %s has no bars over a coloured rule\n", argv[1]);
    status = 1;
  }
  for (int i = 4; i < argc && status == 0; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 8 || size > 1024) {
      std::fprintf(stderr, "make_icons: bad size %s\n", argv[i]);
      status = 1;
      break;
    }
    const std::string dims = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path dir = std::filesystem::path(argv[2]) / "hicolor" / dims / "apps";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::string path = (dir / (std::string(argv[3]) + ".png")).string();
    if (!WriteIcon(rgb, bars, rule, size, path)) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
      status = 1;
    }
  }
  cairo_surface_destroy(rgb);
  cairo_debug_reset_static_data();
  return status;
}
