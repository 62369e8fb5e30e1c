// GdkPixbuf (with GLib), loaded when a picture in a bitmap format is first
// read (LazyLibrary.h).
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "toolbox/LazyLibrary.h"

#define QV_GDK_PIXBUF_FUNCTIONS(X) \
  X(g_ascii_strcasecmp) X(g_error_free) X(g_object_unref) X(g_slist_free) X(g_strfreev) \
  X(gdk_pixbuf_format_get_extensions) X(gdk_pixbuf_format_is_disabled) X(gdk_pixbuf_get_bits_per_sample) \
  X(gdk_pixbuf_get_colorspace) X(gdk_pixbuf_get_file_info) X(gdk_pixbuf_get_formats) \
  X(gdk_pixbuf_get_has_alpha) X(gdk_pixbuf_get_height) X(gdk_pixbuf_get_n_channels) \
  X(gdk_pixbuf_get_rowstride) X(gdk_pixbuf_get_width) X(gdk_pixbuf_new_from_file_at_scale) \
  X(gdk_pixbuf_read_pixels)

struct QvGdkPixbufFunctions {
  QV_GDK_PIXBUF_FUNCTIONS(QV_LAZY_POINTER)
};

// The library's functions, loading it at the first call; the program ends
// with a message when it cannot be loaded.
const QvGdkPixbufFunctions& QvGdkPixbuf();
// Loads the library: false, with a message on standard error, when it
// cannot be loaded.
bool QvGdkPixbufAvailable();
