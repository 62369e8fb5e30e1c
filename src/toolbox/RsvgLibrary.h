// librsvg, loaded when an SVG picture is first read (LazyLibrary.h).
#pragma once

#include <librsvg/rsvg.h>

#include "toolbox/LazyLibrary.h"

#define QV_RSVG_FUNCTIONS(X) \
  X(rsvg_handle_get_intrinsic_dimensions) X(rsvg_handle_get_intrinsic_size_in_pixels) \
  X(rsvg_handle_new_from_file) X(rsvg_handle_render_document) X(rsvg_handle_set_dpi)

struct QvRsvgFunctions {
  QV_RSVG_FUNCTIONS(QV_LAZY_POINTER)
};

// The library's functions, loading it at the first call; the program ends
// with a message when it cannot be loaded.
const QvRsvgFunctions& QvRsvg();
// Loads the library: false, with a message on standard error, when it
// cannot be loaded.
bool QvRsvgAvailable();
