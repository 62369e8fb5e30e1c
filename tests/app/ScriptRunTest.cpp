// The main job end to end: one command makes a code as a file. Each file is
// read by outside tools (Ghostscript renders EPS, PostScript, PJL and PDF;
// zxing-cpp decodes the rendering; qpdf checks the PDF), and an EPS written
// by the application opens again with its settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/EventHandlers.h"
#include "common/AppRun.h"
#include "common/Decode.h"
#include "common/Elements.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/Pictures.h"
#include "common/TestKit.h"
#include "render/RenderKit.h"
#include "toolbox/Fonts.h"
#include "toolbox/Drawing.h"

namespace {

std::string scriptFor(const std::string& type, const std::string& data, const std::string& saved,
                      const std::string& path) {
  return "{type:\"" + type + "\", data:\"" + data + "\", saved:\"" + saved + "\", export:\"" + path + "\"}";
}

qvtest::Decoded renderAndDecode(const std::string& path, const std::string& formats) {
  // 400 dpi: at 300 a 0.3 mm element is 3.5 pixels, and where the box starts
  // decides whether it becomes 3 or 4 (some UPC-E sets read or not by that).
  qvtest::GsRender r = qvtest::RenderWithGhostscript(path, 400);
  EXPECT_TRUE(r.ok) << r.log;
  if (!r.ok) return {};
  return qvtest::DecodeBitmap(r.bitmap, formats);
}

// The files rendered at 400 dpi with one Ghostscript run.
std::vector<qvtest::GsRender> renderEach(const std::vector<qvtest::GsPage>& files) {
  return qvtest::RenderEachWithGhostscript(files, 400);
}

qvtest::Decoded decodePage(const qvtest::GsRender& r, const std::string& formats) {
  EXPECT_TRUE(r.ok) << r.log;
  if (!r.ok) return {};
  return qvtest::DecodeBitmap(r.bitmap, formats);
}

struct ReopenCase;

class ScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test has folders of its own: ctest runs them side by side.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    home_ = qvtest::ScratchDir("script-run-home-" + name);
    out_ = qvtest::ScratchDir("script-run-" + name);
  }
  qvtest::AppRun run(const std::vector<std::string>& args) { return qvtest::RunApp(args, home_, out_); }
  void expectSameCodesReopened(const std::vector<ReopenCase>& cases);
  std::string home_, out_;
};

TEST_F(ScriptRun, CodeTypesAsEpsDecode) {
  struct Case {
    const char* type;
    const char* data;
    const char* format;
    const char* decoded;
    const char* symbology;  // AIM identifier, when it matters
  };
  const Case cases[] = {
      {"EAN 13", "590123412345", "EAN-13", "5901234123457", ""},
      {"UPC A", "03600029145", "UPC-A", "036000291452", ""},
      {"Code 128", "Quorvel-128", "Code128", "Quorvel-128", ""},
      {"GS1 128", "(01)09501101530003(17)260101", "Code128", "010950110153000317260101", "]C1"},
      {"EAN 8", "9638507", "EAN-8", "96385074", ""},
      {"UPC E", "01234500006", "UPC-E", "01234565", ""},
      {"ISBN -OCRB", "0306406152", "EAN-13", "9780306406157", ""},
      // ISSN and ISBN-13 take the digits as typed: no zeros in front.
      {"ISSN -OCRB", "0317847", "EAN-13", "9770317847001", ""},
      {"ISBN-13", "978030640615", "EAN-13", "9780306406157", ""},
      {"SSCC 18 As GS1 128", "12345678901234567", "Code128", "00123456789012345675", "]C1"},
  };
  // One run makes every code, as a list of script events does.
  std::vector<std::string> args;
  std::vector<qvtest::GsPage> files;
  for (const Case& c : cases) {
    const std::string name = std::string("code-") + c.format + "-" + std::to_string(files.size()) + ".eps";
    args.insert(args.end(), {"--script", scriptFor(c.type, c.data, "eps", name)});
    files.push_back({out_ + "/" + name, {}});
  }
  args.push_back("--quit");
  qvtest::AppRun r = run(args);
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::vector<qvtest::GsRender> pages = renderEach(files);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.type);
    const qvtest::Decoded d = decodePage(pages[i], c.format);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.decoded);
    if (*c.symbology) {
      EXPECT_EQ(d.symbology, c.symbology);
    }
  }
}

TEST_F(ScriptRun, OutputWordsMakeTheirFiles) {
  struct Case {
    const char* saved;
    const char* name;
    const char* starts;  // the file's first bytes
  };
  const Case cases[] = {
      {"eps", "w.eps", "%!PS-Adobe-2.0 EPSF-1.2\r"},
      {"eps5", "w5.eps", "%!PS-Adobe-3.0 EPSF-3.0\r"},
      {"ps", "w.ps", "%!PS-Adobe-3.0\r"},
      {"pjl", "w.pjl", "\x1b%-12345X@PJL"},
      {"pdf", "w.pdf", "%PDF-"},
  };
  std::vector<std::string> args;
  std::vector<qvtest::GsPage> files;
  for (const Case& c : cases) {
    args.insert(args.end(), {"--script", scriptFor("EAN 13", "590123412345", c.saved, c.name)});
    files.push_back({out_ + "/" + c.name, {}});
  }
  // The text file is the element string as UTF-16.
  args.insert(args.end(), {"--script", scriptFor("EAN 13", "590123412345", "textfile", "w.txt"), "--quit"});
  qvtest::AppRun r = run(args);
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::vector<qvtest::GsRender> pages = renderEach(files);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.saved);
    const std::string path = files[i].path;
    const std::string bytes = qvtest::ReadFile(path);
    EXPECT_EQ(bytes.compare(0, std::strlen(c.starts), c.starts), 0) << bytes.substr(0, 40);
    const qvtest::Decoded d = decodePage(pages[i], "EAN-13");
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.text, "5901234123457");
    if (std::string(c.saved) == "pdf") {
      const std::string check = "qpdf --check '" + path + "' >/dev/null 2>&1";
      EXPECT_EQ(std::system(check.c_str()), 0);
      EXPECT_EQ(bytes.find("%%Options"), std::string::npos);  // PDF has no settings comment
    } else {
      EXPECT_NE(bytes.find("\r%%Options: {type:\"EAN 13\""), std::string::npos);
    }
  }

  // The text file's bar row decodes.
  EXPECT_EQ(qvtest::ReadFile(out_ + "/w.txt").substr(0, 2), "\xFE\xFF");
  const std::string elements = qvtest::ElementStringOfTextFile(out_ + "/w.txt");
  const qvtest::LinearSymbol symbol =
      qvtest::ReadLinear(reinterpret_cast<const unsigned char*>(elements.data()), static_cast<int>(elements.size()));
  bool decoded = false;
  for (const std::string& row : symbol.rows) {
    const qvtest::Bitmap b = qvtest::RenderElements(qvtest::RowElements(row).elements, 110, 80, 40);
    const qvtest::Decoded d = qvtest::DecodeBitmap(b, "EAN-13");
    if (d.ok && d.text == "5901234123457") decoded = true;
  }
  EXPECT_TRUE(decoded);
}

// A single code's page is the symbol box: cut marks stand in its four
// corners, on the page.
TEST_F(ScriptRun, CutMarksOfASingleCodeStandInItsCorners) {
  const std::string script =
      "{type:\"EAN 13\", data:\"590123412345\", options:\"CutMarks\", saved:\"eps\", export:\"marks.eps\"}";
  qvtest::AppRun r = run({"--script", script, "--quit"});
  ASSERT_EQ(r.status, 0) << r.errors;
  qvtest::GsRender g = qvtest::RenderWithGhostscript(out_ + "/marks.eps", 300);
  ASSERT_TRUE(g.ok) << g.log;
  // The lower marks: a line 10 points above the bottom, 10 points long,
  // in each corner.
  auto darkIn = [&](int x0, int x1, int y0, int y1) {
    int dark = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) dark += g.bitmap.at(x, y) < 128;
    return dark;
  };
  const int w = g.bitmap.width, h = g.bitmap.height;
  EXPECT_GT(darkIn(0, 4, h - 48, h - 34), 0);
  EXPECT_GT(darkIn(w - 4, w, h - 48, h - 34), 0);
  // The upper marks, 10 points below the top of the page.
  EXPECT_GT(darkIn(0, 4, 34, 48), 0);
  EXPECT_GT(darkIn(w - 4, w, 34, 48), 0);
  EXPECT_TRUE(renderAndDecode(out_ + "/marks.eps", "EAN-13").ok);
}

// A picture file written without any window: the label renderer records the
// code in a port of its own, and the file plays back to the symbol.
TEST_F(ScriptRun, PictFilePlaysBackToTheCode) {
  qvtest::AppRun r = run({"--script", scriptFor("EAN 13", "590123412345", "pictfile", "w.pict"), "--quit"});
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string path = out_ + "/w.pict";
  const std::string bytes = qvtest::ReadFile(path);
  ASSERT_GT(bytes.size(), 512u);
  EXPECT_EQ(bytes.substr(0, 512), std::string(512, '\0'));
  PicHandle pic = QvReadPictFile(path.c_str());
  ASSERT_NE(pic, nullptr);
  // A single code is recorded in hundredths of a millimetre: the symbol with
  // its quiet zones is about 38 mm wide at 100 %, and framed in points.
  Rect points;
  QDGetPictureBounds(pic, &points);
  const Rect frame = qvtest::PictureDrawing(pic);
  EXPECT_NEAR(frame.right - frame.left, 3800, 100);
  EXPECT_GT(frame.bottom - frame.top, 2000);
  EXPECT_NEAR(points.right - points.left, (frame.right - frame.left) * 72 / 2540.0, 1);
  EXPECT_NEAR(points.bottom - points.top, (frame.bottom - frame.top) * 72 / 2540.0, 1);
  const short m = 40;
  rtest::World world(short(frame.left - m), short(frame.top - m), short(frame.right + m), short(frame.bottom + m));
  Rect all = world.w->portRect;
  EraseRect(&all);
  DrawPicture(pic, &frame);
  KillPicture(pic);
  QvSavePortPNG(world.w, (out_ + "/w.png").c_str());
  const qvtest::Decoded d = qvtest::DecodeBitmap(rtest::toBitmap(world.w), "EAN-13");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.text, "5901234123457");
}

TEST_F(ScriptRun, AnEpsOpensAgainWithItsSettings) {
  // Another code after it, so that the settings really come from the file.
  qvtest::AppRun r = run({"--script", scriptFor("EAN 8", "9638507", "eps", "first.eps"), "--script",
                          scriptFor("Code 128", "other", "eps", "between.eps"), "--quit"});
  ASSERT_EQ(r.status, 0) << r.errors;

  r = run({"first.eps", "--script", "{saved:\"eps\", export:\"again.eps\"}", "--quit"});
  ASSERT_EQ(r.status, 0) << r.errors;
  const qvtest::Decoded d = renderAndDecode(out_ + "/again.eps", "");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.format, "EAN-8");
  EXPECT_EQ(d.text, "96385074");
  // The same code: the same settings comment and the same bounding box.
  auto line = [&](const std::string& file, const std::string& start) {
    const std::string text = qvtest::ReadFile(out_ + "/" + file);
    const size_t at = text.find("\r" + start);
    return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\r', at + 1) - at - 1);
  };
  EXPECT_NE(line("first.eps", "%%Options:"), "");
  EXPECT_EQ(line("again.eps", "%%Options:"), line("first.eps", "%%Options:"));
  EXPECT_EQ(line("again.eps", "%%BoundingBox:"), line("first.eps", "%%BoundingBox:"));
}

// Every code type that encodes opens again from its EPS to the same code:
// made by a script, opened with a script that only names the output, the
// second file is the same file but for its creation date, and it decodes to
// the same number. One run makes every code of a table, one run reopens them.
struct ReopenCase {
  const char* type;
  const char* data;
  const char* more;    // further pairs of the first script
  const char* format;  // zxing's name; empty where zxing cannot read the symbol
  const char* decoded;
};

void ScriptRun::expectSameCodesReopened(const std::vector<ReopenCase>& cases) {
  std::vector<std::string> make, reopen;
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string n = std::to_string(i);
    make.push_back("--script");
    make.push_back(std::string("{type:\"") + cases[i].type + "\", data:\"" + cases[i].data + "\"" + cases[i].more +
                   ", saved:\"eps\", export:\"made" + n + ".eps\"}");
    reopen.push_back("made" + n + ".eps");
    reopen.push_back("--script");
    reopen.push_back("{saved:\"eps\", export:\"again" + n + ".eps\"}");
  }
  qvtest::AppRun r = run(make);
  ASSERT_EQ(r.status, 0) << r.errors;
  r = run(reopen);
  ASSERT_EQ(r.status, 0) << r.errors;

  // The first line where two files differ, but for the creation date.
  auto firstDifference = [](const std::string& a, const std::string& b) -> std::string {
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
      const size_t ei = std::min(a.find('\r', i), a.size()), ej = std::min(b.find('\r', j), b.size());
      const std::string la = a.substr(i, ei - i), lb = b.substr(j, ej - j);
      if (la != lb && la.rfind("%CreationDate:", 0) != 0) return la + "  <>  " + lb;
      i = ei + 1;
      j = ej + 1;
    }
    return "";
  };
  std::vector<qvtest::GsPage> files;
  for (size_t i = 0; i < cases.size(); ++i) files.push_back({out_ + "/again" + std::to_string(i) + ".eps", {}});
  const std::vector<qvtest::GsRender> pages = renderEach(files);
  for (size_t i = 0; i < cases.size(); ++i) {
    const ReopenCase& c = cases[i];
    SCOPED_TRACE(std::string(c.type) + " " + c.data);
    const std::string first = qvtest::ReadFile(out_ + "/made" + std::to_string(i) + ".eps");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(firstDifference(first, qvtest::ReadFile(files[i].path)), "");
    if (*c.format) {
      const qvtest::Decoded d = decodePage(pages[i], c.format);
      EXPECT_TRUE(d.ok);
      EXPECT_EQ(d.text, c.decoded);
    }
  }
}

TEST_F(ScriptRun, EanCodesReopenToTheSameCode) {
  expectSameCodesReopened({
      {"EAN 13", "590123412345", "", "EAN-13", "5901234123457"},
      {"GS1 13", "590123412345|12", "", "EAN-13", "5901234123457"},
      {"EAN-UCC 13", "5901-2341-2345|12345", "", "EAN-13", "5901234123457"},
      {"EAN Presscode", "590123412345", "", "EAN-13", "5901234123457"},
      {"Halfords", "12345", "", "EAN-13", "5015025000008"},
      {"EAN 13 No Arrow", "590123412345", "", "EAN-13", "5901234123457"},
      {"Lwood", "123456789012", "", "EAN-13", "1234567890128"},
      {"Torvus", "590123412345", "", "EAN-13", "5901234123457"},
      {"Debenhams", "590123412345", "", "EAN-13", "5901234123457"},
      {"MotherCare 13", "123456789012", "", "EAN-13", "1234567890128"},
      {"MCare", "123456789012", "", "EAN-13", "1234567890128"},
      {"Plus Code", "123456789012", "", "EAN-13", "1234567890128"},
      {"EAN 8", "9638507", "", "EAN-8", "96385074"},
      {"GS1 8", "9638507", ", colour:\"0 100 0 0\"", "EAN-8", "96385074"},
      {"EAN 8 No Arrows", "9638507", "", "EAN-8", "96385074"},
      {"Wickes 8", "1234567", "", "EAN-8", "12345670"},
      {"WH Smith 6 digit", "12345", "", "EAN-8", "00123457"},
      {"MS 7A", "1234567", "", "EAN-8", "12345670"},
      {"MS 7C", "1234567", "", "EAN-8", "12345670"},
      {"Small EAN", "1234567", "", "", ""},
  });
}

TEST_F(ScriptRun, UpcCodesReopenToTheSameCode) {
  expectSameCodesReopened({
      {"UPC A", "03600029145", "", "UPC-A", "036000291452"},
      {"UPC 12", "3600029145|12", ", size:\"80\", height:\"-30\"", "UPC-A", "036000291452"},
      {"UPC A Old Style", "03600029145", "", "UPC-A", "036000291452"},
      {"GAP", "03600029145", "", "UPC-A", "036000291452"},
      {"UPC E", "01234500006", "", "UPC-E", "01234565"},
      {"UPC E", "1234500006|12345", "", "UPC-E", "01234565"},
      {"UPC E 8 Digit", "0123456", "", "UPC-E", "01234565"},
  });
}

TEST_F(ScriptRun, BookNumbersReopenToTheSameCode) {
  expectSameCodesReopened({
      {"ISBN -OCRB", "0306406152", "", "EAN-13", "9780306406157"},
      {"ISBN -OCRA", "030640615|51299", "", "EAN-13", "9780306406157"},
      {"ISBN-13", "978-0-306-40615-7", "", "EAN-13", "9780306406157"},
      {"ISBN-13-10", "030640615", "", "EAN-13", "9780306406157"},
      {"ISMN", "979023456789", "", "EAN-13", "9790234567899"},
      {"ISSN -OCRB", "0317847", "", "EAN-13", "9770317847001"},
      {"ISSN -NoText", "031784712", "", "EAN-13", "9770317847124"},
      {"ISSN Text Below Addon", "0317847|12", "", "EAN-13", "9770317847001"},
  });
}

TEST_F(ScriptRun, Code128CodesReopenToTheSameCode) {
  expectSameCodesReopened({
      {"Code 128", "Quorvel-128", ", bwr:\"20\", spotname:\"Reflex Blue\"", "Code128", "Quorvel-128"},
      {"Code 128 NC", "HELLO", "", "", ""},
      {"CIP13", "1234567", "", "Code128", "1234567"},
      {"GS1 128", "(01)09501101530003(17)260101", "", "Code128", "010950110153000317260101"},
      {"EAN 128", "(01)09501101530003(10)A-1", "", "Code128", "010950110153000310A-1"},
      {"GS1 14 As GS1 128", "1234567890123", "", "Code128", "0112345678901231"},
      {"SSCC 18 As GS1 128", "12345678901234567", "", "Code128", "00123456789012345675"},
  });
}

TEST_F(ScriptRun, RefusedRunsWriteNoFile) {
  std::ofstream(out_ + "/plain") << "a file, not a folder";
  struct Case {
    std::string script;
    const char* says;
    const char* file;
  };
  const Case cases[] = {
      {scriptFor("EAN 13", "59012341234X", "eps", "letters.eps"), "", "letters.eps"},
      {scriptFor("EAN 13", "590123412345", "eps", "plain/inside.eps"), "could not be created", "plain/inside.eps"},
      {scriptFor("EAN 13", "590123412345", "tiff", "kind.tiff"), "output kind named by the script", "kind.tiff"},
      // Data the encoder refuses makes no empty symbol.
      {scriptFor("DataBar Limited", "2000000000000", "eps", "pending.eps"), "1999999999999", "pending.eps"},
      // Numbers that are none, or that make no symbol.
      {R"({type:"EAN 13", data:"590123412345", size:"abc", saved:"eps", export:"size.eps"})", "message 79",
       "size.eps"},
      {R"({type:"EAN 13", data:"590123412345", height:"1e309", saved:"eps", export:"big.eps"})", "message 79",
       "big.eps"},
      {R"({type:"EAN 13", data:"590123412345", height:"0", saved:"pictfile", export:"flat.pict"})", "message 79",
       "flat.pict"},
      {R"({type:"EAN 13", data:"590123412345", options:"Line:1e308", saved:"eps", export:"line.eps"})",
       "message 79", "line.eps"},
      // Scripts that are not read as written, and scripts that make nothing.
      {R"({type:"Code 128", data:"", saved:"eps", export:"empty.eps"})", "message 78", "empty.eps"},
      {R"({type:"Code 128", data:'', saved:"eps", export:"none.eps"})", "message 78", "none.eps"},
      {R"({type:"EAN 13",  data:"590123412345", saved:"eps", export:"blanks.eps"})", "message 98", "blanks.eps"},
      {R"({type:"EAN 13", data:"590}123412345", saved:"eps", export:"brace.eps"})", "message 98", "brace.eps"},
      {"{", "message 98", "{"},
      {R"({type:"EAN 13", data:"590123412345", saved:"pictclip", export:"clip.pict"})", "message 78",
       "clip.pict"},
  };
  // Each refusal in-process, as the event reaches the handler in a run
  // started in the output folder: the event fails, the message says why,
  // and no file is written.
  {
    qvtest::WorkingFolder inOut(out_);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.script);
      qvtest::ResetAll();
      QvResetAppleEvents();
      InstallHandlers();
      qvtest::CaptureMessages();
      EXPECT_NE(qvtest::DoScript(c.script), noErr);
      const std::string said = qvtest::MessagesAsWritten();
      EXPECT_NE(said.find(c.says), std::string::npos) << said;
      EXPECT_EQ(said.find("cannot be written yet"), std::string::npos) << said;
      EXPECT_FALSE(std::filesystem::exists(out_ + "/" + c.file));
    }
  }
  // The road end to end once: the run ends with a failure, says why and
  // writes nothing.
  const qvtest::AppRun r = run({"--script", cases[4].script, "--quit"});
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_NE(r.errors.find(cases[4].says), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("do-script event failed"), std::string::npos) << r.errors;
  EXPECT_FALSE(std::filesystem::exists(out_ + "/" + cases[4].file));
  // No temporary file is left behind either, nor any file of a default name.
  for (const auto& entry : std::filesystem::directory_iterator(out_)) {
    EXPECT_EQ(entry.path().filename().string().rfind(".quorvel-", 0), std::string::npos) << entry.path();
    EXPECT_EQ(entry.path().filename().string().rfind("EAN", 0), std::string::npos) << entry.path();
  }
}

// Once an event of an unattended run has failed, the events after it would
// work from what the failure left: they are passed over, and nothing is
// written.
TEST_F(ScriptRun, EventsAfterAFailedOneArePassedOver) {
  std::ofstream(out_ + "/foreign.eps") << "%!PS-Adobe-3.0 EPSF-3.0\r%%Creator: someone\r%%Title: x\r%%EndComments\r";
  const std::string plain = scriptFor("EAN 13", "590123412345", "eps", "made.eps");
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"missing.eps", "--script", scriptFor("EAN 8", "9638507", "eps", "after.eps"), "--quit"}, "message 86"},
      {{"foreign.eps", "--script", "{saved:\"eps\", export:\"after.eps\"}", "--quit"}, "message 87"},
      {{"--script", scriptFor("EAN 13", "59012341234X", "eps", "first.eps"), "--script",
        scriptFor("EAN 8", "9638507", "eps", "after.eps")},
       "do-script event failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const qvtest::AppRun r = run(c.args);
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("do-script event was passed over"), std::string::npos) << r.errors;
    EXPECT_FALSE(std::filesystem::exists(out_ + "/after.eps"));
  }
  // A run without a failure still makes its codes one after the other.
  const qvtest::AppRun r =
      run({"--script", plain, "--script", scriptFor("EAN 8", "9638507", "eps", "after.eps"), "--quit"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(std::filesystem::exists(out_ + "/made.eps"));
  EXPECT_TRUE(std::filesystem::exists(out_ + "/after.eps"));
}

// Names and data given in UTF-8 on the command line are Mac Roman inside and
// UTF-8 again at the edges: the file is "été.eps", and the character that
// Code 128 cannot encode is named as typed.
TEST_F(ScriptRun, Utf8ArgumentsKeepTheirCharacters) {
  const std::string name = "\xC3\xA9t\xC3\xA9.eps";
  qvtest::AppRun r = run({"--script", scriptFor("EAN 13", "590123412345", "eps", name), "--quit"});
  ASSERT_EQ(r.status, 0) << r.errors;
  // Opened again by its UTF-8 name.
  r = run({name, "--script", "{saved:\"eps\", export:\"again.eps\"}", "--quit"});
  ASSERT_EQ(r.status, 0) << r.errors;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(out_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"again.eps", name}));

  r = run({"--script", scriptFor("Code 128", "Gr\xC3\xB6\xC3\x9F" "e", "eps", "c.eps"), "--quit"});
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_NE(r.errors.find("cannot encode the character \xC3\xB6."), std::string::npos) << r.errors;
}

}  // namespace
