// The desktop's own file chooser, reached through the XDG desktop portal
// (org.freedesktop.portal.FileChooser on the session bus, over gio): the
// chooser a desktop gives every program, with its places, its recent
// folders and its previews.
//
// A request is a call (OpenFile or SaveFile) that the portal answers at once
// with the path of a request object; the user's answer comes later as the
// object's Response signal. The signal is listened for before the call, on
// the path the portal will use, so that no answer is missed. Meanwhile the
// program's own events are taken and dropped (the chooser is modal for its
// parent window); events for the application's own loop stay queued.
#pragma once

#include <string>
#include <vector>

struct QvPortalFilter {
  std::string name;                // UTF-8, as the chooser shows it
  std::vector<std::string> globs;  // shell patterns ("*.lbl")
};

struct QvPortalRequest {
  enum Kind { kOpenFile, kOpenFolder, kSaveFile };
  Kind kind = kOpenFile;
  std::string title;                   // UTF-8
  std::string currentName;             // a save chooser's proposed name, UTF-8
  std::string currentFolder;           // the folder shown first (a native path); empty: the chooser's own
  std::vector<QvPortalFilter> filters;  // the first is chosen at the start
  unsigned long parentX11 = 0;         // the X window the chooser belongs to; 0 for none
};

enum class QvPortalAnswer {
  kChosen,       // a path was chosen
  kCancelled,    // the user cancelled or closed the chooser
  kUnavailable,  // no portal answered: no session bus, no portal, an error, no answer
};

// Runs the chooser until the user answers; the chosen file or folder as a
// native path (kChosen). Why tells what went wrong with kUnavailable.
QvPortalAnswer QvPortalChooseFile(const QvPortalRequest& request, std::string* nativePath, std::string* why);
// The native path a chooser's answer names: a file: URI of this computer
// (no host, or "localhost"); false with the reason for any other (a file on
// another computer is no path here).
bool QvLocalPathOfUri(const char* uri, std::string* path, std::string* why);
