// The code-type menus that Create_Menu installs: which menus, where, and the
// item counts and added texts the menu dispatch decodes by number.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "common/TestKit.h"
#include "toolbox/Menus.h"
#include "toolbox/Resources.h"
#include "toolbox/Windows.h"

namespace {

std::string ItemText(MenuHandle m, short item) {
  Str255 t;
  GetMenuItemText(m, item, t);
  return std::string(reinterpret_cast<char*>(t + 1), t[0]);
}

TEST(CreateMenu, InstallsTheCodeTypeMenus) {
  Rect r{100, 100, 300, 500};
  WindowPtr w = NewCWindow(nullptr, &r, reinterpret_cast<const unsigned char*>("\x04Main"), true, noGrowDocProc,
                           kQvInFront, false, 0);
  ASSERT_NE(w, nullptr);
  QvSetMenuBarWindow(w, kQvMenuBarHeight);
  Create_Menu();
  EXPECT_EQ(menuID, 144);

  // Globals, ids and item counts; the counts are those the dispatch decodes
  // (235 ends in a line and the CMYK presets' submenu, which it never gets).
  struct Case {
    MenuHandle handle;
    short id;
    short items;
  } cases[] = {
      {menu, 144, 16},     {menu3, 236, 18},    {menu11, 237, 5},    {menu22[1], 254, 25}, {menu22[0], 253, 11},
      {menu4, 238, 29},    {menu5, 239, 24},    {menu6, 240, 15},    {menu7, 241, 23},     {menu8, 242, 16},
      {menu9, 243, 18},    {menu10, 244, 1},    {menu12, 245, 29},   {menu13, 246, 4},     {menu15, 235, 13},
      {menu16, 133, 23},   {menu17, 151, 0},    {menu19, 248, 4},    {menu20, 249, 9},     {menu21, 250, 11},
      {menu18, 155, 0},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.handle, nullptr) << c.id;
    EXPECT_EQ((*c.handle)->menuID, c.id);
    EXPECT_EQ(GetMenuHandle(c.id), c.handle) << c.id;
    EXPECT_EQ(CountMenuItems(c.handle), c.items) << c.id;
  }

  // Only the code-type menu and the Scripts menu are in the bar, in that order.
  Rect codes = QvMenuTitleRect(144), scripts = QvMenuTitleRect(155);
  EXPECT_FALSE(EmptyRect(&codes));
  EXPECT_FALSE(EmptyRect(&scripts));
  EXPECT_LT(codes.left, scripts.left);
  for (short id : {236, 237, 253, 254, 238, 243, 250, 133, 151}) {
    Rect t = QvMenuTitleRect(id);
    EXPECT_TRUE(EmptyRect(&t)) << id;
  }

  // The added items, where the dispatch looks for them.
  EXPECT_EQ(ItemText(menu22[0], 11), "EAN DataMatrix");
  const char* gs1[] = {"GS1 Databar Coupon Code", "GS1 DataMatrix With Text", "GS1 Aztec", "GS1 QRCode",
                       "GS1 13 With Text Above"};
  for (short i = 0; i < 5; ++i) EXPECT_EQ(ItemText(menu22[1], short(21 + i)), gs1[i]);
  EXPECT_EQ(ItemText(menu9, 18), "MSI Mod 10-10");
  const char* twoD[] = {"Aztec", "Aztec Runes", "Code One", "Micro QR Code"};
  for (short i = 0; i < 4; ++i) EXPECT_EQ(ItemText(menu21, short(8 + i)), twoD[i]);

  // Every submenu of the code-type menu is installed.
  for (const QvMenuEntry& e : (*menu)->items) {
    if (e.submenuID) {
      EXPECT_NE(GetMenuHandle(e.submenuID), nullptr) << e.submenuID;
    }
  }

  // Building again adds nothing twice.
  Create_Menu();
  EXPECT_EQ(CountMenuItems(menu22[1]), 25);
  DisposeWindow(w);
}

// A resource menu that does not have the items the dispatch counts on gets
// no added items, so no added item can stand at a wrong number.
TEST(CreateMenu, LeavesOutAddedItemsOfAMenuWithTheWrongCount) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(qvtest::OutDir()) / "menus-short";
  fs::create_directories(dir);
  {
    std::ofstream f(dir / "menus.qvr");
    f << "MENU 144: Codes\nitem submenu=253: GS1 Numbers\n"
         "MENU 253: GS1 Numbers\nitem: EAN-13\nitem: EAN-8\n";
  }
  ASSERT_TRUE(QvLoadResourcesFrom(dir.string()));
  testing::internal::CaptureStderr();
  Create_Menu();
  std::string err = testing::internal::GetCapturedStderr();
  QvLoadResourcesFrom(QvResourcesDir());
  ASSERT_NE(menu22[0], nullptr);
  EXPECT_EQ(CountMenuItems(menu22[0]), 2);
  EXPECT_NE(err.find("menu 253 has 2 items where 10 are expected"), std::string::npos) << err;
  EXPECT_NE(err.find("menu 238 is missing"), std::string::npos) << err;
  EXPECT_EQ(menu4, nullptr);
}

}  // namespace
