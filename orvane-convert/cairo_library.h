#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <string>

// Cairo, loaded when the first picture is asked for rather than linked: Debian's Cairo stands on
// fontconfig, FreeType, pixman and the X libraries, and loading them all at every start would
// cost each call without --plot (one table took 37 ms against 25 ms) and put X libraries under a
// converter meant for machines without them. Inside namespace orvane these names are the loaded
// functions; the file that draws includes this header and calls them as Cairo's own. FreeType's
// few functions that read the font file are found through Cairo, which stands on FreeType.
namespace orvane {

#define ORVANE_CAIRO_FUNCTIONS(X)                                                                  \
  X(cairo_arc)                                                                                     \
  X(cairo_create) X(cairo_destroy) X(cairo_font_face_destroy) X(cairo_font_face_set_user_data)     \
      X(cairo_font_face_status) X(cairo_font_options_create) X(cairo_font_options_destroy) X(      \
          cairo_font_options_set_hint_metrics) X(cairo_font_options_set_hint_style)                \
          X(cairo_ft_font_face_create_for_ft_face) X(cairo_get_scaled_font) X(cairo_glyph_extents) \
              X(cairo_glyph_free) X(cairo_image_surface_create) X(cairo_line_to) X(cairo_move_to)  \
                  X(cairo_new_sub_path) X(cairo_paint) X(cairo_pdf_surface_create_for_stream)      \
                      X(cairo_scaled_font_text_to_glyphs) X(cairo_set_font_face)                   \
                          X(cairo_set_font_options) X(cairo_set_font_size) X(cairo_set_line_join)  \
                              X(cairo_set_line_width) X(cairo_set_source_rgb) X(cairo_show_glyphs) \
                                  X(cairo_status) X(cairo_stroke) X(cairo_surface_destroy)         \
                                      X(cairo_surface_finish) X(cairo_surface_status)              \
                                          X(cairo_surface_write_to_png_stream)                     \
                                              X(cairo_svg_surface_create_for_stream)               \
                                                  X(cairo_svg_surface_set_document_unit)           \
                                                      X(cairo_toy_font_face_create)                \
                                                          X(FT_Done_Face) X(FT_Init_FreeType)      \
                                                              X(FT_New_Face)

#define ORVANE_CAIRO_DECLARE(name) extern decltype(&::name) name;
ORVANE_CAIRO_FUNCTIONS(ORVANE_CAIRO_DECLARE)
#undef ORVANE_CAIRO_DECLARE

// Loads Cairo's library once and finds every function above. True when all are there; otherwise
// false and why. Safe to call from several threads at once; the functions may be called after
// it returned true.
bool LoadCairo(std::string& why);

}  // namespace orvane
