// libcups, loaded when a printer queue is first asked for or a job is sent
// (LazyLibrary.h).
#pragma once

#include <cups/cups.h>

#include "toolbox/LazyLibrary.h"

#define QV_CUPS_FUNCTIONS(X) \
  X(cupsAddOption) X(cupsCancelJob2) X(cupsCopyDestInfo) X(cupsCreateJob) X(cupsDoRequest) X(cupsEncryption) \
  X(cupsFindDestSupported) X(cupsFinishDocument) X(cupsFreeDestInfo) X(cupsFreeDests) X(cupsFreeJobs) \
  X(cupsFreeOptions) X(cupsGetDestMediaByIndex) X(cupsGetDestMediaByName) X(cupsGetDestMediaCount) \
  X(cupsGetDestMediaDefault) X(cupsGetDests2) X(cupsGetJobs2) X(cupsGetNamedDest) X(cupsGetOption) \
  X(cupsLastErrorString) X(cupsLocalizeDestMedia) X(cupsServer) X(cupsStartDocument) X(cupsWriteRequestData) \
  X(httpAssembleURIf) X(httpClose) X(httpConnect2) X(ippAddString) X(ippPort) \
  X(ippDelete) X(ippFindAttribute) X(ippGetCount) X(ippGetResolution) X(ippGetString) X(ippNewRequest)

struct QvCupsFunctions {
  QV_CUPS_FUNCTIONS(QV_LAZY_POINTER)
};

// The library's functions, loading it at the first call; the program ends
// with a message when it cannot be loaded.
const QvCupsFunctions& QvCups();
// Loads the library: false, with a message on standard error, when it
// cannot be loaded.
bool QvCupsAvailable();
