#include "toolbox/DisplayLoss.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "toolbox/Files.h"
#include "toolbox/X11Library.h"

namespace {

char sDisplayName[128] = {};

void Say(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = write(STDERR_FILENO, text, left);
    if (n <= 0) return;
    text += n;
    left -= size_t(n);
  }
}

int DisplayLost(Display*) {
  Say("quorvel: the display ");
  Say(sDisplayName[0] ? sDisplayName : "(unnamed)");
  Say(" was lost; ending\n");
  QvAbandonAllReplacements();
  _exit(kQvDisplayLostStatus);
}

// A write to the connection of a server that has gone raises SIGPIPE, which
// would end the process without a word before Xlib sees the error (an idle
// program's first act after the loss can be drawing the caret). Caught by a
// handler that does nothing, the write fails with EPIPE instead and Xlib
// calls DisplayLost. A handler, unlike SIG_IGN, is not handed on to the
// programs we start.
void BrokenPipe(int) {}

}  // namespace

void QvWatchDisplayLoss() {
  struct sigaction action {};
  action.sa_handler = BrokenPipe;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &action, nullptr);
  if (!sDisplayName[0]) {
    const char* name = std::getenv("DISPLAY");
    if (name) std::strncpy(sDisplayName, name, sizeof sDisplayName - 1);
  }
  QvX11().XSetIOErrorHandler(DisplayLost);
}
