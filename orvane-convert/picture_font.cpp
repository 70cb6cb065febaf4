#include "orvane-convert/picture_font.h"

#include <dlfcn.h>

#include "orvane-convert/cairo_library.h"

namespace orvane {
namespace {

// Cairo stands on FreeType, so that loading it here only finds the library already in place.
constexpr char kFreeTypeLibrary[] = "libfreetype.so.6";

struct FreeType {
  decltype(&::FT_Init_FreeType) initFreeType = nullptr;
  decltype(&::FT_New_Face) newFace = nullptr;
  decltype(&::FT_Done_Face) doneFace = nullptr;
  FT_Library library = nullptr;
};

// FreeType's library, made once; none when it cannot be loaded. Never closed: the faces made with
// it stay in use until the process ends.
const FreeType* LoadedFreeType() {
  static const FreeType* const loaded = []() -> const FreeType* {
    void* handle = dlopen(kFreeTypeLibrary, RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    static FreeType freeType;
    freeType.initFreeType =
        reinterpret_cast<decltype(&::FT_Init_FreeType)>(dlsym(handle, "FT_Init_FreeType"));
    freeType.newFace = reinterpret_cast<decltype(&::FT_New_Face)>(dlsym(handle, "FT_New_Face"));
    freeType.doneFace = reinterpret_cast<decltype(&::FT_Done_Face)>(dlsym(handle, "FT_Done_Face"));
    if (freeType.initFreeType == nullptr || freeType.newFace == nullptr ||
        freeType.doneFace == nullptr || freeType.initFreeType(&freeType.library) != 0) {
      return nullptr;
    }
    return &freeType;
  }();
  return loaded;
}

// Ties a FreeType face to the Cairo face made of it, which uses it until it is destroyed.
const cairo_user_data_key_t kFreeTypeFaceKey{};

void DoneFace(void* face) {
  LoadedFreeType()->doneFace(static_cast<FT_Face>(face));
}

}  // namespace

cairo_font_face_t* FontFaceFromFile(const char* path) {
  const FreeType* freeType = LoadedFreeType();
  FT_Face face = nullptr;
  if (freeType == nullptr || freeType->newFace(freeType->library, path, 0, &face) != 0) {
    return nullptr;
  }
  cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  if (cairo_font_face_status(fontFace) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(fontFace, &kFreeTypeFaceKey, face, DoneFace) !=
          CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(fontFace);
    freeType->doneFace(face);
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
