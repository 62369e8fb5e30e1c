// The EPS barcode verifier on files the system wrote (each passes, and fails
// with one bar widened by a known amount), on small made-up files for the
// reader's edge cases, and through the verify event.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/EventHandlers.h"
#include "common/Bars.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/TestKit.h"
#include "state/Shared.h"
#include "toolbox/Drawing.h"
#include "toolbox/Files.h"
#include "toolbox/Handles.h"
#include "toolbox/Windows.h"
#include "verify/Verifier.h"

namespace {

class VerifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QvResetAppleEvents();
    InstallHandlers();
    dir_ = qvtest::ScratchDir("verify-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::snprintf(verifierLog, sizeof verifierLog, "%s/VerifierLog", dir_.c_str());
  }
  // Writes the code of a script as an EPS file; its path.
  std::string Eps(const std::string& type, const std::string& data, const std::string& extra = "") {
    const std::string path = dir_ + "/code.eps";
    const std::string size = extra.find("size:") == std::string::npos ? ", size:\"100\"" : "";
    EXPECT_EQ(qvtest::DoScript("{type:\"" + type + "\", data:\"" + data + "\"" + size + extra +
                               ", saved:\"eps\", export:\"" + path + "\"}"),
              noErr)
        << type;
    return path;
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
  }
  void TearDown() override { QvResetAppleEvents(); }
  std::string Log() { return qvtest::ReadFile(verifierLog); }
  std::string dir_;
};

// The lines of the log (carriage returns).
std::vector<std::string> LogLines(const std::string& log) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : log) {
    if (c == '\r') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The values of the deviation listing, entry 1 first.
std::vector<std::string> Deviations(const std::string& log) {
  std::vector<std::string> values;
  const size_t at = log.find("Bar/Space Deviances = +- mic ");
  if (at == std::string::npos) return values;
  std::string rest = log.substr(log.find('\r', at) + 1);
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\r')) ++i;
    size_t j = i;
    while (j < rest.size() && rest[j] != ' ' && rest[j] != '\r') ++j;
    if (j > i) values.push_back(rest.substr(i, j - i));
    i = j;
  }
  return values;
}

struct Case {
  const char* type;
  const char* data;
  const char* extra;
  const char* family;  // the recognition line
  const char* reads;   // the decoded data
  int widths;          // how many module widths its elements use
};

const Case kCases[] = {
    {"EAN 13", "590123412345", "", "Code is EAN-GS1 13", "5901234123457", 4},
    {"UPC A", "03600029145", "", "Code is UPCA", "0036000291452", 4},
    {"Code 128", "Quorvel-128", "", "Code is 128 or MS BEL or MS SHOE", "Quorvel-128", 4},
    // Read back into its fields; the encoder completed the check digit of (01).
    {"GS1 128", "(01)0950110153000(10)ABC", "", "Code is EAN128", "(01)09501101530003(10)ABC", 4},
    // Function characters, a control character, a shift and backslashes,
    // read as the code field's escapes.
    {"Code 128", "Q\\1-128\\2x\\3y\\4z\\tw\\d130i\\x\\d0921", "", "Code is 128 or MS BEL or MS SHOE",
     "Q\\1-128\\2x\\3y\\4z\\tw\\d130i\\x\\d0921", 4},
    {"Code 39", "CODE39", "", "Code is 39", "CODE39W", 2},  // with its mod 43 check character
    {"ITF 14", "1540014128876", "", "Code is ITF 14", "15400141288763", 2},
    {"Codabar", "A123456B", "", "Code is Codabar", "A123456B", 2},
    // Bar counts that an earlier family in the order takes too: a Code 128
    // has 3 bars a symbol character and 4 in the stop, so one of 5, 10
    // characters has the count of ITF, 7 and 12 of Code 39, 6 of EAN-8, 11
    // and 14 of EAN-13 with an add-on; Code 39 of 6 characters has EAN-13's
    // 30 bars; Codabar of 4 characters has a count of Code 128, of 5 one of
    // Code 39, of 6 one of ITF, of 10 of both Code 39 and Code 128.
    {"Code 128", "Qvl", "", "Code is 128 or MS BEL or MS SHOE", "Qvl", 4},
    {"Code 128", "Qvl-", "", "Code is 128 or MS BEL or MS SHOE", "Qvl-", 4},
    {"Code 128", "Qvrel", "", "Code is 128 or MS BEL or MS SHOE", "Qvrel", 4},
    {"Code 128", "Quorvel!", "", "Code is 128 or MS BEL or MS SHOE", "Quorvel!", 4},
    {"Code 128", "Quorvel-X", "", "Code is 128 or MS BEL or MS SHOE", "Quorvel-X", 4},
    {"Code 128", "Quorvel-XY", "", "Code is 128 or MS BEL or MS SHOE", "Quorvel-XY", 4},
    {"Code 128", "Quorvel-Code", "", "Code is 128 or MS BEL or MS SHOE", "Quorvel-Code", 4},
    {"GS1 128", "(10)12", "", "Code is EAN128", "(10)12", 4},
    {"GS1 128", "(10)1234", "", "Code is EAN128", "(10)1234", 4},
    {"GS1 128", "(10)123456789012", "", "Code is EAN128", "(10)123456789012", 4},
    {"GS1 128", "(01)09501101530003(10)1234", "", "Code is EAN128", "(01)09501101530003(10)1234", 4},
    {"Code 39", "QV1", "", "Code is 39", "QV1F", 2},
    {"Codabar", "A12B", "", "Code is Codabar", "A12B", 2},
    {"Codabar", "A123B", "", "Code is Codabar", "A123B", 2},
    {"Codabar", "A1234B", "", "Code is Codabar", "A1234B", 2},
    {"Codabar", "A12345678B", "", "Code is Codabar", "A12345678B", 2},
};

TEST_F(VerifierTest, PassesCodesTheSystemWroteAndFailsAWidenedBar) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.data);
    qvtest::ResetAll();
    SetUp();
    nCheck = 1;  // Codabar as typed, with its start and stop letters
    const std::string path = Eps(c.type, c.data, c.extra);
    EXPECT_EQ(extractPathsFromEPS(path.c_str()), kVerifyPass) << Log();
    const std::string log = Log();
    const std::vector<std::string> lines = LogLines(log);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(log.find(std::string(c.family) + "\r"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("Code reads ") + c.reads + "\r"), std::string::npos) << log;
    EXPECT_NE(log.find("Within readable specification - PASS\r"), std::string::npos) << log;
    EXPECT_NE(log.find("Bar Deviance   0.00 microns\r"), std::string::npos) << log;
    for (const std::string& v : Deviations(log)) EXPECT_EQ(v, "0.00");
    // The symbol's class by the widths it uses: the narrow one always.
    const int widths = getcodetype();
    EXPECT_EQ(__builtin_popcount(unsigned(widths)), c.widths) << widths;
    EXPECT_EQ(widths & 1, 1);

    // The tenth bar 50 micrometres wider (0.141732 points), its space after
    // it as much narrower.
    const std::string widened = Write("widened.eps", qvtest::WidenEpsBar(qvtest::ReadFile(path), 10, 0.141732));
    EXPECT_EQ(extractPathsFromEPS(widened.c_str()), kVerifyFail) << Log();
    const std::string bad = Log();
    EXPECT_NE(bad.find("Out of readable specification - FAIL\r"), std::string::npos) << bad;
    // Within the reading's accuracy of 1 micrometre, 49 are reported.
    EXPECT_NE(bad.find("Bar Deviance   49.00 microns\r"), std::string::npos) << bad;
    const std::vector<std::string> deviations = Deviations(bad);
    if (std::string(c.type) != "Codabar" || !deviations.empty()) {
      ASSERT_GE(deviations.size(), 20u) << bad;
      for (size_t i = 0; i < deviations.size(); ++i) {
        const int entry = int(i) + 1;
        const char* expected = entry == 19 ? "49.00" : entry == 20 ? "-49.00" : "0.00";
        EXPECT_EQ(deviations[i], expected) << "entry " << entry;
      }
    }
  }
}

TEST_F(VerifierTest, MeasuresSizeAndBarWidthReduction) {
  // An EAN-13 at 80 % with its bars 20 micrometres narrower.
  const std::string path = Eps("EAN 13", "590123412345", ", size:\"80\", bwr:\"20\"");
  EXPECT_EQ(extractPathsFromEPS(path.c_str()), kVerifyPass) << Log();
  const std::string log = Log();
  EXPECT_NE(log.find("\rCode is Sized at 80%"), std::string::npos) << log;
  EXPECT_NE(log.find("\rBWR Measured As   20 microns"), std::string::npos) << log;
  // 95 modules of 264 micrometres.
  EXPECT_NE(log.find("\rSymbol length 25.08000 mm"), std::string::npos) << log;
}

TEST_F(VerifierTest, ReadsRectanglesInEitherDirection) {
  // Left edges at 72.0, 72.66 and 73.32 points, widths 0.33, 0.33, 0.66.
  const std::string left =
      "%!PS-Adobe-3.0 EPSF-3.0\r0 0 0 1 k\r"
      "72.0 50 m\r72.33 50 L\r72.33 10 L\r72.0 10 L\r72 50 L\rf\r"
      "72.66 50 m\r72.99 50 L\r72.99 10 L\r72.66 10 L\r72.66 50 L\rf\r"
      "73.32 50 m\r73.98 50 L\r73.98 10 L\r73.32 10 L\r73.32 50 L\rf\r"
      "0 0 0 0 k\r";
  extractPathsFromEPS(Write("left.eps", left).c_str());
  EXPECT_EQ(current, 6);
  const int32_t expected[] = {2540000, 11600, 11600, 11600, 11600, 23300, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(barWidths[i], expected[i]) << i;

  // The same bars drawn from the right, each path starting at its right edge.
  const std::string right =
      "%!PS-Adobe-3.0 EPSF-3.0\r0 0 0 1 k\r"
      "73.98 50 m\r73.32 50 L\r73.32 10 L\r73.98 10 L\r73.98 50 L\rf\r"
      "72.99 50 m\r72.66 50 L\r72.66 10 L\r72.99 10 L\r72.99 50 L\rf\r"
      "72.33 50 m\r72.0 50 L\r72.0 10 L\r72.33 10 L\r72.33 50 L\rf\r"
      "0 0 0 0 k\r";
  extractPathsFromEPS(Write("right.eps", right).c_str());
  EXPECT_EQ(current, 6);
  EXPECT_EQ(barWidths[1], 23300);
  EXPECT_EQ(barWidths[2], 11600);
  EXPECT_EQ(barWidths[5], 11600);
}

TEST_F(VerifierTest, RefusesWhatIsNoBarGroup) {
  struct Bad {
    const char* name;
    std::string text;
    int verdict;
    std::string log;  // the whole log; "-" for none
  };
  // n bars and spaces all of one width.
  auto even = [](int n) {
    std::string text = "%!PS-Adobe-3.0\r0 0 0 1 k\r";
    for (int i = 0; i < n; ++i) {
      char bar[160];
      const double x = 10 + i * 0.5;
      std::snprintf(bar, sizeof bar, "%.2f 50 m\r%.2f 50 L\r%.2f 10 L\r%.2f 10 L\r%.2f 50 L\rf\r", x, x + 0.25,
                    x + 0.25, x, x);
      text += bar;
    }
    return text + "0 0 0 0 k\r";
  };
  const std::string many = even(250);
  const Bad cases[] = {
      {"one bar", "0 0 0 1 k\r10 50 m\r11 50 L\r11 10 L\r10 10 L\r10 50 L\rf\r0 0 0 0 k\r", kVerifyTooFewBars,
       "Paths are not a valid barcode (FAIL)\r"},
      // The closing point leaves the first one's height: no bar at all.
      {"open rectangle", "0 0 0 1 k\r10 50 m\r11 50 L\r11 10 L\r10 10 L\r10 49 L\rf\r0 0 0 0 k\r", kVerifyNothing,
       "-"},
      {"white bars", "0 0 0 0 k\r10 50 m\r11 50 L\r11 10 L\r10 10 L\r10 50 L\rf\r", kVerifyNothing, "-"},
      {"empty", "", kVerifyNothing, "-"},
      {"bytes", std::string("\xff\x00\r\r\n\n", 6), kVerifyNothing, "-"},
      {"too many bars", many, kVerifyTooManyBars, "Paths hold more bars than the verifier can measure (FAIL)\r"},
      // Bars that no family reads: 23 is the count of none, 30 that of
      // EAN-13 and Code 39, which do not decode them.
      {"23 bars", even(23), kVerifyNotRead, "Code cannot be read (FAIL)\r"},
      {"30 bars", even(30), kVerifyNotRead, "Code cannot be read (FAIL)\r"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(verifierLog);
    qvtest::CaptureMessages();
    code = kCodeEAN8;
    std::snprintf(chMainCode3, 256, "1234567");
    EXPECT_EQ(extractPathsFromEPS(Write("bad.eps", c.text).c_str()), c.verdict);
    // Nothing was read: the code type and data stay.
    EXPECT_EQ(code, kCodeEAN8);
    EXPECT_STREQ(chMainCode3, "1234567");
    if (c.log == "-") {
      EXPECT_EQ(Log(), "");
    } else {
      EXPECT_EQ(Log(), c.log);
    }
    EXPECT_LE(current, kVerifyEntries - 2);
    if (c.verdict == kVerifyTooManyBars) {
      ASSERT_EQ(qvtest::Messages().size(), 1u);
      EXPECT_EQ(qvtest::Messages()[0].number, kMsgVerifyTooManyBars);
    }
  }
  EXPECT_EQ(extractPathsFromEPS((dir_ + "/none.eps").c_str()), kVerifyNothing);
  EXPECT_EQ(extractPathsFromEPS(""), kVerifyNothing);
}

TEST_F(VerifierTest, VerifyEventRepliesWithTheVerdictAfterVerifying) {
  const std::string good = Eps("EAN 13", "590123412345");
  const std::string bad = Write("bad.eps", qvtest::WidenEpsBar(qvtest::ReadFile(good), 12, 0.2));
  for (const auto& [path, verdict] : {std::pair{good, "PASS"}, std::pair{bad, "FAIL"}}) {
    std::remove(verifierLog);
    AppleEvent reply;
    EXPECT_EQ(QvDispatchAppleEvent(qvtest::TextEvent(kAEMiscStandards, kAEVerify, path), &reply), noErr);
    EXPECT_EQ(reply.replyText, verifierLog);
    ASSERT_EQ(reply.replyParameters.size(), 1u);
    EXPECT_EQ(reply.replyParameters[0].keyword, keyQvVerdict);
    EXPECT_EQ(reply.replyParameters[0].text, verdict);
    // The log was written before the reply.
    EXPECT_NE(Log().find(std::string("specification - ") + verdict), std::string::npos);
  }
  // A file that is not there is not verified.
  AppleEvent reply;
  EXPECT_EQ(QvDispatchAppleEvent(qvtest::TextEvent(kAEMiscStandards, kAEVerify, dir_ + "/missing.eps"), &reply),
            fnfErr);
  EXPECT_EQ(reply.replyText, "");
}

// Without a log path of its own the log goes to the user's state folder
// (made when missing), and the reply names it; a folder that cannot be
// made fails the verification with a message.
TEST_F(VerifierTest, VerifyEventKeepsItsLogInTheUserStateFolder) {
  const std::string eps = Eps("EAN 13", "590123412345");
  verifierLog[0] = 0;
  const std::string home = dir_ + "/home";
  std::filesystem::create_directories(home);
  const std::string blocker = Write("a-file", "not a folder");
  struct Case {
    const char* name;
    const char* stateHome;  // nullptr: unset
    std::string log;        // empty: none can be made
  };
  const std::string state = dir_ + "/state";
  const Case cases[] = {
      {"default", nullptr, home + "/.local/state/quorvel/NewVerifierLog"},
      {"XDG_STATE_HOME", state.c_str(), state + "/quorvel/NewVerifierLog"},
      {"relative, ignored", "state", home + "/.local/state/quorvel/NewVerifierLog"},
      {"under a file", blocker.c_str(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::ScopedEnv env;
    env.Set("HOME", home.c_str());
    env.Set("XDG_STATE_HOME", c.stateHome);
    std::filesystem::remove_all(home + "/.local");
    qvtest::CaptureMessages();
    AppleEvent reply;
    const OSErr err = QvDispatchAppleEvent(qvtest::TextEvent(kAEMiscStandards, kAEVerify, eps), &reply);
    if (c.log.empty()) {
      EXPECT_NE(err, noErr);
      ASSERT_EQ(qvtest::Messages().size(), 1u);
      EXPECT_EQ(qvtest::Messages()[0].number, 33);
      continue;
    }
    EXPECT_EQ(err, noErr);
    EXPECT_EQ(reply.replyText, c.log);
    EXPECT_NE(qvtest::ReadFile(c.log).find("Within readable specification - PASS"), std::string::npos);
  }
}

// The results window's texts as its drawing records them (each line is one
// text run of the recorded picture).
std::string ResultsTexts() {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(GetWindowPort(disp3));
  Rect frame{0, 0, 280, 300};
  PicHandle picture = OpenPicture(&frame);
  DrawResults();
  ClosePicture();
  SetPort(saved);
  const std::vector<uint8_t> bytes = QvPictBytes(picture);
  KillPicture(picture);
  return std::string(bytes.begin(), bytes.end());
}

TEST_F(VerifierTest, ResultsWindowShowsTheVerificationAndItsVerdict) {
  const std::string path = Eps("EAN 13", "590123412345");
  ASSERT_EQ(extractPathsFromEPS(path.c_str()), kVerifyPass) << Log();
  const int windows = QvWindowCount();
  DisplayResults();
  ASSERT_NE(disp3, nullptr);
  EXPECT_EQ(QvWindowCount(), windows + 1);
  Rect bounds;
  GetWindowPortBounds(disp3, &bounds);
  EXPECT_EQ(bounds.right - bounds.left, 300);
  EXPECT_EQ(bounds.bottom - bounds.top, 280);

  std::string texts = ResultsTexts();
  for (const std::string& line :
       {std::string("Code Type ") + codetype, std::string("Code Size 100.00%"), std::string("Code Reads 5901234123457"),
        std::string("Positive Image"), std::string("Accuracy in Microns 2.00"),
        std::string("Average Bar Deviance 0.00 microns"), std::string("Within Specification")})
    EXPECT_NE(texts.find(line), std::string::npos) << line;
  EXPECT_EQ(texts.find("Out of Specification"), std::string::npos);

  // As shown: the grey window, the 2-pixel line beside the tabs, text in
  // the lines' column.
  const std::string png = dir_ + "/results.png";
  ASSERT_TRUE(QvSaveWindowPNG(disp3, png.c_str()));
  qvtest::Bitmap shown;
  ASSERT_TRUE(qvtest::ReadPngGray(png, &shown));
  ASSERT_EQ(shown.width, 300);
  auto at = [&shown](int x, int y) { return int(shown.px[size_t(y) * size_t(shown.width) + size_t(x)]); };
  EXPECT_LT(at(200, 262), 64);
  EXPECT_LT(at(200, 263), 64);
  EXPECT_NEAR(at(200, 20), 233, 6);
  int dark = 0;
  for (int y = 28; y < 240; ++y)
    for (int x = 30; x < 200; ++x) dark += at(x, y) < 128;
  EXPECT_GT(dark, 500);

  // A widened bar: the window made anew says so.
  const std::string widened = Write("widened.eps", qvtest::WidenEpsBar(qvtest::ReadFile(path), 10, 0.141732));
  ASSERT_EQ(extractPathsFromEPS(widened.c_str()), kVerifyFail) << Log();
  DisplayResults();
  EXPECT_EQ(QvWindowCount(), windows + 1);
  texts = ResultsTexts();
  EXPECT_NE(texts.find("Out of Specification"), std::string::npos);
  EXPECT_EQ(texts.find("Within Specification"), std::string::npos);
}

TEST_F(VerifierTest, GreyLevelProfileMarginsElementsAndGraph) {
  // 10 light samples, a bar of 3, a space of 2, a bar of 5, 4 light; 10
  // micrometres a sample.
  std::vector<uint8_t> profile;
  for (auto [value, n] : std::vector<std::pair<int, int>>{{255, 10}, {0, 3}, {250, 2}, {20, 5}, {240, 4}})
    profile.insert(profile.end(), size_t(n), uint8_t(value));
  ASSERT_TRUE(QvOpenVerifierLog());
  EXPECT_EQ(GetMarginsPaths(profile.data(), int(profile.size()), 128, 1000), 0);
  const long numbers[] = {3, -1, 250};
  outPutAscii(numbers, 3);
  QvCloseVerifierLog();
  EXPECT_EQ(Log(), "\rLeft Margin  mic 100\rRight Margin mic 40\r3,-1,250,\r");
  EXPECT_EQ(leftMargin, 10000);
  EXPECT_EQ(rightMargin, 4000);
  EXPECT_EQ(smlen2, 10000);

  EXPECT_EQ(MeasureElementsPaths(profile.data(), int(profile.size()), 128, 1000), 2);
  const int32_t elements[] = {10000, 3000, 2000, 5000, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(barWidths[i], elements[i]) << i;
  EXPECT_EQ(current, 4);
  EXPECT_EQ(barMax, 7);  // 20 of 255
  EXPECT_EQ(barMin, 0);
  EXPECT_EQ(spaceMax, 100);
  EXPECT_EQ(spaceMin, 94);  // 240 of 255
  EXPECT_EQ(negImage, 0);

  // Nothing dark: nothing measured, nothing logged; too many elements for
  // the array: refused, the array left empty.
  const std::vector<uint8_t> light(50, 200);
  ASSERT_TRUE(QvOpenVerifierLog());
  EXPECT_EQ(GetMarginsPaths(light.data(), int(light.size()), 128, 1000), 1);
  QvCloseVerifierLog();
  EXPECT_EQ(Log(), "");
  EXPECT_EQ(MeasureElementsPaths(light.data(), int(light.size()), 128, 1000), 0);
  std::vector<uint8_t> stripes;
  for (int i = 0; i < 500; ++i) stripes.push_back(i % 2 ? 255 : 0);
  EXPECT_EQ(MeasureElementsPaths(stripes.data(), int(stripes.size()), 128, 1000), 0);
  EXPECT_EQ(barWidths[1], 0);
  EXPECT_EQ(negImage, 1);  // it starts dark

  // The graph: ten samples of 0 at x 10, ten of 255 at x 11, then 0 at x 12;
  // y is the frame's bottom less 60 for white.
  std::vector<uint8_t> graph(21, 0);
  std::fill(graph.begin() + 10, graph.begin() + 20, uint8_t(255));
  Rect all{0, 0, 100, 100}, frame{10, 10, 80, 90};
  GWorldPtr world = nullptr;
  ASSERT_EQ(NewGWorld(&world, 32, &all, nullptr, nullptr, 0), noErr);
  CGrafPtr saved;
  GDHandle device;
  GetGWorld(&saved, &device);
  SetGWorld(world, nullptr);
  EraseRect(&all);
  DrawGraph(graph.data(), int(graph.size()), &frame, 10);
  auto grey = [](short h, short v) {
    RGBColor c;
    GetCPixel(h, v, &c);
    return int(c.red >> 8);
  };
  EXPECT_EQ(grey(10, 80), 0);
  EXPECT_EQ(grey(11, 20), 0);
  EXPECT_EQ(grey(12, 80), 0);
  EXPECT_EQ(grey(11, 50), 0);  // the rise from the first to the second
  EXPECT_EQ(grey(40, 50), 255);
  EXPECT_GT(grey(9, 50), 0);  // the sunken frame's dark edge
  EXPECT_LT(grey(9, 50), 255);
  SetGWorld(saved, device);
  DisposeGWorld(world);
}

TEST_F(VerifierTest, FileReferencesOfAFolderAndName) {
  Write("found.txt", "x");
  const long folder = QvFolderID(dir_);
  UInt8 path[1024];
  EXPECT_EQ(FSMakePath(0, folder, reinterpret_cast<const unsigned char*>("\011found.txt"), path, sizeof path), noErr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(path)), dir_ + "/found.txt");
  FSRef ref;
  EXPECT_EQ(FSMakeFSRef(0, folder, reinterpret_cast<const unsigned char*>("\011found.txt"), &ref), noErr);
  EXPECT_EQ(std::string(ref.path), dir_ + "/found.txt");
  EXPECT_EQ(FSMakePath(0, folder, reinterpret_cast<const unsigned char*>("\011missing.x"), path, sizeof path), fnfErr);
  EXPECT_EQ(FSMakePath(0, folder, reinterpret_cast<const unsigned char*>("\011found.txt"), path, 8), bdNamErr);
}

}  // namespace

namespace {

// The data a log reads ("Code reads ..."), or its first line when the
// symbol's data is not read (UPC-E).
std::string ReadsInLog(const std::string& log) {
  const size_t at = log.find("Code reads ");
  if (at == std::string::npos) return log.substr(0, log.find('\r'));
  return log.substr(at + 11, log.find('\r', at) - at - 11);
}

// The file with each carriage return replaced by end.
std::string WithLineEnds(const std::string& eps, const char* end) {
  std::string out;
  for (char c : eps) c == '\r' ? out += end : out += c;
  return out;
}

}  // namespace

// Every code type the verifier knows, made by the program in every EPS and
// PostScript form it writes (the Illustrator flavours, as DOS EPS files with
// their binary header and preview, in a spot and a process colour), with and
// without a bar width reduction, reads as the data typed, its lines ended by
// carriage returns as written or by line feeds as an editor leaves them.
// The verdict measures against the reduction the symbol shows where the
// family measures one, otherwise against the setting.
TEST_F(VerifierTest, ReadsEveryFormTheProgramWrites) {
  // How the verdict goes: against the reduction the family measures, or
  // against the setting; UPC-E is recognised, its data not read, so there
  // is no ideal symbol of it to compare with.
  enum Verdict { kMeasured, kSetting, kNone };
  struct Code {
    const char* type;
    const char* data;
    const char* reads;
    Verdict verdict;
  };
  const Code codes[] = {
      {"EAN 13", "590123412345", "5901234123457", kMeasured},
      {"EAN 8", "9638507", "96385074", kSetting},
      {"UPC E", "01234500006", "Code is UPCe", kNone},
      {"ITF 14", "1540014128876", "15400141288763", kMeasured},
      {"Code 39", "CODE39", "CODE39W", kMeasured},
      {"Code 128", "Quorvel-128", "Quorvel-128", kMeasured},
      {"GS1 128", "(01)09501101530003(17)260101", "(01)09501101530003(17)260101", kMeasured},
      {"Codabar", "A123456B", "A123456B", kSetting},
  };
  const std::string spot = ", spotname:\"Red 032:0 90 86 0\"";
  const std::pair<const char*, std::string> forms[] = {
      {"eps", ""},    {"eps1.1", ""},   {"eps3", ""},   {"eps5", ""},   {"epsPC", ""},
      {"eps1.1PC", ""}, {"eps3PC", ""}, {"eps5PC", ""}, {"ps", ""},     {"pjl", ""},
      {"eps", ", colour:\"100 0 0 0\""}, {"eps", spot}, {"eps3", spot}, {"eps5", spot},
  };
  const std::string path = dir_ + "/code.eps";
  for (const Code& c : codes) {
    for (const int bwr : {0, 30}) {
      for (const auto& [saved, ink] : forms) {
        const std::string cell = std::string(c.type) + ", bwr " + std::to_string(bwr) + ", " + saved + ink;
        nCheck = 1;  // Codabar as typed, with its start and stop letters
        ASSERT_EQ(qvtest::DoScript(std::string("{type:\"") + c.type + "\", data:\"" + c.data + "\", size:\"100\", bwr:\"" +
                                   std::to_string(bwr) + "\"" + ink + ", saved:\"" + saved + "\", export:\"" + path + "\"}"),
                  noErr)
            << cell;
        const std::string eps = qvtest::ReadFile(path);
        std::vector<std::pair<const char*, std::string>> variants = {{"CR", eps}};
        if (eps.compare(0, 2, "%!") == 0) {  // not the binary DOS EPS
          variants.push_back({"LF", WithLineEnds(eps, "\n")});
          variants.push_back({"CR LF", WithLineEnds(eps, "\r\n")});
        }
        for (const auto& [ends, text] : variants) {
          SCOPED_TRACE(cell + ", " + ends);
          const std::string file = Write("read.eps", text);
          BWidthRed = 0;  // the setting; a verification sets what it measured
          const int verdict = extractPathsFromEPS(file.c_str());
          EXPECT_EQ(ReadsInLog(Log()), c.reads) << Log();
          if (c.verdict == kNone) continue;
          if (bwr == 0 || c.verdict == kMeasured) {
            EXPECT_EQ(verdict, kVerifyPass) << Log();
            EXPECT_NE(Log().find("\rBWR Measured As   " + std::to_string(bwr) + " microns"), std::string::npos) << Log();
          } else {
            // Measured against the setting: it passes once that is the
            // reduction the code was made with.
            EXPECT_EQ(verdict, kVerifyFail) << Log();
            BWidthRed = bwr;
            EXPECT_EQ(extractPathsFromEPS(file.c_str()), kVerifyPass) << Log();
          }
        }
      }
    }
  }
}

// Codes made with a bar width reduction of a third of their narrow bar and
// more (90 to 150 micrometres at size 80, 120 to 150 at size 100): the verify
// event, as a script or a bus call sends it with the settings at no
// reduction, reads each with the reduction its start shows, and passes it.
TEST_F(VerifierTest, PassesCodesMadeWithALargeBarWidthReduction) {
  struct Code {
    const char* type;
    const char* data;
    const char* reads;
    std::vector<int> sizes;
  };
  const Code codes[] = {
      {"EAN 13", "590123412345", "5901234123457", {80, 100}},
      {"Code 128", "Quorvel-128", "Quorvel-128", {80, 100}},
      {"GS1 128", "(01)09501101530003(17)260101", "(01)09501101530003(17)260101", {80, 100}},
      {"Code 39", "CODE39", "CODE39W", {100}},
      {"ITF 14", "1540014128876", "15400141288763", {100}},
  };
  const std::string path = dir_ + "/code.eps";
  for (const Code& c : codes) {
    for (const int size : c.sizes) {
      for (int bwr = size == 80 ? 90 : 120; bwr <= 150; bwr += 10) {
        SCOPED_TRACE(std::string(c.type) + " at size " + std::to_string(size) + ", bwr " + std::to_string(bwr));
        ASSERT_EQ(qvtest::DoScript(std::string("{type:\"") + c.type + "\", data:\"" + c.data + "\", size:\"" +
                                   std::to_string(size) + "\", bwr:\"" + std::to_string(bwr) +
                                   "\", saved:\"eps\", export:\"" + path + "\"}"),
                  noErr);
        BWidthRed = 0;  // the setting; a verification sets what it measured
        std::remove(verifierLog);
        AppleEvent reply;
        ASSERT_EQ(QvDispatchAppleEvent(qvtest::TextEvent(kAEMiscStandards, kAEVerify, path), &reply), noErr);
        ASSERT_EQ(reply.replyParameters.size(), 1u);
        EXPECT_EQ(reply.replyParameters[0].text, "PASS") << Log();
        EXPECT_EQ(ReadsInLog(Log()), c.reads) << Log();
        EXPECT_NE(Log().find("\rBWR Measured As   " + std::to_string(bwr) + " microns"), std::string::npos) << Log();
      }
    }
  }
}
