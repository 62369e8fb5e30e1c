// libpng, loaded when a picture is first written as PNG (LazyLibrary.h).
#pragma once

#include <png.h>

#include "toolbox/LazyLibrary.h"

#define QV_PNG_FUNCTIONS(X) \
  X(png_create_info_struct) X(png_create_write_struct) X(png_destroy_write_struct) X(png_get_io_ptr) \
  X(png_set_IHDR) X(png_set_longjmp_fn) X(png_set_pHYs) X(png_set_write_fn) X(png_write_end) \
  X(png_write_image) X(png_write_info)

struct QvPngFunctions {
  QV_PNG_FUNCTIONS(QV_LAZY_POINTER)
};

// The library's functions, loading it at the first call; the program ends
// with a message when it cannot be loaded.
const QvPngFunctions& QvPng();
