// The defaults file and custom code types: the current code settings, output
// selection, options, fonts and the two entry texts as 65 text fields, each
// ended by "<end>\n". The defaults file keeps the settings between runs; a
// custom code type is the same format under a name of the user's.
#pragma once

#include <string>

enum : short {
  kMsgDefaultsDamaged = 84,   // a settings file that cannot be read field by field
  kMsgDefaultsNotSaved = 85,  // a settings file that could not be written
};

constexpr int kDefaultsFieldCount = 65;
constexpr int kDefaultsReadLimit = 32767;  // bytes of a settings file that are read

// Results of GetTheDefault.
enum : int {
  kDefaultsDamaged = -1,  // the file is damaged or incomplete; nothing was changed
  kDefaultsMissing = 0,   // the file cannot be opened; nothing was changed
  kDefaultsRead = 1,
};

// The file system's (UTF-8) path of a colon-separated name relative to the
// user's home folder, as GetUserFolder (support/Paths.h) maps it:
// "Library:Preferences:..." lies in $XDG_CONFIG_HOME/quorvel/ (by default
// ~/.config/quorvel/); anything else under the home folder.
std::string QvUserFolderPath(const char* relativeName);
// "Library:Preferences:quorvel6e.def", the defaults file.
std::string QvDefaultsFilePath();
// "Library:Preferences:Custom:<name>", the file of a custom code type.
std::string QvCustomCodePath(const char* name);

// Writes the current settings under the name ("Default" for the defaults
// file) to path, replacing the file whole only once the new one is complete;
// the folder is made when missing. The third argument is not used. A size
// below 10 % is stored (and left in the settings) as 100 % unless the label
// height is 0; a positive hMode is stored (and left) as 0. Returns 1 when
// written, 0 after reporting that it could not be (message 85).
int SetAsDefault(const char* path, const char* name, int);

// Reads a settings file written by SetAsDefault into the current settings.
// custom 0: the defaults file (the code type's presentation defaults are
// applied first); custom 1: a custom code type, whose name becomes the
// display name TeF. The name goes to nameOut, which holds 256 bytes (may be
// nullptr). A file that is damaged or incomplete changes nothing and is
// reported (message 84).
int GetTheDefault(const char* path, char* nameOut, int custom);

// The settings window's size and height fields show the size and bar height
// in use, in the units they are entered in.
void QvShowSizeAndHeight();
