// The layout check over the application's windows and menus: each case
// brings a window up as a user would (or draws it again) while the layer
// records the boxes of its text runs and controls, and the check finds no
// text over text, no text out of its box or window and no controls partly
// over each other. One test window is made to overlap on purpose, to show
// that the check catches it.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SettingsKit.h"
#include "app/Services.h"
#include "app/ShellWindows.h"
#include "common/LayoutCheck.h"
#include "dialogs/DialogKit.h"
#include "label/Batch.h"
#include "label/DialogHooks.h"
#include "label/LabelSetup.h"
#include "render/Print.h"
#include "support/Support.h"
#include "toolbox/Controls.h"
#include "toolbox/Menus.h"
#include "ui/MenuCommands.h"

namespace {

using Faults = std::vector<std::string>;

class LayoutCheckTest : public SettingsWindowTest {};

// The settings window drawn again through its update event.
Faults SettingsFaults() {
  return qvtest::WindowLayoutFaults(wp, [] { SettingsWindowTest::Pump(); });
}

// A code type chosen from its menu, data typed into the code field and OK
// pressed: the preview window then shows the symbol.
Faults PreviewFaults(short menuID, short item, const char* data) {
  doCodeTypeMenu(item, menuID);
  SettingsWindowTest::Pump();
  SettingsWindowTest::ClickField(TEH);
  SettingsWindowTest::Type(data);
  SettingsWindowTest::PressOK();
  if (!disp2) return Faults{"no preview window"};
  return qvtest::WindowLayoutFaults(disp2, [] { SettingsWindowTest::Pump(); });
}

// A sheet of 3 x 8 labels on A4.
void DefineSheet() {
  labelBack.labelWidth = 1800;
  labelBack.labelHeight = 961;
  labelBack.across = 3;
  labelBack.down = 8;
  labelBack.hGap = 71;
  labelBack.leftMargin = 204;
  labelBack.topMargin = 437;
  labelBack.sheetWidth = 5953;
  labelBack.sheetHeight = 8419;
}

// What a modal window (or one that closes by itself) noted while body ran.
Faults ModalFaults(const std::function<void()>& body) {
  qvtest::LayoutRecording recording;
  body();
  if (qvtest::LayoutPortsNoted().empty()) return Faults{"nothing was drawn"};
  return qvtest::LayoutFaults();
}

// A described dialog, closed by the dialog loop once its events run out.
Faults DialogFaults(const char* title) {
  return ModalFaults([title] { QvRunDescribedDialog(title); });
}

// Every menu of the bar pulled down, and every submenu of it opened, while
// the tracking observer checks each open menu as it is drawn.
Faults gMenuFaults;
std::vector<std::string> gMenusSeen;

void CheckOpenMenus() {
  for (int i = 0; i < QvOpenMenuCount(); ++i) {
    for (const std::string& f : qvtest::LayoutFaults(QvOpenMenuPort(i))) gMenuFaults.push_back(f);
  }
}

Point Centre(const Rect& r) { return Point{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)}; }

// Moves through the items of menu (shown in frame) that open submenus,
// opening each and its own submenus in turn.
void VisitSubmenus(MenuHandle menu, const Rect& frame, int depth) {
  if (depth > 4) return;
  for (short item = 1; item <= CountMenuItems(menu); ++item) {
    const QvMenuEntry& e = (*menu)->items[size_t(item) - 1];
    if (!e.submenuID || !e.enabled) continue;
    MenuHandle sub = GetMenuHandle(e.submenuID);
    if (!sub) continue;
    QvPostMouseMove(nullptr, Centre(QvMenuItemRect(menu, frame, item)));
    gMenusSeen.push_back((*sub)->menuTitle + "#" + std::to_string(e.submenuID));
    const Rect subFrame = QvSubmenuFrame(menu, frame, item, sub);
    VisitSubmenus(sub, subFrame, depth + 1);
    QvPostMouseMove(nullptr, Centre(QvMenuItemRect(menu, frame, item)));
  }
}

Faults MenuFaults(short menuID) {
  gMenuFaults.clear();
  gMenusSeen.clear();
  const Rect title = QvMenuTitleRect(menuID);
  if (EmptyRect(&title)) return Faults{"the menu's title has no place in the bar"};
  MenuHandle menu = GetMenuHandle(menuID);
  qvtest::LayoutRecording recording;
  QvSetMenuTrackingObserver(CheckOpenMenus);
  QvPostMouseDown(nullptr, Centre(title), 0);
  const Rect frame = QvPullDownFrame(menuID);
  QvPostMouseMove(nullptr, Point{short(frame.top + 2), short(frame.left + 2)});
  VisitSubmenus(menu, frame, 0);
  // Released far from every menu: nothing is chosen.
  const Rect desk = QvDesktopBounds();
  QvPostMouseUp(nullptr, Point{short(desk.bottom - 2), short(desk.right - 2)}, 0);
  SettingsWindowTest::Pump();
  QvSetMenuTrackingObserver(nullptr);
  Faults out = gMenuFaults;
  // The pulled-down menu and every submenu opened on the way were drawn.
  const std::vector<std::string> noted = qvtest::LayoutPortsNoted();
  const size_t menus = size_t(std::count(noted.begin(), noted.end(), "menu"));
  if (menus < 1 + gMenusSeen.size())
    out.push_back(std::to_string(menus) + " menus drawn of " + std::to_string(1 + gMenusSeen.size()) + " opened");
  return out;
}

struct Case {
  const char* name;
  std::function<Faults()> run;
};

// Every panel and tab of the settings window.
std::vector<Case> SettingsCases() {
  std::vector<Case> cases;
  for (int t = 0; t < 4; ++t)
    cases.push_back({"production tab", [t] {
                       SettingsWindowTest::UpperTab(t);
                       return SettingsFaults();
                     }});
  for (int t = 0; t < 6; ++t)
    cases.push_back({"settings tab", [t] {
                       SettingsWindowTest::LowerTab(t);
                       return SettingsFaults();
                     }});
  for (int sub = 0; sub < 3; ++sub)
    cases.push_back({"options sub-panel", [sub] {
                       SettingsWindowTest::LowerTab(1);
                       opTab = sub;
                       return SettingsFaults();
                     }});
  for (int sub = 0; sub < 2; ++sub)
    cases.push_back({"colour sub-panel", [sub] {
                       SettingsWindowTest::LowerTab(3);
                       colTab = sub;
                       return SettingsFaults();
                     }});
  cases.push_back({"text item panel", [] {
                     pTool = kItemText;
                     return SettingsFaults();
                   }});
  return cases;
}

std::vector<Case> WindowCases() {
  return {
      {"preview EAN-13", [] { return PreviewFaults(238, 1, "590123412345"); }},
      {"preview Code 128", [] { return PreviewFaults(239, 2, "Quorvel-128"); }},
      {"preview QR Code", [] { return PreviewFaults(250, 3, "https://quorvel.example/qr"); }},
      {"preview Data Matrix", [] { return PreviewFaults(250, 1, "Quorvel"); }},
      {"preview PDF417", [] { return PreviewFaults(250, 6, "Quorvel PDF417 preview"); }},
      {"preview DataBar", [] { return PreviewFaults(249, 1, "0950110153000"); }},
      {"menu bar", [] { return ModalFaults([] { DrawMenuBar(); }); }},
      {"Preferences", [] {
         return ModalFaults([] {
           // The window's button, pressed once it is up, ends its loop.
           QvPostMouseDown(nullptr, Point{435, 638}, 0);
           QvPostMouseUp(nullptr, Point{435, 638}, 0);
           SetPreferences();
         });
       }},
      {"Label Setup, templates", [] {
         return ModalFaults([] {
           glablayer = 1;
           QvOpenLabelSetupWindow();
           SettingsWindowTest::Pump();
         });
       }},
      {"Label Setup, measurements", [] {
         return ModalFaults([] {
           glablayer = 0;
           QvOpenLabelSetupWindow();
           SettingsWindowTest::Pump();
         });
       }},
      {"Layout dialog", [] {
         DefineSheet();
         return DialogFaults("Layout");
       }},
      {"text-above dialog", [] {
         std::snprintf(chHeadCode, sizeof chHeadCode, "Best before 31.12.2027");
         len3 = 22;
         return DialogFaults("TextAboveCode");
       }},
      {"coupon form", [] { return ModalFaults([] { DataBarCouponDialog(); }); }},
      {"print window", [] {
         DefineSheet();
         return ModalFaults([] {
           ShowPrintWin();
           SettingsWindowTest::Pump();
         });
       }},
      {"print dialog", [] {
         return ModalFaults([] {
           QvPrintDialog dialog{QvPrintTarget{}, QvPaperSize{595.3, 841.9}};
           initialisationFunction();
           QvRunPrintDialogWindow(&dialog);
         });
       }},
      {"prompt window", [] {
         return ModalFaults([] {
           char text[256] = "1";
           LibAnswerS("What Record to Start At?", text, "", "");
         });
       }},
      {"prompt window, how many", [] {
         askForRepeat = 1;
         return ModalFaults([] {
           char text[256] = "";
           LibAnswerS("How many copies?", text, "Copies", "How Many");
         });
       }},
      {"save question", [] { return ModalFaults([] { QvAskTwoButtons(142, 15, 18, 19, 0); }); }},
      {"replace question", [] { return ModalFaults([] { QvAskToReplace("/a/my.labels/shelf.lbl"); }); }},
      {"replace question, a long name",
       [] { return ModalFaults([] { QvAskToReplace("/a/" + std::string(200, 'n') + " a label of the shelves.lbl"); }); }},
      {"help window", [] {
         return ModalFaults([] {
           QvShowHelp();
           SettingsWindowTest::Pump();
         });
       }},
      {"About box", [] {
         // The box shows its logo picture and no text or control: nothing
         // may overlap, and it must have been shown.
         static bool shown;
         shown = false;
         QvSetAboutObserver([](WindowPtr) { shown = true; });
         qvtest::LayoutRecording recording;
         DoAbout(0);
         QvSetAboutObserver(nullptr);
         return shown ? qvtest::LayoutFaults() : Faults{"the About box was not shown"};
       }},
  };
}

TEST_F(LayoutCheckTest, LayoutCheckSettingsWindowPanelsAndTabs) {
  for (const Case& c : SettingsCases()) {
    SCOPED_TRACE(c.name);
    const Faults faults = c.run();
    EXPECT_TRUE(faults.empty()) << c.name << " (background " << background << ", opTab " << opTab << ", colTab "
                                << colTab << "):\n"
                                << qvtest::Lines(faults);
  }
}

class LayoutCheckWindows : public LayoutCheckTest, public testing::WithParamInterface<int> {};

TEST_P(LayoutCheckWindows, LayoutCheckWindow) {
  const Case c = WindowCases()[size_t(GetParam())];
  const Faults faults = c.run();
  EXPECT_TRUE(faults.empty()) << c.name << ":\n" << qvtest::Lines(faults);
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, LayoutCheckWindows, testing::Range(0, int(WindowCases().size())),
                         [](const testing::TestParamInfo<int>& info) {
                           std::string name = WindowCases()[size_t(info.param)].name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST_F(LayoutCheckTest, LayoutCheckEveryMenuOpened) {
  std::vector<short> bar;
  for (short id = 1; id < 1000; ++id) {
    if (!GetMenuHandle(id)) continue;
    const Rect title = QvMenuTitleRect(id);
    if (!EmptyRect(&title)) bar.push_back(id);
  }
  ASSERT_GE(bar.size(), 6u);
  size_t submenus = 0;
  for (short id : bar) {
    const Faults faults = MenuFaults(id);
    EXPECT_TRUE(faults.empty()) << "menu " << id << ":\n" << qvtest::Lines(faults);
    submenus += gMenusSeen.size();
  }
  // The Codes menu alone opens a submenu per family.
  EXPECT_GE(submenus, 14u);
}

// A window with a caption drawn over a button and two texts on one place:
// the check finds all three faults.
TEST_F(LayoutCheckTest, LayoutCheckFindsADeliberatelyOverlappingWindow) {
  const Rect bounds{100, 100, 200, 300};
  WindowPtr w = NewCWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\4Test"), true, noGrowDocProc,
                           kQvInFront, false, 0);
  ASSERT_NE(w, nullptr);
  const Rect button{40, 20, 60, 120};
  NewControl(w, &button, reinterpret_cast<const unsigned char*>("\6Button"), true, 0, 0, 1, pushButProc, 0);
  const Faults faults = qvtest::WindowLayoutFaults(w, [w] {
    SetPort(GetWindowPort(w));
    TextFont(applFont);
    TextSize(12);
    MoveTo(10, 45);
    DrawString(reinterpret_cast<const unsigned char*>("\17Caption over it"));
    MoveTo(150, 20);
    DrawString(reinterpret_cast<const unsigned char*>("\3One"));
    MoveTo(155, 22);
    DrawString(reinterpret_cast<const unsigned char*>("\3Two"));
    MoveTo(170, 98);
    DrawString(reinterpret_cast<const unsigned char*>("\15Past the edge"));
    DrawControls(w);
  });
  EXPECT_GE(faults.size(), 3u) << qvtest::Lines(faults);
  const std::string all = qvtest::Lines(faults);
  EXPECT_NE(all.find("\"Caption over it\""), std::string::npos) << all;
  EXPECT_NE(all.find("\"One\""), std::string::npos) << all;
  EXPECT_NE(all.find("runs out of the window"), std::string::npos) << all;
  DisposeWindow(w);
}

}  // namespace
