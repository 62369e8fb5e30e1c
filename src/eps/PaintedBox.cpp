// What a page paints, read from the operators the writers put on the
// stream as they write them: the bounding box of a single code must hold all
// of it, and only what was written tells it exactly (text in a font
// overhanging the symbol, a stroked frame reaching half its width outside,
// anything a writer adds).
#include <algorithm>
#include <array>
#include <cstdlib>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "eps/PaintReader.h"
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

}  // namespace

// The digits as a whole number, divided by a power of ten. Both are exact in
// a double, so the quotient is the correctly rounded value, the one
// from_chars gives.
bool QvPlainDecimal(std::string_view t, double* v) {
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


void QvPaintReader::Reset() {
  // Everything as a new reader has it, keeping the storage for the next page.
  mode_ = Mode::kBetween;
  token_.clear();
  depth_ = 0;
  escape_ = false;
  painted_ = QvExtent();
  apart_ = false;
  count_ = 0;
  name_.clear();
  string_.clear();
  path_ = QvExtent();
  segments_.clear();
  start_ = at_ = Point{0, 0};
  width_ = 1;
  dx_ = dy_ = 0;
  saved_.clear();
  font_ = 0;
  face_ = 0;
  size_ = 0;
  const double identity[6] = {1, 0, 0, 1, 0, 0};
  std::copy(identity, identity + 6, tm_);
}

void QvPaintReader::Text(const char* bytes, size_t n) {
  // The most common piece: one operator of one character on its own line
  // (" l\r" after a point), which reads as that operator.
  if (n == 3 && mode_ == Mode::kBetween && bytes[0] == ' ' && bytes[2] == '\r' &&
      !kDelimiters.is[static_cast<unsigned char>(bytes[1])] && (bytes[1] < '0' || bytes[1] > '9') && bytes[1] != '/') {
    Operator(bytes[1]);
    return;
  }
  const char* p = bytes;
  const char* const end = bytes + n;
  while (p < end) {
    switch (mode_) {
      case Mode::kToken: {
        const char* q = p;
        while (q < end && !kDelimiters.is[static_cast<unsigned char>(*q)]) ++q;
        token_.append(p, size_t(q - p));
        p = q;
        if (p < end) EndToken();  // the delimiter is read afresh below
        break;
      }
      case Mode::kComment:  // a comment runs to the end of its line
        while (p < end && *p != '\r' && *p != '\n') ++p;
        if (p < end) mode_ = Mode::kBetween;
        break;
      case Mode::kString:
        String(static_cast<unsigned char>(*p++));
        break;
      case Mode::kBetween: {
        const char c = *p++;
        if (c == '%') {
          mode_ = Mode::kComment;
        } else if (c == '(') {
          mode_ = Mode::kString;
          depth_ = 1;
          escape_ = false;
          string_.clear();
        } else if (!kDelimiters.is[static_cast<unsigned char>(c)]) {
          // A token that ends within this piece is read where it stands.
          const char* q = p;
          while (q < end && !kDelimiters.is[static_cast<unsigned char>(*q)]) ++q;
          if (q < end) {
            Token(std::string_view(p - 1, size_t(q - p + 1)));
          } else {
            mode_ = Mode::kToken;
            token_.assign(p - 1, size_t(q - p + 1));
          }
          p = q;
        }
        // Blanks, line ends, brackets and braces separate; a ")" outside a
        // string is no token and is passed over.
        break;
      }
    }
  }
}

void QvPaintReader::String(unsigned char c) {
  if (escape_) {
    escape_ = false;
    string_ += c == 'r' ? '\r' : c == 'n' ? '\n' : char(c);
    return;
  }
  if (c == '\\') {
    escape_ = true;
    return;
  }
  if (c == '(') ++depth_;
  if (c == ')' && --depth_ == 0) {
    mode_ = Mode::kBetween;
    return;
  }
  string_ += char(c);
}

void QvPaintReader::EndToken() {
  mode_ = Mode::kBetween;
  Token(token_);
}

void QvPaintReader::NumberText(std::string_view text) {
  double v;
  if (QvPlainDecimal(text, &v)) {
    Number(v);
    return;
  }
  Text(text);
  if (mode_ == Mode::kToken) EndToken();  // the delimiter that follows it
}

QvExtent QvPaintReader::Painted() const {
  if (mode_ != Mode::kToken) return painted_;
  QvPaintReader ended = *this;
  ended.EndToken();
  return ended.painted_;
}

bool QvPaintReader::Pop(int n, double* out) {
  if (count_ < size_t(n)) return false;
  count_ -= size_t(n);
  for (int i = 0; i < n; ++i) out[i] = nums_[(count_ + size_t(i)) % kKept];
  return true;
}

void QvPaintReader::LineTo(Point p) {
  segments_.push_back({at_, p});
  AddPoint(p);
  at_ = p;
}

void QvPaintReader::Fill() {
  painted_.add(path_);
  Clear();
  ++fills_;
}

bool QvPaintReader::BeginRepeat() {
  if (mode_ != Mode::kBetween || apart_) return false;
  apart_ = true;
  paintedBefore_ = painted_;
  pathBefore_ = path_;
  painted_ = QvExtent();
  path_ = QvExtent();
  fills_ = 0;
  return true;
}

bool QvPaintReader::EndRepeat(Repeat* repeat) {
  if (!apart_) return false;
  apart_ = false;
  const bool whole = mode_ == Mode::kBetween && fills_ > 0 && !path_.any && segments_.empty();
  if (whole) {
    repeat->painted = painted_;
    repeat->start[0] = start_.x;
    repeat->start[1] = start_.y;
    repeat->at[0] = at_.x;
    repeat->at[1] = at_.y;
    repeat->dx = dx_;
    repeat->dy = dy_;
  }
  // The path open before the piece was painted by its first fill; without
  // a fill it is still open, now with the piece's points.
  const QvExtent piece = painted_;
  painted_ = paintedBefore_;
  painted_.add(piece);
  if (fills_ > 0) painted_.add(pathBefore_);
  else path_.add(pathBefore_);
  return whole;
}

bool QvPaintReader::ApplyRepeat(const Repeat& repeat) {
  if (mode_ != Mode::kBetween || apart_ || repeat.dx != dx_ || repeat.dy != dy_) return false;
  painted_.add(path_);
  painted_.add(repeat.painted);
  Clear();
  start_ = {repeat.start[0], repeat.start[1]};
  at_ = {repeat.at[0], repeat.at[1]};
  count_ = 0;
  return true;
}

// Butt ends and mitred corners: each segment widens across its own
// direction by half the line width.
void QvPaintReader::Stroke() {
  const double h = width_ / 2;
  for (const Segment& s : segments_) {
    const double lx = s.b.x - s.a.x, ly = s.b.y - s.a.y;
    const double len = std::hypot(lx, ly);
    if (len == 0) continue;
    const double nx = -ly / len * h, ny = lx / len * h;
    for (const Point& p : {s.a, s.b}) {
      painted_.add(p.x + nx, p.y + ny);
      painted_.add(p.x - nx, p.y - ny);
    }
  }
  Clear();
}

void QvPaintReader::Clear() {
  path_ = QvExtent();
  segments_.clear();
}

void QvPaintReader::Show() {
  if (font_ == 0 || !(size_ > 0)) return;
  double pen = 0;
  for (unsigned char c : string_) {
    double box[4];
    if (QvCharInkBox(font_, face_, size_, c, box)) {
      for (double x : {box[0], box[2]})
        for (double y : {box[1], box[3]}) {
          const double gx = pen + x;
          const Point p = Page(tm_[0] * gx + tm_[2] * y + tm_[4], tm_[1] * gx + tm_[3] * y + tm_[5]);
          painted_.add(p.x, p.y);
        }
    }
    pen += QvCharAdvance(font_, face_, size_, c, true);
  }
}

void QvPaintReader::SetFont(double size) {
  std::string n = name_.rfind("/_", 0) == 0 ? name_.substr(2) : name_;
  // PDF text names its font resource (/F1, /F2 ...): the font it stands for.
  if (name_.size() > 2 && name_.compare(0, 2, "/F") == 0 &&
      name_.find_first_not_of("0123456789", 2) == std::string::npos) {
    std::string mac, ps;
    std::array<bool, 256> shown;
    if (QvPdfFontShown(std::atoi(name_.c_str() + 2), &mac, &ps, &shown)) n = mac;
  }
  font_ = QvPdfFontFace(n, &face_);
  size_ = size;
}

void QvPaintReader::Operate(char op, const double* values, int count) {
  // The path operators that take exactly the numbers given take them here.
  if (count == 2 && (op == 'm' || op == 'l' || op == 'L')) {
    count_ = 0;
    const Point p = Page(values[0], values[1]);
    if (op == 'm') {
      start_ = at_ = p;
      AddPoint(p);
    } else {
      LineTo(p);
    }
    return;
  }
  for (int i = 0; i < count; ++i) Number(values[i]);
  Operator(op);
}

void QvPaintReader::Operator(char op) {
  double a[7];
  switch (op) {
    case 'm':
      if (Pop(2, a)) {
        start_ = at_ = Page(a[0], a[1]);
        AddPoint(at_);
      }
      break;
    case 'l':
    case 'L':
      if (Pop(2, a)) LineTo(Page(a[0], a[1]));
      break;
    case 'c':
    case 'C':
      if (Pop(6, a)) {
        const Point p0 = at_, p1 = Page(a[0], a[1]), p2 = Page(a[2], a[3]), p3 = Page(a[4], a[5]);
        double ts[4];
        int n = Extremes(p0.x, p1.x, p2.x, p3.x, ts);
        n += Extremes(p0.y, p1.y, p2.y, p3.y, ts + n);
        for (int k = 0; k < n; ++k)
          AddPoint({Bezier(p0.x, p1.x, p2.x, p3.x, ts[k]), Bezier(p0.y, p1.y, p2.y, p3.y, ts[k])});
        segments_.push_back({p0, p3});
        AddPoint(p3);
        at_ = p3;
      }
      break;
    case 'h':
      LineTo(start_);
      break;
    case 'f':
    case 'F':
      Fill();
      break;
    case 's':
      LineTo(start_);
      Stroke();
      break;
    case 'S':
      Stroke();
      break;
    case 'n':
    case 'N':
      Clear();
      break;
    case 'q':  // PDF: the graphics state kept, with its translation
      saved_.push_back({dx_, dy_});
      break;
    case 'Q':
      if (!saved_.empty()) {
        dx_ = saved_.back().x;
        dy_ = saved_.back().y;
        saved_.pop_back();
      }
      break;
    case 'w':
      if (Pop(1, a)) width_ = a[0];
      break;
    case 'z':  // /_Font size leading 0 0 z
      if (Pop(4, a)) SetFont(a[0]);
      break;
    case 'e':  // [a b c d x y]e
      if (Pop(6, a)) std::copy(a, a + 6, tm_);
      break;
    case 't':
      Show();
      break;
    default:
      break;
  }
  count_ = 0;
}

void QvPaintReader::Token(std::string_view t) {
  // A single character other than a digit is no number in either parser
  // below: straight to the operators.
  if (t.size() == 1 && (t[0] < '0' || t[0] > '9') && t[0] != '/') {
    Operator(t[0]);
    return;
  }
  double v;
  if (QvPlainDecimal(t, &v)) {
    Number(v);
    return;
  }
  // Other numbers (exponents, more digits, inf, nan) by the general
  // parser; operators and names never begin as numbers do.
  const char c = t[0];
  const bool numeric = (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 'i' || c == 'I' || c == 'n' || c == 'N';
  const auto r = numeric ? std::from_chars(t.data(), t.data() + t.size(), v)
                         : std::from_chars_result{t.data(), std::errc::invalid_argument};
  if (r.ec == std::errc() && r.ptr == t.data() + t.size()) {
    Number(v);
    return;
  }
  if (c == '/') {
    name_.assign(t);
    count_ = 0;
    return;
  }
  double a[7];
  if (t == "translate") {
    if (Pop(2, a)) {
      dx_ += a[0];
      dy_ += a[1];
    }
  } else if (t == "Tf") {  // /_Font size Tf
    if (Pop(1, a)) SetFont(a[0]);
  } else if (t == "Tp") {  // a b c d x y 0 Tp
    if (Pop(7, a)) std::copy(a, a + 6, tm_);
  } else if (t == "Tx" || t == "Tj") {
    Show();
  } else if (t == "cm") {  // PDF: a b c d e f cm; a translation moves what follows
    if (Pop(6, a) && a[0] == 1 && a[1] == 0 && a[2] == 0 && a[3] == 1) {
      dx_ += a[4];
      dy_ += a[5];
    }
  } else if (t == "Tm") {  // PDF: a b c d x y Tm
    if (Pop(6, a)) std::copy(a, a + 6, tm_);
  } else if (t == "re") {  // PDF: x y w h re
    if (Pop(4, a)) {
      start_ = at_ = Page(a[0], a[1]);
      AddPoint(at_);
      LineTo(Page(a[0] + a[2], a[1]));
      LineTo(Page(a[0] + a[2], a[1] + a[3]));
      LineTo(Page(a[0], a[1] + a[3]));
      LineTo(start_);
    }
  }
  count_ = 0;
}

QvExtent QvPaintedExtent(std::string_view body) {
  QvPaintReader reader;
  reader.Text(body);
  return reader.Painted();
}
