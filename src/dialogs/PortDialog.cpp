// The modal dialog: a movable modal window centred on the screen, laid out
// automatically or at fixed positions, with its own event loop. Hits on
// controls arrive as ItemHit; a closing control validates, writes every
// control's state back into the descriptions and ends the loop. Nobody can
// answer a dialog in an unattended run or, without a display, once no event
// is left: it is then answered with its default button.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "dialogs/PortableViews.h"
#include "toolbox/Events.h"
#include "toolbox/Fonts.h"
#include "toolbox/Handles.h"
#include "toolbox/Launch.h"
#include "toolbox/Scrap.h"
#include "toolbox/Sound.h"
#include "toolbox/TextEdit.h"
#include "toolbox/Windows.h"

namespace PortableViews {

namespace {

constexpr RGBColor kDialogBackground{0xECEC, 0xECEC, 0xECEC};
constexpr UInt32 kSleepTicks = 6;
constexpr unsigned char kEnter = 3, kBackspace = 8, kTab = 9, kReturn = 13, kEscape = 27;

void (*gShownObserver)(PortDialog&) = nullptr;

}  // namespace

PortDialog::PortDialog(const ControlList& controls, const PortDialogInfo& info) : dialogInfo_(info) {
  controls_ = controls;
  defaultButton_ = -1;
}

void PortDialog::SetShownObserver(void (*observer)(PortDialog&)) { gShownObserver = observer; }

void PortDialog::LayoutControls(LayoutNode& root) {
  Layout::LayoutControls(root);
  int16_t h = 0, v = 0;
  GetDialogSpacing(1, h, v);
  MoveChild(root, uint16_t(h), uint16_t(v));
  dialogInfo_.width = int16_t(root.width + 2 * h);
  dialogInfo_.height = int16_t(root.height + 2 * v);
}

int16_t PortDialog::DoModal() {
  window_ = CreatePlatformDialog();
  if (!window_) return 0;
  if (!laidOut_) {
    laidOut_ = true;
    pristineRoot_ = dialogInfo_.root;
    for (const LayoutControl& c : controls_) pristineBounds_.push_back(c.bounds);
  } else {
    // Another run: the group boxes of the last layout go, the places come back.
    while (controls_.size() > pristineBounds_.size() && controls_.back().kind == kLayoutGroupBox) controls_.pop_back();
    dialogInfo_.root = pristineRoot_;
    for (size_t i = 0; i < controls_.size() && i < pristineBounds_.size(); ++i) controls_[i].bounds = pristineBounds_[i];
  }
  if (dialogInfo_.autoLayout) LayoutControls(dialogInfo_.root);
  else LayoutBoxSet(dialogInfo_.root);
  // Centred on the screen that holds the front window (the layer's desktop).
  const Rect screen = QvDesktopBounds();
  const int width = dialogInfo_.width, height = dialogInfo_.height;
  const int left = screen.left + (screen.right - screen.left - width) / 2;
  const int top = screen.top + (screen.bottom - screen.top - height) / 2;
  MoveWindow(window_, int16_t(left), int16_t(top), true);
  SizeWindow(window_, int16_t(width > 0 ? width : 1), int16_t(height > 0 ? height : 1), false);
  SetWTitle(window_, dialogInfo_.title.Pascal());
  Bind(window_);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(window_)));
  RGBBackColor(&kDialogBackground);
  UseDialogFont();
  Rect bounds;
  GetWindowPortBounds(window_, &bounds);
  EraseRect(&bounds);
  done_ = quit_ = false;
  CreateActualControls();
  for (const LayoutControl& d : controls_) {
    if (d.kind != kLayoutPushButton) continue;
    if (d.isDefault) SetDefaultButton(d.id);
    if (d.isCancel) SetCancelButton(d.id);
  }
  if (dialogInfo_.startFunc.Length() > 0) startfuncDispatch(window_, controls_, dialogInfo_.startFunc.CStr());
  InitialSetup();
  // The first field that takes typing has the keyboard focus.
  for (const LayoutControl& d : controls_) {
    if (d.kind == kLayoutEditText && d.aux != 1 && IsPlatformControl(d.control)) {
      SetKeyboardFocus(window_, d.control);
      break;
    }
  }
  SelectWindow(window_);
  ShowWindow(window_);
  EraseRect(&bounds);
  DrawPlatformControls(window_);
  ValidWindowRect(window_, &bounds);
  QvFlushWindow(window_);
  if (gShownObserver) gShownObserver(*this);
  if (QvIsUnattended()) AnswerDefault();
  else RunModalLoop();
  if (dialogInfo_.endFunc.Length() > 0) endfuncDispatch(window_, controls_, dialogInfo_.endFunc.CStr());
  ReleaseWindow();
  SetPort(saved);
  return result_;
}

void PortDialog::RunModalLoop() {
  while (!quit_) {
    EventRecord e;
    if (!WaitNextEvent(kQvModalEventMask, &e, kSleepTicks, nullptr)) {
      // Without a screen and with nothing left to come, nobody can answer.
      if (!QvHasDisplay()) AnswerDefault();
      else IdlePlatformControls(window_);
      IdleTime();
      continue;
    }
    switch (e.what) {
      case mouseDown: HandleMouseDown(e); break;
      case keyDown:
      case autoKey: HandleKey(e); break;
      case updateEvt:
        if (reinterpret_cast<WindowPtr>(e.message) == window_) Update();
        break;
      default: break;
    }
  }
}

void PortDialog::AnswerDefault() {
  PortControlRef button = GetLayoutControl(defaultButton_);
  if (defaultButton_ >= 0 && IsPlatformControlEnabled(button)) ItemHit(defaultButton_);
  if (done_) return;
  // The default could not close it: it closes as cancelled, and the run
  // learns that the dialog was not answered.
  std::fprintf(stderr, "Quorvel dialog \"%s\": nobody could answer it; closed as cancelled.\n",
               MacRomanToUtf8(dialogInfo_.title.CStr()).c_str());
  QvRecordFailure();
  CloseDialog(cancelButton_ >= 0 ? cancelButton_ : 0, false);
}

void PortDialog::HandleMouseDown(const EventRecord& e) {
  WindowPtr w = nullptr;
  const short part = FindWindow(e.where, &w);
  if (w != window_) {
    SysBeep(1);  // the dialog is modal
    return;
  }
  if (part == inDrag) {
    const Rect desk = QvDesktopBounds();
    DragWindow(window_, e.where, &desk);
    return;
  }
  if (part != inContent) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(window_)));
  Point local = e.where;
  GlobalToLocal(&local);
  SetPort(saved);
  PortControlRef c = FindPlatformControl(window_, local);
  if (!c || !TrackPlatformControl(c, local)) return;
  // A control hit reaches every description that holds the control.
  bool any = false;
  for (size_t i = 0; i < controls_.size() && !quit_; ++i) {
    if (controls_[i].control != c) continue;
    any = true;
    ControlValueChanged(c, controls_[i].id);
  }
  if (!any) ControlValueChanged(c, 0);
}

void PortDialog::PressButton(int16_t id) {
  if (id < 0) return;
  PortControlRef c = GetLayoutControl(id);
  if (!c || !IsPlatformControlEnabled(c)) return;
  ControlValueChanged(c, id);
}

void PortDialog::MoveFocus(bool backwards) {
  std::vector<PortControlRef> fields;
  for (const LayoutControl& d : controls_)
    if (d.kind == kLayoutEditText && d.aux != 1 && IsPlatformControl(d.control)) fields.push_back(d.control);
  if (fields.empty()) return;
  PortControlRef focus = GetKeyboardFocus(window_);
  size_t at = 0;
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i] == focus) at = backwards ? (i + fields.size() - 1) % fields.size() : (i + 1) % fields.size();
  SetKeyboardFocus(window_, fields[at]);
  SelectEditText(fields[at], 0, 32766);
}

void PortDialog::HandleKey(const EventRecord& e) {
  const unsigned char c = static_cast<unsigned char>(e.message & charCodeMask);
  const bool command = (e.modifiers & cmdKey) != 0;
  if (command && c == '.') return PressButton(cancelButton_);
  PortControlRef focus = GetKeyboardFocus(window_);
  if (command) return CommandKeyInField(focus, c);
  if (c == kEscape) return PressButton(cancelButton_);
  if (c == kReturn || c == kEnter) return PressButton(defaultButton_);
  if (!focus) return;
  if (!EditTextFilter(focus, c)) return;
  if (c == kTab) return MoveFocus((e.modifiers & shiftKey) != 0);
  KeyPlatformControl(focus, c, e.modifiers);
  EditTextValidator(focus);
}

// A cut goes through the key filter as a deletion does, and a paste as its
// characters typed one by one, up to the first one the field refuses: no
// command puts into a field what typing could not.
void PortDialog::CommandKeyInField(PortControlRef focus, unsigned char c) {
  if (!focus) return;
  switch (std::toupper(c)) {
    case 'A':
    case 'C': KeyPlatformControl(focus, c, cmdKey); return;
    case 'X':
      if (!EditTextFilter(focus, kBackspace)) return;
      KeyPlatformControl(focus, c, cmdKey);
      EditTextValidator(focus);
      return;
    case 'V': {
      Handle text = NewHandle(0);
      if (!text) return;
      long offset = 0;
      // No field holds more than kQvTEMaxLength characters.
      const long n = std::min<long>(GetScrap(text, FOUR_CHAR_CODE("TEXT"), &offset), kQvTEMaxLength);
      for (long i = 0; i < n && *text; ++i) {
        const unsigned char typed = static_cast<unsigned char>((*text)[i]);
        if (typed < ' ' || !EditTextFilter(focus, typed)) break;
        KeyPlatformControl(focus, typed);
      }
      DisposeHandle(text);
      EditTextValidator(focus);
      return;
    }
    default: return;
  }
}

void PortDialog::ControlValueChanged(PortControlRef, int16_t id) { ItemHit(id); }

bool PortDialog::ItemHit(int16_t id) {
  if (controls_.empty()) return false;
  const int index = GetControlListIndexFromCommand(id);
  if (index < 0) return false;
  PortControlRef control = controls_[size_t(index)].control;
  const int16_t kind = controls_[size_t(index)].kind;
  if (kind == kLayoutRadioButton) {
    const int16_t group = controls_[size_t(index)].radioGroup;
    for (size_t i = 0; i < controls_.size(); ++i)
      if (controls_[i].kind == kLayoutRadioButton && controls_[i].radioGroup == group)
        SetPlatformCheckOrRadioValue(controls_[i].control, int16_t(i == size_t(index)));
  } else if (kind == kLayoutCheckBox) {
    SetPlatformCheckOrRadioValue(control, GetPlatformCheckOrRadioValue(control) == 0 ? 1 : 0);
  }
  if (controls_[size_t(index)].buttonFunc) controls_[size_t(index)].buttonFunc(control, index);
  else if (controls_[size_t(index)].buttonFuncName.Length() > 0) buttonDispatch(control, index, controls_);
  LayoutControl& d = controls_[size_t(index)];
  if (d.closesDialog) {
    if (d.keepOpen) d.keepOpen = false;
    else CloseDialog(id, !d.isCancel);
  }
  return false;
}

int PortDialog::KeyDown(int16_t id, char) {
  if (!controls_.empty()) GetControlListIndexFromCommand(id);
  return 0;
}

void PortDialog::CloseDialog(int16_t id, bool validate) {
  if (validate && !ValidData()) return;
  done_ = true;
  result_ = id;
  for (LayoutControl& d : controls_) {
    switch (d.kind) {
      case kLayoutCheckBox:
      case kLayoutRadioButton: d.value = GetPlatformCheckOrRadioValue(d.control); break;
      case kLayoutListBox:
        d.value = GetListBoxSelection(d.control);
        GetTextOfListBoxItem(d.control, d.value, d.text);
        break;
      case kLayoutPopupMenu:
        d.value = GetMenuControlSelection(d.control);
        GetTextOfMenuControlItem(d.control, d.value, d.text);
        break;
      case kLayoutEditText: GetEditTextText(d.control, d.text); break;
      default: break;
    }
  }
  LastChance(id);
  quit_ = true;
}

}  // namespace PortableViews
