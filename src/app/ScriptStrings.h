// Automation: script strings and their vocabulary. A script string is the
// text between "{" and "}": pairs key:"value" separated by commas (one blank
// after a comma is allowed). Events and the command line carry one; every EPS
// and PostScript file records the current code settings as one in its
// settings comment, which is applied again when the EPS is opened.
#pragma once

#include <string>
#include <vector>

#include "toolbox/MacTypes.h"

// Messages of automation (the message list).
enum : short {
  kMsgScriptDataTooLong = 80,       // "data" of 253 characters or more
  kMsgScriptPairTooLong = 81,       // a key or value of more than 255 characters
  kMsgScriptNameTooLong = 82,       // a folder, font, colour or application name too long for its buffer
  kMsgScriptImportIncomplete = 83,  // an unknown mode word, an empty field or a number that is not whole
  kMsgScriptUnknownType = 89,       // a code-type name that is not in the table
  kMsgScriptUnknownFileType = 97,   // a file-type word that is not in the table
  kMsgScriptBadNumber = 79,         // a number that is none, or that makes no symbol
  kMsgScriptUnreadable = 98,        // no braces, text after the closing one, or longer than an event can carry
  kMsgScriptNoSuchItem = 100,       // "item" is no whole number, or names no item of the open label
  kMsgScriptNoColour = 106,         // a colour that is neither four percentages nor a spot name with its CMYK
  kMsgExportNamesNothing = 209,     // an empty "export" where nobody can be asked for the place
};

// Longest key or value of one pair, and longest "data" value.
constexpr int kScriptPairLimit = 255;
constexpr int kScriptDataLimit = 252;

// Parses the script string and applies its pairs in order. Sets the global
// `local` from the second argument: 0 for scripts from events and the command
// line, which may set anything; 1 for the settings comment of an EPS, which
// sets code settings only (keys and option words that name output files and
// folders, imports, printing, other applications or label items are passed
// over) and reads the comment's escapes: a backslash before '"', '\'', '\\'
// or '}' stands for that character. In mode 1 "data" is the whole code text
// (a '|' in it does not start the add-on; the add-on has its own key).
void ConvertString(const char* script, int local);
// The keys of a script from an event or the command line, in order, as
// ConvertString would apply them; nothing is applied and nothing said.
std::vector<std::string> QvScriptKeys(const char* script);

// A settings comment (the text after "%%Options: ") as the writer writes
// it: '{', pairs key:"value" (or key:'' for an empty value) split by a comma
// and at most one blank, the comment's escapes inside values, the closing
// '}' and nothing after it but blanks. A comment cut short, without braces
// or with text that is no pair is not read at all.
bool QvSettingsCommentReadable(const char* comment);

// A script from an event or the command line is one text in braces: a
// missing closing brace, or text after it (a '}' inside a value ends the
// script there), means that it would not be read as written. true when the
// script is one.
bool QvScriptInBraces(const char* script);

// Whether a text begins, after blanks, with "{" as a script string does (the
// path of a file never does: an event's paths are told from a script so).
bool QvBeginsAsScript(const std::string& text);

// A number of a script for the setting what (a key or option word): as the
// settings window's number fields take it (qvauto::ReadFieldNumber) and from
// low to high. Otherwise message 79 naming the setting, the value and what
// it takes ("low to high", or takes when given), and false, *out untouched.
bool QvScriptNumber(const char* what, const char* value, double low, double high, double* out,
                    const char* takes = nullptr);
// Message 79 for a value the setting what refuses: "what value: takes".
void QvScriptNumberRefused(const char* what, const char* value, const char* takes);

// The keys a script applied: while one lives, every pair that ConvertString
// applies, and every property that a create-element event applies (under
// the script key of the same meaning: pnam "data", PBTK "type" ...), is
// noted in the newest one.
class QvScriptKeysApplied {
 public:
  QvScriptKeysApplied();
  ~QvScriptKeysApplied();
  QvScriptKeysApplied(const QvScriptKeysApplied&) = delete;
  QvScriptKeysApplied& operator=(const QvScriptKeysApplied&) = delete;
  bool has(const char* key) const;
  static void Note(const char* key);

 private:
  std::vector<std::string> keys_;
  QvScriptKeysApplied* previous_;
};

// Code settings and output keys: 0 when the key is one of them, 1 when not.
short SetPropertyFromScript(const char* key, const char* value);
// Printing and export keys: always 0; unknown keys are ignored.
short SetPrinterFromScript(const char* key, const char* value);
// Whether the key is one of the two tables' (the README's key table is
// checked against it).
bool QvScriptKeyKnown(const char* key);
// Output into a folder: globFolS := the folder (length-prefixed, at most 254
// characters), fileDia := 3. The two are the same.
void parseSave(const char* folder);
void parseSaveType(const char* folder);
// Loads label item n (getItemData) and appends to out the line
// "item:N,mode:KIND,left:L,top:T,right:R,bottom:B" and a carriage return,
// KIND being text, picture, barcode, rect, oval, rrect, line or nothing,
// the rectangle in points. Nothing for a slot without an item.
void getCurrentData(int n, std::string* out);

// Code-type names: sets code, variation1 (or variation), gglen and the
// type's own settings; an unknown name only applies the common defaults and
// is reported (message 89), so that a script with a misspelt name fails.
void parseCodeType(const char* name);
// Copies the name into TeF (at most 255 characters).
void insertTEF(const char* name);

// Option words, separated by commas: "box", "noHumans", "Font:Helvetica" ...
void parseOptions(const char* list);
// One option word, length-prefixed.
void extractOption(const unsigned char* word);
// 0 when characters 1 to n-1 of the two texts are equal (character 0 is not
// compared), else 1.
int compareNstr(const char* word, const char* text, int n);
// Output kind by file-type word ("eps", "pdf", "textfile" ...); an unknown
// word only sets purePost to EPS and is reported (message 97).
void parseFileType(const char* word);
// The file-type words parseFileType takes, in its order.
std::vector<std::string> QvFileTypeWords();
// Scripted import: "tabs:FILE,codeLength,importField,firstRecord,titleField,count"
// (also "commas", "merge", "basic"), or "clip".
void parseImport(const char* description);
// "C M Y K" percentages, or a spot colour name (spot 1, or a value that does
// not begin with a digit); from an event "NAME:C M Y K" sets both.
void parseColour(const char* value, int spot);
// Thermal printer by name; "General" prints through the printing service.
void parsePrinter(const char* name);

// The settings comment of EPS and PostScript headers: "%%Options: {...}" and
// a carriage return, from TeF, Siz, Hei, BWidthRed, the code text, the
// add-on, the colour and the spot colour name. Cuts chMainCode2 at its
// length and turns its control bytes into '-' (trim32). Reading the text
// after "%%Options: " back with ConvertString(text, 1) restores those
// settings.
std::string QvSettingsComment();
// The pairs of the settings comment as key and value, the values as they
// are (not escaped), "addon" also when empty; for the get-data event. Reads
// the settings without changing them.
struct QvScriptPair {
  std::string key;
  std::string value;
};
std::vector<QvScriptPair> QvSettingsPairs();
// The title comment of EPS and PostScript headers: the data the settings
// comment records, cleaned as that comment cleans it (bytes below 32 become
// '-'), so that both lines name the same code.
std::string QvSettingsTitle();
