// The file panels: open a file, choose a folder, save under a name.
//
// QvFilePanel is the panel's logic, without a window: the folder shown and
// its entries, the kinds of file offered, the selection, going into and up
// out of folders, a new folder, the name field (a name, or a whole path as
// well), OK and Cancel.
//
// A panel is run by the runner installed (QvSetFilePanelHooks). The desktop
// runner, installed at the start, asks the desktop's own chooser first
// (through the XDG desktop portal, DesktopPortal.h) and, where no portal
// answers, runs the panel window (FilePanelWindow.cpp), which draws a panel
// and turns clicks and keys into these calls.
//
// A run with a runner opens each kind of panel in the folder where the last
// one of its kind was answered (for the session), unless the caller names a
// folder. Nobody can answer a panel when there is no runner or the run is
// unattended: the panel then answers by itself with the current folder and
// the proposed name (an open-file panel, which proposes no name, cancels).
//
// Paths are POSIX paths in Mac Roman, as everywhere in the application.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "toolbox/Files.h"
#include "toolbox/Handles.h"
#include "toolbox/MacTypes.h"
#include "toolbox/WindowTypes.h"

struct AppleEvent;

enum class QvPanelKind { kOpenFile, kChooseFolder, kSave };
// The title of a kind of panel ("Open", "Choose a Folder", "Save").
const char* QvFilePanelTitle(QvPanelKind kind);

// A kind of file a panel offers: its name, the name extensions (lower case,
// without the dot) and the file types that belong to it.
struct QvFileFilter {
  std::string name;  // Mac Roman
  std::vector<std::string> extensions;
  std::vector<OSType> types;
};
// The kinds the application's panels offer.
QvFileFilter QvLabelFilesFilter();
QvFileFilter QvEpsFilesFilter();
QvFileFilter QvImportFilesFilter();
// The kind a panel with kinds offers last: every file ("All files").
QvFileFilter QvAllFilesFilter();

struct QvPanelEntry {
  std::string name;  // Mac Roman
  bool folder;
  bool choosable;  // false for a name the application cannot spell (not Mac Roman)
};

// The name a save panel's file is written under, made of the path chosen.
typedef std::function<std::string(const std::string& path)> QvWrittenNameRule;

class QvFilePanel {
 public:
  // A panel showing folder (the current folder when empty), with the
  // proposed name in its name field.
  QvFilePanel(QvPanelKind kind, const std::string& folder = std::string(), const std::string& name = std::string());

  QvPanelKind kind() const { return kind_; }
  const std::string& folder() const { return folder_; }
  const std::vector<QvPanelEntry>& entries() const { return entries_; }
  int selection() const { return selection_; }  // -1: none
  const std::string& name() const { return name_; }
  // Why the folder could not be listed or OK was refused; empty when fine.
  const std::string& problem() const { return problem_; }
  bool done() const { return done_; }
  bool cancelled() const { return done_ && result_.empty(); }
  // The chosen path once done; empty when cancelled.
  const std::string& result() const { return result_; }

  // The kinds of file offered: these, then "All files"; the first is chosen.
  // Only files of the chosen kind are listed (by their type or their name's
  // extension). Without kinds every file is listed.
  void SetFilters(const std::vector<QvFileFilter>& filters);
  const std::vector<QvFileFilter>& filters() const { return filters_; }
  // The title the panel shows: the caller's prompt, or the kind's title.
  void SetTitle(const std::string& title) { title_ = title; }
  std::string title() const { return title_.empty() ? QvFilePanelTitle(kind_) : title_; }
  int filterIndex() const { return filterIndex_; }
  void ChooseFilter(int index);
  // Only files the filter accepts are listed (null: every file).
  void SetFileFilter(bool (*filter)(const std::string& posixPath));
  // Whether the caller named the folder the panel shows first.
  bool folderGiven() const { return folderGiven_; }
  // Selects entry index (-1: none). In a save or open-file panel a file's
  // name goes into the name field, in a folder panel a folder's.
  void Select(int index);
  bool SelectName(const std::string& name);
  // Double-click: a folder is entered, a file of an open panel chosen.
  bool Open(int index);
  bool GoUp();
  bool GoTo(const std::string& folder);
  // Makes a folder of that name in the folder shown and goes into it; false
  // (problem() says why) when the name cannot be used or the folder cannot
  // be made.
  bool NewFolder(const std::string& name);
  // The name field. It may hold a path as well: absolute, "~/" for the
  // home folder, or relative to the folder shown.
  void SetName(const std::string& name);
  // Whether OK would do something now.
  bool CanConfirm() const;
  // OK: chooses the selection (a folder of an open-file or save panel is
  // entered instead), the folder named in a folder panel's name field (a
  // folder that is not there is refused) or the current folder when the
  // field is empty, or the name in the current folder of a save or
  // open-file panel (a path typed there is taken as it is when its folder
  // exists, to save, or the file does, to open; a path of a folder is
  // entered). A save panel asks (QvSetReplaceQuestion) before it chooses a
  // file that is there, by the name written; a no leaves the panel as it
  // was. False when nothing was chosen; problem() says why when something
  // is wrong.
  bool Confirm();
  void Cancel();
  // The answer another chooser gave (the desktop's): the path is taken as
  // chosen when it suits the panel's kind; false (problem() says why)
  // otherwise, the panel then showing the path's folder. A save panel's
  // chooser asked itself before replacing the file it answered; a file the
  // name written is (see SetWrittenName) is asked about here, and a no
  // leaves the panel showing that file's folder and name (declined()).
  bool Take(const std::string& path);
  // The answer when nobody can answer. A save panel writes the name
  // proposed (or given), replacing a file of that name as a run nobody
  // watches always did; a file that only the name written leads to (a
  // plain name's extension) is kept, and the panel cancelled.
  void AnswerByItself();

  // The name a save panel's file is written under, made of the path chosen
  // (null: the path as chosen): a label's plain name gets its extension.
  // It is made before a file there is asked about, so the question names
  // the file written.
  void SetWrittenName(QvWrittenNameRule rule) { written_ = std::move(rule); }
  // Whether the last OK (or chooser's answer) was answered no when asked to
  // replace a file.
  bool declined() const { return declined_; }

 private:
  // Who answers whether a file is replaced: the person (asked), nobody, or
  // the desktop's chooser, which asked about the path it answered.
  enum class Asker { kPerson, kNobody, kChooser };
  bool ConfirmBy(Asker asker);
  void List();
  bool Listed(const std::string& native, bool folder) const;
  std::string PathOf(const std::string& name) const;
  bool ConfirmTypedPath(Asker asker);
  bool UsableName(const std::string& name, const char* what);
  bool ChooseToSave(const std::string& chosen, Asker asker);

  QvPanelKind kind_;
  std::string title_;
  std::string folder_;
  bool folderGiven_ = false;
  std::string name_;
  std::vector<QvPanelEntry> entries_;
  std::vector<QvFileFilter> filters_;
  int filterIndex_ = 0;
  bool (*filter_)(const std::string& posixPath) = nullptr;
  int selection_ = -1;
  std::string problem_;
  bool done_ = false;
  bool declined_ = false;
  std::string result_;
  QvWrittenNameRule written_;
};

// Runs a panel until it is done; unattended answers whether nobody can
// (null: QvIsUnattended of the launch layer). The hooks start as
// (QvRunDesktopFilePanel, null); QvResetFilePanelHooks puts them back and
// forgets the folders the panels were answered in.
typedef void (*QvFilePanelRunner)(QvFilePanel* panel);
typedef bool (*QvUnattendedQuery)();
void QvSetFilePanelHooks(QvFilePanelRunner runner, QvUnattendedQuery unattended);
void QvResetFilePanelHooks();
// Runs the panel through the runner, or lets it answer by itself.
void QvRunFilePanel(QvFilePanel* panel);

// The question a save panel asks a person before it replaces the file at
// path (Mac Roman): true to replace it. QvConnectFloors puts in the
// application's question box; none (null) replaces no file.
typedef bool (*QvReplaceQuestion)(const std::string& path);
void QvSetReplaceQuestion(QvReplaceQuestion ask);
// For a file a save panel's choice leads to besides the one it chose (the
// later files of a run, named in the folder chosen): whether it may be
// written at path. Yes when nothing is there, or when nobody can answer (a
// run nobody watches writes the names it makes); otherwise the person is
// asked as the panel asks.
bool QvMayReplaceFile(const std::string& path);

// The desktop runner: on a display, the desktop's own chooser through the
// portal; where none answers (no session bus, no portal, an error), or the
// answer cannot be taken, the panel window. A chosen name whose file
// written would replace one the chooser did not ask about is asked about;
// a no opens the chooser again, offering that file's name in its folder.
void QvRunDesktopFilePanel(QvFilePanel* panel);

// The panel window: a movable modal window with the folder's path and an Up
// button, the folder's entries (folders end in "/"), the name field, the
// reason OK was refused, and Cancel and OK (the default button).
// Clicks select, a double click or OK on a folder goes into it; Return and
// Enter are OK, Escape and Ctrl-. Cancel. Runs its own short event loop until
// the panel is done. Without a display, once no event is left to come, the
// panel answers by itself (QvFilePanel::AnswerByItself).
void QvRunFilePanelWindow(QvFilePanel* panel);

// Where the window's parts lie for a panel kind: the content in global
// coordinates, the rest local to the content. The list shows whole rows of
// rowHeight pixels from list.top.
struct QvFilePanelLayout {
  Rect content;
  Rect path, newFolder, up, list, filterLabel, filter, nameLabel, name, problem, cancel, ok;
  short rowHeight;
};
// newFolder is empty for open-file panels; filter (the kinds of file offered)
// is empty unless withFilters.
QvFilePanelLayout QvFilePanelWindowLayout(QvPanelKind kind, bool withFilters = false);
// The window that asks for the name of a new folder: its content (global),
// the name field and the buttons (local).
struct QvNewFolderLayout {
  Rect content, prompt, name, cancel, ok;
};
QvNewFolderLayout QvNewFolderWindowLayout();

// Called with the window once it is drawn and after every event it handled
// (null: none); tests take pictures with it.
typedef void (*QvFilePanelWindowObserver)(WindowPtr window, const QvFilePanel& panel);
void QvSetFilePanelWindowObserver(QvFilePanelWindowObserver observer);

// Save panel with the proposed name (a path opens it in that folder); the
// chosen POSIX path, or an empty text on Cancel. Result 0; -1 when the path did not fit pathOut (which is
// then empty). written, when given, makes the name written of the path
// chosen (QvFilePanel::SetWrittenName).
int SaveFileDialog(const char* unused1, const char* proposedName, const char* unused2, char* pathOut,
                   size_t pathSize, const QvWrittenNameRule& written = nullptr);
template <size_t N>
int SaveFileDialog(const char* unused1, const char* proposedName, const char* unused2, char (&pathOut)[N],
                   const QvWrittenNameRule& written = nullptr) {
  return SaveFileDialog(unused1, proposedName, unused2, pathOut, N, written);
}
// Open panel for one file, or with mode 1 one folder; a file panel offers
// the kinds of file given (and "All files").
int OpenFileDialog(const char* unused1, const char* unused2, const char* unused3, char* pathOut, size_t pathSize,
                   int mode, const std::vector<QvFileFilter>& filters = {});
template <size_t N>
int OpenFileDialog(const char* unused1, const char* unused2, const char* unused3, char (&pathOut)[N], int mode,
                   const std::vector<QvFileFilter>& filters = {}) {
  return OpenFileDialog(unused1, unused2, unused3, pathOut, N, mode, filters);
}
// Whether the POSIX path (Mac Roman) names a folder.
bool QvIsFolder(const std::string& posix);
// Folder chooser: the folder with a trailing "/" (form 1: its colon path
// with a trailing ":") as a length-prefixed, zero-terminated text (256
// bytes). Cancelled: empty, except that form 1 then gives the Documents
// folder in the home folder. Returns folderOut.
unsigned char* SelectExistingFolder(unsigned char* folderOut, int form);

// A file: the folder it lies in and its name.
struct FSSpec {
  short vRefNum;
  long parID;
  Str63 name;
};
typedef bool (*QvFileFilterProc)(const std::string& posixPath);
// Open panel for one file of the given types (typeCount 0: any), offered as
// "Pictures" with "All files". noErr with
// *file filled; userCanceledErr; bdNamErr for a name of more than 63
// characters; paramErr (-50) without file, before any panel is shown.
OSErr GetOneFileWithPreview(short typeCount, const OSType* types, FSSpec* file, QvFileFilterProc filter);
// Appends to list the file types whose files the picture decoders read (4
// bytes each, native order: PNG, JPEG, GIF, TIFF, BMP, SVG as the decoders
// installed declare them) and adds their number to *count. noErr, paramErr
// without a list or count, or the memory error that stopped the list.
OSErr BuildGraphicsImporterValidFileTypes(Handle list, long* count);
// The same for the decoders' name extensions as four-character codes (the
// extension in lower case, blanks after it: 'png ', 'jpeg').
OSErr BuildGraphicsImporterValidFileNameSuffixes(Handle list, long* count);
// The movie type 'MooV' alone; there are no movie importers here, so every
// type (suffix) is 'MooV' ('MOV ') followed by the pictures' types
// (suffixes).
OSErr BuildMovieValidFileTypes(Handle list, long* count);
OSErr BuildAllValidFileTypes(Handle list, long* count);
OSErr BuildAllValidFileNameSuffixes(Handle list, long* count);

// The file a descriptor names: item index (from 1) of the event's direct
// object, a path. noErr with *file filled; errAEDescNotFound without that
// item; fnfErr when nothing of that name is there; bdNamErr for a name of
// more than 63 characters.
OSErr GetFSSpecInfo(const AppleEvent* event, long index, FSSpec* file);
// Item index of the event's direct object: its type ('TEXT') and the size
// of its data (each when asked for), and at most bufferSize bytes of the
// data copied into buffer. noErr; errAEDescNotFound without that item.
OSErr myAEGetDescData(const AppleEvent* event, long index, OSType* type, void* buffer, long bufferSize,
                      long* dataSize);

// A save panel titled by the prompt (length-prefixed; empty: "Save") with
// the default name: *good tells whether a file was chosen, and then *file
// is it and *replacing whether a file of that name is there already.
// noErr, or the error of taking the chosen file (then *good is false).
OSErr PutFile(ConstStr255Param prompt, ConstStr255Param defaultName, FSSpec* file, Boolean* good,
              Boolean* replacing);

// The reply of the old standard file panels.
struct SFReply {
  Boolean good;
  Boolean copy;
  OSType fType;
  short vRefNum;
  short version;
  Str63 fName;
};
// They show nothing and answer that nothing was chosen (good false); the
// helpers that would act on a chosen file do nothing.
void OldSFGetFile(SFReply* reply);
void OldSFPutFile(SFReply* reply);
void DoOpenDocument(const SFReply* reply);
void DoSaveAsDocument(const SFReply* reply);
// A panel's filter that accepts every file, and an event procedure with no
// events of its own.
bool myFilterProc(const std::string& posixPath);
void myEventProc();
// The file panels can always run: 1.
int MacNavServicesCanRun();
