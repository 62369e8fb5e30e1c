// Text forms of the label document: the layout text (a readable description
// of the label and its barcode and text items in millimetres), and the
// settings read back from the settings comment of an EPS file written by the
// application.
#pragma once

#include <string>

// Writes the layout text of the document into the open file of slot 1 of the
// numbered file table: "<Label|...>" and one "<Barcode|...>" or "<Text|...>"
// line for each barcode or text item, each ended by a carriage return. A
// line that would not fit its 254 characters is cut there, so that the
// record ends with '>' and the line end. The caller opens and closes the file.
void SaveLayoutModeLabel();

// Field helpers of the layout text: numfields counts the separators of the
// text and adds one; nthfield gives the position just after the last
// separator (the text itself when there is none), whatever count says.
int numfields(const char* text, char separator);
const char* nthfield(const char* text, char separator, int count);

// Results of GetSettingsFromEps.
enum : int {
  kEpsSettingsRead = 0,
  kEpsNotOpened = 1,     // no path, or the file cannot be opened for reading
  kEpsNoSettings = 2,    // the third "%%" comment is not the settings comment, or it cannot be read
  kEpsSettingsRefused = 3,  // the comment was read, but a value of it was refused (its message said so)
};

// Restores the code settings from the settings comment of the EPS file
// named by globFilS: the third "%%" comment counted from byte 11 of its
// first 2540 bytes, when it is "%%Options: {...}" as the writer writes it
// (Readable), applied with ConvertString(text, 1) after lMode and hMode are
// cleared. Otherwise nothing changes. A value the comment gives that is
// refused (a message raised while it is applied) makes kEpsSettingsRefused:
// the caller puts the settings back.
int GetSettingsFromEps();

// The script-string side of the settings comment, put in by the application
// (QvConnectFloors): the comment text of the current settings, and the parser
// that applies one.
struct QvSettingsCommentHooks {
  std::string (*QvSettingsComment)();
  std::string (*QvSettingsTitle)();  // the code text of the title comment
  void (*ConvertString)(const char* script, int local);
  bool (*Readable)(const char* comment);
};
void QvSetSettingsCommentHooks(const QvSettingsCommentHooks& hooks);
// The settings comment of the current settings; empty without the hooks.
std::string QvCurrentSettingsComment();
// The text of the title comment, the data the settings comment records;
// empty without the hooks.
std::string QvCurrentSettingsTitle();
