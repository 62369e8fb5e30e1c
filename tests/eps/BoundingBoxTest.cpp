// The bounding box of a single code against what Ghostscript finds painted:
// it holds everything (text descenders, stroked frames, marks) and no more
// than the symbol box and its quiet zones; it is written in whole points
// rounded outward with the exact box beside it; the quiet zones of the
// symbology lie inside it. And a frame or bearer bars leave the bars and
// digits of the EAN and UPC forms where they stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "EpsKit.h"
#include "codes/Codes.h"
#include "eps/Eps.h"
#include "eps/Records.h"
#include "state/Shared.h"
#include "common/Ghostscript.h"
#include "common/Pascal.h"
#include "common/TestKit.h"
#include "label/LabelItems.h"
#include "toolbox/Files.h"

using namespace qvtest;

namespace {

struct Box {
  double x0, y0, x1, y1;
};

struct Written {
  bool ok = false;
  long box[4] = {0, 0, 0, 0};
  Box hires{0, 0, 0, 0};
};

Written ReadBoxes(const std::string& text) {
  Written w;
  const size_t at = text.find("%%BoundingBox:");
  const size_t hi = text.find("%%HiResBoundingBox:");
  if (at == std::string::npos || hi == std::string::npos) return w;
  char end = 0;
  w.ok = std::sscanf(text.c_str() + at, "%%%%BoundingBox: %ld %ld %ld %ld%c", &w.box[0], &w.box[1], &w.box[2],
                     &w.box[3], &end) == 5 &&
         end == '\r' &&
         std::sscanf(text.c_str() + hi, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &w.hires.x0, &w.hires.y0,
                     &w.hires.x1, &w.hires.y1) == 4;
  return w;
}

constexpr double kGsGrid = 0.02;  // the bbox device measures on a grid of 0.01 point

// Options over a code: the frame and bar options as the script words set them.
struct Options {
  const char* name;
  std::function<void()> set;
};

const Options kOptions[] = {
    {"Plain", [] {}},
    {"Box", [] { line = gline = 13.606302; }},
    {"ThinBox", [] { line = gline = 1; }},
    {"Parallels", [] { para = 1; line = gline = 14; }},
    {"EndBars", [] { end_bars = 1; line = gline = 3; }},
    {"LightInd", [] { non_light = 1; }},
    {"CutMarks", [] { cutMarks = 1; insetAmount += 10; }},
};

struct CodeCase {
  const char* name;
  int code;
  int variation;
  const char* data;
  const char* addOn;
  double siz;
};

const CodeCase kCodes[] = {
    {"Ean13", kCodeEAN13, kVarEAN13Standard, "590123412345", "", 100},
    {"Ean13AddOn", kCodeEAN13, kVarEAN13Standard, "590123412345", "12", 100},
    {"Ean8", kCodeEAN8, kVarEAN8Standard, "1234567", "", 100},
    {"UpcA", kCodeUPCA, kVarUPCAStandard, "03600029145", "", 100},
    {"UpcE", kCodeUPCE, kVarUPCEStandard, "04210000526", "", 100},
    {"Isbn", kCodeISBN, kVarISBN13, "978030640615", "", 100},
    {"Issn", kCodeISSN, kVarISSNOCR, "0317-8471", "", 100},
    {"Code128", kCodeCode128, kVarCode128Standard, "Quorvel-gjpqy", "", 50},
    {"Gs1128", kCodeGS1128, kVarGS1128Standard, "(01)09501101530003", "", 50},
};

bool MakeCode(const CodeCase& c, const Options& o, double hei = 20) {
  ResetAll();
  CodeSettings(c.code, c.variation, c.data, c.siz, hei);
  std::snprintf(chAddCode2, sizeof chAddCode2, "%s", c.addOn);
  len22 = int(std::strlen(c.addOn));
  // As a script's code type sets them: guard bars drawn longer, the text in
  // the bar font (outline digits; letters without an outline in Helvetica),
  // GS1-128 in Helvetica.
  human = 1;
  flushBars = 1;
  SetPascal(fontBelow, c.code == kCodeGS1128 ? "Helvetica" : "Quorvel");
  o.set();
  return StoreSingleCode() == 0 && cu_len > 0;
}

struct BoxCase {
  CodeCase code;
  Options options;
  Flavour flavour;
};

std::vector<BoxCase> BoxCases() {
  std::vector<BoxCase> all;
  // Illustrator 88 strokes frames and bearers, Illustrator 5 fills them.
  const Flavour ai88 = AllFlavours()[1], ai5 = AllFlavours()[3], ps = AllFlavours()[5];
  for (const CodeCase& c : kCodes)
    for (const Options& o : kOptions)
      for (const Flavour& f : {ai88, ai5}) all.push_back({c, o, f});
  all.push_back({kCodes[7], kOptions[0], AllFlavours()[0]});  // Illustrator 1.1
  all.push_back({kCodes[7], kOptions[1], ps});                // plain PostScript
  return all;
}

// Each case with a tinted background, which makes every part of the box
// painted, so that Ghostscript measures the box exactly; and with none,
// when only the bars, frames, marks and text are painted, all inside it.
// Ghostscript measures every file in one run.
TEST(BoundingBoxHolds, EverythingPaintedExactly) {
  struct Made {
    std::string path;
    Written w;
    bool tinted;
  };
  std::vector<Made> made;
  for (const BoxCase& c : BoxCases()) {
    const std::string name = std::string(c.code.name) + "_" + c.options.name + "_" + c.flavour.name;
    for (bool tinted : {true, false}) {
      SCOPED_TRACE(name + (tinted ? " tinted background" : " no background"));
      ASSERT_TRUE(MakeCode(c.code, c.options));
      if (tinted) cyan22 = 20;
      else transpar_ent = 1;
      ASSERT_EQ(StoreSingleCode(), 0);
      UseFlavour(c.flavour);
      const std::string path = WriteDocument(std::string("bbox-") + c.code.name + "-" + c.options.name + "-" +
                                             c.flavour.name + (tinted ? "" : "-clear") + ".eps");
      const Written w = ReadBoxes(ReadFile(path));
      ASSERT_TRUE(w.ok) << path;
      // Whole points, rounded outward.
      EXPECT_EQ(w.box[0], long(std::floor(w.hires.x0 + 1e-6)));
      EXPECT_EQ(w.box[1], long(std::floor(w.hires.y0 + 1e-6)));
      EXPECT_EQ(w.box[2], long(std::ceil(w.hires.x1 - 1e-6)));
      EXPECT_EQ(w.box[3], long(std::ceil(w.hires.y1 - 1e-6)));
      made.push_back({path, w, tinted});
    }
  }
  std::vector<std::string> paths;
  for (const Made& m : made) paths.push_back(m.path);
  const std::vector<GsBox> boxes = GhostscriptBboxEach(paths);
  for (size_t i = 0; i < made.size(); ++i) {
    const Made& m = made[i];
    const GsBox& painted = boxes[i];
    ASSERT_TRUE(painted.ok) << painted.log;
    EXPECT_GE(painted.llx, m.w.hires.x0 - kGsGrid) << m.path;
    EXPECT_GE(painted.lly, m.w.hires.y0 - kGsGrid) << m.path;
    EXPECT_LE(painted.urx, m.w.hires.x1 + kGsGrid) << m.path;
    EXPECT_LE(painted.ury, m.w.hires.y1 + kGsGrid) << m.path;
    if (m.tinted) {
      EXPECT_LE(painted.llx, m.w.hires.x0 + kGsGrid) << m.path;
      EXPECT_LE(painted.lly, m.w.hires.y0 + kGsGrid) << m.path;
      EXPECT_GE(painted.urx, m.w.hires.x1 - kGsGrid) << m.path;
      EXPECT_GE(painted.ury, m.w.hires.y1 - kGsGrid) << m.path;
    }
  }
}

// The quiet zones each side of the bars, in modules of 0.33 mm (Code 128:
// twice that, its element scale) at 100 %, lie inside the box.
TEST(BoundingBox, HoldsTheQuietZones) {
  struct Zone {
    CodeCase code;
    double left, right;  // modules
  };
  const Zone zones[] = {
      {kCodes[0], 11, 7}, {kCodes[1], 11, 5},   {kCodes[2], 7, 7},    {kCodes[3], 9, 9},
      {kCodes[4], 9, 7},  {kCodes[7], 10, 10}, {kCodes[8], 10, 10},
  };
  for (const Zone& z : zones) {
    SCOPED_TRACE(z.code.name);
    ASSERT_TRUE(MakeCode(z.code, kOptions[0]));
    human = 0;  // only the bars are painted
    non_light = 0;
    transpar_ent = 1;
    ASSERT_EQ(StoreSingleCode(), 0);
    UseFlavour(AllFlavours()[3]);
    const std::string path = WriteDocument(std::string("bbox-quiet-") + z.code.name + ".eps");
    const Written w = ReadBoxes(ReadFile(path));
    ASSERT_TRUE(w.ok);
    const GsBox bars = GhostscriptBbox(path);
    ASSERT_TRUE(bars.ok) << bars.log;
    const double x = 0.33 / 25.4 * 72 * z.code.siz / 100 * (code == kCodeCode128 || code == kCodeGS1128 ? 2 : 1);
    EXPECT_GE(bars.llx - w.hires.x0, z.left * x - kGsGrid);
    EXPECT_GE(w.hires.x1 - bars.urx, z.right * x - kGsGrid);
  }
}

// The wide/narrow codes whose rows carry no light margin: ten (2 of 5, Code
// 11) or twelve (Plessey, MSI) narrow elements each side lie inside the box.
TEST(BoundingBox, HoldsTheQuietZonesOfTheWideNarrowCodes) {
  const CodeCase codes[] = {
      {"TwoOfFive", kCode2Of5, kVar2Of5A, "1234", "", 100},
      {"Code11", kCodeCode11, 0, "*12-3*", "", 100},
      {"Plessey", kCodePlessey, 0, "12AB", "", 100},
      {"Msi", kCodeMSI, kVarMSIStandard, "1234", "", 80},
  };
  const double narrows[] = {10, 10, 12, 12};
  for (int i = 0; i < 4; ++i) {
    const CodeCase& c = codes[i];
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(MakeCode(c, kOptions[0]));
    human = 0;
    transpar_ent = 1;
    ASSERT_EQ(StoreSingleCode(), 0);
    UseFlavour(AllFlavours()[3]);
    const std::string path = WriteDocument(std::string("bbox-quiet-") + c.name + ".eps");
    const Written w = ReadBoxes(ReadFile(path));
    ASSERT_TRUE(w.ok);
    const GsBox bars = GhostscriptBbox(path);
    ASSERT_TRUE(bars.ok) << bars.log;
    const double narrow = 1.016 / 25.4 * 72 * c.siz / 100 * 0.5;  // element scale 0.5
    EXPECT_GE(bars.llx - w.hires.x0, narrows[i] * narrow - kGsGrid);
    EXPECT_GE(w.hires.x1 - bars.urx, narrows[i] * narrow - kGsGrid);
  }
}

bool SameExtent(const QvExtent& a, const QvExtent& b) {
  return a.any == b.any && (!a.any || (a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1));
}

std::string Described(const QvExtent& e) {
  char text[160];
  std::snprintf(text, sizeof text, "%d %.9f %.9f %.9f %.9f", e.any, e.x0, e.y0, e.x1, e.y1);
  return text;
}

// What a page paints is read while the page is written, the numbers taken
// from the writers that write them: it is what reading the written page
// finds, for every code, option and flavour that holds its page for the box,
// text in a font among them. And the page's text read in pieces cut
// anywhere is read as the whole.
TEST(BoundingBox, PaintedAsWrittenIsPaintedAsRead) {
  std::vector<BoxCase> cases = BoxCases();
  for (const Flavour& f : {AllFlavours()[2], AllFlavours()[6]}) cases.push_back({kCodes[0], kOptions[1], f});
  const Options fontText = {"FontText", [] {
                              textAsFont = 1;
                              SetPascal(fontBelow, "Helvetica");
                            }};
  cases.push_back({kCodes[6], fontText, AllFlavours()[1]});
  cases.push_back({kCodes[0], fontText, AllFlavours()[3]});
  std::mt19937 random(3);
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(std::string(c.code.name) + " " + c.options.name + " " + c.flavour.name);
    ASSERT_TRUE(MakeCode(c.code, c.options));
    UseFlavour(c.flavour);
    const std::string path = OutDir("eps") + "/painted-" + std::to_string(::getpid()) + ".eps";
    std::remove(path.c_str());
    short ref = 0;
    ASSERT_EQ(QvCreateFile(path, 0, 0, FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("EPSF")), noErr);
    ASSERT_EQ(QvOpenFile(path, 0, 0, fsRdWrPerm, &ref), noErr);
    // The single-code document as EPSoutSingle makes it, its page held.
    getItemData(0);
    QUOrvel();
    EpsStart(ref);
    EpsPageCode(ref, 0, 0);
    ASSERT_TRUE(QvEpsHolding());
    const std::string body(QvEpsHeldBody());
    const QvExtent asWritten = QvEpsHeldExtent(), asRead = QvPaintedExtent(body);
    EXPECT_TRUE(asRead.any);
    EXPECT_TRUE(SameExtent(asWritten, asRead)) << Described(asWritten) << " against " << Described(asRead);
    EXPECT_EQ(EpsEnd(ref), noErr);
    FSClose(ref);
    std::remove(path.c_str());
    // In pieces: QvEpsHold/QvEpsMarkBody on a scratch stream, the body
    // written again in random cuts.
    const std::string pieces = Capture([&] {
      QvEpsHold("");
      QvEpsMarkBody();
      for (size_t at = 0; at < body.size();) {
        const size_t n = std::min(body.size() - at, size_t(random() % 40));
        QvEpsWriteRaw(body.data() + at, n);
        at += n;
      }
      EXPECT_TRUE(SameExtent(QvEpsHeldExtent(), asRead)) << Described(QvEpsHeldExtent());
    });
    EXPECT_EQ(pieces, body);
  }
  // Texts where the cut falls in a string, an escape, a comment or a
  // number, and a parenthesis that closes nothing.
  for (const std::string text : {"(a\\)b\\\\) 1 2 m 3 4 l f % 9 9 m 99 99 l f\r5 6 m 7 8.25 l f",
                                 ") 1 2 m 3 4 l f ) (x))) 0 0 m -1.5 7 l f", "10 w 0 0 m 10 0 l S 1e1 20 m 20 20 l f"}) {
    SCOPED_TRACE(text);
    const QvExtent whole = QvPaintedExtent(text);
    EXPECT_TRUE(whole.any);
    for (size_t cut = 0; cut <= text.size(); ++cut) {
      Capture([&] {
        QvEpsHold("");
        QvEpsMarkBody();
        QvEpsWriteRaw(text.data(), cut);
        QvEpsWriteRaw(text.data() + cut, text.size() - cut);
        EXPECT_TRUE(SameExtent(QvEpsHeldExtent(), whole)) << "cut at " << cut;
      });
    }
  }
}

// Text written once and put back from its record: the page gets the same
// bytes, and what it paints is what reading the whole page finds, whatever
// stands before it (an open path its first fill paints). Text that does not
// read on its own (no fill at its end, a token open before it) makes no
// record, and a record is not put back under another translation.
TEST(BoundingBox, RecordedTextPaintsAsRead) {
  const std::string glyph = "0 0 m 10 0 l 10 10 l 5 12 3 -4 0 10 c f\r0 0 0 0 k\r2 2 m 8 2 l 8 8 l f\r";
  struct Case {
    const char* name;
    std::string before, piece, after;  // as recorded
    bool recorded;
    std::string putAfter;  // what stands before the piece where it is put back
    bool put;
  } cases[] = {
      {"alone", "", glyph, "", true, "", true},
      {"after other paint", "-5 -5 m -4 -4 l f\r", glyph, "1 w\r", true, "30 30 m 31 32 l f\r", true},
      {"an open path before", "50 60 m 70 80 l\r", glyph, "", true, "-20 -30 m -10 90 l\r", true},
      {"stroked after", "", glyph, "0 0 m 100 0 l S\r", true, "1 1 m\r", true},
      {"no fill at its end", "", "0 0 m 10 0 l 10 10 l\r", "f\r", false, "", false},
      {"a token open before", "12", glyph, "", false, "", false},
      {"another translation", "", glyph, "", true, "10 20 translate\r", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QvEpsRecord record;
    bool recorded = false;
    Capture([&] {
      QvEpsHold("");
      QvEpsMarkBody();
      QvEpsWriteRaw(c.before.data(), c.before.size());
      QvEpsBeginRecord(&record);
      QvEpsWriteRaw(c.piece.data(), c.piece.size());
      recorded = QvEpsEndRecord();
      QvEpsWriteRaw(c.after.data(), c.after.size());
      const std::string whole = c.before + c.piece + c.after;
      EXPECT_EQ(QvEpsHeldBody(), whole);
      EXPECT_TRUE(SameExtent(QvEpsHeldExtent(), QvPaintedExtent(whole))) << Described(QvEpsHeldExtent());
    });
    ASSERT_EQ(recorded, c.recorded);
    if (!recorded) continue;
    EXPECT_EQ(record.text, c.piece);
    Capture([&] {
      QvEpsHold("");
      QvEpsMarkBody();
      QvEpsWriteRaw(c.putAfter.data(), c.putAfter.size());
      const bool put = QvEpsPutRecord(record);
      EXPECT_EQ(put, c.put);
      if (!put) QvEpsWriteRaw(c.piece.data(), c.piece.size());
      QvEpsWriteRaw(c.after.data(), c.after.size());
      const std::string whole = c.putAfter + c.piece + c.after;
      EXPECT_EQ(QvEpsHeldBody(), whole);
      EXPECT_TRUE(SameExtent(QvEpsHeldExtent(), QvPaintedExtent(whole)))
          << Described(QvEpsHeldExtent()) << " against " << Described(QvPaintedExtent(whole));
    });
    // Where the page is not read, the record is the text alone.
    EXPECT_EQ(Capture([&] { EXPECT_TRUE(QvEpsPutRecord(record)); }), c.piece);
  }
}

// Filled paths of a document body: their extents, and how many points each has.
struct Shape {
  double x0, y0, x1, y1;
  int points;
};

std::vector<Shape> FilledShapes(const std::string& text) {
  std::vector<Shape> shapes;
  Shape s{1e9, 1e9, -1e9, -1e9, 0};
  const size_t body = text.find("%%EndSetup");
  for (const std::string& l : Lines(text.substr(body == std::string::npos ? 0 : body))) {
    double x, y;
    char op[4];
    if (std::sscanf(l.c_str(), "%lf %lf %3s", &x, &y, op) == 3 && (op[0] == 'm' || op[0] == 'l' || op[0] == 'L')) {
      s = {std::min(s.x0, x), std::min(s.y0, y), std::max(s.x1, x), std::max(s.y1, y), s.points + 1};
    } else if (l == "f" && s.points > 0) {
      shapes.push_back(s);
      s = {1e9, 1e9, -1e9, -1e9, 0};
    } else if (l == "s" || l == "S") {
      s = {1e9, 1e9, -1e9, -1e9, 0};
    }
  }
  return shapes;
}

// Bars: upright rectangles narrower than 4 points, taller than 2; digits: outlines of many
// points starting below the highest bar bottom (the line under the bars, not
// the text above them or over the add-on).
void BarsAndDigits(const std::string& text, std::vector<Shape>* bars, std::vector<Shape>* digits) {
  const std::vector<Shape> shapes = FilledShapes(text);
  double bottom = -1e9;
  for (const Shape& s : shapes) {
    if (s.points == 5 && s.x1 - s.x0 < 4 && s.y1 - s.y0 > 2) {
      bars->push_back(s);
      bottom = std::max(bottom, s.y0);
    }
  }
  for (const Shape& s : shapes)
    if (s.points > 8 && s.y0 < bottom) digits->push_back(s);
}

// A frame or bearer bars shift the bars and digits of the EAN and UPC forms
// together: every bar bottom and every digit moves as the others do, and no
// bar reaches into the digits.
TEST(BoundingBox, FramesLeaveBarsAndDigitsInPlace) {
  const Flavour ai5 = AllFlavours()[3];
  for (const CodeCase& c : {kCodes[0], kCodes[1], kCodes[2], kCodes[3], kCodes[4], kCodes[5], kCodes[6]}) {
    for (double hei : {26.26, 20.0}) {  // the default height and another
      std::vector<Shape> plainBars, plainDigits;
      ASSERT_TRUE(MakeCode(c, kOptions[0], hei)) << c.name;
      UseFlavour(ai5);
      BarsAndDigits(ReadFile(WriteDocument(std::string("frame-") + c.name + "-plain.eps")), &plainBars, &plainDigits);
      ASSERT_FALSE(plainBars.empty());
      ASSERT_FALSE(plainDigits.empty());
      for (const Options& o : {kOptions[1], kOptions[2], kOptions[3]}) {
        SCOPED_TRACE(std::string(c.name) + " " + o.name + " height " + std::to_string(hei));
        std::vector<Shape> bars, digits;
        ASSERT_TRUE(MakeCode(c, o, hei));
        UseFlavour(ai5);
        BarsAndDigits(ReadFile(WriteDocument(std::string("frame-") + c.name + "-" + o.name + ".eps")), &bars,
                      &digits);
        ASSERT_EQ(bars.size(), plainBars.size());
        ASSERT_EQ(digits.size(), plainDigits.size());
        // The bars move with the frame; the digits with them, lifted a little
        // more (outline glyphs stand higher over a framed line, by a part
        // of their size).
        const double dx = bars[0].x0 - plainBars[0].x0, dy = bars[0].y0 - plainBars[0].y0;
        for (size_t i = 0; i < digits.size(); ++i) {
          EXPECT_NEAR(digits[i].x0 - plainDigits[i].x0, dx, 1e-4) << "digit " << i;
          EXPECT_GE(digits[i].y0 - plainDigits[i].y0, dy - 1e-4) << "digit " << i;
          EXPECT_LE(digits[i].y0 - plainDigits[i].y0, dy + 0.5) << "digit " << i;
        }
        for (size_t i = 0; i < bars.size(); ++i) {
          EXPECT_NEAR(bars[i].x0 - plainBars[i].x0, dx, 1e-4) << "bar " << i;
          EXPECT_NEAR(bars[i].y0 - plainBars[i].y0, dy, 1e-4) << "bar " << i;
          for (const Shape& d : digits) {
            const bool across = bars[i].x0 < d.x1 && d.x0 < bars[i].x1;
            if (across) {
              EXPECT_GE(bars[i].y0, d.y1) << "bar " << i << " runs into a digit";
            }
          }
        }
      }
    }
  }
}

}  // namespace
