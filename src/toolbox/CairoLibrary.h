// Cairo, loaded when the first port, surface or font face is made
// (LazyLibrary.h): a run that only writes EPS files never maps it and the
// twenty libraries it brings. Everything calls Cairo through QvCairo(),
// which ends the program with a message when Cairo cannot be loaded.
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include "toolbox/LazyLibrary.h"

#define QV_CAIRO_FUNCTIONS(X) \
  X(cairo_arc) X(cairo_clip) X(cairo_close_path) X(cairo_create) X(cairo_curve_to) X(cairo_destroy) \
  X(cairo_fill) X(cairo_font_face_destroy) X(cairo_font_face_set_user_data) X(cairo_font_face_status) \
  X(cairo_font_options_create) X(cairo_font_options_destroy) X(cairo_font_options_set_antialias) \
  X(cairo_font_options_set_hint_metrics) X(cairo_format_stride_for_width) \
  X(cairo_ft_font_face_create_for_ft_face) X(cairo_ft_font_face_set_synthesize) X(cairo_get_source) \
  X(cairo_get_target) X(cairo_glyph_extents) X(cairo_glyph_path) X(cairo_has_current_point) \
  X(cairo_identity_matrix) X(cairo_image_surface_create) X(cairo_image_surface_create_for_data) \
  X(cairo_image_surface_create_from_png) X(cairo_image_surface_create_from_png_stream) \
  X(cairo_image_surface_get_data) X(cairo_image_surface_get_format) X(cairo_image_surface_get_height) \
  X(cairo_image_surface_get_stride) X(cairo_image_surface_get_width) X(cairo_line_to) \
  X(cairo_matrix_init_identity) X(cairo_matrix_init_scale) X(cairo_move_to) X(cairo_new_path) \
  X(cairo_new_sub_path) X(cairo_paint) X(cairo_pattern_set_filter) X(cairo_pdf_surface_create_for_stream) \
  X(cairo_rectangle) X(cairo_restore) X(cairo_rotate) X(cairo_save) X(cairo_scale) X(cairo_scaled_font_create) \
  X(cairo_scaled_font_destroy) X(cairo_scaled_font_glyph_extents) X(cairo_scaled_font_status) \
  X(cairo_set_font_face) X(cairo_set_font_options) X(cairo_set_font_size) X(cairo_set_line_width) \
  X(cairo_set_scaled_font) X(cairo_set_source_rgb) X(cairo_set_source_rgba) X(cairo_set_source_surface) \
  X(cairo_show_glyphs) X(cairo_show_page) X(cairo_status) X(cairo_stroke) X(cairo_surface_destroy) \
  X(cairo_surface_finish) X(cairo_surface_flush) X(cairo_surface_mark_dirty) \
  X(cairo_surface_mark_dirty_rectangle) X(cairo_surface_status) X(cairo_surface_write_to_png) \
  X(cairo_surface_write_to_png_stream) X(cairo_translate)

struct QvCairoFunctions {
  QV_CAIRO_FUNCTIONS(QV_LAZY_POINTER)
};

// Cairo's functions, loading it at the first call.
const QvCairoFunctions& QvCairo();
