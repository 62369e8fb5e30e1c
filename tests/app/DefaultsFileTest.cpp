// The defaults file and custom code types: the file form, the round trip of
// every field, and damaged files that must change nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/ScriptStrings.h"
#include "app/Defaults.h"
#include "state/Shared.h"
#include "common/Pascal.h"
#include "codes/Codes.h"
#include "common/Messages.h"
#include "common/TestKit.h"
#include "toolbox/Resources.h"

namespace {

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string tempPath(const char* name) {
  const std::string folder = qvtest::OutDir("defaults");
  const std::string path = folder + "/" + name;
  std::filesystem::remove(path);
  return path;
}

// Everything the file keeps, as the reader leaves it.
struct Kept {
  int code, variation1, non_drawn, tool, purePost, human, showSpecs, flushBars, Hgauge, outToFile, chSpace, ratio;
  double Siz, Hei;
  int BW, black2, yellow2, cyan2, magenta2, BWidthRed, showDia, textAsFont, cutMarks, transpar_ent, non_light,
      insetAmount, grip, len1;
  std::string codeField;
  int nCheck, customTeSize, appID, ill, fileTyp;
  double line, gline;
  int AboveHu, len2;
  std::string addOnField, fontBelow;
  int smallFirstChar, lMode;
  double cuHei;
  int cLength, drawExtraText, strip_extra;
  double gBaseAdjust;
  int extraMargin, para, end_bars;
  double gTrackAdjust;
  int hMode, spec, features, iLock, iBrow, HaTex, extrablocks, attTop, overPrint;
  bool operator==(const Kept&) const = default;
};

Kept kept() {
  return {code,         variation1,  non_drawn,     tool,        purePost,       human,       showSpecs,
          flushBars,    Hgauge,      outToFile,     chSpace,     ratio,          Siz,         Hei,
          BW,           black2,      yellow2,       cyan2,       magenta2,       BWidthRed,   showDia,
          textAsFont,   cutMarks,    transpar_ent,  non_light,   insetAmount,    grip,        len1,
          QvMainFieldText(kFieldCode), nCheck, customTeSize, appID, ill, fileTyp, line, gline, AboveHu, len2,
          QvMainFieldText(kFieldAddOn), qvtest::Pascal(fontBelow), smallFirstChar, lMode, cuHei, cLength, drawExtraText,
          strip_extra,  gBaseAdjust, extraMargin,   para,        end_bars,       gTrackAdjust, hMode,
          spec,         features,    iLock,         iBrow,       HaTex,          extrablocks, attTop,
          overPrint};
}

// Settings away from every start value, each field its own number.
void distinctSettings() {
  code = kCodeEAN13;
  variation1 = kVarEAN13Littlewoods;
  non_drawn = 1;
  tool = kOutEps;
  purePost = kPostPjl;
  human = 4;
  showSpecs = 1;
  flushBars = 0;
  Hgauge = 2;
  outToFile = kToFile;
  chSpace = 1;
  ratio = 3;
  Siz = 87.75;
  Hei = 22.5;
  BW = 3;
  black2 = 81;
  yellow2 = 61;
  cyan2 = 21;
  magenta2 = 41;
  BWidthRed = -12;
  showDia = 1;
  textAsFont = 1;
  cutMarks = 1;
  transpar_ent = 1;
  non_light = 1;
  insetAmount = 17;
  grip = 250;
  QvSetMainFieldText(kFieldCode, "ABC<end>\ndef");  // the terminator inside a text
  len1 = 12;
  nCheck = 1;
  customTeSize = 11;
  appID = 1;
  ill = kIllAi3;
  fileTyp = 1;
  line = gline = 3;
  AboveHu = 1;
  QvSetMainFieldText(kFieldAddOn, "12");
  len2 = 2;
  qvtest::SetPascal(fontBelow, "Helvetica-Bold");
  smallFirstChar = 1;
  lMode = 4;
  cuHei = 30.25;
  cLength = 44;
  drawExtraText = 1;
  strip_extra = 1;
  gBaseAdjust = -1.25;
  extraMargin = 6;
  para = 1;
  end_bars = 1;
  gTrackAdjust = 0.5;
  hMode = 0;
  spec = 1;
  features = 1;
  iLock = 1;
  iBrow = 1;
  HaTex = 2;
  extrablocks = 3;
  attTop = 1;
  overPrint = 1;
}

TEST(DefaultsFile, FileForm) {
  const std::string path = tempPath("form.def");
  QvSetMainFieldText(kFieldCode, "4711");
  code = kCodeCode39;
  Hei = 33;  // a bar height, as every run has one
  qvtest::SetPascal(fontBelow, "");
  ASSERT_EQ(SetAsDefault(path.c_str(), "Default", 0), 1);
  const std::string text = qvtest::ReadFile(path);
  EXPECT_EQ(text.rfind("7<end>\nDefault<end>\n6<end>\n0<end>\n", 0), 0u) << text;
  size_t terminators = 0;
  for (size_t at = text.find("<end>\n"); at != std::string::npos; at = text.find("<end>\n", at + 1)) ++terminators;
  EXPECT_EQ(terminators, 65u);
  EXPECT_NE(text.find("4<end>\n4711<end>\n"), std::string::npos);  // fields 30 and 31
  EXPECT_NE(text.find("0<end>\n<end>\n"), std::string::npos);       // an empty font: 0 and an empty text
  EXPECT_EQ(text.substr(text.size() - 8), "\n0<end>\n");

  // Saved again with nothing changed (as every quit does), the file is left
  // as it is; a changed setting replaces it (a new file renamed into place).
  struct stat before {}, after {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  ASSERT_EQ(SetAsDefault(path.c_str(), "Default", 0), 1);
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(qvtest::ReadFile(path), text);
  code = kCodeCode128;
  ASSERT_EQ(SetAsDefault(path.c_str(), "Default", 0), 1);
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_NE(qvtest::ReadFile(path), text);
}

TEST(DefaultsFile, RoundTripOfEveryField) {
  for (int custom = 0; custom <= 1; ++custom) {
    SCOPED_TRACE(custom ? "custom code type" : "defaults file");
    const std::string path = tempPath("round.def");
    qvtest::ResetAll();
    qvtest::CaptureMessages();
    distinctSettings();
    const Kept written = kept();
    ASSERT_EQ(SetAsDefault(path.c_str(), custom ? "My Code" : "Default", 0), 1);

    qvtest::ResetAll();
    qvtest::CaptureMessages();
    char name[256] = "?";
    ASSERT_EQ(GetTheDefault(path.c_str(), name, custom), kDefaultsRead);
    EXPECT_STREQ(name, custom ? "My Code" : "Default");
    EXPECT_EQ(kept(), written);
    // A custom type shows its own name; the defaults file the catalogue's.
    if (custom) EXPECT_STREQ(TeF, "My Code");
    else EXPECT_STRNE(TeF, "");
    EXPECT_STREQ(QvMainFieldText(kFieldType), TeF);
    EXPECT_STREQ(QvMainFieldText(kFieldSize), "87.75");
    EXPECT_STREQ(QvMainFieldText(kFieldHeight), "22.50");
    EXPECT_STREQ(QvMainFieldText(kFieldBWR), "-12");
    EXPECT_TRUE(qvtest::Messages().empty());
  }
}

TEST(DefaultsFile, StoredValuesThatDiffer) {
  const std::string path = tempPath("edge.def");
  Hei = 12.7;  // just below 12.7 in binary: 12 and 69 hundredths
  cuHei = 5.999;
  Siz = 5;     // below 10 %: stored and left as 100 %
  hMode = 2;   // stored and left as 0
  gBaseAdjust = 0.123456;
  ASSERT_EQ(SetAsDefault(path.c_str(), "Default", 0), 1);
  EXPECT_EQ(Siz, 100);
  EXPECT_EQ(hMode, 0);
  qvtest::ResetAll();
  ASSERT_EQ(GetTheDefault(path.c_str(), nullptr, 1), kDefaultsRead);
  EXPECT_DOUBLE_EQ(Hei, 12.69);
  EXPECT_DOUBLE_EQ(cuHei, 5.99);
  EXPECT_EQ(Siz, 100);
  EXPECT_DOUBLE_EQ(gBaseAdjust, 0.1234);

  // With no label height a small size is kept.
  Siz = 5;
  labelBack.labelHeight = 0;
  ASSERT_EQ(SetAsDefault(path.c_str(), "Default", 0), 1);
  EXPECT_EQ(Siz, 5);
}

TEST(DefaultsFile, EmptyTextsLeaveTheFields) {
  const std::string path = tempPath("empty.def");
  Hei = 26.26;
  ASSERT_EQ(SetAsDefault(path.c_str(), "Default", 0), 1);
  QvSetMainFieldText(kFieldAddOn, "keep");
  QvSetMainFieldText(kFieldCode, "keep too");
  qvtest::SetPascal(fontBelow, "Courier");
  ASSERT_EQ(GetTheDefault(path.c_str(), nullptr, 1), kDefaultsRead);
  EXPECT_STREQ(QvMainFieldText(kFieldAddOn), "keep");
  EXPECT_STREQ(QvMainFieldText(kFieldCode), "keep too");
  EXPECT_EQ(fontBelow[0], 0);
}

// A damaged file is reported and changes nothing at all.
TEST(DefaultsFile, DamagedFilesChangeNothing) {
  const std::string good = tempPath("good.def");
  distinctSettings();
  QvSetMainFieldText(kFieldCode, "ABCdef");  // fields are counted by their terminators below
  ASSERT_EQ(SetAsDefault(good.c_str(), "Default", 0), 1);
  const std::string text = qvtest::ReadFile(good);
  auto nthField = [&](int n) {  // offset of field n (1-based)
    size_t at = 0;
    for (int i = 1; i < n; ++i) at = text.find("<end>\n", at) + 6;
    return at;
  };
  auto replaceField = [&](int n, const std::string& with) {
    const size_t at = nthField(n);
    return text.substr(0, at) + with + text.substr(text.find("<end>\n", at));
  };
  const struct {
    const char* what;
    std::string contents;
  } damaged[] = {
      {"empty file", ""},
      {"ends after field 20", text.substr(0, nthField(21))},
      {"ends inside the last terminator", text.substr(0, text.size() - 1)},
      {"a letter in a number", replaceField(6, "2x")},
      {"an empty number", replaceField(8, "")},
      {"a number beyond an int", replaceField(10, "99999999999")},
      {"no such code type", replaceField(3, "46")},
      {"bar width step beyond 5", replaceField(17, "6")},
      {"code text shorter than its length", replaceField(30, "40")},
      {"add-on length beyond its buffer", replaceField(39, "300")},
      {"font length beyond 255", replaceField(41, "300")},
      {"negative text length", replaceField(30, "-1")},
      // A height of 0 whole millimetres and 0 hundredths: no bars at all.
      {"no bar height", [&] {
         const std::string zero = replaceField(16, "0");
         size_t at = 0;
         for (int i = 1; i < 48; ++i) at = zero.find("<end>\n", at) + 6;
         return zero.substr(0, at) + "0" + zero.substr(zero.find("<end>\n", at));
       }()},
  };
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.what);
    const std::string path = tempPath("damaged.def");
    writeFile(path, d.contents);
    qvtest::ResetAll();
    qvtest::CaptureMessages();
    parseCodeType("Code 128");
    Siz = 55;
    QvSetMainFieldText(kFieldCode, "before");
    const Kept before = kept();
    const std::string typeBefore = TeF;
    char name[256] = "unchanged";
    EXPECT_EQ(GetTheDefault(path.c_str(), name, 0), kDefaultsDamaged);
    EXPECT_EQ(kept(), before);
    EXPECT_EQ(TeF, typeBefore);
    EXPECT_STREQ(name, "unchanged");
    ASSERT_EQ(qvtest::Messages().size(), 1u);
    EXPECT_EQ(qvtest::Messages()[0].number, kMsgDefaultsDamaged);
  }
}

// Only a regular file is read: a FIFO of the name (which would hold the
// read for ever) or a folder is a damaged file, said once; no file at all
// is a missing one, said to nobody.
TEST(DefaultsFile, OnlyARegularFileIsRead) {
  const std::string fifo = tempPath("fifo.def"), folder = tempPath("folder.def"), none = tempPath("none.def");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const struct {
    const std::string& path;
    int result;
    size_t messages;
  } cases[] = {{fifo, kDefaultsDamaged, 1}, {folder, kDefaultsDamaged, 1}, {none, kDefaultsMissing, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    qvtest::ResetAll();
    qvtest::CaptureMessages();
    const Kept before = kept();
    EXPECT_EQ(GetTheDefault(c.path.c_str(), nullptr, 0), c.result);
    EXPECT_EQ(kept(), before);
    ASSERT_EQ(qvtest::Messages().size(), c.messages);
    if (c.messages) {
      EXPECT_EQ(qvtest::Messages()[0].number, kMsgDefaultsDamaged);
    }
  }
  std::filesystem::remove(fifo);
  std::filesystem::remove(folder);
}

// Random cuts and changed bytes: a file is read whole or not at all.
TEST(DefaultsFile, ChangedBytesReadWholeOrNotAtAll) {
  const std::string good = tempPath("fuzz-good.def");
  distinctSettings();
  ASSERT_EQ(SetAsDefault(good.c_str(), "Default", 0), 1);
  const std::string text = qvtest::ReadFile(good);
  unsigned seed = 777;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  const std::string path = tempPath("fuzz.def");
  for (int round = 0; round < 300; ++round) {
    std::string changed = text;
    if (round % 3 == 0) changed.resize(next() % text.size());
    else changed[next() % changed.size()] = "0<>\n-9x e"[next() % 10];
    writeFile(path, changed);
    qvtest::ResetAll();
    qvtest::CaptureMessages();
    const Kept before = kept();
    const int result = GetTheDefault(path.c_str(), nullptr, round % 2);
    if (result == kDefaultsDamaged) {
      EXPECT_EQ(kept(), before) << round;
      EXPECT_EQ(qvtest::Messages().size(), 1u);
    } else {
      EXPECT_EQ(result, kDefaultsRead) << round;
    }
  }
}

// Settings past what the file keeps (a bar width reduction measured from a
// crafted file, a size no field takes) are written at the nearest value the
// reader takes: the next start reads the file, and keeps every setting.
TEST(DefaultsFile, ValuesPastTheirRangeAreWrittenAsTheNearestTheReaderTakes) {
  struct Case {
    const char* name;
    std::function<void()> set;
    std::function<bool()> read;
  } cases[] = {
      {"bar width reduction", [] { BWidthRed = -7055; }, [] { return BWidthRed == -999; }},
      {"size", [] { Siz = 5000.5; }, [] { return Siz > 1000 && Siz < 1001; }},
      {"bar height", [] { Hei = 1500.25; }, [] { return Hei == 999.25; }},
      {"text size", [] { customTeSize = 40000; }, [] { return customTeSize == 999; }},
      {"colour", [] { black2 = 2000000; }, [] { return black2 == 1000; }},
      {"line width", [] { line = 40000; }, [] { return line == 1000; }},
      {"inset", [] { insetAmount = -5; }, [] { return insetAmount == 0; }},
      {"output flavour", [] { ill = 7; }, [] { return ill == kIllAi88; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = tempPath("past.def");
    qvtest::ResetAll();
    qvtest::CaptureMessages();
    distinctSettings();
    c.set();
    ASSERT_EQ(SetAsDefault(path.c_str(), "Default", 0), 1);
    qvtest::ResetAll();
    qvtest::CaptureMessages();
    ASSERT_EQ(GetTheDefault(path.c_str(), nullptr, 0), kDefaultsRead);
    EXPECT_TRUE(c.read());
    EXPECT_EQ(code, kCodeEAN13);  // the other settings with it
    EXPECT_EQ(magenta2, 41);
    EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::MessagesAsWritten();
  }
}

TEST(DefaultsFile, MissingAndUnwritableFiles) {
  qvtest::CaptureMessages();
  EXPECT_EQ(GetTheDefault(tempPath("none.def").c_str(), nullptr, 0), kDefaultsMissing);
  EXPECT_TRUE(qvtest::Messages().empty());

  // A folder where the file should be cannot be replaced; the folder stays.
  const std::string folder = tempPath("folder.def");
  std::filesystem::create_directories(folder);
  EXPECT_EQ(SetAsDefault(folder.c_str(), "Default", 0), 0);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  ASSERT_EQ(qvtest::Messages().size(), 1u);
  EXPECT_EQ(qvtest::Messages()[0].number, kMsgDefaultsNotSaved);
  size_t leftovers = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(folder).parent_path())) {
    if (e.path().filename().string().rfind("folder.def.", 0) == 0) ++leftovers;
  }
  EXPECT_EQ(leftovers, 0u);

  // A rewrite leaves no tail of a longer old file.
  const std::string path = tempPath("rewrite.def");
  writeFile(path, std::string(40000, 'x'));
  Hei = 26.26;
  ASSERT_EQ(SetAsDefault(path.c_str(), "Default", 0), 1);
  EXPECT_LT(qvtest::ReadFile(path).size(), 1000u);
}

TEST(DefaultsFile, Paths) {
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string savedConfig = oldConfig ? oldConfig : "";
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";

  setenv("HOME", "/home/tester", 1);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(QvDefaultsFilePath(), "/home/tester/.config/quorvel/quorvel6e.def");
  EXPECT_EQ(QvUserFolderPath("Library:Preferences:Pref.def"), "/home/tester/.config/quorvel/Pref.def");
  EXPECT_EQ(QvUserFolderPath("Documents:Codes"), "/home/tester/Documents/Codes");
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(QvDefaultsFilePath(), "/cfg/quorvel/quorvel6e.def");
  // A name is one file name: '/' shows as ':', Mac Roman becomes UTF-8.
  EXPECT_EQ(QvCustomCodePath("EAN/UPC: caf\x8E"), "/cfg/quorvel/Custom/EAN:UPC: caf\xC3\xA9");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  EXPECT_EQ(QvDefaultsFilePath(), "/home/tester/.config/quorvel/quorvel6e.def");

  if (oldConfig) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
  else unsetenv("HOME");
}

TEST(DefaultsFile, MessagesHaveTexts) {
  for (short n : {kMsgDefaultsDamaged, kMsgDefaultsNotSaved}) {
    char text[256];
    StringResourceGetString(text, 136, n);
    EXPECT_GT(std::strlen(text), 20u) << n;
  }
}

}  // namespace
