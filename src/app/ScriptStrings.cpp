// Script strings: the parser and the two key tables that apply each pair to
// the process-wide settings.
#include "app/ScriptStrings.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/ScriptValues.h"
#include "app/ShellWindows.h"
#include "state/Shared.h"
#include "codes/Codes.h"
#include "label/LabelItems.h"
#include "label/NumberEntry.h"
#include "render/Print.h"
#include "support/Desktop.h"
#include "toolbox/Launch.h"
#include "toolbox/Windows.h"
#include "ui/Settings.h"

namespace {

bool isEscapable(char c) { return c == '"' || c == '\'' || c == '\\' || c == '}'; }

// One key or value: at most kScriptPairLimit characters are kept; a longer
// text only counts its length.
struct PairText {
  char text[kScriptPairLimit + 1] = {};
  int length = 0;
  void add(char c) {
    if (length < kScriptPairLimit) text[length] = c;
    ++length;
  }
  bool tooLong() const { return length > kScriptPairLimit; }
  void finish() { text[tooLong() ? kScriptPairLimit : length] = 0; }
};

// Keys that only change the settings of the code itself; the settings
// comment of an EPS may set these and no others.
bool isCodeSettingKey(const char* key) {
  static const char* const keys[] = {"data", "addon", "type", "size", "height", "bwr", "colour", "spotname", "options"};
  for (const char* k : keys) {
    if (std::strcmp(key, k) == 0) return true;
  }
  return false;
}

int clampToInt(double v) {
  if (!(v > INT_MIN)) return INT_MIN;
  if (!(v < INT_MAX)) return INT_MAX;
  return static_cast<int>(v);
}

// "data": the code text, and from an event also the add-on after a '|'.
void setData(const char* value) {
  const size_t n = std::strlen(value);
  if (n > static_cast<size_t>(kScriptDataLimit)) {
    Message(kMsgScriptDataTooLong);
    return;
  }
  char mainText[kScriptPairLimit + 1];
  std::memcpy(mainText, value, n + 1);
  const char* addOn = "";
  char* bar = local == 1 ? nullptr : std::strchr(mainText, '|');
  if (bar) {
    *bar = 0;
    addOn = bar + 1;
  }
  // Both fit: the whole value has fewer than 253 characters.
  std::strcpy(chAddCode, addOn);
  std::strcpy(chAddCode2, addOn);
  len2 = len22 = static_cast<int>(std::strlen(addOn));
  QvSetMainFieldText(kFieldAddOn, addOn);
  std::strcpy(chMainCode, mainText);
  std::strcpy(chMainCode2, mainText);
  len1 = len11 = static_cast<int>(std::strlen(mainText));
  QvSetMainFieldText(kFieldCode, mainText);
  QvSetFieldText(TETe1[0], mainText);  // the text item's field shows it too
  // The attached text of the current label item. The old block may belong
  // to a label item, which keeps it; otherwise it is released.
  QvLetGoOfAttachment();
  if (len1 > 0) {
    Handle h = NewHandle(len1 + 1);
    if (h) {
      std::memcpy(*h, mainText, len1 + 1);
      externalH = h;
    }
  }
}

// "addon": the add-on text alone.
void setAddOn(const char* value) {
  if (!qvauto::SetText(chAddCode, sizeof chAddCode, value)) {
    Message(kMsgScriptNameTooLong);
    return;
  }
  std::strcpy(chAddCode2, chAddCode);
  len2 = len22 = static_cast<int>(std::strlen(chAddCode));
  QvSetMainFieldText(kFieldAddOn, chAddCode);
}

// The magnification the size field takes.
constexpr double kSizeMin = 10, kSizeMax = 250;
// A bar height that makes bars is one the settings keep (QvBarHeightKept:
// 0.01 mm or more); a larger one than this is capped.
constexpr double kHeightMax = 200;
constexpr double kBarWidthReductionMax = 999;

void setSize(const char* value) {
  double size;
  if (!QvScriptNumber("size", value, kSizeMin, kSizeMax, &size)) return;
  Siz = size;
  cLength = clampToInt(Siz);
  if (local == 1) QvSetMainFieldText(kFieldSize, value);
}

void setHeight(const char* value) {
  constexpr const char* kTakes = "0.01 to 999 or -0.01 to -999";
  double height;
  if (!QvScriptNumber("height", value, -999, 999, &height, kTakes)) return;
  // A negative height is an overall height of that size.
  if (!QvBarHeightKept(std::fabs(height))) {
    QvScriptNumberRefused("height", value, kTakes);
    return;
  }
  Hei = height;
  if (Hei < 0) {
    lMode ^= 4;  // the height is the overall height
    Hei = -Hei;
  }
  if (Hei > kHeightMax) Hei = kHeightMax;
  cuHei = Hei;
  if (local == 1) QvSetMainFieldText(kFieldHeight, value);
}

void setBarWidthReduction(const char* value) {
  double reduction;
  if (!QvScriptNumber("bwr", value, -kBarWidthReductionMax, kBarWidthReductionMax, &reduction)) return;
  BW = 0;
  BWidthRed = static_cast<int>(reduction);  // the whole part, as the field takes it
  if (local == 1) QvSetMainFieldText(kFieldBWR, value);
}

// "item": the index of a label item, from 0; anything but a whole number is
// refused, and the item it was stays.
void setItem(const char* value) {
  if (!qvauto::ReadInteger(value, &globIte)) QvDocumentMessage(kMsgScriptNoSuchItem);
}

void setOutputDefault(const char*) { fileDia = 2; }

// Brings the window of that name to the front; a name too long for its
// buffer is refused, not cut.
void switchToApplication(const char* value) {
  const size_t n = std::strlen(value);
  if (n > 254) {
    Message(kMsgScriptNameTooLong);
    return;
  }
  Str255 name;
  name[0] = static_cast<unsigned char>(n);
  std::memcpy(name + 1, value, n);
  SwitchToApp(name);
}

void setColour(const char* value) { parseColour(value, 0); }
void setSpotColour(const char* value) { parseColour(value, 1); }

struct KeyAction {
  const char* key;
  void (*apply)(const char* value);
};

const KeyAction kCodeKeys[] = {
    {"data", setData},
    {"addon", setAddOn},
    {"type", parseCodeType},
    {"size", setSize},
    {"height", setHeight},
    {"bwr", setBarWidthReduction},
    {"saved", parseFileType},
    {"def", setOutputDefault},
    {"import", parseImport},
    {"saveto", parseSave},
    {"colour", setColour},
    {"spotname", setSpotColour},
    {"options", parseOptions},
    {"switch", switchToApplication},
    {"item", setItem},
};

// 0 when the second character after leading blanks is an upper-case F (OFF).
int onOff(const char* value) {
  while (*value == ' ') ++value;
  return value[0] && value[1] == 'F' ? 0 : 1;
}

// A whole number (qvauto::ReadWhole) from low to high; false, *out
// untouched, otherwise.
bool readWhole(const char* value, int low, int high, int* out) {
  int v;
  if (!qvauto::ReadWhole(value, &v) || v < low || v > high) return false;
  *out = v;
  return true;
}

// The number of labels a print script asks for, as the print window takes
// it; anything else is refused where it enters, and the count stays.
void setLabelCount(const char* value) {
  if (!readWhole(value, 1, kMostLabels, &nLabels)) QvDocumentMessage(kMsgHowManyRange);
}
void setContinuous(const char* value) { continuous = onOff(value); }
void setStripper(const char* value) { stripper = onOff(value); }
void setCutter(const char* value) {
  if (!readWhole(value, INT_MIN, INT_MAX, &cutter)) QvScriptNumberRefused("cutter", value, "a whole number");
}
// The print screen switch, 0 or 1: the preferences file keeps no other value.
void setShowPrint(const char* value) {
  if (!readWhole(value, 0, 1, &printScreen)) QvScriptNumberRefused("showprint", value, "0 or 1");
}

// The next set-data event runs the Output command, into exactly this path.
// An empty one asks for the place, where someone can answer; without a
// display nobody can, and the script is refused.
void setExport(const char* value) {
  const bool asked = value[0] == 0;
  if (asked && (!QvHasDisplay() || QvIsUnattended())) {
    QvDocumentMessage(kMsgExportNamesNothing);
    return;
  }
  export2 = 1;
  // A value has at most 255 characters: it fits with its terminator.
  globFolS[0] = 0;
  qvauto::SetText(reinterpret_cast<char*>(globFolS), sizeof globFolS, value);
  fileDia = asked ? 0 : 4;
}

const KeyAction kPrinterKeys[] = {
    {"printer", parsePrinter},
    {"number", setLabelCount},
    {"continuous", setContinuous},
    {"stripper", setStripper},
    {"cutter", setCutter},
    {"showprint", setShowPrint},
    {"export", setExport},
};

QvScriptKeysApplied* sKeysApplied = nullptr;  // the newest recorder

}  // namespace

QvScriptKeysApplied::QvScriptKeysApplied() : previous_(sKeysApplied) { sKeysApplied = this; }

QvScriptKeysApplied::~QvScriptKeysApplied() { sKeysApplied = previous_; }

bool QvScriptKeysApplied::has(const char* key) const {
  for (const std::string& k : keys_)
    if (k == key) return true;
  return false;
}

void QvScriptKeysApplied::Note(const char* key) {
  if (sKeysApplied) sKeysApplied->keys_.push_back(key);
}

bool QvScriptNumber(const char* what, const char* value, double low, double high, double* out,
                    const char* takes) {
  double v;
  if (!qvauto::ReadFieldNumber(value, &v) || v < low || v > high) {
    char range[64];
    std::snprintf(range, sizeof range, "%g to %g", low, high);
    QvScriptNumberRefused(what, value, takes ? takes : range);
    return false;
  }
  *out = v;
  return true;
}

void QvScriptNumberRefused(const char* what, const char* value, const char* takes) {
  const std::string detail = std::string(what) + " " + value + ": " + takes;
  MessageWith(kMsgScriptBadNumber, detail.c_str());
}

short SetPropertyFromScript(const char* key, const char* value) {
  for (const KeyAction& k : kCodeKeys) {
    if (std::strcmp(key, k.key) == 0) {
      k.apply(value);
      return 0;
    }
  }
  return 1;
}

short SetPrinterFromScript(const char* key, const char* value) {
  for (const KeyAction& k : kPrinterKeys) {
    if (std::strcmp(key, k.key) == 0) {
      k.apply(value);
      break;
    }
  }
  return 0;
}

bool QvScriptKeyKnown(const char* key) {
  for (const KeyAction& k : kCodeKeys)
    if (std::strcmp(key, k.key) == 0) return true;
  for (const KeyAction& k : kPrinterKeys)
    if (std::strcmp(key, k.key) == 0) return true;
  return false;
}

bool QvBeginsAsScript(const std::string& text) {
  const size_t start = text.find_first_not_of(" \t");
  return start != std::string::npos && text[start] == '{';
}

void parseSave(const char* folder) {
  if (!qvauto::SetPascal(globFolS, folder)) {
    Message(kMsgScriptNameTooLong);
    return;
  }
  fileDia = 3;
}

void parseSaveType(const char* folder) { parseSave(folder); }

void getCurrentData(int n, std::string* out) {
  if (!out || n < 0 || n >= kMaxLabelItems || n > labelBack.topItem || !QvLabelItem(labelParts[n])) return;
  getItemData(n);
  const char* kind = "";
  switch (QvLabelItem(labelParts[n])->iteTyp) {
    case kItemText: kind = "text"; break;
    case kItemPicture: kind = "picture"; break;
    case kItemBarcode: kind = "barcode"; break;
    case kItemRect:
    case kItemRectFilled: kind = "rect"; break;
    case kItemOval:
    case kItemOvalFilled: kind = "oval"; break;
    case kItemRoundRect:
    case kItemRoundRectFilled: kind = "rrect"; break;
    case kItemLine: kind = "line"; break;
    default: break;
  }
  *out += "item:" + std::to_string(n) + ",mode:" + kind + ",left:" + std::to_string(itRect.left) +
          ",top:" + std::to_string(itRect.top) + ",right:" + std::to_string(itRect.right) +
          ",bottom:" + std::to_string(itRect.bottom) + "\r";
}

bool QvScriptInBraces(const char* script) {
  const char* open = std::strchr(script, '{');
  if (!open) return false;
  const char* close = std::strchr(open + 1, '}');
  return close && !close[std::strspn(close + 1, " \t\r\n") + 1];
}

bool QvSettingsCommentReadable(const char* comment) {
  const char* s = comment;
  while (*s == ' ') ++s;
  if (*s++ != '{') return false;
  for (bool first = true;; first = false) {
    if (!first) {
      if (*s == '}') break;
      if (*s++ != ',') return false;
    }
    if (*s == ' ') ++s;
    // The key: letters up to the colon.
    const char* key = s;
    while ((*s >= 'a' && *s <= 'z') || (*s >= 'A' && *s <= 'Z')) ++s;
    if (s == key || *s++ != ':') return false;
    if (*s == '\'') {
      if (s[1] != '\'') return false;  // '' is the empty value
      s += 2;
      continue;
    }
    if (*s++ != '"') return false;
    if (*s == '"') {
      ++s;  // "": an empty value
      continue;
    }
    // The value up to its closing quote; an escape takes two characters.
    int length = 0;
    while (*s && *s != '"' && *s != '\'') {
      s += s[0] == '\\' && s[1] && isEscapable(s[1]) ? 2 : 1;
      ++length;
    }
    if (*s++ != '"' || length == 0) return false;
  }
  ++s;  // over the closing brace
  while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') ++s;
  return *s == 0;
}

namespace {

// The pairs of a script string, read as ConvertString reads them, each
// handed to pair(key, value) in order (a pair too long is told, message 81,
// and left out). A script that cannot be read is told (message 98) and
// ends the walk. Nothing is said while quiet.
template <class Pair>
void WalkScriptPairs(const char* script, int localMode, bool quiet, Pair pair) {
  auto say = [quiet](short n) {
    if (!quiet) Message(n);
  };
  const bool comment = localMode == 1;
  const char* open = std::strchr(script, '{');
  if (!open) {
    // A script from an event or the command line must be in braces; a
    // settings comment without them is told by its reader.
    if (!comment) say(kMsgScriptUnreadable);
    return;
  }
  if (!comment && !QvScriptInBraces(script)) {
    say(kMsgScriptUnreadable);
    return;
  }
  const char* s = script;
  int p = static_cast<int>(open - script) + 1;

  // The end: the first '}' or the terminator after the first character (in
  // a settings comment, the first one that is not escaped).
  int e = p;
  if (comment) {
    while (s[e] && s[e] != '}') e += s[e] == '\\' && s[e + 1] && isEscapable(s[e + 1]) ? 2 : 1;
  } else if (s[p]) {
    e = p + 1;
    while (s[e] && s[e] != '}') ++e;
  }

  // One character of a value at p; in a comment an escape takes two.
  auto take = [&](PairText& t) {
    if (comment && s[p] == '\\' && p + 1 < e && isEscapable(s[p + 1])) ++p;
    t.add(s[p]);
  };

  while (p < e) {
    if (s[p] == ' ') ++p;  // one blank after the brace or a comma
    if (p >= e) break;
    if (!comment && s[p] == ' ') {
      // A second blank would become part of the key, which then matches no
      // key: the pair would be lost without a word.
      say(kMsgScriptUnreadable);
      return;
    }
    PairText key;
    key.add(s[p]);
    for (;;) {
      ++p;
      if (p >= e || s[p] == ':') break;
      key.add(s[p]);
    }
    if (p >= e) break;  // no colon: the pair is not applied
    p += 2;             // over the colon and the opening quote
    if (p > e) break;   // the text ends at the colon
    PairText value;
    // A closing quote straight after the opening one: the empty value,
    // whether written '' or "" and wherever the pair stands.
    if (s[p] != '\'' && s[p] != '"') {
      take(value);
      for (;;) {
        ++p;
        if (p >= e || s[p] == '"' || s[p] == '\'') break;
        take(value);
      }
    }
    if (!comment && p + 1 < e && s[p + 1] != ',' && std::strspn(s + p + 1, " ") < size_t(e - p - 1)) {
      // A quote inside the value (or text after it): the value would end
      // there and the rest be read as pairs. A value holds no quote of
      // either kind.
      say(kMsgScriptUnreadable);
      return;
    }
    p += 2;  // over the closing quote and the separator
    key.finish();
    value.finish();
    if (key.tooLong() || value.tooLong()) {
      say(kMsgScriptPairTooLong);
      continue;
    }
    pair(key.text, value.text);
  }
}

}  // namespace

void ConvertString(const char* script, int localMode) {
  local = localMode;
  const bool comment = localMode == 1;
  WalkScriptPairs(script, localMode, false, [comment](const char* key, const char* value) {
    if (comment && !isCodeSettingKey(key)) return;
    if (SetPropertyFromScript(key, value) == 1) SetPrinterFromScript(key, value);
    QvScriptKeysApplied::Note(key);
  });
}

std::vector<std::string> QvScriptKeys(const char* script) {
  std::vector<std::string> keys;
  WalkScriptPairs(script, 0, true, [&keys](const char* key, const char*) { keys.push_back(key); });
  return keys;
}
