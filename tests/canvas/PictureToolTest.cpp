// The picture cell of the tool palette and the picture chooser behind it,
// driven by posted mouse events with the open panel answered by the test:
// the chosen file's path and natural size go into a new picture item at the
// press point, and the canvas shows the picture there.
#include "canvas/CanvasKit.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/Messages.h"
#include "label/ImportData.h"
#include "label/LabelFile.h"
#include "support/FileDialogs.h"
#include "ui/MenuCommands.h"
#include "ui/Picture.h"

namespace {

const std::string kPictures = std::string(QV_FIXTURES) + "/pictures";

// What the open panel is answered with: the folder and the name chosen
// there (none: Cancel), and a file removed after it was chosen.
std::string gFolder;
std::string gPick;
std::string gRemoveAfterChoice;
std::vector<std::string> gListed;  // the files the last panel listed
int gPanels = 0;

void AnswerPanel(QvFilePanel* panel) {
  ++gPanels;
  panel->GoTo(gFolder);
  gListed.clear();
  for (const QvPanelEntry& e : panel->entries())
    if (!e.folder) gListed.push_back(e.name);
  if (gPick.empty() || !panel->SelectName(gPick)) {
    panel->Cancel();
    return;
  }
  if (!gRemoveAfterChoice.empty()) std::filesystem::remove(gRemoveAfterChoice);
  panel->Confirm();
}

std::vector<int> MessageNumbers() {
  std::vector<int> n;
  for (const auto& m : qvtest::Messages()) n.push_back(m.number);
  return n;
}

}  // namespace

class PictureTool : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    qvtest::CaptureMessages();
    gFolder = kPictures;
    gPick.clear();
    gRemoveAfterChoice.clear();
    gListed.clear();
    gPanels = 0;
    QvSetFilePanelHooks(AnswerPanel, [] { return false; });
  }
  void TearDown() override {
    QvSetFilePanelHooks(nullptr, nullptr);
    CanvasTest::TearDown();
  }
  // The picture cell, then a click at label point (x, y) answered with name.
  static void Place(const std::string& name, int x, int y) {
    gPick = name;
    Tool(1, 2);
    EXPECT_EQ(pTool, kItemPicture);
    Click(At(x, y));
  }
  static std::string Scratch() {
    return qvtest::ScratchDir(std::string("picture-tool-") +
                              testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  // The canvas's colour at a window point, 0xRRGGBB.
  static uint32_t Colour(Point p) {
    GrafPtr saved = QvCurrentPort();
    SetPort(GetWindowPort(disp2));
    RGBColor c;
    GetCPixel(p.h, p.v, &c);
    SetPort(saved);
    return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
  }
};

// Each picture lands with its natural size at the press point, at any zoom;
// the saved canvas shows its two halves in their places and the label's
// white beside it; the label file keeps the link.
TEST_F(PictureTool, PlacesThePictureAtThePressPointWithItsNaturalSize) {
  const struct {
    const char* file;
    int zoom, x, y, w, h;
    uint32_t left, right;  // the colours of the picture's halves
  } kCases[] = {
      {"patch.png", 100, 30, 20, 80, 40, 0x000000, 0x0000FF},
      {"band.svg", 100, 100, 100, 120, 30, 0x00FF00, 0xFF0000},
      {"patch.png", 200, 20, 90, 80, 40, 0x000000, 0x0000FF},
  };
  int n = 0;
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " at zoom " + std::to_string(c.zoom));
    labelDesc.zoom = short(c.zoom);
    Place(c.file, c.x, c.y);
    ASSERT_EQ(labelBack.topItem, n);
    const LabelItem& it = Item(n);
    EXPECT_EQ(it.iteTyp, kItemPicture);
    EXPECT_EQ(it.Hei, kPictLinkedFile);
    EXPECT_STREQ(it.chMainCode, (kPictures + "/" + c.file).c_str());
    EXPECT_EQ(it.itRect, R(c.x, c.y, c.x + c.w, c.y + c.h));
    EXPECT_EQ(it.AboveHu, c.w);
    EXPECT_EQ(it.checkBits, c.h);
    EXPECT_EQ(it.selected, 1);
    EXPECT_EQ(pTool, kItemSelect);
    // A click's item is the new one alone; deselect it so that no handle
    // covers the pixels looked at.
    Click(At(5, 145));
    Save(std::string("picture-") + c.file + "-" + std::to_string(c.zoom));
    EXPECT_EQ(Colour(At(c.x + c.w / 4, c.y + c.h / 2)), c.left);
    EXPECT_EQ(Colour(At(c.x + 3 * c.w / 4, c.y + c.h / 2)), c.right);
    EXPECT_EQ(Colour(At(c.x + c.w / 2, c.y + c.h + 3)), 0xFFFFFFu) << "the label below the picture";
    ++n;
  }
  EXPECT_EQ(gListed, (std::vector<std::string>{"band.svg", "patch.png"})) << "the README is no picture";
  EXPECT_TRUE(qvtest::Messages().empty());

  // The label file keeps each link and rectangle.
  std::vector<LabelItem> before;
  for (int i = 0; i <= labelBack.topItem; ++i) before.push_back(Item(i));
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  killLabelItems();
  std::string why;
  ASSERT_TRUE(QvLoadLabelFileBytes(bytes, &why)) << why;
  ASSERT_EQ(labelBack.topItem, int(before.size()) - 1);
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_STREQ(Item(int(i)).chMainCode, before[i].chMainCode);
    EXPECT_EQ(Item(int(i)).Hei, kPictLinkedFile);
    EXPECT_EQ(Item(int(i)).itRect, before[i].itRect);
  }
}

// A cancelled panel, a file that is no picture and a file gone by the time
// it is read leave the label as it was; the last two say why.
TEST_F(PictureTool, NothingChosenLeavesTheLabelAsItWas) {
  const std::string dir = Scratch();
  std::ofstream(dir + "/bad.png") << "not a picture";
  std::filesystem::copy_file(kPictures + "/patch.png", dir + "/gone.png");
  gFolder = dir;
  CanvasTest::Tool(1, 3, 5);  // a frame to keep
  CanvasTest::Drag(At(10, 10), At(60, 60));
  ASSERT_EQ(labelBack.topItem, 0);
  const Rect frame = Item(0).itRect;
  const struct {
    const char* what;
    const char* pick;
    bool remove;
    std::vector<int> messages;
  } kCases[] = {
      {"cancelled", "", false, {}},
      {"no picture", "bad.png", false, {kMsgPictureUnreadable}},
      {"removed", "gone.png", true, {kMsgPictureUnreadable}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    qvtest::CaptureMessages();
    gRemoveAfterChoice = c.remove ? dir + "/" + c.pick : "";
    Place(c.pick, 100, 30);
    EXPECT_EQ(labelBack.topItem, 0) << "no item was added";
    EXPECT_EQ(Item(0).iteTyp, kItemRect);
    EXPECT_EQ(Item(0).itRect, frame);
    EXPECT_EQ(pTool, kItemSelect);
    EXPECT_EQ(MessageNumbers(), c.messages);
  }
}

// The item holds the path and its ending zero in 255 bytes: a path of 254
// bytes is taken whole, one of 255 refused, and so is a file name longer
// than 63 characters.
TEST_F(PictureTool, APathTheItemCannotHoldIsRefused) {
  std::string dir = Scratch();
  while (dir.size() < 200) {
    dir += "/" + std::string(40, 'f');
    std::filesystem::create_directories(dir);
  }
  auto nameFor = [&](size_t length) { return std::string(length - dir.size() - 1 - 4, 'p') + ".png"; };
  const std::string fits = nameFor(254), over = nameFor(255), longName = std::string(64, 'n') + ".png";
  ASSERT_LE(over.size(), 63u);
  for (const std::string& name : {fits, over, longName})
    std::filesystem::copy_file(kPictures + "/patch.png", dir + "/" + name);
  gFolder = dir;
  const struct {
    const std::string& pick;
    bool taken;
  } kCases[] = {{fits, true}, {over, false}, {longName, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pick);
    qvtest::CaptureMessages();
    const int items = labelBack.topItem;
    Place(c.pick, 10, 10);
    if (c.taken) {
      ASSERT_EQ(labelBack.topItem, items + 1);
      EXPECT_EQ(std::string(Item(labelBack.topItem).chMainCode), dir + "/" + c.pick);
      EXPECT_TRUE(qvtest::Messages().empty());
    } else {
      EXPECT_EQ(labelBack.topItem, items);
      EXPECT_EQ(MessageNumbers(), std::vector<int>{kMsgPicturePathTooLong});
    }
  }
}

// Called directly: items 99 and above are left alone without a panel; mode
// 0 links the file and keeps the item's rectangle and sizes.
TEST_F(PictureTool, ItemIndexLimitAndChoosingOnly) {
  ASSERT_EQ(addLabelItem(), 0);
  Handle h = labelParts[0];
  LabelItem* it = QvLabelItem(h);
  it->iteTyp = kItemPicture;
  it->itRect = R(1, 2, 3, 4);
  it->AboveHu = 7;
  it->checkBits = 9;
  std::strcpy(it->chMainCode, "kept");
  gPick = "patch.png";
  for (int index : {99, 100}) {
    EXPECT_EQ(doPictTool(1, index, h), 1);
    EXPECT_EQ(doPictTool(0, index, h), 1);
  }
  EXPECT_EQ(gPanels, 0);
  EXPECT_STREQ(it->chMainCode, "kept");

  EXPECT_EQ(doPictTool(0, 98, h), 0);
  EXPECT_EQ(gPanels, 1);
  EXPECT_STREQ(it->chMainCode, (kPictures + "/patch.png").c_str());
  EXPECT_EQ(it->Hei, kPictLinkedFile);
  EXPECT_EQ(it->itRect, R(1, 2, 3, 4));
  EXPECT_EQ(it->AboveHu, 7);
  EXPECT_EQ(it->checkBits, 9);

  // On a label of no width every picture is too wide: it keeps no size.
  labelBack.labelWidth = 0;
  EXPECT_EQ(doPictTool(1, 0, h), 0);
  EXPECT_EQ(it->itRect.right - it->itRect.left, 0);
  EXPECT_EQ(it->itRect.bottom - it->itRect.top, 0);
  EXPECT_EQ(it->AboveHu, 0);
}

// A picture wider than the label is scaled to the label's width, keeping
// its proportions; as wide or narrower it keeps its size. The 80 x 40
// picture on labels of several widths (1/720 inch).
TEST_F(PictureTool, AWidePictureIsFittedToTheLabelWidth) {
  const struct {
    int labelWidth, w, h;
  } kCases[] = {
      {800, 80, 40},  // exactly as wide
      {790, 79, 39},  // one point narrower than the picture
      {400, 40, 20},
      {2500, 80, 40},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.labelWidth);
    labelBack.labelWidth = c.labelWidth;
    Place("patch.png", 10, 20);
    const LabelItem& it = Item(labelBack.topItem);
    EXPECT_EQ(it.itRect, R(10, 20, 10 + c.w, 20 + c.h));
    EXPECT_EQ(it.AboveHu, c.w);
    EXPECT_EQ(it.checkBits, c.h);
  }
}

// The background mark of the colour panel, with nothing selected: the
// chosen picture fills the label behind every item, and the label file
// keeps it; the mark again removes it. Nothing chosen, nothing changes.
TEST_F(PictureTool, BackgroundPictureFillsTheLabelBehindTheItems) {
  Tool(1, 3, 5);
  Drag(At(100, 100), At(140, 140));
  Click(At(5, 5));  // nothing selected
  ASSERT_EQ(labelBack.topItem, 0);
  auto clickWp = [](short h, short v) {
    QvPostMouseDown(wp, Point{v, h}, 0);
    QvPostMouseUp(wp, Point{v, h}, 0);
    Pump();
  };
  clickWp(3 * 23 + 10, 272);  // the colour panel's tab
  ASSERT_EQ(background, 4);
  auto backgroundMark = [&] { clickWp(15, 147); };

  backgroundMark();  // cancelled
  EXPECT_EQ(gPanels, 1);
  ASSERT_EQ(labelBack.topItem, 0);
  EXPECT_EQ(Item(0).iteTyp, kItemRect);

  gPick = "patch.png";
  backgroundMark();
  ASSERT_EQ(labelBack.topItem, 1);
  EXPECT_EQ(Item(0).iteTyp, kItemBackground);
  EXPECT_EQ(Item(0).Hei, kPictLinkedFile);
  EXPECT_STREQ(Item(0).chMainCode, (kPictures + "/patch.png").c_str());
  EXPECT_EQ(Item(0).itRect, R(0, 0, 250, 150));
  EXPECT_EQ(Item(1).iteTyp, kItemRect);
  EXPECT_EQ(Item(0).selected + Item(1).selected, 0);
  Save("background");
  // The 80 x 40 picture stretched over the label: black left, blue right,
  // the frame drawn over it.
  EXPECT_EQ(Colour(At(60, 75)), 0x000000u);
  EXPECT_EQ(Colour(At(200, 75)), 0x0000FFu);
  EXPECT_EQ(Colour(At(135, 100)), 0x000000u) << "the frame's top edge, over the blue";

  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  killLabelItems();
  std::string why;
  ASSERT_TRUE(QvLoadLabelFileBytes(bytes, &why)) << why;
  ASSERT_EQ(labelBack.topItem, 1);
  EXPECT_EQ(Item(0).iteTyp, kItemBackground);
  EXPECT_STREQ(Item(0).chMainCode, (kPictures + "/patch.png").c_str());
  EXPECT_EQ(Item(0).itRect, R(0, 0, 250, 150));

  backgroundMark();  // removes it
  ASSERT_EQ(labelBack.topItem, 0);
  EXPECT_EQ(Item(0).iteTyp, kItemRect);
  EXPECT_TRUE(qvtest::Messages().empty());
}

// The background selected with a marquee round the whole label, as the
// settings window then shows it, and a code type and a size chosen from
// their menus: the background is a picture whatever it shows, a linked file
// or a placed EPS file (as a label file holds one). Its source stays (the
// height field's marker, the path, the folder, the fitted size), the label
// still shows it, and the current bar height and code text stay the code's.
TEST_F(PictureTool, SettingsStoredWithTheBackgroundSelectedKeepItsPicture) {
  const std::string placedFolder = Scratch();
  const std::string placedName = "placed.eps";
  std::ofstream(placedFolder + "/" + placedName) << "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 100\n";
  const auto pascal = [](char* field, const std::string& text) {
    std::memset(field, 0, sizeof(LabelItem::chMainCode));
    field[0] = char(text.size());
    std::memcpy(field + 1, text.data(), text.size());
  };
  for (const bool placed : {false, true}) {
    SCOPED_TRACE(placed ? "a placed EPS background" : "a linked background");
    // The background mark of the colour panel with nothing selected.
    ASSERT_EQ(labelBack.topItem, -1);
    const double height = Hei;
    const std::string data = chMainCode;
    QvPostMouseDown(wp, Point{272, 3 * 23 + 10}, 0);
    QvPostMouseUp(wp, Point{272, 3 * 23 + 10}, 0);
    Pump();
    ASSERT_EQ(background, 4);
    gPick = "patch.png";
    QvPostMouseDown(wp, Point{147, 15}, 0);
    QvPostMouseUp(wp, Point{147, 15}, 0);
    Pump();
    ASSERT_EQ(labelBack.topItem, 0);
    ASSERT_EQ(Item(0).iteTyp, kItemBackground);
    if (placed) {
      LabelItem* it = QvLabelItem(labelParts[0]);
      it->Hei = kPictRawBytes;
      pascal(it->chAddCode, placedFolder);
      pascal(it->chMainCode, placedName);
    }
    const LabelItem before = Item(0);

    Drag(At(-5, -5), At(255, 155));  // a marquee round the label
    ASSERT_EQ(Item(0).selected, 1);
    EXPECT_EQ(Hei, height) << "the background's source is no bar height";
    EXPECT_EQ(std::string(chMainCode), data) << "the background's file is no code text";
    EXPECT_EQ(std::string(chAddCode), "") << "the background's folder is no add-on";
    doMenu(2, 238);   // EAN-8
    doMenu(10, 251);  // size 135 %
    // Selected again with everything else (Ctrl-A), and another size.
    Click(At(5, 145));
    ASSERT_EQ(Item(0).selected, 0);
    Key('a', cmdKey);
    ASSERT_EQ(Item(0).selected, 1);
    doMenu(7, 251);  // size 100 %
    Pump();
    const LabelItem& after = Item(0);
    EXPECT_EQ(after.iteTyp, kItemBackground);
    EXPECT_EQ(after.Hei, before.Hei);
    EXPECT_EQ(std::memcmp(after.chMainCode, before.chMainCode, sizeof after.chMainCode), 0) << after.chMainCode;
    EXPECT_EQ(std::memcmp(after.chAddCode, before.chAddCode, sizeof after.chAddCode), 0) << after.chAddCode;
    EXPECT_EQ(after.AboveHu, before.AboveHu);
    EXPECT_EQ(after.checkBits, before.checkBits);
    if (!placed) {
      // The 80 x 40 picture still stretched over the label.
      Click(At(5, 145));  // nothing selected
      Save("background-kept");
      EXPECT_EQ(Colour(At(60, 75)), 0x000000u);
      EXPECT_EQ(Colour(At(200, 75)), 0x0000FFu);
    }
    deleteLabelItem(0);
    Pump();
  }
  EXPECT_TRUE(qvtest::Messages().empty());
}

// A picture file recorded as a picture (the personal-data logo holds one):
// at its natural size, or scaled down to the side limit with its
// proportions; a file that is no picture gives none.
TEST(PictureOfFile, RecordsThePictureAtABoundedSize) {
  const std::string dir = qvtest::ScratchDir("picture-of-file");
  ASSERT_EQ(std::system(("convert -size 2100x1050 xc:gray '" + dir + "/big.png'").c_str()), 0);
  std::ofstream(dir + "/bad.png") << "not a picture";
  EXPECT_EQ(QvPictureOfFile((dir + "/bad.png").c_str()), nullptr);
  EXPECT_EQ(QvPictureOfFile((dir + "/none.png").c_str()), nullptr);

  PicHandle big = QvPictureOfFile((dir + "/big.png").c_str());
  ASSERT_NE(big, nullptr);
  Rect frame;
  QDGetPictureBounds(big, &frame);
  EXPECT_EQ(frame.right - frame.left, kPictRecordSide);
  EXPECT_EQ(frame.bottom - frame.top, kPictRecordSide / 2);
  KillPicture(big);

  PicHandle patch = QvPictureOfFile((kPictures + "/patch.png").c_str());
  ASSERT_NE(patch, nullptr);
  QDGetPictureBounds(patch, &frame);
  EXPECT_EQ(frame.right - frame.left, 80);
  EXPECT_EQ(frame.bottom - frame.top, 40);
  GWorldPtr world = nullptr;
  ASSERT_EQ(NewGWorld(&world, 32, &frame, nullptr, nullptr, 0), noErr);
  CGrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
  GetGWorld(&savedPort, &savedDevice);
  SetGWorld(world, nullptr);
  EraseRect(&frame);
  DrawPicture(patch, &frame);
  RGBColor left, right;
  GetCPixel(short(frame.left + 20), short(frame.top + 20), &left);
  GetCPixel(short(frame.left + 60), short(frame.top + 20), &right);
  SetGWorld(savedPort, savedDevice);
  DisposeGWorld(world);
  KillPicture(patch);
  EXPECT_EQ(left.red | left.green | left.blue, 0) << "black";
  EXPECT_EQ(right.red | right.green, 0);
  EXPECT_EQ(right.blue, 0xFFFF) << "blue";
}

// The logo box of the controls palette's personal-data page: the chosen
// picture becomes the logo, drawn in the box and saved with the page.
TEST_F(PictureTool, LogoBoxTakesTheChosenPicture) {
  const std::string data = Scratch();
  QvSetPersonalDataFolder(data.c_str());
  auto press = [](Point p) {
    QvPostMouseDown(ControlsWin, p, 0);
    QvPostMouseUp(ControlsWin, p, 0);
    Pump();
  };
  auto colour = [](short h, short v) {
    GrafPtr saved = QvCurrentPort();
    SetPort(GetWindowPort(ControlsWin));
    RGBColor c;
    GetCPixel(h, v, &c);
    SetPort(saved);
    return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
  };
  const Point kPageButton{115, 100}, kLogoBox{315, 445};
  ShowControlsWin();
  Pump();
  press(kPageButton);
  ASSERT_EQ(gPrefWin, 1);
  press(kLogoBox);  // cancelled: no logo
  EXPECT_EQ(colour(432, 315), 0xFFFFFFu);

  gPick = "patch.png";
  press(kLogoBox);
  EXPECT_EQ(gPanels, 2);
  // The 80 x 40 picture fills the box 2 pixels inside its frame.
  EXPECT_EQ(colour(432, 315), 0x000000u);
  EXPECT_EQ(colour(458, 315), 0x0000FFu);
  EXPECT_TRUE(QvSaveWindowPNG(ControlsWin, (qvtest::OutDir() + "/controls-logo.png").c_str()));

  press(kPageButton);  // closing the page saves it
  const unsigned char key[2] = {1, 'L'};
  unsigned char out[260];
  Handle saved = NewHandle(0);
  GetFieldData(key, out, saved);
  Rect frame{};
  if (GetHandleSize(saved) > 0) QDGetPictureBounds(reinterpret_cast<PicHandle>(saved), &frame);
  EXPECT_EQ(frame.right - frame.left, 80);
  EXPECT_EQ(frame.bottom - frame.top, 40);
  DisposeHandle(saved);
  QvSetPersonalDataFolder(nullptr);
}
