#include "orvane-convert/picture_font.h"

#include <memory>
#include <optional>
#include <string_view>

#include "orvane-convert/cairo_library.h"
#include "orvane-convert/picture_description.h"

namespace orvane {
namespace {

// FreeType's own words for its error codes, from its list of them.
struct FreeTypeError {
  int code;
  const char* text;
};
// clang-format off
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {e, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}}
const FreeTypeError kFreeTypeErrors[] =
#include FT_ERRORS_H
;
// clang-format on

std::string FreeTypeReason(FT_Error error) {
  for (const auto& known : kFreeTypeErrors) {
    if (known.text != nullptr && known.code == error) return known.text;
  }
  return "FreeType error " + std::to_string(error);
}

// Why FreeType cannot read the face in the file; empty when it can.
std::string Unreadable(const std::string& file, int index) {
  FT_Library library = nullptr;
  if (const FT_Error error = FT_Init_FreeType(&library)) return FreeTypeReason(error);
  FT_Face face = nullptr;
  const FT_Error error = FT_New_Face(library, file.c_str(), index, &face);
  if (error == 0) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return error == 0 ? std::string() : FreeTypeReason(error);
}

std::string XmlEscaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '&') {
      escaped += "&amp;";
    } else if (c == '<') {
      escaped += "&lt;";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// The first face fontconfig finds for the families: its file and family.
struct Face {
  std::string file;
  int index = 0;
  std::string family;
};

std::optional<Face> FirstFace(PangoFontMap* fontMap, const std::string& families) {
  const std::unique_ptr<PangoFontDescription, decltype(&::pango_font_description_free)> description(
      pango_font_description_new(), pango_font_description_free);
  pango_font_description_set_family(description.get(), families.c_str());
  pango_font_description_set_absolute_size(description.get(), 13 * PANGO_SCALE);
  PangoContext* context = pango_font_map_create_context(fontMap);
  PangoFont* font = pango_font_map_load_font(fontMap, context, description.get());
  g_object_unref(context);
  if (font == nullptr) return std::nullopt;
  // Pango's fonts on fontconfig's map are fontconfig fonts.
  FcPattern* pattern = pango_fc_font_get_pattern(reinterpret_cast<PangoFcFont*>(font));
  Face face;
  FcChar8* text = nullptr;
  if (FcPatternGetString(pattern, FC_FILE, 0, &text) == FcResultMatch) {
    face.file = reinterpret_cast<const char*>(text);
  }
  FcPatternGetInteger(pattern, FC_INDEX, 0, &face.index);
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &text) == FcResultMatch) {
    face.family = reinterpret_cast<const char*>(text);
  }
  g_object_unref(font);
  return face;
}

// Gives the map fontconfig's configuration again, with these files left out; false when
// fontconfig cannot make it.
bool LeaveOut(PangoFontMap* fontMap, const std::string& rejected) {
  FcConfig* config = FcInitLoadConfig();
  if (config == nullptr) return false;
  const std::string selection =
      "<fontconfig><selectfont><rejectfont>" + rejected + "</rejectfont></selectfont></fontconfig>";
  const bool made = FcConfigParseAndLoadFromMemory(
                        config, reinterpret_cast<const FcChar8*>(selection.c_str()), FcFalse) &&
                    FcConfigBuildFonts(config);
  // The map keeps its own reference.
  if (made) pango_fc_font_map_set_config(reinterpret_cast<PangoFcFontMap*>(fontMap), config);
  FcConfigDestroy(config);
  return made;
}

// Faces whose files cannot be read left out before giving up: fontconfig's best matches for a
// family are seldom more than a few files of one package.
constexpr int kFacesTried = 8;

}  // namespace

const PictureFont* LoadPictureFont(std::string& why) {
  static std::string failure;
  static const PictureFont* const loaded = []() -> const PictureFont* {
    auto font = std::make_unique<PictureFont>();
    for (const std::string_view family : kPictureFontFamilies) {
      if (!font->families.empty()) font->families += ',';
      font->families += family;
    }
    // A map of its own: Pango's default one is made anew on each thread.
    font->fontMap = pango_cairo_font_map_new();
    const std::string wanted(kPictureFontFamilies[0]);
    std::string rejected;
    std::string firstFailure;
    for (int tried = 0; tried < kFacesTried; ++tried) {
      const std::optional<Face> face = FirstFace(font->fontMap, font->families);
      if (!face) break;
      const std::string reason = Unreadable(face->file, face->index);
      if (reason.empty()) {
        if (!firstFailure.empty()) {
          font->notice = firstFailure + "; the pictures' text is set in " + face->family;
        }
        return font.release();
      }
      const std::string failed =
          "the font " + face->family + " cannot be read from " + face->file + " (" + reason + ")";
      if (firstFailure.empty()) firstFailure = failed;
      rejected += "<pattern><patelt name=\"file\"><string>" + XmlEscaped(face->file) +
                  "</string></patelt></pattern>";
      if (!LeaveOut(font->fontMap, rejected)) break;
    }
    failure = firstFailure.empty() ? "fontconfig finds no font for " + wanted
                                   : firstFailure + ", and no other face can be read in its place";
    g_object_unref(font->fontMap);
    return nullptr;
  }();
  why = failure;
  return loaded;
}

}  // namespace orvane
