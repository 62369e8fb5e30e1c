/*
 * Keeps one copy of the dialog hooks and runs described dialogs through it, building the file path
 * at each call.
 */
#include "label/DialogHooks.h"

#include "toolbox/Resources.h"

namespace {
QvDialogHooks gDialogs{};
}  // namespace

void QvSetDialogHooks(const QvDialogHooks& hooks) { gDialogs = hooks; }

std::string QvDialogFilePath() { return QvResourcesDir() + "/dialogs.xml"; }

void QvRunDescribedDialog(const char* title) {
  if (gDialogs.CreateDialogManager) gDialogs.CreateDialogManager(QvDialogFilePath().c_str(), title);
}
