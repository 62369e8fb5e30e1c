// The script runner: one script at a time, process-wide. A script here is
// one of our script strings; compiling checks that it is one text in
// braces, executing runs it as a do-script event, synchronously, as another
// application would send it. Script files hold a script string as text
// (type 'TEXT', or no type, as an editor leaves it) or, compiled (type
// 'osas'), in their resource 'scpt' 128.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/EventHandlers.h"
#include "app/ScriptStrings.h"
#include "app/Services.h"
#include "codes/Codes.h"
#include "label/Batch.h"
#include "toolbox/Events.h"
#include "toolbox/Files.h"
#include "toolbox/Fonts.h"
#include "toolbox/HighLevelEvents.h"
#include "toolbox/Resources.h"

int fScriptingComponent = 0;
short fCompileExecuteMode = 0;
QvScriptDescriptor fAppleScript;
long fScriptID = 0;
long fResultID = 0;
short fgLastError = 0;
Str255 fgLastErrorStr = {0};
short fStartPos = 0;
short fEndPos = 0;
short fExecuteError = 0;
std::string fErrorStr;

namespace {

// A script file far longer than any script is not read whole.
constexpr long kScriptFileLimit = 8192;
constexpr OSType kTextType = FOUR_CHAR_CODE("TEXT");
constexpr OSType kCompiledType = FOUR_CHAR_CODE("osas");
constexpr ResType kCompiledResource = FOUR_CHAR_CODE("scpt");
constexpr short kCompiledID = 128;

// What the scripting component holds: the compiled script, the result of
// the last execution and the error of the last failure.
struct Component {
  long nextID = 0;
  std::string script;  // of fScriptID
  std::string result;  // of fResultID
  OSErr error = noErr;
  std::string errorText;
  short start = 0, end = 0;
};
Component sComponent;

void SetComponentError(OSErr error, const char* text, size_t length) {
  sComponent.error = error;
  sComponent.errorText = text;
  sComponent.start = 0;
  sComponent.end = short(std::min<size_t>(length, 32767));
}

void ClearErrorState() {
  fgLastError = 0;
  fgLastErrorStr[0] = 0;
  fStartPos = fEndPos = 0;
  fExecuteError = 0;
}

// Compiles (or, from a compiled file, loads) the text of fAppleScript.
OSErr Compile() {
  const std::string& text = fAppleScript.data;
  if (long(text.size()) > kDescriptorTextLimit || text.find('\0') != std::string::npos ||
      !QvScriptInBraces(text.c_str())) {
    SetComponentError(OSASyntaxError, "A script is one script string: {key:\"value\", ...}", text.size());
    Message(kMsgScriptUnreadable);
    return errOSAScriptError;
  }
  sComponent.script = text;
  fScriptID = ++sComponent.nextID;
  return noErr;
}

// The whole file by reference, at most kScriptFileLimit bytes.
bool ReadWhole(short ref, std::string* out) {
  long size = 0;
  if (GetEOF(ref, &size) != noErr || size > kScriptFileLimit) return false;
  out->assign(size_t(size), '\0');
  long count = size;
  return size == 0 || (FSRead(ref, &count, out->data()) == noErr && count == size);
}

}  // namespace

void CAppleScriptInitialize(short mode) {
  fCompileExecuteMode = mode;
  fScriptID = 0;
  fResultID = 0;
  ClearErrorState();
  sComponent.error = noErr;
  if (!fScriptingComponent) fScriptingComponent = 1;
}

OSErr CAppleScriptCAppleScript(const char* text, short mode) {
  CAppleScriptInitialize(mode);
  fAppleScript = QvScriptDescriptor{kTextType, text ? text : ""};
  return Compile();
}

OSErr CAppleScriptExecute() {
  ClearErrorState();
  fErrorStr.clear();
  sComponent.result.clear();
  fResultID = 0;
  if (fScriptID == 0) {
    // Nothing compiled: the compiling error stands, or there was no script.
    if (sComponent.error == noErr) SetComponentError(errOSAInvalidID, "There is no script to run.", 0);
    return CAppleScriptGetAppleScriptError();
  }
  AppleEvent event;
  event.eventClass = kAEMiscStandards;
  event.eventID = kAEDoScript;
  event.hasDirectObject = true;
  event.directObject.push_back(sComponent.script);
  AppleEvent reply;
  const OSErr err = QvDispatchAppleEvent(event, &reply);
  if (err != noErr) {
    char text[64];
    std::snprintf(text, sizeof text, "The script failed (error %d).", int(err));
    SetComponentError(err, text, sComponent.script.size());
    return CAppleScriptGetAppleScriptError();
  }
  sComponent.result = reply.replyText;
  fResultID = ++sComponent.nextID;
  return noErr;
}

OSErr CAppleScriptGetAppleScriptError() {
  fgLastError = sComponent.error;
  const size_t n = std::min<size_t>(sComponent.errorText.size(), 255);
  fgLastErrorStr[0] = static_cast<unsigned char>(n);
  std::memcpy(fgLastErrorStr + 1, sComponent.errorText.data(), n);
  fErrorStr = sComponent.errorText.substr(0, n);
  fStartPos = sComponent.start;
  fEndPos = sComponent.end;
  fExecuteError = fgLastError;
  return fgLastError;
}

void CAppleScriptKill() {
  fAppleScript = QvScriptDescriptor{};
  if (fScriptID) sComponent.script.clear();
  if (fResultID) sComponent.result.clear();
  fScriptID = 0;
  fResultID = 0;
}

OSErr CAppleScriptActiveProc(long) {
  // Escape, or Command with the period key, waiting to be read.
  EventRecord e;
  if (!EventAvail(keyDownMask | autoKeyMask, &e)) return noErr;
  const unsigned char key = static_cast<unsigned char>(e.message & charCodeMask);
  return key == 27 || (key == '.' && (e.modifiers & cmdKey)) ? OSErr(userCanceledErr) : OSErr(noErr);
}

OSErr QvRunScriptFile(const std::string& path, short mode) {
  CAppleScriptInitialize(mode);
  FInfo info;
  if (const OSErr err = QvGetFileInfo(path, 0, 0, &info)) {
    Message(kMsgScriptFileUnreadable);
    return err;
  }
  const bool compiled = info.fdType == kCompiledType;
  // A file without a type is a text, as editors write them.
  if (!compiled && info.fdType != kTextType && info.fdType != 0) return noErr;
  // Opened for reading and writing, as a script file always was: one that
  // cannot be is not run.
  short ref = 0;
  if (const OSErr err = QvOpenFile(path, 0, 0, fsRdWrPerm, &ref)) {
    Message(kMsgScriptFileUnreadable);
    return err;
  }
  std::string text;
  bool read = false;
  if (compiled) {
    std::vector<unsigned char> fork, data;
    read = QvGetFileAttribute(ref, kQvResourceForkAttribute, size_t(kScriptFileLimit) * 2, &fork) &&
           QvForkResource(fork, kCompiledResource, kCompiledID, &data) && long(data.size()) <= kScriptFileLimit;
    if (read) text.assign(data.begin(), data.end());
  } else {
    read = ReadWhole(ref, &text);
  }
  FSClose(ref);
  if (!read) {
    Message(kMsgScriptFileUnreadable);
    return compiled ? OSErr(resNotFound) : OSErr(errAECoercionFail);
  }
  // The line end an editor leaves after the closing brace is no part of the script.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
    text.pop_back();
  fAppleScript = QvScriptDescriptor{compiled ? kCompiledResource : kTextType, Utf8ToMacRoman(text)};
  OSErr err = Compile();
  // A compiled script runs only when it loads; a text is handed to
  // execution even when it does not compile, which then fails.
  if (err == noErr || !compiled) err = CAppleScriptExecute();
  CAppleScriptKill();
  return err;
}

void CAppleScriptCAppleScriptFile(const std::string& path, short mode) { QvRunScriptFile(path, mode); }

// ---------------------------------------------------------------------------
// The built-in scripts.

void pstopdf(const char* path) {
  if (!path) return;
  std::string posix(path, strnlen(path, 254));
  if (posix.find(':') == std::string::npos) return;
  std::replace(posix.begin(), posix.end(), ':', '/');
  // From the first "/" on: the volume name is dropped.
  posix.erase(0, posix.find('/'));
  QvConvertToPdf(posix, QvPdfName(posix));
}

void selectfileinfinder(const char* path) {
  if (!path || !*path) return;
  const std::string macPath = path;
  OpenSelection(macPath[0] == '/' ? macPath : QvColonToPosix(macPath));
}
