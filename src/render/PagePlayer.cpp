// A label item in the picture of its label drawn from its page code: the
// PDF operators the document writer gives for the item (paths, fills,
// strokes, colours and text) played into the current port, so that the
// canvas, the recorded picture (PICT, TIFF, clipboard) and a raster print
// show every item where and as the EPS, PDF and vector print show it.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "eps/Eps.h"
#include "eps/EpsText.h"
#include "label/LabelItems.h"
#include "render/Render.h"
#include "toolbox/Fonts.h"

namespace {

struct Pt {
  double x = 0, y = 0;
};

// An affine matrix as PDF writes it: [a b c d e f].
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  Pt apply(Pt p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  // This matrix applied after m (PDF's "m cm": m then the current one).
  Matrix after(const Matrix& m) const {
    return {m.a * a + m.b * c, m.a * b + m.b * d, m.c * a + m.d * c,
            m.c * b + m.d * d, m.e * a + m.f * c + e, m.e * b + m.f * d + f};
  }
};

struct State {
  Matrix ctm;
  RGBColor fill{0, 0, 0}, stroke{0, 0, 0};
  double width = 1;
};

// The colour a picture shows for CMYK fractions, as the picture renderer
// shows the same percentages.
RGBColor FromCmyk(double c, double m, double y, double k) {
  const auto pct = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 100)); };
  RGBColor out;
  QvRGBFromCMYK(pct(c), pct(m), pct(y), pct(k), &out);
  return out;
}

RGBColor FromGrey(double g) {
  const auto v = static_cast<unsigned short>(std::lround(std::clamp(g, 0.0, 1.0) * 65535));
  return RGBColor{v, v, v};
}

class Player {
 public:
  // Page points (the label's, y upwards) to drawing units: P, the item's
  // rectangle on the page, lands on box at k units per point.
  // shapes: the page of a shape item, whose rings are its frame or outline.
  Player(const Rect& P, const Rect& box, double k, const std::vector<std::string>& fonts, bool shapes)
      : origin_{double(P.left), double(P.top)}, box_(box), k_(k), fonts_(fonts), shapes_(shapes) {}
  // The page from origin (page points: the top-left corner of what lands on
  // box) on.
  Player(Pt origin, const Rect& box, double k, const std::vector<std::string>& fonts)
      : origin_(origin), box_(box), k_(k), fonts_(fonts), shapes_(false) {}

  void Play(const std::string& text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
      const char c = text[i];
      if (c == ' ' || c == '\r' || c == '\n' || c == '\t') {
        ++i;
      } else if (c == '%') {
        while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
      } else if (c == '(') {
        i = String(text, i + 1);
      } else if (c == '/') {
        const size_t s = ++i;
        while (i < n && !Delimiter(text[i])) ++i;
        name_.assign(text, s, i - s);
      } else if (c == '[' || c == ']') {
        ++i;  // the dash array: not drawn
      } else {
        const size_t s = i;
        while (i < n && !Delimiter(text[i])) ++i;
        Token(std::string_view(text).substr(s, i - s));
        if (i == s) ++i;
      }
    }
  }

 private:
  static bool Delimiter(char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '(' || c == ')' || c == '/' || c == '[' ||
           c == ']' || c == '%';
  }

  // A string operand, from just after its opening parenthesis; where its
  // text ends.
  size_t String(const std::string& text, size_t i) {
    string_.clear();
    int depth = 1;
    while (i < text.size()) {
      char c = text[i++];
      if (c == '\\' && i < text.size()) {
        const char e = text[i++];
        switch (e) {
          case 'n': c = '\n'; break;
          case 'r': c = '\r'; break;
          case 't': c = '\t'; break;
          case 'b': c = '\b'; break;
          case 'f': c = '\f'; break;
          default:
            if (e >= '0' && e <= '7') {
              int v = e - '0';
              for (int k = 0; k < 2 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++k) v = v * 8 + (text[i++] - '0');
              c = char(v);
            } else {
              c = e;
            }
        }
      } else if (c == '(') {
        ++depth;
      } else if (c == ')') {
        if (--depth == 0) break;
      }
      string_ += c;
    }
    return i;
  }

  void Token(std::string_view t) {
    char* end = nullptr;
    const std::string s(t);
    const double v = std::strtod(s.c_str(), &end);
    if (end && *end == 0 && !s.empty()) {
      if (count_ < kMost) nums_[count_++] = v;
      else std::copy(nums_ + 1, nums_ + kMost, nums_), nums_[kMost - 1] = v;
      return;
    }
    Operator(s);
    count_ = 0;
  }

  bool Take(int n, double* out) const {
    if (count_ < n) return false;
    std::copy(nums_ + count_ - n, nums_ + count_, out);
    return true;
  }

  void Operator(const std::string& op) {
    double v[6];
    if (op == "q") {
      saved_.push_back(st_);
    } else if (op == "Q") {
      if (!saved_.empty()) st_ = saved_.back(), saved_.pop_back();
    } else if (op == "cm") {
      if (Take(6, v)) st_.ctm = st_.ctm.after(Matrix{v[0], v[1], v[2], v[3], v[4], v[5]});
    } else if (op == "w") {
      if (Take(1, v)) st_.width = v[0];
    } else if (op == "k" || op == "K") {
      if (Take(4, v)) (op == "k" ? st_.fill : st_.stroke) = FromCmyk(v[0], v[1], v[2], v[3]);
    } else if (op == "g" || op == "G") {
      if (Take(1, v)) (op == "g" ? st_.fill : st_.stroke) = FromGrey(v[0]);
    } else if (op == "rg" || op == "RG") {
      if (Take(3, v)) {
        const auto ch = [](double x) { return static_cast<unsigned short>(std::lround(std::clamp(x, 0.0, 1.0) * 65535)); };
        (op == "rg" ? st_.fill : st_.stroke) = RGBColor{ch(v[0]), ch(v[1]), ch(v[2])};
      }
    } else if (op == "m") {
      if (Take(2, v)) path_.push_back({Page(v[0], v[1])}), at_ = {v[0], v[1]};
    } else if (op == "l") {
      if (Take(2, v)) PathLineTo(v[0], v[1]);
    } else if (op == "c") {
      if (Take(6, v)) CurveTo(v);
    } else if (op == "h") {
      Close();
    } else if (op == "re") {
      if (Take(4, v)) {
        path_.push_back({Page(v[0], v[1]), Page(v[0] + v[2], v[1]), Page(v[0] + v[2], v[1] + v[3]),
                         Page(v[0], v[1] + v[3]), Page(v[0], v[1])});
      }
    } else if (op == "f" || op == "F" || op == "f*") {
      Fill();
      path_.clear();
    } else if (op == "S") {
      Stroke();
      path_.clear();
    } else if (op == "s") {
      Close();
      Stroke();
      path_.clear();
    } else if (op == "B" || op == "B*" || op == "b" || op == "b*") {
      if (op[0] == 'b') Close();
      Fill();
      Stroke();
      path_.clear();
    } else if (op == "n") {
      path_.clear();
    } else if (op == "BT") {
      tm_ = Matrix{};
    } else if (op == "Tf") {
      if (Take(1, v) && name_.size() > 1 && name_[0] == 'F') {
        font_ = std::atoi(name_.c_str() + 1);
        size_ = v[0];
      }
    } else if (op == "Tm") {
      if (Take(6, v)) tm_ = Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
    } else if (op == "Td") {
      if (Take(2, v)) tm_.e += v[0], tm_.f += v[1];
    } else if (op == "Tj") {
      Show();
    }
    // Anything else (line caps and joins, dashes, the miter limit, ET) draws
    // nothing.
  }

  // A point of the page code in drawing units.
  Pt Page(double x, double y) const {
    const Pt p = st_.ctm.apply({x, y});
    return {box_.left + (p.x - origin_.x) * k_, box_.top + (origin_.y - p.y) * k_};
  }

  void PathLineTo(double x, double y) {
    if (path_.empty()) path_.push_back({Page(at_.x, at_.y)});
    path_.back().push_back(Page(x, y));
    at_ = {x, y};
  }

  void CurveTo(const double* v) {
    if (path_.empty()) path_.push_back({Page(at_.x, at_.y)});
    const Pt p0 = at_, p1{v[0], v[1]}, p2{v[2], v[3]}, p3{v[4], v[5]};
    // Enough straight pieces that none strays half a unit from the curve.
    const double span = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
                        std::hypot(p3.x - p2.x, p3.y - p2.y);
    const int pieces = std::clamp(int(std::ceil(std::sqrt(span * k_))), 2, 64);
    for (int i = 1; i <= pieces; ++i) {
      const double t = double(i) / pieces, u = 1 - t;
      const double x = u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x;
      const double y = u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y;
      path_.back().push_back(Page(x, y));
    }
    at_ = p3;
  }

  void Close() {
    if (!path_.empty() && !path_.back().empty()) {
      const Pt first = path_.back().front();
      path_.back().push_back(first);
      path_.push_back({first});
    }
  }

  static short Unit(double v) { return short(std::clamp(std::lround(v), -32767L, 32767L)); }

  // A closed path of four corners along the axes: a rectangle.
  static bool AsRect(const std::vector<Pt>& s, Rect* r) {
    size_t n = s.size();
    if (n == 5 && std::fabs(s[4].x - s[0].x) < 1e-6 && std::fabs(s[4].y - s[0].y) < 1e-6) n = 4;
    if (n != 4) return false;
    double x0 = s[0].x, x1 = s[0].x, y0 = s[0].y, y1 = s[0].y;
    for (size_t i = 1; i < 4; ++i) {
      x0 = std::min(x0, s[i].x), x1 = std::max(x1, s[i].x);
      y0 = std::min(y0, s[i].y), y1 = std::max(y1, s[i].y);
    }
    for (size_t i = 0; i < 4; ++i) {
      const Pt a = s[i], b = s[(i + 1) % 4];
      if (std::fabs(a.x - b.x) > 1e-6 && std::fabs(a.y - b.y) > 1e-6) return false;
      if ((std::fabs(a.x - x0) > 1e-6 && std::fabs(a.x - x1) > 1e-6) ||
          (std::fabs(a.y - y0) > 1e-6 && std::fabs(a.y - y1) > 1e-6))
        return false;
    }
    SetRect(r, Unit(x0), Unit(y0), Unit(x1), Unit(y1));
    return true;
  }

  // Paints the subpaths as one polygon, every subpath closed and the pen
  // taken back to the first one's start, so that the even-odd fill leaves
  // the counters of a glyph and the inside of a ring empty, as the page's
  // fill of opposite outlines does.
  static void PaintSubpaths(const std::vector<std::vector<Pt>>& paths) {
    PolyHandle poly = OpenPoly();
    bool first = true;
    Pt start;
    for (const std::vector<Pt>& s : paths) {
      if (s.size() < 3) continue;
      if (first) {
        start = s.front();
        MoveTo(Unit(start.x), Unit(start.y));
        first = false;
      } else {
        LineTo(Unit(s.front().x), Unit(s.front().y));
      }
      for (size_t i = 1; i < s.size(); ++i) LineTo(Unit(s[i].x), Unit(s[i].y));
      LineTo(Unit(s.front().x), Unit(s.front().y));
      LineTo(Unit(start.x), Unit(start.y));
    }
    ClosePoly();
    if (!first) PaintPoly(poly);
    KillPoly(poly);
  }

  void Fill() {
    std::vector<std::vector<Pt>> parts;
    for (const std::vector<Pt>& s : path_)
      if (s.size() >= 3) parts.push_back(s);
    if (parts.empty()) return;
    RGBForeColor(&st_.fill);
    PenMode(patCopy);
    Rect r;
    if (parts.size() == 1 && AsRect(parts[0], &r)) {
      if (r.right > r.left && r.bottom > r.top) PaintRect(&r);
      return;
    }
    // A shape's frame or outline (filled between two contours) is a line:
    // it shows at least a pixel wide wherever the picture is shown.
    if (shapes_ && parts.size() == 2) {
      std::vector<Point> contours[2];
      for (size_t c = 0; c < 2; ++c)
        for (const Pt& q : parts[c]) contours[c].push_back(Point{Unit(q.y), Unit(q.x)});
      QvPaintFrame(contours[0], contours[1]);
      return;
    }
    // A polygon holds at most some 16 000 points: a longer path is painted
    // subpath by subpath.
    size_t points = 0;
    for (const std::vector<Pt>& s : parts) points += s.size() + 2;
    if (points < 8000) {
      PaintSubpaths(parts);
    } else {
      for (const std::vector<Pt>& s : parts) PaintSubpaths({s});
    }
  }

  // Each segment as a band of the line width, cut square at its ends; one
  // thinner than a pixel where the picture is shown (the canvas at a small
  // zoom) shows a pixel wide there.
  void Stroke() {
    RGBForeColor(&st_.stroke);
    PenMode(patCopy);
    // A zero width is the thinnest line the device draws.
    const double w = std::max(st_.width * k_, 1.0);
    for (const std::vector<Pt>& s : path_)
      for (size_t i = 1; i < s.size(); ++i) QvPaintBand(s[i - 1].x, s[i - 1].y, s[i].x, s[i].y, w);
  }

  void Show() {
    if (font_ < 1 || font_ > int(fonts_.size()) || string_.empty() || size_ <= 0) return;
    Style face = 0;
    const short family = QvPdfFontFace(fonts_[size_t(font_ - 1)], &face);
    TextFont(family);
    TextFace(face);
    TextSize(short(std::clamp(std::lround(size_ * k_), 1L, 32767L)));
    TextMode(srcOr);
    RGBForeColor(&st_.fill);
    const Pt at = Page(tm_.e, tm_.f);
    MoveTo(Unit(at.x), Unit(at.y));
    DrawText(string_.data(), 0, short(std::min<size_t>(string_.size(), 32767)));
  }

  static constexpr int kMost = 8;
  const Pt origin_;
  const Rect box_;
  const double k_;
  const std::vector<std::string>& fonts_;
  const bool shapes_;
  State st_;
  std::vector<State> saved_;
  double nums_[kMost] = {};
  int count_ = 0;
  std::string name_, string_;
  std::vector<std::vector<Pt>> path_;
  Pt at_;
  Matrix tm_;
  int font_ = 0;
  double size_ = 0;
};

}  // namespace

bool QvDrawnFromPage(int kind) {
  switch (kind) {
    case kItemBarcode:
    case kItemText:
    case kItemRect:
    case kItemRectFilled:
    case kItemOval:
    case kItemOvalFilled:
    case kItemLine:
      return true;
    default:
      return false;
  }
}

void QvDrawItemPage(short n, const Rect& box) {
  const LabelItem* it = n >= 0 && n < kMaxLabelItems ? QvLabelItem(labelParts[n]) : nullptr;
  if (!it) return;
  const QvItemPage page = QvItemPageCode(n, it->itRect);
  Rect P;
  CorrectItemRect(QvEpsLabelRect(), it->itRect, &P);
  const Boolean fractional = QvFractEnable();
  SetFractEnable(true);  // the page sets text at the font's own advances
  const bool shapes = it->iteTyp != kItemBarcode && it->iteTyp != kItemText;
  Player(P, box, QvDrawingScale(), page.fonts, shapes).Play(page.content);
  SetFractEnable(fractional);
  PenNormal();
  TextMode(srcOr);
  ForeColor(blackColor);
}

PicHandle QvCodePagePicture(double resolution) {
  QvCodePage code;
  if (resolution <= 0 || !QvSingleCodePage(&code) || !code.box.any) return nullptr;
  const double k = resolution / 72;
  // The raster a PostScript device gives the box at this resolution: its
  // sides rounded to whole pixels.
  const double width = std::floor((code.box.x1 - code.box.x0) * k + 0.5);
  const double height = std::floor((code.box.y1 - code.box.y0) * k + 0.5);
  if (width < 1 || height < 1 || width > SHRT_MAX || height > SHRT_MAX) return nullptr;
  const Rect frame{0, 0, short(height), short(width)};
  GrafPtr kept = QvCurrentPort();
  GrafPort port;
  if (!QvOpenRecordingPort(&port, frame)) return nullptr;
  SetPort(&port);
  const Fixed res = Fixed(std::lround(resolution * 65536));
  const OpenCPicParams header{frame, res, res, -2, 0, 0};
  PicHandle picture = OpenCPicture(&header);
  if (picture) {
    ClipRect(&frame);
    const Boolean fractional = QvFractEnable();
    SetFractEnable(true);  // the page sets text at the font's own advances
    // Its lower left corner at the box's, as the device places the page.
    Player(Pt{code.box.x0, code.box.y0 + height / k}, frame, k, code.page.fonts).Play(code.page.content);
    SetFractEnable(fractional);
    PenNormal();
    ForeColor(blackColor);
    ClosePicture();
    if (GetHandleSize(reinterpret_cast<Handle>(picture)) <= 0) {
      KillPicture(picture);
      picture = nullptr;
    }
  }
  SetPort(kept);
  QvClosePort(&port);
  return picture;
}
