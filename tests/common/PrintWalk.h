// Printing from outside, as a user prints on a test's X display: a label
// sheet of many serial values, the print window and the print dialog walked
// through with xdotool, and what the system says of the program's memory.
// For the tests and the benchmarks that print large counts.
#pragma once

#include <string>

#include "common/UserWalk.h"

namespace qvtest {

// The sheet fixture (2 x 3 labels on A4) with its EAN-13 a serial code from
// 500000000001 on, one value a label, written as long-serial.lbl into
// folder; its path.
std::string WriteLongSerialSheet(const std::string& folder);

// A job of many labels asked for from outside and printed as a user prints
// it: a print script on the session bus (PrintDocuments ['{number:"N"}'])
// opens the print window asking for the labels (its own field takes three
// digits), Return; in the print dialog the test scheduler's queue clicked
// and Return, or, with pdf given, the "Save as PDF" row clicked, Return, and the path
// typed into the save panel, Return (the program's own panel, which takes a
// typed path). The program runs on the session bus the process's
// DBUS_SESSION_BUS_ADDRESS names. False when a window did not come.
bool PrintManyLabels(const User& user, long labels, const std::string& pdf);

// The peak of a process's resident memory so far (VmHWM), in kB; -1 when
// it cannot be read. ResetPeakResident starts it again from the memory the
// process holds now (false when the system does not let it).
long PeakResidentKb(int pid);
bool ResetPeakResident(int pid);

}  // namespace qvtest
