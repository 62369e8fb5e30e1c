// The controls palette driven by posted presses and keys through the
// application's event loop: its buttons, the drag strip, and the
// personal-data page read from and written to the personal-data file.
#include "canvas/CanvasKit.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/Pascal.h"
#include "label/ImportData.h"
#include "label/LabelFile.h"
#include "support/FileDialogs.h"
#include "toolbox/Controls.h"
#include "toolbox/Drawing.h"
#include "toolbox/Files.h"
#include "ui/TabBar.h"

namespace {

// Window points of the palette's parts.
Point Button(int k) { return Point{short(115 + 40 * k), 100}; }
const Point kPageSetup{375, 450};
const Point kClear{320, 385};
const Point kLogo{315, 445};
// Right of the field's text, so that the caret goes to its end.
Point FieldPoint(int k) { return Point{short((*TEchan[k])->viewRect.top + 5), 538}; }

std::vector<int> gFileCommands;

class ControlsPaletteTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    data_ = qvtest::ScratchDir(std::string("controls-") +
                               testing::UnitTest::GetInstance()->current_test_info()->name());
    QvSetPersonalDataFolder(data_.c_str());
  }
  void TearDown() override {
    QvSetPersonalDataFolder(nullptr);
    QvResetFilePanelHooks();
    CanvasTest::TearDown();
  }

 public:
  static void Press(Point p, EventModifiers modifiers = 0) {
    QvPostMouseDown(ControlsWin, p, modifiers);
    QvPostMouseUp(ControlsWin, p, modifiers);
    Pump();
  }
  static void Type(const std::string& s) {
    for (char c : s) QvPostKey(static_cast<unsigned char>(c), 0, 0);
    Pump();
  }
  static Rect Bounds() { return QvContentRect(ControlsWin); }
  static short Width() { return short(Bounds().right - Bounds().left); }
  static std::string Text(int k) {
    char buf[300];
    GetWindowText(TEchan[k], buf, sizeof buf);
    return buf;
  }
  static std::string Field(char key) {
    const unsigned char name[2] = {1, static_cast<unsigned char>(key)};
    unsigned char out[260] = {};
    GetFieldData(name, out, nullptr);
    return std::string(reinterpret_cast<const char*>(out + 1), out[0]);
  }
  static void Store(char key, const std::string& value, Handle picture = nullptr) {
    const unsigned char name[2] = {1, static_cast<unsigned char>(key)};
    unsigned char text[260] = {static_cast<unsigned char>(value.size())};
    std::memcpy(text + 1, value.data(), value.size());
    SaveFieldData(name, text, picture);
  }
  // Dark pixels of the palette inside r.
  static int DarkIn(const Rect& r) {
    GrafPtr saved = QvCurrentPort();
    SetPort(GetWindowPort(ControlsWin));
    int n = 0;
    for (short y = r.top; y < r.bottom; ++y)
      for (short x = r.left; x < r.right; ++x) {
        RGBColor c;
        GetCPixel(x, y, &c);
        if (c.red < 0x6000) ++n;
      }
    SetPort(saved);
    return n;
  }
  static std::string Save(const std::string& name) {
    const std::string path = qvtest::OutDir() + "/controls-" + name + ".png";
    EXPECT_TRUE(QvSaveWindowPNG(ControlsWin, path.c_str())) << path;
    return path;
  }

 protected:
  std::string data_;
};

// A 40 x 40 black square as the logo picture.
Handle SquarePicture() {
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(disp2));
  const Rect frame{0, 0, 40, 40};
  PicHandle pic = OpenPicture(&frame);
  PaintRect(&frame);
  ClosePicture();
  SetPort(saved);
  return reinterpret_cast<Handle>(pic);
}

}  // namespace

TEST_F(ControlsPaletteTest, OpensNarrowBesideTheScreenCentreWithFieldZeroTakingKeys) {
  ShowControlsWin();
  Pump();
  ASSERT_NE(ControlsWin, nullptr);
  Rect D;
  GetWindowRect(nullptr, &D);
  const Rect b = Bounds();
  EXPECT_EQ(b.left, (D.left + D.right) / 2 - 300);
  EXPECT_EQ(b.top, (D.top + D.bottom) / 2 - 200);
  EXPECT_EQ(Width(), 200);
  EXPECT_EQ(b.bottom - b.top, 400);
  EXPECT_EQ(gcTE, TEchan[0]);
  // Opening again replaces the palette rather than adding a second one.
  const int windows = QvWindowCount();
  ShowControlsWin();
  Pump();
  EXPECT_EQ(QvWindowCount(), windows);
  // The seven command buttons are drawn; the page beyond the width is not seen.
  Save("buttons");
  for (int k = 0; k < 7; ++k) {
    const Rect r{short(100 + 40 * k), 20, short(130 + 40 * k), 190};
    EXPECT_GT(DarkIn(r), 60) << "button " << k;  // the frame and the caption
  }
}

TEST_F(ControlsPaletteTest, PersonalDataPageShowsTheFileAndSavesWhatWasTyped) {
  Store('N', "Ada Lovelace");
  Store('C', "Analytical Engines");
  Store('A', "12 St James's Square");
  Store('P', "020 7946 0000");
  Store('W', "example.org");
  Store('M', "07700 900000");
  Handle square = SquarePicture();
  Store('L', "", square);
  DisposeHandle(square);

  ShowControlsWin();
  Pump();
  ASSERT_TRUE(disp2 && IsWindowVisible(disp2));
  Press(Button(0));
  EXPECT_EQ(gPrefWin, 1);
  EXPECT_EQ(Width(), 600);
  EXPECT_FALSE(IsWindowVisible(disp2));  // the page takes the preview's place
  const char* expected[] = {"Ada Lovelace", "Analytical Engines", "12 St James's Square", "020 7946 0000",
                            "example.org", "", "07700 900000"};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(Text(k), expected[k]) << "field " << k;
  // The logo is drawn inside its box.
  EXPECT_GT(DarkIn(Rect{295, 425, 335, 465}), 1000);
  Save("page");

  // A press in the company field gives it the keys.
  Press(FieldPoint(1));
  EXPECT_EQ(gcTE, TEchan[1]);
  Type(" plc");
  EXPECT_EQ(Text(1), "Analytical Engines plc");
  Press(FieldPoint(6));
  EXPECT_EQ(gcTE, TEchan[6]);
  Type("1");

  // Closing the page saves it and brings the preview back.
  Press(Button(0));
  EXPECT_EQ(gPrefWin, 0);
  EXPECT_EQ(Width(), 200);
  EXPECT_TRUE(IsWindowVisible(disp2));
  EXPECT_EQ(Field('C'), "Analytical Engines plc");
  EXPECT_EQ(Field('M'), "07700 9000001");
  EXPECT_EQ(Field('N'), "Ada Lovelace");
  // The first byte of the file marks it as saved from the page (the name
  // that follows overwrites the line end).
  EXPECT_EQ(qvtest::ReadFile(data_ + "/ata.dfb").substr(0, 2), "1A");
  // The logo went back to the file whole.
  const unsigned char key[2] = {1, 'L'};
  unsigned char out[260];
  Handle back = NewHandle(0);
  GetFieldData(key, out, back);
  Handle again = SquarePicture();
  EXPECT_EQ(GetHandleSize(back), GetHandleSize(again));
  EXPECT_EQ(0, std::memcmp(*back, *again, size_t(GetHandleSize(again))));
  DisposeHandle(back);
  DisposeHandle(again);
}

TEST_F(ControlsPaletteTest, WithoutAFileTheFieldsShowTheirKeysAndClearEmptiesTheLogo) {
  ShowControlsWin();
  Pump();
  Press(Button(0));
  // A missing personal-data file leaves each field its key letter.
  EXPECT_EQ(Text(0), "N");
  EXPECT_EQ(Text(4), "W");
  EXPECT_EQ(Text(6), "M");
  Press(Button(0));
  Handle square = SquarePicture();
  Store('L', "", square);
  DisposeHandle(square);
  Press(Button(0));
  ASSERT_GT(DarkIn(Rect{295, 425, 335, 465}), 1000);
  Press(kClear);
  EXPECT_LT(DarkIn(Rect{295, 425, 335, 465}), 100);
  Press(Button(0));
  // The cleared logo is saved as no picture.
  const unsigned char key[2] = {1, 'L'};
  unsigned char out[260];
  Handle back = NewHandle(0);
  GetFieldData(key, out, back);
  EXPECT_EQ(GetHandleSize(back), 0);
  DisposeHandle(back);
}

TEST_F(ControlsPaletteTest, ButtonsRunTheirFileCommands) {
  gFileCommands.clear();
  QvSetControlsHooks({[](int item) {
    gFileCommands.push_back(item);
    return 1;
  }});
  ShowControlsWin();
  Pump();
  for (int k : {1, 2, 3, 4, 6}) Press(Button(k));
  Press(Button(0));
  Press(kPageSetup);
  EXPECT_EQ(gFileCommands, (std::vector<int>{2, 9, 11, 202, 14, 9}));
  // The picture well is no command (its panel is cancelled).
  QvSetFilePanelHooks([](QvFilePanel* panel) { panel->Cancel(); }, [] { return false; });
  Press(kLogo);
  EXPECT_EQ(gFileCommands.size(), 6u);
}

TEST_F(ControlsPaletteTest, EditModeButtonHidesAndShowsTheEditingWindows) {
  ShowControlsWin();
  Pump();
  ShowTabWin();
  Pump();
  ASSERT_EQ(geditMode, 1);
  Press(Button(5));
  EXPECT_EQ(geditMode, 0);
  for (WindowPtr w : {ToolWin, wp, TabWin}) EXPECT_FALSE(IsWindowVisible(w));
  for (ControlHandle c : disp2Con) EXPECT_FALSE((*c)->contrlVis);
  Press(Button(5));
  EXPECT_EQ(geditMode, 1);
  for (WindowPtr w : {ToolWin, wp, TabWin}) EXPECT_TRUE(IsWindowVisible(w));
  for (ControlHandle c : disp2Con) EXPECT_TRUE((*c)->contrlVis);
}

TEST_F(ControlsPaletteTest, DragStripMovesThePaletteButNotFromItsCorner) {
  ShowControlsWin();
  Pump();
  const Rect start = Bounds();
  // The top-left 20 x 20 pixels do not drag.
  QvPostMouseDown(ControlsWin, Point{10, 10}, 0);
  QvPostMouseMove(ControlsWin, Point{40, 60});
  QvPostMouseUp(ControlsWin, Point{40, 60}, 0);
  Pump();
  EXPECT_EQ(Bounds().left, start.left);
  EXPECT_EQ(Bounds().top, start.top);
  QvPostMouseDown(ControlsWin, Point{10, 100}, 0);
  QvPostMouseMove(ControlsWin, Point{40, 160});
  QvPostMouseUp(ControlsWin, Point{40, 160}, 0);
  Pump();
  EXPECT_EQ(Bounds().left, start.left + 60);
  EXPECT_EQ(Bounds().top, start.top + 30);
}

TEST_F(ControlsPaletteTest, ReloadButtonOpensTheLabelFileAlreadyChosen) {
  // The chosen file, in the current folder, holds one item.
  ASSERT_EQ(addLabelItem(), 0);
  {
    const std::vector<uint8_t> bytes = QvLabelFileBytes();
    FILE* f = std::fopen((home_ + "/reload.labl").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  HGetVol(nullptr, &cVolRef, &cDirID);
  cDirID = QvFolderID(home_);
  qvtest::SetPascal(gDefaultS, "reload.labl");
  deleteAllItems(labelParts, &labelBack);
  labelBack.labelWidth = 2500;
  ASSERT_EQ(labelBack.topItem, -1);
  ShowControlsWin();
  Pump();
  Press(Button(4));
  EXPECT_EQ(labelBack.topItem, 0);
  EXPECT_NE(disp2, nullptr);
}

namespace {

// The rightmost column of the drag bar holding white (text) pixels.
int LastTextColumn(WindowPtr w) {
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(w));
  Rect all;
  GetWindowPortBounds(w, &all);
  int last = -1;
  for (short x = 1; x < all.right - 1; ++x)
    for (short y = 2; y < 18; ++y) {
      RGBColor c;
      GetCPixel(x, y, &c);
      if (c.red > 0xF000 && c.green > 0xF000) last = x;
    }
  SetPort(saved);
  return last;
}

}  // namespace

TEST_F(ControlsPaletteTest, DragBarShowsTheLayoutPromptOrTheCodeTypeAndText) {
  ShowControlsWin();
  Pump();
  Press(Button(0));  // 600 wide: room for the whole prompt
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(ControlsWin));
  std::snprintf(TeF, sizeof TeF, "EAN-13");
  qvtest::SetCodeText("590123412345");
  // A label is defined: the prompt, whatever the code.
  DrawDragBar(ControlsWin);
  EXPECT_GT(LastTextColumn(ControlsWin), 450);
  // A single code: its type's name and its text.
  labelBack.labelWidth = 0;
  DrawDragBar(ControlsWin);
  QvUseFont("Geneva", 9, bold);
  const unsigned char shown[] = "\x13" "EAN-13 590123412345";
  const int end = 5 + StringWidth(shown);
  EXPECT_NEAR(LastTextColumn(ControlsWin), end, 2);
  // No code type: the prompt again.
  TeF[0] = 0;
  DrawDragBar(ControlsWin);
  EXPECT_GT(LastTextColumn(ControlsWin), 450);
  SetPort(saved);
}

namespace {

void ChoosePatch(QvFilePanel* panel) {
  panel->GoTo(std::string(QV_FIXTURES) + "/pictures");
  if (panel->SelectName("patch.png")) panel->Confirm();
  else panel->Cancel();
}

// The palette's colour at a window point, 0xRRGGBB.
uint32_t Colour(Point p) {
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(ControlsWin));
  RGBColor c;
  GetCPixel(p.h, p.v, &c);
  SetPort(saved);
  return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

}  // namespace

TEST_F(ControlsPaletteTest, TheLogoWellTakesAChosenPictureAndKeepsItInTheFile) {
  QvSetFilePanelHooks(ChoosePatch, [] { return false; });
  ShowControlsWin();
  Pump();
  Press(Button(0));
  Press(kLogo);
  // patch.png is black on the left, blue on the right, drawn 2 pixels inside the well.
  EXPECT_EQ(Colour(Point{315, 430}), 0x000000u);
  EXPECT_EQ(Colour(Point{315, 460}), 0x0000FFu);
  Press(Button(0));  // saved with the page
  QvResetFilePanelHooks();
  ShowControlsWin();
  Pump();
  Press(Button(0));
  EXPECT_EQ(Colour(Point{315, 430}), 0x000000u);
  EXPECT_EQ(Colour(Point{315, 460}), 0x0000FFu);
  Save("logo");
}
