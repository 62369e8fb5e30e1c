// The colour-library menu: asks for a colour of an ink maker's colour
// system (or a free spot colour), looks it up in the library and sets the
// inks of the selected items or the code, or the label's background.
#include <cstring>

#include "codes/Codes.h"
#include "eps/ColourLibraries.h"
#include "label/LabelItems.h"
#include "label/NumberEntry.h"
#include "render/Render.h"
#include "toolbox/Windows.h"
#include "ui/MenuCommands.h"
#include "ui/PanelKit.h"
#include "ui/Settings.h"

namespace {

struct ColourItem {
  const char* proposed;  // the answer the prompt offers
  const char* label;     // shown before the answer (Mac Roman: 0xA8 is the registered sign)
  const char* suffix;    // shown after it
  int library;           // 0: a spot colour by name, no lookup
};
const ColourItem kItems[] = {
    {"Reflex Blue", "Pantone\xA8", "C", 1},
    {"Reflex Blue", "Pantone\xA8", "U", 2},
    {"1", "Pantone S1-", "", 3},
    {"1001", "Focoltone\xA8 ID", "", 4},
    {"1/1 FCS 1073", "Focoltone\xA8 Swatch", "", 5},
    {"0001", "TOYO88\xA8 CF", "", 6},
    {"0004", "TOYO91\xA8 PCF", "", 7},
    {"1-a", "TRUMATCH\xA8", "", 8},
    {"", "Spot Colour", "", 0},
    {"Reflex Blue", "Pantone\xA8", "CVC", 9},
    {"Reflex Blue", "Pantone\xA8", "CVU", 10},
};

void setSpotColour(const char* name) {
  const size_t n = strnlen(name, 254);
  customCol[0] = static_cast<unsigned char>(n);
  std::memcpy(customCol + 1, name, n);
  customCol[n + 1] = 0;
  customColour = 1;
}

}  // namespace

void colourMenu(short item) {
  if (item <= 0) return;
  const QvMenuShellHooks& shell = QvMenuShell();
  if (!shell.LibAnswerS) {
    Message(kMsgNoPrompt);
    return;
  }
  const ColourItem none{"", "", "", item};
  const ColourItem& c = size_t(item) <= std::size(kItems) ? kItems[item - 1] : none;
  char answer[256] = {};
  std::strncpy(answer, c.proposed, 254);
  shell.LibAnswerS("What Colour do you want?", answer, c.label, c.suffix);
  answer[254] = 0;
  if (item == 9) {
    setSpotColour(answer);
  } else if (answer[0] != 0) {
    if (curIteTyp != 0) {
      const bool second = colTab == 1;
      if (SearchLibrary(c.library, second ? &cyan22 : &cyan2, second ? &magenta22 : &magenta2,
                        second ? &yellow22 : &yellow2, second ? &black22 : &black2, answer))
        setColourItems(1);
    } else {
      int cyan = 0, magenta = 0, yellow = 0, black = 0;
      if (SearchLibrary(c.library, &cyan, &magenta, &yellow, &black, answer)) {
        long red = 0, green = 0, blue = 0;
        convertFromCMYK(cyan, yellow, magenta, black, &red, &green, &blue);
        labelBack.backRed = int32_t(red);
        labelBack.backGreen = int32_t(green);
        labelBack.backBlue = int32_t(blue);
        setColourItems(1);
      }
    }
  }
  if (wp) {
    const Rect swatch = qvui::Box(115, 140, 131, 156), name = qvui::Box(5, 22, 130, 47);
    InvalWindowRect(wp, &swatch);
    InvalWindowRect(wp, &name);
  }
  setItemDataSelItems(0);
  if (disp2) PICout2(0, 0, 0);
}
