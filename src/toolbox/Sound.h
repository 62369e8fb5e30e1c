// The system beep: counted (tests read the count) and, on a display, the X
// display's bell, which the desktop sounds as its alert; without an X
// display, the bell of the terminal on standard error, if that is one. An
// unattended run only counts it.
#pragma once

#include "toolbox/MacTypes.h"

void SysBeep(short duration);
// Beeps since the start or the last reset.
int QvBeepCount();
void QvResetBeeps();
