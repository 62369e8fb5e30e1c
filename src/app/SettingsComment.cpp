// The settings comment that EPS and PostScript headers carry: the current
// code settings as a script string that opening the EPS applies again.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/ScriptStrings.h"
#include "state/Shared.h"
#include "eps/TextRuns.h"
#include "label/LabelItems.h"

namespace {

// A number with six decimals (100 % is 100.000000), whatever the locale.
void appendFixed(std::string& out, double value) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  if (r.ec == std::errc()) out.append(buf, r.ptr);
  else out += "0.000000";
}

// A text as the header's comment lines carry it: bytes below 32 become '-',
// as in the code text, so that each comment stays one line.
std::string oneLineText(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32) c = '-';
  return out;
}

// A quoted value that reads back as the same text: the characters that would
// end the value or the script are escaped, and an empty value is written as
// two apostrophes.
void appendValue(std::string& out, const std::string& value) {
  if (value.empty()) {
    out += "''";
    return;
  }
  out += '"';
  for (const char c : oneLineText(value)) {
    if (c == '"' || c == '\'' || c == '\\' || c == '}') out += '\\';
    out += c;
  }
  out += '"';
}

// A text field of a label item up to its first vertical tab.
std::string itemText(const char* field, size_t size) {
  size_t n = 0;
  while (n < size && field[n] && field[n] != kItemTextSeparator) ++n;
  return std::string(field, n);
}

}  // namespace

std::vector<QvScriptPair> QvSettingsPairs() {
  // The code text cut at its length, control bytes as '-' (trim32), read
  // from a copy.
  char typed[kMainCodeSize];
  std::memcpy(typed, chMainCode2, sizeof typed);
  typed[sizeof typed - 1] = 0;
  trim32(typed);
  // A single code records its text as it was typed, which is what item 0
  // keeps: the encoders rewrite their working copies (check digits, number
  // system digits, prefixes, escapes), and reading those back would make
  // another code.
  std::string data = typed, addOn = chAddCode;
  const LabelItem* item = labelBack.labelWidth == 0 && labelBack3.labelWidth == 0 ? QvLabelItem(labelParts[0]) : nullptr;
  if (item && item->iteTyp == kItemBarcode) {
    data = itemText(item->chMainCode, sizeof item->chMainCode);
    addOn = itemText(item->chAddCode, sizeof item->chAddCode);
  }
  std::string size, height;
  appendFixed(size, Siz);
  // An overall height is written negative, as a script gives it, so that it
  // is read back as an overall height and not as the bar height it gave.
  appendFixed(height, (lMode & 4) != 0 ? -cuHei : Hei);
  char colour[64];
  std::snprintf(colour, sizeof colour, "%d %d %d %d", cyan2, magenta2, yellow2, black2);
  // The spot colour name, length-prefixed: at most 254 characters are read.
  const size_t spot = std::min<size_t>(customCol[0], 254);
  return {{"type", TeF},
          {"size", size},
          {"height", height},
          {"bwr", std::to_string(BWidthRed)},
          {"data", data},
          {"addon", addOn},
          {"colour", colour},
          {"spotname", std::string(reinterpret_cast<const char*>(customCol + 1), strnlen(reinterpret_cast<const char*>(customCol + 1), spot))}};
}

std::string QvSettingsComment() {
  // The spot colour name is printed as a zero-terminated text.
  if (customCol[0] > 254) customCol[0] = 254;
  customCol[customCol[0] + 1] = 0;
  trim32(chMainCode2);
  std::string line = "%%Options: {";
  bool first = true;
  for (const QvScriptPair& pair : QvSettingsPairs()) {
    // No add-on, no pair.
    if (pair.key == "addon" && pair.value.empty()) continue;
    if (!first) line += ',';
    first = false;
    line += pair.key + ':';
    // The last pair: an empty name stays two double quotes, which the colour
    // parser reads as no spot colour.
    if (pair.key == "spotname" && pair.value.empty()) line += "\"\"";
    else appendValue(line, pair.value);
  }
  line += "}\r";
  return line;
}

std::string QvSettingsTitle() {
  for (const QvScriptPair& pair : QvSettingsPairs())
    if (pair.key == "data") return oneLineText(pair.value);
  return {};
}
