// Script files: the Scripts menu lists the files of the folder "Scripts" in
// the current folder; choosing one runs it with the script runner.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/Services.h"
#include "codes/Codes.h"
#include "state/Shared.h"
#include "toolbox/Files.h"
#include "toolbox/Fonts.h"
#include "toolbox/HighLevelEvents.h"
#include "toolbox/Menus.h"
#include "ui/MenuCommands.h"

namespace {

std::filesystem::path ScriptsFolder() {
  std::error_code ec;
  return std::filesystem::current_path(ec) / "Scripts";
}

}  // namespace

short GetScriptDirItems() {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = ScriptsFolder();
  long id = 0;
  Boolean isFolder = false;
  if (OSErr err = GetDirID(0, 0, reinterpret_cast<const unsigned char*>("\x07Scripts"), &id, &isFolder)) return err;
  if (!isFolder) return dirNFErr;
  std::vector<std::string> names;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = QvMacRomanName(it->path().filename().string());
    if (!name.empty() && name.size() <= 200) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  if (!menu18) return noErr;
  static const unsigned char kPlaceholder[] = "\x01x";
  for (const std::string& name : names) {
    // Appended as a placeholder and then named, so that no character of a
    // file name is read as a menu metacharacter.
    AppendMenu(menu18, kPlaceholder);
    Str255 text;
    text[0] = static_cast<unsigned char>(name.size());
    std::copy(name.begin(), name.end(), text + 1);
    SetMenuItemText(menu18, CountMenuItems(menu18), text);
  }
  return noErr;
}

int BuildScriptMenu(MenuHandle menu, int) {
  if (!menu) return 0;
  for (short n = CountMenuItems(menu); n > 0; --n) DeleteMenuItem(menu, n);
  if (menu == menu18) GetScriptDirItems();
  return 0;
}

short GetScriptMenuItem(short item) {
  if (!menu18 || item < 1 || item > CountMenuItems(menu18)) return paramErr;
  Str255 name;
  GetMenuItemText(menu18, item, name);
  const std::string macName(reinterpret_cast<const char*>(name + 1), name[0]);
  return QvRunScriptFile(QvMacRomanName(ScriptsFolder().string()) + "/" + macName, 0);
}
