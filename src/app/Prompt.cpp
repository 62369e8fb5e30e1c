// The prompt window: a titled window with a question, a name before the
// entry field and a word after it, the field with the offered answer
// selected, Cancel and OK (the default), and its own modal loop. Return and
// Enter answer OK; Escape, Ctrl-. and the close box cancel. A "How Many"
// prompt may also ask for the number of labels in a second field.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/Shell.h"
#include "app/ShellWindows.h"
#include "app/StandardMenus.h"
#include "render/Print.h"
#include "codes/Codes.h"
#include "state/Shared.h"
#include "support/Strings.h"
#include "support/Support.h"
#include "toolbox/Controls.h"
#include "toolbox/Cursors.h"
#include "toolbox/Events.h"
#include "toolbox/Fonts.h"
#include "toolbox/Resources.h"
#include "toolbox/Windows.h"
#include "ui/Canvas.h"

namespace {

constexpr const char* kHowMany = "How Many";
const Rect kPromptBounds{100, 300, 210, 700};
const Rect kAnswerField{50, 114, 65, 286};
const Rect kLabelsField{75, 90, 90, 120};

char askSg[255], libNameg[255], libPostg[255];

bool HowManyWithCount() { return std::strcmp(libPostg, kHowMany) == 0 && askForRepeat == 1; }

WindowPtr PromptWindow() { return win[kWinSlotAnswer]; }

void CopyText(char (&to)[255], const char* from) { std::snprintf(to, sizeof to, "%s", from ? from : ""); }

void DrawAt(short h, short v, const char* text) {
  Str255 p;
  c2pstrcpy(p, text);
  MoveTo(h, v);
  DrawString(p);
}

void SunkenAround(const Rect& field) {
  Rect r = field;
  InsetRect(&r, -3, -3);
  ThreeDEdge(&r, 1);
}

// A push button titled by an entry of 'STR#' 139 (one can wear the ring
// of the default button).
ControlHandle PushButton(WindowPtr w, const Rect& bounds, short entry) {
  Str255 title;
  GetIndString(title, 139, entry);
  return NewControl(w, &bounds, title, true, 0, 0, 1, pushButProc, 0);
}

void Focus(short n) {
  if (curTE >= 1 && TEWin[curTE]) TEDeactivate(TEWin[curTE]);
  curTE = n;
  if (TEWin[n]) {
    TESetSelect(0, 32767, TEWin[n]);
    TEActivate(TEWin[n]);
  }
}

}  // namespace

void LibRedraw() {
  WindowPtr w = PromptWindow();
  if (!w) return;
  QvGreyWindowDrawing drawing(w);
  TextFont(QvFontNumber("Geneva"));
  TextSize(10);
  TextFace(bold);
  DrawAt(14, 60, libNameg);
  SunkenAround(kAnswerField);
  if (std::strcmp(libPostg, kHowMany) != 0) {
    DrawAt(294, 60, libPostg);
  } else if (askForRepeat == 1) {
    DrawAt(20, 85, libPostg);
    SunkenAround(kLabelsField);
  }
  Str255 question;
  c2pstrcpy(question, askSg);
  DrawAt(short((400 - StringWidth(question)) / 2), 30, askSg);
}

int AnswerUpdate() {
  WindowPtr w = PromptWindow();
  if (!w) return 0;
  LibRedraw();
  GrafPtr saved;
  GetPort(&saved);
  carbSetPort(w);
  DrawControls(w);
  for (int i = 1; i < kNumberedItems; ++i) {
    TEHandle te = TEWin[i];
    if (!te) continue;
    Rect view = (*te)->viewRect;
    setWhite();
    EraseRect(&view);
    TEUpdate(&view, te);
    if (TESt[i] & kFieldInverted) InvertRect(&view);
    if (TESt[i] & kFieldFramed) {
      Rect frame = view;
      InsetRect(&frame, -1, -1);
      PenSize(1, 1);
      FrameRect(&frame);
    }
  }
  SetPort(saved);
  return 0;
}

int doMouseAnswer(short, WindowPtr window, EventRecord* event) {
  if (!window || !event) return finish;
  const QvModalClick click(window, *event);
  if (click.onControl) return finish;
  if (const short n = GetSelectedTERec(click.local); n > 0 && (TESt[n] & kFieldEditable)) {
    TEClick(click.local, false, TEWin[n]);
    if (curTE >= 1 && curTE != n && TEWin[curTE]) TEDeactivate(TEWin[curTE]);
    TEActivate(TEWin[n]);
    curTE = n;
  }
  return finish;
}

void doAnswerKeys(unsigned char key) {
  if (key == 9) {
    if (TEWin[2]) Focus(curTE == 1 ? 2 : 1);
    return;
  }
  if (key == 13 || key == 3) {
    if (curWind == kWinSlotAnswer || curWind == kWinSlotPrefs) {
      pressed = 2;
      finish = 1;
    }
    return;
  }
  // Escape: the prompt is cancelled; the Preferences window closes as its
  // button closes it.
  if (key == kEscapeChar) {
    if (curWind == kWinSlotAnswer || curWind == kWinSlotPrefs) {
      pressed = curWind == kWinSlotAnswer ? 1 : 2;
      finish = 1;
    }
    return;
  }
  if (curTE < 1 || !TEWin[curTE]) return;
  if (curWind == kWinSlotPrefs && !(key >= '0' && key <= '9') && key != 8) return;
  WindowPtr w = win[curWind];
  GrafPtr saved;
  GetPort(&saved);
  if (w) carbSetPort(w);
  TEKey(key, TEWin[curTE]);
  SetPort(saved);
}

int buttonclick(Rect* r, const unsigned char* title) {
  if (!r || !title) return 0;
  // The button draws over what is there: each face gets a clean ground,
  // so the released face carries nothing of the pressed one.
  EraseRect(r);
  Draw3dButton(title, r, 1);
  Delay(5, nullptr);
  EraseRect(r);
  Draw3dButton(title, r, 0);
  return 0;
}

void AnswerEvent() {
  WindowPtr w = PromptWindow();
  while (w && finish == 0) {
    EventRecord e;
    const bool got = WaitNextEvent(kQvModalEventMask, &e, 6, nullptr);
    if (curTE >= 1 && TEWin[curTE]) TEIdle(TEWin[curTE]);
    if (!got) {
      // Without a screen, once nothing is left to come, nobody can answer:
      // the prompt is cancelled.
      if (!QvHasDisplay()) {
        pressed = 1;
        finish = 1;
      }
      continue;
    }
    // The close box cancels, as Cancel does.
    if (e.what == mouseDown) {
      WindowPtr hit = nullptr;
      if (FindWindow(e.where, &hit) == inGoAway && hit == w) {
        if (TrackGoAway(w, e.where)) {
          pressed = 1;
          finish = 1;
        }
        continue;
      }
    }
    // An update draws the whole window: texts, buttons and fields.
    if (QvModalWindowEvent(w, &e, doMouseAnswer, [] { AnswerUpdate(); })) continue;
    switch (e.what) {
      case keyDown:
      case autoKey: {
        // Command keys are commands (Ctrl-. cancels, Ctrl-Q quits once back
        // in the event loop, Ctrl-X, C and V cut, copy and paste the
        // answer), not letters of the answer.
        const unsigned char key = static_cast<unsigned char>(e.message & charCodeMask);
        if (e.modifiers & cmdKey) QvCommandKey(key);
        else doAnswerKeys(key);
        break;
      }
      default: break;
    }
  }
}

char* LibAnswerS(const char* question, char* text, const char* name, const char* post) {
  if (!text) return text;
  CopyText(askSg, question);
  CopyText(libNameg, name);
  CopyText(libPostg, post);
  for (short n : {kWinSlotPrefs, kWinSlotAnswer, kWinSlotHelp}) CloseAgentWindow(n);
  WindowPtr w = BuildWindowItem(&kPromptBounds, 139, 10, true, noGrowDocProc, 0, true, 1);
  if (!w) {
    text[0] = 0;
    return text;
  }
  win[kWinSlotAnswer] = w;
  curWind = kWinSlotAnswer;
  LibRedraw();
  SelectWindowF(w);
  InitCursor();  // the question may come in the middle of work that showed the busy cursor
  GrafPtr saved;
  GetPort(&saved);
  carbSetPort(w);
  TextFont(QvFontNumber("Geneva"));
  TextSize(10);
  TextFace(bold);
  CWin[1] = PushButton(w, Rect{75, 214, 95, 290}, 2);
  CWin[2] = PushButton(w, Rect{75, 310, 95, 386}, 1);
  const Boolean isDefault = true;  // OK: what Return and Enter press
  SetControlData(CWin[2], kControlEntireControl, kControlPushButtonDefaultTag, sizeof isDefault, &isDefault);
  char proposal[255];
  std::snprintf(proposal, sizeof proposal, "%s", text);
  TEWin[1] = TENew(&kAnswerField, &kAnswerField);
  if (TEWin[1]) {
    TESetAlignment(teCenter, TEWin[1]);
    TESetText(proposal, long(std::strlen(proposal)), TEWin[1]);
    TESt[1] = kFieldEditable | kFieldFramed;
  }
  const bool count = HowManyWithCount();
  if (count) {
    TEWin[2] = TENew(&kLabelsField, &kLabelsField);
    if (TEWin[2]) {
      TESetAlignment(teCenter, TEWin[2]);
      TESetText("1", 1, TEWin[2]);
      TESt[2] = kFieldEditable | kFieldFramed;
    }
  }
  curTE = 0;
  Focus(1);
  finish = 0;
  pressed = 0;
  activeWindow = w;
  AnswerUpdate();
  AnswerEvent();
  if (count && TEWin[2]) {
    char labels[256];
    GetWindowText(TEWin[2], labels, sizeof labels);
    char* end = nullptr;
    const long n = std::strtol(labels, &end, 10);
    if (end != labels) {
      if (n >= 1 && n <= kMostLabels) rnLabels = int(n);
      else if (pressed != 1) Message(kMsgHowManyRange);
    }
  }
  GetWindowText(TEWin[1], text, 255);
  if (TEWin[1]) TEDeactivate(TEWin[1]);
  activeWindow = wp;
  CloseAgentWindow(kWinSlotAnswer);
  SetPort(saved);
  if (pressed == 1) text[0] = 0;
  finish = 0;
  return text;
}
