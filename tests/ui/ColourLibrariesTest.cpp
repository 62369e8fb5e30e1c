// Colours of the ink makers' colour systems, chosen from the colour panel's
// library menu: the process percentages the library file gives, and the
// spot colour's name in the EPS written afterwards.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SettingsKit.h"
#include "common/Messages.h"
#include "eps/ColourLibraries.h"
#include "support/FileDialogs.h"
#include "support/Paths.h"
#include "toolbox/Files.h"
#include "toolbox/Menus.h"
#include "ui/MenuCommands.h"

namespace {

std::string gAnswer, gFolder;
char* Answer(const char*, char* text, const char*, const char*) {
  std::snprintf(text, 255, "%s", gAnswer.c_str());
  return text;
}

struct LibraryLine {
  double cmyk[4];
  std::string name;
};

// A line of a library file: four numbers, then the name.
LibraryLine Parse(const std::string& text) {
  LibraryLine l{};
  std::istringstream in(text);
  for (double& v : l.cmyk) in >> v;
  in.get();
  std::getline(in, l.name);
  return l;
}

// The lines of a file, ended by carriage returns or line feeds.
std::vector<std::string> Lines(const std::string& path) {
  std::string all = qvtest::ReadFile(path), line;
  std::vector<std::string> lines;
  for (char c : all) {
    if (c == '\r' || c == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

class ColourLibrariesTest : public SettingsWindowTest {
 protected:
  void SetUp() override {
    SettingsWindowTest::SetUp();
    QvMenuShellHooks hooks = QvMenuShell();
    hooks.LibAnswerS = Answer;
    QvSetMenuShellHooks(hooks);
    gFolder = qvtest::ScratchDir("colour-libraries");
    QvSetFilePanelHooks(
        [](QvFilePanel* panel) {
          panel->GoTo(gFolder);
          panel->Confirm();
        },
        [] { return false; });
  }
  void TearDown() override {
    QvSetFilePanelHooks(nullptr, nullptr);
    SettingsWindowTest::TearDown();
  }
  // The library menu of the ink colour panel, answering the prompt.
  static void ChooseColour(short item, const std::string& answer) {
    gAnswer = answer;
    GrafPtr saved = QvCurrentPort();
    SetPort(GetWindowPort(wp));
    Point press{10, 60}, at{19, 9};
    LocalToGlobal(&press);
    LocalToGlobal(&at);
    SetPort(saved);
    MenuHandle m = GetMenuHandle(235);
    ASSERT_NE(m, nullptr);
    const Rect frame = QvPopUpFrame(m, at.v, at.h, 1);
    const Rect r = QvMenuItemRect(m, frame, item);
    const Point target{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)};
    QvPostMouseDown(nullptr, press, 0);
    QvPostMouseMove(nullptr, target);
    QvPostMouseUp(nullptr, target, 0);
    Pump();
  }
  static std::string UserLibrary(const char* file) {
    char path[1024];
    GetUserFolder(path, "Library:Preferences:Colours");
    std::filesystem::create_directories(path);
    return std::string(path) + "/" + file;
  }
};

}  // namespace

// In each shipped library a colour of the file: the inks are the file's
// fractions as whole percentages, the spot colour is named as its library
// names it, and the EPS made next carries that name.
TEST_F(ColourLibrariesTest, EachShippedLibraryGivesItsColourToTheEps) {
  const struct {
    short item;
    int library;
    const char* prefix;
    const char* suffix;
  } kItems[] = {
      {1, 1, "PANTONE ", " C"},     {2, 2, "PANTONE ", " U"},  {3, 3, "PANTONE S1-", ""},
      {4, 4, "Focoltone ", ""},     {5, 5, "", ""},            {6, 6, "TOYO88 CF", ""},
      {7, 7, "TOYO91 PCF", ""},     {8, 8, "TRUMATCH ", ""},   {10, 9, "PANTONE ", " CVC"},
      {11, 10, "PANTONE ", " CVU"},
  };
  LowerTab(3);  // the ink colours
  ASSERT_EQ(background, 4);
  tool = kOutEps;
  ill = kIllAi5;
  purePost = kPostEps;
  outToFile = kToFile;
  showDia = 1;  // OK writes the file
  char bundle[1024];
  GetFolderLocation2(bundle);
  for (const auto& c : kItems) {
    const std::vector<std::string> lines = Lines(std::string(bundle) + "/Colours/" + QvColourLibraryFile(c.library));
    ASSERT_GT(lines.size(), 20u) << c.library;
    // A colour from the middle of the file that no line before it matches
    // (the search takes the first line that holds the text anywhere).
    LibraryLine l;
    for (size_t i = lines.size() / 2; i < lines.size(); ++i) {
      l = Parse(lines[i]);
      bool first = true;
      for (size_t j = 0; j < i; ++j) first = first && lines[j].find(l.name) == std::string::npos;
      if (first) break;
    }
    customColour = 0;
    ChooseColour(c.item, l.name);
    const std::string what = std::to_string(c.library) + " " + l.name;
    EXPECT_EQ(cyan2, int(l.cmyk[0] * 100)) << what;
    EXPECT_EQ(magenta2, int(l.cmyk[1] * 100)) << what;
    EXPECT_EQ(yellow2, int(l.cmyk[2] * 100)) << what;
    EXPECT_EQ(black2, int(l.cmyk[3] * 100)) << what;
    const std::string spot = std::string(c.prefix) + l.name + c.suffix;
    ASSERT_EQ(customColour, 1) << what;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(customCol + 1), customCol[0]), spot);
    EXPECT_EQ(Text(TECyan), std::to_string(cyan2)) << what;

    // The code made now is written in that spot colour.
    LowerTab(0);
    ClickField(TEH);
    Type("590123412345");
    PressOK();
    std::string eps;
    for (const auto& e : std::filesystem::directory_iterator(gFolder)) eps = qvtest::ReadFile(e.path().string());
    ASSERT_EQ(eps.rfind("%!PS-Adobe", 0), 0u) << what;
    EXPECT_NE(eps.find("%%DocumentCustomColors: (" + spot + ")"), std::string::npos) << what;
    EXPECT_NE(eps.find("(" + spot + ") 0 x"), std::string::npos) << what;
    std::filesystem::remove_all(gFolder);
    std::filesystem::create_directories(gFolder);
    LowerTab(3);
  }
}

// A library of the user's own in the config folder is read before the
// shipped one; its lines are bounded, its numbers held to 0..100.
TEST_F(ColourLibrariesTest, TheUsersOwnLibraryAndItsFaults) {
  std::string library = "0.57 0.2 0.3 0.4 Test 18\r";
  library += "0.1 0.1 0.1 0.1 " + std::string(300, 'L') + " Long\r";
  library += "1.5 -0.2 nan 0.1 Odd\n0.5 x 0.5 Half";
  library += '\0';  // a zero byte ends a line too
  library += "0 1 0 0 Magenta\r";
  std::ofstream(UserLibrary("Pantone2.lib"), std::ios::binary) << library;
  qvtest::CaptureMessages();
  const struct {
    int library;
    const char* text;
    int found;
    int cmyk[4];
    const char* spot;
    int message;
  } kCases[] = {
      {1, "Test 18", 1, {56, 20, 30, 40}, "PANTONE Test 18 C", 0},
      {2, "Test 18", 1, {56, 20, 30, 40}, "PANTONE Test 18 U", 0},
      {1, "18", 1, {56, 20, 30, 40}, "PANTONE 18 C", 0},  // the first line that holds it
      {1, "Odd", 1, {100, 0, 0, 10}, "PANTONE Odd C", 0},
      {1, "Half", 1, {50, 0, 0, 0}, "PANTONE Half C", 0},  // the numbers after one unread count 0
      {1, "Magenta", 1, {0, 100, 0, 0}, "PANTONE Magenta C", 0},
      // The user's file stands alone; its long line is passed over, and
      // said so when nothing is found.
      {1, "Reflex Blue", 0, {7, 7, 7, 7}, nullptr, kMsgColourLineTooLong},
      {1, "Long", 0, {7, 7, 7, 7}, nullptr, kMsgColourLineTooLong},
      {3, "No Such Colour", 0, {7, 7, 7, 7}, nullptr, kMsgColourNotFound},
      {11, "Test 18", 0, {7, 7, 7, 7}, nullptr, kMsgColourLibraryMissing},
      {9, "Reflex Blue", 1, {95, 80, 5, 5}, "PANTONE Reflex Blue CVC", 0},  // shipped
  };
  for (const auto& c : kCases) {
    int ink[4] = {7, 7, 7, 7};
    customColour = 0;
    customCol[0] = 0;
    const size_t before = qvtest::Messages().size();
    EXPECT_EQ(SearchLibrary(c.library, &ink[0], &ink[1], &ink[2], &ink[3], c.text), c.found) << c.text;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ink[i], c.cmyk[i]) << c.text << " ink " << i;
    EXPECT_EQ(customColour, c.found) << c.text;
    if (c.spot) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(customCol + 1), customCol[0]), c.spot);
    }
    if (c.message) {
      ASSERT_EQ(qvtest::Messages().size(), before + 1) << c.text;
      EXPECT_EQ(qvtest::Messages().back().number, c.message) << c.text;
    } else {
      EXPECT_EQ(qvtest::Messages().size(), before) << c.text;
    }
  }
  EXPECT_EQ(Gauge, nullptr);
}

// The free spot colour is a name and no lookup; without a label item
// selected a library colour becomes the label's background.
TEST_F(ColourLibrariesTest, SpotColourAndLabelBackground) {
  LowerTab(3);
  cyan2 = 10;
  ChooseColour(9, "House Green");
  EXPECT_EQ(customColour, 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(customCol + 1), customCol[0]), "House Green");
  EXPECT_EQ(cyan2, 10);

  std::ofstream(UserLibrary("Trumatch.lib")) << "0 1 0 0 Magenta\n0.6 0 0 0.6 Dark\n";
  labelBack.labelWidth = 720;
  labelBack.labelHeight = 720;
  curIteTyp = 0;
  const struct {
    const char* name;
    int32_t rgb[3];
  } kBackgrounds[] = {{"Magenta", {65535, 0, 65535}}, {"Dark", {0, 26214, 26214}}};
  for (const auto& c : kBackgrounds) {
    gAnswer = c.name;
    colourMenu(8);
    EXPECT_EQ(labelBack.backRed, c.rgb[0]) << c.name;
    EXPECT_EQ(labelBack.backGreen, c.rgb[1]) << c.name;
    EXPECT_EQ(labelBack.backBlue, c.rgb[2]) << c.name;
  }
}

TEST(LibraryLines, LineInput2ReadsByteWiseUpToTheLimit) {
  const std::string file = qvtest::ScratchDir("line-input") + "/lines.lib";
  // Library lines end with a carriage return and a line feed; the last one
  // has no line end; a line of 300 characters passes the limit.
  std::ofstream(file, std::ios::binary) << "0.1 0.2 0.3 0.4 PANTONE 100\r\n"
                                        << "a b\r\n"
                                        << "no\nblanks\r" << std::string(300, 'x') << "tail end";
  short ref = 0;
  ASSERT_EQ(QvOpenFile(file, 0, 0, fsRdPerm, &ref), noErr);
  struct Case {
    bool withBlank;
    std::string line;
    short blank;
    OSErr result;
  };
  const Case cases[] = {
      {true, "0.1 0.2 0.3 0.4 PANTONE 100", 15, noErr},
      {false, "a b\r", -1, noErr},             // the carriage return stays without a blank pointer
      {true, "noblanks", 0, noErr},            // the line feed inside is skipped
      {true, std::string(254, 'x'), 0, noErr},  // 255 bytes taken, the last one gives way to the zero
      {false, std::string(45, 'x') + "tail end", -1, eofErr},
      {false, "", -1, eofErr},
  };
  for (const Case& c : cases) {
    char line[256];
    std::memset(line, '#', sizeof line);
    short blank = -1;
    EXPECT_EQ(LineInput2(ref, line, c.withBlank ? &blank : nullptr), c.result) << c.line;
    EXPECT_EQ(std::string(line), c.line);
    EXPECT_EQ(blank, c.blank) << c.line;
  }
  FSClose(ref);
  char line[256] = "kept";
  EXPECT_EQ(LineInput2(ref, line, nullptr), rfNumErr);
  EXPECT_STREQ(line, "");
  EXPECT_EQ(LineInput2(ref, nullptr, nullptr), paramErr);
}
