// The key filters of the code-entry fields: per code type, which characters
// enter the code field, the add-on field or a serial field, where separating
// hyphens go in, and where input stops with a beep.
#include <cstring>
#include <initializer_list>
#include <string>

#include "codes/Codes.h"
#include "label/LabelItems.h"
#include "toolbox/Sound.h"
#include "ui/Settings.h"

// The two code fields stop one short of their buffer sizes, which leaves room for the terminating
// zero when the text is copied out. Other fields, and a null handle, get 254; the null test keeps
// a null te from matching a TEH or TEX that is itself null.
int QvFieldLimit(TEHandle te) {
  if (te && te == TEH) return kMainCodeSize - 1;
  if (te && te == TEX) return kAddCodeSize - 1;
  return 254;
}

namespace {

enum Place { kCodeField, kAddOnField, kSerialField };

// One keystroke with its target field. length() reads the field afresh at each call, so it changes
// as soon as enter has put something in; filters that keep it in n hold the length from before the
// key.
struct Key {
  TEHandle te;
  Place place;
  int ch;
  int length() const { return TEGetLen(te); }
};

bool sQuiet = false;  // the filter replays a stored text: a refused key says nothing

void beep() {
  if (!sQuiet) SysBeep(6);
}

// Enters the key; a field at its limit refuses it with a beep.
void enter(const Key& k, int ch) {
  // Backspace, forward delete and the arrow keys (28 to 31) pass at the limit because they do not
  // lengthen the text.
  if (ch != 8 && ch != 127 && (ch < 28 || ch > 31) && k.length() >= QvFieldLimit(k.te)) {
    beep();
    return;
  }
  TEKey(short(ch), k.te);
}
void enter(const Key& k) { enter(k, k.ch); }

// When the field holds exactly n characters: the key, then a hyphen.
bool hyphenAfter(const Key& k, int n) {
  // The length is the one before the key. With n = 6, the seventh digit goes in and a hyphen
  // follows it, giving eight characters.
  if (k.length() != n) return false;
  enter(k);
  enter(k, '-');
  return true;
}

bool isDigit(int c) { return c >= '0' && c <= '9'; }
// strchr also finds the terminating zero of set, so key 0 would count as a member without the
// first test.
bool inText(int c, const char* set) { return c != 0 && std::strchr(set, c) != nullptr; }

// Counts spaces and hyphens, so that callers can add them to a limit meant for digits alone.
int separators(TEHandle te) {
  int s = 0;
  const char* text = *(*te)->hText;
  for (int i = 0, n = TEGetLen(te); i < n; ++i) s += text[i] == ' ' || text[i] == '-';
  return s;
}

// Code 39's add-on field holds the ratio; it is stored at every key.
void storeCode39AddOn() {
  QvFieldText(TEX, chAddCode, kAddCodeSize);
  len2 = int(std::strlen(chAddCode));
  setItemDataSelItems(2);
}

// Characters outside the set, lower-case letters among them, are dropped without a beep. The
// extended form adds four codes above 127 and has no add-on input; the plain form stores the
// add-on after each key it enters.
void CAPs(const Key& k, bool extended) {
  const bool accepted = isDigit(k.ch) || (k.ch >= 'A' && k.ch <= 'Z') || inText(k.ch, "*+$% .-/") ||
                        (extended && (k.ch == 0xA2 || k.ch == 0xAD || k.ch == 0xB0 || k.ch == 0xD6));
  if (!accepted) return;
  const int n = k.length();
  switch (k.place) {
    case kCodeField:
      // The counts are taken before the key, so "> 20" lets 21 characters in, "> 10" eleven and ">
      // 9" ten. The fixed length gglen is then tested as well, through the fallthrough.
      if (!extended && code == kCodeCode39 &&
          ((variation1 == kVarCode39HIBC && n > 20) || (variation1 == kVarCode39PZN7 && n > 10) ||
           (variation1 == kVarCode39Code32 && n > 9)))
        return;
      [[fallthrough]];
    case kSerialField:
      // A gglen of 0 means that no length is set. A key beyond the set length is dropped silently.
      if (gglen != 0 && n >= gglen) return;
      enter(k);
      return;
    case kAddOnField:
      if (extended) return beep();
      if ((isDigit(k.ch) || k.ch == '.') && n < 4) {
        enter(k);
        storeCode39AddOn();
      }
      return;
  }
}

// Filters whose add-on field beeps and whose serial field acts as the code
// field: accepted decides the set, code the code field's rule.
template <typename Code>
void simple(const Key& k, bool accepted, Code codeRule) {
  // The character test comes first: in the add-on field an accepted character beeps, while a
  // foreign one is ignored without a sound.
  if (!accepted) return;
  if (k.place == kAddOnField) return beep();
  codeRule();
}

// limit counts the digits of the code and serial fields. For Laetus the add-on field takes digits
// up to the same limit; with other code types it beeps.
void Num(const Key& k, int limit) {
  if (!isDigit(k.ch)) return;
  const int n = k.length();
  if (k.place == kAddOnField) {
    if (code == kCodeLaetus && n < limit) return enter(k);
    return beep();
  }
  if (n >= limit) return beep();
  enter(k);
}

// Hyphens after the given counts, a beep at the limit.
void hyphened(const Key& k, std::initializer_list<int> after, int limit) {
  simple(k, isDigit(k.ch), [&] {
    if (k.length() >= limit) return beep();
    // The return after a match keeps the key from being entered a second time by the last line.
    for (int n : after)
      if (hyphenAfter(k, n)) return;
    enter(k);
  });
}

void E8(const Key& k) {
  if (k.place == kAddOnField) {
    if (variation1 == kVarEAN8ASDA && k.length() < 2) return enter(k);
    if (isDigit(k.ch)) beep();
    return;
  }
  if (!isDigit(k.ch)) return;
  // kCodeSmallEAN and kCodeMS78 come through here too; testing code as well keeps this five-digit
  // rule, which sets no hyphen, away from them.
  if (code == kCodeEAN8 && variation1 == kVarEAN8WHS6) {
    if (k.length() >= 5) return beep();
    return enter(k);
  }
  if (k.length() >= 8) return beep();
  // Four digits, the hyphen and three more digits make the eight characters of the limit:
  // 1234-567.
  if (hyphenAfter(k, 3)) return;
  enter(k);
}

void E13(const Key& k) {
  if (!isDigit(k.ch) && k.ch != '|' && k.ch != '#') return;
  const int n = k.length();
  if (k.place == kAddOnField) return n < 5 ? enter(k) : beep();
  if (k.place == kSerialField && variation1 == kVarEAN13Halfords) {
    beep();
    Message(27);
    return;
  }
  // The limits include the hyphen: 13 characters are 1234567-89012, twelve digits. With 9 there is
  // one digit after the hyphen; with 6 the beep comes before the hyphen's place is reached.
  const int limit = variation1 == kVarEAN13Halfords ? 6 : variation1 == kVarEAN13Peacocks ? 9 : 13;
  if (n >= limit) return beep();
  if (hyphenAfter(k, 6)) return;
  enter(k);
}

void ISS(const Key& k) {
  if (!isDigit(k.ch) && k.ch != '|' && k.ch != '#') return;
  const int n = k.length();
  if (k.place == kAddOnField) return n <= 4 ? enter(k) : beep();
  if (n >= 11) return beep();
  // The second position counts the first hyphen. The field grows as 1234-, then 1234-567-, and
  // ends at eleven characters with 1234-567-89.
  if (hyphenAfter(k, 3) || hyphenAfter(k, 7)) return;
  enter(k);
}

void UA(const Key& k, int limit) {
  if (!isDigit(k.ch)) return;
  const int n = k.length();
  if (k.place == kAddOnField) return n < (code == kCodeUPCE ? 2 : 5) ? enter(k) : beep();
  // With limit 12 the field ends as 123456-78901, with limit 8 as 123456-7.
  if (n >= limit) return beep();
  if (hyphenAfter(k, 5)) return;
  enter(k);
}

// Counted separators: ISBN and NDC.
void separated(const Key& k, bool accepted, int digitMax, int separatorMax) {
  if (!accepted) return;
  const int n = k.length();
  if (k.place == kAddOnField) return n < 5 ? enter(k) : beep();
  if (k.place == kSerialField) {
    // The first serial key brings its hyphen along, which is why the limit below is digitMax + 1:
    // for digitMax 9, one digit, the hyphen and eight more digits.
    if (n == 0) {
      enter(k);
      enter(k, '-');
      return;
    }
    if (n >= digitMax + 1) return beep();
    return enter(k);
  }
  // Separators do not use up digits: with digitMax 9 and two hyphens in the field, eleven
  // characters fit, as in 0-306-40615. Their own number is held to separatorMax.
  const int s = separators(k.te);
  if (n >= digitMax + s) return beep();
  if ((k.ch == ' ' || k.ch == '-') && s >= separatorMax) return beep();
  enter(k);
}

void ISB(const Key& k) {
  const bool thirteen = variation1 == kVarISBN13 || variation1 == kVarISMN;
  // An ISMN may begin with a letter, so the first character of the code field is let in unchecked.
  const bool ismnFirst = variation1 == kVarISMN && k.place == kCodeField && k.length() == 0;
  separated(k, ismnFirst || isDigit(k.ch) || k.ch == ' ' || k.ch == '-', thirteen ? 12 : 9, thirteen ? 3 : 2);
}

void DUN(const Key& k) {
  const bool accepted =
      isDigit(k.ch) || k.ch == ' ' || k.ch == '-' || (variation1 == 2 && (k.ch == 'M' || k.ch == 'N'));
  if (!accepted) return;
  const int n = k.length();
  switch (k.place) {
    case kAddOnField:
      // From the second key on a hyphen goes in first: 1, then 2, gives 1-2, and those three
      // characters fill the field.
      if (n >= 3) return beep();
      if (n >= 1) enter(k, '-');
      return enter(k);
    case kSerialField:
      if (n >= 20) return beep();
      if (gglen != 0 && n >= gglen) return;
      return enter(k);
    case kCodeField: {
      if (n >= (variation1 == 2 ? 9 : 20)) return beep();
      // gglen counts digits without separators. With gglen 6, the text 12 34 56 has eight
      // characters and two separators, so a further digit is dropped; a space still passes, up to
      // the hard limit above.
      if (gglen != 0 && n >= gglen + separators(k.te) && k.ch != ' ') return;
      return enter(k);
    }
  }
}

// The named filters of the code types that share one of the rules above.
void CAPs2(const Key& k) { CAPs(k, true); }
// One letter from A to D fills the field. Filter deletes a selection before it comes here, so a
// selected letter can be typed over.
void CAPsABC(const Key& k) {
  simple(k, k.ch >= 'A' && k.ch <= 'D', [&] {
    if (k.length() >= 1) return beep();
    enter(k);
  });
}
void Hex(const Key& k) { simple(k, isDigit(k.ch) || inText(k.ch, "-$+ABCDE:/.*TN"), [&] { enter(k); }); }
void C11(const Key& k) { simple(k, isDigit(k.ch) || k.ch == '-' || k.ch == '*', [&] { enter(k); }); }
void Phex(const Key& k) {
  simple(k, isDigit(k.ch) || (k.ch >= 'A' && k.ch <= 'F'), [&] {
    if (gglen != 0 && k.length() >= gglen) return;
    enter(k);
  });
}
void Numaa(const Key& k) { simple(k, isDigit(k.ch), [&] { enter(k); }); }
// The positions include the hyphens already set, which gives groups of 2, 5, 8 and 4 digits:
// 12-34567-89012345-6789, 22 characters.
void NumMS(const Key& k) { hyphened(k, {1, 7, 16}, 22); }
void NumSH(const Key& k) { hyphened(k, {7}, 11); }
// An empty list sets no hyphen: these are plain fields of eight digits.
void NumIT6(const Key& k) { hyphened(k, {}, 8); }
void NumIT7(const Key& k) { hyphened(k, {}, 8); }
void mcare(const Key& k) { hyphened(k, {5}, 13); }
void NDC(const Key& k) { separated(k, isDigit(k.ch) || k.ch == '-', 10, 2); }

// The code types whose add-on field takes free text in ALL2; the others that reach ALL2 beep
// there. DataBar does so in two of its variations.
bool takesAddOnText() {
  switch (code) {
    case kCodeTelepen:
    case kCodeDataMatrix:
    case kCodeQRCode:
    case kCodeAztec:
    case kCodeCodeOne:
    case kCodeMicroQRCode: return true;
    case kCodeDataBar: return variation1 == kVarDataBarExpandedStacked || variation1 == kVarDataBarCoupon;
    default: return false;
  }
}

void ALL2(const Key& k) {
  switch (k.place) {
    case kCodeField:
      if (k.ch == 13 || k.ch == 9) return;
      // Tested before the key goes in, so a rune holds up to three characters.
      if (code == kCodeAztec && variation1 == kVarAztecRune && k.length() > 2) return beep();
      return enter(k);
    case kAddOnField:
      if (k.ch == 9) return;
      return takesAddOnText() ? enter(k) : beep();
    case kSerialField:
      if (k.ch == 13 || k.ch == 9) return;
      return enter(k);
  }
}

// Chooses the filter for typed keys and for the replay in QvShowCodeAsTyped alike, so a changed
// rule alters both input and display. The variation is read together with the code type, since one
// number serves several types.
void byCodeType(const Key& k) {
  const int v = variation1;
  switch (code) {
    case kCodeEAN13:
    case kCodePlusCode: return E13(k);
    case kCodeISBN: return ISB(k);
    case kCodeISSN: return ISS(k);
    case kCodeEAN8:
    case kCodeSmallEAN:
    case kCodeMS78: return E8(k);
    case kCodeITF:
      if (v == kVarITFPeacocks || v == kVarITFPeacocksNew) return NumIT7(k);
      return DUN(k);
    case kCodeCode128:
      if (v == kVarCode128BOCLong || v == kVarCode128BOCShort) return Num(k, 18);
      return ALL2(k);
    case kCodeCode39: return v == kVarCode39FullAscii ? ALL2(k) : CAPs(k, false);
    case kCodeGS1128:
      if (v == kVarGS1128EAN14 || v == kVarGS1128SSCC14 || v == kVarGS1128SSCC18) return DUN(k);
      return ALL2(k);
    case kCodeCodabar: return Hex(k);
    case kCodeUPCA:
      if (v >= 3 && v <= 6) return NDC(k);
      return UA(k, 12);
    case kCodeUPCE: return UA(k, v == 0 ? 12 : 8);
    case kCodeSICK: return Num(k, 7);
    case kCodeMSBel: return NumMS(k);
    case kCodeITF6NoCheck: return NumIT6(k);
    case kCodeMSShoe: return NumSH(k);
    case kCodeLaetus: return Num(k, v == kVarLaetusBarInput ? 20 : 7);
    case kCodeCode11: return C11(k);
    case kCodePlessey:
    case kCodeMSI: return Phex(k);
    case kCode2Of5:
    case kCodePostnet: return Numaa(k);
    case kCodeDUN16:
    case kCodeITFEthelAustin:
    case kCodeIKEA: return DUN(k);
    case kCodeMotherCare: return mcare(k);
    case kCodeCode93: return CAPs2(k);
    case kCodeFIM: return CAPsABC(k);
    case kCodeRoyalMail:
    case kCodeTelepen:
    case kCodeDataBar: return ALL2(k);
    default:
      // This relies on the order of the code constants: a type placed between these two gets ALL2
      // without a case of its own.
      if (code >= kCodeDataMatrix && code <= kCodeMicroQRCode) return ALL2(k);
      return;  // no filter: the key is dropped
  }
}

}  // namespace

// Replays the text through the filter so that hyphens appear as in typing: for EAN-13,
// 123456789012 shows as 1234567-89012. Where the filter drops something, as it does with a
// thirteenth digit, the comparison fails and the stored text is shown unchanged. A null text
// empties the field.
void QvShowCodeAsTyped(TEHandle te, const char* text) {
  if (!te || !*te) return;
  const std::string stored = text ? text : "";
  QvSetFieldText(te, "");
  sQuiet = true;
  for (unsigned char c : stored) byCodeType(Key{te, kCodeField, c});
  sQuiet = false;
  // The separators aside, the field must hold the stored text.
  const auto bare = [](std::string s) {
    std::erase_if(s, [](char c) { return c == '-' || c == ' '; });
    return s;
  };
  char shown[kMainCodeSize];
  QvFieldText(te, shown, sizeof shown);
  if (bare(shown) != bare(stored)) QvSetFieldText(te, stored.c_str());
}

// Handles theChar for the focused field in a fixed order: caret keys and forward delete, then
// Backspace or a selection, then Tab, and last the filter of the code type. Panels 0 and 5 share
// TEH as their code field.
void Filter() {
  TEHandle te = nullptr;
  Place place = kCodeField;
  if (background == 5) {
    te = c_TE5 == 0 ? TEH : nullptr;
  } else if (background == 1) {
    te = c_TE1 >= 0 && c_TE1 < 9 ? TEBack1[c_TE1] : nullptr;
    place = kSerialField;
  } else if (background == 0) {
    if (c_TE == 1) {
      te = TEX;
      place = kAddOnField;
    } else if (c_TE == 0) {
      te = TEH;
    }
  }
  if (!te || !*te) return;
  // Keeps the character as a number from 0 to 255, so codes above 127 can match the extended set
  // of CAPs.
  const int ch = theChar & 0xFF;
  // Moving the caret and deleting forward edit the field whatever the code
  // type lets in.
  if (ch == 127 || (ch >= 28 && ch <= 31) || ch == kHomeKey || ch == kEndKey) {
    TEKey(short(ch), te);
    if (ch == 127 && te == TEX && code == kCodeCode39) storeCode39AddOn();
    return;
  }
  short selStart = 0, selEnd = 0;
  TEGetSelect(&selStart, &selEnd, te);
  // A selection is deleted before the new key is judged, so the length and hyphen rules see just
  // the text that stays.
  if (selStart != selEnd || ch == 8) {
    TEKey(8, te);
    if (te == TEX && code == kCodeCode39) storeCode39AddOn();
    if (ch == 8) return;
  }
  if (ch == 9) {
    deactivateAll();
    if (background == 5) {
      // c_TE5 is one ahead of the index into TEBack5, as 0 stands for TEH.
      c_TE5 = (c_TE5 + 1) % 3;
      TEActivate(c_TE5 == 0 ? TEH : TEBack5[c_TE5 - 1]);
    } else if (background == 1) {
      c_TE1 = c_TE1 >= 3 ? 0 : c_TE1 + 1;
      if (c_TE1 > 0) TEActivate(TEBack1[c_TE1]);
    } else {
      c_TE = c_TE == 0 ? 1 : 0;
      TEActivate(c_TE == 0 ? TEH : TEX);
    }
    return;
  }
  byCodeType(Key{te, place, ch});
}
