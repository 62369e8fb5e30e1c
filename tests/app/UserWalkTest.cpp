// The label workflow as a user meets it on an X11 desktop: the real program
// on a private Xvfb, without a window manager and with one, driven only by
// xdotool's clicks and keys at the places the windows show.
//
// One walk: a serial run of ten codes into one chosen folder (each file
// decodes to its number); File > New Label, the Layout dialog with an A4
// sheet of 2 x 3 labels typed in, OK, a canvas of that label; a barcode and
// a text placed with the tool palette; the code field edited with End,
// Backspace and Ctrl-A while both items stay; Label Setup (Ctrl-L) and OK
// without an edit, twice, keep the sheet as typed; Save As (the
// label's path typed in the panel, which opens in the serial run's folder); Quit;
// a second start with the file shows the same items, and its Save As offers
// the document's own name, whose file it replaces once asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/AppRun.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/TestKit.h"
#include "common/UserWalk.h"
#include "common/Xvfb.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "state/Shared.h"
#include "support/FileDialogs.h"
#include "toolbox/Handles.h"

namespace {

namespace fs = std::filesystem;
using qvtest::AppOnDisplay;
using qvtest::WaitUntil;

using qvtest::User;
constexpr const char* kSettings = qvtest::kSettingsTitle;
constexpr double kStart = qvtest::kAppStart;
constexpr double kStep = qvtest::kAppStep;

constexpr int kNewLabel = qvtest::kFileNewLabel, kSaveAs = qvtest::kFileSaveAs;
// The label setup dialog, and what is typed into its fields in their order:
// sheet width and height, top and left margin, label width and height,
// across, down, the gaps across and down, the extra gutter's column and
// width.
constexpr const char* kLayout = qvtest::kLayoutTitle;

struct ItemSeen {
  int kind;
  Rect rect;
  std::string code, text;
  bool operator==(const ItemSeen& o) const {
    return kind == o.kind && std::memcmp(&rect, &o.rect, sizeof rect) == 0 && code == o.code && text == o.text;
  }
};

// The sheet and the items of a label file, as this program reads it back.
bool ReadLabel(const std::string& path, LabelLayout* sheet, std::vector<ItemSeen>* items) {
  const std::string bytes = qvtest::ReadFile(path);
  std::string why;
  if (!QvLoadLabelFileBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), &why)) {
    ADD_FAILURE() << path << ": " << why;
    return false;
  }
  *sheet = labelBack;
  items->clear();
  for (int n = 0; n <= labelBack.topItem; ++n) {
    const LabelItem* it = QvLabelItem(labelParts[n]);
    if (!it) continue;
    ItemSeen seen{it->iteTyp, it->itRect, std::string(it->chMainCode, strnlen(it->chMainCode, kItemTextSize)), ""};
    if (it->iteTyp == kItemText)
      if (Handle h = QvHandleOfRef(it->externalH)) seen.text.assign(*h, size_t(GetHandleSize(h)));
    seen.text.resize(strnlen(seen.text.c_str(), seen.text.size()));
    items->push_back(seen);
  }
  return true;
}

void Walk(const std::string& display, const std::string& mode) {
  const std::string work = qvtest::ScratchDir("user-walk-" + mode);
  const std::string home = qvtest::ScratchDir("user-walk-home-" + mode);
  const std::string serial = work + "/serial";
  fs::create_directories(serial);
  const std::string label = work + "/walk.lbl";
  const std::string shots = qvtest::OutDir() + "/user-walk-" + mode;

  AppOnDisplay app({}, display, home, work);
  ASSERT_TRUE(app.started());
  User user(display, app.pid(), mode == "bare");
  ASSERT_NE(user.Window(kSettings, kStart), 0u) << app.Errors();

  // A serial run of ten codes, EPS files (Ctrl-E), from the serial panel.
  ASSERT_TRUE(user.ClickSettings(50, 250));  // the serial panel's tab
  for (const auto& [y, text] : std::vector<std::pair<int, std::string>>{
           {36, "590123412300"}, {76, "590123412309"}, {97, "1"}}) {  // first, last, step
    ASSERT_TRUE(user.ClickSettings(85, y));
    ASSERT_TRUE(user.Type(text));
  }
  ASSERT_TRUE(user.ClickSettings(30, 160));  // the panel, beside its fields
  ASSERT_TRUE(user.Keys({"ctrl+e"}));
  ASSERT_TRUE(user.ClickSettings(60, 220));  // OK
  // The place is asked for once: the save panel, where the folder is chosen.
  ASSERT_NE(user.Window("Save"), 0u) << app.Errors();
  const QvFilePanelLayout at = QvFilePanelWindowLayout(QvPanelKind::kSave);
  ASSERT_TRUE(user.Click("Save", at.list.left + 30, at.list.top + at.rowHeight / 2, 2));  // into "serial/"
  ASSERT_TRUE(user.Keys({"Return"}));
  auto files = [&] { return qvtest::FolderFiles(serial); };
  const bool all = WaitUntil([&] { return files().size() >= 10; }, 3 * kStep);
  user.Screenshot(shots + "-serial.png");
  ASSERT_TRUE(all) << files().size() << " files; " << app.Errors();
  EXPECT_TRUE(user.Gone("Save")) << "the panel was asked again";
  ASSERT_TRUE(
      WaitUntil([&] { return user.Window("Save", 0) == 0 && qvtest::WrittenFiles(serial).size() == 10; }, kStep));
  std::set<std::string> decoded;
  const std::vector<std::string> names = files();
  std::vector<qvtest::GsPage> pages;
  for (const std::string& name : names) pages.push_back({serial + "/" + name, {}});
  const std::vector<qvtest::GsRender> rendered = qvtest::RenderEachWithGhostscript(pages, 300);
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    EXPECT_EQ(name.substr(name.size() - 4), ".EPS") << name;
    const qvtest::GsRender& page = rendered[i];
    ASSERT_TRUE(page.ok) << page.log;
    const qvtest::Decoded d = qvtest::DecodeBitmap(page.bitmap, "EAN-13");
    EXPECT_TRUE(d.ok) << name;
    // Each file is named after the code it holds.
    EXPECT_EQ(name, "EAN-UCC-13-" + d.text + ".EPS");
    decoded.insert(d.text.substr(0, 12));
  }
  std::set<std::string> expected;
  for (int n = 0; n < 10; ++n) expected.insert("59012341230" + std::to_string(n));
  EXPECT_EQ(decoded, expected);

  // File > New Label: the "Layout" dialog. An A4 sheet of 2 x 3 labels of
  // 90 x 80 mm typed into its fields in their order (Tab selects the next
  // field's whole text; Tab and Shift-Tab the first field's), in the unit
  // in force, millimetres; OK: the canvas of that label.
  ASSERT_TRUE(user.NewA4TwoByThreeLabel(shots + "-layout.png")) << app.Errors();
  const std::string canvas = "Untitled";
  ASSERT_NE(user.Window(canvas), 0u) << "no canvas after the Layout dialog's OK" << app.Errors();
  EXPECT_TRUE(user.Gone(kLayout));

  // The barcode tool and the text tool each place an item (label points
  // (40, 40) and (60, 180); the canvas shows the label from (32, 52)).
  ASSERT_NE(user.Window("Tools"), 0u);
  auto tool = [&](int column, int row) { return user.Click("Tools", 20 * column - 4, 20 * row + 16); };
  ASSERT_TRUE(tool(2, 2));
  ASSERT_TRUE(user.Click(canvas, 72, 92));
  ASSERT_TRUE(tool(2, 1));
  ASSERT_TRUE(user.Click(canvas, 92, 232));
  ASSERT_TRUE(user.ClickSettings(60, 85));  // the text item's field
  // The text shows on the canvas as it is typed: ink inside the text
  // item's box that was not there before.
  auto textBox = [&](const std::string& shot) {
    int left = 0, top = 0;
    qvtest::Bitmap b;
    std::vector<int> box;
    if (!user.Screenshot(shot) || !user.ContentOrigin(canvas, false, &left, &top) || !qvtest::ReadPngGray(shot, &b))
      return box;
    for (int y = top + 228; y < top + 264; ++y)
      for (int x = left + 88; x < left + 196; ++x) box.push_back(b.at(x, y));
    return box;
  };
  const std::vector<int> empty = textBox(shots + "-canvas-empty-text.png");
  ASSERT_TRUE(user.Type("Hello"));
  user.Settle();
  const std::vector<int> typed = textBox(shots + "-canvas.png");
  ASSERT_EQ(typed.size(), empty.size());
  int inked = 0;
  for (size_t i = 0; i < typed.size(); ++i) inked += typed[i] < 96 && empty[i] >= 160;
  EXPECT_GT(inked, 20) << "the canvas does not show the text typed";

  // The barcode again; its code edited in the code field with End,
  // Backspace and Ctrl-A: the field changes, the items stay.
  ASSERT_TRUE(user.Click(canvas, 110, 120));
  ASSERT_TRUE(user.ClickSettings(68, 57));
  ASSERT_TRUE(user.Keys({"End", "BackSpace", "BackSpace"}));
  ASSERT_TRUE(user.Type("12"));
  ASSERT_TRUE(user.Keys({"ctrl+a", "BackSpace"}));
  ASSERT_TRUE(user.Type("590123412345"));
  ASSERT_TRUE(user.Keys({"Return"}));

  // Label Setup (Ctrl-L) shows the sheet again; OK without an edit keeps
  // it as it was, however often.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(user.Keys({"ctrl+l"}));
    ASSERT_NE(user.Window(kLayout), 0u) << app.Errors();
    ASSERT_TRUE(user.Keys({"Return"}));
    ASSERT_TRUE(user.Gone(kLayout));
  }

  // Save As, a name, Return. The save panel opens where the last one was
  // answered (the serial run's folder): the label's whole path is typed.
  ASSERT_TRUE(user.FileMenu(kSaveAs));
  ASSERT_NE(user.Window("Save"), 0u) << app.Errors();
  ASSERT_TRUE(user.Type(label));
  ASSERT_TRUE(user.Keys({"Return"}));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(label) && user.Window("Save", 0) == 0; }, kStep));
  ASSERT_TRUE(user.Keys({"ctrl+q"}));
  EXPECT_EQ(app.Wait(kStep), 0) << app.Errors();

  LabelLayout sheet;
  std::vector<ItemSeen> saved;
  ASSERT_TRUE(ReadLabel(label, &sheet, &saved));
  // The lengths typed, in 1/720 inch: 210 mm is 5952.76, stored 5952.
  EXPECT_EQ(sheet.sheetWidth, 5952);
  EXPECT_EQ(sheet.sheetHeight, 8418);
  EXPECT_EQ(sheet.topMargin, 425);
  EXPECT_EQ(sheet.leftMargin, 198);
  EXPECT_EQ(sheet.labelWidth, 2551);
  EXPECT_EQ(sheet.labelHeight, 2267);
  EXPECT_EQ(sheet.hGap, 141);
  EXPECT_EQ(sheet.vGap, 0);
  EXPECT_EQ(sheet.across, 2);
  EXPECT_EQ(sheet.down, 3);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].kind, kItemBarcode);
  EXPECT_EQ(saved[0].code.substr(0, 12), "590123412345");
  EXPECT_EQ(saved[1].kind, kItemText);
  EXPECT_NE(saved[1].text.find("Hello"), std::string::npos) << saved[1].text;

  // A second start with the file: the canvas shows it; Save As offers its
  // own name in its folder, so Return asks to replace that file, which
  // Return (the question's default) keeps and Replace writes again, and
  // what it writes holds the same items.
  const std::string first = work + "/walk-first.lbl";
  fs::copy_file(label, first);
  const auto written = fs::last_write_time(label);
  AppOnDisplay again({label}, display, home, work);
  User user2(display, again.pid(), mode == "bare");
  ASSERT_NE(user2.Window(label, kStart), 0u) << again.Errors();
  ASSERT_TRUE(user2.FileMenu(kSaveAs));
  ASSERT_NE(user2.Window("Save"), 0u) << again.Errors();
  ASSERT_TRUE(user2.Keys({"Return"}));
  ASSERT_TRUE(user2.AnswerReplaceQuestion(false)) << "no question before walk.lbl is replaced; " << again.Errors();
  ASSERT_NE(user2.Window("Save"), 0u) << "the save panel went with the question's no";
  EXPECT_EQ(fs::last_write_time(label), written);
  ASSERT_TRUE(user2.Keys({"Return"}));
  ASSERT_TRUE(user2.AnswerReplaceQuestion(true)) << again.Errors();
  ASSERT_TRUE(WaitUntil([&] { return fs::last_write_time(label) != written; }, kStep)) << "not saved as walk.lbl";
  ASSERT_TRUE(user2.Keys({"ctrl+q"}));
  EXPECT_EQ(again.Wait(kStep), 0) << again.Errors();
  std::vector<ItemSeen> reopened;
  ASSERT_TRUE(ReadLabel(label, &sheet, &reopened));
  ASSERT_EQ(reopened.size(), saved.size());
  for (size_t i = 0; i < saved.size(); ++i) EXPECT_TRUE(reopened[i] == saved[i]) << "item " << i;
}

TEST(UserWalk, NewLabelItemsSaveReopenAndASerialRunWithoutAWindowManager) {
  qvtest::Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  Walk(server.display(), "bare");
}

TEST(UserWalk, NewLabelItemsSaveReopenAndASerialRunUnderAWindowManager) {
  qvtest::Xvfb server("1280x1024x24");
  ASSERT_TRUE(server.ok()) << "cannot start Xvfb";
  qvtest::WindowManager manager(server.display());
  ASSERT_TRUE(manager.ok()) << "cannot start the window manager (openbox)";
  Walk(server.display(), "managed");
}

}  // namespace
