// The dispatcher: fits the size to a requested length, checks and prepares
// the typed data by code type and runs the encoder of the current code.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/EANFamily.h"
#include "codes/Encoders.h"
#include "toolbox/Cursors.h"

namespace {

// A label counts as open when its stored width is not zero. prefixRefused uses this to decide
// whether it reports.
bool labelMode() { return labelBack.labelWidth != 0; }

// Length-prefixed name from a literal.
struct PName {
  // One length byte, up to 62 characters of text and a closing NUL.
  unsigned char s[64];
  explicit PName(const char* text) {
    size_t n = std::strlen(text);
    // A longer name is cut to 62 characters, so that the length byte and the NUL still have their
    // place.
    if (n > sizeof s - 2) n = sizeof s - 2;
    s[0] = static_cast<unsigned char>(n);
    std::memcpy(s + 1, text, n);
    s[n + 1] = 0;
  }
};

// The temporary PName lives until the whole call expression ends, so its buffer stays valid while
// CheckLength reads it.
int checkLength(const char* name, int n, int a, int b) { return CheckLength(PName(name).s, n, a, b); }

// An add-on given to a code type that carries none is refused rather than
// dropped; true after reporting it.
bool addOnRefused(const char* name) {
  if (len2 <= 0) return false;
  QvNoteRefusal("%s codes carry no add-on: leave the add-on empty.", name);
  QvReportRefusal();
  return true;
}

// The GS1 field pass; true when it refused the data, after reporting why.
bool filterRefused(int start, const char* separator) {
  // The filter leaves its reason as a noted refusal. QvReportRefusal shows it and sets inerror, so
  // callers only have to return 1.
  if (EAN_APP_ID_FILTER(start, separator) == 0) return false;
  QvReportRefusal();
  return true;
}

// Puts text in front of chMainCode (bounded); len1 follows.
void prefixMainCode(const char* prefix) {
  char data[kMainCodeSize];
  // The text is copied first because snprintf must not read from the buffer it writes to. A result
  // longer than chMainCode is cut, and len1 is then measured from what was kept.
  std::memcpy(data, chMainCode, sizeof data);
  data[sizeof data - 1] = 0;
  std::snprintf(chMainCode, sizeof chMainCode, "%s%s", prefix, data);
  len1 = int(std::strlen(chMainCode));
}


// Text height in points for the overall-height arithmetic; tenPoint lists
// the code types whose text is 10 points at 100 %.
double textHeight(bool tenPoint) {
  // Siz is a percentage: a 20-point type at Siz 80 gives 16 points. A customTeSize of 18 then
  // replaces it, while one of 12 does not, because only a larger custom size counts.
  double t = Siz * (tenPoint ? 10 : 20) / 100.0;
  if (customTeSize != 0 && customTeSize > t) t = customTeSize;
  return t;
}

// EAN-13 is not in this list; getCodeScale and FullToHei each add it in their own condition.
bool tenPointType(int c) {
  switch (c) {
    case kCodeCode93:
    case kCodeCode11:
    case kCodePlessey:
    case kCodeTelepen:
    case kCodeMSBel:
    case kCodeMSShoe:
    case kCodeMSI:
    case kCode2Of5:
    case kCodeUPCA:
    case kCodeUPCE:
    case kCodeMS78:
    case kCodeMotherCare:
    case kCodePlusCode:
    case kCodePIP:
      return true;
    default:
      return false;
  }
}

// 72 points to 25.4 millimetres. Dividing points by this gives millimetres, the unit of Hei.
constexpr double kPointsPerMm = 2.8346;

// Nominal width in millimetres at 100 % of the current code, or 0 when the
// code type has no fit or the settings give none.
double nominalWidth() {
  const bool qz = (lMode & 2) == 0;  // quiet zones included
  // The fit runs before the encoders, so this is the length without the check characters they
  // append; the formulas below add those themselves.
  const int n = len1;
  const bool check = nCheck == 0;
  // Each pair holds the width without and with quiet zones, for no add-on, a 2-digit and a 5-digit
  // one. Another add-on length gives 0, which leaves Siz unfitted.
  auto byAddOn = [&](double w0, double w0q, double w2, double w2q, double w5, double w5q) {
    if (len2 == 0) return qz ? w0q : w0;
    if (len2 == 2) return qz ? w2q : w2;
    if (len2 == 5) return qz ? w5q : w5;
    return 0.0;
  };
  switch (code) {
    case kCodeEAN13:
    case kCodeISBN:
    case kCodeISSN:
    case kCodeMotherCare:
    case kCodePlusCode:
    case kCodePIP:
      return byAddOn(31.35, 38.1, 40.26, 45.54, 49.17, 54.45);
    case kCodeUPCA:
      return byAddOn(31.35, 39.511, 40.26, 45.54, 49.17, 54.45);
    case kCodeUPCE:
      return byAddOn(16.83, 22.11, 25.08, 30.36, 33.99, 39.27);
    case kCodeEAN8:
    case kCodeSmallEAN:
    case kCodeMS78:
      return qz ? 26.73 : 22.11;
    case kCodeITF:
    case kCodeITF6NoCheck:
    case kCodeDUN16:
    case kCodeITFEthelAustin: {
      // The digit count includes the check digit still to be added. 13 typed digits with a check
      // give 14, so (16 * 14 + 17) * 0.508 = 122.4 mm, or 152.4 mm with quiet zones.
      const int digits = check || code == kCodeITFEthelAustin ? n + 1 : n;
      return (16.0 * digits + 17) * 0.508 + (qz ? 30 : 0);
    }
    case kCodeCode128:
    case kCodeGS1128: {
      // Count the symbol characters on the prepared data, then put the texts back.
      char saved[kMainCodeSize], saved2[kMainCodeSize];
      // Proc128 rewrites both texts and their lengths. The encoder prepares the same buffers again
      // later, so a trace left here would be prepared twice.
      std::memcpy(saved, chMainCode, sizeof saved);
      std::memcpy(saved2, chMainCode2, sizeof saved2);
      const int savedLen1 = len1, savedLen11 = len11;
      Proc128();
      // Variant 0 counts one symbol character more. Each character takes 11 modules and the stop
      // 13: with m at 10 the width is (110 + 13) * 0.66 = 81.18 mm, plus 10 with quiet zones.
      int m = len1 + (variation1 == 0 ? 1 : 0);
      std::memcpy(chMainCode, saved, sizeof saved);
      std::memcpy(chMainCode2, saved2, sizeof saved2);
      len1 = savedLen1;
      len11 = savedLen11;
      return (11.0 * m + 13) * 0.66 + (qz ? 10 : 0);
    }
    case kCodeCode39: {
      // Width of one character for the wide-to-narrow ratio in use. A ratio of -1 picks it by Siz
      // as it stands before the fit, since getCodeScale assigns the new Siz only afterwards: at
      // Siz 80 it takes 13.716.
      double c = 0;
      if (ratio == 3 || (ratio == -1 && Siz >= 100)) c = 13.1064;
      else if (ratio == 5 || (ratio == -1 && Siz >= 75)) c = 13.716;
      else if (ratio == 0 || (ratio == -1 && Siz >= 50)) c = 12.192;
      else if (ratio == 2 || (ratio == -1 && Siz >= 0)) c = 12.8016;
      // An unlisted ratio leaves c at 0, which tells getCodeScale not to fit.
      if (c == 0) return 0;
      // Start and stop account for 2 characters, the check character for a third. Five typed
      // characters with a check at 13.716 give 8 * 13.716 = 109.7 mm, plus 18 with quiet zones.
      return (n + (check ? 3 : 2)) * c + (qz ? 18 : 0);
    }
    case kCodeCodabar:
      return (11.0 * (n - 2 + (check ? 1 : 0)) + 25) * 1.016;
    case kCodeSICK:
    case kCodeLaetus:
      return 9.0 * n;
    case kCodeMSBel:
      // The integer division counts digits in pairs: 19 digits give 9, so the width is (11 * 12 +
      // 13) * 0.33 = 47.85 mm.
      return (11.0 * (n / 2 + 3) + 13) * 0.33;
    case kCodeMSShoe:
    case kCodeMSTopBottom:
      return (11.0 * (n / 2 + 2) + 13) * 0.33 + (qz ? 8 : 0);
    case kCodeCode11:
      return 4.572 * n;
    case kCodePlessey:
      return (28.0 * (n + (check ? 2 : 0)) + 63) * 0.254;
    case kCode2Of5:
      return (13.0 * n + 17) * 0.508;
    case kCodeCode93:
      // Nine modules per character, with 19 for the start (9) and the stop with its termination
      // bar (10). Eight characters with both checks give (90 + 19) * 0.508 = 55.4 mm, plus 10 with
      // quiet zones.
      return (9.0 * (n + (check ? 2 : 0)) + 19) * 0.508 + (qz ? 10 : 0);
    case kCodeMSI:
      return (14.0 * (n + (check ? 1 : 0)) + 10.5) * 0.508;
    case kCodeTelepen: {
      // An add-on text beginning with '2' selects two digits per symbol character. Eight digits
      // then count as 4, or 5 with the check, giving (80 + 32) * 0.508 = 56.9 mm before quiet
      // zones.
      int digits = chAddCode[0] == '2' ? n / 2 : n;
      if (check) ++digits;
      return (16.0 * digits + 32) * 0.508 + (qz ? 8 : 0);
    }
    default:
      return 0;  // no fit for this code type
  }
}

}  // namespace

void getCodeScale(int length) {
  // Either flag asks for the width fit; without one Siz stays as the user set it.
  if ((lMode & 1) || (spec & 2)) {
    // The nominal width loses its fraction and the division below is an integer one. A length of
    // 50 mm for an EAN-13 of 38.1 mm gives 5000 / 38 = 131 %. A width of 0 skips the fit, which
    // also keeps the division from dividing by zero.
    const long whole = long(std::trunc(nominalWidth()));
    if (whole > 0) Siz = double(long(length) * 100 / whole);
    // This applies even when no width was found: with the fit switched on, a Siz under 12 becomes
    // 10.
    if (Siz < 12) Siz = 10;
  }
  if ((lMode & 4) && code != kCodeRoyalMail && code != kCodePostnet && code != kCodeFIM) {
    // The bar height follows from the overall height each time, so that
    // measuring and drawing again does not let it grow.
    const bool tenPoint = tenPointType(code) || (code >= kCodeEAN13 && code <= kCodeEAN8);
    double h = cuHei + textHeight(tenPoint) / kPointsPerMm;
    if (h < 2) h = 2;
    if (line > 0) h += 2 * line / kPointsPerMm;
    if (insetAmount > 0) h += 2 * insetAmount / kPointsPerMm;
    Hei = h;
  }
}

// Works on Hei in place, so it must run once for each overall height put there; a second call
// would subtract the text again. At Siz 100 a 10-point text takes 10 / 2.8346 = 3.53 mm, so 30
// becomes 26.47 before line and inset are taken off.
void FullToHei() {
  const bool tenPoint = tenPointType(code) || code == kCodeEAN13 || code == kCodeISBN || code == kCodeISSN;
  Hei -= textHeight(tenPoint) / kPointsPerMm;
  if (line > 0) Hei -= 2 * line / kPointsPerMm;
  if (insetAmount > 0) Hei -= 2 * insetAmount / kPointsPerMm;
}

void QvAppendCheck(char* text, char c) {
  // The place of the new character comes from the terminator, not from len1. Both lengths grow on
  // each successful call, whichever buffer was passed.
  const size_t n = strnlen(text, kMainCodeSize - 1);
  if (n + 1 >= size_t(kMainCodeSize)) return;
  text[n] = c;
  text[n + 1] = 0;
  ++len1;
  ++len11;
}

void calcheck() {
  // A negative length is treated as empty text, for which the sum is 0 and the digit '0' is
  // appended.
  if (len1 < 0) len1 = 0;
  if (len1 >= kMainCodeSize - 1) return;  // no room for the digit
  int odd = 0, even = 0;  // weight 3 from the right, weight 1
  // k counts from the right, so the last digit has weight 3 whatever the length. For 5512345, odd
  // is 5 + 3 + 1 + 5 = 14 and even is 4 + 2 + 5 = 11; 3 * 14 + 11 = 53 leaves 3, and the check
  // digit is 7.
  for (int i = len1 - 1, k = 0; i >= 0; --i, ++k) {
    const int d = chMainCode[i] - '0';
    if (k % 2 == 0) odd += d;
    else even += d;
  }
  // Characters below '0' can make the sum negative; adding 10 before the second remainder keeps r
  // between 0 and 9.
  const int r = ((3 * odd + even) % 10 + 10) % 10;
  // The outer remainder turns 10 into 0 when r is 0. Only len1 grows here; the display copy and
  // len11 stay as they were.
  chMainCode[len1++] = char('0' + (10 - r) % 10);
  chMainCode[len1] = 0;
}

namespace {

void padFront() {
  // Needs room for one more character and the terminator; otherwise the text stays unpadded.
  if (len1 < 0 || len1 + 2 > kMainCodeSize) return;
  // The ranges overlap, hence memmove. The extra byte carries the terminator along.
  std::memmove(chMainCode + 1, chMainCode, size_t(len1) + 1);
  chMainCode[0] = '0';
  ++len1;
}

}  // namespace

void Len() {
  // Leaves an odd count, so that one appended check digit makes it even: 1234 becomes 01234. An
  // empty text counts as even and becomes "0".
  if (len1 % 2 == 0) padFront();
}

void LenEven() {
  if (len1 % 2 != 0) padFront();
}

void QvNeedsDigits(const char* name, int nameLength, int n) {
  unsigned char text[256];
  char body[256];
  // The precision limits the name to its given length, so a name inside a length-prefixed string
  // needs no terminator.
  std::snprintf(body, sizeof body, "%.*s needs %d digits.", nameLength, name, n);
  const size_t m = std::strlen(body);
  text[0] = static_cast<unsigned char>(m);
  std::memcpy(text + 1, body, m + 1);
  QvMessageText(kMsgDataRefused, text);
  // QUOrvel clears inerror only after its checks have passed, so this mark survives the early
  // return.
  inerror = 1;
}

int CheckLength(const unsigned char* name, int n, int a, int b) {
  // Data longer than n is cut, not refused: 13 digits typed for an EAN-13 keep the first 12, and
  // the encoder supplies the check digit. ISSN data is left at its full length.
  if (len1 >= n && code != kCodeISSN) {
    if (n >= 0 && n < kMainCodeSize) {
      len1 = len11 = n;
      chMainCode[n] = 0;
      // The ISBN display copy is not cut here, although len11 is set to n for it as well.
      if (code != kCodeISBN) chMainCode2[n] = 0;
    }
  } else if (len1 < n) {
    QvNeedsDigits(reinterpret_cast<const char*>(name + 1), name[0], n);
    return 1;
  }
  // An add-on of a length the type does not take is dropped without a message: 3 digits against 2
  // and 5 leave a code with no add-on. With a at 0 the add-on is not looked at, and the caller
  // deals with it.
  if (a != 0 && len2 > 0 && len2 != a && len2 != b) {
    len2 = len22 = 0;
    chAddCode[0] = 0;
  }
  return 0;
}

namespace {

// Prefix test of ISBN-13 and ISMN; reports in single-code mode only.
bool prefixRefused(bool ismn) {
  const bool ok = ismn ? std::strncmp(chMainCode, "9790", 4) == 0
                       : std::strncmp(chMainCode, "978", 3) == 0 || std::strncmp(chMainCode, "979", 3) == 0;
  if (ok) return false;
  // In label mode the refusal is silent and inerror is not touched; the caller learns of it from
  // the return value alone.
  if (!labelMode()) {
    QvMessageText(kMsgDataRefused, PName(ismn ? "ISMN's must start with 9790" : "ISBN's must start with 978 or 979").s);
    inerror = 1;
  }
  return true;
}

// Length rules of the ITF code type; reports and returns true on refusal.
bool itfRefused() {
  const int v = variation1;
  auto refuse = [](int message) {
    Message(short(message));
    inerror = 1;
    return true;
  };
  const int peacocksOr29 = v == kVarITFPeacocks ? 67 : 29;
  // Digits are encoded in pairs, so the count must be even once a check digit is added: with
  // nCheck 0 most variants need an odd count, such as 13. Next and IKEA need an even one with
  // nCheck 0 and accept any count otherwise. The Accessorize variants skip this test and need
  // exactly 10 characters.
  if (v != kVarITFAccessorize10 && v != kVarITFAccessorize12) {
    bool fits;
    if (v == kVarITFNext || v == kVarITFIKEA) fits = nCheck != 0 || len1 % 2 == 0;
    else fits = nCheck == 0 ? len1 % 2 == 1 : len1 % 2 == 0;
    if (!fits) return refuse(peacocksOr29);
  }
  if ((v == kVarITFAccessorize10 || v == kVarITFAccessorize12) && len1 != 10) return refuse(29);
  if (v == kVarITFPeacocks && chMainCode[0] != '0') return refuse(67);
  return false;
}

// The add-on text becomes the text above the code: before + add-on + after.
void addOnAbove(const unsigned char* font, const char* before, const char* after, int extra) {
  // Ends the add-on at len2 before it is read as a string. A run with len2 already 0 would
  // therefore build the text above without it, so the add-on must be put back before encoding
  // again.
  if (len2 >= 0 && len2 < kAddCodeSize) chAddCode[len2] = 0;
  std::memcpy(fontAbove, font, sizeof(Str255));
  std::snprintf(chHeadCode, sizeof chHeadCode, "%s%s%s", before, chAddCode, after);
  // extra is how many of the added literal characters the length counts: 6 for "PIP   ", and 0 for
  // Plus Code, whose trailing blank is left out.
  len3 = len2 + extra;
  // With the add-on gone, EAN13 draws no add-on symbol beside the bars.
  len2 = len22 = 0;
}

// The single row of the Small Item EAN: gap, four digits, gap, four digits, gap.
void smallItemEAN() {
  // The caller has ensured seven digits; the check digit makes the eight that the two loops read.
  calcheck();
  QvPutElement(129);
  for (int i = 0; i < 4; ++i) QvPutElement(static_cast<unsigned char>(chMainCode[i]));
  QvPutElement(129);
  for (int i = 4; i < 8; ++i) QvPutElement(static_cast<unsigned char>(chMainCode[i]));
  QvPutElement(129);
  // The carriage return ends the row. Vector is not called, so the row is not repeated up to the
  // bar height.
  QvPutElement(13);
}

// The first add-on character sets the level and the rest the version: "M7" is level 1, version 7.
// Another letter or an empty add-on gives level 0.
int qrLevel() {
  switch (chAddCode[0]) {
    case 'M': return 1;
    case 'Q': return 2;
    case 'H': return 3;
    default: return 0;
  }
}

int qrVersion() {
  // The second character is read only when a first one exists, which keeps the read from going
  // past the terminator.
  const char c = chAddCode[0] ? chAddCode[1] : 0;
  // A '1' with any character after it gives 10, so "M1" is version 1 and "M10" version 10. A
  // missing or other character falls through to 1.
  if (c == '1') return chAddCode[2] ? 10 : 1;
  if (c >= '2' && c <= '9') return c - '0';
  return 1;
}

const unsigned char* mainBytes() { return reinterpret_cast<const unsigned char*>(chMainCode); }

}  // namespace

bool QvGS1PrefixRefused() {
  // The display copy is the element string as typed, parentheses and all,
  // without the escape: the human-readable line shows it.
  std::memcpy(chMainCode2, chMainCode, sizeof chMainCode2);
  len11 = int(strnlen(chMainCode2, sizeof chMainCode2 - 1));
  // The escape is two characters, a backslash and a '1', so the filter starts at index 2. The
  // display copy has to be taken first, or the escape would show in the line. For the same reason
  // this must run once per encoding, on the text as typed.
  prefixMainCode("\\1");
  return filterRefused(2, "\\1");
}

// These must stay the variants for which QUOrvel runs QvGS1PrefixRefused: QvMatrixLineText reads
// chMainCode2 for them and relies on that pass having filled it.
bool QvGS1MatrixKind() {
  switch (code) {
    case kCodeDataMatrix: return variation1 == kVarDataMatrixGS1 || variation1 == kVarDataMatrixCIP13;
    case kCodeQRCode: return variation1 == kVarQRGS1;
    case kCodeAztec: return variation1 == kVarAztecGS1;
    case kCodeCodeOne: return variation1 == 1;
    default: return false;
  }
}

QvLineText QvMatrixLineText() {
  // The clamp holds a len11 that is negative or beyond the text to what the buffer really
  // contains; len1 is treated the same way below.
  if (QvGS1MatrixKind())
    return {chMainCode2, std::clamp(len11, 0, int(strnlen(chMainCode2, sizeof chMainCode2 - 1)))};
  return {chMainCode, std::clamp(len1, 0, int(strnlen(chMainCode, kMainCodeSize - 1)))};
}

// The GS1 variants made by zint: our field pass checks the data (and leaves
// chMainCode as the other GS1 matrix codes have it), then zint is given the
// identifiers in parentheses as typed, in its GS1 input mode, so that FNC1
// is written as the symbology defines it. 1 when refused (reported).
int QvZintGS1(int (*make)(const unsigned char*, int, int)) {
  char typed[kMainCodeSize];
  // Taken before the field pass, which rewrites chMainCode and len1.
  std::memcpy(typed, chMainCode, sizeof typed);
  const int typedLength = len1;
  if (QvGS1PrefixRefused()) return 1;
  SeeFancyChars(chMainCode);
  // Cleared between the pass and the encoder, so that an error raised by make stays set.
  inerror = 0;
  return make(reinterpret_cast<const unsigned char*>(typed), typedLength, 1) ? 1 : 0;
}

// Each case checks the data, clears inerror and then runs its encoder, in that order. A flag
// raised by a check thus stays set on the early return, and one left by an earlier code cannot
// fail encoders such as onSick or RoyalMail, whose result is read from inerror. Several cases
// change the texts (prefixes, check digits), so encoding the same code again needs the typed texts
// put back first.
int QUOrvel() {
  // Cleared ahead of the empty-text test, so that an empty code does not leave the previous symbol
  // in the element string.
  cu_len = 0;
  if (chMainCode[0] == 0) return 1;
  // The busy cursor, until whoever asked for the code gives the arrow back.
  SetThemeCursor(kThemeWatchCursor);
  chMainCode[kMainCodeSize - 1] = 0;  // every text below is read as terminated
  // Only an impossible length is measured again; a length inside the buffer is taken as the caller
  // gave it.
  if (len1 < 0 || len1 >= kMainCodeSize) len1 = int(std::strlen(chMainCode));
  cu_len = 0;
  nu = 0;
  // Has to come before the switch: the widths are worked out from the data as typed, without
  // prefixes or check digits.
  getCodeScale(cLength);

  switch (code) {
    case kCodeEAN13:
      if (variation1 == kVarEAN13Halfords) {
        // Built before the prefix goes in, so the text above shows the item code alone. The
        // 7-digit prefix and 5 typed digits make the 12 that checkLength asks for.
        std::snprintf(chHeadCode, sizeof chHeadCode, "         Item Code: %s", chMainCode);
        len3 = int(std::strlen(chHeadCode));
        prefixMainCode("5015025");
      } else if (variation1 == kVarEAN13Peacocks) {
        prefixMainCode("4850");
        // The display copy is renewed so that the line includes the 4-digit prefix; 8 typed digits
        // complete the 12.
        std::memcpy(chMainCode2, chMainCode, sizeof chMainCode2);
        len11 = len1;
      }
      if (checkLength("EAN 13", 12, 2, 5)) return 1;
      inerror = 0;
      if (EAN13()) return 1;
      break;
    case kCodeISBN:
      // ISBN-13 and ISMN need 12 digits and the older ISBN 9, in each case without the check
      // digit.
      if (variation1 == kVarISBN13 || variation1 == kVarISMN) {
        const bool ismn = variation1 == kVarISMN;
        if (checkLength(ismn ? "ISMN" : "ISBN", 12, 2, 5)) return 1;
        if (prefixRefused(ismn)) return 1;
      } else if (checkLength("ISBN", 9, 2, 5)) {
        return 1;
      }
      inerror = 0;
      if (ISBN()) return 1;
      break;
    case kCodeISSN:
      if (checkLength("ISSN", 7, 2, 5)) return 1;
      inerror = 0;
      if (ISSN()) return 1;
      break;
    case kCodeEAN8:
      // Every variant has its count: W H Smith 5 digits, the others 7.
      if (variation1 == kVarEAN8WHS6 ? checkLength("WH Smith 8", 5, 0, 0) : checkLength("EAN 8", 7, 0, 0)) return 1;
      // The ASDA variant prints its add-on text as the two marks.
      if (variation1 != kVarEAN8ASDA && addOnRefused("EAN 8")) return 1;
      inerror = 0;
      if (EAN8()) return 1;
      break;
    case kCodeITF:
      if (itfRefused()) return 1;
      inerror = 0;
      if (Intwofive() != 0) return 1;
      break;
    case kCodeCode128:
      inerror = 0;
      if ((variation1 == kVarCode128JCPenney ? JCPenney() : OneTwoEight()) != 0) return 1;
      break;
    case kCodeCode39:
      inerror = 0;
      if (ThirtyNine() != 0) return 1;
      break;
    case kCodeGS1128:
      inerror = 0;
      if (OneTwoEight() != 0) return 1;
      break;
    case kCodeCodabar:
      inerror = 0;
      if (Codabar() != 0) return 1;
      break;
    case kCodeSmallEAN:
      // checkLength comes first, so the digit test looks at exactly the seven characters that will
      // be encoded.
      if (checkLength("Small Item EAN", 7, 0, 0) || QvEanDataRefused("Small Item EAN", 7)) return 1;
      if (addOnRefused("Small Item EAN")) return 1;
      inerror = 0;
      smallItemEAN();
      break;
    case kCodeUPCA:
      if (variation1 >= kVarUPCANDC532 && variation1 <= kVarUPCANDC55Alt) {
        if (checkLength("NDC UPC", 10, 2, 5)) return 1;
      } else if (checkLength("UPC-a", 11, 2, 5)) {
        return 1;
      }
      inerror = 0;
      if (UPCA()) return 1;
      break;
    case kCodeUPCE:
      // Keeps the text as typed, since UPRecon may replace chMainCode. Its result must have at
      // least 11 digits, or checkLength below refuses it.
      std::memcpy(chMainCode4, chMainCode, sizeof chMainCode4);
      if (variation1 == kVarUPCE8Digit) {
        if (QvUpcETypedRefused()) return 1;
        UPRecon();
      }
      if (checkLength("UPC-e", 11, 2, 5)) return 1;
      inerror = 0;
      // Returns directly, so chMainCode3 is not renewed for this type; the same holds for DataBar.
      return UPCE();
    case kCodeSICK:
      inerror = 0;
      onSick();
      if (inerror) return 1;  // refused and reported
      break;
    case kCodeMSBel:
      if (checkLength("M&S BEL", 19, 0, 0)) return 1;
      inerror = 0;
      if (MSBel() != 0) return 1;
      break;
    case kCodeITF6NoCheck:
      inerror = 0;
      if (ITF6() != 0) return 1;
      break;
    case kCodeMSShoe:
      if (checkLength("M&S Shoe", 10, 0, 0)) return 1;
      inerror = 0;
      if (MSShoe() != 0) return 1;
      break;
    case kCodeMS78:
      if (checkLength("M&S 7", 7, 0, 0) || addOnRefused("M&S 7 and 8")) return 1;
      inerror = 0;
      if (EAN8()) return 1;
      break;
    case kCodeLaetus:
      inerror = 0;
      onLaetus();
      if (inerror) return 1;
      break;
    case kCodeCode11:
      inerror = 0;
      if (Code11() != 0) return 1;
      break;
    case kCodePlessey:
      inerror = 0;
      if (Plessey() != 0) return 1;
      break;
    case kCode2Of5:
      inerror = 0;
      if (C2of5() != 0) return 1;
      break;
    case kCodeDUN16: {
      inerror = 0;
      // Intwofive runs under the ITF code type. The real type is put back before the result is
      // tested, so a refusal restores it too.
      code = kCodeITF;
      const int refused = Intwofive();
      code = kCodeDUN16;
      if (refused != 0) return 1;
      break;
    }
    case kCodeITFEthelAustin:
      inerror = 0;
      if (Intwofive() != 0) return 1;
      break;
    case kCodeMotherCare:
      if (addOnRefused("MotherCare") || checkLength("MotherCare", 12, 2, 5)) return 1;
      inerror = 0;
      if (EAN13()) return 1;
      break;
    case kCodePlusCode:
      if (checkLength("Plus", 12, 0, 0)) return 1;
      // Has to run before EAN13, because it turns the add-on into the text above and sets len2 to
      // 0.
      addOnAbove(defFont, "", " ", 0);
      inerror = 0;
      if (EAN13()) return 1;
      break;
    case kCodePIP:
      if (checkLength("PIP", 12, 0, 0)) return 1;
      addOnAbove(gHelvetica, "PIP   ", "", 6);
      inerror = 0;
      if (EAN13()) return 1;
      break;
    case kCodeCode93:
      inerror = 0;
      if (NinetyThree() != 0) return 1;
      break;
    case kCodeRoyalMail:
      inerror = 0;
      RoyalMail();
      if (inerror) return 1;
      break;
    case kCodePostnet:
      inerror = 0;
      Postnet();
      if (inerror) return 1;
      break;
    case kCodeFIM:
      inerror = 0;
      FIM();
      if (inerror) return 1;
      break;
    case kCodeMSTopBottom:
      if (checkLength("M&S Top Bottom", 10, 0, 0)) return 1;
      inerror = 0;
      if (MSShoe() != 0) return 1;
      break;
    case kCodeMSI:
      if (variation1 == kVarMSIBelgian && checkLength("Belgium Pharmaceutical", 6, 0, 0)) return 1;
      inerror = 0;
      if (MSI() != 0) return 1;
      break;
    case kCodeTelepen:
      if (variation1 == kVarTelepenLimerick && checkLength("Limerick Check Digit", 6, 0, 0)) return 1;
      inerror = 0;
      if (Telepen() != 0) return 1;
      break;
    case kCodeDataBar: {
      errFlag = 0;
      const char* bar = std::strchr(chMainCode, '|');
      // Only the part behind the '|' is checked here: with the bar at index 7 the pass starts at
      // 8. The expanded and coupon variants also have their data checked from index 0 below.
      if (bar && variation1 < 5 && filterRefused(int(bar - chMainCode) + 1, "#")) return 1;
      if ((variation1 == kVarDataBarExpanded || variation1 == kVarDataBarExpandedStacked ||
           variation1 == kVarDataBarCoupon) &&
          filterRefused(0, "#"))
        return 1;
      inerror = 0;
      // Variants 0 to 4 become modes 1 to 5, and 5 to 7 share mode 6. Another variant runs no
      // encoder and returns 0 with an empty element string.
      if (variation1 >= 0 && variation1 <= 4) mainRSS14A(variation1 + 1);
      else if (variation1 >= 5 && variation1 <= 7) mainRSS14A(6);
      return errFlag ? 1 : 0;
    }
    case kCodeDataMatrix:
      if ((variation1 == kVarDataMatrixGS1 || variation1 == kVarDataMatrixCIP13) && QvGS1PrefixRefused()) return 1;
      inerror = 0;
      doDataMatrixCode(mainBytes());
      // The encoder's result is read from the element string: cu_len was set to 0 at the start, so
      // 0 means that nothing was written.
      if (cu_len == 0) return 1;  // refused and reported
      break;
    case kCodeCodablockF:
      inerror = 0;
      if (CodaBlock(chMainCode) != 0) return 1;
      break;
    case kCodeQRCode: {
      const int level = qrLevel(), version = qrVersion();
      if (variation1 == kVarQRGS1 && QvGS1PrefixRefused()) return 1;
      SeeFancyChars(chMainCode);
      inerror = 0;
      if (QRencodeData(mainBytes(), len1, level, version, 1, -1)) return 1;
      break;
    }
    case kCodeMicroPDF417:
      inerror = 0;
      mainRSS14A(13);
      if (errFlag) return 1;
      break;
    case kCodePDF417:
      inerror = 0;
      if ((variation1 == kVarPDF417Trunc      ? Barcode2D_CreatePDFTruncated()
           : variation1 == kVarPDF417BC ? Barcode2D_CreatePDFByteCompaction()
                                        : Barcode2D_CreatePDF()) != 0)
        return 1;
      break;
    case kCodeAztec:
      if (variation1 == kVarAztecGS1) {
        // QvZintGS1 does the field pass, SeeFancyChars and the clearing of inerror itself, so the
        // steps below are for the other variants only.
        if (QvZintGS1(MakeAztec)) return 1;
        break;
      }
      SeeFancyChars(chMainCode);
      inerror = 0;
      // The last argument is the input mode: 2 for a rune, 0 for plain data, and 1 for GS1 as
      // QvZintGS1 passes it.
      if (MakeAztec(mainBytes(), len1, variation1 == kVarAztecRune ? 2 : 0)) return 1;
      break;
    case kCodeCodeOne:
      if (variation1 == 1) {
        if (QvZintGS1(MakeCodeOne)) return 1;
        break;
      }
      SeeFancyChars(chMainCode);
      inerror = 0;
      if (MakeCodeOne(mainBytes(), len1, 0)) return 1;
      break;
    case kCodeMicroQRCode:
      SeeFancyChars(chMainCode);
      inerror = 0;
      if (MakeMicroQR(mainBytes(), len1, 0)) return 1;
      break;
    default:
      // The result is still 0 for these, so only cu_len at 0 shows that no symbol was made.
      break;  // 18, 22, 29, 33 and unknown code types: no encoder
  }
  // Keeps the text as the encoder left it, with whatever prefix or check digits were added; a
  // refused code does not get here.
  std::memcpy(chMainCode3, chMainCode, sizeof chMainCode3);
  return 0;
}
