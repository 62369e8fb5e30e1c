// Custom code types: named snapshots of the current settings, one file of
// the defaults-file form each in "Library:Preferences:Custom", one item of
// menu 151 each. The menu is built at start-up from the folder; saving adds
// a file and an item; choosing an item loads its file.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "codes/Codes.h"
#include "support/Paths.h"
#include "support/Strings.h"
#include "toolbox/Files.h"
#include "toolbox/Fonts.h"
#include "toolbox/Menus.h"
#include "ui/MenuCommands.h"

namespace {

// The file behind each item of menu 151, in item order. The item shows the
// name stored in the file, which need not be the file's own name.
std::vector<std::string> gCustomFiles;

// The folder in the file system's form, made (with the folders above it)
// when the lookup finds no folder there.
std::string customFolder() {
  char path[kQvMaxPath + 1];
  GetUserFolder(path, "Library:Preferences:Custom");
  const std::string folder = QvNativePath(path);
  Str255 name;
  c2pstrcpy(name, path);
  long id = 0;
  Boolean isFolder = false;
  if (std::strlen(path) > 255 || GetDirID(0, 0, name, &id, &isFolder) != noErr || !isFolder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
  }
  return folder;
}

MenuHandle customMenu() { return menu17 ? menu17 : GetMenuHandle(151); }

// Appends an item whose text is taken as it is (no menu metacharacters).
void appendItem(const char* name, const std::string& file) {
  MenuHandle m = customMenu();
  if (!m) return;
  static const unsigned char kPlaceholder[] = "\x01x";
  AppendMenu(m, kPlaceholder);
  Str255 text;
  const size_t n = strnlen(name, 255);
  text[0] = static_cast<unsigned char>(n);
  std::memcpy(text + 1, name, n);
  SetMenuItemText(m, CountMenuItems(m), text);
  gCustomFiles.push_back(file);
}

}  // namespace

bool QvCustomNameAllowed(const char* name) {
  const size_t n = std::strlen(name);
  return n >= 1 && n <= size_t(kCustomNameMax) && name[0] != '.' && !std::strchr(name, '/') &&
         !std::strchr(name, ':');
}

OSErr GetDirID(short vRefNum, long dirID, ConstStr255Param name, long* theDirID, Boolean* isDirectory) {
  if (!name) return bdNamErr;
  std::string path;
  if (OSErr err = QvResolvePath(std::string(reinterpret_cast<const char*>(name + 1), name[0]), vRefNum, dirID, &path))
    return err;
  struct stat st;
  if (stat(QvNativePath(path).c_str(), &st) != 0) return errno == ENOTDIR ? dirNFErr : fnfErr;
  const bool folder = S_ISDIR(st.st_mode);
  if (isDirectory) *isDirectory = folder;
  if (theDirID) *theDirID = folder ? QvFolderID(path) : 0;
  return noErr;
}

void BuildCustMenu() {
  if (MenuHandle m = customMenu())
    while (CountMenuItems(m) > 0) DeleteMenuItem(m, 1);
  gCustomFiles.clear();
  GetCustomDirItems();
}

int GetCustomDirItems() {
  const std::string folder = customFolder();
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string file = folder + "/" + entry->d_name;
    struct stat st;
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // Each file is read whole: the last one read leaves its settings, which
    // the defaults file read after the menu replaces. A damaged file is
    // reported by the reader and gets no item.
    char name[256] = {};
    if (!QvMenuShell().GetTheDefault || QvMenuShell().GetTheDefault(file.c_str(), name, 1) != 1) continue;
    if (name[0] == 0) std::snprintf(name, sizeof name, "%s", Utf8ToMacRoman(entry->d_name).c_str());
    appendItem(name, file);
  }
  closedir(dir);
  return 0;
}

void GetCustMenuItem(short item, int, int) {
  if (!QvMenuShell().GetTheDefault || item < 1) return;
  std::string file;
  if (size_t(item) <= gCustomFiles.size()) {
    file = gCustomFiles[size_t(item) - 1];
  } else if (MenuHandle m = customMenu()) {
    Str255 text;
    GetMenuItemText(m, item, text);
    char name[256];
    std::memcpy(name, text + 1, text[0]);
    name[text[0]] = 0;
    if (!QvCustomNameAllowed(name)) return;
    file = customFolder() + "/" + MacRomanToUtf8(name);
  }
  if (!file.empty()) QvMenuShell().GetTheDefault(file.c_str(), nullptr, 1);
}

void SaveCustomCode() {
  const QvMenuShellHooks& shell = QvMenuShell();
  if (!shell.LibAnswerS) {
    Message(kMsgNoPrompt);
    return;
  }
  char name[256] = {};
  shell.LibAnswerS("Name this custom code type", name, "", "");
  name[254] = 0;
  if (!QvCustomNameAllowed(name)) {
    Message(kMsgCustomNameRefused);
    return;
  }
  const std::string file = customFolder() + "/" + MacRomanToUtf8(name);
  if (!shell.SetAsDefault || shell.SetAsDefault(file.c_str(), name, 0) != 1) return;
  // Saved again under a name it has: the file is replaced, the item stays.
  for (const std::string& known : gCustomFiles)
    if (known == file) return;
  appendItem(name, file);
}
