#include "orvane-convert/picture_font.h"

#include "orvane-convert/cairo_library.h"

namespace orvane {
namespace {

// FreeType's library, made once; none when it cannot be made. Never ended: the faces made with it
// stay in use until the process ends.
FT_Library FreeTypeLibrary() {
  static const FT_Library library = [] {
    FT_Library made = nullptr;
    return FT_Init_FreeType(&made) == 0 ? made : nullptr;
  }();
  return library;
}

// Ties a FreeType face to the Cairo face made of it, which uses it until it is destroyed.
const cairo_user_data_key_t kFreeTypeFaceKey{};

void DoneFace(void* face) {
  FT_Done_Face(static_cast<FT_Face>(face));
}

}  // namespace

cairo_font_face_t* FontFaceFromFile(const char* path) {
  FT_Library library = FreeTypeLibrary();
  FT_Face face = nullptr;
  if (library == nullptr || FT_New_Face(library, path, 0, &face) != 0) return nullptr;
  cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  if (cairo_font_face_status(fontFace) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(fontFace, &kFreeTypeFaceKey, face, DoneFace) !=
          CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(fontFace);
    FT_Done_Face(face);
    return nullptr;
  }
  return fontFace;
}

cairo_font_face_t* PictureFontFace() {
  static cairo_font_face_t* const face = [] {
    if (cairo_font_face_t* fromFile = FontFaceFromFile(kPictureFontFile)) return fromFile;
    return cairo_toy_font_face_create(kPictureFontFamily, CAIRO_FONT_SLANT_NORMAL,
                                      CAIRO_FONT_WEIGHT_NORMAL);
  }();
  return face;
}

}  // namespace orvane
