// The system beep. The layer drives no sound device: a beep is only counted,
// so that tests can tell a refused key from an accepted one.
#pragma once

// One beep; the duration is not used.
void SysBeep(short duration);
// Beeps since the start of the process or the last reset.
int QvBeepCount();
void QvResetBeeps();
