#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <png.h>

#include <string>

// Cairo, loaded when the first PNG or PDF picture is asked for rather than linked: Debian's Cairo
// stands on fontconfig, FreeType, pixman, libpng and the X libraries, and loading them all at
// every start would cost each call without such a picture (one table took 37 ms against 25 ms)
// and put X libraries under a converter meant for machines without them. Inside namespace orvane
// these names are the loaded functions; the files that draw include this header and call them as
// the libraries' own. FreeType's few functions that read the font file are found through Cairo,
// which stands on FreeType; libpng's, which write a PNG faster than Cairo's own writer (see
// cairo_picture.cpp), through libpng's library, which Cairo has loaded.
namespace orvane {

// clang-format off
#define ORVANE_CAIRO_FUNCTIONS(X)                                                                  \
  X(cairo_arc_negative) X(cairo_create) X(cairo_destroy) X(cairo_font_face_destroy)                \
  X(cairo_font_face_set_user_data) X(cairo_font_face_status) X(cairo_font_options_create)          \
  X(cairo_font_options_destroy) X(cairo_font_options_set_hint_metrics)                             \
  X(cairo_font_options_set_hint_style) X(cairo_format_stride_for_width)                            \
  X(cairo_ft_font_face_create_for_ft_face) X(cairo_image_surface_create_for_data)                  \
  X(cairo_line_to) X(cairo_move_to) X(cairo_new_sub_path) X(cairo_paint)                           \
  X(cairo_pdf_surface_create_for_stream) X(cairo_set_font_face) X(cairo_set_font_options)          \
  X(cairo_set_font_size) X(cairo_set_line_join) X(cairo_set_line_width) X(cairo_set_source_rgb)    \
  X(cairo_show_text) X(cairo_status) X(cairo_stroke) X(cairo_surface_destroy)                      \
  X(cairo_surface_finish) X(cairo_surface_flush) X(cairo_surface_status) X(cairo_text_extents)     \
  X(cairo_toy_font_face_create) X(FT_Done_Face) X(FT_Init_FreeType) X(FT_New_Face)

#define ORVANE_PNG_FUNCTIONS(X)                                                                    \
  X(png_create_info_struct) X(png_create_write_struct) X(png_destroy_write_struct)                 \
  X(png_get_io_ptr) X(png_longjmp) X(png_set_IHDR) X(png_set_bgr) X(png_set_compression_level)     \
  X(png_set_filler) X(png_set_filter) X(png_set_longjmp_fn) X(png_set_write_fn) X(png_write_end)   \
  X(png_write_info) X(png_write_row)
// clang-format on

#define ORVANE_LIBRARY_DECLARE(name) extern decltype(&::name) name;
ORVANE_CAIRO_FUNCTIONS(ORVANE_LIBRARY_DECLARE)
ORVANE_PNG_FUNCTIONS(ORVANE_LIBRARY_DECLARE)
#undef ORVANE_LIBRARY_DECLARE

// Loads Cairo's and libpng's libraries once and finds every function above. True when all are
// there; otherwise false and why. Safe to call from several threads at once; the functions may be
// called after it returned true.
bool LoadCairo(std::string& why);

}  // namespace orvane
