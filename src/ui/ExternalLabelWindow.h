// The label setup screen as a separate window: opened with the focus on the
// field after the sheet-height field, and closed with the preview brought up
// to date.
#pragma once

#include "toolbox/Windows.h"

// Closes an open setup screen and opens it again on the current sheet, as a
// document window without close box, in front and receiving the keys; the
// argument is not used.
void loadExternalWindow(WindowPtr ignored);
// The window takes its events through the event loop: nothing to do here.
void eventExternalWindow();
// Disposes window (the setup screen with its fields and buttons). how 0 also
// releases the page picture Pict2; how 1 brings the preview up to date:
// invalidated whole, or made when missing, while a label size is set; closed
// without one. The settings window then comes to the front, drawn again
// whole.
void closeExternalWindow(WindowPtr window, int how);
