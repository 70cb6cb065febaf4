#pragma once

#include <pango/pango.h>

#include <string>

// The font the PNG and PDF pictures' texts are set in: kPictureFontFamilies as fontconfig finds
// them, through Pango, which takes a character the face lacks (CJK, a check mark) from a face that
// has it, as a browser does for the SVG. Nimbus Sans, the font the setup installs, has glyphs whose
// outlines are cubic curves, which a PDF holds in about a third fewer numbers than the quadratic
// ones of a TrueType font such as DejaVu Sans.
namespace orvane {

struct PictureFont {
  // fontconfig's faces, less those whose files cannot be read (a damaged file fontconfig's cache
  // still lists would otherwise be drawn as boxes).
  PangoFontMap* fontMap = nullptr;
  // kPictureFontFamilies as Pango reads a list of them.
  std::string families;
  // Why the face fontconfig first found was left out, naming it and the face used instead; empty
  // when it was not.
  std::string notice;
};

// The pictures' font, found once and kept until the process ends; none when no face can be
// read, and why, naming the font. Call only once Cairo is loaded (LoadCairo).
const PictureFont* LoadPictureFont(std::string& why);

}  // namespace orvane
