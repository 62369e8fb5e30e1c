// Inter-application events: the ten handlers, their installation, and the
// make road that applies a script string or a property record to the current
// settings, makes one code through batch production with the Output step on,
// and restores the settings it saved.
//
// Every handler returns noErr when it did what the event asked, the error of
// reading its parameters, or an error of its own when the work failed (a
// message was raised on the way, the file could not be opened ...); the
// event loop counts failed events, and an unattended run then exits non-zero.
#pragma once

#include <string>
#include <vector>

#include "toolbox/HighLevelEvents.h"

// Messages of the events.
enum : short {
  kMsgNoFileWritten = 78,  // a script asked for a file and none was written
  kMsgOutputPlaceCancelled = 208,  // the person asked where the file goes cancelled the panel
  kMsgLabelNotSaved = 201,  // a code, a label or a quit would take the place of a label with changes not saved
  kMsgItemHoldsNoData = 207,  // set data names a picture, placed file, shape or line
  kMsgFileNotOpened = 86,
  kMsgEpsWithoutSettings = 87,
  kMsgPrintNeedsLabel = 11,
  kMsgThermalChosen = 12,
  kMsgScriptThermalRefused = 13,  // a print script chose a thermal printer: refused, the printer kept
  kMsgPrintScriptNeedsDisplay = 210,  // a print script in a run that nobody watches: no print window
};

// Modes of DoAEMake.
enum : int { kAEMakeCreate = 0, kAEMakeScript = 1, kAEMakeGet = 2, kAEMakeSet = 3 };

// The get-data event's reply holds the value of the key its direct object
// names (QvGetDataValue) as its direct object.
// The verify event's reply: the log's path as its direct object, the verdict
// ("PASS", "FAIL" or why nothing was measured) under this keyword.
constexpr AEKeyword keyQvVerdict = FOUR_CHAR_CODE("vrdt");

constexpr int kDescriptorTextLimit = 2047;  // characters of a descriptor read as text
constexpr int kPropertyTextLimit = 255;     // characters of one property value

// Whether the inter-application event service is there: always, here (the
// layer's own queue and the session bus). InstallHandlers installs nothing
// without it.
bool CheckGestaltAE();
// The handlers as InstallHandlers installed them (null before).
extern AEEventHandlerUPP ppRun, ppOpen, ppPrint, ppQuit, ppMake, ppScrip, ppSet, ppGet, ppSwitch, ppVerify;
void InstallHandlers();
// Hands a high-level event to its handler; the handler's result.
OSErr DoHighLevelEvent(const struct EventRecord& event);
void CleanUpEvents();
// A make event starts from full black, no inset, the bar font and no overall
// height; once an EPS has been opened, from the colours, insets, text size,
// font and height mode its settings comment restored. This forgets them.
void QvForgetOpenedSettings();

OSErr HandleAERun(const AppleEvent* event, AppleEvent* reply, long refCon);
OSErr HandleAEOpen(const AppleEvent* event, AppleEvent* reply, long refCon);
OSErr HandleAEPrint(const AppleEvent* event, AppleEvent* reply, long refCon);
OSErr HandleAEQuit(const AppleEvent* event, AppleEvent* reply, long refCon);
OSErr HandleAEMake(const AppleEvent* event, AppleEvent* reply, long refCon);
OSErr HandleAEDoScript(const AppleEvent* event, AppleEvent* reply, long refCon);
OSErr HandleAESet(const AppleEvent* event, AppleEvent* reply, long refCon);
OSErr HandleAEGet(const AppleEvent* event, AppleEvent* reply, long refCon);
OSErr HandleAESwitch(const AppleEvent* event, AppleEvent* reply, long refCon);
OSErr HandleAEVerify(const AppleEvent* event, AppleEvent* reply, long refCon);

// Opens the first file of the event's direct object: an extension beginning
// "eps" or "EPS" restores the settings comment; another extension is a label
// file; a name without an extension opens when the file is a label file, and
// is refused otherwise (message 130, errAEEventFailed).
OSErr DoAEOpen(const AppleEvent* event);
// Does nothing; 0.
OSErr DoAEDoScript();
// The creator and type of a file, from its attributes (0 for a file that
// has none); notAFileErr (-1302) for a folder, fnfErr when nothing is there.
OSErr GetCreatorType(short vRefNum, long dirID, ConstStr255Param name, OSType* creator, OSType* type);
// 0 for the object class 'bArc' (a barcode), else 1.
int checkType(OSType objectClass);
// checkType of the keyword of the list's first item; 1 for an empty list.
int findObject(const std::vector<AEKeywordText>& list);
// The print-documents event. A direct object that is a script string (it
// begins with "{"; not in an unattended run) is applied as one (the printing keys "number", "printer"
// ...), then the print window opens on the label (File > Print), asking for
// the script's number of labels (1 to kMostLabels, else message 172); nothing prints
// until it is printed from there. A list of files instead opens the first
// as DoAEOpen does; with a display then the print window opens on it,
// without one it prints at once to the default destination.
OSErr DoAEPrint(const AppleEvent* event);
OSErr DoAEQuit();
OSErr DoAERun();

// Saves the current settings, applies the event's settings (mode 0 the
// property record, 1 and 3 the direct object as a script string), makes the
// code (0, 1) or updates a label item or exports (3), and restores what it
// saved. noErr, or errAEEventFailed when a message was raised on the way.
OSErr DoAEMake(const AppleEvent* event, int mode);

// The property record of a create-element event, last item first.
short ConvertDescription(const AppleEvent* event);
// One property: its value taken as text (at most 255 characters; a longer
// one is refused with message 81 and errAECoercionFail).
short SetProperty(AEKeyword code, const std::string& value);
// The direct object as a script string, applied with ConvertString(text, 0).
short ConvertDescription2(const AppleEvent* event);
// The direct object as text: noErr, errAEDescNotFound without one, or
// errAECoercionFail (and out empty) when longer than 2047 characters.
OSErr GetCStringFromDescriptor(const AppleEvent* event, std::string* out);
// The data of a descriptor (its bytes as read): at most max bytes into
// buffer, and the whole size into *size.
void GetRawDataFromDescriptor(const std::string& data, char* buffer, int max, int* size);
// The smaller and the greater of two numbers.
int LesserOf(int a, int b);
int GreaterOf(int a, int b);

// The value a get-data event answers for a key: "item" (the label item set
// data updates), or a key of the settings comment ("type", "size", "height",
// "bwr", "data", "addon", "colour", "spotname") with the value the comment
// would record. false for any other key.
bool QvGetDataValue(const std::string& key, std::string* value);
