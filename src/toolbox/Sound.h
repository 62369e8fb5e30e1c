// The system beep. There is no sound device to reach here: a beep is
// counted (tests read the count) and, on a display, rings the terminal bell
// of the process's standard error when that is a terminal.
#pragma once

#include "toolbox/MacTypes.h"

void SysBeep(short duration);
// Beeps since the start or the last reset.
int QvBeepCount();
void QvResetBeeps();
