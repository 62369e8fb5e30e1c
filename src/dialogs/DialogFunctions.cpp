// The dialog functions of the described dialogs, reached by number through
// four dispatchers (start, end, button, key), and the functions of the label
// Layout dialog and of the text-above-code dialog. A number that no
// dispatcher knows does nothing and is reported once per role.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "codes/Codes.h"
#include "dialogs/Dialogs.h"
#include "label/Batch.h"
#include "label/Units.h"
#include "state/Shared.h"
#include "support/Strings.h"
#include "toolbox/Sound.h"

using namespace PortableViews;

namespace {

enum Role { kStartRole, kEndRole, kButtonRole };
const char* const kRoleNames[] = {"start function", "end function", "button function"};

// Ids of the Layout dialog's controls.
enum : short {
  kSheetWidth = 103,
  kSheetHeight = 105,
  kTopMargin = 110,
  kLeftMargin = 112,
  kGutterColumn = 116,
  kGutterWidth = 118,
  kDown = 122,
  kAcross = 123,
  kHGap = 127,
  kVGap = 128,
  kLabelWidth = 133,
  kLabelHeight = 134,
  kUnitInch = 147,
  kUnitPoint = 150,
};
// The text-above dialog's field.
constexpr short kTextAboveField = 203;

constexpr int kMsgNoWidth = 35, kMsgNoHeight = 36, kMsgNoAcross = 37, kMsgNoDown = 38;
constexpr int kMsgLayoutTooLarge = 159;
constexpr short kMsgNoFunction = 154;

std::set<std::pair<int, int>> gReported;

void ReportUnknown(Role role, int number) {
  if (!gReported.insert({role, number}).second) return;
  char detail[64];
  std::snprintf(detail, sizeof detail, "%s %d", kRoleNames[role], number);
  QvDialogMessage(kMsgNoFunction, detail);
}

bool IsUnitChange(int n) { return n == 2 || n == 3 || (n >= kUnitInch && n <= kUnitPoint); }

// A number in a field: true and the value when its text begins with one.
bool ReadNumber(PortControlRef field, double* value) {
  PortString text;
  GetEditTextText(field, text);
  return StringToDoubleNew(value, text.CStr()) == 1 && std::isfinite(*value);
}

// A length into a field with six decimals; the field is emptied when the
// number is too large to write.
void WriteLength(PortControlRef field, double value) {
  char text[80];
  DoubleToStringNew(value, text);
  SetEditTextText(field, text);
}

void WriteCount(PortControlRef field, const char* format, long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  SetEditTextText(field, text);
}

double FieldNumber(ControlList& list, short id) {
  double v = 0;
  return ReadNumber(GetControlFromID(list, id), &v) ? v : 0;
}

// A length from one unit to another through 1/720 inch; a target unit that
// is none of 0 to 4 gives the value in 1/720 inch.
double ConvertUnits(double value, int fromUnit, int toUnit) {
  const int kept = gMeasType;
  gMeasType = fromUnit;
  const double length720 = convertFromMeas(value);
  gMeasType = toUnit;
  const double result = toUnit >= kMeasInch && toUnit <= kMeas812 ? convertToMeas(length720) : length720;
  gMeasType = kept;
  return result;
}

// A length typed in the current unit in thousandths of 1/720 inch, rounded:
// the field shows a length to six decimals, which can fall a hair short of
// it, so that cutting the converted value would take a thousandth off, and
// the record's division by 1000 a whole 1/720 inch, at every OK.
double Thousandths720(double typed) { return std::round(convertFromMeas(typed) * 1000); }

// A whole number of the record, or false when the value does not fit one.
bool Whole(double v, int32_t* out) {
  const double t = std::trunc(v);
  if (!(t >= INT32_MIN && t <= INT32_MAX)) return false;
  *out = static_cast<int32_t>(t);
  return true;
}

}  // namespace

void QvResetDialogReports() { gReported.clear(); }

namespace PortableViews {

int startfuncDispatch(WindowPtr window, ControlList& controls, const char* name) {
  const int n = std::atoi(name ? name : "");
  switch (n) {
    case 1: SysBeep(6); break;
    case 100: loadLabelLayoutWindow(window, controls); break;
    case 200: loadTextAboveWindow(window, controls); break;
    case 2: case 3: case 144: case 244: break;
    default:
      if (!IsUnitChange(n)) ReportUnknown(kStartRole, n);
      break;
  }
  return 0;
}

int endfuncDispatch(WindowPtr, ControlList&, const char* name) {
  const int n = std::atoi(name ? name : "");
  switch (n) {
    case 1: SysBeep(6); break;
    case 2: case 3: case 100: case 144: case 200: case 244: break;
    default:
      if (!IsUnitChange(n)) ReportUnknown(kEndRole, n);
      break;
  }
  return 0;
}

int buttonDispatch(PortControlRef control, int32_t index, ControlList& controls) {
  if (index < 0 || size_t(index) >= controls.size()) return 0;
  const int n = std::atoi(controls[size_t(index)].buttonFuncName.CStr());
  if (IsUnitChange(n)) {
    recalculatefields(control, index, controls);
  } else if (n == 144) {
    controls[size_t(index)].keepOpen = false;
    if (doLabelLayoutOKButton(controls) == 1) controls[size_t(index)].keepOpen = true;
  } else if (n == 244) {
    controls[size_t(index)].keepOpen = false;
    doTextAboveOKButton(controls);
  } else if (n != 1 && n != 100 && n != 200) {
    ReportUnknown(kButtonRole, n);
  }
  return 0;
}

int keyDispatch(PortControlRef control, int32_t, char character, const char* name) {
  const int n = std::atoi(name ? name : "");
  if (n == 1 || n == 2 || n == 3) return 1;
  // The numeric filter: digits, Tab and one full stop.
  if ((character >= '0' && character <= '9') || character == '\t') return 1;
  if (character != '.') return 0;
  PortString text;
  GetEditTextText(control, text);
  return std::strchr(name ? name : "", '.') || text.CountCharsMatching('.') > 0 ? 0 : 1;
}

}  // namespace PortableViews

int loadLabelLayoutWindow(WindowPtr, ControlList& list) {
  labelBack2 = labelBack;
  if (labelBack2.across == 0) labelBack2.across = 1;
  if (labelBack2.down == 0) labelBack2.down = 1;
  for (short id = kUnitInch; id <= kUnitPoint; ++id) SetPlatformCheckOrRadioValue(GetControlFromID(list, id), 0);
  if (gMeasType >= kMeasInch && gMeasType <= kMeasPoint)
    SetPlatformCheckOrRadioValue(GetControlFromID(list, short(kUnitInch + gMeasType)), 1);
  const LabelLayout& l = labelBack2;
  WriteCount(GetControlFromID(list, kAcross), "%ld", long(QvLabelCount(l.across)));
  WriteCount(GetControlFromID(list, kDown), "%ld", long(QvLabelCount(l.down)));
  const std::pair<short, int32_t> lengths[] = {{kHGap, l.hGap},           {kVGap, l.vGap},
                                               {kLabelWidth, l.labelWidth}, {kLabelHeight, l.labelHeight},
                                               {kLeftMargin, l.leftMargin}, {kTopMargin, l.topMargin},
                                               {kSheetWidth, l.sheetWidth}, {kSheetHeight, l.sheetHeight}};
  for (const auto& [id, length] : lengths) WriteLength(GetControlFromID(list, id), convertToMeas(length));
  WriteCount(GetControlFromID(list, kGutterColumn), "%ld", long(getGutterExtraCol(l)));
  WriteLength(GetControlFromID(list, kGutterWidth), convertToMeas(getGutterExtraWidth(l)));
  return 0;
}

int swapFieldMeasurements(PortControlRef field, double oldUnit, double newUnit) {
  double v = 0;
  // A field without a number is left as it is.
  if (!ReadNumber(field, &v)) return 0;
  WriteLength(field, ConvertUnits(v, int(oldUnit), int(newUnit)));
  return 0;
}

int recalculatefields(PortControlRef, int, ControlList& list) {
  int unit = 0;
  for (short id = kUnitInch; id <= kUnitPoint; ++id) {
    if (GetPlatformCheckOrRadioValue(GetControlFromID(list, id)) != 0) {
      unit = id - kUnitInch;
      break;
    }
  }
  for (short id : {kSheetWidth, kSheetHeight, kTopMargin, kLeftMargin, kLabelWidth, kLabelHeight, kHGap, kVGap,
                   kGutterWidth})
    swapFieldMeasurements(GetControlFromID(list, id), gMeasType, unit);
  gMeasType = unit;
  return 0;
}

int doLabelLayoutOKButton(ControlList& list) {
  LabelLayout l = labelBack2;
  const double column = FieldNumber(list, kGutterColumn), across = FieldNumber(list, kAcross);
  const double gutter = FieldNumber(list, kGutterWidth), down = FieldNumber(list, kDown);
  bool fits = true;
  int32_t a = 0, c = 0, d = 0, g = 0;
  fits = Whole(across, &a) && Whole(column, &c) && Whole(down, &d) && Whole(Thousandths720(gutter) / 1000, &g);
  // Each count keeps below the packing, the extra gutter is not negative, and
  // the packed values fit the record.
  auto packs = [](int32_t count, int32_t extra) {
    return count >= 0 && count < kLabelCountModulus && extra >= 0 &&
           int64_t(count) + int64_t(kLabelCountModulus) * extra <= INT32_MAX;
  };
  fits = fits && packs(a, c) && packs(d, g);
  if (fits) {
    l.across = QvPackCount(a, c);
    l.down = QvPackCount(d, g);
  }
  const std::pair<short, int32_t*> lengths[] = {{kVGap, &l.vGap},           {kHGap, &l.hGap},
                                                {kLabelWidth, &l.labelWidth}, {kLabelHeight, &l.labelHeight},
                                                {kLeftMargin, &l.leftMargin}, {kTopMargin, &l.topMargin},
                                                {kSheetWidth, &l.sheetWidth}, {kSheetHeight, &l.sheetHeight}};
  for (const auto& [id, field] : lengths)
    fits = Whole(Thousandths720(FieldNumber(list, id)), field) && fits;
  int failure = 0;
  if (fits && l.labelWidth == 0) failure = kMsgNoWidth;
  else if (fits && l.labelHeight == 0) failure = kMsgNoHeight;
  else if (fits && l.across == 0) failure = kMsgNoAcross;
  else if (fits && l.down == 0) failure = kMsgNoDown;
  else if (!fits) failure = kMsgLayoutTooLarge;
  if (failure) {
    Message(short(failure));
    printsheet = 0;
    return 1;
  }
  // A label laid out where there was none begins its records at the first.
  if (labelBack.labelWidth == 0) QvStartLabelFirstRecord(1);
  labelBack = l;
  for (int32_t* length : {&labelBack.hGap, &labelBack.vGap, &labelBack.labelWidth, &labelBack.labelHeight,
                          &labelBack.leftMargin, &labelBack.topMargin, &labelBack.sheetWidth, &labelBack.sheetHeight})
    *length /= 1000;
  return 0;
}

int unloadLabelLayoutWindow(WindowPtr, ControlList&) { return 0; }

int loadTextAboveWindow(WindowPtr, ControlList& list) {
  SetEditTextText(GetControlFromID(list, kTextAboveField), PortString(chHeadCode));
  return 0;
}

int doTextAboveOKButton(ControlList& list) {
  PortString text;
  GetEditTextText(GetControlFromID(list, kTextAboveField), text);
  std::memcpy(chHeadCode, text.CStr(), size_t(text.Length()) + 1);
  len3 = text.Length();
  return 0;
}
