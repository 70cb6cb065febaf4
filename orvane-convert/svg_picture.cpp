#include "orvane-convert/svg_picture.h"

#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <new>
#include <numbers>
#include <string_view>
#include <utility>
#include <vector>

#include "support/utf8.h"

namespace orvane {
namespace {

// Nimbus Sans's advance widths of the ASCII characters from the space on, in thousandths of an
// em.
constexpr short kAsciiWidths[] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333,  278, 278, 556, 556, 556,
    556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
    611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667,  611, 722, 667, 944, 667,
    667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278,  556, 556, 222, 222, 500,
    222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500,  500, 334, 260, 334, 584};

double CharacterWidthEm(char32_t character) {
  if (character >= U' ' && character - U' ' < std::size(kAsciiWidths)) {
    return kAsciiWidths[character - U' '] / 1000.0;
  }
  return character > 0xFFFF ? 1.3 : 1.1;
}

// How wide a text is drawn, in ems, as reckoned without the font at hand: ASCII by Nimbus Sans's
// widths (those of the metric-compatible faces after it too), any other character as wider than
// the widest of Nimbus Sans's (1.1 em; 1.3 em beyond the Basic Multilingual Plane, where emoji
// faces draw wider), so that a text shortened to fit does fit whichever face the viewer finds.
double TextWidthEm(std::string_view text) {
  double width = 0;
  for (std::size_t at = 0; at < text.size();) width += CharacterWidthEm(NextUtf8(text, at));
  return width;
}

constexpr std::string_view kEllipsis = "\u2026";

// The text as drawn within `maxWidth` pixels at `size`: whole when it fits, otherwise its
// beginning and its end, as much of each as fits, around an ellipsis.
std::string Shortened(std::string_view text, double maxWidth, double size) {
  if (maxWidth <= 0 || TextWidthEm(text) * size <= maxWidth) return std::string(text);
  std::vector<std::pair<std::size_t, double>> characters;  // where each starts, its width
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    characters.emplace_back(start, CharacterWidthEm(NextUtf8(text, at)) * size);
  }
  double room = maxWidth - TextWidthEm(kEllipsis) * size;
  std::size_t head = 0;                  // characters kept from the beginning
  std::size_t tail = characters.size();  // the first character kept of the end
  double headWidth = 0, tailWidth = 0;
  while (head < tail) {
    const bool fromHead = headWidth <= tailWidth;
    const double width = fromHead ? characters[head].second : characters[tail - 1].second;
    if (width > room) break;
    room -= width;
    if (fromHead) {
      headWidth += width;
      ++head;
    } else {
      tailWidth += width;
      --tail;
    }
  }
  const std::size_t headEnd = head < characters.size() ? characters[head].first : text.size();
  const std::size_t tailStart = tail < characters.size() ? characters[tail].first : text.size();
  return std::string(text.substr(0, headEnd)) + std::string(kEllipsis) +
         std::string(text.substr(tailStart));
}

// The font-family attribute's value: the families in order, those with a space quoted.
std::string FontFamilyList() {
  std::string list;
  for (const std::string_view family : kPictureFontFamilies) {
    if (!list.empty()) list += ", ";
    const bool quoted = family.find(' ') != std::string_view::npos;
    if (quoted) list += '\'';
    list += family;
    if (quoted) list += '\'';
  }
  return list;
}

// Appends a number with kSvgDecimals decimals at most, trailing zeros and a lone "-0" left out.
void AppendNumber(std::string& svg, double value) {
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, kSvgDecimals);
  if (error != std::errc()) {
    svg += '0';
    return;
  }
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  if (text.find('.') != std::string_view::npos) {
    while (text.ends_with('0')) text.remove_suffix(1);
    if (text.ends_with('.')) text.remove_suffix(1);
  }
  if (text == "-0") text = "0";
  svg += text;
}

void AppendInteger(std::string& svg, int value) {
  char buffer[16];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  svg.append(buffer, end);
}

void AppendColour(std::string& svg, const Colour& colour) {
  static constexpr char kDigits[] = "0123456789abcdef";
  svg += '#';
  for (const std::uint8_t channel : {colour.red, colour.green, colour.blue}) {
    svg += kDigits[channel >> 4];
    svg += kDigits[channel & 0xf];
  }
}

// Appends text as XML character data, also fit to stand in an HTML page. Characters XML or HTML
// hold as errors (control characters, noncharacters), which a text not shown by ShownName may
// bring, are shown as U+FFFD; tabs and line feeds are written as references, which the renderers
// show as spaces (a carriage return's reference is an error in HTML: a space).
void AppendEscaped(std::string& svg, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const char32_t character = NextUtf8(text, at);
    switch (character) {
      case '&':
        svg += "&amp;";
        continue;
      case '<':
        svg += "&lt;";
        continue;
      case '>':
        svg += "&gt;";
        continue;
      case '\t':
        svg += "&#9;";
        continue;
      case '\n':
        svg += "&#10;";
        continue;
      case '\r':
        svg += ' ';
        continue;
      default:
        break;
    }
    const bool allowed = character >= 0x20 && !(character >= 0x7F && character < 0xA0) &&
                         !(character >= 0xFDD0 && character <= 0xFDEF) &&
                         (character & 0xFFFE) != 0xFFFE;
    AppendUtf8(svg, allowed ? character : U'\uFFFD');
  }
}

// Whether a text's spaces must be kept as they are: XML's default joins a run of blanks into one
// and drops them at either end (the caption lines its parts up with runs of spaces). Renderers
// read xml:space on the text element itself.
bool KeepsItsSpaces(std::string_view text) {
  return text.find("  ") != std::string_view::npos || text.starts_with(' ') ||
         text.ends_with(' ') || text.find_first_of("\t\n\r") != std::string_view::npos;
}

void AppendPoint(std::string& svg, const PicturePoint& point) {
  AppendNumber(svg, point.x);
  svg += ',';
  AppendNumber(svg, point.y);
}

PicturePoint ArcPoint(const PictureArc& arc, double degrees) {
  const double radians = degrees * std::numbers::pi / 180;
  return {arc.centre.x + arc.radius * std::cos(radians),
          arc.centre.y - arc.radius * std::sin(radians)};
}

void AppendArc(std::string& svg, const PictureArc& arc) {
  if (std::abs(arc.toDeg - arc.fromDeg) >= 360) {
    svg += "<circle cx=\"";
    AppendNumber(svg, arc.centre.x);
    svg += "\" cy=\"";
    AppendNumber(svg, arc.centre.y);
    svg += "\" r=\"";
    AppendNumber(svg, arc.radius);
    svg += "\"/>\n";
    return;
  }
  // Counter-clockwise on the page is SVG's negative sweep.
  svg += "<path d=\"M";
  AppendPoint(svg, ArcPoint(arc, arc.fromDeg));
  svg += 'A';
  AppendNumber(svg, arc.radius);
  svg += ',';
  AppendNumber(svg, arc.radius);
  svg += arc.toDeg - arc.fromDeg > 180 ? " 0 1 0 " : " 0 0 0 ";
  AppendPoint(svg, ArcPoint(arc, arc.toDeg));
  svg += "\"/>\n";
}

// A layer as one group: its lines in one path, each arc an element, each text an element.
std::string LayerSvg(const PictureLayer& layer) {
  std::string svg;
  if (!layer.lines.empty() || !layer.arcs.empty()) {
    svg += "<g fill=\"none\" stroke=\"";
    AppendColour(svg, layer.colour);
    svg += "\" stroke-width=\"";
    AppendNumber(svg, layer.lineWidth);
    svg += "\" stroke-linejoin=\"round\">\n";
    for (const PictureArc& arc : layer.arcs) AppendArc(svg, arc);
    if (!layer.lines.empty()) {
      svg += "<path d=\"";
      for (const std::vector<PicturePoint>& line : layer.lines) {
        for (std::size_t k = 0; k < line.size(); ++k) {
          svg += k == 0 ? 'M' : 'L';
          AppendPoint(svg, line[k]);
        }
      }
      svg += "\"/>\n";
    }
    svg += "</g>\n";
  }
  if (!layer.texts.empty()) {
    svg += "<g fill=\"";
    AppendColour(svg, layer.colour);
    svg += "\" font-size=\"";
    AppendNumber(svg, layer.textSize);
    svg += "\">\n";
    for (const PictureText& text : layer.texts) {
      const std::string shown = Shortened(text.text, text.maxWidth, layer.textSize);
      svg += "<text x=\"";
      AppendNumber(svg, text.at.x);
      svg += "\" y=\"";
      AppendNumber(svg, text.at.y);
      if (text.anchor == TextAnchor::kMiddle) svg += "\" text-anchor=\"middle";
      if (KeepsItsSpaces(text.text)) svg += "\" xml:space=\"preserve";
      svg += "\">";
      // A shortened text keeps the whole in its title, which viewers show on pointing at it.
      if (shown != text.text) {
        svg += "<title>";
        AppendEscaped(svg, text.text);
        svg += "</title>";
      }
      AppendEscaped(svg, shown);
      svg += "</text>\n";
    }
    svg += "</g>\n";
  }
  return svg;
}

// What each lasting layer became: made once, then copied.
const std::string& LastingLayerSvg(const PictureLayer& layer) {
  static std::mutex guard;
  static std::map<const PictureLayer*, std::string> made;
  const std::lock_guard lock(guard);
  auto [place, added] = made.try_emplace(&layer);
  if (added) {
    try {
      place->second = LayerSvg(layer);
    } catch (...) {
      made.erase(place);
      throw;
    }
  }
  return place->second;
}

class SvgWriter final : public PictureWriter {
 public:
  std::optional<std::string> Write(const PictureDescription& picture) const override {
    try {
      std::string svg;
      svg.reserve(16 * 1024);
      svg +=
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
      AppendInteger(svg, picture.width);
      svg += "\" height=\"";
      AppendInteger(svg, picture.height);
      svg += "\" viewBox=\"0 0 ";
      AppendInteger(svg, picture.width);
      svg += ' ';
      AppendInteger(svg, picture.height);
      svg += "\" font-family=\"";
      static const std::string fontFamilies = FontFamilyList();
      svg += fontFamilies;
      svg += "\">\n<rect width=\"100%\" height=\"100%\" fill=\"";
      AppendColour(svg, picture.background);
      svg += "\"/>\n";
      for (const std::shared_ptr<const PictureLayer>& layer : picture.layers) {
        svg += layer->lasting ? LastingLayerSvg(*layer) : LayerSvg(*layer);
      }
      svg += "</svg>\n";
      return svg;
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    }
  }
};

}  // namespace

const PictureWriter& SvgPictureWriter() {
  static const SvgWriter writer;
  return writer;
}

}  // namespace orvane
