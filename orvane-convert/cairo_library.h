#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-font.h>
#include <pango/pangofc-fontmap.h>
#include <png.h>

#include <string>

// Cairo, and Pango which sets the pictures' text on it, loaded when the first PNG or PDF picture
// is asked for rather than linked: Debian's Cairo stands on fontconfig, FreeType, pixman, libpng
// and the X libraries, Pango on GLib and HarfBuzz too, and loading them all at every start would
// cost each call without such a picture (one table took 37 ms against 25 ms) and put X libraries
// under a converter meant for machines without them. Inside namespace orvane these names are the
// loaded functions; the files that draw include this header and call them as the libraries' own.
// FreeType's few functions that check a font file are found through Cairo, which stands on
// FreeType; fontconfig's and GObject's through Pango's Cairo library, which stands on them;
// libpng's, which write a PNG faster than Cairo's own writer (see cairo_picture.cpp), through
// libpng's library, which Cairo has loaded. GObject's type macros call GObject: the files that
// draw cast Pango's types with reinterpret_cast instead.
namespace orvane {

// clang-format off
#define ORVANE_CAIRO_FUNCTIONS(X)                                                                  \
  X(cairo_arc_negative) X(cairo_create) X(cairo_destroy) X(cairo_font_options_create)              \
  X(cairo_font_options_destroy) X(cairo_font_options_set_hint_metrics)                             \
  X(cairo_font_options_set_hint_style) X(cairo_format_stride_for_width)                            \
  X(cairo_image_surface_create_for_data) X(cairo_line_to) X(cairo_move_to) X(cairo_new_sub_path)   \
  X(cairo_paint) X(cairo_pdf_surface_create_for_stream) X(cairo_set_line_join)                     \
  X(cairo_set_line_width) X(cairo_set_source_rgb) X(cairo_status) X(cairo_stroke)                  \
  X(cairo_surface_destroy) X(cairo_surface_finish) X(cairo_surface_flush) X(cairo_surface_status)  \
  X(FT_Done_Face) X(FT_Done_FreeType) X(FT_Init_FreeType) X(FT_New_Face)

#define ORVANE_PANGO_FUNCTIONS(X)                                                                  \
  X(FcConfigBuildFonts) X(FcConfigDestroy) X(FcConfigParseAndLoadFromMemory) X(FcInitLoadConfig)   \
  X(FcPatternGetInteger) X(FcPatternGetString) X(g_object_unref)                                   \
  X(pango_cairo_context_set_font_options) X(pango_cairo_font_map_new) X(pango_cairo_show_layout)   \
  X(pango_cairo_update_context) X(pango_context_set_round_glyph_positions)                         \
  X(pango_fc_font_get_pattern) X(pango_fc_font_map_set_config) X(pango_font_description_free)      \
  X(pango_font_description_new) X(pango_font_description_set_absolute_size)                        \
  X(pango_font_description_set_family) X(pango_font_map_create_context)                            \
  X(pango_font_map_load_font) X(pango_layout_get_baseline) X(pango_layout_get_size)                \
  X(pango_layout_new) X(pango_layout_set_ellipsize) X(pango_layout_set_font_description)           \
  X(pango_layout_set_single_paragraph_mode) X(pango_layout_set_text) X(pango_layout_set_width)

#define ORVANE_PNG_FUNCTIONS(X)                                                                    \
  X(png_create_info_struct) X(png_create_write_struct) X(png_destroy_write_struct)                 \
  X(png_get_io_ptr) X(png_longjmp) X(png_set_IHDR) X(png_set_bgr) X(png_set_compression_level)     \
  X(png_set_filler) X(png_set_filter) X(png_set_longjmp_fn) X(png_set_write_fn) X(png_write_end)   \
  X(png_write_info) X(png_write_row)
// clang-format on

#define ORVANE_LIBRARY_DECLARE(name) extern decltype(&::name) name;
ORVANE_CAIRO_FUNCTIONS(ORVANE_LIBRARY_DECLARE)
ORVANE_PANGO_FUNCTIONS(ORVANE_LIBRARY_DECLARE)
ORVANE_PNG_FUNCTIONS(ORVANE_LIBRARY_DECLARE)
#undef ORVANE_LIBRARY_DECLARE

// Loads Cairo's, Pango's and libpng's libraries once and finds every function above. True when all
// are there; otherwise false and why. Safe to call from several threads at once; the functions may
// be called after it returned true.
bool LoadCairo(std::string& why);

}  // namespace orvane
