// The Preferences window (seven check marks, four thermal-printer fields and
// one button, with its own modal loop) and the preferences file Pref.def.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Defaults.h"
#include "app/ShellWindows.h"
#include "codes/Codes.h"
#include "render/Print.h"
#include "state/Shared.h"
#include "support/FileTable.h"
#include "support/Support.h"
#include "toolbox/Controls.h"
#include "toolbox/Events.h"
#include "toolbox/Files.h"
#include "toolbox/Fonts.h"
#include "toolbox/Windows.h"
#include "ui/MenuCommands.h"
#include "ui/Settings.h"

namespace {

constexpr long kPrefFileBytes = 36;  // nine 32-bit values
constexpr int kThermalLimit = 9999;  // what the four-digit fields can show
const Rect kPrefBounds{100, 300, 460, 700};
const Rect kThermalFields[4] = {{200, 80, 215, 115}, {220, 80, 235, 115}, {240, 80, 255, 115}, {260, 80, 275, 115}};

struct Mark {
  short x, y;
  short labelX, labelY;
  short entry;  // of 'STR#' 137
};
// The two marks of barco share a row: the caption of the first is short
// enough to end before the second mark.
const Mark kMarks[7] = {{100, 40, 120, 50, 12},   {100, 60, 120, 70, 13},   {100, 80, 120, 90, 14},
                        {100, 160, 120, 170, 18}, {100, 280, 120, 292, 24}, {100, 300, 120, 312, 25},
                        {200, 300, 220, 312, 26}};
// The thermal printer's fields: a heading above them, each field captioned
// at its right ('STR#' 137 entries).
constexpr short kThermalHeading = 28;
const short kThermalCaptions[4] = {29, 30, 31, 32};

int* const kMarkSettings[5] = {&hideIF, &printScreen, &printForever, &askForRepeat, &startLabels};

bool MarkOn(int i) {
  if (i < 5) return *kMarkSettings[i] != 0;
  return (barco & (1 << (i - 5))) != 0;
}

void ToggleMark(int i) {
  if (i < 5) *kMarkSettings[i] = *kMarkSettings[i] ? 0 : 1;
  else barco ^= 1 << (i - 5);
}

int* const kThermalValues[4] = {&heat, &speed, &striplen, &gaplen};

bool InRange(long v, long low, long high) { return v >= low && v <= high; }

WindowPtr PrefWindow() { return win[kWinSlotPrefs]; }

}  // namespace

std::string QvPreferencesFilePath() { return QvUserFolderPath("Library:Preferences:Pref.def"); }

Point QvPreferenceMark(int index) {
  if (index < 0 || index >= 7) return Point{0, 0};
  return Point{short(kMarks[index].y + 5), short(kMarks[index].x + 6)};
}

void GetPrefernces() {
  const std::string path = QvPreferencesFilePath();
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return;  // no file: the built-in values stay
  const std::string name = QvMacRomanName(path);
  long v[9] = {};
  OSErr err = S_ISREG(st.st_mode) && st.st_size == kPrefFileBytes ? noErr : eofErr;
  if (err == noErr) err = OPEN("I", kFileSlotSettings, name.c_str(), 0, 0, 0);
  if (err == noErr) {
    for (long& value : v) bsread(kFileSlotSettings, &value);
    err = CLOSE(kFileSlotSettings);
  }
  // barco is a 16-bit value written sign-extended; the others are switches,
  // a gap length and the interface grey.
  const bool sound = err == noErr && InRange(v[0], 0, 1) && InRange(v[1], 0, 1) && InRange(v[2], 0, 1) &&
                     InRange(v[3], 0, 1) && InRange(v[4], 0, 1) && InRange(v[5], 0, 1) &&
                     InRange(v[6], 0, kThermalLimit) && InRange(v[7], 0, 2) && InRange(v[8], 0, 3);
  if (!sound) {
    Message(kMsgPreferencesDamaged);
    return;
  }
  hideIF = int(v[0]);
  printScreen = int(v[1]);
  printForever = int(v[2]);
  thermalPrint = int(v[3]);
  askForRepeat = int(v[4]);
  startLabels = int(v[5]);
  gaplen = int(v[6]);
  greyInterface = int(v[7]);
  barco = int(short(v[8]));
}

bool QvWritePreferences() {
  const std::string name = QvMacRomanName(QvPreferencesFilePath());
  DEF_OPEN(FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("pdef"));
  OSErr err = OPEN("O", kFileSlotSettings, name.c_str(), 0, 0, 0);
  if (err == noErr) {
    for (int value : {hideIF, printScreen, printForever, thermalPrint, askForRepeat, startLabels, gaplen,
                      greyInterface, int(short(barco))})
      bswrite(kFileSlotSettings, value);
    err = CLOSE(kFileSlotSettings);
  }
  DEF_OPEN(FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("TEXT"));
  if (err != noErr) Message(kMsgPreferencesNotSaved);
  return err == noErr;
}

int prefUpdate() {
  WindowPtr w = PrefWindow();
  if (!w) return 0;
  QvGreyWindowDrawing drawing(w);
  DrawControls(w);
  TextFont(QvFontNumber("Geneva"));
  TextSize(10);
  TextFace(normal);
  for (int i = 0; i < 7; ++i) {
    // Seven independent switches: check boxes, not the round marks of
    // drawMark's classic style, which read as a group of radio buttons.
    drawCheckBox(kMarks[i].x, kMarks[i].y, MarkOn(i) ? 1 : 0);
    BuildStringItem(kMarks[i].labelX, kMarks[i].labelY, 137, kMarks[i].entry);
  }
  BuildStringItem(kThermalFields[0].left, short(kThermalFields[0].top - 8), 137, kThermalHeading);
  for (int i = 1; i <= 4; ++i) {
    const Rect& f = kThermalFields[i - 1];
    BuildStringItem(short(f.right + 8), short(f.bottom - 4), 137, kThermalCaptions[i - 1]);
    if (!TEWin[i]) continue;
    ThreeDTE(TEWin[i]);
    TEUpdate(&(*TEWin[i])->viewRect, TEWin[i]);
  }
  return 0;
}

int doMousePref(short, WindowPtr window, EventRecord* event) {
  if (!window || !event) return finish;
  const QvModalClick click(window, *event);
  if (click.onControl || window != PrefWindow()) return finish;
  for (int i = 0; i < 7; ++i) {
    if (!inMark(window, kMarks[i].x, kMarks[i].y, click.local)) continue;
    ToggleMark(i);
    invalMark(window, kMarks[i].x, kMarks[i].y);
    prefUpdate();
  }
  return finish;
}

int UpdateAll() {
  if (!wp) return 0;
  const Rect r{111, 110, 127, 127};
  InvalWindowRect(wp, &r);
  doUpdate();
  return 0;
}

void prefEvent() {
  WindowPtr w = PrefWindow();
  while (w && finish == 0) {
    EventRecord e;
    if (!WaitNextEvent(kQvModalEventMask, &e, 6, nullptr)) {
      // Nobody can press the button without a screen once nothing is left
      // to come: the window ends as if it had been pressed.
      if (!QvHasDisplay()) finish = 1;
      continue;
    }
    // Return, Enter and Escape close the window as its one button does;
    // other keys are passed over: the thermal fields only show their values.
    if (QvIsDefaultKey(e) || QvIsCancelKey(e)) {
      pressed = 2;
      finish = 1;
      continue;
    }
    QvModalWindowEvent(w, &e, doMousePref, [] { prefUpdate(); });
  }
}

int SetPreferences() {
  for (short n : {kWinSlotPrefs, kWinSlotAnswer, kWinSlotHelp}) CloseAgentWindow(n);
  WindowPtr w = BuildWindowItem(&kPrefBounds, 137, 11, true, 16, 0, false, 0);
  if (!w) return 0;
  win[kWinSlotPrefs] = w;
  curWind = kWinSlotPrefs;
  SelectWindowF(w);
  GrafPtr saved;
  GetPort(&saved);
  carbSetPort(w);
  TextFont(QvFontNumber("Geneva"));
  TextSize(10);
  TextFace(normal);
  CWin[2] = BuildButtonItem(w, 290, 325, 386, 345, 139, 1);
  for (int i = 0; i < 4; ++i) {
    TEHandle te = TENew(&kThermalFields[i], &kThermalFields[i]);
    if (!te) continue;
    TESetAlignment(teCenter, te);
    char text[16];
    std::snprintf(text, sizeof text, "%i", *kThermalValues[i]);
    TESetText(text, long(std::char_traits<char>::length(text)), te);
    TEWin[i + 1] = te;
    TESt[i + 1] = kFieldEditable | kFieldFramed;
  }
  curTE = -1;
  prefUpdate();
  finish = 0;
  pressed = 0;
  WindowPtr previous = activeWindow;
  activeWindow = w;
  prefEvent();
  // A field whose text is no number in range keeps the value it showed.
  for (int i = 0; i < 4; ++i) {
    char text[256];
    GetWindowText(TEWin[i + 1], text, sizeof text);
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end != text && InRange(value, 0, kThermalLimit)) *kThermalValues[i] = int(value);
  }
  activeWindow = wp ? wp : (previous == w ? nullptr : previous);
  CloseAgentWindow(kWinSlotPrefs);
  SetPort(saved);
  QvMarkOptionsMenu();  // the options menu shows the same switches
  QvWritePreferences();
  ThermalSetDefault();  // the thermal fields' values, in "Therm.def"
  finish = 0;
  return 0;
}
