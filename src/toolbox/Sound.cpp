#include "toolbox/Sound.h"

namespace {
int gBeeps = 0;
}  // namespace

void SysBeep(short) { ++gBeeps; }

int QvBeepCount() { return gBeeps; }

void QvResetBeeps() { gBeeps = 0; }
