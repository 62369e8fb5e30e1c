// The controls palette ControlsWin: a floating window of command buttons
// for label work and, when widened, a page of personal data (name, company,
// address, phone, web address, one more text and a logo picture) kept in the
// personal-data file. Nothing in the program opens it; the event loop serves
// it while it exists.
#include <algorithm>
#include <cstring>

#include "label/ImportData.h"
#include "label/LabelItems.h"
#include "label/LabelSetup.h"
#include "support/Support.h"
#include "toolbox/Fonts.h"
#include "toolbox/Resources.h"
#include "toolbox/TextEdit.h"
#include "toolbox/Windows.h"
#include "ui/Canvas.h"
#include "ui/Picture.h"

// Events enter through QvControlsWindowEvent, which hands them to the mouse, key and drawing
// routines; a press then sends a number to the DoFile hook or changes the palette itself. The text
// fields and a scratch label item that holds the logo live in globals from ShowControlsWin until
// QvCloseControlsWin. Widening the window loads the stored data into the fields, and narrowing it
// writes them back before the window shrinks.
int gPrefWin = 0;
TEHandle TEchan[kControlsFields] = {};
// Points at one of the TEchan fields and owns nothing; typed keys go there, so it must be cleared
// when the fields are disposed.
TEHandle gcTE = nullptr;
// Gives the picture chooser an item to work on: externalH refers to the logo, chMainCode holds the
// path of the chosen file.
Handle glabTemp = nullptr;

namespace {

QvControlsHooks gHooks{};

constexpr short kNarrow = 200, kWide = 600, kHigh = 400;

// Rectangles are {top, left, bottom, right}.
const Rect kFieldRects[kControlsFields] = {
    {50, 360, 65, 540},   {75, 360, 90, 540},   {100, 360, 160, 540}, {170, 360, 230, 540},
    {240, 360, 255, 540}, {315, 360, 330, 540}, {265, 360, 280, 540},
};
// The personal-data key of each field ("" for field 5, which is never filled).
const char kFieldKeys[kControlsFields] = {'N', 'C', 'A', 'P', 'W', 0, 'M'};
const Rect kPromptBox{20, 30, 80, 170};
const Rect kSetupButton{360, 360, 390, 540};
const Rect kClearButton{305, 360, 340, 410};
const Rect kLogoBox{290, 420, 340, 470};
const Rect kPageFrame{30, 200, 350, 550};
constexpr int kButtons = 7;

// Buttons are 30 high on a pitch of 40: button 0 spans 100 to 130, button 6 spans 340 to 370,
// inside the height of 400.
Rect commandButton(int k) { return Rect{short(100 + 40 * k), 20, short(130 + 40 * k), 190}; }

// Field 5 has a rectangle but no key and no label, so drawing and clicks pass it over.
bool shownField(int k) { return k != 5; }

LabelItem* workingItem() { return glabTemp ? QvLabelItem(glabTemp) : nullptr; }

Handle logo() {
  const LabelItem* it = workingItem();
  return it ? QvHandleOfRef(it->externalH) : nullptr;
}

// The item's logo is released and replaced by picture (which may be null).
void setLogo(Handle picture) {
  LabelItem* it = workingItem();
  if (!it) {
    // The function owns picture even when no item can hold it, so it is disposed here rather than
    // leaked.
    if (picture) DisposeHandle(picture);
    return;
  }
  // Without the comparison, handing in the current logo again would leave externalH referring to a
  // disposed handle.
  if (Handle old = QvHandleOfRef(it->externalH); old && old != picture) DisposeHandle(old);
  it->externalH = QvRefOfHandle(picture);
}

// The chooser links the chosen file to the working item; the logo is that
// file recorded as a picture, so that the page shows it and the
// personal-data file keeps it. Null when it cannot be recorded.
Handle linkedPicture() {
  const LabelItem* it = workingItem();
  if (!it) return nullptr;
  // One byte longer than the item's text and zeroed, so the path is terminated even when
  // chMainCode is full.
  char path[kItemTextSize + 1] = {};
  std::memcpy(path, it->chMainCode, strnlen(it->chMainCode, kItemTextSize));
  return reinterpret_cast<Handle>(QvPictureOfFile(path));
}

short width() {
  Rect all;
  GetWindowPortBounds(ControlsWin, &all);
  return short(all.right - all.left);
}

void invalidate(const Rect* r) {
  if (ControlsWin) myInvalWindowRect(ControlsWin, r);
}

void invalidateAll() {
  if (!ControlsWin) return;
  Rect all;
  GetWindowPortBounds(ControlsWin, &all);
  myInvalWindowRect(ControlsWin, &all);
}

void entry(short list, short index, Str255 out) { GetIndString(out, list, index); }

// The caption of command button k: the page and edit-mode buttons name what
// a press would do.
void buttonTitle(int k, Str255 out) {
  // Button 0 takes entry 3 while the page is open and 4 otherwise; buttons 1 to 4 take entries 5
  // to 8 through 4 + k.
  switch (k) {
    case 0: entry(141, short(gPrefWin == 1 ? 3 : 4), out); break;
    case 5: entry(141, short(geditMode == 1 ? 9 : 10), out); break;
    case 6: entry(140, 16, out); break;
    default: entry(141, short(4 + k), out); break;
  }
}

void drawButton(const Rect& r, const unsigned char* caption) {
  setOrange();
  EraseRect(&r);
  Draw3dButton(caption, &r, 0);
}

void drawLogo() {
  Rect box = kLogoBox;
  setWhite();
  EraseRect(&box);
  ForeColor(blackColor);
  FrameRect(&box);
  ThreeD(&box, 1);
  // An empty handle, such as the clear button leaves, shows as the bare box.
  if (Handle pic = logo(); pic && GetHandleSize(pic) > 0) {
    InsetRect(&box, 2, 2);
    DrawPicture(reinterpret_cast<PicHandle>(pic), &box);
  }
}

void fileCommand(int item) {
  if (gHooks.DoFile) gHooks.DoFile(item);
}

// Shows or hides the windows of edit mode.
void showEditWindows(bool show) {
  for (WindowPtr w : {ToolWin, RulerWin, wp, TabWin}) {
    if (!w) continue;
    if (show) ShowWindow(w);
    else HideWindow(w);
  }
  for (ControlHandle c : disp2Con) {
    if (!c) continue;
    if (show) ShowControl(c);
    else HideControl(c);
  }
  if (disp2) {
    Rect all;
    GetWindowPortBounds(disp2, &all);
    myInvalWindowRect(disp2, &all);
  }
}

void toggleEditMode() {
  geditMode = geditMode == 1 ? 0 : 1;
  showEditWindows(geditMode == 1);
  invalidateAll();
}

void loadPage() {
  for (int k = 0; k < kControlsFields; ++k) {
    if (!kFieldKeys[k] || !TEchan[k]) continue;
    // Keys are Pascal strings, a length byte of 1 and then the letter: field 0 uses {1, 'N'}.
    const unsigned char key[2] = {1, static_cast<unsigned char>(kFieldKeys[k])};
    // Holds a length byte and the 255 characters it can count; zeroed, so a lookup that writes
    // nothing empties the field.
    unsigned char value[258] = {};
    GetFieldData(key, value, nullptr);
    TESetText(value + 1, value[0], TEchan[k]);
  }
  const unsigned char key[2] = {1, 'L'};
  unsigned char value[258] = {};
  Handle picture = NewHandle(0);
  if (picture) GetFieldData(key, value, picture);
  // setLogo takes over the handle and releases the logo of an earlier visit.
  setLogo(picture);
}

}  // namespace

void QvSetControlsHooks(const QvControlsHooks& hooks) { gHooks = hooks; }

void ShowControlsWin() {
  GrafPtr saved = QvCurrentPort();
  // A second call starts afresh, so nothing the globals own is lost when they are assigned below.
  QvCloseControlsWin();
  Rect D;
  GetWindowRect(nullptr, &D);
  // Centred for the wide state although the window opens narrow: on a 1024 by 768 screen the
  // corner is at 212, 184, and widening to 600 then ends up in the middle.
  const short left = short((D.left + D.right) / 2 - 300), top = short((D.top + D.bottom) / 2 - 200);
  Rect r;
  SetRect(&r, left, top, short(left + kNarrow), short(top + kHigh));
  ControlsWin = BuildWindowItem(&r, 139, 8, true, plainDBox, 0, false, 1);
  if (!ControlsWin) {
    SetPort(saved);
    return;
  }
  SelectWindowF(ControlsWin);
  // TextEdit records take the port and font that are current when they are made, so both are set
  // before the TEStyleNew calls.
  SetPort(GetWindowPort(ControlsWin));
  TextFont(applFont);
  TextSize(9);
  TextFace(normal);
  for (int k = 0; k < kControlsFields; ++k) TEchan[k] = TEStyleNew(&kFieldRects[k], &kFieldRects[k]);
  gcTE = TEchan[0];
  if (gcTE) TEActivate(gcTE);
  // Cleared, because setLogo would take leftover bytes in externalH for an old logo to dispose.
  glabTemp = NewHandleClear(sizeof(LabelItem));
  activeWindow = ControlsWin;
  ControlsUpdate();
  SetPort(saved);
}

void QvCloseControlsWin() {
  for (TEHandle& te : TEchan) {
    if (te) TEDispose(te);
    te = nullptr;
  }
  gcTE = nullptr;
  if (glabTemp) {
    // The logo must go while glabTemp still exists, since setLogo finds it through the item;
    // disposing the item alone would leak the picture.
    setLogo(nullptr);
    DisposeHandle(glabTemp);
    glabTemp = nullptr;
  }
  // The next window opens narrow, so the flag behind button 0's caption has to match.
  gPrefWin = 0;
  if (ControlsWin) {
    if (activeWindow == ControlsWin) activeWindow = nullptr;
    KillLocalWin(ControlsWin, 2);
    ControlsWin = nullptr;
  }
}

void ControlsUpdate() {
  if (!ControlsWin) return;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(ControlsWin));
  PenNormal();
  setMauve();
  // Both parts are drawn whatever the width; the port clips what lies right of a narrow window.
  Rect back{0, 0, kHigh, kWide};
  EraseRect(&back);
  DrawDragBar(ControlsWin);
  setMauve();
  ForeColor(blackColor);
  BuildTextItem("Choose what you wish to do from the buttons below", -1, kPromptBox, "Helvetica", 9, normal, 0,
                kJustLeft, kAlignTop);
  QvUseFont("Helvetica", 12, bold);
  Str255 caption;
  for (int k = 0; k < kButtons; ++k) {
    buttonTitle(k, caption);
    drawButton(commandButton(k), caption);
  }
  entry(141, 11, caption);
  drawButton(kSetupButton, caption);
  // The personal-data page, seen once the palette is widened.
  setMauve();
  Rect frame = kPageFrame;
  ForeColor(blackColor);
  FrameRect(&frame);
  ThreeD(&frame, 0);
  QvUseFont("Helvetica", 12, bold);
  BuildStringItem(short(frame.left + 10), short(frame.top + 16), 137, 3);
  QvUseFont("Helvetica", 9, normal);
  // Labels run on without a gap for the hidden field: fields 0 to 4 take strings 4 to 8, field 6
  // takes 9 and the logo 10.
  int label = 4;
  for (int k = 0; k < kControlsFields; ++k) {
    if (!shownField(k)) continue;
    BuildStringItem(short(frame.left + 10), short(kFieldRects[k].top + 11), 137, short(label++));
  }
  BuildStringItem(short(frame.left + 10), short(kLogoBox.top + 11), 137, short(label));
  QvUseFont("Helvetica", 12, bold);
  entry(141, 12, caption);
  drawButton(kClearButton, caption);
  drawLogo();
  for (int k = 0; k < kControlsFields; ++k) {
    if (!shownField(k) || !TEchan[k]) continue;
    const Rect view = (*TEchan[k])->viewRect;
    setWhite();
    EraseRect(&view);
    ThreeDTE(TEchan[k]);
    ForeColor(blackColor);
    TEUpdate(&view, TEchan[k]);
  }
  setWhite();
  ForeColor(blackColor);
  SetPort(saved);
}

// Draws in the current port, so the caller must have set the palette's. The first flush puts the
// pressed look on screen before the wait of 10 ticks, about a sixth of a second.
void ButtonClick(const Rect* r) {
  if (!r) return;
  ThreeD(r, 1);
  QvFlushWindow(ControlsWin);
  Delay(10, nullptr);
  ThreeD(r, 0);
  QvFlushWindow(ControlsWin);
}

void deacChan() {
  for (TEHandle te : TEchan)
    if (te) TEDeactivate(te);
}

void ChangeToSettingsWin() {
  if (!ControlsWin) return;
  // The real width decides, not gPrefWin, which doMouseControls has already flipped: on opening
  // the page the flag is 1 while the width is still 200, so the else branch runs.
  if (width() == kWide) {
    SaveSettings();
    SizeWindow(ControlsWin, kNarrow, kHigh, true);
    if (disp2) ShowWindow(disp2);
  } else {
    SizeWindow(ControlsWin, kWide, kHigh, true);
    if (disp2) HideWindow(disp2);
    loadPage();
  }
  invalidateAll();
}

void SaveSettings() {
  unsigned char key[2] = {1, 'Z'};
  unsigned char value[258] = {1, '1'};
  SaveFieldData(key, value, nullptr);
  for (int k = 0; k < kControlsFields; ++k) {
    if (!kFieldKeys[k] || !TEchan[k]) continue;
    char text[255];
    GetWindowText(TEchan[k], text, sizeof text);  // at most 254 characters
    key[1] = static_cast<unsigned char>(kFieldKeys[k]);
    // The length fits one byte because the text was cut at 254; "Ann" is stored as 3 and the three
    // letters, without the closing zero.
    value[0] = static_cast<unsigned char>(std::strlen(text));
    std::memcpy(value + 1, text, value[0]);
    SaveFieldData(key, value, nullptr);
  }
  key[1] = 'L';
  value[0] = 0;
  SaveFieldData(key, value, logo());
}

void doMouseControls(short /*part*/, WindowPtr window, const EventRecord& event) {
  if (!ControlsWin || window != ControlsWin) return;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(ControlsWin));
  activeWindow = ControlsWin;
  Point p = event.where;
  GlobalToLocal(&p);
  if (p.v >= 0 && p.v < offbar && p.h >= 20 && p.h < 215) {
    DragWindow(ControlsWin, event.where, &dragRect);
    SetPort(saved);
    return;
  }
  // This button, the clear button and the logo box start at 360 or further right, so a press in
  // the narrow window cannot reach them.
  if (PtInRect(p, &kSetupButton)) {
    ButtonClick(&kSetupButton);
    fileCommand(9);
  } else if (PtInRect(p, &kClearButton)) {
    ButtonClick(&kClearButton);
    // An empty handle rather than null, so the next SaveSettings passes on a picture of size 0.
    setLogo(NewHandle(0));
    invalidate(&kLogoBox);
  } else if (PtInRect(p, &kLogoBox)) {
    if (doPictTool(0, 1, glabTemp) == 0) {
      // If the chosen file cannot be recorded, the old logo stays.
      if (Handle picture = linkedPicture()) setLogo(picture);
    }
    invalidate(&kLogoBox);
  } else {
    for (int k = 0; k < kButtons; ++k) {
      const Rect r = commandButton(k);
      if (!PtInRect(p, &r)) continue;
      ButtonClick(&r);
      switch (k) {
        case 0:
          // Flipped before the call, so that the redraw requested there captions the button for
          // the new state.
          gPrefWin = gPrefWin == 1 ? 0 : 1;
          ChangeToSettingsWin();
          break;
        case 1: fileCommand(2); break;
        case 2: fileCommand(9); break;
        case 3: fileCommand(11); break;
        case 4: fileCommand(202); break;
        case 5: toggleEditMode(); break;
        case 6: fileCommand(14); break;
      }
      SetPort(saved);
      return;
    }
    for (int k = 0; k < kControlsFields; ++k) {
      if (!shownField(k) || !TEchan[k] || !PtInRect(p, &(*TEchan[k])->viewRect)) continue;
      // The old caret must go before gcTE moves on, or two fields would look active.
      deacChan();
      gcTE = TEchan[k];
      TEActivate(gcTE);
      TEClick(p, (event.modifiers & shiftKey) != 0, gcTE);
      break;
    }
  }
  SetPort(saved);
}

int doKeysControls(short /*part*/, WindowPtr /*window*/, const EventRecord& event) {
  if (!gcTE || !ControlsWin) return 0;
  GrafPtr saved = QvCurrentPort();
  SetPort(GetWindowPort(ControlsWin));
  TEKey(short(event.message & charCodeMask), gcTE);
  SetPort(saved);
  return 0;
}

// True means the palette has used the event; false leaves it to the caller.
bool QvControlsWindowEvent(const EventRecord& event) {
  if (!ControlsWin) return false;
  switch (event.what) {
    case mouseDown: {
      WindowPtr hit = nullptr;
      const short part = FindWindow(event.where, &hit);
      if (hit != ControlsWin) return false;
      doMouseControls(part, hit, event);
      return true;
    }
    case keyDown:
    case autoKey:
      // Command-key combinations are handed back, so they do not end up as text in a field.
      if (activeWindow != ControlsWin || (event.modifiers & cmdKey)) return false;
      doKeysControls(0, ControlsWin, event);
      return true;
    case updateEvt:
      if (reinterpret_cast<WindowPtr>(event.message) != ControlsWin) return false;
      // BeginUpdate empties the update region; without it the same update event would keep coming
      // back.
      BeginUpdate(ControlsWin);
      ControlsUpdate();
      EndUpdate(ControlsWin);
      return true;
    default:
      return false;
  }
}
