// Application resources: string lists ('STR#'), menus ('MENU'), long texts
// ('TEXT') and pictures/icons, read from the text files of the resources
// folder (format in resources/README.md). A file is parsed the first time a
// resource it defines is asked for; texts come out as Mac Roman bytes.
#pragma once

#include <string>
#include <vector>

#include "toolbox/MacTypes.h"

// The bundle files' folder: "<folder of the executable>/../share/quorvel"
// when it exists (an installed program), else "<folder of the
// executable>/resources" (a build tree, where the build puts them). Found
// once.
const std::string& QvResourcesDir();

// Parses every resource file in use (those of QvResourcesDir() unless a
// load below named others) that was not parsed yet. True when everything
// loaded without a problem; problems are written to standard error as
// their file is parsed, and kept (QvResourceProblems).
bool QvLoadResources();
// Replaces the resources in use by those of the given folder, each file
// parsed when first needed, as the application's own are.
void QvUseResourcesFrom(const std::string& folder);
// The same, every file parsed at once (QvLoadResources).
bool QvLoadResourcesFrom(const std::string& folder);
// Writes the index of the resource files of folder beside them
// ("resources.idx": which file names which resource, and each file's size
// and time of change), which a start then reads instead of every file's
// header lines, as long as the files are the ones it names. The build makes
// it (tools/make_resource_index.cpp). False when it cannot be written.
bool QvWriteResourceIndex(const std::string& folder);
// "file:line: what is wrong" for every problem of the resource files in use
// (all of them parsed first), file by file in name order.
const std::vector<std::string>& QvResourceProblems();

// Entry index (1-based) of string list listId as a length-prefixed string;
// an unknown list or index gives the empty string.
void GetIndString(Str255 out, short listId, short index);
std::string QvGetIndCString(short listId, short index);
// Number of entries of a string list; 0 when there is no such list.
short QvCountIndStrings(short listId);

// Entry index of string list `list` copied as a zero-terminated text into
// buffer, which must hold 256 bytes (at most 255 characters are copied); a
// missing entry gives an empty text. Two entries are the program's own texts
// whatever the resources hold: list 139 entry 20 (the main window's title)
// and list 138 entry 36. Returns buffer.
char* StringResourceGetString(char* buffer, short list, short entry);

// A 'TEXT' resource: its bytes with the line ends its declaration gives;
// nullptr when there is none.
const std::string* QvGetTextResource(short id);

struct QvMenuItem {
  std::string text;      // Mac Roman; "-" is a separator line
  char commandKey = 0;   // command-key equivalent, 0 for none
  bool enabled = true;
  bool checked = false;  // shows the check mark
  short submenuId = 0;   // id of the hierarchical submenu, 0 for none
  bool IsSeparator() const { return text == "-"; }
};

struct QvMenuResource {
  short id = 0;
  std::string title;  // Mac Roman
  std::vector<QvMenuItem> items;
};

// A 'MENU' resource; nullptr when there is none.
const QvMenuResource* QvGetMenuResource(short id);

// Pictures and icons ('PICT', 'cicn', 'SICN', ...) are files beside the
// resource file that names them. The full path, or empty when there is none.
std::string QvGetFileResourcePath(ResType type, short id);
// The file's bytes; false when there is no such resource or it cannot be read.
bool QvReadFileResource(ResType type, short id, std::vector<unsigned char>* bytes);

// A resource of a resource fork held in bytes (big-endian header, map,
// type and reference lists): its data into *data. false when the fork has
// no such resource or any offset or length of the way to it lies outside
// the bytes.
bool QvForkResource(const std::vector<unsigned char>& fork, ResType type, short id, std::vector<unsigned char>* data);
// The same for the resource of that type whose name (length-prefixed, Mac
// Roman, compared exactly) is given: noErr; resNotFound when the fork has
// none of that name; mapReadErr when its map cannot be read within the bytes.
OSErr QvForkNamedResource(const std::vector<unsigned char>& fork, ResType type, ConstStr255Param name,
                          std::vector<unsigned char>* data);
// The resources of a file (native path): its resource fork when it has one,
// else its data fork read as a resource file, as a .dfont holds them.
// mapReadErr when what was read holds no resource map; the file's error when
// it cannot be opened or read.
OSErr QvReadResourceFile(const std::string& nativePath, std::vector<unsigned char>* resources);
// A resource fork holding one resource, of that type and id, without a name.
std::vector<unsigned char> QvSingleResourceFork(ResType type, short id, const std::vector<unsigned char>& data);
