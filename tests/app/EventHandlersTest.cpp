// The inter-application events: what each handler reads, when it acts, the
// settings the make road saves, resets and restores, set data on label
// items, and opening files by their extension (a name without one by its
// contents).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <sstream>
#include <iomanip>
#include <functional>
#include <memory>
#include <string>
#include <sys/xattr.h>

#include "app/Defaults.h"
#include "app/EventHandlers.h"
#include "app/ScriptStrings.h"
#include "app/ShellWindows.h"
#include "app/StandardMenus.h"
#include "state/Shared.h"
#include "codes/Codes.h"
#include "common/Cups.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/Pascal.h"
#include "common/Readme.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/Xvfb.h"
#include "label/Editing.h"
#include "label/Units.h"
#include "render/Print.h"
#include "toolbox/Events.h"
#include "toolbox/Sound.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"

namespace {

AppleEvent withText(AEEventClass c, AEEventID id, std::vector<std::string> items) {
  AppleEvent e;
  e.eventClass = c;
  e.eventID = id;
  e.hasDirectObject = true;
  e.directObject = std::move(items);
  return e;
}

AppleEvent script(const std::string& text) { return withText(kAEMiscStandards, kAEDoScript, {text}); }

// Another program that sent an event and reads no answer.
struct NoAnswerWanted : QvEventSender {
  void Answer(OSErr, const AppleEvent&) override {}
};

OSErr send(const AppleEvent& e) {
  AppleEvent reply;
  return QvDispatchAppleEvent(e, &reply);
}

class EventHandlersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QvResetAppleEvents();
    InstallHandlers();
    qvtest::CaptureMessages();
  }
  void TearDown() override {
    killLabelItems();
    QvResetAppleEvents();
  }
};

TEST_F(EventHandlersTest, MakeRoadRestoresWhatTheScriptSet) {
  Siz = 87.123456789;
  Hei = 21.987654321;
  cuHei = 33.3333333333;
  line = 0.123456789;
  code = kCodeCode39;
  variation1 = 3;
  tool = kOutPict;
  ill = kIllAi5;
  fileDia = 1;
  showDia = 0;
  export2 = 0;
  cyan2 = 10, magenta2 = 20, yellow2 = 30, black2 = 40;
  human = 1;
  gglen = 0;
  std::strcpy(TeF, "Before");
  qvtest::SetPascal(fontAbove, "Times");
  qvtest::SetPascal(defFont, "Courier");
  customTeSize = 12;
  background = 2;
  qvtest::SetPascal(fontBelow, "Helvetica");

  // Get data applies nothing, makes nothing and changes nothing: the text
  // size, the panel and the font below the code stay.
  ASSERT_EQ(send(withText(kCoreEventClass, kAEGetData, {"{size:\"50\"}"})), noErr);
  EXPECT_EQ(customTeSize, 12);
  EXPECT_EQ(background, 2);
  EXPECT_EQ(qvtest::Pascal(fontBelow), "Helvetica");
  EXPECT_EQ(Siz, 87.123456789);

  // A script that sets settings of every kind: the settings a code is made
  // with come back, the numbers exactly; the bar width reduction and the
  // data last.
  ASSERT_EQ(send(withText(kCoreEventClass, kAESetData,
                          {"{type:\"EAN 8\", size:\"50\", height:\"-12\", bwr:\"17\", saved:\"eps\", "
                           "colour:\"1 2 3 4\", data:\"1234567\", options:\"noHumans,box\"}"})),
            noErr);
  EXPECT_EQ(Siz, 87.123456789);
  EXPECT_EQ(Hei, 21.987654321);
  EXPECT_EQ(cuHei, 33.3333333333);
  EXPECT_EQ(line, 0.123456789);
  EXPECT_EQ(code, kCodeCode39);
  EXPECT_EQ(variation1, 3);
  EXPECT_EQ(tool, kOutPict);
  EXPECT_EQ(ill, kIllAi5);
  EXPECT_EQ(fileDia, 1);
  EXPECT_EQ(showDia, 0);
  EXPECT_EQ(export2, 0);
  EXPECT_EQ(lMode, 0);
  EXPECT_EQ((std::vector<int>{cyan2, magenta2, yellow2, black2}), (std::vector<int>{10, 20, 30, 40}));
  EXPECT_EQ(human, 1);
  EXPECT_EQ(gglen, 0);  // the digit count goes with the code type: EAN 8's does not stay
  EXPECT_STREQ(TeF, "Before");
  EXPECT_EQ(qvtest::Pascal(fontAbove), "Times");
  EXPECT_EQ(qvtest::Pascal(defFont), "Courier");
  EXPECT_EQ(BWidthRed, 17);
  EXPECT_STREQ(chMainCode, "1234567");
  EXPECT_EQ(externalImport.recordCount, 0);
}

TEST_F(EventHandlersTest, PropertyRecordIsReadLastItemFirst) {
  AppleEvent e;
  e.eventClass = kAECoreSuite;
  e.eventID = kAECreateElement;
  e.parameters = {{keyAEObjectClass, "bArc"}};
  e.hasProperties = true;
  // The data first and the code type last: the type is applied first, so
  // its defaults do not undo the data.
  const std::string folder = qvtest::ScratchDir("create-element");
  e.properties = {{FOUR_CHAR_CODE("pnam"), "590123412345|12"},
                  {keyNullItem, "ignored"},
                  {FOUR_CHAR_CODE("Psiz"), "80.5"},
                  {FOUR_CHAR_CODE("bSav"), "eps"},
                  {FOUR_CHAR_CODE("bTat"), folder},
                  {FOUR_CHAR_CODE("xxxx"), "unknown"},
                  {FOUR_CHAR_CODE("PBTK"), "EAN 13"}};
  code = kCodeCode128;
  EXPECT_EQ(send(e), noErr);
  // The code type the event set is put back after it, the data and add-on
  // last: the file shows what it made.
  EXPECT_STREQ(chMainCode2, "590123412345");
  EXPECT_STREQ(chAddCode, "12");
  EXPECT_EQ(len2, 2);
  EXPECT_EQ(code, kCodeCode128);
  // One EPS in the folder, made at 80.5 % with the add-on.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("%%Options: {type:\"EAN 13\",size:\"80.500000\""), std::string::npos) << entry.path();
    EXPECT_NE(text.find("addon:\"12\""), std::string::npos);
  }
  EXPECT_EQ(files, 1);

  // Without the object class the event is refused before anything is applied.
  AppleEvent noClass = e;
  noClass.parameters.clear();
  chMainCode[0] = 0;
  EXPECT_EQ(send(noClass), errAEDescNotFound);
  EXPECT_STREQ(chMainCode, "");
}

TEST_F(EventHandlersTest, OverlongValuesAreRefused) {
  EXPECT_EQ(SetProperty(FOUR_CHAR_CODE("pnam"), std::string(256, '1')), errAECoercionFail);
  EXPECT_EQ(len1, 0);
  EXPECT_EQ(SetProperty(FOUR_CHAR_CODE("pnam"), std::string(255, '1')), noErr);
  EXPECT_EQ(len1, 254);  // each copy keeps at most 254 characters
  // A property code that means nothing is passed over, whatever its value.
  qvtest::CaptureMessages();
  EXPECT_EQ(SetProperty(FOUR_CHAR_CODE("zzzz"), std::string(300, 'x')), noErr);
  EXPECT_TRUE(qvtest::Messages().empty());

  std::string text;
  AppleEvent big = script("{data:\"1\"}" + std::string(2048, ' '));
  EXPECT_EQ(GetCStringFromDescriptor(&big, &text), errAECoercionFail);
  EXPECT_EQ(text, "");
  AppleEvent fits = script(std::string(2047, ' '));
  EXPECT_EQ(GetCStringFromDescriptor(&fits, &text), noErr);
  EXPECT_EQ(text.size(), 2047u);

  // Data of 253 characters by script is refused, and the event fails.
  std::strcpy(chMainCode, "kept");
  EXPECT_EQ(send(withText(kCoreEventClass, kAESetData, {"{data:\"" + std::string(253, '7') + "\"}"})),
            errAEEventFailed);
  EXPECT_STREQ(chMainCode, "kept");
}

TEST_F(EventHandlersTest, RawDataOfADescriptor) {
  // At most max bytes reach the buffer; the whole size is reported.
  const struct {
    std::string data;
    int max;
    std::string copied;
  } cases[] = {
      {"0123456789", 4, "0123"}, {"0123456789", 10, "0123456789"}, {"0123456789", 20, "0123456789"},
      {std::string("ab\0cd", 5), 8, std::string("ab\0cd", 5)},   {"abc", 0, ""},
      {"", 8, ""},
  };
  for (const auto& c : cases) {
    char buffer[24];
    std::memset(buffer, '#', sizeof buffer);
    int size = -1;
    GetRawDataFromDescriptor(c.data, buffer, c.max, &size);
    EXPECT_EQ(size, int(c.data.size())) << c.data;
    EXPECT_EQ(std::string(buffer, c.copied.size()), c.copied) << c.data;
    EXPECT_EQ(buffer[c.copied.size()], '#') << "nothing past " << c.copied.size() << " bytes";
  }
  // As text the data ends at its first NUL.
  std::string text;
  AppleEvent withNul = script(std::string("{data:\"1\"}\0rest", 16));
  EXPECT_EQ(GetCStringFromDescriptor(&withNul, &text), noErr);
  EXPECT_EQ(text, "{data:\"1\"}");
  const struct {
    int a, b, lesser, greater;
  } pairs[] = {{1, 2, 1, 2}, {2, 1, 1, 2}, {-5, 3, -5, 3}, {7, 7, 7, 7}};
  for (const auto& p : pairs) {
    EXPECT_EQ(LesserOf(p.a, p.b), p.lesser);
    EXPECT_EQ(GreaterOf(p.a, p.b), p.greater);
  }
}

// A script without a size, in a state that holds none: the type brings its
// own size and height, and the code is made at them; a size the script gives
// stays.
TEST_F(EventHandlersTest, ATypeWithoutASizeBringsItsDefaultSize) {
  const std::string dir = qvtest::ScratchDir("type-default-size");
  struct Case {
    const char* script;
    double siz, hei;
  } const cases[] = {
      {"{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"", 100, 26.26},
      {"{type:\"EAN 13\", size:\"80\", data:\"590123412345\", saved:\"eps\", export:\"", 80, 26.26},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Siz = 0;
    Hei = 0;
    const std::string path = dir + "/code" + std::to_string(k++) + ".eps";
    ASSERT_EQ(send(script(std::string(c.script) + path + "\"}")), noErr);
    // The settings comment names the size and height the code was made at.
    char made[64];
    std::snprintf(made, sizeof made, "size:\"%f\",height:\"%f\"", c.siz, c.hei);
    EXPECT_NE(qvtest::ReadFile(path).find(made), std::string::npos) << made;
    qvtest::GsRender r = qvtest::RenderWithGhostscript(path, 300);
    ASSERT_TRUE(r.ok) << r.log;
    const qvtest::Decoded d = qvtest::DecodeBitmap(r.bitmap, "EAN-13");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, "5901234123457");
  }
}

// Set data with "export" writes the code it was given, to exactly that path,
// even when a code made before stands in the document.
TEST_F(EventHandlersTest, SetDataExportWritesTheCurrentCode) {
  const std::string dir = qvtest::ScratchDir("set-data-export");
  Siz = 100;  // as start-up leaves them
  Hei = 26;
  ASSERT_EQ(send(script("{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"" + dir +
                        "/first.eps\"}")),
            noErr);
  const std::string path = dir + "/new/folder/set.eps";
  ASSERT_EQ(send(withText(kCoreEventClass, kAESetData,
                          {"{type:\"EAN 8\", data:\"9638507\", saved:\"eps\", export:\"" + path + "\"}"})),
            noErr);
  qvtest::GsRender r = qvtest::RenderWithGhostscript(path, 300);
  ASSERT_TRUE(r.ok) << r.log;
  const qvtest::Decoded d = qvtest::DecodeBitmap(r.bitmap, "");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.format, "EAN-8");
  EXPECT_EQ(d.text, "96385074");

  // Data the code type refuses: no file, and the event fails.
  const std::string refused = dir + "/refused.eps";
  EXPECT_EQ(send(withText(kCoreEventClass, kAESetData,
                          {"{type:\"EAN 8\", data:\"96X\", saved:\"eps\", export:\"" + refused + "\"}"})),
            errAEEventFailed);
  EXPECT_FALSE(std::filesystem::exists(refused));
}

// The title comment names the code as the settings comment records it: a
// tab in the data is a '-' in both lines.
TEST_F(EventHandlersTest, TheEpsTitleCleansTheDataAsTheSettingsCommentDoes) {
  const std::string path = qvtest::ScratchDir("eps-title") + "/tab.eps";
  ASSERT_EQ(send(script("{type:\"Code 128\", data:\"AB\tCD\", saved:\"eps\", export:\"" + path + "\"}")), noErr)
      << qvtest::MessagesAsWritten();
  const std::string eps = qvtest::ReadFile(path);
  EXPECT_NE(eps.find("%%Title: AB-CD\r"), std::string::npos) << eps.substr(0, 300);
  EXPECT_NE(eps.find("data:\"AB-CD\""), std::string::npos) << eps.substr(0, 300);
}

TEST_F(EventHandlersTest, MissedKeywordsMeanDoNothing) {
  AppleEvent e = withText(kCoreEventClass, kAESetData, {"{data:\"999\"}"});
  e.required = {FOUR_CHAR_CODE("frob")};
  std::strcpy(chMainCode, "kept");
  EXPECT_EQ(send(e), noErr);
  EXPECT_STREQ(chMainCode, "kept");

  AppleEvent quit;
  quit.eventClass = kCoreEventClass;
  quit.eventID = kAEQuitApplication;
  quit.required = {FOUR_CHAR_CODE("frob")};
  EXPECT_EQ(send(quit), noErr);
  EXPECT_EQ(gRunning, 0);
  quit.required.clear();
  EXPECT_EQ(send(quit), noErr);
  EXPECT_EQ(gRunning, -1);

  // Without their direct object the handlers return the error of reading it.
  AppleEvent bare;
  bare.eventClass = kAEMiscStandards;
  bare.eventID = kAEDoScript;
  EXPECT_EQ(send(bare), errAEDescNotFound);
}

TEST_F(EventHandlersTest, SetDataUpdatesOneBarcodeOrTextItem) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(addLabelItem(), 0);
  QvLabelItem(labelParts[0])->iteTyp = kItemBarcode;
  QvLabelItem(labelParts[1])->iteTyp = kItemPicture;
  QvLabelItem(labelParts[2])->iteTyp = kItemText;
  std::strcpy(QvLabelItem(labelParts[1])->chMainCode, "/pictures/logo.png");
  QvLabelItem(labelParts[0])->Siz = 12345;

  ASSERT_EQ(send(withText(kCoreEventClass, kAESetData, {"{item:\"0\", data:\"4006381333931\"}"})), noErr);
  const LabelItem* barcode = QvLabelItem(labelParts[0]);
  EXPECT_STREQ(barcode->chMainCode, "4006381333931");
  EXPECT_EQ(barcode->len1, 13);
  EXPECT_EQ(barcode->Siz, 12345);  // the item's other settings stay
  Handle text = QvHandleOfRef(barcode->externalH);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(*text, "4006381333931");
  EXPECT_EQ(text, externalH);  // the script's own block went; the item's is the one in hand

  // An item that holds no data (a picture, a placed file, a shape or a
  // line) is refused with its message to the caller, and nothing changes:
  // neither the item nor the data in use.
  std::string dataBefore;
  ASSERT_TRUE(QvGetDataValue("data", &dataBefore));
  const int named = globIte;
  for (const int16_t kind : {kItemPicture, kItemRect, kItemRectFilled, kItemOvalFilled, kItemRoundRect, kItemLine}) {
    SCOPED_TRACE(kind);
    qvtest::CaptureMessages();
    QvLabelItem(labelParts[1])->iteTyp = kind;
    EXPECT_EQ(send(withText(kCoreEventClass, kAESetData, {"{item:\"1\", data:\"777\"}"})), errAEEventFailed);
    ASSERT_EQ(qvtest::Messages().size(), 1u);
    EXPECT_EQ(qvtest::Messages()[0].number, kMsgItemHoldsNoData);
    EXPECT_STREQ(QvLabelItem(labelParts[1])->chMainCode, "/pictures/logo.png");
    std::string data;
    ASSERT_TRUE(QvGetDataValue("data", &data));
    EXPECT_EQ(data, dataBefore);
  }
  QvLabelItem(labelParts[1])->iteTyp = kItemPicture;
  EXPECT_EQ(globIte, named);
  // An index the label has no item for, or none at all, is refused and
  // changes nothing; the item named before stays named.
  for (const char* index : {"7", "3", "-1", "abc"}) {
    SCOPED_TRACE(index);
    qvtest::CaptureMessages();
    const std::string script = std::string("{item:\"") + index + "\", data:\"888\"}";
    EXPECT_EQ(send(withText(kCoreEventClass, kAESetData, {script})), errAEEventFailed);
    ASSERT_EQ(qvtest::Messages().size(), 1u);
    EXPECT_EQ(qvtest::Messages()[0].number, kMsgScriptNoSuchItem);
    for (int i = 0; i < 3; ++i) EXPECT_STRNE(QvLabelItem(labelParts[i])->chMainCode, "888");
    EXPECT_EQ(globIte, named);
  }

  // "" gives a text item no text, not a quote.
  ASSERT_EQ(send(withText(kCoreEventClass, kAESetData, {"{item:\"2\", data:\"\"}"})), noErr);
  EXPECT_STREQ(QvLabelItem(labelParts[2])->chMainCode, "");

  // A text item takes the text twice; the first block is released once.
  ASSERT_EQ(send(withText(kCoreEventClass, kAESetData, {"{item:\"2\", data:\"first\"}"})), noErr);
  ASSERT_EQ(send(withText(kCoreEventClass, kAESetData, {"{item:\"2\", data:\"second\"}"})), noErr);
  EXPECT_STREQ(*QvHandleOfRef(QvLabelItem(labelParts[2])->externalH), "second");
}

// A file's creator and type come from its Finder information, as another
// program sets it; a folder is refused with -1302. The object class of a
// property list: 'bArc' is a barcode.
TEST_F(EventHandlersTest, CreatorTypeAndObjectClasses) {
  const std::string dir = qvtest::ScratchDir("creator-type");
  const std::string typed = dir + "/typed.eps", plain = dir + "/plain.txt";
  std::ofstream(typed) << "x";
  std::ofstream(plain) << "x";
  unsigned char info[32] = {'E', 'P', 'S', 'F', 'A', 'R', 'T', '5'};
  ASSERT_EQ(setxattr(typed.c_str(), "user.com.apple.FinderInfo", info, sizeof info, 0), 0)
      << "the file system keeps no extended attributes";
  struct Case {
    std::string path;
    OSErr result;
    OSType creator, type;
  } cases[] = {
      {typed, noErr, FOUR_CHAR_CODE("ART5"), FOUR_CHAR_CODE("EPSF")},
      {plain, noErr, 0, 0},
      {dir, notAFileErr, 0, 0},
      {dir + "/missing", fnfErr, 0, 0},
  };
  for (const Case& c : cases) {
    OSType creator = 1, type = 1;
    Str255 name;
    qvtest::SetPascal(name, c.path);
    EXPECT_EQ(GetCreatorType(0, 0, name, &creator, &type), c.result) << c.path;
    EXPECT_EQ(creator, c.creator) << c.path;
    EXPECT_EQ(type, c.type) << c.path;
  }
  EXPECT_EQ(notAFileErr, -1302);

  EXPECT_EQ(checkType(FOUR_CHAR_CODE("bArc")), 0);
  EXPECT_EQ(checkType(FOUR_CHAR_CODE("barc")), 1);
  EXPECT_EQ(findObject({}), 1);
  EXPECT_EQ(findObject({{FOUR_CHAR_CODE("bArc"), "x"}, {FOUR_CHAR_CODE("pnam"), "1"}}), 0);
  EXPECT_EQ(findObject({{FOUR_CHAR_CODE("pnam"), "1"}, {FOUR_CHAR_CODE("bArc"), "x"}}), 1);

  // Each installed handler is kept in its own global.
  const std::pair<AEEventHandlerUPP, AEEventHandlerUPP> kept[] = {
      {ppRun, HandleAERun},   {ppOpen, HandleAEOpen},       {ppPrint, HandleAEPrint}, {ppQuit, HandleAEQuit},
      {ppMake, HandleAEMake}, {ppScrip, HandleAEDoScript}, {ppSet, HandleAESet},     {ppGet, HandleAEGet},
      {ppSwitch, HandleAESwitch}, {ppVerify, HandleAEVerify}};
  for (const auto& [global, handler] : kept) EXPECT_EQ(global, handler);
}

// The item report: one line per item in the form scripts read, the
// rectangle in points.
TEST_F(EventHandlersTest, ItemReportLines) {
  const struct {
    int16_t kind;
    Rect r;
  } items[] = {{kItemText, {10, 20, 30, 40}},      {kItemBarcode, {0, 0, 72, 144}}, {kItemOvalFilled, {1, 2, 3, 4}},
               {kItemRoundRect, {5, 6, 7, 8}},      {kItemLine, {9, 10, 11, 12}},     {kItemRectFilled, {0, 0, 1, 1}},
               {kItemBackground, {0, 0, 100, 200}}, {kItemPicture, {-5, -6, 7, 8}}};
  for (const auto& it : items) {
    ASSERT_EQ(addLabelItem(), 0);
    LabelItem* item = QvLabelItem(labelParts[labelBack.topItem]);
    item->iteTyp = it.kind;
    item->itRect = it.r;
  }
  std::string out = "before\r";
  for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, -1, 100}) getCurrentData(n, &out);
  EXPECT_EQ(out,
            "before\r"
            "item:0,mode:text,left:20,top:10,right:40,bottom:30\r"
            "item:1,mode:barcode,left:0,top:0,right:144,bottom:72\r"
            "item:2,mode:oval,left:2,top:1,right:4,bottom:3\r"
            "item:3,mode:rrect,left:6,top:5,right:8,bottom:7\r"
            "item:4,mode:line,left:10,top:9,right:12,bottom:11\r"
            "item:5,mode:rect,left:0,top:0,right:1,bottom:1\r"
            "item:6,mode:,left:0,top:0,right:200,bottom:100\r"
            "item:7,mode:picture,left:-6,top:-5,right:8,bottom:7\r");
  getCurrentData(0, nullptr);
}

// What a script sets for its own run comes back after it, and what it sets
// to last lasts. The settings a code is made with (code type and variant,
// size and heights, colours, output kind and naming, presentation, fonts)
// come back after every run, with what belongs to them: the spot ink to the
// colour, the digit count and text settings to the code type, the frame
// width to the frame, the panel to the window, the print run to the print
// window, the PostScript form to the output kind. The code texts, the bar
// width reduction, the check-digit switch, the light margins, the baseline
// adjustment, the file-type switch of the names, the output folder, the
// item named and the printing settings last. A run that fails (at any
// step, also while writing) changes nothing at all.
TEST_F(EventHandlersTest, AScriptsOwnSettingsComeBackAndWhatItSetsToLastLasts) {
  const std::string dir = qvtest::ScratchDir("script-lasting");
  std::ofstream(dir + "/a-file", std::ios::binary) << "x";
  enum Fate { kBack, kLasts };
  struct Setting {
    const char* name;
    std::function<std::string()> value;
    Fate fate;
    std::string after;  // what a run that succeeded leaves
  };
  const auto number = [](const auto& v) {
    return [&v] {
      std::ostringstream out;
      out << std::setprecision(17) << v;
      return out.str();
    };
  };
  const auto text = [](const char* t) { return [t] { return std::string(t); }; };
  const auto pascal = [](const unsigned char* p) { return [p] { return qvtest::Pascal(p); }; };
  const std::string every = dir + "/every.ps";
  const auto exactly = [](double v) {
    std::ostringstream out;
    out << std::setprecision(17) << v;
    return out.str();
  };
  const std::vector<Setting> settings = {
      // The event's own, and what belongs to them: back.
      {"showDia", number(showDia), kBack, "0"},
      {"code", number(code), kBack, std::to_string(kCodeCode128)},
      {"mode", number(mode), kBack, "3"},
      {"Siz", number(Siz), kBack, exactly(87.123456789)},
      {"Hei", number(Hei), kBack, exactly(21.987654321)},
      {"BW", number(BW), kBack, "2"},
      {"fileDia", number(fileDia), kBack, "0"},
      {"ill", number(ill), kBack, std::to_string(kIllAi1)},
      {"tool", number(tool), kBack, std::to_string(kOutPict)},
      {"outToFile", number(outToFile), kBack, std::to_string(kToClipboard)},
      {"lMode", number(lMode), kBack, "2"},
      {"magenta2", number(magenta2), kBack, "90"},
      {"black2", number(black2), kBack, "0"},
      {"yellow2", number(yellow2), kBack, "86"},
      {"cyan2", number(cyan2), kBack, "0"},
      {"cuHei", number(cuHei), kBack, exactly(33.3333333333)},
      {"variation1", number(variation1), kBack, "0"},
      {"variation", number(variation), kBack, "2"},
      {"ratio", number(ratio), kBack, "-1"},
      {"chSpace", number(chSpace), kBack, "1"},
      {"end_bars", number(end_bars), kBack, "0"},
      {"transpar_ent", number(transpar_ent), kBack, "0"},
      {"flushBars", number(flushBars), kBack, "0"},
      {"para", number(para), kBack, "1"},
      {"human", number(human), kBack, "1"},
      {"line", number(line), kBack, exactly(0.123456789)},
      {"Hgauge", number(Hgauge), kBack, "0"},
      {"AboveHu", number(AboveHu), kBack, "0"},
      {"insetAmount", number(insetAmount), kBack, "7"},
      {"extraMargin", number(extraMargin), kBack, "4"},
      {"textAsFont", number(textAsFont), kBack, "0"},
      {"non_drawn", number(non_drawn), kBack, "0"},
      {"TeF", text(TeF), kBack, "Before"},
      {"fontAbove", pascal(fontAbove), kBack, "Times"},
      {"defFont", pascal(defFont), kBack, "Courier"},
      {"customColour", number(customColour), kBack, "1"},
      {"customCol", pascal(customCol), kBack, "Label Red"},
      {"gglen", number(gglen), kBack, "0"},
      {"strip_extra", number(strip_extra), kBack, "1"},
      {"smallFirstChar", number(smallFirstChar), kBack, "1"},
      {"gline", number(gline), kBack, exactly(0.123456789)},
      {"background", number(background), kBack, "3"},
      {"printLoop", number(printLoop), kBack, "0"},
      {"export2", number(export2), kBack, "0"},  // spent on the script's own file
      {"fontBelow", pascal(fontBelow), kBack, "Helvetica"},
      {"customTeSize", number(customTeSize), kBack, "0"},
      {"cutMarks", number(cutMarks), kBack, "0"},
      {"purePost", number(purePost), kBack, std::to_string(kPostEps)},  // with the output kind
      {"cLength", number(cLength), kBack, "0"},
      // What lasts.
      {"chMainCode2", text(chMainCode2), kLasts, "1234567890123"},
      {"len11", number(len11), kLasts, "13"},
      {"chAddCode2", text(chAddCode2), kLasts, "12"},
      {"len22", number(len22), kLasts, "2"},
      {"BWidthRed", number(BWidthRed), kLasts, "20"},
      {"nCheck", number(nCheck), kLasts, "0"},
      {"non_light", number(non_light), kLasts, "1"},
      {"gBaseAdjust", number(gBaseAdjust), kLasts, "2"},
      {"globFolS", [] { return std::string(reinterpret_cast<const char*>(globFolS)); }, kLasts, every},
      {"globIte", number(globIte), kLasts, "3"},
      {"nLabels", number(nLabels), kLasts, "12"},
      {"continuous", number(continuous), kLasts, "0"},
      {"stripper", number(stripper), kLasts, "0"},
      {"cutter", number(cutter), kLasts, "2"},
      {"printScreen", number(printScreen), kLasts, "1"},
      {"thermalPrint", number(thermalPrint), kLasts, "1"},
      {"thermalIte", number(thermalIte), kLasts, "1"},
      {"fileTyp", number(fileTyp), kLasts, "0"},
  };
  // The settings window's state before: a Code 128 of KEPT-1 in its own red
  // spot ink, and a value of its own in every other setting.
  const auto start = [&] {
    showDia = 0, code = kCodeCode128, mode = 3, Siz = 87.123456789, Hei = 21.987654321, BW = 2, fileDia = 0;
    ill = kIllAi1, tool = kOutPict, outToFile = kToClipboard, lMode = 2, cuHei = 33.3333333333;
    cyan2 = 0, magenta2 = 90, yellow2 = 86, black2 = 0, customColour = 1;
    qvtest::SetPascal(customCol, "Label Red");
    variation1 = 0, variation = 2, ratio = -1, chSpace = 1, end_bars = 0, transpar_ent = 0, flushBars = 0, para = 1;
    human = 1, line = gline = 0.123456789, Hgauge = 0, AboveHu = 0, insetAmount = 7, extraMargin = 4;
    textAsFont = 0, non_drawn = 0, gglen = 0, strip_extra = 1, smallFirstChar = 1, background = 3, printLoop = 0;
    export2 = 0;
    std::strcpy(TeF, "Before");
    qvtest::SetPascal(fontAbove, "Times");
    qvtest::SetPascal(defFont, "Courier");
    qvtest::SetCodeText("KEPT-1");
    chAddCode[0] = chAddCode2[0] = 0;
    len2 = len22 = 0;
    BWidthRed = 0, nCheck = 1, non_light = 0, purePost = kPostEps, customTeSize = 0, globFolS[0] = 0, globIte = 0;
    qvtest::SetPascal(fontBelow, "Helvetica");
    nLabels = 0, continuous = 1, stripper = 1, cutter = 0, printScreen = 0, thermalPrint = 0, thermalIte = 0;
    fileTyp = 1, cutMarks = 0, gBaseAdjust = 0, cLength = 0;
  };
  const std::string everyKey =
      "type:\"ITF 14\", data:\"1234567890123|12\", size:\"80\", height:\"-30\", bwr:\"20\", "
      "colour:\"Red 032:0 90 86 10\", options:\"box,noHumans,HGauges,LineAboveHumans,EndBars,Trans,LightInd,"
      "StripFileType,CutMarks,Inset:5,ExMarg:3,Font:Times,FSize:12,Baseline:2\", printer:\"EZ4\", number:\"12\", "
      "continuous:\"OFF\", stripper:\"OFF\", cutter:\"2\", showprint:\"1\", item:\"3\", saved:\"ps\", ";
  const std::string ean = "type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", ";
  struct Run {
    const char* what;
    std::string script;
    int message;  // 0: the code is made
  } const runs[] = {
      {"every key, a file that cannot be made", "{" + everyKey + "export:\"" + dir + "/a-file/every.ps\"}", 33},
      {"a folder that is not there", "{" + ean + "saveto:\"" + dir + "/not-there/\"}", 33},
      {"an import file that cannot be opened",
       "{type:\"EAN 13\", import:\"commas," + dir + "/none.csv,12,2,1,1,3\", saveto:\"" + dir + "/\", saved:\"eps\"}", 34},
      {"a colour that is no colour", "{" + ean + "colour:\"1 y z w\", export:\"" + dir + "/no-colour.eps\"}",
       kMsgScriptNoColour},
      {"a fifth percentage", "{" + ean + "colour:\"0 90 86 0 5\", export:\"" + dir + "/five.eps\"}", kMsgScriptNoColour},
      {"a spot ink with a CMYK that is none",
       "{" + ean + "spotname:\"Red 032:red\", export:\"" + dir + "/spot-none.eps\"}", kMsgScriptNoColour},
      {"data given as \"\" last", "{type:\"Code 128\", saved:\"eps\", export:\"" + dir + "/quote.eps\", data:\"\"}", 78},
      {"every key", "{" + everyKey + "export:\"" + every + "\"}", 0},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    start();
    std::vector<std::string> before;
    for (const Setting& s : settings) before.push_back(s.value());
    qvtest::CaptureMessages();
    const OSErr result = send(script(run.script));
    if (run.message == 0) {
      EXPECT_EQ(result, noErr);
      for (const qvtest::RaisedMessage& m : qvtest::Messages()) ADD_FAILURE() << m.number << ": " << m.text;
    } else {
      EXPECT_EQ(result, errAEEventFailed);
      ASSERT_FALSE(qvtest::Messages().empty());
      EXPECT_EQ(qvtest::Messages()[0].number, run.message);
    }
    for (size_t n = 0; n < settings.size(); ++n) {
      const Setting& s = settings[n];
      const std::string now = s.value();
      if (run.message != 0 || s.fate == kBack)
        EXPECT_EQ(now, before[n]) << s.name << (run.message ? " changed by a run that failed" : " did not come back");
      else
        EXPECT_NE(now, before[n]) << s.name << " did not last";
      if (run.message == 0) {
        EXPECT_EQ(now, s.after) << s.name;
      }
    }
    EXPECT_EQ(externalImport.recordCount, 0);
    EXPECT_EQ(labelBack.topItem, -1);  // the code made went with its run
  }
  EXPECT_FALSE(std::filesystem::exists(dir + "/quote.eps"));
  // The run that succeeded made its code with every key, in its own ink.
  const std::string ps = qvtest::ReadFile(every);
  EXPECT_NE(ps.find("%%Options: {type:\"ITF 14\""), std::string::npos) << ps.substr(0, 600);
  EXPECT_NE(ps.find("%%CMYKCustomColor: 0 .90 .86 .10 (Red 032)"), std::string::npos) << ps.substr(0, 600);

  // The next script without data makes the code text that lasted, with the
  // bar width reduction that lasted, in the window's type (its code type
  // came back), in black: no spot ink of the window's or the last script's.
  start();
  ASSERT_EQ(send(script("{saved:\"eps\", export:\"" + every + "\", bwr:\"20\", data:\"HELLO-1\"}")), noErr);
  const std::string next = dir + "/next.eps";
  ASSERT_EQ(send(script("{saved:\"eps\", export:\"" + next + "\"}")), noErr);
  const std::string eps = qvtest::ReadFile(next);
  EXPECT_EQ(eps.find("CustomColor"), std::string::npos) << eps.substr(0, 600);
  EXPECT_NE(eps.find("bwr:\"20\",data:\"HELLO-1\",colour:\"0 0 0 100\""), std::string::npos) << eps.substr(0, 600);
  const qvtest::GsRender r = qvtest::RenderWithGhostscript(next, 300);
  ASSERT_TRUE(r.ok) << r.log;
  EXPECT_EQ(qvtest::DecodeBitmap(r.bitmap, "Code128").text, "HELLO-1");
}

// The PostScript form goes with the output kind it was set with: after a
// script that wrote PostScript (plain or for PJL printers), a script that
// names no kind writes the window's kind, a real EPS (its header says EPSF,
// no showpage ends it, no PJL wraps it), and the defaults file written
// from the settings in use keeps that pair. A baseline
// adjustment lasts: the next script's code sits where the first one's did.
TEST_F(EventHandlersTest, WhatAScriptLeavesAfterItMakesTheNextCodeAsTheWindowWould) {
  const std::string dir = qvtest::ScratchDir("script-leaves");
  const std::string ean = "type:\"EAN 13\", data:\"590123412345\", ";
  const auto isEps = [](const std::string& file) {
    const std::string eps = qvtest::ReadFile(file);
    EXPECT_EQ(eps.rfind("%!PS-Adobe-2.0 EPSF-1.2", 0), 0u) << file << ": " << eps.substr(0, 80);
    EXPECT_EQ(eps.find("showpage"), std::string::npos) << file;
    EXPECT_EQ(eps.find("@PJL"), std::string::npos) << file;
  };
  for (const char* kind : {"ps", "pjl"}) {
    SCOPED_TRACE(kind);
    tool = kOutEps, ill = kIllAi88, outToFile = kToFile, purePost = kPostEps, Siz = 100, Hei = 20;
    const std::string ps = dir + "/" + kind + ".ps";
    ASSERT_EQ(send(script("{" + ean + "saved:\"" + kind + "\", export:\"" + ps + "\"}")), noErr)
        << qvtest::MessagesAsWritten();
    const std::string written = qvtest::ReadFile(ps);
    EXPECT_NE(written.find("showpage"), std::string::npos) << "the script's own file is PostScript";
    const std::string next = dir + "/" + kind + "-next.eps";
    ASSERT_EQ(send(script("{" + ean + "export:\"" + next + "\"}")), noErr) << qvtest::MessagesAsWritten();
    isEps(next);
    EXPECT_EQ(purePost, kPostEps);
    // What the defaults file keeps is the pair in use.
    const std::string defaults = dir + "/" + kind + ".def";
    ASSERT_EQ(SetAsDefault(defaults.c_str(), "Default", 0), 1);
    purePost = kPostPlainPs;
    ASSERT_EQ(GetTheDefault(defaults.c_str(), nullptr, 0), kDefaultsRead);
    EXPECT_EQ(purePost, kPostEps);
    EXPECT_EQ(tool, kOutEps);
  }

  gBaseAdjust = 0;
  const auto box = [](const std::string& file) {
    const std::string eps = qvtest::ReadFile(file);
    const size_t at = eps.find("%%BoundingBox:");
    return at == std::string::npos ? std::string() : eps.substr(at, eps.find_first_of("\r\n", at) - at);
  };
  ASSERT_EQ(send(script("{" + ean + "saved:\"eps\", export:\"" + dir + "/plain.eps\"}")), noErr);
  ASSERT_EQ(send(script("{" + ean + "options:\"Baseline 3\", saved:\"eps\", export:\"" + dir + "/first.eps\"}")),
            noErr);
  ASSERT_EQ(send(script("{" + ean + "saved:\"eps\", export:\"" + dir + "/second.eps\"}")), noErr);
  ASSERT_FALSE(box(dir + "/first.eps").empty());
  EXPECT_NE(box(dir + "/first.eps"), box(dir + "/plain.eps")) << "the baseline moved nothing";
  EXPECT_EQ(box(dir + "/second.eps"), box(dir + "/first.eps"));
  EXPECT_EQ(gBaseAdjust, 3);
  gBaseAdjust = 0;
}

// A code made by an event, or another label file it opens, takes the place
// of the open label: one with changes a person made and did not save is
// kept and the event refused when nobody at a display can be asked (message
// 201, nothing applied), whichever road names the code or the file; a
// script that names none writes the label, and an unedited label, or one
// that only calls changed, gives way.
TEST_F(EventHandlersTest, ACodeIsRefusedWhileTheOpenLabelHasChangesNotSaved) {
  const std::string folder = qvtest::ScratchDir("refused-make");
  const std::string other = folder + "/other.lbl";
  std::filesystem::copy_file(qvtest::SheetFixturePath(), other, std::filesystem::copy_options::overwrite_existing);
  AppleEvent make;
  make.eventClass = kAECoreSuite;
  make.eventID = kAECreateElement;
  make.parameters = {{keyAEObjectClass, "bArc"}};
  make.properties = {{FOUR_CHAR_CODE("PBTK"), "EAN 13"}, {FOUR_CHAR_CODE("pnam"), "590123412345"}};
  make.hasProperties = true;
  // Who changed the label: nobody, a person (an item moved, as on the
  // canvas), or a call (set data), or both, in either order.
  enum Edit { kNone, kPerson, kCall, kCallThenPerson, kPersonThenCall };
  struct Case {
    const char* what;
    AppleEvent event;
    Edit edit;
    bool refused;
  } cases[] = {
      {"do script naming data", script("{type:\"EAN 13\", data:\"590123412345\"}"), kPerson, true},
      {"do script naming an add-on", script("{addon:\"12\"}"), kPerson, true},
      {"create element", make, kPerson, true},
      {"open documents of another label file", withText(kCoreEventClass, kAEOpenDocuments, {other}), kPerson, true},
      {"print documents of another label file", withText(kCoreEventClass, kAEPrintDocuments, {other}), kPerson, true},
      {"quit", withText(kCoreEventClass, kAEQuitApplication, {}), kCallThenPerson, true},
      {"do script naming no code", script("{saved:\"eps\", export:\"" + folder + "/label.eps\"}"), kPerson, false},
      {"an unedited label", script("{type:\"EAN 13\", data:\"590123412345\"}"), kNone, false},
      {"do script after a call's change", script("{type:\"EAN 13\", data:\"590123412345\"}"), kCall, false},
      {"open documents after a call's change", withText(kCoreEventClass, kAEOpenDocuments, {other}), kCall, false},
      {"open documents after a person's change and a call's",
       withText(kCoreEventClass, kAEOpenDocuments, {other}), kPersonThenCall, true},
      {"print documents after a person's change and a call's",
       withText(kCoreEventClass, kAEPrintDocuments, {other}), kPersonThenCall, true},
      {"quit after a person's change and a call's", withText(kCoreEventClass, kAEQuitApplication, {}),
       kPersonThenCall, true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::CaptureMessages();
    ASSERT_EQ(send(withText(kCoreEventClass, kAEOpenDocuments, {qvtest::SheetFixturePath()})), noErr);
    ASSERT_NE(labelBack.labelWidth, 0);
    const bool person = c.edit == kPerson || c.edit == kCallThenPerson || c.edit == kPersonThenCall;
    const Rect moved = QvLabelItem(labelParts[1])->itRect;
    if (c.edit == kPersonThenCall) OffsetRect(&QvLabelItem(labelParts[1])->itRect, 10, 5);
    if (c.edit == kCall || c.edit == kCallThenPerson || c.edit == kPersonThenCall) {
      ASSERT_EQ(send(withText(kCoreEventClass, kAESetData, {"{item:\"1\", data:\"UNSAVED\"}"})), noErr);
    }
    if (c.edit == kPerson || c.edit == kCallThenPerson) OffsetRect(&QvLabelItem(labelParts[1])->itRect, 10, 5);
    ASSERT_EQ(QvLabelEdited(), c.edit != kNone);
    ASSERT_EQ(QvLabelEditedByPerson(), person);
    // Quit is refused only when another program sends it.
    if (c.event.eventID == kAEQuitApplication) c.event.sender = std::make_shared<NoAnswerWanted>();
    const std::vector<uint8_t> before = QvLabelFileBytes();
    char code[sizeof chMainCode];
    std::memcpy(code, chMainCode, sizeof code);
    const OSErr result = send(c.event);
    if (c.refused) {
      EXPECT_EQ(result, errAEEventFailed);
      ASSERT_EQ(qvtest::Messages().size(), 1u);
      EXPECT_EQ(qvtest::Messages()[0].number, 201);
      EXPECT_TRUE(QvLabelFileBytes() == before) << "the label changed";
      EXPECT_TRUE(QvLabelEdited());
      EXPECT_STREQ(chMainCode, code) << "the script was applied";
      EXPECT_EQ(qvtest::Pascal(globFilS), qvtest::SheetFixturePath()) << "the label's path changed";
      // The person's change is still there.
      EXPECT_EQ(QvLabelItem(labelParts[1])->itRect.left, moved.left + 10);
    } else if (c.edit == kPerson) {
      EXPECT_EQ(result, noErr) << qvtest::MessagesAsWritten();
      EXPECT_NE(labelBack.labelWidth, 0);
      EXPECT_TRUE(QvLabelEdited());
      EXPECT_TRUE(std::filesystem::exists(folder + "/label.eps"));
    } else if (c.event.eventID == kAEOpenDocuments) {
      EXPECT_EQ(result, noErr) << qvtest::MessagesAsWritten();
      EXPECT_EQ(qvtest::Pascal(globFilS), other);
    } else {
      EXPECT_EQ(result, noErr) << qvtest::MessagesAsWritten();
      EXPECT_EQ(labelBack.labelWidth, 0) << "single-code mode after the event";
    }
    killLabelItems();
  }
}

// A code that an unedited label would give way to takes its place only
// when it is made: a call that fails, or makes no code, leaves the label.
TEST_F(EventHandlersTest, AnOpenLabelGivesWayOnlyToACodeMade) {
  const std::string dir = qvtest::ScratchDir("label-gives-way");
  const struct {
    const char* what;
    std::string script;
    bool replaced;
  } cases[] = {
      {"a folder that is not there", "{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", saveto:\"" + dir + "/not-there/\"}",
       false},
      {"no code to make", "{type:\"Code 128\", data:'', saved:\"pictclip\"}", false},
      {"a code made", "{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"" + dir + "/made.eps\"}", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::CaptureMessages();
    ASSERT_EQ(send(withText(kCoreEventClass, kAEOpenDocuments, {qvtest::SheetFixturePath()})), noErr);
    const std::vector<uint8_t> label = QvLabelFileBytes();
    send(script(c.script));
    if (c.replaced) {
      EXPECT_EQ(labelBack.labelWidth, 0);
      EXPECT_EQ(labelBack.topItem, 0);
    } else {
      EXPECT_NE(labelBack.labelWidth, 0);
      EXPECT_TRUE(QvLabelFileBytes() == label) << "the label changed";
    }
    killLabelItems();
  }
}

TEST_F(EventHandlersTest, OpenTakesTheFirstFileByItsExtensionAndAPlainNameByItsContents) {
  const std::string dir = qvtest::ScratchDir("open-event");
  auto write = [&](const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
    std::ofstream(dir + "/" + name, std::ios::binary) << text;
    return dir + "/" + name;
  };
  const std::string header =
      "%!PS-Adobe-3.0 EPSF-3.0\r%%Creator: Quorvel\r%%Title: x\r%%Options: {type:\"EAN 8\",size:\"80\","
      "data:\"9638507\"}\r%%CreationDate: today\r";
  struct Case {
    std::string name;
    bool restores;
    OSErr result;
  };
  const Case cases[] = {
      {"a.eps", true, noErr},
      {"b.EPS", true, noErr},
      {"c.epsf", true, noErr},
      {"d.Eps", false, errAEEventFailed},     // taken for a label file, and refused: it is not one
      {"dir.eps/plain", false, errAEEventFailed},  // no extension and no label file: refused
      {"missing.eps", false, fnfErr},
      {"missing.lbl", false, fnfErr},  // not there: "could not be opened", whatever the extension
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::ResetAll();
    qvtest::CaptureMessages();
    const bool missing = c.name.rfind("missing", 0) == 0;
    const std::string path = missing ? dir + "/" + c.name : write(c.name, header);
    code = kCodeCode128;
    EXPECT_EQ(send(withText(kCoreEventClass, kAEOpenDocuments, {path})), c.result);
    EXPECT_EQ(code, c.restores ? kCodeEAN8 : kCodeCode128);
    EXPECT_EQ(std::string(chMainCode2), c.restores ? "9638507" : "");
    // A refused label file leaves the document's path as it was.
    EXPECT_EQ(qvtest::Pascal(globFilS), c.result == errAEEventFailed ? "" : path);
    EXPECT_EQ(qvtest::Messages().empty(), c.result == noErr);
    if (missing) {
      ASSERT_EQ(qvtest::Messages().size(), 1u);
      EXPECT_EQ(qvtest::Messages()[0].number, kMsgFileNotOpened);
    }
    if (c.name == "dir.eps/plain") {
      ASSERT_EQ(qvtest::Messages().size(), 1u);
      EXPECT_EQ(qvtest::Messages()[0].number, kMsgLabelFileDamaged);
    }
  }

  // A label file saved under a plain name opens as a label, whatever its
  // name; only the first file is taken (the EPS after it restores nothing).
  qvtest::ResetAll();
  qvtest::CaptureMessages();
  const std::string shelf = write("shelf", qvtest::ReadFile(qvtest::SheetFixturePath()));
  const std::string second = write("second.eps", header);
  EXPECT_EQ(send(withText(kCoreEventClass, kAEOpenDocuments, {shelf, second})), noErr);
  EXPECT_TRUE(qvtest::Messages().empty());
  EXPECT_EQ(qvtest::Pascal(globFilS), shelf);
  const std::string fixture = qvtest::ReadFile(qvtest::SheetFixturePath());
  EXPECT_TRUE(QvLabelFileBytes() == std::vector<uint8_t>(fixture.begin(), fixture.end())) << "not the label opened";
  EXPECT_STREQ(chMainCode2, "");

  // An EPS whose third comment is not the settings comment changes nothing.
  qvtest::ResetAll();
  qvtest::CaptureMessages();
  const std::string other = write("other.eps", "%!PS-Adobe-3.0 EPSF-3.0\r%%Creator: X\r%%Title: t\r%%BoundingBox: 0 0 1 1\r"
                                               "%%Options: {data:\"1\"}\r");
  EXPECT_EQ(send(withText(kCoreEventClass, kAEOpenDocuments, {other})), errAEEventFailed);
  EXPECT_STREQ(chMainCode2, "");
  ASSERT_EQ(qvtest::Messages().size(), 1u);
  EXPECT_EQ(qvtest::Messages()[0].number, kMsgEpsWithoutSettings);
}

TEST_F(EventHandlersTest, VerifyOfAMissingFileFailsWithoutReplyAndEveryVerifyEventBeeps) {
  // Verdicts of real files: tests/verify.
  QvResetBeeps();
  AppleEvent e = withText(kAEMiscStandards, kAEVerify, {"/nonexistent/some.eps"});
  AppleEvent reply;
  EXPECT_EQ(QvDispatchAppleEvent(e, &reply), fnfErr);
  EXPECT_EQ(reply.replyText, "");
  EXPECT_TRUE(reply.replyParameters.empty());
  EXPECT_EQ(QvBeepCount(), 1);
  // The beep comes first, also for an event without its file.
  AppleEvent bare;
  bare.eventClass = kAEMiscStandards;
  bare.eventID = kAEVerify;
  EXPECT_NE(QvDispatchAppleEvent(bare, &reply), noErr);
  EXPECT_EQ(QvBeepCount(), 2);
}

// The print event with a script string: the print window opens asking for
// the script's number of labels, nothing is printed until it is printed from
// there, and then that many labels are.
TEST_F(EventHandlersTest, PrintWithAScriptOpensThePrintWindowForItsNumberOfLabels) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const qvtest::EnvironmentGuard env({"XDG_CONFIG_HOME"});
  setenv("XDG_CONFIG_HOME", qvtest::ScratchDir("print-event-config").c_str(), 1);
  BuildDocStruct();
  ASSERT_EQ(send(withText(kCoreEventClass, kAEOpenDocuments, {qvtest::SheetFixturePath()})), noErr);
  const std::string pdf = qvtest::ScratchDir("print-event") + "/four.pdf";
  QvNextPrintTarget().pdfPath = pdf;
  // The script's keys apply and stay, as a print script restores nothing:
  // the data and the ink are the script's; the label's items keep theirs.
  std::strcpy(chMainCode, "KEPT");
  customColour = 0;
  ASSERT_EQ(send(withText(kCoreEventClass, kAEPrintDocuments,
                          {"{data:\"OTHER\", spotname:\"Red 032:0 90 86 0\", number:\"4\"}"})),
            noErr);
  ASSERT_TRUE(PrintWin);
  EXPECT_EQ(nLabels, 4);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  EXPECT_STREQ(chMainCode, "OTHER");
  EXPECT_EQ(customColour, 1);

  ProcessCharsPrint(13);  // Return: Print
  EXPECT_FALSE(PrintWin);
  EXPECT_TRUE(qvtest::Messages().empty());
  const int dpi = 300;
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(pdf, dpi);
  ASSERT_TRUE(page.ok) << page.log;
  int printed = 0;
  for (int column = 1; column <= 2; ++column)
    for (int row = 1; row <= 3; ++row) {
      int64_t left, top;
      QvLabelPosition(labelBack, column, row, &left, &top);
      const auto px = [dpi](double points) { return int(points * dpi / 72); };
      const Rect& r = qvtest::kSheetCodes[0].rect;
      const qvtest::Bitmap cell = qvtest::Crop(page.bitmap, px(left / 10.0 + r.left - 4), px(top / 10.0 + r.top - 4),
                                               px(r.right - r.left + 8), px(r.bottom - r.top + 8));
      printed += qvtest::DecodeBitmap(cell, "EAN-13").text == "5901234123457";
    }
  EXPECT_EQ(printed, 4);
  QvDisposePrintRecord();
}

// A print script refused before its print window opens changes nothing,
// whatever refuses it: a key of its own (a count of 0 or below, before or
// after the other keys; a colour that is none) or the print window that
// cannot open (a thermal printer chosen, first or last; no label; a sheet
// beyond the bound). Every setting it names is then as it was: the count,
// the thermal switches, the print-screen option, the printer, the data and
// the bar width reduction, with the settings window's fields. Once its
// window opened the call has succeeded and the window shows its settings:
// they stay whatever becomes of the print started there, made, stopped by
// the person (the print window's or the print dialog's Cancel) or refused
// (a label that cannot be made whole, a sheet larger than the paper, a
// serial code printed to its end, an import file that is not there, a file
// that cannot be written, pages chosen that hold no label), so that the
// person's next try prints with them. Neither what the window did on its
// own (the selection it let go) nor what was changed meanwhile is the
// script's.
TEST_F(EventHandlersTest, APrintScriptChangesNothingWhenRefusedBeforeItsWindowOpensAndKeepsItsSettingsAfter) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const qvtest::EnvironmentGuard env({"XDG_CONFIG_HOME"});
  setenv("XDG_CONFIG_HOME", qvtest::ScratchDir("print-script-refused-config").c_str(), 1);
  BuildDocStruct();
  const std::string dir = qvtest::ScratchDir("print-script-refused");
  const std::string good = qvtest::SheetFixturePath();
  const std::string unmade = dir + "/unmade.lbl";
  std::filesystem::copy_file(good, unmade, std::filesystem::copy_options::overwrite_existing);
  qvtest::ChangeLabelItem(unmade, 0, [](LabelItem* item) {
    std::snprintf(item->chMainCode, sizeof item->chMainCode, "59012341234X");
  });
  LabelLayout sheet;
  const std::string usedUp = qvtest::WriteSerialSheet(qvtest::ScratchDir("print-script-used-up"), &sheet, true);
  const std::string merge = qvtest::WriteMergeSheet(dir, &sheet);  // its records.csv is not there
  std::filesystem::remove(dir + "/records.csv");

  struct Setting {
    const char* name;
    std::function<std::string()> value;
    std::string before, lasting;  // before the script; after one whose print was made
  };
  const auto number = [](const int& v) { return [&v] { return std::to_string(v); }; };
  const std::vector<Setting> settings = {
      {"nLabels", number(nLabels), "5", "4"},
      {"continuous", number(continuous), "1", "0"},
      {"stripper", number(stripper), "1", "0"},
      {"cutter", number(cutter), "0", "2"},
      {"printScreen", number(printScreen), "0", "1"},
      {"thermalPrint", number(thermalPrint), "1", "0"},
      {"thermalIte", number(thermalIte), "3", "3"},
      {"chMainCode2", [] { return std::string(chMainCode2); }, "KEPT", "OTHER"},
      {"BWidthRed", number(BWidthRed), "0", "20"},
      {"Siz", [] { return std::to_string(int(Siz)); }, "100", "80"},
      {"the code field", [] { return std::string(QvMainFieldText(kFieldCode)); }, "KEPT", "OTHER"},
      {"the bar width reduction field", [] { return std::string(QvMainFieldText(kFieldBWR)); }, "0", "20"},
      {"the size field", [] { return std::string(QvMainFieldText(kFieldSize)); }, "100.00", "80.00"},
  };
  const auto start = [] {
    nLabels = 5, continuous = 1, stripper = 1, cutter = 0, printScreen = 0, thermalPrint = 1, thermalIte = 3;
    qvtest::SetCodeText("KEPT");
    BWidthRed = 0;
    Siz = 100;
    QvSetMainFieldText(kFieldCode, "KEPT");
    QvSetMainFieldText(kFieldBWR, "0");
    QvSetMainFieldText(kFieldSize, "100.00");
  };
  const std::string keys =
      "continuous:\"OFF\", stripper:\"OFF\", cutter:\"2\", showprint:\"1\", data:\"OTHER\", bwr:\"20\", size:\"80\"";
  const std::string all = "{number:\"4\", printer:\"General\", " + keys + "}";
  enum Road { kRefusedAtOnce, kRefusedAtPrint, kPrinted, kWindowCancelled, kDialogCancelled };
  struct Row {
    const char* what;
    std::string label;                  // opened first; empty: none
    std::function<void()> change;       // to the open sheet
    std::string script;
    Road road;
    int message;
    std::string pdf = "";               // where the print goes; empty: a file of the scratch folder
    QvPrintDialogRunner dialog = nullptr;  // the person at the print dialog; none: it answers by itself
  };
  static std::string sPdf;
  sPdf = dir + "/printed.pdf";
  const QvPrintDialogRunner cancel = [](QvPrintDialog* d) { d->Cancel(); };
  const QvPrintDialogRunner secondPage = [](QvPrintDialog* d) {
    d->SetPageRange(2, 2);
    d->Confirm(sPdf);
  };
  const std::string serial = qvtest::WriteSerialSheet(dir, &sheet);  // three values
  const std::vector<Row> rows = {
      {"a count of 0 first", good, nullptr, "{number:\"0\", printer:\"General\", " + keys + "}", kRefusedAtOnce, 172},
      {"a count of 0 last", good, nullptr, "{printer:\"General\", " + keys + ", number:\"0\"}", kRefusedAtOnce, 172},
      {"a count below 1", good, nullptr, "{printer:\"General\", " + keys + ", number:\"-5\"}", kRefusedAtOnce, 172},
      {"a colour that is none", good, nullptr, "{number:\"4\", printer:\"General\", " + keys + ", colour:\"1 y z w\"}",
       kRefusedAtOnce, kMsgScriptNoColour},
      {"a thermal printer first", good, nullptr, "{printer:\"EZ4\", number:\"4\", " + keys + "}", kRefusedAtOnce,
       kMsgThermalChosen},
      {"a thermal printer last", good, nullptr, "{number:\"4\", " + keys + ", printer:\"TECB570\"}", kRefusedAtOnce,
       kMsgThermalChosen},
      {"no label", "", [] { labelBack = LabelLayout{}; }, all, kRefusedAtOnce, kMsgPrintNeedsLabel},
      {"a sheet beyond the bound", good, [] { labelBack.labelWidth = 10; }, all, kRefusedAtOnce, kMsgSheetUnbounded},
      {"a label that cannot be made whole", unmade, nullptr, all, kRefusedAtPrint, 199},
      {"a sheet larger than the paper", good, [] { labelBack.sheetWidth = labelBack.sheetHeight = 20000; }, all,
       kRefusedAtPrint, 196},
      {"a serial code printed to its end", usedUp, nullptr, all, kRefusedAtPrint, 203},
      {"an import file that is not there", merge, nullptr, all, kRefusedAtPrint, 197},
      {"a file that cannot be written", good, nullptr, all, kRefusedAtPrint, 194, "/proc/quorvel/no.pdf"},
      {"pages chosen that hold no label", serial, nullptr, "{number:\"8\", printer:\"General\", " + keys + "}",
       kRefusedAtPrint, 205, "", secondPage},
      {"the print made", good, nullptr, all, kPrinted, 0},
      {"the print window cancelled", good, nullptr, all, kWindowCancelled, 0},
      {"the print dialog cancelled", good, nullptr, all, kDialogCancelled, 0, "", cancel},
  };
  std::function<void()> meanwhile;  // done while the print window is open
  const auto run = [&](const Row& row) {
    QvClosePrintWin();
    killLabelItems();
    if (!row.label.empty()) {
      ASSERT_EQ(send(withText(kCoreEventClass, kAEOpenDocuments, {row.label})), noErr);
    }
    if (row.change) row.change();
    selectAllItems(1);  // the print window lets the selection go, as File > Print does
    std::filesystem::remove(sPdf);
    qvtest::CaptureMessages();
    const OSErr result = send(withText(kCoreEventClass, kAEPrintDocuments, {row.script}));
    if (row.road == kRefusedAtOnce) {
      EXPECT_EQ(result, errAEEventFailed);
      EXPECT_FALSE(PrintWin);
    } else {
      EXPECT_EQ(result, noErr);
      ASSERT_TRUE(PrintWin);
      QvNextPrintTarget() = QvPrintTarget{};
      QvNextPrintTarget().pdfPath = row.pdf.empty() ? sPdf : row.pdf;
      QvSetPrintDialogRunner(row.dialog);
      if (meanwhile) meanwhile();
      ProcessCharsPrint(row.road == kWindowCancelled ? kEscapeChar : kReturnChar);
      QvSetPrintDialogRunner(nullptr);
      EXPECT_FALSE(PrintWin);
    }
    EXPECT_EQ(std::filesystem::exists(sPdf), row.road == kPrinted) << "the job's file";
    if (row.message == 0) {
      for (const qvtest::RaisedMessage& m : qvtest::Messages()) ADD_FAILURE() << m.number << ": " << m.text;
    } else {
      ASSERT_FALSE(qvtest::Messages().empty());
      EXPECT_EQ(qvtest::Messages()[0].number, row.message) << qvtest::Messages()[0].text;
    }
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    start();
    run(row);
    const bool kept = row.road != kRefusedAtOnce;
    // The count kept is the one the row's script asks for.
    const std::string count = qvtest::ScriptValue(row.script, "number");
    for (const Setting& s : settings)
      EXPECT_EQ(s.value(), !kept ? s.before : std::string(s.name) == "nLabels" ? count : s.lasting) << s.name;
    // What the window did on its own is not the script's: the selection it
    // let go stays let go.
    EXPECT_EQ(selected, row.road == kRefusedAtOnce ? 1 : 0) << "the selection";
  }
  const auto named = [&rows](const std::string& what) {
    for (const Row& row : rows)
      if (row.what == what) return row;
    return Row{};
  };
  {
    // After a print made, a refused one leaves what the first left.
    SCOPED_TRACE("a print made, then one refused");
    start();
    run(named("the print made"));
    run(named("a label that cannot be made whole"));
    for (const Setting& s : settings) EXPECT_EQ(s.value(), s.lasting) << s.name;
  }
  {
    // A print window cancelled ends its script: a File > Print after it,
    // refused, puts nothing of the script back.
    SCOPED_TRACE("the print window cancelled, then File > Print refused");
    start();
    run(named("the print window cancelled"));
    ASSERT_EQ(send(withText(kCoreEventClass, kAEOpenDocuments, {unmade})), noErr);
    DoFile(11);
    ASSERT_TRUE(PrintWin);
    QvNextPrintTarget() = QvPrintTarget{};
    QvNextPrintTarget().pdfPath = sPdf;
    qvtest::CaptureMessages();
    ProcessCharsPrint(kReturnChar);
    ASSERT_FALSE(qvtest::Messages().empty());
    EXPECT_EQ(qvtest::Messages()[0].number, 199);
    for (const Setting& s : settings)  // the count is the window's own (one page)
      EXPECT_EQ(s.value(), std::string(s.name) == "nLabels" ? "6" : s.lasting) << s.name;
  }
  {
    // What changed since the script (a bar width reduction typed while the
    // print window is open) stays, beside the script's settings.
    SCOPED_TRACE("a bar width reduction typed meanwhile, then the print refused");
    start();
    meanwhile = [] {
      BWidthRed = 30;
      QvSetMainFieldText(kFieldBWR, "30");
    };
    run(named("a label that cannot be made whole"));
    meanwhile = nullptr;
    for (const Setting& s : settings) {
      const bool typed = std::string(s.name) == "BWidthRed" || std::string(s.name) == "the bar width reduction field";
      EXPECT_EQ(s.value(), typed ? "30" : s.lasting) << s.name;
    }
  }
  killLabelItems();
  QvDisposePrintRecord();
}

// A print script that opens its print window restores nothing: the code
// type, size and height it set are the ones in use (GetData answers them,
// the settings window's fields show them) for the print and after it,
// whether the print is made or the window cancelled; an import it names is
// for a run of its own, as after any script.
TEST_F(EventHandlersTest, APrintScriptThatOpensItsWindowRestoresNothing) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const qvtest::EnvironmentGuard env({"XDG_CONFIG_HOME"});
  setenv("XDG_CONFIG_HOME", qvtest::ScratchDir("print-script-keeps-config").c_str(), 1);
  BuildDocStruct();
  const std::string pdf = qvtest::ScratchDir("print-script-keeps") + "/printed.pdf";
  for (const char key : {kReturnChar, kEscapeChar}) {
    SCOPED_TRACE(key == kReturnChar ? "printed" : "the window cancelled");
    ASSERT_EQ(send(withText(kCoreEventClass, kAEOpenDocuments, {qvtest::SheetFixturePath()})), noErr);
    code = kCodeEAN13, Siz = 100, Hei = 20, thermalPrint = 0, gBaseAdjust = 0;
    QvSetMainFieldText(kFieldSize, "100");
    QvSetMainFieldText(kFieldHeight, "20");
    qvtest::CaptureMessages();
    ASSERT_EQ(send(withText(kCoreEventClass, kAEPrintDocuments,
                            {"{type:\"Code 128\", size:\"80\", height:\"12\", options:\"Baseline 2\", "
                             "import:\"commas,records.csv,12,1,1,1,3\", number:\"2\"}"})),
              noErr)
        << qvtest::MessagesAsWritten();
    ASSERT_TRUE(PrintWin);
    QvNextPrintTarget() = QvPrintTarget{};
    QvNextPrintTarget().pdfPath = pdf;
    ProcessCharsPrint(key);
    EXPECT_FALSE(PrintWin);
    for (const qvtest::RaisedMessage& m : qvtest::Messages()) ADD_FAILURE() << m.number << ": " << m.text;
    EXPECT_EQ(code, kCodeCode128);
    std::string size;
    ASSERT_TRUE(QvGetDataValue("size", &size));
    EXPECT_EQ(std::stod(size), 80) << size;
    EXPECT_EQ(Hei, 12);
    EXPECT_EQ(gBaseAdjust, 2);
    // An import the script named is for a run of its own: the next import
    // of the window reads its panel again.
    EXPECT_EQ(externalImport.recordCount, 0);
    EXPECT_EQ(std::stod(QvMainFieldText(kFieldSize)), 80);
    EXPECT_EQ(std::stod(QvMainFieldText(kFieldHeight)), 12);
    killLabelItems();
  }
  gBaseAdjust = 0;
  QvDisposePrintRecord();
}

// A print script that chooses a thermal printer is refused, and says so:
// nothing is printed, no window opens, and the printer chosen before (the
// general one) stays, with every other key the script gave, so the next
// print script opens its window. A thermal printer chosen earlier is still
// told as File > Print tells it (message 12).
TEST_F(EventHandlersTest, APrintScriptChoosingAThermalPrinterIsRefusedAndThePrinterStays) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const qvtest::EnvironmentGuard env({"XDG_CONFIG_HOME"});
  setenv("XDG_CONFIG_HOME", qvtest::ScratchDir("thermal-refused-config").c_str(), 1);
  BuildDocStruct();
  const struct {
    const char* script;
    int thermalBefore;
    int message;
  } cases[] = {
      {"{printer:\"EZ4\"}", 0, kMsgScriptThermalRefused},
      {"{number:\"3\", printer:\"TECB570\", cutter:\"2\"}", 0, kMsgScriptThermalRefused},
      {"{printer:\"NoSuchPrinter\", continuous:\"OFF\"}", 0, kMsgScriptThermalRefused},
      {"{printer:\"EZ4\"}", 1, kMsgThermalChosen},
      {"{number:\"3\"}", 1, kMsgThermalChosen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    ASSERT_EQ(send(withText(kCoreEventClass, kAEOpenDocuments, {qvtest::SheetFixturePath()})), noErr);
    thermalPrint = c.thermalBefore, thermalIte = 0, nLabels = 5, cutter = 0, continuous = 1;
    qvtest::CaptureMessages();
    EXPECT_EQ(send(withText(kCoreEventClass, kAEPrintDocuments, {c.script})), errAEEventFailed);
    EXPECT_FALSE(PrintWin);
    ASSERT_EQ(qvtest::Messages().size(), 1u) << qvtest::MessagesAsWritten();
    EXPECT_EQ(qvtest::Messages()[0].number, c.message);
    EXPECT_EQ(thermalPrint, c.thermalBefore);
    EXPECT_EQ(thermalIte, 0);
    EXPECT_EQ((std::vector<int>{nLabels, cutter, continuous}), (std::vector<int>{5, 0, 1}));
    if (c.thermalBefore == 0) {
      // The message tells what happened, and what it says holds.
      EXPECT_NE(qvtest::Messages()[0].text.find("nothing was printed"), std::string::npos);
      EXPECT_EQ(send(withText(kCoreEventClass, kAEPrintDocuments, {"{number:\"2\"}"})), noErr);
      EXPECT_TRUE(PrintWin) << "the printer did not stay general";
      QvClosePrintWin();
    }
    killLabelItems();
  }
  thermalPrint = 0;
  QvDisposePrintRecord();
}

// With a thermal printer kept in the preferences, File > Print refuses with
// message 12 (in the open label's preview). The way back it names works: the script it gives, printed as
// a print script, chooses the general printer (the print window opens), and
// Preferences closed then keeps that choice for the next start.
TEST_F(EventHandlersTest, TheThermalPrinterMessageNamesAWayBackThatWorks) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const qvtest::EnvironmentGuard env({"XDG_CONFIG_HOME"});
  setenv("XDG_CONFIG_HOME", qvtest::ScratchDir("thermal-way-back-config").c_str(), 1);
  const std::string prefs = QvPreferencesFilePath();
  std::filesystem::create_directories(std::filesystem::path(prefs).parent_path());
  // hideIF, printScreen, printForever, thermalPrint 1, askForRepeat,
  // startLabels, gaplen, greyInterface, barco: big-endian.
  std::string bytes;
  for (int v : {0, 0, 0, 1, 0, 0, 0, 0, 0})
    for (int shift : {24, 16, 8, 0}) bytes += char((unsigned(v) >> shift) & 0xFF);
  ASSERT_TRUE(qvtest::WriteFile(prefs, bytes));
  GetPrefernces();
  ASSERT_EQ(thermalPrint, 1);
  BuildDocStruct();
  ASSERT_EQ(send(withText(kCoreEventClass, kAEOpenDocuments, {qvtest::SheetFixturePath()})), noErr);

  DoFile(11);  // File > Print: the label's preview shows the message
  EXPECT_FALSE(PrintWin);
  ASSERT_EQ(QvPreviewMessageNumber(), kMsgThermalChosen);
  const std::string said = gerrorstr;
  const size_t from = said.find('{'), to = said.find('}', from);
  ASSERT_NE(to, std::string::npos) << "message 12 names no script: " << said;
  const std::string way = said.substr(from, to - from + 1);

  qvtest::CaptureMessages();
  EXPECT_EQ(send(withText(kCoreEventClass, kAEPrintDocuments, {way})), noErr) << way;
  EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::Messages()[0].text;
  EXPECT_EQ(thermalPrint, 0) << way;
  EXPECT_TRUE(PrintWin) << "the print window did not open after " << way;
  QvClosePrintWin();

  QvPostKey(kReturnChar, 0x24, 0);  // Preferences, closed at once
  SetPreferences();
  thermalPrint = 1;
  GetPrefernces();
  EXPECT_EQ(thermalPrint, 0) << "the choice did not last";
  QvDisposePrintRecord();
}

}  // namespace
