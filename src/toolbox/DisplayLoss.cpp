#include "toolbox/DisplayLoss.h"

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

}  // namespace

void QvWatchDisplayLoss() {
  if (!sDisplayName[0]) {
    const char* name = std::getenv("DISPLAY");
    if (name) std::strncpy(sDisplayName, name, sizeof sDisplayName - 1);
  }
  QvX11().XSetIOErrorHandler(DisplayLost);
}
