// Paths the application builds to its own files and the path forms it
// converts between (the forms themselves are described in toolbox/Files.h).
//
// Home-relative names follow the desktop's folders on this platform:
//   "Library:Preferences:..."  ->  $XDG_CONFIG_HOME/quorvel/... (default ~/.config/quorvel/...)
//   "Library:Logs:..."         ->  $XDG_STATE_HOME/quorvel/...  (default ~/.local/state/quorvel/...)
//   "Library:Fonts:..."        ->  $XDG_DATA_HOME/fonts/...     (default ~/.local/share/fonts/...)
//   anything else              ->  ~/...
// A file created there through the numbered file table gets its folder made
// when missing. The application bundle is the folder of the installed
// resources: what the bundle's Contents/Resources holds lies directly in
// the folder GetFolderLocation2 gives.
//
// Every function writes at most the given buffer size (a terminating zero
// included); a result that does not fit leaves an empty text.
#pragma once

#include <cstddef>
#include <string>

#include "toolbox/MacTypes.h"

// The full POSIX path of a home-relative name written with colons.
char* GetUserFolder(char* out, size_t outSize, const char* name);
// The same for a name written with slashes.
char* GetUserFolderPosix(char* out, size_t outSize, const char* name);
template <size_t N>
char* GetUserFolder(char (&out)[N], const char* name) {
  return GetUserFolder(out, N, name);
}
template <size_t N>
char* GetUserFolderPosix(char (&out)[N], const char* name) {
  return GetUserFolderPosix(out, N, name);
}
// The path itself, for callers that keep std::string.
std::string QvUserPath(const std::string& slashName);

// The colon form of a POSIX path ("~" expanded), no trailing colon.
void PosixToHFS(const char* posix, char* hfsOut, size_t outSize);
template <size_t N>
void PosixToHFS(const char* posix, char (&hfsOut)[N]) {
  PosixToHFS(posix, hfsOut, N);
}
// Replaces a length-prefixed (and zero-terminated) POSIX folder path in
// place by its colon form with ":" appended, length-prefixed and
// zero-terminated; the buffer holds 256 bytes. A colon form longer than 254
// characters leaves an empty text.
void converttohfs(unsigned char* folder);
// The colon path of a folder, from the volume name down, each name followed
// by ":", as a length-prefixed text (256 bytes); empty when the folder is
// unknown or the path longer than 255 characters.
void PathNameFromDirID(long dirID, short vRefNum, unsigned char* pathOut);

// The application bundle: the folder of the installed resources, without a
// trailing "/" (out holds 1024 bytes).
char* GetFolderLocation2(char* out);
// The folder that holds it, with a trailing "/" (out holds 1024 bytes).
char* GetFolderLocation(char* out);

// Appends ":" and the POSIX path of a file URL ("file:///a%20b" or
// "file://localhost/a%20b"; at most 1023 bytes once unescaped) to the
// zero-terminated text, which holds textSize bytes. paramErr, and the text
// unchanged, for a URL that is no file URL, a bad escape, or a result that
// does not fit.
OSErr AppendURLToClassPath(const char* fileURL, char* text, size_t textSize);
template <size_t N>
OSErr AppendURLToClassPath(const char* fileURL, char (&text)[N]) {
  return AppendURLToClassPath(fileURL, text, N);
}

// Puts prefix in front of text (both length-prefixed). paramErr, and text
// unchanged, when the result would pass 255 characters.
OSErr pstrinsert(unsigned char* text, const unsigned char* prefix);
