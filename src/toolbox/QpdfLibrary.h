// qpdf's library, loaded when a converted PDF first takes a placed file's
// page as a form (LazyLibrary.h). Only its C interface is called.
#pragma once

#include <qpdf/qpdf-c.h>

#include "toolbox/LazyLibrary.h"

#define QV_QPDF_FUNCTIONS(X)                                                                                      \
  X(qpdf_init) X(qpdf_cleanup) X(qpdf_silence_errors) X(qpdf_set_suppress_warnings) X(qpdf_has_error)              \
  X(qpdf_get_error) X(qpdf_get_error_message_detail) X(qpdf_read_memory) X(qpdf_get_num_pages) X(qpdf_get_page_n) \
  X(qpdf_oh_get_key) X(qpdf_oh_replace_key) X(qpdf_oh_get_dict) X(qpdf_oh_is_stream) X(qpdf_oh_is_array)          \
  X(qpdf_oh_is_dictionary) X(qpdf_oh_is_number) X(qpdf_oh_get_numeric_value) X(qpdf_oh_get_array_n_items)        \
  X(qpdf_oh_get_array_item) X(qpdf_oh_new_dictionary) X(qpdf_oh_new_array) X(qpdf_oh_append_item)                 \
  X(qpdf_oh_new_name) X(qpdf_oh_new_real_from_double) X(qpdf_make_indirect_object) X(qpdf_oh_get_object_id)                                \
  X(qpdf_oh_copy_foreign_object) X(qpdf_oh_is_null) X(qpdf_oh_new_null)    \
  X(qpdf_oh_new_stream) X(qpdf_oh_replace_stream_data) X(qpdf_init_write_memory) X(qpdf_set_stream_data_mode)                            \
  X(qpdf_set_decode_level) X(qpdf_set_compress_streams) X(qpdf_set_object_stream_mode) X(qpdf_write)              \
  X(qpdf_get_buffer) X(qpdf_get_buffer_length)

struct QvQpdfFunctions {
  QV_QPDF_FUNCTIONS(QV_LAZY_POINTER)
};

// The library's functions, loading it at the first call; the program ends
// with a message when it cannot be loaded.
const QvQpdfFunctions& QvQpdf();
// Loads the library: false, with a message on standard error, when it
// cannot be loaded.
bool QvQpdfAvailable();
