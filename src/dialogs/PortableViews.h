// The dialog framework: a string type, the records that describe a dialog
// (controls, a tree of layout boxes, the dialog record), the automatic and
// fixed layouts, the framework's controls over the platform layer's widgets,
// framework windows and the modal dialog with its own event loop.
//
// A caller fills a control list and a dialog record, makes a PortDialog of
// them, runs DoModal and reads the values that closing wrote back into the
// dialog's own control list (GetControlList).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "toolbox/Drawing.h"
#include "toolbox/Events.h"
#include "toolbox/Lists.h"
#include "toolbox/MacTypes.h"
#include "toolbox/MenuTypes.h"
#include "toolbox/WindowTypes.h"

namespace PortableViews {

// ---------------------------------------------------------------------------
// Strings and errors.

// The string source's own helpers for zero-terminated texts: the length;
// a copy with its zero byte (destination holds length + 1 bytes), giving
// the bytes copied; and a copy of at most n characters without a zero byte,
// giving the characters copied.
size_t mystrlen(const char* text);
size_t mystrcpy(char* destination, const char* source);
size_t mystrncpy(char* destination, const char* source, size_t n);

// At most 255 Mac Roman characters in a buffer of 257 bytes: the length in
// byte 0, the characters, and a zero byte after the last one, so the buffer
// is both a length-prefixed and a zero-terminated text. Longer sources are
// cut to their first 255 characters. Positions are 1-based (index 0 is the
// length byte).
class PortString {
 public:
  PortString();
  PortString(const char* text);           // NOLINT: texts convert freely
  PortString(const unsigned char* text);  // NOLINT: length-prefixed
  PortString(const PortString& other);
  PortString& operator=(const PortString& other);
  PortString& operator=(const char* text);
  PortString& operator=(const unsigned char* text);

  void SetValue(const char* text);
  void SetValue(const unsigned char* text);
  void SetValue(const PortString& other);
  void SetValue(const std::string& text);
  void SetEmpty();

  unsigned char GetLength() const { return buf_[0]; }
  int Length() const { return buf_[0]; }
  bool operator==(const PortString& other) const;
  bool operator==(const char* text) const;
  bool operator!=(const PortString& other) const { return !(*this == other); }
  bool operator!=(const char* text) const { return !(*this == text); }
  bool CaseBlindEqual(const PortString& other) const;
  uint16_t CountCharsMatching(char c) const;
  void Left(int count, PortString& out) const;
  void Right(int count, PortString& out) const;
  void Mid(uint8_t start, uint8_t count, PortString& out) const;
  bool FindSubString(PortString sub, uint8_t* pos) const;
  std::string GetStdString() const;

  void Append(const char* text);
  void Append(const unsigned char* text);
  void Append(const PortString& other);
  PortString& operator+=(const PortString& other);
  void AddCharsAtStart(PortString first, PortString second);
  void MakeUpper();
  void DeleteCharAtPos(int16_t pos);
  bool ReplaceSubString(PortString find, PortString replacement);
  void RemoveWhiteSpace();
  void ResolveAfterPascalWrite();
  void ResolveAfterCWrite();
  void SetValueFromResource(int16_t id);
  void SetValueFromResource(uint8_t list, uint8_t index);

  unsigned char& operator[](int index) { return buf_[index]; }
  unsigned char operator[](int index) const { return buf_[index]; }
  // The two views: the buffer itself (length-prefixed) and the characters.
  unsigned char* Pascal() { return buf_; }
  const unsigned char* Pascal() const { return buf_; }
  char* CStr() { return reinterpret_cast<char*>(buf_ + 1); }
  const char* CStr() const { return reinterpret_cast<const char*>(buf_ + 1); }
  operator unsigned char*() { return buf_; }
  operator const unsigned char*() const { return buf_; }
  operator char*() { return CStr(); }
  operator const char*() const { return CStr(); }

 private:
  void Set(const char* text, size_t length);
  void AppendBytes(const char* text, size_t length);
  unsigned char buf_[257];
};

// The framework's exception: thrown only by a control lookup in an empty
// control list.
struct UtException {
  UtException(int32_t code, const char* message, const char* file, uint32_t line);
  // Formats the exception into a text of its own and shows nothing.
  void Display() const;
  char message[80];
  char file[80];
  uint32_t line;
  int32_t code;
};

inline constexpr const char* kFailedMessage = "Assertion failed (file/line/expression) : ";
// Builds the assertion text and hands it to the platform's debugger string
// (standard error here).
void PortAssertFailed(const char* file, int32_t line, const char* expression);

// ---------------------------------------------------------------------------
// The description model.

enum : int16_t {
  kLayoutScrollBar = 20000,
  kLayoutPushButton = 20001,
  kLayoutCheckBox = 20002,
  kLayoutRadioButton = 20003,
  kLayoutListBox = 20004,
  kLayoutPopupMenu = 20005,
  kLayoutStaticText = 20006,
  kLayoutEditText = 20007,
  kLayoutIcon = 20008,
  kLayoutPicture = 20009,
  kLayoutGroupBox = 20010,
};

// Node kinds below 0; a kind of 0 or more is a leaf for the control with that id.
enum : int16_t { kLayoutHorizontalBox = -1, kLayoutVerticalBox = -2, kLayoutFill = -3, kLayoutEmpty = -4 };

struct PortControl;
typedef PortControl* PortControlRef;  // a framework control of a window

typedef int32_t (*ButtonFunc)(PortControlRef control, int32_t index);
typedef int32_t (*KeyFunc)(PortControlRef control, int32_t index, char character);

struct LayoutControl {
  int16_t kind = 0;
  int16_t id = 0;
  PortString title;
  Rect bounds{};
  int16_t aux = 0;
  bool fixedWidth = false;
  bool fixedHeight = false;
  int16_t radioGroup = 0;
  bool isDefault = false;
  bool isCancel = false;
  bool closesDialog = false;
  bool keepOpen = false;
  std::vector<PortString> items;
  int32_t value = 0;
  PortString text;
  PortControlRef control = nullptr;
  int32_t maxLength = 0;
  int32_t minLength = 0;
  int32_t customFilter = 0;
  PortString allowedChars;
  int32_t required = 0;
  PortString keyFuncName;
  PortString buttonFuncName;
  ButtonFunc buttonFunc = nullptr;
  KeyFunc keyFunc = nullptr;
};

struct LayoutNode {
  int16_t kind = 0;
  bool framed = false;
  PortString title;
  uint16_t frameControlIndex = 0;
  int16_t x = 0, y = 0;
  uint16_t width = 0, height = 0;
  int16_t panelId = 0;
  std::vector<LayoutNode> children;
};

struct LayoutRule {
  int16_t first = 0;
  int16_t key = 0;
  int16_t third = 0;
  PortString text;
  int16_t value = 0;
  bool enabled = false;
};

typedef char* (*DialogHook)();

struct PortDialogInfo {
  PortString title;
  int16_t width = 0, height = 0;
  LayoutNode root;
  bool autoLayout = false;
  PortString completeText, incompleteText;
  std::vector<LayoutRule> rules;
  DialogHook hook = nullptr;
  PortString startFunc;
  PortString endFunc;
};

typedef std::vector<LayoutControl> ControlList;

void SetRectTLBR(Rect& rect, int16_t top, int16_t left, int16_t bottom, int16_t right);

// ---------------------------------------------------------------------------
// Layout.

// Per-kind metrics of the automatic layout.
struct AVControlMetrics {
  bool measureText = false;
  int16_t baseHeight = 0;
  int16_t minWidth = 0;
  int16_t extraWidth = 0;
  int16_t lineHeight = 0;
};

// The appearance whose metrics and spacings the layout uses: Aqua (the
// platform's default) or classic. Asked anew at every measurement.
bool IsAquaAppearance();
void SetAquaAppearance(bool aqua);

// Ascent and descent of a font information record.
double GetMetricAscent(const FontInfo& info);
double GetMetricDescent(const FontInfo& info);

// The font the framework measures and draws its texts in: the platform's
// system font at 12 points.
void UseDialogFont();

class Layout {
 public:
  Layout() = default;
  virtual ~Layout() = default;

  // Automatic layout of the tree: every control measured, then the boxes.
  virtual void LayoutControls(LayoutNode& root);
  void MeasureAllControls();
  void GetControlTypeSize(int16_t kind, PortString title, int16_t& height, int16_t& width);
  static void GetControlTypeMetrics(int16_t kind, AVControlMetrics& metrics);
  // Wraps title within limit pixels; the starts of its lines.
  static void GetTextLineBreaks(const PortString& title, int limit, std::vector<int>& lineStarts);
  static void GetDialogSpacing(int type, int16_t& first, int16_t& second);
  int16_t GetSpacingBetweenLayoutNodes(const LayoutNode& node, const LayoutNode& next, bool vertical);
  void LayoutBox(LayoutNode& node);
  void ExpandFills(LayoutNode& node, uint16_t newWidth, uint16_t newHeight);
  void MoveChild(LayoutNode& node, uint16_t dx, uint16_t dy);
  // Fixed layout: positions from the descriptions, group boxes added.
  void LayoutBoxSet(LayoutNode& node);
  void ShowHidePanelByID(LayoutNode& node, int16_t panelId, bool show);
  // Index of the last control with the id, -1 when none has it; throws
  // UtException on an empty list.
  int GetControlListIndexFromCommand(int16_t id) const;
  void SetControlList(const ControlList& list) { controls_ = list; }
  ControlList& GetControlList() { return controls_; }
  const ControlList& GetControlList() const { return controls_; }
  PortDialogInfo& GetLayoutInfo() { return info_; }

  // Group boxes made by the automatic layout take ids from here (20000 up).
  static int16_t genCommandID;

 protected:
  ControlList controls_;
  PortDialogInfo info_;

 private:
  int LeafIndex(const LayoutNode& node) const;
};

// ---------------------------------------------------------------------------
// Framework controls over the platform layer's widgets.

// Makes a control of the kind in the window (visible, reference constant 0);
// null for a kind outside 20000 to 20010. id and isDefault play no part.
PortControlRef CreatePlatformControl(int16_t kind, WindowPtr window, const PortString& title, const Rect& bounds,
                                     int16_t id, int16_t value, bool isDefault, int16_t aux, const PortString& text);
// Disposes every framework control of the window (before the window goes).
void DisposePlatformControls(WindowPtr window);
// True while the control exists.
bool IsPlatformControl(PortControlRef control);
int16_t GetPlatformControlKind(PortControlRef control);
WindowPtr GetPlatformControlWindow(PortControlRef control);
Rect GetPlatformControlRect(PortControlRef control);
bool IsPlatformControlEnabled(PortControlRef control);
bool IsPlatformControlVisible(PortControlRef control);
// Draws every visible control of the window: group boxes first, then the
// others in the order they were made.
void DrawPlatformControls(WindowPtr window);
void DrawPlatformControl(PortControlRef control);
// The front-most (last made) visible control of the window at the local
// point, group boxes and static texts left out; null when there is none.
PortControlRef FindPlatformControl(WindowPtr window, Point local);

void SetPlatformCheckOrRadioValue(PortControlRef control, int16_t value);
int16_t GetPlatformCheckOrRadioValue(PortControlRef control);
void SetScrollbarControlValue(PortControlRef control, int16_t value);
int16_t GetScrollbarControlValue(PortControlRef control);
void SetScrollbarControlRange(PortControlRef control, int16_t min, int16_t max);
void SetStaticTextText(PortControlRef control, const PortString& text);
void SetEditTextText(PortControlRef control, const PortString& text);
void GetEditTextText(PortControlRef control, PortString& text);
int GetEditTextLen(PortControlRef control, const PortString& text);
// A push button drawn as the default button (the one Return presses).
void MarkDefaultPlatformButton(PortControlRef control);
void EnablePlatformControl(PortControlRef control);
void DisablePlatformControl(PortControlRef control);
void ShowPlatformControl(PortControlRef control);
void HidePlatformControl(PortControlRef control);
void MovePlatformControl(PortControlRef control, const Rect& rect);
void MoveScrollbarControl(PortControlRef control, const Rect& rect);

int CountListBoxItems(PortControlRef control);
int GetListBoxSelection(PortControlRef control);
void GetTextOfListBoxItem(PortControlRef control, int row, PortString& text);
void AddListBoxItem(PortControlRef control, int row, const PortString& text);
void DeleteListBoxItem(PortControlRef control, int row);
void SelectListBoxItem(PortControlRef control, int row);

int CountMenuControlItems(PortControlRef control);
// Where a pop-up menu shows its chosen item (local); the menu opens over it.
Rect GetPopupMenuBox(PortControlRef control);
int GetMenuControlSelection(PortControlRef control);
void SelectMenuControlItem(PortControlRef control, int index);
void GetTextOfMenuControlItem(PortControlRef control, int index, PortString& text);
void DeleteMenuControlItem(PortControlRef control, int index);
// Inserts the item so that it becomes item index (0-based).
void AddMenuControlItem(PortControlRef control, int index, const PortString& text);
// Inserts the item after item position - 1 (the platform reads its item
// syntax in the text), so that it becomes item position (from 1).
void InsertItemIntoMenu(MenuHandle menu, const PortString& text, int position);
// A new menu; the title "APPLE" becomes the one character 20 (the apple).
MenuHandle CreateNewMenu(int16_t id, const PortString& title);
// The list of a list box control in the window: the bounds less the
// vertical scroll bar at the right (and a one-pixel frame), no rows, one
// column, the row height the font gives.
ListHandle CreateListBoxControl(WindowPtr window, const Rect& bounds);

// Edit texts: the one with the keyboard focus in its window (null: none).
PortControlRef GetKeyboardFocus(WindowPtr window);
void SetKeyboardFocus(WindowPtr window, PortControlRef control);
// Selects characters start..end of an edit text.
void SelectEditText(PortControlRef control, int start, int end);

// Following the user on a control (the platform's standard handling): a
// press at the local point tracks buttons, check boxes, radio buttons and
// scroll bars, opens a pop-up menu, clicks into an edit text or a list.
// True when the press ended as a hit on the control.
bool TrackPlatformControl(PortControlRef control, Point local);
// A typed key into an edit text, with its modifiers: the editing keys every
// text field answers (QvTEEditKey: Ctrl-A, Ctrl-X/C/V, Shift with the caret
// keys). No filters: see PortWindow.
void KeyPlatformControl(PortControlRef control, unsigned char character, EventModifiers modifiers = 0);
// Blinks the caret of the focused edit text.
void IdlePlatformControls(WindowPtr window);

// ---------------------------------------------------------------------------
// Framework windows.

class PortWindow : public Layout {
 public:
  PortWindow() = default;
  explicit PortWindow(WindowPtr window);
  ~PortWindow() override;
  PortWindow(const PortWindow&) = delete;
  PortWindow& operator=(const PortWindow&) = delete;

  virtual bool OKToClose() { return true; }
  virtual void Close() {}
  virtual void PostResize(int16_t, int16_t) {}
  virtual int ScrollButtonAmount(PortControlRef) { return 16; }
  virtual int ScrollPageAmount(PortControlRef) { return 160; }
  virtual void ControlValueChanged(PortControlRef, int16_t) {}
  virtual void ListBoxDoubleClicked(PortControlRef, int16_t) {}

  static WindowPtr CreatePlatformWindow();
  static WindowPtr CreatePlatformDialog();
  static PortWindow* PlatformWindowToPortWindow(WindowPtr window);
  static PortWindow* GetFrontmostWindow();
  static void RegisterWindowClasses(void*, void*, void*) {}

  void Move(int16_t h, int16_t v);
  void Resize(int16_t width, int16_t height);
  void Hide();
  void Show();
  void SetTitle(const PortString& title);
  void Invalidate(const Rect* rect);
  void Validate(const Rect* rect);
  void Update();
  void ForceRedraw();
  void GetWindowContextSize(int16_t& width, int16_t& height);
  void GetWindowContextRect(Rect& rect);
  bool CanResize() const { return canResize_; }
  int16_t GetDefaultButton() const { return defaultButton_; }
  void SetDefaultButton(int16_t id);
  void SetCancelButton(int16_t id);
  PortControlRef GetLayoutControl(int16_t id);
  void SetRadioButtonRange(int16_t first, int16_t last, int16_t selected);
  void SelectLayoutItem(int16_t id);
  void SetFocusToLayoutItem(int16_t id);
  void EnableLayoutItem(int16_t id, bool enable);
  void EnableLayoutItemCommand(int16_t id, bool enable);
  void ExecuteRules();
  void CreateActualControls();

  WindowPtr GetWindow() const { return window_; }

  // The key filter and the validation routine of every edit text: the key
  // filter runs before a typed key reaches the field (false: the key is
  // refused with a beep), the validation after the text changed.
  static bool EditTextFilter(PortControlRef control, unsigned char character);
  static void EditTextValidator(PortControlRef control);

  static bool textlenfilter(int16_t maxLength, PortString text);
  static bool textminfilter(int16_t minLength, PortString text);
  static bool customFilter(int16_t filterId, PortString text);
  static bool inputFilter(PortString allowed, int16_t character);
  static bool keyFilter(const LayoutControl& control, int a, int b);

  // Every framework window by its platform window.
  static std::map<WindowPtr, PortWindow*> sWindowMap;

 protected:
  void Bind(WindowPtr window);
  // Disposes the window (and its controls) and forgets it.
  void ReleaseWindow();

  WindowPtr window_ = nullptr;
  bool canResize_ = false;
  int16_t defaultButton_ = -1;
  int16_t cancelButton_ = -1;
};

// ---------------------------------------------------------------------------
// Modal dialogs.

class PortDialog : public PortWindow {
 public:
  PortDialog(const ControlList& controls, const PortDialogInfo& info);
  ~PortDialog() override = default;

  // Creates, lays out and shows the window, runs its loop until a closing
  // control ends it, disposes the window; the id of that control.
  int16_t DoModal();
  void CloseDialog(int16_t id, bool validate);

  void LayoutControls(LayoutNode& root) override;
  void ControlValueChanged(PortControlRef control, int16_t id) override;
  virtual bool ItemHit(int16_t id);
  virtual bool KeyHit(char) { return false; }
  virtual int KeyDown(int16_t id, char character);
  virtual void InitialSetup() {}
  virtual void LastChance(int16_t) {}
  virtual bool ValidData() { return true; }
  virtual void IdleTime() {}

  bool IsDone() const { return done_; }
  int16_t GetResult() const { return result_; }
  PortDialogInfo& GetDialogInfo() { return dialogInfo_; }

  // Called once the dialog's window is shown and drawn, before its loop
  // takes the first event (tests and the screenshot tool; null: none).
  static void SetShownObserver(void (*observer)(PortDialog& dialog));

 private:
  void RunModalLoop();
  // Nobody can answer: the default button when it is enabled, else the
  // dialog closes as cancelled.
  void AnswerDefault();
  void HandleMouseDown(const EventRecord& event);
  void HandleKey(const EventRecord& event);
  // A Command key in the field that has the focus: its editing commands.
  void CommandKeyInField(PortControlRef focus, unsigned char character);
  void PressButton(int16_t id);
  void MoveFocus(bool backwards);

  // The descriptions as given, before any layout: a run again starts from
  // them (the layout moves the controls and adds the group boxes).
  bool laidOut_ = false;
  LayoutNode pristineRoot_;
  std::vector<Rect> pristineBounds_;
  bool done_ = false;
  bool quit_ = false;
  int16_t result_ = 0;
  PortDialogInfo dialogInfo_;
};

// The program's dialog functions, called by name (DialogFunctions.cpp).
int startfuncDispatch(WindowPtr window, ControlList& controls, const char* name);
int endfuncDispatch(WindowPtr window, ControlList& controls, const char* name);
int buttonDispatch(PortControlRef control, int32_t index, ControlList& controls);
int keyDispatch(PortControlRef control, int32_t index, char character, const char* name);

}  // namespace PortableViews
