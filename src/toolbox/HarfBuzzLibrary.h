// HarfBuzz's font subsetter, loaded when a PDF first embeds a font
// (LazyLibrary.h): it cuts a font file down to the glyphs a document shows.
#pragma once

#include <hb-subset.h>
#include <hb.h>

#include "toolbox/LazyLibrary.h"

#define QV_HARFBUZZ_FUNCTIONS(X)                                                                               \
  X(hb_blob_create_from_file_or_fail) X(hb_blob_destroy) X(hb_blob_get_data) X(hb_face_create) X(hb_face_destroy) \
  X(hb_face_reference_blob) X(hb_face_reference_table) X(hb_set_add) X(hb_subset_input_create_or_fail)          \
  X(hb_subset_input_destroy) X(hb_subset_input_glyph_set) X(hb_subset_input_set) X(hb_subset_input_set_flags)                         \
  X(hb_subset_input_unicode_set) X(hb_subset_or_fail)

struct QvHarfBuzzFunctions {
  QV_HARFBUZZ_FUNCTIONS(QV_LAZY_POINTER)
};

// The library's functions, or nullptr (with a message on standard error the
// first time) when it cannot be loaded: fonts are then not embedded.
const QvHarfBuzzFunctions* QvHarfBuzz();
