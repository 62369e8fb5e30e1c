// A bar height that the settings would keep as nothing (the defaults file
// keeps whole millimetres and hundredths, truncated: 0.004 becomes 0) is
// refused on every road it may enter by, as a height of 0 is: the settings
// comment of an opened EPS (the open-documents event and File > Open), the
// scripts (do script, set data, create element), a custom code type's file
// and the defaults file itself. A refused height changes nothing: the next
// code is made at the height in use, and the defaults file keeps it, also
// in the next run of the program.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Defaults.h"
#include "app/EventHandlers.h"
#include "app/ScriptStrings.h"
#include "codes/Codes.h"
#include "common/AppRun.h"
#include "common/Messages.h"
#include "common/Readme.h"
#include "common/TestKit.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "state/Shared.h"
#include "support/FileDialogs.h"
#include "toolbox/HighLevelEvents.h"

namespace {

OSErr Send(const AppleEvent& e) {
  AppleEvent reply;
  return QvDispatchAppleEvent(e, &reply);
}

// The settings comment of an EAN-13 as the writer writes it, at a height.
std::string EpsAtHeight(const std::string& height) {
  return "%!PS-Adobe-3.0 EPSF-3.0\r%%Creator: QUOrvel X.0 ZEF\r%%Title: 590123412345\r"
         "%%Options: {type:\"EAN 13\",size:\"100.000000\",height:\"" +
         height + "\",bwr:\"0\",data:\"590123412345\",colour:\"0 0 0 100\",spotname:\"\"}\r%%EndComments\r";
}

// The height an EPS's settings comment records.
std::string HeightOf(const std::string& eps) { return qvtest::ScriptValue(qvtest::ReadFile(eps), "height"); }

// Field n (1 to 65) of a settings file.
std::string Field(const std::string& file, int n) {
  const std::string text = qvtest::ReadFile(file);
  size_t at = 0;
  for (int k = 1; k < n && at != std::string::npos; ++k) {
    at = text.find("<end>\n", at);
    if (at != std::string::npos) at += 6;
  }
  if (at == std::string::npos) return "(no field)";
  return text.substr(at, text.find("<end>\n", at) - at);
}

// The file panels answer with this file, as a person chooses it.
std::string gChosen;
void AnswerPanelsWith(const std::string& path) {
  gChosen = path;
  QvSetFilePanelHooks(
      [](QvFilePanel* panel) {
        panel->SetName(gChosen);
        panel->Confirm();
      },
      [] { return false; });
}

class BarHeightRoads : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qvtest::ScratchDir(std::string("bar-height-") +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override {
    QvSetFilePanelHooks(nullptr, nullptr);
    killLabelItems();
    QvResetAppleEvents();
  }
  std::string dir_;
};

}  // namespace

// Each road with each height that is kept as nothing: refused with message
// 79, and the height in use (20 mm, from an opened EPS) stays for the next
// code and in the defaults file; a height of 0.01 mm, the least one kept,
// is taken by each road.
TEST_F(BarHeightRoads, AHeightKeptAsNothingIsRefusedOnEveryRoadAndChangesNothing) {
  struct Road {
    const char* name;
    // Gives the height (the script's text); the event's result.
    std::function<OSErr(const std::string& dir, const std::string& height)> give;
  };
  const Road roads[] = {
      {"OpenDocuments event",
       [](const std::string& dir, const std::string& height) {
         const std::string path = dir + "/opened.eps";
         EXPECT_TRUE(qvtest::WriteFile(path, EpsAtHeight(height)));
         return Send(qvtest::TextEvent(kCoreEventClass, kAEOpenDocuments, path));
       }},
      {"File > Open",
       [](const std::string& dir, const std::string& height) {
         AnswerPanelsWith(dir + "/chosen.eps");
         EXPECT_TRUE(qvtest::WriteFile(gChosen, EpsAtHeight(height)));
         const QvFailureWatch watch;
         loadObjects(1);
         return watch.failed() ? OSErr(errAEEventFailed) : OSErr(noErr);
       }},
      {"do script",
       [](const std::string& dir, const std::string& height) {
         return qvtest::DoScript("{type:\"EAN 13\", data:\"590123412345\", height:\"" + height +
                                 "\", saved:\"eps\", export:\"" + dir + "/script.eps\"}");
       }},
      {"set data",
       [](const std::string&, const std::string& height) {
         return Send(qvtest::TextEvent(kCoreEventClass, kAESetData, "{height:\"" + height + "\"}"));
       }},
      {"create element",
       [](const std::string& dir, const std::string& height) {
         AppleEvent make;
         make.eventClass = kAECoreSuite;
         make.eventID = kAECreateElement;
         make.parameters = {{keyAEObjectClass, "bArc"}};
         make.hasProperties = true;
         make.properties = {{FOUR_CHAR_CODE("pnam"), "590123412345"},
                            {FOUR_CHAR_CODE("bHEI"), height},
                            {FOUR_CHAR_CODE("bSav"), "eps"},
                            {FOUR_CHAR_CODE("bTat"), dir},
                            {FOUR_CHAR_CODE("PBTK"), "EAN 13"}};
         return Send(make);
       }},
  };
  // Below a hundredth, either way (a negative height is an overall height
  // of that size), and 0 as it always was.
  const char* const refused[] = {"0.004", "0.0099", "-0.004", "0", "0.000000"};
  int n = 0;
  for (const Road& road : roads)
    for (const char* height : refused) {
      SCOPED_TRACE(std::string(road.name) + ", height " + height);
      const std::string dir = dir_ + "/" + std::to_string(n++);
      std::filesystem::create_directories(dir);
      qvtest::ResetForScripts();
      // The height in use: the one an opened EPS restored.
      ASSERT_TRUE(qvtest::WriteFile(dir + "/before.eps", EpsAtHeight("20.000000")));
      ASSERT_EQ(Send(qvtest::TextEvent(kCoreEventClass, kAEOpenDocuments, dir + "/before.eps")), noErr);
      ASSERT_EQ(Hei, 20);
      qvtest::CaptureMessages();

      EXPECT_NE(road.give(dir, height), noErr);
      std::vector<int> said;
      for (const qvtest::RaisedMessage& m : qvtest::Messages()) said.push_back(m.number);
      EXPECT_EQ(said, std::vector<int>{kMsgScriptBadNumber});
      EXPECT_EQ(Hei, 20);
      EXPECT_EQ(cuHei, 20);
      EXPECT_EQ(lMode & 4, 0);  // no overall height either
      EXPECT_FALSE(std::filesystem::exists(dir + "/script.eps"));

      // The next code is made at the height in use; the defaults file
      // written at quit keeps it, and the next run reads it.
      qvtest::CaptureMessages();
      ASSERT_EQ(qvtest::DoScript("{data:\"590123412345\", saved:\"eps\", export:\"" + dir + "/next.eps\"}"), noErr);
      EXPECT_EQ(HeightOf(dir + "/next.eps"), "20.000000");
      const std::string defaults = dir + "/quorvel6e.def";
      ASSERT_EQ(SetAsDefault(defaults.c_str(), "Default", 0), 1);
      EXPECT_EQ(Field(defaults, 16), "20");
      EXPECT_EQ(Field(defaults, 48), "0");
      Hei = 26;
      ASSERT_EQ(GetTheDefault(defaults.c_str(), nullptr, 0), kDefaultsRead);
      EXPECT_EQ(Hei, 20);
      EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::MessagesAsWritten();
    }

  // The least height kept, and a whole millimetre (no hundredths), are
  // taken on every road.
  for (const Road& road : roads)
    for (const double height : {0.01, 1.0}) {
      const std::string text = height < 1 ? "0.01" : "1";
      SCOPED_TRACE(std::string(road.name) + ", height " + text);
      const std::string dir = dir_ + "/" + std::to_string(n++);
      std::filesystem::create_directories(dir);
      qvtest::ResetForScripts();
      EXPECT_EQ(road.give(dir, text), noErr) << qvtest::MessagesAsWritten();
      EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::MessagesAsWritten();
      // An opened EPS's height lasts (a script's is put back after its code).
      if (std::string(road.name).find("Open") != std::string::npos) {
        EXPECT_DOUBLE_EQ(Hei, height);
      }
    }
}

// A settings file that holds no bar height (0 whole millimetres and 0
// hundredths, as a run before the refusal wrote 0.004): a custom code type
// of that file is refused as damaged and changes nothing, as any field out
// of its range does; the writer never writes one (message 85, the file
// there is kept).
TEST_F(BarHeightRoads, SettingsFilesWithoutAHeightAreNeitherReadNorWritten) {
  qvtest::ResetForScripts();
  parseCodeType("Code 128");
  Hei = 0.004;
  const std::string custom = dir_ + "/Flat";
  ASSERT_EQ(SetAsDefault(custom.c_str(), "Flat", 0), 0);
  EXPECT_FALSE(std::filesystem::exists(custom));
  ASSERT_EQ(qvtest::Messages().size(), 1u);
  EXPECT_EQ(qvtest::Messages()[0].number, kMsgDefaultsNotSaved);

  // A file as an older run wrote it: the height's two fields 0.
  Hei = 20;
  ASSERT_EQ(SetAsDefault(custom.c_str(), "Flat", 0), 1);
  std::string text = qvtest::ReadFile(custom);
  auto setField = [&text](int n, const char* value) {
    size_t at = 0;
    for (int k = 1; k < n; ++k) at = text.find("<end>\n", at) + 6;
    text.replace(at, text.find("<end>\n", at) - at, value);
  };
  setField(16, "0");
  setField(48, "0");
  ASSERT_TRUE(qvtest::WriteFile(custom, text));
  for (int asCustom = 0; asCustom <= 1; ++asCustom) {
    SCOPED_TRACE(asCustom ? "a custom code type" : "the defaults file");
    qvtest::ResetForScripts();
    parseCodeType("EAN 13");
    Hei = 15;
    char name[256] = "unchanged";
    EXPECT_EQ(GetTheDefault(custom.c_str(), name, asCustom), kDefaultsDamaged);
    ASSERT_EQ(qvtest::Messages().size(), 1u);
    EXPECT_EQ(qvtest::Messages()[0].number, kMsgDefaultsDamaged);
    EXPECT_STREQ(name, "unchanged");
    EXPECT_EQ(code, kCodeEAN13);
    EXPECT_EQ(Hei, 15);
  }
  // Negative heights are kept as 0 too.
  qvtest::CaptureMessages();
  Hei = -3;
  EXPECT_EQ(SetAsDefault(custom.c_str(), "Flat", 0), 0);
  EXPECT_EQ(qvtest::ReadFile(custom), text);
}

// The program itself, run after run with a home of its own: an EPS opened
// at launch whose comment says 0.004, then a script that says it, fail with
// message 79; the run after them makes its code at the height an EPS
// opened before them left, which the defaults file kept. A defaults file
// without a height (as a run before the refusal left it) is refused at
// start with message 84, and the run makes its code at the code type's own
// height, not without bars.
TEST_F(BarHeightRoads, ARefusedHeightChangesNothingAcrossARestart) {
  const std::string home = dir_ + "/home";
  std::filesystem::create_directories(home);
  ASSERT_TRUE(qvtest::WriteFile(dir_ + "/twenty.eps", EpsAtHeight("20.000000")));
  ASSERT_TRUE(qvtest::WriteFile(dir_ + "/flat.eps", EpsAtHeight("0.004")));
  const std::string defaults = home + "/.config/quorvel/quorvel6e.def";

  qvtest::AppRun r = qvtest::RunApp({dir_ + "/twenty.eps", "--quit"}, home);
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_EQ(Field(defaults, 16), "20");

  r = qvtest::RunApp({dir_ + "/flat.eps", "--quit"}, home);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("message 79"), std::string::npos) << r.errors;
  r = qvtest::RunApp({"--script", "{type:\"EAN 13\", data:\"590123412345\", height:\"0.004\", saved:\"eps\", "
                                  "export:\"" + dir_ + "/flat-script.eps\"}", "--quit"},
                     home);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("message 79"), std::string::npos) << r.errors;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/flat-script.eps"));
  EXPECT_EQ(Field(defaults, 16), "20");
  EXPECT_EQ(Field(defaults, 48), "0");

  r = qvtest::RunApp({"--script", "{data:\"590123412345\", saved:\"eps\", export:\"" + dir_ + "/after.eps\"}",
                      "--quit"},
                     home);
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(HeightOf(dir_ + "/after.eps"), "20.000000");

  // A defaults file that holds no height.
  std::string text = qvtest::ReadFile(defaults);
  size_t at = 0;
  for (int k = 1; k < 16; ++k) at = text.find("<end>\n", at) + 6;
  text.replace(at, text.find("<end>\n", at) - at, "0");
  ASSERT_TRUE(qvtest::WriteFile(defaults, text));
  ASSERT_EQ(Field(defaults, 48), "0");
  r = qvtest::RunApp({"--script", "{data:\"590123412345\", saved:\"eps\", export:\"" + dir_ + "/reset.eps\"}",
                      "--quit"},
                     home);
  EXPECT_NE(r.errors.find("message 84"), std::string::npos) << r.errors;
  EXPECT_EQ(HeightOf(dir_ + "/reset.eps"), "26.260000");
  // The run wrote the defaults file again, with that height.
  EXPECT_EQ(Field(defaults, 16), "26");
  EXPECT_EQ(Field(defaults, 48), "26");
}
