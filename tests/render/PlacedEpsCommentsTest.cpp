// A placed EPS picture item on a device that reads picture comments: after
// its preview the renderer sends the file's PostScript, placed and scaled
// into the item's rectangle, as PostScriptHandle comments framed by a saved
// state; an unreadable file sends the frame alone.
#include <gtest/gtest.h>

#include <fstream>

#include "RenderKit.h"
#include "common/Cups.h"
#include "common/Ghostscript.h"
#include "render/Print.h"
#include "toolbox/CommentReader.h"

using namespace qvtest;
using namespace rtest;

namespace {

struct Sent {
  short kind;
  std::string data;
};
std::vector<Sent> gSent;

void record(short kind, const uint8_t* data, int size) {
  gSent.push_back({kind, data ? std::string(reinterpret_cast<const char*>(data), size_t(size)) : std::string()});
}

// A label of one placed EPS item, folder and name as length-prefixed texts.
void placedItem(const std::string& folder, const std::string& name, Rect r, int pw, int ph, int angle) {
  ReleaseAll();  // the items of the case before
  initLabelItems();
  labelBack.labelWidth = 3000;
  labelBack.labelHeight = 2000;
  labelBack.topItem = -1;
  ASSERT_EQ(addLabelItem(), 0);
  LabelItem* it = QvLabelItem(labelParts[labelBack.topItem]);
  it->iteTyp = kItemPicture;
  it->Hei = kPictRawBytes;
  it->itRect = r;
  it->AboveHu = int16_t(pw);
  it->checkBits = int16_t(ph);
  it->orientBits = int16_t((it->orientBits & ~(0x1FF << 1)) | ((angle & 0x1FF) << 1));
  std::memset(it->chAddCode, 0, sizeof it->chAddCode);
  std::memset(it->chMainCode, 0, sizeof it->chMainCode);
  it->chAddCode[0] = char(folder.size());
  std::memcpy(it->chAddCode + 1, folder.data(), folder.size());
  it->chMainCode[0] = char(name.size());
  std::memcpy(it->chMainCode + 1, name.data(), name.size());
}

// The comments the printed label sends.
std::vector<Sent> printedComments() {
  gSent.clear();
  World page(0, 0, 300, 200);
  thermScale = 1;
  QvSetCommentReader(page.w, record);
  PICout2(0, 0, kDrawPrinter);
  QvSetCommentReader(nullptr, nullptr);
  return gSent;
}

// A file of exactly n bytes of PostScript: a header, then comment lines.
std::string epsOfSize(size_t n) {
  std::string s = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n0 0 100 50 rectfill\n";
  while (s.size() < n) s += "% filler line of the placed file\n";
  s.resize(n);
  s.back() = '\n';
  return s;
}

}  // namespace

TEST(PlacedEps, PostScriptOfTheFilePassesThroughPlacedInTheItem) {
  const std::string dir = ScratchDir("placed-eps-comments");
  const std::string file = epsOfSize(16384);
  std::ofstream(dir + "/placed.eps", std::ios::binary) << file;
  const Rect r{40, 60, 140, 260};  // 200 x 100 points, centre (160, 90)
  struct Case {
    const char* name;
    int angle;
    std::vector<std::string> lines;  // the comment data, begin and end aside
  };
  const std::string head = "/originalState save def /showpage {} def\r";
  const std::vector<Case> cases = {
      {"placed.eps", 0,
       {head, "160 90 translate\r", "1 -1 scale\r", "2.000000 2.000000 scale\r", "-50 -25 translate\r",
        file.substr(0, 8192), file.substr(8192), "", "\r", "originalState restore\r"}},
      {"placed.eps", 90,
       {head, "160 90 translate\r", "1 -1 scale\r", "90 rotate\r", "2.000000 2.000000 scale\r", "-50 -25 translate\r",
        file.substr(0, 8192), file.substr(8192), "", "\r", "originalState restore\r"}},
      // Nothing to read: the frame alone, and no crash.
      {"missing.eps", 0,
       {head, "160 90 translate\r", "1 -1 scale\r", "2.000000 2.000000 scale\r", "-50 -25 translate\r",
        "originalState restore\r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " turned " + std::to_string(c.angle));
    placedItem(dir, c.name, r, 100, 50, c.angle);
    const std::vector<Sent> sent = printedComments();
    const auto begin = std::find_if(sent.begin(), sent.end(), [](const Sent& s) { return s.kind == PostScriptBegin; });
    ASSERT_NE(begin, sent.end());
    std::vector<std::string> lines;
    auto at = begin + 1;
    for (; at != sent.end() && at->kind == 192; ++at) lines.push_back(at->data);
    ASSERT_NE(at, sent.end());
    EXPECT_EQ(at->kind, PostScriptEnd);
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], c.lines[i]) << "comment " << i;
  }
}

// The print job reads copypage only as the forms printing line: a placed
// file that names it in its own PostScript adds no page.
TEST(PlacedEps, CopypageInThePlacedFileAddsNoPageToThePrintJob) {
  const std::string dir = ScratchDir("placed-eps-print");
  std::ofstream(dir + "/copies.eps", std::ios::binary)
      << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n0 0 100 50 rectfill\ncopypage\n";
  placedItem(dir, "copies.eps", Rect{40, 60, 140, 260}, 100, 50, 0);
  QvPageFormat format;
  format.width = 300;
  format.height = 200;
  QvPrintTarget target;
  target.pdfPath = dir + "/job.pdf";
  ASSERT_EQ(QvRunPrintJob("placed", format, target, [](GrafPtr) { PICout2(0, 0, kDrawPrinter); }), noErr);
  std::string log;
  ASSERT_EQ(RunProgram({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pnggray", "-r20",
                        "-sOutputFile=" + dir + "/p%d.png", target.pdfPath},
                       &log),
            0)
      << log;
  Bitmap page;
  EXPECT_TRUE(ReadPngGray(dir + "/p1.png", &page));
  EXPECT_FALSE(ReadPngGray(dir + "/p2.png", &page));
}
