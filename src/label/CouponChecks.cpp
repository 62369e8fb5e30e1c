// The coupon field checks: each check in turn, the first that fails shown
// as its message; the data composed between them.
#include "label/CouponChecks.h"

#include <algorithm>
#include <cstring>

#include "codes/Codes.h"

namespace {

// Turns an array of coupon text fields into one string, stopping at the first field that breaks a
// rule. verifycoupon hands the array to compose, which tests and appends in one pass, so the order
// of its steps fixes both the order of the output and which message appears. Fields are found by
// the positions below, which must match the caller's array; the last, 19, starts a run of four
// entries up to 22.
enum Field {
  kLead, kPrefix, kOffer, kSave, kRequirement, kRequirementCode, kFamily,
  kRules2, kRequirement2, kRequirementCode2, kFamily2, kPrefix2,
  kRequirement3, kRequirementCode3, kFamily3, kPrefix3,
  kExpiry, kStart, kSerial, kData9,
};

size_t len(const char* s) { return std::strlen(s); }

// Shows the text as a length-prefixed string, cut at 255 bytes because the length must fit in the
// first byte. The constant false lets a check report and leave in one return statement.
bool fail(const char* text) {
  Str255 message;
  const size_t n = std::min<size_t>(len(text), 255);
  message[0] = static_cast<unsigned char>(n);
  std::memcpy(message + 1, text, n);
  QvMessageText(kMsgDataRefused, message);
  return false;
}

bool between1And5(const char* s) { return len(s) >= 1 && len(s) <= 5; }

// A field whose length digit counts from 6 (company prefixes, the serial
// number): '0' for 6 digits, '1' for 7 and so on.
void appendFromSix(std::string& out, const char* field) {
  // Seven digits give '0' + 7 - 6 = '1'. Callers check for at least 6 characters first, as a
  // shorter field would give a character below '0'.
  out += char('0' + int(len(field)) - 6);
  out += field;
}

// The first six checks run before out is written, so a failure there leaves it untouched; later
// failures leave the parts already appended.
bool compose(const char* const f[kCouponCheckFields], std::string& out) {
  if (len(f[kPrefix]) < 6) return fail("You need at least 6 digits in your Company Prefix");
  if (len(f[kOffer]) < 6) return fail("You need 6 digits in your Offer Code");
  if (!between1And5(f[kSave])) return fail("You need less then 5 digits and more than 0 in your Save value");
  if (!between1And5(f[kRequirement]))
    return fail("You need less then 5 digits and more than 0 in your Primary Purchase Requirement");
  if (len(f[kRequirementCode]) == 0) return fail("You need to choose a Primary Purchase Requirement code");
  if (len(f[kFamily]) < 3) return fail("You need 3 digits in your primary purchase Family Code");
  out = f[kLead];
  appendFromSix(out, f[kPrefix]);
  out += f[kOffer];
  strcatlen(out, f[kSave]);
  strcatlen(out, f[kRequirement]);
  out += f[kRequirementCode];
  out += f[kFamily];

  // One empty field among the five drops the whole group without a message; its length checks run
  // only when all are filled.
  if (*f[kRules2] && *f[kRequirement2] && *f[kFamily2] && *f[kPrefix2] && *f[kRequirementCode2]) {
    if (!between1And5(f[kRequirement2]))
      return fail("You need less then 5 digits and more than 0 in your 2nd Purchase Requirement");
    if (len(f[kFamily2]) < 3) return fail("You need 3 digits in your Optional Data Field 1 Family Code");
    if (len(f[kPrefix2]) < 6) return fail("You need at least 6 digits in your 2nd Company Prefix");
    out += '1';
    out += f[kRules2];
    strcatlen(out, f[kRequirement2]);
    out += f[kRequirementCode2];
    out += f[kFamily2];
    appendFromSix(out, f[kPrefix2]);
  }
  if (*f[kRequirement3] && *f[kFamily3] && *f[kPrefix3] && *f[kRequirementCode3]) {
    if (!between1And5(f[kRequirement3]))
      return fail("You need less then 5 digits and more than 0 in your 3rd Purchase Requirement");
    if (len(f[kFamily3]) < 3) return fail("You need 3 digits in your Optional Data Field 2 Family Code");
    if (len(f[kPrefix3]) < 6) return fail("You need at least 6 digits in your 3rd Company Prefix");
    out += '2';
    strcatlen(out, f[kRequirement3]);
    out += f[kRequirementCode3];
    out += f[kFamily3];
    appendFromSix(out, f[kPrefix3]);
  }
  const size_t expiry = len(f[kExpiry]), start = len(f[kStart]);
  if (expiry != 0 && expiry < 6) return fail("You need 6 digits in your expiry date");
  if (expiry != 0) out += std::string("3") + f[kExpiry];
  if (start != 0 && start < 6) return fail("You need 6 digits in your start date");
  if (start != 0) out += std::string("4") + f[kStart];
  // 6 to 15 characters give the serial number's length digits '0' to '9';
  // no other length can be written.
  const size_t serial = len(f[kSerial]);
  if (serial != 0 && (serial < 6 || serial > 15)) return fail("You need 6 to 15 digits in your Serial Number");
  if (serial != 0) {
    out += '5';
    appendFromSix(out, f[kSerial]);
  }
  // Data field 9 is four one-digit codes: save value code, the item it
  // applies to, store coupon flag, don't multiply flag.
  if (*f[kData9] && *f[kData9 + 1] && *f[kData9 + 2] && *f[kData9 + 3]) {
    for (int i = 0; i < 4; ++i)
      if (len(f[kData9 + i]) != 1) return fail("You need one digit in each code of Optional Data Field 9");
    out += '9';
    for (int i = 0; i < 4; ++i) out += f[kData9 + i];
  }
  // The total is known only here; exactly 70 characters, leading text included, still pass.
  if (out.size() > 70) return fail("You need less than 70 characters in the whole code");
  return true;
}

}  // namespace

// The field "125" is appended as "3125". A single digit can give lengths up to 9, which compose
// ensures by allowing 1 to 5.
const char* strcatlen(std::string& dest, const char* field) {
  dest += char('0' + int(len(field)));
  dest += field;
  return field;
}

int verifycoupon(const char* const fields[kCouponCheckFields], char* out, size_t outSize) {
  std::string composed;
  const bool passed = compose(fields, composed);
  if (out && outSize > 0) {
    // One byte is kept for the closing zero: with outSize 71, up to 70 characters fit. Longer data
    // is cut without changing the result.
    const size_t n = std::min(composed.size(), outSize - 1);
    std::memcpy(out, composed.data(), n);
    out[n] = 0;
  }
  return passed ? 1 : 0;
}
