// A code is encoded again for every measure, drawing and file of it; what
// its encoder says (a Data Matrix made larger than the size asked for,
// message 110) is told once per code made, on every road and in every
// output kind, and once for each code of a run.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/EventHandlers.h"
#include "codes/Codes.h"
#include "common/Messages.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "label/LabelItems.h"
#include "state/Shared.h"
#include "toolbox/HighLevelEvents.h"

namespace {

// Six letters need a Data Matrix larger than the 10X10 the add-on names.
const std::string kTooLarge = "type:\"DataMatrix\", data:\"ABCDEF\", addon:\"10X10\"";

std::vector<qvtest::RaisedMessage> Said() { return qvtest::Messages(); }

// A label item made that same Data Matrix.
void TooLargeDataMatrix(LabelItem* item) {
  item->code = kCodeDataMatrix;
  item->variation1 = kVarDataMatrixStandard;
  std::snprintf(item->chMainCode, sizeof item->chMainCode, "ABCDEF");
  item->len1 = 6;
  std::snprintf(item->chAddCode, sizeof item->chAddCode, "10X10");
  item->len2 = 5;
}

}  // namespace

TEST(MessageOncePerCode, EveryOutputKindAndRoad) {
  const std::string dir = qvtest::ScratchDir("message-once-per-code");
  struct Road {
    std::string name;
    std::function<short(const std::string& file)> make;
  };
  std::vector<Road> roads;
  for (const char* saved : {"eps", "eps5", "epsPC", "ps", "pjl", "pdf", "pictfile", "textfile", "textfileascii"})
    roads.push_back({saved, [saved](const std::string& file) {
                       return qvtest::DoScript("{" + kTooLarge + ", saved:\"" + saved + "\", export:\"" + file + "\"}");
                     }});
  roads.push_back({"tiff", [](const std::string& file) {
                     tool = kOutTiff;
                     outToFile = kToFile;
                     return qvtest::DoScript("{" + kTooLarge + ", export:\"" + file + "\"}");
                   }});
  roads.push_back({"set data", [](const std::string& file) {
                     AppleEvent set = qvtest::TextEvent(kCoreEventClass, kAESetData,
                                                        "{" + kTooLarge + ", saved:\"eps\", export:\"" + file + "\"}");
                     AppleEvent reply;
                     return short(HandleAESet(&set, &reply, 0));
                   }});
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    qvtest::ResetForScripts();
    const std::string file = dir + "/" + road.name;
    ASSERT_EQ(road.make(file), noErr) << qvtest::MessagesAsWritten();
    ASSERT_TRUE(std::filesystem::exists(file));
    if (road.name == "tiff") {
      const std::string head = qvtest::ReadFile(file).substr(0, 4);
      EXPECT_TRUE(head == std::string("II*\0", 4) || head == std::string("MM\0*", 4)) << "not a TIFF";
    }
    ASSERT_EQ(Said().size(), 1u) << qvtest::MessagesAsWritten();
    EXPECT_EQ(Said()[0].number, 110);
    // The next code made tells it again.
    qvtest::CaptureMessages();
    ASSERT_EQ(road.make(file), noErr);
    EXPECT_EQ(Said().size(), 1u) << qvtest::MessagesAsWritten();
  }
}

// An import run makes a code of each record: each is told, once, with its
// record.
TEST(MessageOncePerCode, EachCodeOfARun) {
  const std::string dir = qvtest::ScratchDir("message-once-per-code-run");
  const std::string records = dir + "/records.csv";
  std::ofstream(records) << "ABCDEF\nGHIJKL\n";
  qvtest::ResetForScripts();
  ASSERT_EQ(qvtest::DoScript("{" + kTooLarge + ", import:\"commas," + records + ",6,1,1,0,2\", saveto:\"" + dir +
                             "/\", saved:\"eps\"}"),
            noErr)
      << qvtest::MessagesAsWritten();
  ASSERT_EQ(Said().size(), 2u) << qvtest::MessagesAsWritten();
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(Said()[size_t(r)].number, 110);
    EXPECT_EQ(Said()[size_t(r)].text.rfind("Record " + std::to_string(r + 1) + " of the import file", 0), 0u)
        << Said()[size_t(r)].text;
  }
}

// A label whose codes include such a Data Matrix: its sheet is written, the
// note told once (it only informs: the call succeeds).
TEST(MessageOncePerCode, ALabelWithTheNoteIsWritten) {
  const std::string dir = qvtest::ScratchDir("message-once-per-code-label");
  const std::string label = dir + "/dm.lbl";
  std::filesystem::copy_file(qvtest::SheetFixturePath(), label, std::filesystem::copy_options::overwrite_existing);
  qvtest::ChangeLabelItem(label, 0, TooLargeDataMatrix);
  qvtest::ResetForScripts();
  AppleEvent reply;
  ASSERT_EQ(QvDispatchAppleEvent(qvtest::TextEvent(kCoreEventClass, kAEOpenDocuments, label), &reply), noErr);
  qvtest::CaptureMessages();
  ASSERT_EQ(qvtest::DoScript("{saved:\"eps\", export:\"" + dir + "/sheet.eps\"}"), noErr)
      << qvtest::MessagesAsWritten();
  EXPECT_TRUE(std::filesystem::exists(dir + "/sheet.eps"));
  ASSERT_EQ(Said().size(), 1u) << qvtest::MessagesAsWritten();
  EXPECT_EQ(Said()[0].number, 110);

  // With a picture whose file is missing besides, the label is still
  // refused, and the missing file told.
  qvtest::ChangeLabelItem(label, 0, [](LabelItem* item) {
    item->iteTyp = kItemPicture;
    item->Hei = kPictLinkedFile;
    std::memset(item->chMainCode, 0, sizeof item->chMainCode);
    std::memset(item->chAddCode, 0, sizeof item->chAddCode);
    std::snprintf(item->chMainCode, sizeof item->chMainCode, "/nonexistent/picture.png");
  });
  qvtest::ChangeLabelItem(label, 1, TooLargeDataMatrix);
  qvtest::ResetForScripts();
  ASSERT_EQ(QvDispatchAppleEvent(qvtest::TextEvent(kCoreEventClass, kAEOpenDocuments, label), &reply), noErr);
  qvtest::CaptureMessages();
  EXPECT_NE(qvtest::DoScript("{saved:\"eps\", export:\"" + dir + "/missing.eps\"}"), noErr);
  EXPECT_FALSE(std::filesystem::exists(dir + "/missing.eps"));
  ASSERT_FALSE(Said().empty());
  EXPECT_EQ(Said()[0].number, 105) << qvtest::MessagesAsWritten();
}
