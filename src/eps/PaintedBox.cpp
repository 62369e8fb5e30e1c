// What a page paints, read back from the operators the writers put on the
// stream: the bounding box of a single code must hold all of it, and only
// what was written tells it exactly (text in a font overhanging the symbol,
// a stroked frame reaching half its width outside, anything a writer adds).
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "eps/Eps.h"
#include "toolbox/Drawing.h"
#include "toolbox/Fonts.h"

void QvExtent::add(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (!any) {
    x0 = x1 = x;
    y0 = y1 = y;
    any = true;
    return;
  }
  x0 = std::min(x0, x);
  x1 = std::max(x1, x);
  y0 = std::min(y0, y);
  y1 = std::max(y1, y);
}

void QvExtent::add(const QvExtent& e) {
  if (!e.any) return;
  add(e.x0, e.y0);
  add(e.x1, e.y1);
}

namespace {

struct Point {
  double x, y;
};

// One subpath: its points (curves already reduced to their extremes) and
// the segments a stroke follows.
struct Segment {
  Point a, b;
};

double Bezier(double p0, double p1, double p2, double p3, double t) {
  const double u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

// The parameters in (0, 1) where one coordinate of a cubic has an extreme.
int Extremes(double p0, double p1, double p2, double p3, double t[2]) {
  const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
  int n = 0;
  auto keep = [&](double v) {
    if (v > 0 && v < 1) t[n++] = v;
  };
  if (std::fabs(a) < 1e-12) {
    if (std::fabs(b) > 1e-12) keep(-c / b);
    return n;
  }
  const double d = b * b - 4 * a * c;
  if (d < 0) return 0;
  const double r = std::sqrt(d);
  keep((-b + r) / (2 * a));
  keep((-b - r) / (2 * a));
  return n;
}

// The characters that end a token of the page description.
struct Delimiters {
  bool is[256] = {};
  constexpr Delimiters() {
    for (const char c : std::string_view(" \r\n\t[]{}()%")) is[static_cast<unsigned char>(c)] = true;
  }
};
constexpr Delimiters kDelimiters;

// A number as the writer writes it ([-]digits[.digits], at most 15 digits)
// without the general parser: the digits as a whole number, divided by a
// power of ten. Both are exact in a double, so the quotient is the correctly
// rounded value, the one from_chars gives. false for any other form.
bool PlainDecimal(std::string_view t, double* v) {
  static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  size_t i = 0;
  const bool negative = !t.empty() && t[0] == '-';
  if (negative) ++i;
  uint64_t digits = 0;
  int count = 0, decimals = 0;
  bool point = false, any = false;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9') {
      if (++count > 15) return false;
      digits = digits * 10 + uint64_t(c - '0');
      if (point) ++decimals;
      any = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (!any) return false;
  const double q = double(digits) / kTens[decimals];
  *v = negative ? -q : q;
  return true;
}

class Reader {
 public:
  QvExtent painted;

  void Run(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == '%') {  // a comment runs to the end of its line
        while (i < text.size() && text[i] != '\r' && text[i] != '\n') ++i;
        continue;
      }
      if (c == '(') {
        i = String(text, i + 1);
        continue;
      }
      if (c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '[' || c == ']' || c == '{' || c == '}') {
        ++i;
        continue;
      }
      size_t e = i;
      while (e < text.size() && !kDelimiters.is[static_cast<unsigned char>(text[e])]) ++e;
      Token(text.substr(i, e - i));
      i = e;
    }
  }

 private:
  std::vector<double> nums_;
  std::string name_;      // the last name given (/_Font)
  std::string string_;    // the last string given
  std::vector<Point> points_;
  std::vector<Segment> segments_;
  Point start_{0, 0}, at_{0, 0};
  double width_ = 1;      // line width of strokes
  double dx_ = 0, dy_ = 0;  // translation
  short font_ = 0;
  Style face_ = 0;
  double size_ = 0;
  double tm_[6] = {1, 0, 0, 1, 0, 0};

  size_t String(std::string_view text, size_t i) {
    string_.clear();
    int depth = 1;
    while (i < text.size()) {
      char c = text[i++];
      if (c == '\\' && i < text.size()) {
        c = text[i++];
        if (c == 'r') c = '\r';
        else if (c == 'n') c = '\n';
        string_ += c;
        continue;
      }
      if (c == '(') ++depth;
      if (c == ')' && --depth == 0) break;
      string_ += c;
    }
    return i;
  }

  bool Pop(int n, double* out) {
    if (int(nums_.size()) < n) return false;
    std::copy(nums_.end() - n, nums_.end(), out);
    nums_.resize(nums_.size() - size_t(n));
    return true;
  }

  Point Page(double x, double y) const { return {x + dx_, y + dy_}; }

  void LineTo(Point p) {
    segments_.push_back({at_, p});
    points_.push_back(p);
    at_ = p;
  }

  void Fill() {
    for (const Point& p : points_) painted.add(p.x, p.y);
    Clear();
  }

  // Butt ends and mitred corners: each segment widens across its own
  // direction by half the line width.
  void Stroke() {
    const double h = width_ / 2;
    for (const Segment& s : segments_) {
      const double lx = s.b.x - s.a.x, ly = s.b.y - s.a.y;
      const double len = std::hypot(lx, ly);
      if (len == 0) continue;
      const double nx = -ly / len * h, ny = lx / len * h;
      for (const Point& p : {s.a, s.b}) {
        painted.add(p.x + nx, p.y + ny);
        painted.add(p.x - nx, p.y - ny);
      }
    }
    Clear();
  }

  void Clear() {
    points_.clear();
    segments_.clear();
  }

  void Show() {
    if (font_ == 0 || !(size_ > 0)) return;
    double pen = 0;
    for (unsigned char c : string_) {
      double box[4];
      if (QvCharInkBox(font_, face_, size_, c, box)) {
        for (double x : {box[0], box[2]})
          for (double y : {box[1], box[3]}) {
            const double gx = pen + x;
            const Point p = Page(tm_[0] * gx + tm_[2] * y + tm_[4], tm_[1] * gx + tm_[3] * y + tm_[5]);
            painted.add(p.x, p.y);
          }
      }
      pen += QvCharAdvance(font_, face_, size_, c, true);
    }
  }

  void SetFont(double size) {
    std::string n = name_.rfind("/_", 0) == 0 ? name_.substr(2) : name_;
    face_ = 0;
    const std::string suffix = "-Bold";
    if (n.size() > suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0) {
      n.resize(n.size() - suffix.size());
      face_ = bold;
    }
    font_ = QvFontNumber(n.c_str());
    size_ = size;
  }

  void Token(std::string_view t) {
    double v;
    if (PlainDecimal(t, &v)) {
      nums_.push_back(v);
      return;
    }
    // Other numbers (exponents, more digits, inf, nan) by the general
    // parser; operators and names never begin as numbers do.
    const char c = t[0];
    const bool numeric = (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'i' || c == 'I' || c == 'n' || c == 'N';
    const auto r = numeric ? std::from_chars(t.data(), t.data() + t.size(), v) : std::from_chars_result{t.data(), std::errc::invalid_argument};
    if (r.ec == std::errc() && r.ptr == t.data() + t.size()) {
      nums_.push_back(v);
      return;
    }
    if (t[0] == '/') {
      name_.assign(t);
      nums_.clear();
      return;
    }
    double a[7];
    if (t == "m") {
      if (Pop(2, a)) {
        start_ = at_ = Page(a[0], a[1]);
        points_.push_back(at_);
      }
    } else if (t == "l" || t == "L") {
      if (Pop(2, a)) LineTo(Page(a[0], a[1]));
    } else if (t == "c" || t == "C") {
      if (Pop(6, a)) {
        const Point p0 = at_, p1 = Page(a[0], a[1]), p2 = Page(a[2], a[3]), p3 = Page(a[4], a[5]);
        double ts[4];
        int n = Extremes(p0.x, p1.x, p2.x, p3.x, ts);
        n += Extremes(p0.y, p1.y, p2.y, p3.y, ts + n);
        for (int k = 0; k < n; ++k)
          points_.push_back({Bezier(p0.x, p1.x, p2.x, p3.x, ts[k]), Bezier(p0.y, p1.y, p2.y, p3.y, ts[k])});
        segments_.push_back({p0, p3});
        points_.push_back(p3);
        at_ = p3;
      }
    } else if (t == "h") {
      LineTo(start_);
    } else if (t == "f" || t == "F") {
      Fill();
    } else if (t == "s") {
      LineTo(start_);
      Stroke();
    } else if (t == "S") {
      Stroke();
    } else if (t == "n" || t == "N") {
      Clear();
    } else if (t == "w") {
      if (Pop(1, a)) width_ = a[0];
    } else if (t == "translate") {
      if (Pop(2, a)) {
        dx_ += a[0];
        dy_ += a[1];
      }
    } else if (t == "z") {  // /_Font size leading 0 0 z
      if (Pop(4, a)) SetFont(a[0]);
    } else if (t == "Tf") {  // /_Font size Tf
      if (Pop(1, a)) SetFont(a[0]);
    } else if (t == "e") {  // [a b c d x y]e
      if (Pop(6, a)) std::copy(a, a + 6, tm_);
    } else if (t == "Tp") {  // a b c d x y 0 Tp
      if (Pop(7, a)) std::copy(a, a + 6, tm_);
    } else if (t == "t" || t == "Tx") {
      Show();
    }
    nums_.clear();
  }
};

}  // namespace

QvExtent QvPaintedExtent(std::string_view body) {
  Reader reader;
  reader.Run(body);
  return reader.painted;
}
