// A selection is no edit: a label opened, each of its items chosen in turn
// with a click (the last one too), then all of them (Ctrl-A), and the label
// quits without the save question. The settings are the selected item's,
// and stay so when the label is drawn again without a selection; storing
// them into the selection leaves a text its text.
#include <cstring>
#include <filesystem>
#include <string>

#include "app/StandardMenus.h"
#include "canvas/CanvasKit.h"
#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "label/LabelFile.h"
#include "render/Print.h"
#include "ui/MenuCommands.h"

namespace {

// An item's data: its text before the first VT, as long as its length.
std::string ItemData(const LabelItem& it) {
  const std::string text(it.chMainCode, strnlen(it.chMainCode, sizeof it.chMainCode));
  return text.substr(0, std::min<size_t>(text.find('\v'), size_t(std::max(it.len1, 0))));
}

// The code of the first label of a PDF of the label's sheet (Ghostscript,
// zxing-cpp).
std::string PdfCode(const std::string& pdf) {
  constexpr int kDpi = 300;
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(pdf, kDpi);
  EXPECT_TRUE(page.ok) << page.log;
  if (!page.ok) return "";
  auto px = [](int tenths) { return tenths * kDpi / 720; };
  return qvtest::DecodeBitmap(qvtest::Crop(page.bitmap, px(labelBack.leftMargin), px(labelBack.topMargin),
                                           px(labelBack.labelWidth), px(labelBack.labelHeight)),
                              "Code128")
      .text;
}

TEST_F(CanvasTest, SelectingItemsIsNoEditAndQuittingAsksNothing) {
  OpenOldVersionLabel();
  ASSERT_EQ(labelBack.topItem, 1);  // a code, and a text below it
  ASSERT_TRUE(disp2);
  const struct {
    const char* what;
    Point at;  // in the label, points
    int item;
  } clicks[] = {{"the code", At(50, 20), 0}, {"the text, the last item", At(20, 78), 1}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.what);
    Click(c.at);
    EXPECT_EQ(Item(c.item).selected, 1);
    EXPECT_FALSE(QvLabelEdited());
  }
  Key('a', cmdKey);
  EXPECT_EQ(Item(0).selected, 1);
  EXPECT_EQ(Item(1).selected, 1);
  EXPECT_FALSE(QvLabelEdited());
  // A key posted before Quit is left in the queue unless a question takes it.
  QvPostKey('z', 0x06, 0);
  gRunning = 0;
  DoFile(14);
  EXPECT_EQ(gRunning, -1);
  EventRecord left;
  EXPECT_TRUE(GetNextEvent(keyDownMask, &left) && (left.message & charCodeMask) == 'z') << "the save question was asked";
}

// A code, then a text after it (drawn last, with its own font and size);
// the code chosen with a click, then nothing: the label drawn again leaves
// the code's settings, not the text's, for the window, the defaults and the
// next code.
TEST_F(CanvasTest, TheLabelDrawnAgainLeavesTheSettingsOfTheLastSelection) {
  Tool(2, 2);
  Drag(At(10, 10), At(30, 30));
  Tool(2, 1);
  Drag(At(40, 110), At(43, 113));
  ASSERT_EQ(labelBack.topItem, 1);
  ASSERT_EQ(Item(1).iteTyp, kItemText);
  Click(At(20, 20));
  ASSERT_EQ(Item(0).selected, 1);
  const int textSize = customTeSize, kind = iteTyp;
  Str255 font;
  std::memcpy(font, fontBelow, sizeof font);
  ASSERT_NE(Item(1).customTeSize, textSize) << "the text's own size";
  Click(At(200, 140));  // nothing selected: the label is drawn again
  ASSERT_EQ(Item(0).selected, 0);
  EXPECT_EQ(customTeSize, textSize);
  EXPECT_EQ(std::memcmp(fontBelow, font, size_t(font[0]) + 1), 0) << std::string(reinterpret_cast<char*>(fontBelow + 1), fontBelow[0]);
  EXPECT_EQ(iteTyp, kind);
}

// A text selected with a code (the code chosen last, so the settings are
// the code's) keeps its text when a code type is chosen for the selection:
// the settings hold no text of it to store.
TEST_F(CanvasTest, ATextSelectedWithACodeKeepsItsTextWhenACodeTypeIsChosen) {
  Tool(2, 2);
  Drag(At(10, 10), At(30, 30));
  Tool(2, 1);
  Drag(At(40, 110), At(43, 113));
  ClickField(TETe1[0]);
  Type("Hello");
  ASSERT_EQ(labelBack.topItem, 1);
  const Handle text = QvHandleOfRef(Item(1).externalH);
  ASSERT_NE(text, nullptr);
  const std::string typed = *text;
  ASSERT_NE(typed.find("Hello"), std::string::npos);
  Click(At(200, 140));
  Click(At(45, 115));
  Click(At(20, 20), shiftKey);
  ASSERT_EQ(Item(0).selected + Item(1).selected, 2);
  doMenu(2, 238);  // EAN-8
  Pump();
  EXPECT_EQ(Item(0).code, kCodeEAN8);
  ASSERT_EQ(QvHandleOfRef(Item(1).externalH), text);
  EXPECT_EQ(*text, typed);
}

// A code type chosen for a selected code empties the code field (the item
// still shows its code); Return in another field of the code panel, or OK,
// then stores the settings into the item with the field empty. The item
// keeps its data, at its length: on the canvas, in the label saved, in the
// print, and in the PDF a script writes of the label saved.
TEST_F(CanvasTest, AnEmptyCodeFieldNeverEmptiesTheSelectedCode) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();  // the print's queues are the test's own
  ASSERT_TRUE(cups.ok) << cups.error;
  Tool(2, 2);
  Drag(At(10, 10), At(30, 30));
  ASSERT_EQ(labelBack.topItem, 0);
  const struct {
    const char* what;
    TEHandle* field;  // null: the OK button
    const char* typed;
  } cases[] = {
      {"Return in the Size field", &TESize, "150"},
      {"Return in the Height field", &TEHeight, "20"},
      {"Return in the bar width reduction field", &TEBWR, "0"},
      {"the OK button", nullptr, ""},
      {"Return in the Size field again", &TESize, "50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    doMenu(1, 238);  // EAN-13
    Pump();
    ClickField(TEH);
    Type("590123412345");
    Key('\r');
    ASSERT_EQ(Item(0).code, kCodeEAN13);
    ASSERT_EQ(ItemData(Item(0)), "590123412345");
    doMenu(2, 239);  // Code 128
    Pump();
    ASSERT_EQ(Text(TEH), "");
    if (c.field) {
      ClickField(*c.field);
      Type(c.typed);
      Key('\r');
    } else {
      PressOK();
    }
    EXPECT_EQ(Item(0).code, kCodeCode128);
    EXPECT_EQ(ItemData(Item(0)), "590123412345");
  }
  EXPECT_EQ(Item(0).Siz, 5000);  // 50 %, in hundredths

  // Saved: the label file holds the code (one label to the sheet, which
  // the queue's paper holds).
  labelBack.across = labelBack.down = 1;
  const std::string folder = qvtest::ScratchDir("canvas-empty-field");
  const std::string label = folder + "/kept.lbl";
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  ASSERT_TRUE(qvtest::WriteFile(label, std::string(bytes.begin(), bytes.end())));
  // Printed, one label: the job's own PDF as the queue received it.
  const int jobs = qvtest::CupsJobsReceived();
  QvNextPrintTarget() = QvPrintTarget{};
  QvSetPrintDialogRunner([](QvPrintDialog* dialog) { dialog->Confirm(); });
  nLabels = nPages = 1;
  startX = startY = 1;
  qvtest::CaptureMessages();
  EXPECT_EQ(PrintLabels(kPrintToPrinter), noErr);
  EXPECT_EQ(qvtest::MessagesAsWritten(), "");
  QvSetPrintDialogRunner(nullptr);
  QvDisposePrintRecord();
  ASSERT_EQ(qvtest::CupsJobsReceived(), jobs + 1);
  const std::string printed = folder + "/printed.pdf";
  ASSERT_TRUE(qvtest::WriteFile(printed, qvtest::LastJobDocument()));
  EXPECT_EQ(PdfCode(printed), "590123412345");
  // The label saved, written by a script of a second start.
  const std::string written = folder + "/written.pdf";
  const qvtest::AppRun run =
      qvtest::RunApp({label, "--script", "{saved:\"pdf\", export:\"" + written + "\"}", "--quit"}, "", folder);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(PdfCode(written), "590123412345");
}

}  // namespace
