#include "orvane-convert/cairo_picture.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <numbers>
#include <tuple>
#include <vector>

#include "orvane-convert/cairo_library.h"
#include "orvane-convert/picture_font.h"

namespace orvane {
namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&::cairo_surface_destroy)>;
using Context = std::unique_ptr<cairo_t, decltype(&::cairo_destroy)>;

void SetColour(cairo_t* cr, const Colour& colour) {
  cairo_set_source_rgb(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0);
}

// What sets the texts of one drawing with Pango.
class TextSetter {
 public:
  TextSetter(cairo_t* cr, const PictureFont& font)
      : context_(pango_font_map_create_context(font.fontMap)),
        layout_(nullptr),
        description_(pango_font_description_new()) {
    pango_cairo_update_context(cr, context_);
    // Unhinted, at the positions the font's metrics give, text takes the same room in every
    // format: PNG and PDF show one layout, which the SVG's renderers place alike.
    cairo_font_options_t* fontOptions = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fontOptions, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(fontOptions, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context_, fontOptions);
    cairo_font_options_destroy(fontOptions);
    pango_context_set_round_glyph_positions(context_, FALSE);
    layout_ = pango_layout_new(context_);
    // A line end in a name is shown, not taken as a new line.
    pango_layout_set_single_paragraph_mode(layout_, TRUE);
    pango_font_description_set_family(description_, font.families.c_str());
  }
  ~TextSetter() {
    pango_font_description_free(description_);
    g_object_unref(layout_);
    g_object_unref(context_);
  }
  TextSetter(const TextSetter&) = delete;
  TextSetter& operator=(const TextSetter&) = delete;

  void SetSize(double size) {
    pango_font_description_set_absolute_size(description_, size * PANGO_SCALE);
    pango_layout_set_font_description(layout_, description_);
  }

  void Show(cairo_t* cr, const PictureText& text) {
    pango_layout_set_text(layout_, text.text.c_str(), static_cast<int>(text.text.size()));
    const bool limited = text.maxWidth > 0;
    pango_layout_set_width(layout_, limited ? static_cast<int>(text.maxWidth * PANGO_SCALE) : -1);
    pango_layout_set_ellipsize(layout_, limited ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_NONE);
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout_, &width, &height);
    double x = text.at.x;
    if (text.anchor == TextAnchor::kMiddle) x -= width / 2.0 / PANGO_SCALE;
    // Pango places a layout by its top left corner; the description, by the baseline.
    cairo_move_to(
        cr, x, text.at.y - static_cast<double>(pango_layout_get_baseline(layout_)) / PANGO_SCALE);
    pango_cairo_show_layout(cr, layout_);
  }

 private:
  PangoContext* context_;
  PangoLayout* layout_;
  PangoFontDescription* description_;
};

void DrawLayer(cairo_t* cr, TextSetter& texts, const PictureLayer& layer) {
  SetColour(cr, layer.colour);
  if (!layer.lines.empty() || !layer.arcs.empty()) {
    cairo_set_line_width(cr, layer.lineWidth);
    for (const PictureArc& arc : layer.arcs) {
      cairo_new_sub_path(cr);
      // Cairo's angles grow clockwise on the page.
      constexpr double kRadiansPerDegree = std::numbers::pi / 180;
      cairo_arc_negative(cr, arc.centre.x, arc.centre.y, arc.radius,
                         -arc.fromDeg * kRadiansPerDegree, -arc.toDeg * kRadiansPerDegree);
    }
    for (const std::vector<PicturePoint>& line : layer.lines) {
      if (line.empty()) continue;
      cairo_move_to(cr, line.front().x, line.front().y);
      for (std::size_t k = 1; k < line.size(); ++k) cairo_line_to(cr, line[k].x, line[k].y);
    }
    cairo_stroke(cr);
  }
  if (!layer.texts.empty()) {
    texts.SetSize(layer.textSize);
    for (const PictureText& text : layer.texts) texts.Show(cr, text);
  }
}

// Draws the layers from `first` on, over the background when first is 0; false when Cairo could
// not draw them (out of memory).
bool Draw(cairo_t* cr, const PictureFont& font, const PictureDescription& picture,
          std::size_t first) {
  TextSetter texts(cr, font);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  if (first == 0) {
    SetColour(cr, picture.background);
    cairo_paint(cr);
  }
  for (std::size_t k = first; k < picture.layers.size(); ++k) {
    DrawLayer(cr, texts, *picture.layers[k]);
  }
  return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

cairo_status_t Append(void* bytes, const unsigned char* data, unsigned int length) {
  try {
    static_cast<std::string*>(bytes)->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_NO_MEMORY;
  }
  return CAIRO_STATUS_SUCCESS;
}

// Where libpng writes: the bytes, and whether all of them could be kept.
struct PngOutput {
  std::string* bytes;
  bool complete = true;
};

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
  auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
  if (!output->complete) return;
  try {
    output->bytes->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    output->complete = false;
  }
}

void FlushNothing(png_structp) {}

// libpng's errors (only its own memory running short, here) return to EncodePng's setjmp; its
// warnings are of no use to the reader.
void PngError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void PngWarning(png_structp, png_const_charp) {}

// The pixels of an RGB24 image surface as a PNG, appended to bytes; false when memory ran short.
// Nothing here has a destructor: libpng's errors leave it by longjmp.
bool EncodePng(const unsigned char* pixels, int width, int height, int stride, std::string& bytes) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  PngOutput output{&bytes};
  png_set_write_fn(png, &output, AppendPng, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kPngCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  // Each pixel is a 32-bit word 0x00RRGGBB: in memory B, G, R, unused on a little-endian
  // machine, unused, R, G, B on a big-endian one.
  if constexpr (std::endian::native == std::endian::little) {
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
  } else {
    png_set_filler(png, 0, PNG_FILLER_BEFORE);
  }
  for (int y = 0; y < height; ++y)
    png_write_row(png, pixels + static_cast<std::ptrdiff_t>(y) * stride);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return output.complete;
}

using Pixels = std::vector<unsigned char>;

// The pixels of an RGB24 surface of the picture's size, drawn through `draw`; false when Cairo
// could not draw them.
template <typename DrawPixels>
bool DrawInto(Pixels& pixels, const PictureDescription& picture, DrawPixels draw) {
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, picture.width);
  const Surface surface(cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_RGB24,
                                                            picture.width, picture.height, stride),
                        cairo_surface_destroy);
  {
    const Context cr(cairo_create(surface.get()), cairo_destroy);
    if (!draw(cr.get())) return false;
  }
  cairo_surface_flush(surface.get());
  return cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
}

// Pixel buffers of finished PNG pictures, handed to the next: a new buffer of 2.8 MB costs the
// system a page fault and a cleared page for each 4 KB of it, as much as compressing it.
class PixelBuffers {
 public:
  Pixels Take(std::size_t size) {
    Pixels pixels;
    {
      const std::lock_guard lock(guard_);
      if (!free_.empty()) {
        pixels = std::move(free_.back());
        free_.pop_back();
      }
    }
    pixels.resize(size);
    return pixels;
  }
  void Give(Pixels pixels) {
    const std::lock_guard lock(guard_);
    free_.push_back(std::move(pixels));
  }

 private:
  std::mutex guard_;
  std::vector<Pixels> free_;
};

class CairoWriter final : public PictureWriter {
 public:
  explicit CairoWriter(CairoFormat format) : format_(format) {}

  std::optional<std::string> Write(const PictureDescription& picture) const override {
    std::string why;
    if (!LoadCairo(why)) return std::nullopt;
    const PictureFont* font = LoadPictureFont(why);
    if (font == nullptr) return std::nullopt;
    try {
      return format_ == CairoFormat::kPng ? WritePng(*font, picture) : WritePdf(*font, picture);
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    }
  }

 private:
  // One picture at a time: Cairo's shared font and surface caches are guarded by its own
  // atomics, which ThreadSanitizer cannot see in an uninstrumented library, so concurrent drawing
  // is reported as a race; the lock makes the order plain to it.
  static std::mutex& Drawing() {
    static std::mutex drawing;
    return drawing;
  }

  static std::optional<std::string> WritePdf(const PictureFont& font,
                                             const PictureDescription& picture) {
    const std::lock_guard lock(Drawing());
    std::string bytes;
    const Surface surface(
        cairo_pdf_surface_create_for_stream(Append, &bytes, picture.width, picture.height),
        cairo_surface_destroy);
    {
      const Context cr(cairo_create(surface.get()), cairo_destroy);
      if (!Draw(cr.get(), font, picture, 0)) return std::nullopt;
    }
    // A PDF surface writes its end when finished.
    cairo_surface_finish(surface.get());
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
    return bytes;
  }

  // The lasting layers a picture begins with (the grids) are drawn once, and their pixels copied
  // into each picture that begins with them: drawing them was most of Cairo's share of a PNG.
  static std::optional<std::string> WritePng(const PictureFont& font,
                                             const PictureDescription& picture) {
    static PixelBuffers buffers;
    std::size_t lasting = 0;
    while (lasting < picture.layers.size() && picture.layers[lasting]->lasting) ++lasting;
    const std::size_t size =
        static_cast<std::size_t>(cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, picture.width)) *
        static_cast<std::size_t>(picture.height);
    Pixels pixels = buffers.Take(size);
    {
      const std::lock_guard lock(Drawing());
      if (lasting > 0) {
        const Pixels* background = Background(font, picture, lasting, size);
        if (background == nullptr) return std::nullopt;
        std::copy(background->begin(), background->end(), pixels.begin());
      }
      if (!DrawInto(pixels, picture,
                    [&](cairo_t* cr) { return Draw(cr, font, picture, lasting); })) {
        return std::nullopt;
      }
    }
    // Compressing the pixels touches them alone, none of Cairo's shared caches: other pictures are
    // drawn meanwhile.
    std::string bytes;
    const bool encoded =
        EncodePng(pixels.data(), picture.width, picture.height,
                  cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, picture.width), bytes);
    buffers.Give(std::move(pixels));
    if (!encoded) return std::nullopt;
    return bytes;
  }

  // The background and the first `lasting` layers, drawn once for each such beginning and kept;
  // none when Cairo could not draw them. Called under Drawing().
  static const Pixels* Background(const PictureFont& font, const PictureDescription& picture,
                                  std::size_t lasting, std::size_t size) {
    using Key = std::tuple<int, int, std::uint32_t, std::vector<const PictureLayer*>>;
    static std::map<Key, Pixels> drawn;
    const Colour& colour = picture.background;
    Key key{picture.width,
            picture.height,
            static_cast<std::uint32_t>(colour.red << 16 | colour.green << 8 | colour.blue),
            {}};
    for (std::size_t k = 0; k < lasting; ++k) std::get<3>(key).push_back(picture.layers[k].get());
    if (const auto found = drawn.find(key); found != drawn.end()) return &found->second;
    PictureDescription beginning = picture;
    beginning.layers.resize(lasting);
    Pixels pixels(size);
    if (!DrawInto(pixels, picture, [&](cairo_t* cr) { return Draw(cr, font, beginning, 0); })) {
      return nullptr;
    }
    return &drawn.emplace(std::move(key), std::move(pixels)).first->second;
  }

  const CairoFormat format_;
};

}  // namespace

const PictureWriter& CairoPictureWriter(CairoFormat format) {
  static const CairoWriter png(CairoFormat::kPng);
  static const CairoWriter pdf(CairoFormat::kPdf);
  return format == CairoFormat::kPng ? png : pdf;
}

bool CairoCanDraw(std::string& why) {
  std::string reason;
  if (!LoadCairo(reason)) {
    why = "needs the Cairo and Pango libraries (--plot=svg does not): " + reason;
    return false;
  }
  if (LoadPictureFont(reason) == nullptr) {
    why = "cannot set the pictures' text: " + reason;
    return false;
  }
  return true;
}

std::string CairoFontNotice() {
  std::string why;
  const PictureFont* font = LoadCairo(why) ? LoadPictureFont(why) : nullptr;
  return font != nullptr ? font->notice : std::string();
}

}  // namespace orvane
