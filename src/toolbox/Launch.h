// Launch arguments and unattended runs.
//
// The arguments become high-level events, in their order, after an
// open-application event: each FILE an open-documents event, `--script S` a
// do-script event, `--print FILE` a print-documents event, `--quit` a quit
// event, which must be the last argument (nothing after it would be read).
// After `--` every argument is a file.
//
// A run is unattended when there is no display and the process was started
// with arguments: nobody can answer a window, so messages go to standard
// error and are counted as failures, and the exit status reports them.
#pragma once

#include <string>
#include <vector>

#include "toolbox/HighLevelEvents.h"

// Launch options that are no events.
struct QvLaunchOptions {
  // --reset-defaults: start from the catalogue's defaults, as holding the
  // Option key at start-up does (the defaults file is deleted first).
  bool resetDefaults = false;
  // --help: print the usage on standard output and quit.
  bool help = false;
};

// Parses argv[1..argc-1]. On success fills events (open-application first)
// and options and answers true; on a bad argument answers false with a
// message in error and leaves events empty. Arguments are UTF-8, the
// locale's encoding; file names and scripts enter the events as Mac Roman
// (an argument with a character Mac Roman has not is a bad argument).
bool QvParseLaunchArguments(int argc, const char* const* argv, std::vector<AppleEvent>* events,
                            std::string* error, QvLaunchOptions* options = nullptr);
// The usage lines (standard output for --help, standard error after a bad
// argument).
const char* QvLaunchUsage();

// Records whether the process was started with arguments (main does this
// after parsing them).
void QvSetLaunchedWithArguments(bool launched);
bool QvLaunchedWithArguments();
// True when there is no display and the process was started with arguments.
bool QvIsUnattended();

// A message was raised that nobody could answer, or a step failed.
void QvRecordFailure();
int QvFailureCount();
void QvResetFailures();
