// The spine of the running application: start-up in a fixed order, the event
// loop that routes each event by kind and window, the idle work, and the
// orderly shut-down that always writes the defaults file.
#pragma once

#include "toolbox/Events.h"
#include "toolbox/Launch.h"

// The whole run: launch arguments, start-up, the loop with the launch events
// queued after start-up, shut-down. The process exit status: 2 for bad
// arguments; 1 when an unattended run raised a message or an event failed;
// else 0.
int QvApplicationMain(int argc, const char* const* argv);

// Puts the functions of the upper floors into the lower ones that drive
// them: the start-up steps, the output writers and the settings comment.
// Start-up does it first; anything that drives the lower floors without
// start-up (tests, benchmarks) calls it itself.
void QvConnectFloors();

// Start-up up to the event loop. options.resetDefaults (or the Option key
// held) deletes the defaults file before it would be read.
void QvStartUp(const QvLaunchOptions& options);
// Runs the loop until gRunning is not 0 and returns gRunning. An unattended
// run also ends when no launch event is left, as nobody can give the next
// command.
int MainEvent();
// One pass of the loop; false when the wait brought no event.
bool QvEventLoopPass();
// After the loop: the defaults file under the name "Default", then the
// windows and label items are released.
void QvShutDown();
// Before the label is closed or replaced (quit, new, open, clear, the
// canvas's close boxes): a label of non-zero size that was edited since it
// was made new, opened or saved asks whether to save it; Save (the default,
// Return) saves it, Don't Save (Ctrl-D or Alt-D) leaves the file as it is.
// true when the label may go: nothing to ask, Don't Save, or saved; false
// after Cancel (Escape, Ctrl-.) or when Save did not save it (the panel was
// cancelled, the file could not be written), and the label stays.
bool saveChanges();

// A key with the Command key (Ctrl), in the event loop and the prompt's:
// Ctrl-A selects the whole text of the field that has the focus; others go
// to doCmdKey and, when it passes them on, to the canvas's own command keys
// while the canvas receives the keys.
void QvCommandKey(unsigned char key);

// The idle work after every pass.
void doIdle();
// An empty start-up step: 0.
int checkIncomingFiles();
// Gives back the cursor it is given and changes nothing: the busy cursor is
// shown by the dispatcher (QUOrvel) and taken away by the event loop.
void* changeCursor(void* cursor);

// High-level events whose handler returned an error since start-up.
int QvFailedEvents();
