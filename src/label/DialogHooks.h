// The dialogs of the application's dialog-description file (the label Layout
// dialog, the text above the code), which this floor opens: the dialog
// framework stands above it and puts its entry in (QvConnectFloors).
#pragma once

#include <string>

struct QvDialogHooks {
  // Loads the description file at path and runs the dialog titled title.
  void (*CreateDialogManager)(const char* path, const char* title);
};
void QvSetDialogHooks(const QvDialogHooks& hooks);

// The full path of the dialog-description file, resources/dialogs.xml.
std::string QvDialogFilePath();
// Runs the described dialog titled title; nothing without the hook.
void QvRunDescribedDialog(const char* title);
