// What a page paints, read from the operators the writers put on the stream
// while they write them: the text in pieces of any size, and numbers handed
// over by the number writers as they are written, so that nothing is read
// twice and no number is parsed back from its text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "eps/Eps.h"
#include "toolbox/MacTypes.h"

class QvPaintReader {
 public:
  // Forgets everything read: a new page.
  void Reset();
  // A piece of the page text, continuing the pieces before it.
  void Text(const char* bytes, size_t n);
  void Text(std::string_view text) { Text(text.data(), text.size()); }
  // True when the next byte of text begins afresh: no token, comment or
  // string is left open by the text so far. Only then may a writer hand its
  // numbers over instead of their text.
  bool AtBoundary() const { return mode_ == Mode::kBetween; }
  // A number the writer wrote as a token of its own, with a delimiter after
  // it, and the value its text stands for.
  void Number(double value) { nums_[count_++ % kKept] = value; }
  // A number the writer wrote, as its text (a token of its own).
  void NumberText(std::string_view text);
  // Numbers the writer wrote, each a token of its own, then an operator of
  // one character: the same as Number for each and the operator after them.
  void Operate(char op, const double* values, int count);
  // What the text read so far paints (a token still open at the end taken
  // as ended, as at the end of the page).
  QvExtent Painted() const;

  // What a piece of text that begins with a moveto and ends its paths with
  // a fill does to the reader: the same text read again under the same
  // translation does the same, whatever came before it.
  struct Repeat {
    QvExtent painted;  // what its fills paint
    double start[2] = {0, 0}, at[2] = {0, 0};  // where its last path started and ended
    double dx = 0, dy = 0;  // the translation it was read under
  };
  // Reading a piece apart: false when the text so far leaves a token,
  // comment or string open (the piece would not read on its own).
  bool BeginRepeat();
  // The end of the piece begun: false, with everything as if it had been
  // read plainly, when it did not end its paths with a fill.
  bool EndRepeat(Repeat* repeat);
  // The piece read again: false (nothing done) when the reader is not
  // between tokens or is under another translation.
  bool ApplyRepeat(const Repeat& repeat);

 private:
  enum class Mode { kBetween, kToken, kComment, kString };

  void Token(std::string_view t);
  void Operator(char op);  // an operator of one character
  void EndToken();
  void String(unsigned char c);
  bool Pop(int n, double* out);
  struct Point {
    double x, y;
  };
  struct Segment {
    Point a, b;
  };
  Point Page(double x, double y) const { return {x + dx_, y + dy_}; }
  void LineTo(Point p);
  void AddPoint(Point p) { path_.add(p.x, p.y); }
  void Fill();
  void Stroke();
  void Clear();
  void Show();
  void SetFont(double size);

  Mode mode_ = Mode::kBetween;
  std::string token_;  // the token being read
  int depth_ = 0;      // open parentheses of the string being read
  bool escape_ = false;  // a backslash in the string awaits its character

  QvExtent painted_;
  // While a piece is read apart: what was painted before it, and the path
  // open when it began (its first fill paints that path as well).
  bool apart_ = false;
  QvExtent paintedBefore_, pathBefore_;
  long fills_ = 0;  // fills read since the piece began
  // The numbers given since the last operator: only the last kKept of them
  // can be taken (no operator takes more than seven), so they are kept in a
  // ring.
  static constexpr size_t kKept = 8;
  double nums_[kKept] = {};
  size_t count_ = 0;
  std::string name_;    // the last name given (/_Font)
  std::string string_;  // the last string given
  QvExtent path_;  // the points of the path being built (curves by their extremes)
  std::vector<Segment> segments_;
  Point start_{0, 0}, at_{0, 0};
  double width_ = 1;        // line width of strokes
  double dx_ = 0, dy_ = 0;  // translation
  std::vector<Point> saved_;  // translations kept by PDF's "q"
  short font_ = 0;
  Style face_ = 0;
  double size_ = 0;
  double tm_[6] = {1, 0, 0, 1, 0, 0};
};

// A number as the writers write it ([-]digits[.digits], at most 15 digits)
// read without the general parser; false for any other form.
bool QvPlainDecimal(std::string_view t, double* v);
