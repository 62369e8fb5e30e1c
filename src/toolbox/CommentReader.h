// A drawing port that stands for a device which reads picture comments (the
// page of a print job): every comment sent to that port is handed to its
// reader as well as recorded into an open picture.
#pragma once

#include <cstdint>

#include "toolbox/Drawing.h"

typedef void (*QvCommentReader)(short kind, const uint8_t* data, int size);
// One port at a time has a reader; a null reader or port removes it.
void QvSetCommentReader(GrafPtr port, QvCommentReader reader);
