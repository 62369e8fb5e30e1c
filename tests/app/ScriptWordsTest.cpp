// The words inside script values: options, file types, imports, colours and
// printers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/ScriptStrings.h"
#include "state/Shared.h"
#include "common/Pascal.h"
#include "common/Messages.h"

namespace {

// Every option global away from the defaults that a list applies first.
void optionsAwayFromDefaults() {
  line = gline = 7;
  human = 3;
  para = 1;
  flushBars = 0;
  Hgauge = 2;
  AboveHu = 1;
  extraMargin = 9;
  textAsFont = 1;
  non_drawn = 0;
}

void expectOptionDefaults() {
  EXPECT_EQ(para, 0);
  EXPECT_EQ(flushBars, 1);
  EXPECT_EQ(Hgauge, 0);
  EXPECT_EQ(AboveHu, 0);
  EXPECT_EQ(extraMargin, 0);
  EXPECT_EQ(textAsFont, 0);
  EXPECT_EQ(non_drawn, 1);
}

TEST(ScriptWords, OptionLists) {
  optionsAwayFromDefaults();
  parseOptions("box,noHumans");
  EXPECT_DOUBLE_EQ(line, 13.606302);
  EXPECT_DOUBLE_EQ(gline, 13.606302);
  EXPECT_EQ(human, 0);
  expectOptionDefaults();

  // The empty value in double quotes: the defaults only.
  optionsAwayFromDefaults();
  parseOptions("\"");
  EXPECT_EQ(line, 0);
  EXPECT_EQ(gline, 7);  // the frame copy is set only by the words
  EXPECT_EQ(human, 1);
  expectOptionDefaults();
}

struct OptionCase {
  const char* list;
  std::function<void()> check;
  int message = 0;  // the one message the list raises, 0 for none
};

TEST(ScriptWords, OptionWords) {
  const OptionCase cases[] = {
      {"thinBox", [] { EXPECT_EQ(line, 1); }},
      {"HGauges", [] { EXPECT_EQ(Hgauge, 2); }},
      {"parallels", [] { EXPECT_EQ(para, 1); EXPECT_EQ(line, 14); EXPECT_EQ(gline, 14); }},
      {"thinParallels", [] { EXPECT_EQ(para, 1); EXPECT_EQ(line, 1); }},
      {"flushBars", [] { EXPECT_EQ(flushBars, 0); }},
      {"LineAboveHumans", [] { EXPECT_EQ(AboveHu, 1); EXPECT_EQ(line, 0); }},
      {"EndBars", [] { EXPECT_EQ(end_bars, 1); }},
      {"Trans", [] { EXPECT_EQ(transpar_ent, 1); }},
      {"LightInd", [] { EXPECT_EQ(non_light, 1); }},
      {"LightInd,noMargins", [] { EXPECT_EQ(non_light, 0); }},
      {"StripFileType", [] { EXPECT_EQ(fileTyp, 0); }},
      {"CutMarks,CutMarks", [] { EXPECT_EQ(cutMarks, 1); EXPECT_EQ(insetAmount, 23); }},
      {"OneLine", [] { EXPECT_EQ(human, 4); }},
      {"def", [] { EXPECT_EQ(fileDia, 2); }},
      {"ExMarg:5", [] { EXPECT_EQ(extraMargin, 5); }},
      {"QxMarg=5", [] { EXPECT_EQ(extraMargin, 5); }},  // the first letter is not compared
      {"ExMarg5", [] { EXPECT_EQ(extraMargin, 0); }, kMsgScriptBadNumber},  // the value starts one later: none
      {"Inset:7", [] { EXPECT_EQ(insetAmount, 7); }},
      {"FSize:12", [] { EXPECT_EQ(customTeSize, 12); }},
      {"Font:Helvetica", [] {
         EXPECT_EQ(qvtest::Pascal(fontBelow), "Helvetica");
         EXPECT_EQ(qvtest::Pascal(tempstr), "Helvetica");
         EXPECT_EQ(textAsFont, 1);
       }},
      {"Font:Hel>vetica,box", [] {
         EXPECT_EQ(qvtest::Pascal(fontBelow), "Hel");
         EXPECT_DOUBLE_EQ(line, 13.606302);
       }},
      {"Fold:/tmp/codes", [] { EXPECT_EQ(qvtest::Pascal(globFolS), "/tmp/codes"); EXPECT_EQ(fileDia, 3); }},
      {"Line:2.5", [] { EXPECT_EQ(line, 2.5); EXPECT_EQ(gline, 2.5); }},
      {"Baseline:-1.5", [] { EXPECT_EQ(gBaseAdjust, -1.5); }},
      {"Line", [] { EXPECT_EQ(line, 0); EXPECT_EQ(gline, 9); }, kMsgScriptBadNumber},  // no value
      {"Line:1e308", [] { EXPECT_EQ(line, 0); }, kMsgScriptBadNumber},
      {"Inset:51", [] { EXPECT_EQ(insetAmount, 3); }, kMsgScriptBadNumber},  // the panel's limit is 50
      {"FSize:abc", [] { EXPECT_EQ(customTeSize, 0); }, kMsgScriptBadNumber},
      {"box,,noHumans", [] { EXPECT_EQ(human, 1); }},  // ",noHumans" is no word
      {"unknown,Trans", [] { EXPECT_EQ(transpar_ent, 1); }},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.list);
    QvResetSharedRecords();
    insetAmount = 3;
    fileTyp = 1;
    gline = 9;
    qvtest::CaptureMessages();
    parseOptions(c.list);
    c.check();
    if (c.message) {
      ASSERT_EQ(qvtest::Messages().size(), 1u);
      EXPECT_EQ(qvtest::Messages()[0].number, c.message);
    } else {
      EXPECT_TRUE(qvtest::Messages().empty());
    }
  }
}

TEST(ScriptWords, FileTypes) {
  const struct {
    const char* word;
    int tool, outToFile, ill, purePost;
  } cases[] = {
      {"eps1.1PC", kOutEpsPcPreview, kToFile, kIllAi1, kPostEps},
      {"epsPC", kOutEpsPcPreview, kToFile, kIllAi88, kPostEps},
      {"eps3PC", kOutEpsPcPreview, kToFile, kIllAi3, kPostEps},
      {"eps5PC", kOutEpsPcPreview, kToFile, kIllAi5, kPostEps},
      {"eps1.1", kOutEps, kToFile, kIllAi1, kPostEps},
      {"eps", kOutEps, kToFile, kIllAi88, kPostEps},
      {"eps3", kOutEps, kToFile, kIllAi3, kPostEps},
      {"eps5", kOutEps, kToFile, kIllAi5, kPostEps},
      {"ps", kOutEps, kToFile, kIllAi5, kPostPlainPs},
      {"pjl", kOutEps, kToFile, kIllAi5, kPostPjl},
      {"pictclip", kOutPict, kToClipboard, 777, kPostEps},
      {"pictfile", kOutPict, kToFile, 777, kPostEps},
      {"text", kOutText, kToClipboard, kIllPlainText, kPostEps},
      {"textfile", kOutText, kToFile, kIllUnicodeText, kPostEps},
      {"textfileascii", kOutText, kToFile, kIllPlainText, kPostEps},
      {"pdf", kOutPdfConverted, kToFile, kIllAi5, kPostEps},
      {"tiff", 555, 666, 777, kPostEps},  // unknown: only purePost changes, with a message
      {"EPS", 555, 666, 777, kPostEps},
      {"\"", 555, 666, 777, kPostEps},  // the empty value: no message
      {"", 555, 666, 777, kPostEps},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    qvtest::CaptureMessages();
    tool = 555;
    outToFile = 666;
    ill = 777;
    purePost = kPostPjl;
    parseFileType(c.word);
    EXPECT_EQ(tool, c.tool);
    EXPECT_EQ(outToFile, c.outToFile);
    EXPECT_EQ(ill, c.ill);
    EXPECT_EQ(purePost, c.purePost);
    const bool unknown = tool == 555 && c.word[0] != 0 && c.word[0] != '"';
    EXPECT_EQ(qvtest::Messages().size(), unknown ? 1u : 0u);
  }
}

TEST(ScriptWords, Imports) {
  qvtest::CaptureMessages();
  parseImport("tabs:data.txt,13,1,2,0,9");
  EXPECT_EQ(impoMode, 1);
  EXPECT_EQ(qvtest::Pascal(externalImport.file), "data.txt");
  EXPECT_EQ(externalImport.codeLength, 13);
  EXPECT_EQ(externalImport.importField, 1);
  EXPECT_EQ(externalImport.firstRecord, 2);
  EXPECT_EQ(externalImport.titleField, 0);
  EXPECT_EQ(externalImport.recordCount, 10);
  EXPECT_EQ(background, 2);

  // The first four letters choose the mode; the name starts at its place.
  parseImport("commXYZlist.csv,8,2,1,3,0");
  EXPECT_EQ(impoMode, 0);
  EXPECT_EQ(qvtest::Pascal(externalImport.file), "list.csv");
  EXPECT_EQ(externalImport.codeLength, 8);
  EXPECT_EQ(externalImport.recordCount, 1);
  parseImport("merge:m.txt,1,1,1,1,1");
  EXPECT_EQ(impoMode, 2);
  EXPECT_EQ(qvtest::Pascal(externalImport.file), "m.txt");
  parseImport("basic:b.txt,1,2,1,1,4");
  EXPECT_EQ(impoMode, 3);
  EXPECT_EQ(externalImport.recordCount, 5);
  EXPECT_TRUE(qvtest::Messages().empty());

  // Another mode word, a missing field or a number that is not a whole
  // number: the description is refused whole, with a message.
  const ExternalImport before = externalImport;
  const char* const refused[] = {
      "file:x.txt,1,2,3,4,5", "zzzz,x.txt,1,2,3,4,5", "tabs:", "tabs:x.txt,1,2,3", "tabs:x.txt,1,,3,4,5",
      "tabs:x.txt,1,2,3,4,", "basic:b.txt,1,x,1,1,4", "tabs:x.txt,1,2,3,4,5x", "tabs:x.txt,1,2,1e3,4,5",
      "tabs:x.txt,1, 2,3,4,5"};
  for (const char* description : refused) {
    qvtest::CaptureMessages();
    parseImport(description);
    EXPECT_EQ(std::memcmp(&before, &externalImport, sizeof before), 0) << description;
    EXPECT_EQ(impoMode, 3) << description;
    ASSERT_EQ(qvtest::Messages().size(), 1u) << description;
    EXPECT_EQ(qvtest::Messages()[0].number, kMsgScriptImportIncomplete) << description;
  }

  std::strcpy(chMainCode, "123");
  std::strcpy(chMainCode2, "123");
  parseImport("clip");
  EXPECT_STREQ(chMainCode, "");
  EXPECT_STREQ(chMainCode2, "");
}

TEST(ScriptWords, Colours) {
  customColour = 1;
  customCol[0] = 3;
  parseColour("0 0 0 100", 0);
  EXPECT_EQ(customColour, 0);
  EXPECT_EQ(customCol[0], 0);
  EXPECT_EQ(cyan2, 0);
  EXPECT_EQ(black2, 100);
  parseColour("20 40 60 80", 0);
  EXPECT_EQ(cyan2, 20);
  EXPECT_EQ(magenta2, 40);
  EXPECT_EQ(yellow2, 60);
  EXPECT_EQ(black2, 80);

  // A colour that is no colour is refused, and the colour stays: too many
  // or too few numbers or a word among the percentages, a percentage above
  // 100, a spot name whose colon gives no CMYK.
  for (const char* none : {"0 90 86 0 5", "0 90 86", "0 190 86 0", "0 9x 86 0", "1 y z w", "PANTONE 185 C:",
                           "PANTONE 185 C:0 91 76", ":0 91 76 0"}) {
    SCOPED_TRACE(none);
    qvtest::CaptureMessages();
    local = 0;
    parseColour(none, 0);
    EXPECT_EQ(customColour, 0);
    EXPECT_EQ(cyan2, 20);
    EXPECT_EQ(black2, 80);
    ASSERT_EQ(qvtest::Messages().size(), 1u);
    EXPECT_EQ(qvtest::Messages()[0].number, kMsgScriptNoColour);
  }
  // A spot ink named alone takes the CMYK in use, as the colour and as the
  // spot name.
  for (int spot : {0, 1}) {
    SCOPED_TRACE(spot);
    qvtest::CaptureMessages();
    customColour = 0;
    customCol[0] = 0;
    parseColour(spot ? "PANTONE 185 C" : "PANTONE 300 C", spot);
    EXPECT_TRUE(qvtest::Messages().empty());
    EXPECT_EQ(customColour, 1);
    EXPECT_EQ(qvtest::Pascal(customCol), spot ? "PANTONE 185 C" : "PANTONE 300 C");
    EXPECT_EQ((std::vector<int>{cyan2, magenta2, yellow2, black2}), (std::vector<int>{20, 40, 60, 80}));
  }

  // From an event a colon gives the process equivalent; from an EPS it is part of the name.
  local = 0;
  parseColour("PANTONE 185 C:0 91 76 0", 1);
  EXPECT_EQ(qvtest::Pascal(customCol), "PANTONE 185 C");
  EXPECT_EQ(customCol[14], 0);
  EXPECT_EQ(magenta2, 91);
  EXPECT_EQ(yellow2, 76);
  EXPECT_EQ(black2, 0);
  local = 1;
  parseColour("PANTONE 185 C:0 91 76 0", 1);
  EXPECT_EQ(qvtest::Pascal(customCol), "PANTONE 185 C:0 91 76 0");

  // The empty value names no spot colour.
  parseColour("\"", 1);
  EXPECT_EQ(customColour, 0);
  EXPECT_EQ(customCol[0], 0);
  customColour = 1;
  parseColour("", 1);
  EXPECT_EQ(customColour, 0);

  // A name longer than the spot colour buffer is refused.
  qvtest::CaptureMessages();
  parseColour(std::string(255, 'P').c_str(), 1);
  EXPECT_EQ(customColour, 0);
  ASSERT_EQ(qvtest::Messages().size(), 1u);
  EXPECT_EQ(qvtest::Messages()[0].number, kMsgScriptNameTooLong);
}

TEST(ScriptWords, Printers) {
  const struct {
    const char* name;
    int model;
  } cases[] = {{"EZ4TT", 4}, {"EZ4", 1}, {"TECB470", 2}, {"TECB570", 3}, {"DataMax", 5}, {"Zebra", 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    thermalIte = 9;
    thermalPrint = 0;
    printLoop = 0;
    parsePrinter(c.name);
    EXPECT_EQ(thermalIte, c.model);
    EXPECT_EQ(thermalPrint, 1);
    EXPECT_EQ(printLoop, 1);
  }
  printLoop = 0;
  parsePrinter("General");
  EXPECT_EQ(thermalPrint, 0);
  EXPECT_EQ(printLoop, 0);
  EXPECT_EQ(thermalIte, 9);
}

TEST(ScriptWords, CompareSkipsTheFirstCharacter) {
  EXPECT_EQ(compareNstr("Font", "Xont:Times", 4), 0);
  EXPECT_EQ(compareNstr("Font", "Fold:/x", 4), 1);
  EXPECT_EQ(compareNstr("Inset", "In", 5), 1);  // a shorter word never matches
}

}  // namespace
