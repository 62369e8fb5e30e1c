// Saves a picture of each of the program's dialogs, as a user sees it, into
// a folder (docs/ by default): the label Layout dialog, the text-above-code
// dialog and the GS1 DataBar coupon form, each with a title bar above its
// content. Runs without a display:
//
//   build-test/quorvel_dialog_screenshots [folder]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Shell.h"
#include "dialogs/Dialogs.h"
#include "label/DialogHooks.h"
#include "state/Shared.h"
#include "toolbox/Events.h"
#include "toolbox/Fonts.h"
#include "toolbox/Menus.h"
#include "toolbox/Resources.h"
#include "toolbox/Windows.h"

using namespace PortableViews;

namespace {

std::string gFolder = "docs";
std::string gName;
int gSaved = 0;
constexpr short kTitleBar = 22;

// The content under a title bar with the window's title, as a window manager
// would frame it.
bool SaveFramed(WindowPtr window, const std::string& path) {
  Rect content;
  GetWindowPortBounds(window, &content);
  const Rect bounds{0, 0, short(content.bottom + kTitleBar), content.right};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) != 0 || !world) return false;
  GrafPtr saved;
  GetPort(&saved);
  SetPort(world);
  const RGBColor bar{0xD6D6, 0xD6D6, 0xD6D6}, line{0xA0A0, 0xA0A0, 0xA0A0};
  Rect title{0, 0, kTitleBar, bounds.right};
  RGBForeColor(&bar);
  PaintRect(&title);
  RGBForeColor(&line);
  MoveTo(0, short(kTitleBar - 1));
  LineTo(bounds.right, short(kTitleBar - 1));
  ForeColor(blackColor);
  TextFont(systemFont);
  TextSize(12);
  TextFace(bold);
  Str255 text;
  GetWTitle(window, text);
  MoveTo(short((bounds.right - TextWidth(text + 1, 0, text[0])) / 2), 15);
  DrawText(text + 1, 0, text[0]);
  Rect to{kTitleBar, 0, bounds.bottom, bounds.right};
  CopyBits(reinterpret_cast<GrafPtr>(GetWindowPort(window)), world, &content, &to, srcCopy, nullptr);
  SetPort(saved);
  const bool ok = QvSavePortPNG(world, path.c_str());
  DisposeGWorld(world);
  return ok;
}

void Shown(PortDialog& dialog) {
  const std::string path = gFolder + "/" + gName + ".png";
  if (SaveFramed(dialog.GetWindow(), path)) {
    std::printf("%s\n", path.c_str());
    ++gSaved;
  } else {
    std::fprintf(stderr, "could not write %s\n", path.c_str());
  }
  // Closed as a user would with its last push button (Cancel).
  for (auto it = dialog.GetControlList().rbegin(); it != dialog.GetControlList().rend(); ++it) {
    if (it->kind != kLayoutPushButton || it->isDefault) continue;
    const Point p{short((it->bounds.top + it->bounds.bottom) / 2), short((it->bounds.left + it->bounds.right) / 2)};
    QvPostMouseDown(dialog.GetWindow(), p, 0);
    QvPostMouseUp(dialog.GetWindow(), p, 0);
    break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (argc > 1) gFolder = argv[1];
  QvConnectFloors();
  QvLoadResources();
  PortDialog::SetShownObserver(Shown);

  // A sheet of 3 x 8 labels 63.5 x 33.9 mm on A4, shown in millimetres.
  gMeasType = kMeasMm;
  labelBack.labelWidth = 1800;
  labelBack.labelHeight = 961;
  labelBack.across = 3;
  labelBack.down = 8;
  labelBack.hGap = 71;
  labelBack.vGap = 0;
  labelBack.leftMargin = 204;
  labelBack.topMargin = 437;
  labelBack.sheetWidth = 5953;
  labelBack.sheetHeight = 8419;
  gName = "dialog-layout";
  QvRunDescribedDialog("Layout");

  std::snprintf(chHeadCode, sizeof chHeadCode, "Best before 31.12.2027");
  len3 = 22;
  gName = "dialog-text-above";
  QvRunDescribedDialog("TextAboveCode");

  // The coupon form with its required part filled in.
  ControlList list;
  PortDialogInfo info;
  BuildDialog2(list, info);
  const std::pair<int, const char*> sample[] = {{kCouponPrefix, "0614141"}, {kCouponOffer, "123456"},
                                                {kCouponSaving, "150"}, {kCouponRequirement, "2"},
                                                {kCouponFamily, "123"}, {kCouponExpiry, "271231"}};
  for (const auto& [position, text] : sample) list[size_t(position)].text = text;
  gName = "dialog-coupon";
  PortDialog coupon(list, info);
  coupon.DoModal();
  QvResetMenus();  // the pop-up menus the form read
  return gSaved == 3 ? 0 : 1;
}
