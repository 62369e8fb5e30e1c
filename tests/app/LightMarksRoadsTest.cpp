// The light-margin marks on the two roads a code takes: the EPS (and so the
// PDF), rendered by Ghostscript, and the picture that the preview, the
// canvas, the print, PICT and TIFF draw, played back from the PICT the
// program writes. Over code types whose line is set in Helvetica, in the bar
// font, at 10 and at 20 points, behind an add-on, and with a default font
// other than the bar font, each mark the EPS shows is in the picture too: a
// chevron pointing the same way, of the same size, in the same place beside
// and below the bars. The line of an ITF shows the same characters, as far
// apart, on both roads: its digits, and gaps where its spacers are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/EventHandlers.h"
#include "common/Ghostscript.h"
#include "common/InkBoxes.h"
#include "common/Messages.h"
#include "common/Pictures.h"
#include "common/TestKit.h"
#include "state/Shared.h"
#include "toolbox/HighLevelEvents.h"

namespace lightmarks {

struct Case {
  const char* name;
  const char* script;  // the code's pairs, the light margins switched on
  bool left;           // a left mark of its own (EAN-13's line carries only the right one)
  bool addOn = false;  // the right mark follows the add-on's digits, and stands with them
  // The default text font, where not the bar font (as a label item stored
  // with another leaves it); the code type sets the line in it.
  const char* defaultFont = nullptr;
};

const Case kCases[] = {
    {"code128", R"(type:"Code 128", data:"590123412345", options:"LightInd")", true},
    {"gs1-128", R"(type:"GS1 128", data:"(01)09501101530003", options:"LightInd")", true},
    {"code39", R"(type:"Code 39 NC", data:"CODE39", options:"LightInd")", true},
    {"itf", R"(type:"ITF NC", data:"12345678", options:"LightInd")", true},
    {"itf-helvetica", R"(type:"ITF NC", data:"12345678", options:"Font Helvetica,LightInd")", true},
    {"code93", R"(type:"Code 93", data:"CODE93", options:"LightInd")", true},
    {"royal-mail", R"(type:"Royal Mail", data:"SN34RD1A", options:"LightInd")", true},
    {"ean13", R"(type:"EAN 13", data:"590123412345", options:"LightInd")", false},
    {"ean13-addon", R"(type:"EAN 13", data:"590123412345", addon:"12345", options:"LightInd")", false, true},
    {"code39-helvetica-default", R"(type:"Code 39 NC", data:"CODE39", options:"LightInd")", true, false, "Helvetica"},
};

constexpr int kDpi = 600;
// Pixels at kDpi: the marks' size and height agree to the pixel but for
// rounding; across, the two frames place the symbol a little apart.
constexpr int kSizeTolerance = 3, kHeightTolerance = 3, kAcrossTolerance = 20;

// The parts of a picture: the symbol (its tall parts) and the marks, the
// outermost of the rest.
struct Parts {
  qvtest::InkBox symbol, left, right, beforeRight;  // beforeRight: the glyph left of the right mark
  bool ok = false;
};

Parts PartsOf(const qvtest::Bitmap& b) {
  Parts p;
  std::vector<qvtest::InkBox> small;
  bool any = false;
  for (const qvtest::InkBox& k : qvtest::InkBoxes(b)) {
    if (k.Height() < b.height / 3) {
      small.push_back(k);
      continue;
    }
    if (!any) p.symbol = k;
    p.symbol.left = std::min(p.symbol.left, k.left);
    p.symbol.top = std::min(p.symbol.top, k.top);
    p.symbol.right = std::max(p.symbol.right, k.right);
    p.symbol.bottom = std::max(p.symbol.bottom, k.bottom);
    any = true;
  }
  if (!any || small.empty()) return p;
  p.left = small.front();
  p.right = *std::max_element(small.begin(), small.end(),
                              [](const qvtest::InkBox& a, const qvtest::InkBox& c) { return a.right < c.right; });
  p.beforeRight = p.left;
  for (const qvtest::InkBox& k : small)
    if (k.right <= p.right.left && k.right > p.beforeRight.right) p.beforeRight = k;
  p.ok = true;
  return p;
}

// Which way a chevron points: -1 left, 1 right, 0 neither (its middle row
// reaches only one of its sides, the apex's).
int Pointing(const qvtest::Bitmap& b, const qvtest::InkBox& k) {
  const int y = (k.top + k.bottom) / 2;
  int first = k.right, last = k.left - 1;
  for (int x = k.left; x < k.right; ++x)
    if (b.at(x, y) < 128) first = std::min(first, x), last = std::max(last, x);
  const int quarter = k.Width() / 4;
  const bool atLeft = first < k.left + quarter, atRight = last >= k.right - quarter;
  return atLeft == atRight ? 0 : atLeft ? -1 : 1;
}

std::string Text(const qvtest::InkBox& k) {
  return "(" + std::to_string(k.left) + "," + std::to_string(k.top) + " " + std::to_string(k.Width()) + "x" +
         std::to_string(k.Height()) + ")";
}

// The mark of one road against the EPS's: direction, size, depth below the
// top of the frame (both pictures begin at its top), or below the top of the
// glyph beside it, and distance from the symbol's side.
void ExpectSameMark(const qvtest::Bitmap& eps, const Parts& e, const qvtest::InkBox& em, const qvtest::Bitmap& pict,
                    const Parts& p, const qvtest::InkBox& pm, bool left, bool besideGlyph) {
  const std::string both = "EPS " + Text(em) + " beside " + Text(e.symbol) + ", picture " + Text(pm) + " beside " +
                           Text(p.symbol);
  EXPECT_EQ(Pointing(eps, em), left ? -1 : 1) << both;
  EXPECT_EQ(Pointing(pict, pm), Pointing(eps, em)) << both;
  EXPECT_NEAR(pm.Width(), em.Width(), kSizeTolerance) << both;
  EXPECT_NEAR(pm.Height(), em.Height(), kSizeTolerance) << both;
  const int top = besideGlyph ? p.beforeRight.top : 0, epsTop = besideGlyph ? e.beforeRight.top : 0;
  EXPECT_NEAR(pm.bottom - top, em.bottom - epsTop, kHeightTolerance) << both;
  if (left)
    EXPECT_NEAR(pm.left - p.symbol.left, em.left - e.symbol.left, kAcrossTolerance) << both;
  else
    EXPECT_NEAR(pm.right - p.symbol.right, em.right - e.symbol.right, kAcrossTolerance) << both;
}

// Both roads of each code: the EPS the program writes, rendered by
// Ghostscript, and the PICT it writes, played back, at kDpi (the picture
// also kept as folder/name-picture.png). ok is false where a code was not
// written or not rendered; a failure says why.
struct Roads {
  qvtest::Bitmap eps, pict;
  bool ok = false;
};

std::vector<Roads> BothRoads(const std::string& folder, const std::vector<Case>& cases) {
  std::vector<Roads> roads(cases.size());
  std::vector<qvtest::GsPage> eps;
  std::vector<size_t> written;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    qvtest::ResetForScripts();
    human = 1;  // as start-up leaves it
    if (c.defaultFont) {
      defFont[0] = static_cast<unsigned char>(std::strlen(c.defaultFont));
      std::memcpy(defFont + 1, c.defaultFont, defFont[0] + 1);
    }
    const std::string base = folder + "/" + c.name;
    bool ok = true;
    for (const char* kind : {"eps5", "pictfile"}) {
      const OSErr err = qvtest::DoScript(std::string("{") + c.script + ", saved:\"" + kind + "\", export:\"" + base +
                                         "." + kind + "\"}");
      if (err != noErr) {
        ADD_FAILURE() << c.name << " " << kind << ": " << err
                      << (qvtest::Messages().empty() ? "" : ": " + qvtest::Messages()[0].text);
        ok = false;
      }
    }
    if (!ok) continue;
    eps.push_back({base + ".eps5", {}});
    written.push_back(i);
  }
  const std::vector<qvtest::GsRender> renders = qvtest::RenderEachWithGhostscript(eps, kDpi);
  for (size_t k = 0; k < renders.size() && k < written.size(); ++k) {
    const Case& c = cases[written[k]];
    if (!renders[k].ok) {
      ADD_FAILURE() << c.name << ": " << renders[k].log;
      continue;
    }
    const std::string base = folder + "/" + c.name;
    Roads& r = roads[written[k]];
    r.eps = renders[k].bitmap;
    r.pict = qvtest::PictFileBitmap(base + ".pictfile", kDpi);
    qvtest::WritePng(r.pict, base + "-picture.png");
    r.ok = true;
  }
  return roads;
}

// The characters of a line below the symbol, left to right, that stand
// between its marks (the parts that a glyph of it is made of).
std::vector<qvtest::InkBox> LineBetweenMarks(const qvtest::Bitmap& b, const Parts& p) {
  std::vector<qvtest::InkBox> line;
  for (const qvtest::InkBox& k : qvtest::TextInkBoxes(b))
    if (k.top >= p.symbol.bottom - 1 && k.left >= p.left.right && k.right <= p.right.left) line.push_back(k);
  return line;
}

}  // namespace lightmarks

TEST(LightMarksRoads, ThePictureShowsTheMarksOfTheEps) {
  namespace m = lightmarks;
  const std::vector<m::Case> cases(std::begin(m::kCases), std::end(m::kCases));
  const std::vector<m::Roads> roads = m::BothRoads(qvtest::ScratchDir("light-marks"), cases);
  for (size_t i = 0; i < roads.size(); ++i) {
    const m::Case& c = cases[i];
    SCOPED_TRACE(c.name);
    if (!roads[i].ok) continue;  // failed already, saying why
    const qvtest::Bitmap &eps = roads[i].eps, &pict = roads[i].pict;
    const m::Parts e = m::PartsOf(eps), p = m::PartsOf(pict);
    ASSERT_TRUE(e.ok && p.ok);
    if (c.left) m::ExpectSameMark(eps, e, e.left, pict, p, p.left, true, false);
    m::ExpectSameMark(eps, e, e.right, pict, p, p.right, false, c.addOn);
  }
}

// ITF's line holds spacers between its digits, which the EPS leaves as gaps:
// the picture shows the same digits, as far apart as in the EPS, and nothing
// between them. ITF-14 sets its digit groups further apart.
TEST(LightMarksRoads, TheItfLineShowsTheDigitsOfTheEps) {
  namespace m = lightmarks;
  const std::vector<m::Case> cases = {
      {"itf-line", R"(type:"ITF NC", data:"12345678", options:"LightInd")", true},
      {"itf14-line", R"(type:"ITF 14", data:"1540014128876", options:"LightInd")", true},
  };
  const std::vector<m::Roads> roads = m::BothRoads(qvtest::ScratchDir("itf-line"), cases);
  for (size_t i = 0; i < roads.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    if (!roads[i].ok) continue;  // failed already, saying why
    const m::Parts e = m::PartsOf(roads[i].eps), p = m::PartsOf(roads[i].pict);
    ASSERT_TRUE(e.ok && p.ok);
    const std::vector<qvtest::InkBox> want = m::LineBetweenMarks(roads[i].eps, e),
                                      got = m::LineBetweenMarks(roads[i].pict, p);
    ASSERT_FALSE(want.empty());
    std::string line;
    for (const qvtest::InkBox& k : got) line += " " + m::Text(k);
    EXPECT_EQ(got.size(), want.size()) << "the picture's line:" << line;
    if (got.size() != want.size()) continue;
    // The middles of the characters, from the first one's: the two roads
    // start the line a little apart, and their digits differ in shape.
    const auto middle = [](const std::vector<qvtest::InkBox>& l, size_t k) {
      return (l[k].left + l[k].right - l[0].left - l[0].right) / 2;
    };
    for (size_t k = 1; k < want.size(); ++k)
      EXPECT_NEAR(middle(got, k), middle(want, k), m::kAcrossTolerance) << "character " << k + 1 << " of the line:" << line;
  }
}
