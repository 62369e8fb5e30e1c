#include "toolbox/Sound.h"

#include <unistd.h>

#include <cstdio>

#include "toolbox/WindowManagerHints.h"
#include "toolbox/Windows.h"

namespace {
int sBeeps = 0;
}

void SysBeep(short) {
  ++sBeeps;
  if (!QvHasDisplay()) return;  // an unattended run makes no sound
  // The desktop's alert; without an X display (Wayland alone), the bell of
  // the terminal the program was started from, if any.
  if (QvRingServerBell()) return;
  if (isatty(STDERR_FILENO)) {
    std::fputc('\a', stderr);
    std::fflush(stderr);
  }
}

int QvBeepCount() { return sBeeps; }

void QvResetBeeps() { sBeeps = 0; }
