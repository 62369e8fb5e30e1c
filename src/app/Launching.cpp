// Opening web addresses, the manual, documents and the help page with the
// desktop's opener. Each is handed over as one argument of an argument
// vector; none is ever read by a shell.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/Services.h"
#include "codes/Codes.h"
#include "label/Batch.h"
#include "support/Support.h"
#include "toolbox/Drawing.h"
#include "toolbox/Files.h"
#include "toolbox/Fonts.h"
#include "toolbox/Launch.h"
#include "toolbox/Programs.h"
#include "toolbox/Resources.h"

namespace {

// The opener reads an argument that begins with "-" as an option of its own.
// false when the target was refused or the opener could not be started; a
// watched opener that fails later is told by QvTellFailedOpeners.
bool Open(const std::string& target, bool watched = false) {
  if (target.empty() || target[0] == '-') return false;
  if (QvIsUnattended()) return true;  // nobody would see what opens
  return QvOpenWithDesktop(target, watched);
}

std::string PercentEscaped(const std::string& utf8Path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : utf8Path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

constexpr short kAddressList = 142;  // link texts and web addresses
constexpr short kMsgNothingOpensPage = 176;  // no browser or viewer could be started
constexpr int kRowWidth = 190, kRowHeight = 16;
constexpr OSType kApplicationType = FOUR_CHAR_CODE("APPL");
constexpr OSType kOurSignature = FOUR_CHAR_CODE("QVLT");
constexpr OSType kFinderType = FOUR_CHAR_CODE("FNDR");
constexpr OSType kFinderSignature = FOUR_CHAR_CODE("MACS");

// The programs that show folders on the desktops we meet.
const char* const kFileManagers[] = {"nautilus", "nemo", "caja", "dolphin", "thunar", "Thunar", "pcmanfm",
                                     "pcmanfm-qt", "spacefm", "konqueror"};

bool IsRegularFile(const std::string& posix) {
  struct stat st;
  return stat(QvNativePath(posix).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The type and signature a process shows, from its program name.
void ProcessCodes(long pid, const std::string& name, OSType* type, OSType* signature) {
  *type = kApplicationType;
  if (pid == long(getpid())) {
    *signature = kOurSignature;
    return;
  }
  if (std::find(std::begin(kFileManagers), std::end(kFileManagers), name) != std::end(kFileManagers)) {
    *type = kFinderType;
    *signature = kFinderSignature;
    return;
  }
  std::string four = name.substr(0, 4);
  four.resize(4, ' ');
  *signature = 0;
  for (char c : four) *signature = *signature << 8 | static_cast<unsigned char>(c);
}

// The running process with the signature (and the type, unless it is 0),
// lowest number first.
OSErr FindProcess(OSType type, OSType signature, ProcessSerialNumber* process) {
  std::vector<long> pids;
  if (DIR* proc = opendir("/proc")) {
    while (const dirent* entry = readdir(proc)) {
      char* end = nullptr;
      const long pid = std::strtol(entry->d_name, &end, 10);
      if (end != entry->d_name && *end == 0 && pid > 0) pids.push_back(pid);
    }
    closedir(proc);
  }
  std::sort(pids.begin(), pids.end());
  for (long pid : pids) {
    std::string name;
    // A process that ended meanwhile has no name left: passed over.
    if (!std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name)) continue;
    OSType t, s;
    ProcessCodes(pid, name, &t, &s);
    if (s != signature || (type != 0 && t != type)) continue;
    if (process) *process = ProcessSerialNumber{0, UInt32(pid)};
    return noErr;
  }
  return procNotFound;
}

}  // namespace

// The user asked for a page: that nothing could show it is said, at once
// when the opener cannot be started, or when it ends having found nothing.
void CPURLHandlerLaunchURL(const char* address) {
  if (!address) return;
  const std::string target = MacRomanToUtf8(address);
  if (!Open(target, true) && !target.empty() && target[0] != '-') QvDocumentMessage(kMsgNothingOpensPage);
}

void CPURLHandlerLaunchPDF(const char* name) {
  if (!name || !*name) return;
  if (!Open(QvResourcesDir() + "/" + MacRomanToUtf8(name), true)) QvDocumentMessage(kMsgNothingOpensPage);
}

void QvTellFailedOpeners(bool wait) {
  // Several pages asked for at once and none shown: one message says so.
  if (QvCollectOpeners(wait) > 0) QvDocumentMessage(kMsgNothingOpensPage);
}

void TestCAppleScript(const char* path) {
  if (!path || !*path) return;
  const std::string macPath = path;
  // A colon path names the file as the Finder script did; a POSIX path is taken as it is.
  const std::string posix = macPath[0] == '/' ? macPath : QvColonToPosix(macPath);
  Open(QvNativePath(posix));
}

std::string QvHelpPageURL() { return "file://" + PercentEscaped(QvResourcesDir() + "/help/index.html"); }

void DrawLinkBlock(int x, int y) {
  struct Row {
    short entry;
    const char* font;
    short size;
    short style;
    bool red;
  };
  static const Row kRows[5] = {{11, "Helvetica", 11, bold, true},
                               {1, "Geneva", 9, bold, false},
                               {4, "Helvetica", 11, bold | underline, true},
                               {6, "Helvetica", 11, bold | underline, true},
                               {8, "Helvetica", 11, bold | underline, true}};
  for (int i = 0; i < 5; ++i) {
    char text[256];
    StringResourceGetString(text, kAddressList, kRows[i].entry);
    const Rect box{short(y + i * kRowHeight), short(x), short(y + (i + 1) * kRowHeight), short(x + kRowWidth)};
    ForeColor(kRows[i].red ? redColor : blackColor);
    BuildTextItem(text, -1, box, kRows[i].font, kRows[i].size, kRows[i].style, 0, kJustLeft, kAlignTop);
  }
  ForeColor(blackColor);
}

void ClickLinkBlock(int x, int y, Point where) {
  if (where.h < x || where.h >= x + kRowWidth || where.v < y) return;
  static const short kAddresses[3] = {5, 7, 9};
  const int row = (where.v - y) / kRowHeight;  // 0 to 4
  if (row < 2 || row > 4) return;
  char address[256];
  StringResourceGetString(address, kAddressList, kAddresses[row - 2]);
  if (address[0]) CPURLHandlerLaunchURL(address);
}

OSErr FindAProcess(OSType type, OSType signature, ProcessSerialNumber* process) {
  return FindProcess(type, signature, process);
}

OSErr OpenSelection(const std::string& file) {
  if (!IsRegularFile(file)) return fnfErr;
  return RevealFile(file) ? OSErr(noErr) : OSErr(ioErr);
}

OSErr BuildOpenDocumentEvent(const ProcessSerialNumber&, const std::string* documents, long count,
                             AppleEvent* event) {
  if (!event || (count > 0 && !documents) || count < 0) return paramErr;
  *event = AppleEvent{};
  event->eventClass = kCoreEventClass;
  event->eventID = kAEOpenDocuments;
  event->hasDirectObject = true;
  event->directObject.assign(documents, documents + count);
  event->hasReply = false;
  return noErr;
}

OSErr SendOpenDocumentEventToProcess(const ProcessSerialNumber& process, const std::string* documents,
                                     long count) {
  if (process.lowLongOfPSN != UInt32(getpid())) return procNotFound;
  AppleEvent event;
  if (const OSErr err = BuildOpenDocumentEvent(process, documents, count, &event)) return err;
  AppleEvent reply;
  return QvDispatchAppleEvent(event, &reply);
}

OSErr LaunchApplicationWithDocument(const std::string&, const std::string* documents, long count) {
  if (count < 0 || (count > 0 && !documents)) return paramErr;
  for (long i = 0; i < count; ++i)
    if (!Open(QvNativePath(documents[i]))) return ioErr;
  return noErr;
}

// The application that opens a document: the desktop entry that xdg-mime
// names as the default for the document's type, found in the XDG
// application folders (the user's first). fnfErr when there is none.
OSErr FindApplicationFromDocument(const std::string& document, std::string* application) {
  if (!application) return paramErr;
  if (!IsRegularFile(document)) return fnfErr;
  const auto ask = [](const char* const* argv) {
    std::string out;
    if (QvRunProgramOutput(argv, &out, 4096) != 0) return std::string();
    const size_t end = out.find_first_of("\r\n");
    if (end != std::string::npos) out.resize(end);
    return out;
  };
  const std::string native = QvNativePath(document);
  const char* filetype[] = {"xdg-mime", "query", "filetype", native.c_str(), nullptr};
  const std::string type = ask(filetype);
  if (type.empty() || type[0] == '-') return fnfErr;
  const char* preferred[] = {"xdg-mime", "query", "default", type.c_str(), nullptr};
  const std::string entry = ask(preferred);
  // A desktop entry is a plain file name; anything else is not looked for.
  if (entry.empty() || entry.find('/') != std::string::npos || entry[0] == '.') return fnfErr;
  std::vector<std::string> folders;
  const char* home = std::getenv("HOME");
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0]) folders.emplace_back(dataHome);
  else if (home && home[0]) folders.push_back(std::string(home) + "/.local/share");
  const char* dataDirs = std::getenv("XDG_DATA_DIRS");
  std::string dirs = dataDirs && dataDirs[0] ? dataDirs : "/usr/local/share:/usr/share";
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    if (end > at) folders.push_back(dirs.substr(at, end - at));
    at = end + 1;
  }
  for (const std::string& folder : folders) {
    const std::string path = folder + "/applications/" + entry;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      *application = path;
      return noErr;
    }
  }
  return fnfErr;
}

OSErr OpenSpecifiedDocument(const std::string& document) {
  FInfo info;
  if (QvGetFileInfo(document, 0, 0, &info) != noErr || !IsRegularFile(document)) return fnfErr;
  ProcessSerialNumber process;
  if (info.fdCreator != 0 && FindProcess(0, info.fdCreator, &process) == noErr &&
      process.lowLongOfPSN == UInt32(getpid()))
    return SendOpenDocumentEventToProcess(process, &document, 1);
  return LaunchApplicationWithDocument("", &document, 1);
}
