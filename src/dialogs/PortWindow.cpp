// Framework windows: a layout bound to a platform window, its controls made
// from the descriptions, the map from platform windows to framework windows,
// and the key filter and validation of edit texts, which enforce the lengths,
// the allowed characters and the key functions of the descriptions and keep
// the default button disabled while a required field is incomplete.
#include "dialogs/PortableViews.h"
#include "toolbox/Sound.h"
#include "toolbox/TextEdit.h"
#include "toolbox/Windows.h"

namespace PortableViews {

// Ties a control list to a real window and polices typing in its edit texts. Bind enters the
// window in this map, and CreateActualControls makes the widgets and stores their references in
// controls_, where lookups by id find them. The static filter and validator are given just a
// control, so they go from it to its platform window and through this map to the PortWindow. The
// filter decides on a key before it goes in; the validator passes a change on to
// ControlValueChanged. ReleaseWindow undoes the binding and leaves window_ null, which the window
// operations test for.
std::map<WindowPtr, PortWindow*> PortWindow::sWindowMap;

namespace {

// In the order top, left, bottom, right: 570 pixels wide and 430 high.
const Rect kNewWindowBounds{0, 30, 430, 600};
// EditTextFilter treats a pop-up menu showing exactly this text as not yet answered, so it must
// match the menu's item character for character.
const char kChooseAnOption[] = "Choose an option";
constexpr short kBeepTicks = 6;

WindowPtr NewPlatformWindow(short procID) {
  static const unsigned char kNoTitle[] = "\x00";
  // The window starts hidden and without a close box; its reference constant stays 0 until Bind
  // stores the PortWindow there.
  return NewCWindow(nullptr, &kNewWindowBounds, kNoTitle, false, procID, kQvInFront, false, 0);
}

}  // namespace

PortWindow::PortWindow(WindowPtr window) { Bind(window); }

PortWindow::~PortWindow() { ReleaseWindow(); }

// The map and the reference constant hold this object's address, so it must stay in place while
// bound. A window bound earlier has to be released first, as window_ remembers just one.
void PortWindow::Bind(WindowPtr window) {
  window_ = window;
  if (!window) return;
  SetWRefCon(window, reinterpret_cast<long>(this));
  sWindowMap[window] = this;
}

void PortWindow::ReleaseWindow() {
  if (!window_) return;
  // Leaving the map first means that lookups made during the disposal no longer reach this object.
  sWindowMap.erase(window_);
  DisposePlatformControls(window_);
  DisposeWindow(window_);
  // Makes a second call do nothing, so the destructor may follow an earlier release.
  window_ = nullptr;
}

WindowPtr PortWindow::CreatePlatformWindow() { return NewPlatformWindow(noGrowDocProc); }

WindowPtr PortWindow::CreatePlatformDialog() { return NewPlatformWindow(kWindowMovableModalDialogProc); }

PortWindow* PortWindow::PlatformWindowToPortWindow(WindowPtr window) {
  // find, unlike the index operator, adds no empty entry for a window the framework does not own.
  auto it = sWindowMap.find(window);
  return it == sWindowMap.end() ? nullptr : it->second;
}

PortWindow* PortWindow::GetFrontmostWindow() { return PlatformWindowToPortWindow(FrontWindow()); }

void PortWindow::Move(int16_t h, int16_t v) {
  if (window_) MoveWindow(window_, h, v, true);
}

void PortWindow::Resize(int16_t width, int16_t height) {
  if (!window_) return;
  SizeWindow(window_, width, height, true);
  // The hook runs after the platform window has its new size, so an override can measure it.
  PostResize(width, height);
}

void PortWindow::Hide() {
  if (window_) HideWindow(window_);
}

void PortWindow::Show() {
  if (window_) ShowWindow(window_);
}

void PortWindow::SetTitle(const PortString& title) {
  if (window_) SetWTitle(window_, title.Pascal());
}

// A null rect means the whole content area.
void PortWindow::Invalidate(const Rect* rect) {
  if (!window_) return;
  Rect bounds;
  GetWindowPortBounds(window_, &bounds);
  InvalWindowRect(window_, rect ? rect : &bounds);
}

void PortWindow::Validate(const Rect* rect) {
  if (!window_) return;
  Rect bounds;
  GetWindowPortBounds(window_, &bounds);
  ValidWindowRect(window_, rect ? rect : &bounds);
}

void PortWindow::Update() {
  if (!window_) return;
  // Until EndUpdate, drawing is limited to the area that needs it, and that area is marked as
  // done; the two calls must stay paired.
  BeginUpdate(window_);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // EraseRect paints in the current port, so this window's port is set first and the caller's is
  // put back afterwards.
  SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(window_)));
  Rect bounds;
  GetWindowPortBounds(window_, &bounds);
  EraseRect(&bounds);
  DrawPlatformControls(window_);
  SetPort(saved);
  EndUpdate(window_);
}

void PortWindow::ForceRedraw() {
  // Update draws only inside the invalid area, so without this step a window with nothing pending
  // would not be redrawn.
  Invalidate(nullptr);
  Update();
  if (window_) QvFlushWindow(window_);
}

void PortWindow::GetWindowContextSize(int16_t& width, int16_t& height) {
  // Without a window both sizes come out as 0.
  Rect r{};
  if (window_) GetWindowPortBounds(window_, &r);
  width = int16_t(r.right - r.left);
  height = int16_t(r.bottom - r.top);
}

void PortWindow::GetWindowContextRect(Rect& rect) {
  int16_t w, h;
  GetWindowContextSize(w, h);
  rect = Rect{0, 0, h, w};
}

void PortWindow::SetDefaultButton(int16_t id) {
  defaultButton_ = id;
  // The push button draws the default ring.
  MarkDefaultPlatformButton(GetLayoutControl(id));
}

void PortWindow::SetCancelButton(int16_t id) { cancelButton_ = id; }

PortControlRef PortWindow::GetLayoutControl(int16_t id) {
  // The index lookup throws on an empty list; this test turns that case into null.
  if (controls_.empty()) return nullptr;
  const int i = GetControlListIndexFromCommand(id);
  return i < 0 ? nullptr : controls_[size_t(i)].control;
}

void PortWindow::SetRadioButtonRange(int16_t first, int16_t last, int16_t selected) {
  // The int counter can pass 32767, so a range ending there still stops. For 10 to 12 with 11
  // selected the values set are 0, 1, 0; a selected id outside the range clears them all.
  for (int id = first; id <= last; ++id) SetPlatformCheckOrRadioValue(GetLayoutControl(int16_t(id)), id == selected);
}

void PortWindow::SelectLayoutItem(int16_t id) {
  PortControlRef c = GetLayoutControl(id);
  // Other kinds of control have no text to select and are left alone.
  if (GetPlatformControlKind(c) == kLayoutEditText) SelectEditText(c, 0, 32766);
}

void PortWindow::SetFocusToLayoutItem(int16_t id) {
  if (!window_) return;
  SetKeyboardFocus(window_, GetLayoutControl(id));
  DrawPlatformControls(window_);
}

void PortWindow::EnableLayoutItem(int16_t id, bool enable) {
  PortControlRef c = GetLayoutControl(id);
  if (enable) EnablePlatformControl(c);
  else DisablePlatformControl(c);
}

void PortWindow::EnableLayoutItemCommand(int16_t id, bool enable) { EnableLayoutItem(id, enable); }

void PortWindow::ExecuteRules() {
  std::map<int16_t, int16_t> kept;  // the last enabled rule of each key wins
  for (const LayoutRule& rule : info_.rules)
    if (rule.enabled) kept[rule.key] = rule.value;
}

void PortWindow::CreateActualControls() {
  if (!window_) return;
  for (LayoutControl& d : controls_) {
    // The reference is stored before the default button is set below, because SetDefaultButton
    // finds the control through this list.
    d.control = CreatePlatformControl(d.kind, window_, d.title, d.bounds, d.id, int16_t(d.value), d.isDefault, d.aux,
                                      d.text);
    if (d.kind == kLayoutListBox) {
      for (const PortString& item : d.items) AddListBoxItem(d.control, 9999, item);
      // A list box starts with its first row selected, whatever value its description gives.
      SelectListBoxItem(d.control, 0);
    }
    if (d.isDefault) SetDefaultButton(d.id);
    if (d.isCancel) SetCancelButton(d.id);
  }
  DrawPlatformControls(window_);
}

// Counts the character about to be typed: with a maximum of 8, a text of 7 passes and a text of 8
// does not.
bool PortWindow::textlenfilter(int16_t maxLength, PortString text) { return text.Length() + 1 <= maxLength; }

bool PortWindow::textminfilter(int16_t minLength, PortString text) { return text.Length() >= minLength; }

bool PortWindow::customFilter(int16_t, PortString) { return true; }

bool PortWindow::inputFilter(PortString allowed, int16_t character) {
  // The mask keeps the low byte, the character as PortString stores it; the comparison is
  // case-sensitive.
  return allowed.CountCharsMatching(static_cast<char>(character & 0xFF)) > 0;
}

bool PortWindow::keyFilter(const LayoutControl&, int, int) { return true; }

// Looks at the other required fields first, then tests the key against each description that uses
// this control. A refused key returns at once, leaving the default button as it was. Controls in
// windows outside the map accept every key.
bool PortWindow::EditTextFilter(PortControlRef control, unsigned char character) {
  PortWindow* w = PlatformWindowToPortWindow(GetPlatformControlWindow(control));
  if (!w) return true;
  ControlList& list = w->controls_;
  PortControlRef defaultButton = w->GetLayoutControl(w->defaultButton_);
  bool incomplete = false;
  for (LayoutControl& d : list) {
    if (d.control == control || !d.required || (d.kind != kLayoutEditText && d.kind != kLayoutPopupMenu)) continue;
    PortString current;
    if (d.kind == kLayoutPopupMenu) {
      GetTextOfMenuControlItem(d.control, GetMenuControlSelection(d.control), current);
    } else {
      GetEditTextText(d.control, current);
      d.text = current;
    }
    if (d.text.Length() < d.minLength - 1 || current.Length() == 0 || current == kChooseAnOption) incomplete = true;
  }
  bool reachesMinimum = true;
  bool testsMinimum = false;
  for (size_t i = 0; i < list.size(); ++i) {
    LayoutControl& d = list[i];
    if (d.control != control) continue;
    if (character == 8 || character == 127) {
      if (d.minLength != 0 && d.text.Length() < d.minLength) incomplete = true;
      // Deleting keys skip the length, character and key function tests, so a full field can still
      // be shortened.
      continue;
    }
    // Tab and the keys that only move the caret (the arrows, Home, End).
    if (character == 9 || (character >= 28 && character <= 31) || character == kHomeKey || character == kEndKey)
      continue;
    if (d.maxLength != 0 || d.minLength != 0) {
      // The text is read before the key goes in, so the tests below must allow for one more
      // character.
      GetEditTextText(control, d.text);
      // A field without a maximum takes any number of characters.
      if (d.maxLength > 0 && !textlenfilter(int16_t(d.maxLength), d.text)) {
        SysBeep(kBeepTicks);
        return false;
      }
      if (d.minLength != 0) {
        testsMinimum = true;
        // With a minimum of 5, a text of 4 passes, since this key makes it 5; a text of 3 does
        // not.
        if (d.text.Length() < d.minLength - 1) reachesMinimum = false;
      }
    }
    if (d.customFilter != 0) customFilter(int16_t(d.customFilter), d.text);
    if (d.allowedChars.Length() > 0 && !inputFilter(d.allowedChars, character)) {
      SysBeep(kBeepTicks);
      return false;
    }
    int32_t accepted = 1;
    // A function pointer takes precedence over a name. Either receives the index in the list, not
    // the control's id, and refuses the key by returning 0.
    if (d.keyFunc) accepted = d.keyFunc(control, int32_t(i), static_cast<char>(character));
    else if (d.keyFuncName.Length() > 0) accepted = keyDispatch(control, int32_t(i), static_cast<char>(character), d.keyFuncName.CStr());
    if (accepted == 0) {
      SysBeep(kBeepTicks);
      return false;
    }
  }
  // The default button follows a field with a minimum length only once the
  // key is known to go in.
  if (testsMinimum && !reachesMinimum) incomplete = true;
  // Anything incomplete disables the button, while enabling it also takes a field whose minimum
  // was tested during this key.
  if (incomplete) DisablePlatformControl(defaultButton);
  else if (testsMinimum) EnablePlatformControl(defaultButton);
  return true;
}

void PortWindow::EditTextValidator(PortControlRef control) {
  PortWindow* w = PlatformWindowToPortWindow(GetPlatformControlWindow(control));
  if (!w) return;
  bool any = false;
  // The list may change under a call: walk it by index, reading each id afresh.
  for (size_t i = 0; i < w->controls_.size(); ++i) {
    if (w->controls_[i].control != control) continue;
    any = true;
    w->ControlValueChanged(control, w->controls_[i].id);
  }
  // A control that no description holds is still reported, with id 0.
  if (!any) w->ControlValueChanged(control, 0);
}

}  // namespace PortableViews
