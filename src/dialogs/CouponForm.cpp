// The GS1 DataBar coupon form: a modal form with automatic layout whose
// fields make up the coupon identification under application identifier
// 8110. "Create Code" composes the data, has the DataBar Expanded encoder
// try it, and hands it on as the code text with 8 segments per row;
// "Cancel" changes nothing.
#include <cstdio>
#include <cstring>
#include <string>

#include "codes/Codes.h"
#include "codes2d/DataBar.h"
#include "dialogs/Dialogs.h"
#include "state/Shared.h"

using namespace PortableViews;

namespace {

// Turns the entries of a modal form into one string and passes it to a replaceable receiver.
// DataBarCouponDialog drives it: BuildDialog2 lays out the controls, DoModal runs them,
// ProcessCouponCode checks and composes the text, EncoderTakes makes a trial symbol, and
// gCoupon.apply gets the result. Fields are found by their position in the control list, so the
// order of the calls in BuildDialog2 and the kCoupon positions belong together. The composed text
// is empty after a refusal, and nothing is passed on then. The trial works on the encoder's global
// element state, which is put back afterwards.
const char kDigits[] = "0123456789";
// A pop-up that still shows this text counts as not chosen, the same as an empty one.
const char kChooseAnOption[] = "Choose an option";
constexpr short kMsgPrefixShort = 155, kMsgOfferShort = 156, kMsgOver70 = 157, kMsgFieldLength = 158;
constexpr int kAppliedMinimum = 16;  // a composed text of 15 characters or fewer changes nothing
constexpr int kCouponSegments = 8;

// Starts with the default receiver, and QvSetCouponHooks swaps a null for it, so apply can be
// called without a test.
QvCouponHooks gCoupon{QvCouponIntoCodeTexts};

// The length digit: "0" plus n.
PortString L(int n) {
  // Gives a digit only for n from 0 to 9; 10 would give ':'. FieldsFit keeps the callers in range:
  // a serial number has 6 to 15 digits and passes its length less 6.
  char c[2] = {static_cast<char>('0' + n), 0};
  return PortString(c);
}

// Keeps a reference, so the control list must outlive it. Positions are not checked here;
// ProcessCouponCode tests the size of the list first.
struct Form {
  const ControlList& list;
  PortString Text(int position) const { return list[size_t(position)].text; }
  bool Set(int position) const { return Text(position).Length() > 0 && Text(position) != kChooseAnOption; }
  // Only the first character of the chosen item is encoded, so an item has to begin with its code.
  PortString Code(int position) const {
    PortString code;
    Text(position).Left(1, code);
    return code;
  }
  // The builders append a label right before its field, so the title sits one entry earlier.
  PortString Label(int position) const { return list[size_t(position) - 1].title; }
};

// GS1's length of a field: from..to digits. Optional fields are checked only
// when filled.
struct FieldLength {
  int position;
  int from, to;
  bool required;
};

// The order decides which field is reported first, as FieldsFit stops at the first misfit. The
// upper bounds also keep the length digits to one character: 12 - 6 gives 6, and 15 - 6 gives 9.
const FieldLength kLengths[] = {
    {kCouponPrefix, 6, 12, true},      {kCouponOffer, 6, 6, true},
    {kCouponSaving, 1, 5, true},       {kCouponRequirement, 1, 5, true},     {kCouponFamily, 3, 3, true},
    {kCoupon2ndRequirement, 1, 5, false}, {kCoupon2ndFamily, 3, 3, false},  {kCoupon2ndPrefix, 6, 12, false},
    {kCoupon3rdRequirement, 1, 5, false}, {kCoupon3rdFamily, 3, 3, false},  {kCoupon3rdPrefix, 6, 12, false},
    {kCouponExpiry, 6, 6, false},      {kCouponStart, 6, 6, false},          {kCouponSerial, 6, 15, false},
    {kCouponRetailer, 6, 12, false},
};

bool FieldsFit(const Form& f) {
  for (const FieldLength& l : kLengths) {
    const int n = f.Text(l.position).Length();
    // An empty required field fails here because each required row has a lower bound of at least
    // 1.
    if ((n == 0 && !l.required) || (n >= l.from && n <= l.to)) continue;
    char detail[320];
    if (l.from == l.to) std::snprintf(detail, sizeof detail, "\"%s\" takes %d digits", f.Label(l.position).CStr(), l.to);
    else std::snprintf(detail, sizeof detail, "\"%s\" takes %d to %d digits", f.Label(l.position).CStr(), l.from, l.to);
    QvDialogMessage(kMsgFieldLength, detail);
    return false;
  }
  // A pop-up has no length to check, so it is tested apart from the table.
  if (!f.Set(kCouponRequirementCode)) {
    char detail[320];
    std::snprintf(detail, sizeof detail, "\"%s\" is not chosen", f.Label(kCouponRequirementCode).CStr());
    QvDialogMessage(kMsgFieldLength, detail);
    return false;
  }
  return true;
}

// An optional purchase section: its requirement, requirement code, family
// code and company prefix ("9": the primary one); empty when a part is missing.
PortString PurchaseSection(const Form& f, PortString s, int requirement, int code, int family, int prefix) {
  const PortString t = f.Text(requirement);
  // Each step adds its part only while s is still filled, so one missing part empties the section
  // for good. With s "11", requirement "12", code "0", family "123" and no prefix the result is
  // "1121201239".
  if (s.Length() && t.Length()) s += L(t.Length()) += t;
  else s.SetEmpty();
  if (s.Length() && f.Set(code)) s += f.Code(code);
  else s.SetEmpty();
  if (s.Length() && f.Text(family).Length()) s += f.Text(family);
  else s.SetEmpty();
  if (s.Length()) {
    const PortString p = f.Text(prefix);
    // The prefix is the one part that may be missing. Its length digit runs from 0 to 6, so the 9
    // cannot be mistaken for one.
    if (p.Length()) s += L(p.Length() - 6) += p;
    else s += "9";
  }
  return s;
}

// The DataBar Expanded encoder tries the text with the form's segments per
// row; its refusal reaches the user. The element string is left as it was.
bool EncoderTakes(const char* text) {
  // The copy is static and so takes no stack space, but the function must not be entered again
  // while a trial runs.
  static unsigned char keptElements[kElementSize];
  std::memcpy(keptElements, chNum, sizeof keptElements);
  const int keptLength = cu_len, keptRows = stackrows, keptFlag = errFlag;
  DataBarParams prm;
  std::snprintf(prm.dataText, sizeof prm.dataText, "%s", text);
  prm.symbolType = 6;
  prm.segmentsPerRow = kCouponSegments;
  // Cleared first, so that a value left by an earlier encoder is not taken for a refusal of this
  // text.
  errFlag = 0;
  RSSExp(&prm);
  // Has to be read before errFlag gets its old value back below.
  const bool taken = errFlag == 0;
  std::memcpy(chNum, keptElements, sizeof keptElements);
  cu_len = keptLength;
  stackrows = keptRows;
  errFlag = keptFlag;
  return taken;
}

}  // namespace

void QvCouponIntoCodeTexts(const char* codeText, const char* addOnText) {
  std::snprintf(chMainCode, 256, "%s", codeText);
  std::snprintf(chMainCode2, 256, "%s", codeText);
  // Measured on the stored copy, which holds at most 255 characters, so the lengths agree with the
  // text even when it was cut.
  len1 = len11 = int(std::strlen(chMainCode));
  std::snprintf(chAddCode, sizeof chAddCode, "%s", addOnText);
  len2 = int(std::strlen(chAddCode));
}

void QvSetCouponHooks(const QvCouponHooks& hooks) { gCoupon.apply = hooks.apply ? hooks.apply : QvCouponIntoCodeTexts; }

// The helpers advance labelId and fieldId: the 24 fields get ids 1 to 24 and the 26 static texts
// 101 to 126. A control added or moved shifts the list positions of those after it, and the
// kCoupon constants have to follow. Each box is filled before it is pushed into its parent.
void BuildDialog2(ControlList& list, PortDialogInfo& info) {
  short labelId = 101, fieldId = 1;
  LayoutNode root, left, right, required, optional1, optional2, optional36, optional9, buttons, row;
  InitBox(root, true, false, "");
  addVerticalSectionBox(left);
  addVerticalSectionBox(right);
  addSectionBox("Required Fields", required);
  // The last argument marks the field as disabled. Its text still starts the composed string, as
  // ProcessCouponCode reads it from the list.
  addTextFieldToBox(list, "Application Identifier", "8110", labelId, fieldId, required, 4, "", 4, 1, 1);
  addTextFieldToBox(list, "Primary Co. Prefix", "", labelId, fieldId, required, 12, kDigits, 6, 1, 0);
  addTextFieldToBox(list, "Offer Code", "", labelId, fieldId, required, 6, kDigits, 6, 0, 0);
  addTextFieldToBox(list, "Saving Value", "", labelId, fieldId, required, 5, kDigits, 0, 1, 0);
  addTextFieldToBox(list, "Primary Purchase Requirement", "", labelId, fieldId, required, 5, kDigits, 0, 1, 0);
  // The 2nd and 3rd requirement codes below use this same menu, 157.
  addPopupFieldToBox(list, "Primary Purchase Req. Code", "", labelId, fieldId, required, 157, 1);
  addTextFieldToBox(list, "Primary Purchase family Code", "", labelId, fieldId, required, 3, kDigits, 3, 1, 0);
  left.children.push_back(required);
  addComment(list, "Below and right are optional fields that can be entered.", labelId, left, 400);
  addSectionBox("Optional Data Field 1", optional1);
  addPopupFieldToBox(list, "Additional Purchase Rules Code", "", labelId, fieldId, optional1, 158, 0);
  addTextFieldToBox(list, "2nd Purchase Requirement", "", labelId, fieldId, optional1, 5, kDigits, 0, 0, 0);
  addPopupFieldToBox(list, "2nd Puchase Req. Code", "", labelId, fieldId, optional1, 157, 0);
  addTextFieldToBox(list, "2nd Purchase Family Code", "", labelId, fieldId, optional1, 3, kDigits, 3, 0, 0);
  addTextFieldToBox(list, "2nd Company Prefix", "", labelId, fieldId, optional1, 12, kDigits, 6, 0, 0);
  left.children.push_back(optional1);
  addSectionBox("Optional Data Field 2", optional2);
  addTextFieldToBox(list, "3rd Purchase Requirement", "", labelId, fieldId, optional2, 5, kDigits, 0, 0, 0);
  addPopupFieldToBox(list, "3rd Puchase Req. Code", "", labelId, fieldId, optional2, 157, 0);
  addTextFieldToBox(list, "3rd Purchase Family Code", "", labelId, fieldId, optional2, 3, kDigits, 3, 0, 0);
  addTextFieldToBox(list, "3rd Company Prefix", "", labelId, fieldId, optional2, 12, kDigits, 6, 0, 0);
  right.children.push_back(optional2);
  addSectionBox("Optional Data Fields 3-6", optional36);
  addTextFieldToBox(list, "3 - Expiry Date (YYMMDD)", "", labelId, fieldId, optional36, 6, kDigits, 6, 0, 0);
  addTextFieldToBox(list, "4 - Start Date (YYMMDD)", "", labelId, fieldId, optional36, 6, kDigits, 6, 0, 0);
  addTextFieldToBox(list, "5 - Serial Number", "", labelId, fieldId, optional36, 15, kDigits, 6, 0, 0);
  addTextFieldToBox(list, "6 - Retailer Co. Prefix/GLN", "", labelId, fieldId, optional36, 12, kDigits, 6, 0, 0);
  right.children.push_back(optional36);
  addSectionBox("Optional Data Field 9", optional9);
  addPopupFieldToBox(list, "Save Value Code", "", labelId, fieldId, optional9, 159, 0);
  addPopupFieldToBox(list, "Applies To Which Item", "", labelId, fieldId, optional9, 160, 0);
  addPopupFieldToBox(list, "Store Coupon", "", labelId, fieldId, optional9, 161, 0);
  addPopupFieldToBox(list, "Don't Multiply Flag", "", labelId, fieldId, optional9, 162, 0);
  right.children.push_back(optional9);
  addSectionBox("", buttons);
  InitBox(row, true, false, "");
  // An empty text 200 wide takes up room in the row ahead of the two buttons.
  addComment(list, "", labelId, row, 200);
  LayoutNode create, cancel;
  InitControl(list, create, "Create Code", kLayoutPushButton, kCouponCreate, true, 100, 0, 0, "", 0, 0);
  InitControl(list, cancel, "Cancel", kLayoutPushButton, kCouponCancel, false, 100, 0, 0, "", 0, 0);
  row.children.push_back(create);
  row.children.push_back(cancel);
  buttons.children.push_back(row);
  right.children.push_back(buttons);
  root.children.push_back(left);
  root.children.push_back(right);
  InitInfo(info, "Databar Coupon Code", root,
           "Required sections complete. Any part completed optional sections will not be encoded",
           "Required sections of the form are not complete", nullptr);
}

// Leaves out empty on a refusal. The buffer needs room for kCouponLimit characters and the
// terminating zero. Parts of variable length carry a length digit in front, so that a reader can
// tell where they end.
char* ProcessCouponCode(PortDialog& dialog, char* out) {
  out[0] = 0;
  const ControlList list = dialog.GetControlList();
  // With a shorter list the positions would run past its end.
  if (list.size() < size_t(kCouponControls)) return out;
  const Form f{list};
  PortString r = f.Text(kCouponAI);
  const PortString prefix = f.Text(kCouponPrefix);
  // This test and the next come before FieldsFit to give messages of their own; lengths above the
  // maximum are left to FieldsFit.
  if (prefix.Length() < 6) {
    Message(kMsgPrefixShort);
    return out;
  }
  const PortString offer = f.Text(kCouponOffer);
  if (offer.Length() < 6) {
    Message(kMsgOfferShort);
    return out;
  }
  if (!FieldsFit(f)) return out;
  // The digit counts what exceeds 6, so the prefix "1234567" goes in as "11234567". The right-hand
  // += runs first and joins the digit and the prefix before they reach r.
  r += L(prefix.Length() - 6) += prefix;
  r += offer;
  const PortString saving = f.Text(kCouponSaving), requirement = f.Text(kCouponRequirement);
  // These two fields may have a single digit, so their full length is written: "100" becomes
  // "3100".
  r += L(saving.Length()) += saving;
  r += L(requirement.Length()) += requirement;
  r += f.Code(kCouponRequirementCode);
  r += f.Text(kCouponFamily);
  // Optional sections are added only while the text is within the limit. Once one goes over, the
  // later ones are skipped and the test at the end refuses the whole text.
  if (r.Length() <= kCouponLimit) {
    // Without a rules code s is empty, and PurchaseSection then returns nothing whatever the other
    // fields hold.
    PortString s = f.Set(kCouponRulesCode) ? PortString("1") += f.Code(kCouponRulesCode) : PortString();
    r += PurchaseSection(f, s, kCoupon2ndRequirement, kCoupon2ndRequirementCode, kCoupon2ndFamily, kCoupon2ndPrefix);
  }
  if (r.Length() <= kCouponLimit)
    r += PurchaseSection(f, "2", kCoupon3rdRequirement, kCoupon3rdRequirementCode, kCoupon3rdFamily, kCoupon3rdPrefix);
  // The dates need no length digit, as FieldsFit lets only 6 digits through.
  if (r.Length() <= kCouponLimit && f.Text(kCouponExpiry).Length()) r += PortString("3") += f.Text(kCouponExpiry);
  if (r.Length() <= kCouponLimit && f.Text(kCouponStart).Length()) r += PortString("4") += f.Text(kCouponStart);
  if (r.Length() <= kCouponLimit && f.Text(kCouponSerial).Length()) {
    const PortString t = f.Text(kCouponSerial);
    r += PortString("5") += L(t.Length() - 6) += t;
  }
  if (r.Length() <= kCouponLimit && f.Text(kCouponRetailer).Length()) {
    const PortString t = f.Text(kCouponRetailer);
    r += PortString("6") += L(t.Length() - 6) += t;
  }
  // All four choices are needed; with one missing the section is left out without a message.
  if (r.Length() <= kCouponLimit && f.Set(kCouponSaveValueCode) && f.Set(kCouponAppliesTo) && f.Set(kCouponStore) &&
      f.Set(kCouponDontMultiply)) {
    r += PortString("9") += f.Code(kCouponSaveValueCode);
    r += f.Code(kCouponAppliesTo);
    r += f.Code(kCouponStore);
    r += f.Code(kCouponDontMultiply);
  }
  if (r.Length() > kCouponLimit) {
    Message(kMsgOver70);
    return out;
  }
  std::memcpy(out, r.CStr(), size_t(r.Length()) + 1);
  return out;
}

void DataBarCouponDialog() {
  ControlList list;
  PortDialogInfo info;
  BuildDialog2(list, info);
  PortDialog dialog(list, info);
  // Cancel leaves the code as it was.
  if (dialog.DoModal() != kCouponCreate) return;
  char composed[1024];
  ProcessCouponCode(dialog, composed);
  // A refused form gives an empty string, which the length test stops before the encoder runs. The
  // shortest complete coupon passes it: 4 + 7 + 6 + 2 + 2 + 1 + 3 = 25 characters.
  if (int(std::strlen(composed)) < kAppliedMinimum || !EncoderTakes(composed)) return;
  char addOn[4];
  std::snprintf(addOn, sizeof addOn, "%d", kCouponSegments);
  gCoupon.apply(composed, addOn);
}
