#include "toolbox/Sound.h"

#include <unistd.h>

#include <cstdio>

#include "toolbox/Windows.h"

namespace {
int sBeeps = 0;
}

void SysBeep(short) {
  ++sBeeps;
  if (QvHasDisplay() && isatty(STDERR_FILENO)) {
    std::fputc('\a', stderr);
    std::fflush(stderr);
  }
}

int QvBeepCount() { return sBeeps; }

void QvResetBeeps() { sBeeps = 0; }
