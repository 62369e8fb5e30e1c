// The program's dialogs on the dialog framework: the building functions of
// dialogs described in code, the GS1 DataBar coupon form and its data, the
// dialog-description file with its loader, the dialog functions of the
// described dialogs (label Layout, text above the code), and the sample
// dialogs.
#pragma once

#include <string>

#include "dialogs/PortableViews.h"

// ---------------------------------------------------------------------------
// Building functions (DialogBuilders.cpp). Controls are appended to the list
// and the node becomes their leaf; boxes take copies of their children, so a
// box must hold its children before it is appended to its parent.

// A control of the kind (or, for kind kLayoutFill or kLayoutEmpty, only the
// node). width 0: measured by the layout; otherwise fixed.
void InitControl(PortableViews::ControlList& list, PortableViews::LayoutNode& node, PortableViews::PortString title,
                 short kind, short id, bool isDefault, short width, short aux, short maxLength,
                 PortableViews::PortString allowed, short minLength, short required);
void InitBox(PortableViews::LayoutNode& node, bool horizontal, bool framed, PortableViews::PortString title);
void InitInfo(PortableViews::PortDialogInfo& info, const PortableViews::PortString& title,
              const PortableViews::LayoutNode& root, const PortableViews::PortString& completeText,
              const PortableViews::PortString& incompleteText, PortableViews::DialogHook hook);
void addVerticalSectionBox(PortableViews::LayoutNode& node);
void addSectionBox(PortableViews::PortString title, PortableViews::LayoutNode& node);
// A row of a label (width 200) and an edit field (width 150) appended to box.
// The counters give the ids and advance.
void addTextFieldToBox(PortableViews::ControlList& list, PortableViews::PortString label,
                       PortableViews::PortString initial, short& labelId, short& fieldId,
                       PortableViews::LayoutNode& box, short maxLength, PortableViews::PortString allowed,
                       short minLength, short required, short disabled);
// A row of a label and a pop-up menu of menu resource menuId.
void addPopupFieldToBox(PortableViews::ControlList& list, PortableViews::PortString label,
                        PortableViews::PortString initial, short& labelId, short& fieldId,
                        PortableViews::LayoutNode& box, int menuId, short required);
// A static text appended directly to box.
void addComment(PortableViews::ControlList& list, PortableViews::PortString text, short& labelId,
                PortableViews::LayoutNode& box, short width);

// Fixed positions: one control at x, y of the given size.
void makeWindowControl(PortableViews::ControlList& list, PortableViews::LayoutNode& node,
                       PortableViews::PortString title, short kind, short id, bool isDefault, short aux,
                       short maxLength, PortableViews::PortString allowed, short minLength, short required, short x,
                       short y, short width, short height, PortableViews::ButtonFunc buttonFunc,
                       PortableViews::KeyFunc keyFunc, PortableViews::PortString buttonFuncName,
                       PortableViews::PortString keyFuncName);
// A horizontal box at a fixed place (the first flag has no effect).
void InitBox222(PortableViews::LayoutNode& node, bool unused, bool framed, PortableViews::PortString title, short x,
                short y, short width, short height, short panelId);
void InitInfo2(PortableViews::PortDialogInfo& info, const PortableViews::PortString& title,
               const PortableViews::LayoutNode& root, const PortableViews::PortString& completeText,
               const PortableViews::PortString& incompleteText, PortableViews::DialogHook hook);
// The platform control of the first description with the id; null when none.
PortableViews::PortControlRef GetControlFromID(PortableViews::ControlList& list, int id);

// ---------------------------------------------------------------------------
// The GS1 DataBar coupon form (CouponForm.cpp).

// Positions of the form's fields in its control list.
enum : int {
  kCouponAI = 1,
  kCouponPrefix = 3,
  kCouponOffer = 5,
  kCouponSaving = 7,
  kCouponRequirement = 9,
  kCouponRequirementCode = 11,
  kCouponFamily = 13,
  kCouponRulesCode = 16,
  kCoupon2ndRequirement = 18,
  kCoupon2ndRequirementCode = 20,
  kCoupon2ndFamily = 22,
  kCoupon2ndPrefix = 24,
  kCoupon3rdRequirement = 26,
  kCoupon3rdRequirementCode = 28,
  kCoupon3rdFamily = 30,
  kCoupon3rdPrefix = 32,
  kCouponExpiry = 34,
  kCouponStart = 36,
  kCouponSerial = 38,
  kCouponRetailer = 40,
  kCouponSaveValueCode = 42,
  kCouponAppliesTo = 44,
  kCouponStore = 46,
  kCouponDontMultiply = 48,
  kCouponControls = 52,
};
enum : short { kCouponCreate = 200, kCouponCancel = 201 };
constexpr int kCouponLimit = 70;  // characters of the composed text, "8110" included

// Fills an empty control list and a fresh dialog record with the form.
void BuildDialog2(PortableViews::ControlList& list, PortableViews::PortDialogInfo& info);
// Composes the coupon data of the closed form into out (1024 bytes); an
// empty text after a message when a field or the whole does not fit.
char* ProcessCouponCode(PortableViews::PortDialog& dialog, char* out);
// Runs the form; with "Create Code" and a composed text that the DataBar
// Expanded encoder takes, hands it on as the code text with the add-on "8".
void DataBarCouponDialog();

// Where the composed coupon goes: by default into the code texts (chMainCode,
// chMainCode2, chAddCode); the settings window puts in its own (its code and
// add-on fields, then its OK).
struct QvCouponHooks {
  void (*apply)(const char* codeText, const char* addOnText);
};
void QvSetCouponHooks(const QvCouponHooks& hooks);
// The default: the code texts take the coupon.
void QvCouponIntoCodeTexts(const char* codeText, const char* addOnText);

// ---------------------------------------------------------------------------
// The dialog-description file and its loader (DialogFile.cpp).

// Shows numbered message number with a detail (UTF-8) after it, in brackets.
void QvDialogMessage(short number, const std::string& detail);
// Loads the file at path and runs the dialog titled title modally. A file
// that cannot be read or is not a valid description, or a title it does not
// hold, is reported and nothing is shown.
void CreateDialogManager(const char* path, const char* title);
// Builds the control list and dialog record of the dialog titled title from
// the file; false after a message (nothing built).
bool QvLoadDescribedDialog(const char* path, const char* title, PortableViews::ControlList& list,
                           PortableViews::PortDialogInfo& info);

// ---------------------------------------------------------------------------
// The dialog functions of the described dialogs (DialogFunctions.cpp).

// Start 100 and button 144: the label Layout dialog.
int loadLabelLayoutWindow(WindowPtr window, PortableViews::ControlList& list);
int recalculatefields(PortableViews::PortControlRef control, int index, PortableViews::ControlList& list);
int swapFieldMeasurements(PortableViews::PortControlRef field, double oldUnit, double newUnit);
int doLabelLayoutOKButton(PortableViews::ControlList& list);
int unloadLabelLayoutWindow(WindowPtr window, PortableViews::ControlList& list);
// Start 200 and button 244: the text above the code.
int loadTextAboveWindow(WindowPtr window, PortableViews::ControlList& list);
int doTextAboveOKButton(PortableViews::ControlList& list);
// Forgets which unknown function numbers were reported (tests).
void QvResetDialogReports();

// ---------------------------------------------------------------------------
// Sample dialogs (SampleDialogs.cpp): demonstrations of the framework that
// nothing in the program opens.

void BuildDialog1(PortableViews::ControlList& list, PortableViews::PortDialogInfo& info);
void BuildDialog22(PortableViews::ControlList& list, PortableViews::PortDialogInfo& info);
void BuildDialog3(PortableViews::ControlList& list, PortableViews::PortDialogInfo& info);
void BuildDialogs(PortableViews::ControlList& list, PortableViews::PortDialogInfo& info);
void BuildDialog12(PortableViews::ControlList& list, PortableViews::PortDialogInfo& info);
void DemoDialogs();
void DemoDialogOne();
void DemoDialogTwo();
void DemoDialogThree();
void DemoDialogOne2();
int buttonfunc(PortableViews::PortControlRef control, int index);
int keyfunc(PortableViews::PortControlRef control, int index, char character);
// The fixed longer text of DemoDialogOne's second run.
extern const char* const kDemoLongText;
