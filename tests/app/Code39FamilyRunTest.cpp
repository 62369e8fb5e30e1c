// Every script name of the Code 39, Code 93 and Codabar types made by the
// program as EPS and as PDF: Ghostscript renders each file, zxing-cpp reads
// it back (Code 93 without check characters, which zxing does not read, is
// measured against zint's bars instead), and pdftotext finds the
// human-readable line in the PDF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/EventHandlers.h"
#include "common/AppRun.h"
#include "common/Bars.h"
#include "common/Decode.h"
#include "common/Elements.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/TestKit.h"

namespace {

std::string script(const std::string& type, const std::string& data, const std::string& more,
                   const std::string& saved, const std::string& file) {
  return "{type:\"" + type + "\", data:\"" + data + "\"" + more + ", saved:\"" + saved + "\", export:\"" + file +
         "\"}";
}

// Words of a text, blanks and line ends between them dropped.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> w;
  std::string current;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\f') {
      if (!current.empty()) w.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) w.push_back(current);
  return w;
}

class Code39FamilyRun : public ::testing::Test {
 protected:
  void everyNameReads(const char* kind);
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    home_ = qvtest::ScratchDir("c39-run-home-" + name);
    out_ = qvtest::ScratchDir("c39-run-" + name);
  }
  std::string home_, out_;
};

// "Codabar" and "LOGMARS" keep the check setting in use (Codabar with a
// check digit is the Dynix library code): the one the run starts with, or,
// after an EPS of a code without check is opened, none.
void Code39FamilyRun::everyNameReads(const char* kind) {
  struct Case {
    const char* type;
    const char* data;
    const char* format;  // zxing's; empty: measured against zint
    const char* decoded;
    qvtest::DecodeOptions options;
    bool checkOff = false;  // made after an EPS of a code without check is opened
  };
  const qvtest::DecodeOptions fullAscii{true, false}, startStop{false, true};
  const Case cases[] = {
      {"Code 39 NC", "CODE39", "Code39", "CODE39", {}},
      {"Code 39 SS NC", "ABC-12", "Code39", "ABC-12", {}},
      {"Code 93 NC", "TEST93", "", "", {}},
      {"Code 39 Full Ascii", "Quorvel 39!", "Code39", "Quorvel 39!", fullAscii},
      {"Code 32", "A12345678", "Code39", "3PRM8N", {}},
      {"PZN7", "PZN-1234562", "Code39", "-1234562", {}},
      {"PZN8", "PZN-12345678", "Code39", "-12345678", {}},
      {"CIP7", "1234567", "Code39", "1234567", {}},
      {"PortuPharma", "1234567890", "Code39", "1234567", {}},
      {"Code 39", "CODE39", "Code39", "CODE39W", {}},
      {"LOGMARS", "LOGMARS-1", "Code39", "LOGMARS-1D", {}},
      {"Code 39 SS", "ABC-12", "Code39", "ABC-12T", {}},
      {"Code 93", "TEST93", "Code93", "TEST93", {}},
      {"HIBC39", "+A123BJC5D6E71", "Code39", "+A123BJC5D6E71G", {}},
      {"DutchPharma", "123456789012345", "Code39", "12345678901238", {}},
      {"Codabar", "1234567890123", "Codabar", "A12345678901237B", startStop},
      {"Codabar", "A40156B", "Codabar", "A40156B", startStop, true},
  };
  std::vector<std::string> args;
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (cases[i].checkOff) {
      const std::string opened = out_ + "/nocheck-" + std::to_string(i) + ".eps";
      args.insert(args.end(), {"--script", script("Code 39 NC", "CODE39", "", "eps", opened), opened});
    }
    args.push_back("--script");
    args.push_back(script(cases[i].type, cases[i].data, "", kind, "c" + std::to_string(i) + "." + kind));
  }
  args.push_back("--quit");
  const qvtest::AppRun r = qvtest::RunApp(args, home_, out_);
  ASSERT_EQ(r.status, 0) << r.errors;

  // Code 93 without check characters: zint's symbol less its C and K.
  qvtest::ZintRun z = qvtest::ZintDump("CODE93", "TEST93");
  ASSERT_TRUE(z.ok) << z.error;
  std::string modules = z.rows[0];
  while (!modules.empty() && modules.back() == '0') modules.pop_back();
  modules.erase(modules.size() - 10 - 18, 18);
  const std::vector<qvtest::Element> code93 = qvtest::ModulesToElements(modules, 1);

  // The pictures with one Ghostscript run for each resolution: eight pixels
  // to the module for the bars measured against zint's.
  std::vector<qvtest::GsPage> measured, read;
  for (size_t i = 0; i < std::size(cases); ++i)
    (*cases[i].format ? read : measured).push_back({out_ + "/c" + std::to_string(i) + "." + kind, {}});
  const std::vector<qvtest::GsRender> measuredPages = qvtest::RenderEachWithGhostscript(measured, 400);
  const std::vector<qvtest::GsRender> readPages = qvtest::RenderEachWithGhostscript(read, 200);
  size_t nextMeasured = 0, nextRead = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    {
      SCOPED_TRACE(std::string(c.type) + " " + c.data + " as " + kind);
      if (*c.format == 0) {
        // Painted bars come out a pixel or two wider than their spaces.
        const qvtest::GsRender& g = measuredPages[nextMeasured++];
        ASSERT_TRUE(g.ok) << g.log;
        EXPECT_EQ(qvtest::BarsInBitmap(g.bitmap, code93, 2.5), "");
        continue;
      }
      const qvtest::GsRender& g = readPages[nextRead++];
      ASSERT_TRUE(g.ok) << g.log;
      const qvtest::Decoded d = qvtest::DecodeBitmap(qvtest::WithMargin(g.bitmap, 40), c.format, c.options);
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.text, c.decoded);
    }
  }
}

TEST_F(Code39FamilyRun, EveryScriptNameMakesReadableEps) { everyNameReads("eps"); }
TEST_F(Code39FamilyRun, EveryScriptNameMakesReadablePdf) { everyNameReads("pdf"); }

// The human-readable lines in the PDF's text: the pharmaceutical codes in
// Helvetica as their names set it, the others in Helvetica by option (the
// bar font draws its digits as outlines, which hold no text).
TEST_F(Code39FamilyRun, HumanReadableLinesInThePdfText) {
  struct Case {
    const char* type;
    const char* data;
    const char* more;
    std::vector<std::string> words;
  };
  const std::string helvetica = ", options:\"Font:Helvetica\"";
  const Case cases[] = {
      {"PZN7", "PZN-1234562", "", {"PZN-1234562"}},
      {"PZN8", "PZN-12345678", "", {"PZN-12345678"}},
      {"CIP7", "1234567", "", {"1234567"}},
      {"HIBC39", "+A123BJC5D6E71", "", {"+A123BJC5D6E71G"}},
      {"DutchPharma", "123456789012345", "", {"*12345678901238*"}},
      {"PortuPharma", "1234567890", "", {"*1234567*"}},
      {"Code 39 SS", "ABC-12", helvetica.c_str(), {"*ABC-12*"}},
      {"Code 39 NC", "CODE39", helvetica.c_str(), {"CODE39"}},
      {"Code 93", "TEST93", helvetica.c_str(), {"TEST93"}},
      // After "Code 93" the check digit is on: Codabar is the Dynix library code.
      {"Codabar", "1234567890123", helvetica.c_str(), {"1", "2345", "67890123", "7"}},
      {"Code 32", "A12345678", helvetica.c_str(), {"A123456788"}},
  };
  std::vector<std::string> args;
  for (size_t i = 0; i < std::size(cases); ++i) {
    args.push_back("--script");
    args.push_back(script(cases[i].type, cases[i].data, cases[i].more, "pdf", "t" + std::to_string(i) + ".pdf"));
  }
  args.push_back("--quit");
  const qvtest::AppRun r = qvtest::RunApp(args, home_, out_);
  ASSERT_EQ(r.status, 0) << r.errors;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].type);
    std::string text, errors;
    ASSERT_EQ(qvtest::RunCapture({"pdftotext", "-raw", out_ + "/t" + std::to_string(i) + ".pdf", "-"}, &text, &errors),
              0)
        << errors;
    EXPECT_EQ(words(text), cases[i].words) << text;
  }
}

// Data a type cannot encode makes no file and says why.
TEST_F(Code39FamilyRun, RefusedDataWritesNoFile) {
  struct Case {
    const char* type;
    const char* data;
    const char* says;
  } cases[] = {
      // At start-up the check digit is on: Codabar is the Dynix library code.
      {"Codabar", "A40156B", "The Codabar library codes cannot encode the character 'A'"},
      {"Code 39", "Code39", "Code 39 cannot encode the character 'o'"},
      {"Code 93", "a", "Code 93 cannot encode the character 'a'"},
      {"PZN7", "PZN-12", "PZN7 needs 7 digits after PZN-."},
  };
  // In-process, as the event reaches the handler in a run started in the
  // output folder.
  {
    qvtest::WorkingFolder inOut(out_);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.type);
      qvtest::ResetAll();
      QvResetAppleEvents();
      InstallHandlers();
      qvtest::CaptureMessages();
      EXPECT_NE(qvtest::DoScript(script(c.type, c.data, "", "eps", "refused.eps")), noErr);
      EXPECT_NE(qvtest::MessagesAsWritten().find(c.says), std::string::npos) << qvtest::MessagesAsWritten();
      EXPECT_TRUE(qvtest::ReadFile(out_ + "/refused.eps").empty());
    }
  }
  // The road end to end once: the run fails, says why and writes nothing.
  const qvtest::AppRun r =
      qvtest::RunApp({"--script", script(cases[1].type, cases[1].data, "", "eps", "refused.eps"), "--quit"}, home_, out_);
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_NE(r.errors.find(cases[1].says), std::string::npos) << r.errors;
  EXPECT_TRUE(qvtest::ReadFile(out_ + "/refused.eps").empty());
}

}  // namespace
