// The menu choices that open the shell's own windows and services.
#include "app/Services.h"
#include "app/ShellWindows.h"
#include "toolbox/Resources.h"

namespace {

constexpr short kAppleMenu = 128, kHelpMenu = 131, kViewMenu = 134, kScriptsMenu = 155;
constexpr short kAddressList = 142;  // web addresses and the manual's name

void OpenListedAddress(short entry) {
  char address[256];
  StringResourceGetString(address, kAddressList, entry);
  // An empty entry launches nothing, though the Help choice still counts as taken.
  if (address[0]) CPURLHandlerLaunchURL(address);
}

}  // namespace

void HandleAppleChoice(short item) {
  if (item == 1) DoAbout(2);
}

// True means the choice was taken here, even if nothing opened; false means nothing was done with
// it.
bool QvShellMenuCommand(short menuID, short item) {
  switch (menuID) {
    case kAppleMenu:
      HandleAppleChoice(item);
      // HandleAppleChoice acts on item 1 alone, so this test must change together with the one
      // there.
      return item == 1;
    case kViewMenu:
      if (item != 8) return false;
      SetPreferences();
      return true;
    case kScriptsMenu: GetScriptMenuItem(item); return true;
    case kHelpMenu:
      switch (item) {
        case 1: {
          char manual[256];
          // Entry 14 goes to the PDF launcher, so it can't pass through OpenListedAddress.
          StringResourceGetString(manual, kAddressList, 14);
          if (manual[0]) CPURLHandlerLaunchPDF(manual);
          return true;
        }
        case 2: OpenListedAddress(5); return true;
        case 3:
        // Items 3 and 7 both open entry 7, as 4 and 8 both open entry 9.
        case 7: OpenListedAddress(7); return true;
        case 4:
        case 8: OpenListedAddress(9); return true;
        case 6:
        case 10: QvShowHelp(); return true;
        default: return false;
      }
    default: return false;
  }
}
