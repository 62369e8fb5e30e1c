// civetweb, loaded when the HTTP service starts (LazyLibrary.h).
#pragma once

#include <civetweb.h>

#include "toolbox/LazyLibrary.h"

#define QV_CIVETWEB_FUNCTIONS(X) \
  X(mg_get_request_info) X(mg_get_server_ports) X(mg_printf) X(mg_start) X(mg_stop) X(mg_write)

struct QvCivetwebFunctions {
  QV_CIVETWEB_FUNCTIONS(QV_LAZY_POINTER)
};

// The library's functions, loading it at the first call; the program ends
// with a message when it cannot be loaded.
const QvCivetwebFunctions& QvCivetweb();
// Loads the library: false, with a message on standard error, when it
// cannot be loaded.
bool QvCivetwebAvailable();
