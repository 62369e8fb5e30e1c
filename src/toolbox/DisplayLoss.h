// The end of the run when the X display goes away (the session ends, the
// server stops, a forwarded display drops).
#pragma once

// Puts our handler in place of Xlib's fatal I/O error handler, which exits
// through the atexit handlers: SDL's would then wait on the dead connection
// for ever. Ours says once on standard error that the display was lost,
// removes the temporary files of outputs not yet finished (their targets
// stay as they were), and ends the process at once with status
// kQvDisplayLostStatus, talking to no display on the way. Xlib keeps one such
// handler for all its connections; it is put in again after every connection
// we or SDL open, since SDL may put its own. A broken pipe (a write to the
// lost server) is caught, so that the loss is always told this way.
void QvWatchDisplayLoss();

constexpr int kQvDisplayLostStatus = 1;
