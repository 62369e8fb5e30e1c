// The vocabulary of script values: code-type names, option words, file-type
// words, import descriptions, colours and printer names. Every word is
// compared case-sensitively.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/ScriptStrings.h"
#include "app/ScriptValues.h"
#include "state/Shared.h"
#include "codes/Codes.h"
#include "eps/TextRuns.h"
#include "ui/Settings.h"

// ---------------------------------------------------------------------------
// Code-type names.

namespace {

constexpr int K = INT_MIN;  // the row leaves this setting as it is

// Which font a row puts into fontBelow or fontAbove. Keep and Default differ: Keep leaves the
// field alone, Default copies defFont into it.
enum FontChoice { kFontKeep, kFontDefault, kFontHelvetica, kFontHelveticaBold, kFontOCRA };

// What a row changes beyond code, variation1 and gglen. A field still at K is skipped by setIf, so
// a row that gives {} adds nothing to the common defaults that parseCodeType has just set.
struct TypeSettings {
  int variation = K;  // the variant of the shoe codes
  int nonLight = K;
  int ratio = K;
  int nCheck = K;
  int chSpace = K;
  int flushBars = K;
  int stripExtra = K;
  int customTeSize = K;
  int human = K;
  // Neutral at 0 rather than K, because it is added to insetAmount instead of being assigned.
  int insetAdd = 0;
  FontChoice fontBelow = kFontKeep;
  FontChoice fontAbove = kFontKeep;
};

// The names are held in the rows rather than pointed to, so that the table
// needs no relocation when the program starts.
struct CodeTypeName {
  // The longest name, "Databar 14 Stacked Omnidirectional", takes 34 characters and a terminator,
  // so a new name may have at most 35.
  char name[36];
  char display[20];  // empty: the name itself
  int code;
  int variation1;  // K: unchanged
  int gglen;
  TypeSettings more;
};

// Settings shared by several rows. A field that is not named in one stays at K, or at its neutral
// value, and so does not touch the global.
constexpr TypeSettings kEAN = {.nonLight = 1};
constexpr TypeSettings kITFCheck = {.ratio = 5, .nCheck = 0, .chSpace = 0};
constexpr TypeSettings kITFNoCheck = {.ratio = 5, .nCheck = 1, .chSpace = 0};
constexpr TypeSettings kHelvetica = {.fontBelow = kFontHelvetica};
// nCheck is a negative flag: 1 goes with the names that make no check character, such as "ITF NC",
// and 0 with those that add one.
constexpr TypeSettings kCheck = {.nCheck = 0};
constexpr TypeSettings kNoCheck = {.nCheck = 1};
constexpr TypeSettings kAboveDefault = {.fontAbove = kFontDefault};
constexpr TypeSettings kAboveOCRA = {.fontAbove = kFontOCRA};
constexpr TypeSettings kInset2 = {.insetAdd = 2};
constexpr TypeSettings kPharma = {.nCheck = 1, .fontBelow = kFontHelvetica};
constexpr TypeSettings kRetailBold = {.flushBars = 0, .stripExtra = 1, .customTeSize = 15, .fontBelow = kFontHelveticaBold};
constexpr TypeSettings kText7 = {.customTeSize = 7};
constexpr TypeSettings kText9 = {.customTeSize = 9};
constexpr TypeSettings kStacked = {.customTeSize = 9, .human = 0};

// In the order in which the names are compared.
constexpr CodeTypeName kCodeTypeNames[] = {
    {"EAN 13", "", kCodeEAN13, 0, 12, kEAN},
    {"GS1 13", "", kCodeEAN13, 0, 12, kEAN},
    {"EAN-UCC 13", "", kCodeEAN13, 0, 12, kEAN},
    {"EAN Presscode", "", kCodeEAN13, 256, 12, kEAN},
    {"Halfords", "", kCodeEAN13, 6, 12, kEAN},
    {"EAN 8", "", kCodeEAN8, 0, 7, kEAN},
    {"GS1 8", "", kCodeEAN8, 0, 7, kEAN},
    {"EAN-UCC 8", "", kCodeEAN8, 0, 7, kEAN},
    {"ITF", "", kCodeITF, 0, 0, kITFCheck},
    {"ITF-UCC", "", kCodeITF, 0, 0, kITFCheck},
    {"ITF 14", "", kCodeITF, 0, 13, kITFCheck},
    {"GS1 14", "", kCodeITF, 0, 13, kITFCheck},
    {"IKEA", "", kCodeITF, 14, 14, {.ratio = 5, .nCheck = 1, .chSpace = 0, .human = 0}},
    {"EAN 128", "", kCodeGS1128, 0, 0, kHelvetica},
    {"GS1 128", "", kCodeGS1128, 0, 0, kHelvetica},
    {"UPC A", "", kCodeUPCA, 0, 11, {}},
    {"UPC 12", "", kCodeUPCA, 0, 11, {}},
    {"GS1 12", "", kCodeUPCA, 0, 11, {}},
    {"UPCA-UPC12-UCC12", "", kCodeUPCA, 0, 11, {}},
    {"UPC E", "", kCodeUPCE, 0, 11, {}},
    {"UPC E 8 Digit", "", kCodeUPCE, 1, 7, {}},
    {"Small EAN", "", kCodeSmallEAN, K, 7, {}},
    {"ITF6 NoCheck", "", kCodeITF6NoCheck, K, 6, {.ratio = 5, .nCheck = 1, .chSpace = 0, .fontAbove = kFontDefault}},
    {"ITF NC HALLMARK", "", kCodeITF, 0, 0, kITFNoCheck},
    {"ITF ICELAND", "", kCodeITF, 0, 13, kITFCheck},
    {"ITF ICELAND 3551", "", kCodeITF, 0, 13, kITFCheck},
    {"ITF Industrial", "", kCodeITF, 0, 0, {.ratio = 5, .nCheck = 0, .chSpace = 1}},
    {"DUN 16", "", kCodeDUN16, 0, 15, kITFCheck},
    {"UPC A Old Style", "", kCodeUPCA, 1, 11, {}},
    {"GAP", "", kCodeUPCA, 2, 11, {}},
    {"ITF Dirov Izevud", "", kCodeITFEthelAustin, 0, 10, kITFNoCheck},
    {"WH Smith 6 digit", "", kCodeEAN8, 1, 5, {}},
    // "NC" names make no check character, as for ITF, Code 93 and the
    // scanner's ]A0; the others add the mod 43 one.
    {"Code 39", "", kCodeCode39, 0, 0, kCheck},
    {"Code 39 NC", "", kCodeCode39, 0, 0, kNoCheck},
    {"Code 128", "", kCodeCode128, 0, 0, kHelvetica},
    {"Codabar", "", kCodeCodabar, K, 0, {}},
    {"Code 128 NC", "", kCodeCode128, 1, 0, {}},
    {"ITF NC", "", kCodeITF, 0, 0, kITFNoCheck},
    {"2 OF 5 A", "", kCode2Of5, 0, 0, {}},
    {"2 OF 5 B", "", kCode2Of5, 1, 0, {}},
    {"2 OF 5 Matrix", "", kCode2Of5, 2, 0, {}},
    {"ITF NC 2.0", "", kCodeITF, 0, 0, {.ratio = 0, .nCheck = 1, .chSpace = 0}},
    {"ITF NC 2.2", "", kCodeITF, 0, 0, {.ratio = 2, .nCheck = 1, .chSpace = 0}},
    {"ITF NC 3.0", "", kCodeITF, 0, 0, {.ratio = 3, .nCheck = 1, .chSpace = 0}},
    {"Code 39 SS", "", kCodeCode39, 1, 0, kCheck},
    {"Code 39 SS NC", "", kCodeCode39, 1, 0, kNoCheck},
    {"ISBN -OCRB", "", kCodeISBN, 0, 9, kAboveDefault},
    {"ISBN-13", "", kCodeISBN, 3, 13, kAboveDefault},
    {"ISBN-13-10", "", kCodeISBN, 4, 9, kAboveDefault},
    {"ISBN -OCRA", "", kCodeISBN, 0, 9, kAboveOCRA},
    {"ISSN -OCRB", "", kCodeISSN, 0, 9, kAboveDefault},
    {"ISSN -NoText", "", kCodeISSN, 1, 9, kAboveDefault},
    {"ISSN -OCRA", "", kCodeISSN, 0, 9, kAboveOCRA},
    {"UPC A American", "", kCodeUPCA, 0, 11, {}},
    {"SICK", "", kCodeSICK, 0, 7, {}},
    {"Laetus", "", kCodeLaetus, 0, 7, {}},
    {"Laetus Standard", "", kCodeLaetus, 0, 7, {}},
    {"Code 93 NC", "", kCodeCode93, K, 0, kNoCheck},
    {"Code 93", "", kCodeCode93, K, 0, kCheck},
    {"M&S BEL", "", kCodeMSBel, K, 19, {}},
    {"M&S Shoe", "", kCodeMSShoe, K, 10, {.variation = 1}},
    {"M&S Shoe O", "", kCodeMSShoe, K, 10, {.variation = 0}},
    {"MS 7A", "", kCodeMS78, 0, 7, kInset2},
    {"MS 7B", "", kCodeMS78, 1, 7, kInset2},
    {"MS 7C", "", kCodeMS78, 3, 7, kInset2},
    {"M&S HGBSL", "", kCodeMSBel, K, 19, {}},
    {"Code 11", "", kCodeCode11, K, 0, {}},
    {"PLESSEY NC", "", kCodePlessey, K, 0, kNoCheck},
    {"PLESSEY", "", kCodePlessey, K, 0, kCheck},
    {"MSI NC", "", kCodeMSI, K, 0, kNoCheck},
    {"MSI", "", kCodeMSI, K, 0, kCheck},
    {"LOGMARS", "", kCodeCode39, K, 0, {}},
    {"MotherCare 13", "MC", kCodeMotherCare, 0, 12, {}},
    {"MotherCare", "MC", kCodeMotherCare, 0, 12, {}},
    {"Plus Code", "", kCodePlusCode, 0, 12, {}},
    {"EAN 13 No Arrow", "", kCodeEAN13, 0, 12, {}},
    {"EAN 8 No Arrows", "", kCodeEAN8, 0, 7, {}},
    {"Royal Mail", "", kCodeRoyalMail, 0, 0, {}},
    {"ZIP 4+", "", kCodePostnet, 0, 0, {}},
    {"FIM", "", kCodeFIM, 0, 1, {}},
    {"M&S T&B", "", kCodeMSShoe, K, 10, {.variation = 3}},
    {"M&S T&B O", "", kCodeMSShoe, K, 10, {.variation = 2}},
    {"MC", "", kCodeMotherCare, 0, 12, {}},
    {"MCare", "", kCodeMotherCare, 0, 12, {}},
    {"Lwood", "", kCodeEAN13, 1, 12, {.nonLight = 1, .insetAdd = 2}},
    {"Torvus", "", kCodeEAN13, 2, 12, kRetailBold},
    {"Wickes 8", "", kCodeEAN8, 2, 7, {}},
    {"Code 32", "", kCodeCode39, 3, 0, {.ratio = 5, .nCheck = 1, .customTeSize = 8, .fontBelow = kFontOCRA}},
    {"Next", "", kCodeITF, 2, 0, {.ratio = 5, .nCheck = 1, .chSpace = 0, .customTeSize = 10, .fontBelow = kFontHelvetica}},
    {"PZN7", "PZN", kCodeCode39, 4, 0, kPharma},
    {"PZN8", "", kCodeCode39, 14, 0, kPharma},
    {"CIP7", "", kCodeCode39, 15, 0, kPharma},
    {"CIP13", "", kCodeCode128, 14, 0, kPharma},
    {"CIPDatamaxtrix", "CIPDatamatrix", kCodeDataMatrix, 3, 0, kPharma},
    {"HIBC39", "", kCodeCode39, 5, 0, {.nCheck = 0, .fontBelow = kFontHelvetica}},
    {"Debenhams", "", kCodeEAN13, 3, 12, kRetailBold},
    {"Belg MSI", "Belgium MSI", kCodeMSI, 1, 6, {.nCheck = 0, .customTeSize = 12, .fontBelow = kFontHelvetica}},
    {"DutchPharma", "Dutch Pharma", kCodeCode39, 6, 0, {.nCheck = 0, .customTeSize = 10, .fontBelow = kFontHelvetica}},
    {"PortuPharma", "Portugese Pharma", kCodeCode39, 7, 0, {.nCheck = 1, .customTeSize = 10, .fontBelow = kFontHelvetica}},
    {"KIX", "", kCodeRoyalMail, 1, 0, {}},
    {"Accessorize", "", kCodeITF, 7, 10, kITFCheck},
    {"Accessorize12", "", kCodeITF, 8, 10, kITFCheck},
    {"Code 39 Full Ascii", "", kCodeCode39, 10, 0, kNoCheck},
    {"Telepen", "", kCodeTelepen, 0, 0, kCheck},
    {"ISMN", "", kCodeISBN, 2, 0, {.nonLight = 1, .customTeSize = 0}},
    {"ISSN Text Below Addon", "", kCodeISSN, 255, 9, kAboveDefault},
    {"DataMatrix", "", kCodeDataMatrix, 0, 0, kText7},
    {"GS1 DataMatrix", "", kCodeDataMatrix, 2, 0, kText7},
    {"Databar 14", "", kCodeDataBar, 0, 0, kText9},
    {"DataBar 14 Truncated", "", kCodeDataBar, 1, 0, kText9},
    {"DataBar Limited", "", kCodeDataBar, 4, 0, kText9},
    {"DataBar Expanded", "", kCodeDataBar, 5, 0, kText9},
    {"DataBar 14 Stacked", "", kCodeDataBar, 2, 0, kStacked},
    {"Databar 14 Stacked Omnidirectional", "", kCodeDataBar, 3, 0, kStacked},
    {"QRCode", "", kCodeQRCode, 0, 0, kText7},
    {"Aztec", "", kCodeAztec, 0, 0, kText7},
    {"Code One", "", kCodeCodeOne, 0, 0, kText7},
    {"GS1 14 As GS1 128", "", kCodeGS1128, 10, 0, kHelvetica},
    {"SSCC 14", "", kCodeGS1128, 11, 0, kHelvetica},
    {"SSCC 18 As GS1 128", "", kCodeGS1128, 12, 0, kHelvetica},
};

// Adding or removing a row means changing this count too, so a row lost by accident stops the
// build.
static_assert(sizeof kCodeTypeNames / sizeof kCodeTypeNames[0] == 120);

// Measures the text that insertTEF will receive for each row, which is the display name where
// there is one: "PZN7" counts as "PZN". The result is 34 at present, so TeF needs at least 35
// bytes. A longer name fails the assertion below instead of being cut at run time.
constexpr size_t longestDisplayName() {
  size_t longest = 0;
  for (const CodeTypeName& row : kCodeTypeNames) {
    const size_t n = std::char_traits<char>::length(row.display[0] ? row.display : row.name);
    if (n > longest) longest = n;
  }
  return longest;
}
static_assert(sizeof TeF > longestDisplayName(), "TeF holds every display name with its terminator");

// A length-prefixed font name, kept zero-terminated after the name.
void copyFont(Str255 to, const unsigned char* from) {
  // Capped at 254 so that the terminator written at n + 1 stays within index 255, the last of a
  // Str255.
  const int n = from[0] > 254 ? 254 : from[0];
  // memmove stays correct when both arguments are the same buffer.
  std::memmove(to + 1, from + 1, n);
  to[0] = static_cast<unsigned char>(n);
  to[n + 1] = 0;
}

void setFont(Str255 to, FontChoice font) {
  // The first byte is the length and has to change with the name: 0x0e is 14 for Helvetica-Bold,
  // 0x0b is 11 for OCR-ANormal. A name that begins with a hexadecimal digit (A to F, say) would be
  // swallowed by the escape and needs a split literal.
  static const unsigned char helveticaBold[] = "\x0eHelvetica-Bold";
  static const unsigned char ocrA[] = "\x0bOCR-ANormal";
  switch (font) {
    case kFontKeep:
      break;
    case kFontDefault:
      copyFont(to, defFont);
      break;
    case kFontHelvetica:
      copyFont(to, gHelvetica);
      break;
    case kFontHelveticaBold:
      copyFont(to, helveticaBold);
      break;
    case kFontOCRA:
      copyFont(to, ocrA);
      break;
  }
}

// K is INT_MIN, so that one value cannot be given to a setting through the table.
void setIf(int& setting, int value) {
  if (value != K) setting = value;
}

}  // namespace

// A name too long for TeF is cut, and the result is still terminated.
void insertTEF(const char* name) { std::snprintf(TeF, sizeof TeF, "%s", name); }

// Works in two layers: common defaults first, then the values of the matching row on top.
// "Torvus", for instance, ends with gglen 12, flushBars 0, strip_extra 1 and Helvetica-Bold below,
// while ratio keeps the default -1. nCheck, human, chSpace, customTeSize and fontAbove have no
// default here, so they carry over from the previous state unless the row sets them.
void parseCodeType(const char* name) {
  non_light = 0;
  copyFont(fontBelow, defFont);
  strip_extra = 0;
  flushBars = 1;
  ratio = -1;  // by magnification
  smallFirstChar = 0;
  gglen = 0;
  // The whole name has to match, so "ITF" does not catch "ITF 14", and the order of rows would
  // matter only if two had the same name.
  for (const CodeTypeName& row : kCodeTypeNames) {
    if (std::strcmp(name, row.name) != 0) continue;
    code = row.code;
    setIf(variation1, row.variation1);
    gglen = row.gglen;
    const TypeSettings& m = row.more;
    setIf(variation, m.variation);
    setIf(non_light, m.nonLight);
    setIf(ratio, m.ratio);
    setIf(nCheck, m.nCheck);
    setIf(chSpace, m.chSpace);
    setIf(flushBars, m.flushBars);
    setIf(strip_extra, m.stripExtra);
    setIf(customTeSize, m.customTeSize);
    setIf(human, m.human);
    // Adds to the inset already in force, which is not reset above, so the order of pairs counts:
    // "Inset:5" before "MS 7A" gives 7, after it 5.
    insetAmount += m.insetAdd;
    setFont(fontBelow, m.fontBelow);
    setFont(fontAbove, m.fontAbove);
    // TeF receives the display name, so the stored text can differ from the one given: "Belg MSI"
    // is kept as "Belgium MSI", which is not itself a row name.
    insertTEF(row.display[0] ? row.display : row.name);
    // With no size set yet (no defaults were loaded, or they held none), the
    // type brings its own size and height, so the code is never drawn at 0.
    if (!(Siz > 0)) defaults();
    return;
  }
  // A settings comment carries the display name, which is not always one of
  // the names above: the type then stays, as it does for an empty value.
  if (local == 1 || name[0] == 0 || name[0] == '"') return;
  // code and variation1 still hold the previous type at this point, although the common defaults
  // above have been applied.
  Message(kMsgScriptUnknownType);
}

// ---------------------------------------------------------------------------
// Option words.

namespace {

// An option word that stands alone. The lambdas capture nothing, as a plain function pointer
// requires, and so work on the global settings.
struct PlainOption {
  const char* word;
  bool outside;  // acts outside the code: not taken from a settings comment
  void (*apply)();
};

// Words act in the order of the script's list, so of two that write the same setting the later
// wins: "LightInd,noMargins" leaves non_light at 0, the reverse order at 1. The box width is 4.8 *
// 72 / 25.4 = 13.6063 points. CutMarks adds its 10 to the current inset, while the "Inset" option
// replaces it.
const PlainOption kPlainOptions[] = {
    {"box", false, [] { line = gline = 13.606302; }},  // 4.8 mm
    {"thinBox", false, [] { line = 1; }},
    {"noHumans", false, [] { human = 0; }},
    {"HGauges", false, [] { Hgauge = 2; }},
    {"parallels", false, [] { para = 1; line = gline = 14; }},
    {"thinParallels", false, [] { para = 1; line = 1; }},
    {"flushBars", false, [] { flushBars = 0; }},
    {"LineAboveHumans", false, [] { AboveHu = 1; }},
    {"EndBars", false, [] { end_bars = 1; }},
    {"Trans", false, [] { transpar_ent = 1; }},
    {"LightInd", false, [] { non_light = 1; }},
    {"noMargins", false, [] { non_light = 0; }},
    {"StripCodeType", false, [] {}},
    {"StripFileType", true, [] { fileTyp = 0; }},
    {"CutMarks", false, [] { cutMarks = 1; insetAmount += 10; }},
    {"OneLine", false, [] { human = 4; }},
    {"def", true, [] { fileDia = 2; }},
};

// An option word followed by a separator and a value. apply receives the text after the separator,
// or an empty string when nothing follows.
struct ValueOption {
  const char* name;
  bool outside;
  void (*apply)(const char* value);
};

// Goes through tempstr, so a name that is too long leaves both fontBelow and textAsFont as they
// were. parseCodeType rewrites fontBelow, so a code type applied after this option replaces the
// font.
void setFontOption(const char* value) {
  if (!qvauto::SetPascal(tempstr, value)) {
    Message(kMsgScriptNameTooLong);
    return;
  }
  copyFont(fontBelow, tempstr);
  textAsFont = 1;
}

// fileDia changes only once the folder has been stored; a path that is too long keeps the earlier
// folder and mode.
void setFolderOption(const char* value) {
  if (!qvauto::SetPascal(globFolS, value)) {
    Message(kMsgScriptNameTooLong);
    return;
  }
  fileDia = 3;
}

// The numbers of the options, within what the options panel's fields take
// (the margins and insets at most 50 points); integers keep their whole part.
template <typename T>
void setOptionNumber(const char* word, const char* value, double low, double high, T* target) {
  double v;
  // A refused value has already been reported by QvScriptNumber, so the setting just keeps its
  // value.
  if (QvScriptNumber(word, value, low, high, &v)) *target = static_cast<T>(v);
}

// line is written directly by QvScriptNumber and keeps its value on refusal; gline follows only on
// success, so an accepted value gives both the same width.
void setLineOption(const char* value) {
  if (QvScriptNumber("Line", value, 0, 999, &line)) gline = line;
}

// Names are matched by compareNstr, which skips the first character and looks no further than the
// name's length. A new name must therefore differ from the others after its first letter, and must
// stand ahead of any shorter name that it begins with.
const ValueOption kValueOptions[] = {
    {"ExMarg", false, [](const char* v) { setOptionNumber("ExMarg", v, 0, 50, &extraMargin); }},
    {"Inset", false, [](const char* v) { setOptionNumber("Inset", v, 0, 50, &insetAmount); }},
    {"Font", false, setFontOption},
    {"FSize", false, [](const char* v) { setOptionNumber("FSize", v, 0, 999, &customTeSize); }},
    {"Fold", true, setFolderOption},
    {"Line", false, setLineOption},
    {"Baseline", false, [](const char* v) { setOptionNumber("Baseline", v, -999, 999, &gBaseAdjust); }},
};

}  // namespace

// n is an end index, not a count: for "Line" and n = 4 the characters "ine" are compared. With n
// below 2 there is nothing to compare and the result is 0, a match.
int compareNstr(const char* word, const char* text, int n) {
  for (int i = 1; i < n; ++i) {
    if (word[i] != text[i]) return 1;
  }
  return 0;
}

// Tries the plain words first, which must match as a whole, then the value options, which match by
// their beginning. The characters must be followed by a terminator, since strcmp and the apply
// functions read them as a C string. A word found in neither table is passed over without a
// message.
void extractOption(const unsigned char* word) {
  const char* w = reinterpret_cast<const char*>(word + 1);
  const int length = word[0];
  const bool fromComment = local == 1;
  for (const PlainOption& o : kPlainOptions) {
    if (std::strcmp(w, o.word) == 0) {
      // A word that acts outside the code still ends the search when it comes from a settings
      // comment; it is recognised but has no effect.
      if (!(o.outside && fromComment)) o.apply();
      return;
    }
  }
  for (const ValueOption& o : kValueOptions) {
    // For "Font:Helvetica" n is 4 and length 14, so the value starts at index 5, "Helvetica". For
    // a bare "Font" the 5 exceeds the length of 4 and the value is empty, which keeps the pointer
    // from passing the terminator.
    const int n = static_cast<int>(std::strlen(o.name));
    if (compareNstr(o.name, w, n) != 0) continue;
    // The value starts after the name and one separator of any kind.
    const char* value = n + 1 <= length ? w + n + 1 : "";
    if (!(o.outside && fromComment)) o.apply(value);
    return;
  }
}

// An option list replaces the previous one for the settings reset here; others that option words
// can change, such as insetAmount, customTeSize, end_bars, cutMarks and non_light, keep their
// values. human and flushBars are also set by parseCodeType, so the order of type and options
// counts: a list applied after "Torvus" puts flushBars back to 1 unless it contains that word.
void parseOptions(const char* list) {
  line = 0;
  human = 1;
  para = 0;
  flushBars = 1;
  Hgauge = 0;
  AboveHu = 0;
  extraMargin = 0;
  textAsFont = 0;
  non_drawn = 1;
  // Tested after the resets, so that an empty value still clears the options.
  if (list[0] == '"') return;  // the empty value
  const int length = static_cast<int>(std::strlen(list));
  for (int p = 0; p < length;) {
    Str255 word;
    const int stop = GetToChar(word, list, p, ',');
    // word[0] is the length that was stored. If it is less than the distance to the comma, the
    // word was cut, and it is reported rather than applied in part.
    if (stop - p > word[0]) Message(kMsgScriptNameTooLong);
    else extractOption(word);
    // Steps over the comma: in "box,Line:2" the first stop is 3 and the next word starts at 4.
    p = stop + 1;
  }
}

// ---------------------------------------------------------------------------
// Output kinds.

namespace {

// Marks the rows that leave ill unchanged, which are the two pict words.
constexpr int kKeepIll = INT_MIN;

// One file-type word with the values that parseFileType copies into the globals of the same names.
struct FileTypeWord {
  const char* word;
  int tool;
  int outToFile;
  int ill;
  int purePost;
};

// "eps5", "ps" and "pjl" agree in everything but purePost, so that column alone tells an EPS from
// plain PostScript and PJL output.
const FileTypeWord kFileTypes[] = {
    {"eps1.1PC", kOutEpsPcPreview, kToFile, kIllAi1, kPostEps},
    {"epsPC", kOutEpsPcPreview, kToFile, kIllAi88, kPostEps},
    {"eps3PC", kOutEpsPcPreview, kToFile, kIllAi3, kPostEps},
    {"eps5PC", kOutEpsPcPreview, kToFile, kIllAi5, kPostEps},
    {"eps1.1", kOutEps, kToFile, kIllAi1, kPostEps},
    {"eps", kOutEps, kToFile, kIllAi88, kPostEps},
    {"eps3", kOutEps, kToFile, kIllAi3, kPostEps},
    {"eps5", kOutEps, kToFile, kIllAi5, kPostEps},
    {"ps", kOutEps, kToFile, kIllAi5, kPostPlainPs},
    {"pjl", kOutEps, kToFile, kIllAi5, kPostPjl},
    {"pictclip", kOutPict, kToClipboard, kKeepIll, kPostEps},
    {"pictfile", kOutPict, kToFile, kKeepIll, kPostEps},
    {"text", kOutText, kToClipboard, kIllPlainText, kPostEps},
    {"textfile", kOutText, kToFile, kIllUnicodeText, kPostEps},
    {"textfileascii", kOutText, kToFile, kIllPlainText, kPostEps},
    {"pdf", kOutPdfConverted, kToFile, kIllAi5, kPostEps},
};

}  // namespace

// Built from the table itself, so a word added there appears here without further work.
std::vector<std::string> QvFileTypeWords() {
  std::vector<std::string> words;
  for (const FileTypeWord& f : kFileTypes) words.push_back(f.word);
  return words;
}

// purePost is reset before the search, so after "ps" an unknown or empty word returns it to EPS
// while tool, outToFile and ill keep their values.
void parseFileType(const char* word) {
  purePost = kPostEps;
  for (const FileTypeWord& f : kFileTypes) {
    // Compares whole words, since several begin alike: "eps", "eps3" and "eps3PC" are separate
    // rows.
    if (std::strcmp(word, f.word) != 0) continue;
    tool = f.tool;
    outToFile = f.outToFile;
    if (f.ill != kKeepIll) ill = f.ill;
    purePost = f.purePost;
    return;
  }
  if (word[0] == 0 || word[0] == '"') return;  // the empty value: the kind stays
  Message(kMsgScriptUnknownFileType);
}

// ---------------------------------------------------------------------------
// Scripted imports.

void parseImport(const char* description) {
  // Empties both code texts and returns before any import setting is touched.
  if (std::strcmp(description, "clip") == 0) {
    chMainCode[0] = 0;
    chMainCode2[0] = 0;
    return;
  }
  struct Mode {
    const char* start;
    int impoMode;
    int fileAt;
  };
  // The first four letters choose the mode, but fileAt counts the full word and its colon: "tabs:"
  // puts the file name at 5, "commas:" at 7, "merge:" and "basic:" at 6.
  static const Mode kModes[] = {{"tabs", 1, 5}, {"comm", 0, 7}, {"merg", 2, 6}, {"basi", 3, 6}};
  const Mode* mode = nullptr;
  for (const Mode& m : kModes) {
    if (std::strncmp(description, m.start, 4) == 0) {
      mode = &m;
      break;
    }
  }
  // An unknown mode word, an empty field or a number that is not a whole
  // number would select no records, or others than meant: nothing is set.
  if (!mode) {
    // An empty description is ignored without a message; any other text with no known mode word is
    // reported.
    if (description[0] != 0) Message(kMsgScriptImportIncomplete);
    return;
  }
  const int length = static_cast<int>(std::strlen(description));
  // True when a field has at least one character at this position. A comma there, or the end of
  // the text, means that the field is empty.
  auto present = [&](int at) { return at < length && description[at] != ','; };
  int p = mode->fileAt;
  if (!present(p)) {
    Message(kMsgScriptImportIncomplete);
    return;
  }
  Str255 file;
  p = GetToChar(file, description, p, ',');
  // Wider than int so that adding one to the record count below cannot overflow.
  long long numbers[5];
  for (long long& number : numbers) {
    ++p;
    // Zeroed so that a missing field reads as empty text and fails the check below.
    Str255 field{};
    if (present(p)) p = GetToChar(field, description, p, ',');
    const char* digits = reinterpret_cast<const char*>(field + 1);
    const char* first = digits + (digits[0] == '-');
    int value = 0;
    // ReadInteger alone would accept "12abc" as 12, so the rest after an optional minus must
    // consist of digits; blanks and a plus sign are refused as well. A number beyond the range of
    // an int still passes and is clamped.
    if (!*first || std::strspn(first, "0123456789") != std::strlen(first) || !qvauto::ReadInteger(digits, &value)) {
      Message(kMsgScriptImportIncomplete);
      return;
    }
    number = value;
  }
  // Nothing is stored before this point, so a refused description leaves the previous import
  // settings complete. "tabs:list.txt,12,1,1,0,10" arrives here with the file "list.txt" and the
  // numbers 12, 1, 1, 0 and 10.
  impoMode = mode->impoMode;
  std::memcpy(externalImport.file, file, sizeof file);
  background = 2;
  externalImport.codeLength = static_cast<int32_t>(numbers[0]);
  externalImport.importField = static_cast<int32_t>(numbers[1]);
  externalImport.firstRecord = static_cast<int32_t>(numbers[2]);
  externalImport.titleField = static_cast<int32_t>(numbers[3]);
  // Stored as one more than the script's count, so 10 becomes 11; a count of INT_MAX stays as it
  // is instead of wrapping.
  externalImport.recordCount = static_cast<int32_t>(numbers[4] + 1 > INT_MAX ? INT_MAX : numbers[4] + 1);
}

// ---------------------------------------------------------------------------
// Colours.

namespace {

// Four whole percentages of 0 to 100 separated by blanks, cyan, magenta,
// yellow and black: false for anything else.
bool readCmyk(const char* text, int cmyk[4]) {
  const char* p = text;
  for (int n = 0; n < 4; ++n) {
    p += std::strspn(p, " ");
    const size_t digits = std::strspn(p, "0123456789");
    // At most three digits, so value cannot pass 999 before the range check; "0100" is refused
    // although it would be 100.
    if (digits == 0 || digits > 3) return false;
    int value = 0;
    for (size_t i = 0; i < digits; ++i) value = value * 10 + (p[i] - '0');
    if (value > 100) return false;
    // Filled as the text is read, so after a false result the array may hold some of the numbers
    // and must not be used.
    cmyk[n] = value;
    p += digits;
    // The first three numbers need a blank after them, which refuses "10,20,30,40"; what follows
    // the fourth is judged by the return below.
    if (n < 3 && *p != ' ') return false;
  }
  return p[std::strspn(p, " ")] == 0;
}

void setCmyk(const int cmyk[4]) { cyan2 = cmyk[0], magenta2 = cmyk[1], yellow2 = cmyk[2], black2 = cmyk[3]; }

}  // namespace

// Takes one of three routes: percentages, no spot colour, or a spot ink. With spot 0, "0 100 100
// 0" sets the CMYK and removes the spot ink; with spot 1 the same text is an ink name. Each route
// checks its whole value before it writes a global, so a refused colour leaves the current one as
// it was.
void parseColour(const char* value, int spot) {
  // A value that begins with a digit is four percentages; one that is not
  // (a fifth number, a percentage above 100, a word among them) is refused.
  // A value that begins with anything else names a spot ink.
  int cmyk[4];
  if (spot == 0 && value[0] >= '0' && value[0] <= '9') {
    if (!readCmyk(value, cmyk)) {
      MessageWith(kMsgScriptNoColour, value);
      return;
    }
    // Clearing the length byte and the first character makes the name empty both as a
    // length-prefixed and as a zero-terminated string.
    customCol[0] = 0;
    customCol[1] = 0;
    customColour = 0;
    setCmyk(cmyk);
    // From an EPS's settings comment the colour fields show the colour read.
    if (local == 1) setColourItems(0);
    return;
  }
  // The empty value (a lone double quote, or nothing) names no spot colour.
  if (value[0] == '"' || value[0] == 0) {
    // The CMYK values are left alone here, so the colour in use continues as a process colour.
    customCol[0] = 0;
    customCol[1] = 0;
    customColour = 0;
    return;
  }
  // Works on a copy because the name is cut at the colon below, while the message needs the value
  // as given.
  char name[kScriptPairLimit + 1];
  if (!qvauto::SetText(name, sizeof name, value)) {
    Message(kMsgScriptNameTooLong);
    return;
  }
  // From an event the CMYK of a spot ink may follow its name after a colon;
  // a spot name alone (and every name read back from an EPS) takes the CMYK
  // in use.
  const char* colon = local == 0 ? std::strchr(name, ':') : nullptr;
  if (colon) {
    name[colon - name] = 0;
    // "Gold:0 20 60 20" gives the name "Gold" and four percentages. Text after the colon that is
    // not four percentages, or nothing before it, refuses the whole value.
    if (!readCmyk(colon + 1, cmyk) || name[0] == 0) {
      MessageWith(kMsgScriptNoColour, value);
      return;
    }
  }
  Str255 spotName;
  // A second limit: the copy above holds 255 characters, a length-prefixed name 254, so a name of
  // exactly 255 is refused here.
  if (!qvauto::SetPascal(spotName, name)) {
    Message(kMsgScriptNameTooLong);
    return;
  }
  std::memcpy(customCol, spotName, sizeof spotName);
  customColour = 1;
  // Left until the name has been accepted, so that ink and CMYK change together.
  if (colon) setCmyk(cmyk);
}

// ---------------------------------------------------------------------------
// Thermal printers.

void parsePrinter(const char* name) {
  static const struct {
    const char* name;
    int model;
  } kPrinters[] = {{"EZ4TT", 4}, {"EZ4", 1}, {"TECB470", 2}, {"TECB570", 3}, {"DataMax", 5}};
  // Switches thermal printing off but keeps the model in thermalIte.
  if (std::strcmp(name, "General") == 0) {
    thermalPrint = 0;
    return;
  }
  for (const auto& printer : kPrinters) {
    // The table only selects the model; thermal printing itself is switched on below for any name
    // other than "General".
    if (std::strcmp(name, printer.name) == 0) thermalIte = printer.model;
  }
  thermalPrint = 1;
  printLoop = 1;
}
