// orvane-convert --plot, run in-process: patterns known in closed form drawn and read back (the
// trace where the log-periodic scale puts it, the caption's figures those of the formula), the
// three formats holding the same drawing, and where the pictures go or why none is written.

#include "orvane-convert/pattern_picture.h"

#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "orvane-convert/batch_convert.h"
#include "tests/harness/device_node.h"
#include "tests/harness/ff_table.h"
#include "tests/harness/file_bytes.h"
#include "tests/harness/nec_output.h"
#include "tests/harness/temp_dir.h"
#include "tests/orvane-convert/in_process_convert.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using testing::Conversion;
using testing::Convert;
using testing::FolderEntries;
using testing::ReadFile;

constexpr double kPi = std::numbers::pi;

double Radians(double degrees) {
  return degrees * kPi / 180.0;
}

// Runs a shell command of the test's own (a renderer); its exit status.
int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// A PNG file's pixels, read with Cairo.
class Pixels {
 public:
  explicit Pixels(const fs::path& png)
      : surface_(cairo_image_surface_create_from_png(png.c_str())) {}
  ~Pixels() { cairo_surface_destroy(surface_); }
  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;

  bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }

  struct Rgb {
    int red, green, blue;
  };
  // Composed over white, as a viewer shows it.
  Rgb At(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    std::uint32_t pixel;
    std::memcpy(&pixel, row + 4 * x, sizeof pixel);
    const int alpha = cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_ARGB32
                          ? static_cast<int>(pixel >> 24)
                          : 255;
    const auto channel = [&](int shift) {
      return static_cast<int>((pixel >> shift) & 0xff) + (255 - alpha);  // premultiplied
    };
    return {channel(16), channel(8), channel(0)};
  }

 private:
  cairo_surface_t* surface_;
};

// The trace's red, against the grid's greys and the text's black.
bool IsTrace(const Pixels::Rgb& c) {
  return c.red > 140 && c.green < 100 && c.blue < 100;
}

// Within this many pixels of a plot's centre the traces of nulls meet.
constexpr double kNullsMeet = 4;

// Where the ray from the plot's centre at `angle` degrees (counter-clockwise from the right)
// meets the trace beyond kNullsMeet: the middle of each run of trace pixels along it, in pixels
// from the centre.
std::vector<double> TraceCrossings(const Pixels& pixels, const PolarPlotPlace& place,
                                   double angle) {
  std::vector<double> crossings;
  double runStart = -1;
  double last = -1;
  for (double r = kNullsMeet; r <= place.radius + 8; r += 0.25) {
    const int x = static_cast<int>(std::lround(place.centreX + r * std::cos(Radians(angle))));
    const int y = static_cast<int>(std::lround(place.centreY - r * std::sin(Radians(angle))));
    if (IsTrace(pixels.At(x, y))) {
      if (runStart < 0 || r - last > 1.5) {
        if (runStart >= 0) crossings.push_back((runStart + last) / 2);
        runStart = r;
      }
      last = r;
    }
  }
  if (runStart >= 0) crossings.push_back((runStart + last) / 2);
  return crossings;
}

// The trace of a null (-999.99) runs into the centre, which every ray leaves from.
bool NullsMeetAtTheCentre(const Pixels& pixels, const PolarPlotPlace& place) {
  return IsTrace(pixels.At(static_cast<int>(std::lround(place.centreX)),
                           static_cast<int>(std::lround(place.centreY))));
}

// The radius of the ARRL log-periodic scale: 0.89 to the power of every 2 dB below the peak.
double ArrlRadius(double outerRadius, double dbBelowPeak) {
  return outerRadius * std::pow(0.89, dbBelowPeak / 2.0);
}

// A separable pattern: power = peak * azimuthFactor * elevationFactor, each factor 1 at the peak.
struct ClosedFormPattern {
  double peakDbi;
  std::function<double(double azimuthDeg)> azimuthFactor;
  std::function<double(double elevationDeg)> elevationFactor;  // 0 below a ground

  double GainDbi(double elevationDeg, double azimuthDeg) const {
    const double power = azimuthFactor(azimuthDeg) * elevationFactor(elevationDeg);
    return power <= 0 ? testing::kNoGainDb : peakDbi + 10 * std::log10(power);
  }
  // (1 / 4 pi) times the integral of the power over the sphere, in dB: two integrals of one
  // variable, by the midpoint rule on a grid far finer than the table's.
  double AverageGainDb() const {
    constexpr int kSteps = 36000;
    double azimuthIntegral = 0;
    for (int k = 0; k < kSteps; ++k) {
      azimuthIntegral += azimuthFactor(360.0 * (k + 0.5) / kSteps) * 2 * kPi / kSteps;
    }
    double elevationIntegral = 0;
    for (int k = 0; k < kSteps; ++k) {
      const double elevation = -90 + 180.0 * (k + 0.5) / kSteps;
      elevationIntegral += elevationFactor(elevation) * std::cos(Radians(elevation)) * kPi / kSteps;
    }
    return peakDbi + 10 * std::log10(azimuthIntegral * elevationIntegral / (4 * kPi));
  }
};

// A cardioid's power, (1 + a cos(azimuth - towards))^2 / (1 + a)^2: front-to-back
// 20 log10((1 + a) / (1 - a)), and -3 dB where the field has fallen to 10^(-3/20).
std::function<double(double)> Cardioid(double a, double towardsDeg) {
  return [a, towardsDeg](double azimuth) {
    const double field = (1 + a * std::cos(Radians(azimuth - towardsDeg))) / (1 + a);
    return field * field;
  };
}
double CardioidBeamwidthDeg(double a) {
  return 2 * std::acos(((1 + a) * std::pow(10.0, -3.0 / 20) - 1) / a) * 180 / kPi;
}
double CardioidFrontToBackDb(double a) {
  return 20 * std::log10((1 + a) / (1 - a));
}

// A cosine lobe's power, cos^n(elevation - towards), nothing below the horizon over a ground:
// -3 dB at acos(10^(-0.3 / n)) from its top.
std::function<double(double)> CosineLobe(int n, double towardsDeg, bool overGround) {
  return [=](double elevation) {
    if (overGround && elevation < 0) return 0.0;
    return std::pow(std::cos(Radians(elevation - towardsDeg)), n);
  };
}
double CosineLobeBeamwidthDeg(int n) {
  return 2 * std::acos(std::pow(10.0, -0.3 / n)) * 180 / kPi;
}

// A direction of a plot's angle, with the azimuth and elevation it shows.
struct PlotDirection {
  double plotAngle;
  double azimuth;
  double elevation;
};

struct PatternCase {
  std::string what;
  ClosedFormPattern pattern;
  int peakAzimuth;
  int peakElevation;
  double frontToBackDb;
  double azimuthBeamwidthDeg;
  double elevationBeamwidthDeg;
  bool overGround;
  std::vector<PlotDirection> azimuthPlot;    // plot angle = azimuth, at the peak's elevation
  std::vector<PlotDirection> elevationPlot;  // front on the right, its opposite on the left
};

std::vector<PatternCase> PatternCases() {
  return {
      {"free space, cardioid towards azimuth 0, lobe on the horizon",
       {2.5, Cardioid(0.8, 0), CosineLobe(2, 0, false)},
       0,
       0,
       CardioidFrontToBackDb(0.8),
       CardioidBeamwidthDeg(0.8),
       CosineLobeBeamwidthDeg(2),
       false,
       {{0, 0, 0}, {45, 45, 0}, {135, 135, 0}, {180, 180, 0}, {255, 255, 0}},
       {{0, 0, 0}, {45, 0, 45}, {135, 180, 45}, {200, 180, -20}, {325, 0, -35}}},
      {"over ground, take-off at 30 degrees",
       {7.0, Cardioid(0.6, 0), CosineLobe(8, 30, true)},
       0,
       30,
       CardioidFrontToBackDb(0.6),
       CardioidBeamwidthDeg(0.6),
       CosineLobeBeamwidthDeg(8),
       true,
       {{0, 0, 30}, {65, 65, 30}, {185, 185, 30}, {295, 295, 30}},
       {{15, 0, 15}, {30, 0, 30}, {45, 0, 45}, {145, 180, 35}}},
      // In free space the back is straight behind the peak: azimuth 45, elevation -10, where the
      // lobe is cos^4(20 degrees) of its top.
      {"free space, peak towards azimuth 225 and elevation 10",
       {-1.25, Cardioid(0.8, 225), CosineLobe(4, 10, false)},
       225,
       10,
       CardioidFrontToBackDb(0.8) - 10 * std::log10(CosineLobe(4, 10, false)(-10)),
       CardioidBeamwidthDeg(0.8),
       CosineLobeBeamwidthDeg(4),
       false,
       {{225, 225, 10}, {45, 45, 10}, {175, 175, 10}, {275, 275, 10}},
       {{10, 225, 10}, {35, 225, 35}, {160, 45, 20}, {345, 225, -15}}},
  };
}

class PatternPictureTest : public ::testing::Test {
 protected:
  // The table of a case, converted with --plot=FORMAT into out/; the picture's path.
  fs::path Plot(const PatternCase& c, const std::string& format) {
    testing::TableOptions options;
    options.gainDbi = [&c](double elevation, double azimuth) {
      return c.pattern.GainDbi(elevation, azimuth);
    };
    const fs::path table = dir_ / "pattern.txt";
    testing::WriteTable(table, options);
    const fs::path out = dir_ / format;
    fs::create_directories(out);
    const Conversion run =
        Convert({"--mark", "comma", "--plot=" + format, "--out-dir", out.string(), table.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return out / ("pattern." + format);
  }

  testing::TempDir dir_;
};

TEST_F(PatternPictureTest, TheTraceCrossesWhereTheLogPeriodicScalePutsEachGain) {
  for (const PatternCase& c : PatternCases()) {
    SCOPED_TRACE(c.what);
    const Pixels pixels(Plot(c, "png"));
    ASSERT_TRUE(pixels.ok());
    ASSERT_EQ(pixels.width(), kPictureWidth);
    ASSERT_EQ(pixels.height(), kPictureHeight);
    const auto check = [&](const PolarPlotPlace& place, const PlotDirection& direction) {
      SCOPED_TRACE("plot angle " + std::to_string(direction.plotAngle));
      const double below =
          c.pattern.peakDbi - c.pattern.GainDbi(direction.elevation, direction.azimuth);
      const std::vector<double> crossings = TraceCrossings(pixels, place, direction.plotAngle);
      ASSERT_EQ(crossings.size(), 1u) << "the ray meets the trace " << crossings.size() << " times";
      EXPECT_NEAR(crossings.front(), ArrlRadius(place.radius, below), 2.0) << below << " dB";
    };
    for (const PlotDirection& direction : c.azimuthPlot) check(kAzimuthPlotPlace, direction);
    for (const PlotDirection& direction : c.elevationPlot) check(kElevationPlotPlace, direction);
    // The free-space lobes have a null on the elevation cut, none on the azimuth cut; over a
    // ground the nulls below the horizon are not drawn.
    EXPECT_FALSE(NullsMeetAtTheCentre(pixels, kAzimuthPlotPlace));
    EXPECT_EQ(NullsMeetAtTheCentre(pixels, kElevationPlotPlace), !c.overGround);
    if (c.overGround) {
      // Nothing is drawn below the horizon of the elevation plot.
      const PolarPlotPlace& place = kElevationPlotPlace;
      for (int y = static_cast<int>(place.centreY) + 3; y < place.centreY + place.radius; ++y) {
        for (int x = static_cast<int>(place.centreX - place.radius);
             x < place.centreX + place.radius; ++x) {
          ASSERT_FALSE(IsTrace(pixels.At(x, y))) << "trace below the horizon at " << x << "," << y;
        }
      }
    }
  }
}

// The trace pixel farthest from a plot's centre: its angle (counter-clockwise from the right, 0 to
// 360) and radius.
struct Farthest {
  double angle = 0;
  double radius = -1;
};
Farthest FarthestTrace(const Pixels& pixels, const PolarPlotPlace& place) {
  Farthest farthest;
  for (int y = static_cast<int>(place.centreY - place.radius - 5);
       y <= place.centreY + place.radius + 5; ++y) {
    for (int x = static_cast<int>(place.centreX - place.radius - 5);
         x <= place.centreX + place.radius + 5; ++x) {
      if (!IsTrace(pixels.At(x, y))) continue;
      const double radius = std::hypot(x - place.centreX, y - place.centreY);
      if (radius > farthest.radius) {
        farthest.radius = radius;
        farthest.angle =
            std::fmod(std::atan2(place.centreY - y, x - place.centreX) * 180 / kPi + 360, 360);
      }
    }
  }
  return farthest;
}

// A beam modelled with NEC-2 and aimed at azimuth 120: its lobe points there in both plots, up
// at a low angle on the elevation plot's right, and its back is well inside.
TEST_F(PatternPictureTest, ABeamsLobePointsWhereItIsAimedInBothCuts) {
  testing::RunNec2c(testing::NecModel("yagi_over_ground"), dir_ / "yagi.out");
  fs::create_directories(dir_ / "out");
  const Conversion run = Convert({"--mark", "comma", "--plot=png", "--out-dir",
                                  (dir_ / "out").string(), (dir_ / "yagi.out").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const Pixels pixels(dir_ / "out/yagi-14.1MHz.png");
  ASSERT_TRUE(pixels.ok());

  const Farthest azimuth = FarthestTrace(pixels, kAzimuthPlotPlace);
  EXPECT_NEAR(azimuth.angle, 120, 3);
  EXPECT_NEAR(azimuth.radius, kAzimuthPlotPlace.radius, 2.5);
  const std::vector<double> back = TraceCrossings(pixels, kAzimuthPlotPlace, 300);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_LT(back.front(), kAzimuthPlotPlace.radius / 2);

  const Farthest elevation = FarthestTrace(pixels, kElevationPlotPlace);
  EXPECT_GT(elevation.angle, 5);
  EXPECT_LT(elevation.angle, 45);
  EXPECT_NEAR(elevation.radius, kElevationPlotPlace.radius, 2.5);
}

// The texts of an SVG's <text> elements, one a line, their character references resolved.
std::string SvgTexts(const std::string& svg) {
  std::string texts;
  for (std::size_t at = 0; (at = svg.find("<text", at)) != std::string::npos;) {
    const std::size_t start = svg.find('>', at) + 1;
    const std::size_t end = svg.find("</text>", start);
    const std::string raw = svg.substr(start, end - start);
    for (std::size_t k = 0; k < raw.size(); ++k) {
      if (raw[k] != '&') {
        texts += raw[k];
        continue;
      }
      const std::size_t semicolon = raw.find(';', k);
      const std::string entity = raw.substr(k + 1, semicolon - k - 1);
      if (entity == "amp") texts += '&';
      if (entity == "lt") texts += '<';
      if (entity == "gt") texts += '>';
      if (entity.starts_with('#')) texts += static_cast<char>(std::stoi(entity.substr(1)));
      k = semicolon;
    }
    texts += '\n';
    at = end;
  }
  return texts;
}

// The caption holds the figures the formula gives, read back as text: from the PDF, and from the
// SVG's <text> elements, where a viewer selects and searches it.
TEST_F(PatternPictureTest, TheCaptionGivesTheFiguresOfTheFormula) {
  for (const PatternCase& c : PatternCases()) {
    for (const std::string format : {"pdf", "svg"}) {
      SCOPED_TRACE(c.what + ", " + format);
      const fs::path picture = Plot(c, format);
      std::string caption;
      if (format == "pdf") {
        const fs::path text = dir_ / "caption.txt";
        ASSERT_EQ(Shell("pdftotext -raw " + Quoted(picture) + " " + Quoted(text)), 0);
        caption = ReadFile(text);
      } else {
        caption = SvgTexts(ReadFile(picture));
      }
      // The number after the words given, each looked for after the one before.
      const auto number = [&](std::initializer_list<std::string> words) -> double {
        std::size_t at = 0;
        for (const std::string& word : words) {
          at = caption.find(word, at);
          if (at == std::string::npos) {
            ADD_FAILURE() << "no '" << word << "' in:\n" << caption;
            return NAN;
          }
          at += word.size();
        }
        return std::strtod(caption.c_str() + at, nullptr);
      };
      EXPECT_TRUE(caption.find("pattern.txt") != std::string::npos) << caption;
      EXPECT_NEAR(number({"Peak "}), c.pattern.peakDbi, 0.006);
      EXPECT_EQ(number({"Peak ", " dBi at azimuth "}), c.peakAzimuth);
      EXPECT_EQ(number({"Peak ", "\u00b0, elevation "}), c.peakElevation);
      EXPECT_NE(caption.find("\u00b0 (the outer ring)"), std::string::npos) << caption;
      EXPECT_NEAR(number({"Front-to-back "}), c.frontToBackDb, 0.011);
      EXPECT_NE(caption.find(c.overGround ? " dB, opposite azimuth" : " dB, straight behind"),
                std::string::npos)
          << caption;
      EXPECT_NEAR(number({"beamwidth: azimuth "}), c.azimuthBeamwidthDeg, 0.15);
      EXPECT_NEAR(number({"beamwidth: azimuth ", "\u00b0, elevation "}), c.elevationBeamwidthDeg,
                  0.15);
      if (c.overGround) {
        EXPECT_EQ(number({"Take-off angle "}), c.peakElevation);
        EXPECT_EQ(caption.find("Average gain"), std::string::npos);
      } else {
        EXPECT_NEAR(number({"Average gain "}), c.pattern.AverageGainDb(), 0.011);
        EXPECT_EQ(caption.find("Take-off"), std::string::npos);
      }
    }
  }
}

// The ink of a picture: the trace's red, the texts' black and greys; not the light grey grid.
bool IsDark(const Pixels::Rgb& c) {
  return c.red + c.green + c.blue < 3 * 128;
}

// How many of `drawn`'s dark pixels `other` has no dark pixel for within two pixels.
struct InkMisses {
  int missed = 0;
  int ink = 0;
};
InkMisses Misses(const Pixels& drawn, const Pixels& other) {
  const auto near = [&](int x, int y) {
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < other.width() && ny < other.height() &&
            IsDark(other.At(nx, ny))) {
          return true;
        }
      }
    }
    return false;
  };
  InkMisses misses;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      if (!IsDark(drawn.At(x, y))) continue;
      ++misses.ink;
      if (!near(x, y)) ++misses.missed;
    }
  }
  return misses;
}

// Each format writes the one description: the SVG, written by the program and rendered by
// rsvg-convert at the PNG's size (and by Chromium where it is installed), and the PDF, rendered
// by pdftoppm, show the drawing Cairo's PNG shows, each one's ink within two pixels of the
// other's but for at most 3 % of it. The SVG is well-formed XML.
TEST_F(PatternPictureTest, SvgPdfAndPngHoldTheSameDrawing) {
  const std::vector<PatternCase> cases = PatternCases();
  for (const PatternCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Pixels drawn(Plot(c, "png"));
    ASSERT_TRUE(drawn.ok());
    const fs::path svg = Plot(c, "svg");
    ASSERT_EQ(Shell("xmllint --noout " + Quoted(svg)), 0);
    const fs::path svgRendered = dir_ / "svg-rendered.png";
    ASSERT_EQ(
        Shell("rsvg-convert -w " + std::to_string(kPictureWidth) + " -h " +
              std::to_string(kPictureHeight) + " -o " + Quoted(svgRendered) + " " + Quoted(svg)),
        0);
    std::vector<std::pair<std::string, fs::path>> renderings = {{"SVG", svgRendered}};
    if (&c == &cases.back()) {
      ASSERT_EQ(Shell("pdftoppm -r 72 -png -singlefile " + Quoted(Plot(c, "pdf")) + " " +
                      Quoted(dir_ / "pdf-rendered")),
                0);
      renderings.emplace_back("PDF", dir_ / "pdf-rendered.png");
      // A browser, where one is installed (the setup installs none: it is large).
      if (Shell("command -v chromium > /dev/null") == 0) {
        ASSERT_EQ(Shell("chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
                        "--window-size=" +
                        std::to_string(kPictureWidth) + "," + std::to_string(kPictureHeight) +
                        " --screenshot=" + Quoted(dir_ / "chromium-rendered.png") + " " +
                        Quoted("file://" + svg.string()) + " > /dev/null 2>&1"),
                  0);
        renderings.emplace_back("SVG in Chromium", dir_ / "chromium-rendered.png");
      }
    }
    for (const auto& [format, path] : renderings) {
      SCOPED_TRACE(format);
      const Pixels rendered(path);
      ASSERT_TRUE(rendered.ok());
      ASSERT_EQ(rendered.width(), kPictureWidth);
      ASSERT_EQ(rendered.height(), kPictureHeight);
      for (const auto& [a, b] : {std::pair{&drawn, &rendered}, std::pair{&rendered, &drawn}}) {
        const InkMisses misses = Misses(*a, *b);
        EXPECT_GT(misses.ink, 5000);
        EXPECT_LE(misses.missed, misses.ink * 3 / 100) << "of " << misses.ink;
      }
    }
  }
}

// The rings' labels stand where the trace does not pass: no pixel of theirs touches the trace, in
// the README's beam, whose lobes ran over them beside the zenith, and in the closed-form patterns.
TEST_F(PatternPictureTest, TheRingLabelsStandWhereNoTracePasses) {
  testing::RunNec2c(testing::NecModel("yagi_over_ground"), dir_ / "yagi.out");
  fs::create_directories(dir_ / "out");
  const Conversion run = Convert({"--mark", "comma", "--plot=png", "--out-dir",
                                  (dir_ / "out").string(), (dir_ / "yagi.out").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::pair<std::string, fs::path>> pictures = {
      {"the beam", dir_ / "out/yagi-14.1MHz.png"}};
  for (const PatternCase& c : PatternCases()) {
    const fs::path png = Plot(c, "png");
    fs::rename(png, dir_ / (c.what + ".png"));
    pictures.emplace_back(c.what, dir_ / (c.what + ".png"));
  }
  for (const auto& [what, path] : pictures) {
    SCOPED_TRACE(what);
    const Pixels pixels(path);
    ASSERT_TRUE(pixels.ok());
    for (const PolarPlotPlace& place : {kAzimuthPlotPlace, kElevationPlotPlace}) {
      // Inside the outer ring, the only dark grey is the rings' labels' (the grid is lighter).
      int labelInk = 0;
      for (int y = static_cast<int>(place.centreY - place.radius);
           y <= place.centreY + place.radius; ++y) {
        for (int x = static_cast<int>(place.centreX - place.radius);
             x <= place.centreX + place.radius; ++x) {
          if (std::hypot(x - place.centreX, y - place.centreY) > place.radius - 3) continue;
          const Pixels::Rgb c = pixels.At(x, y);
          if (c.red != c.green || c.green != c.blue || c.red > 130) continue;
          ++labelInk;
          for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
              ASSERT_FALSE(IsTrace(pixels.At(x + dx, y + dy)))
                  << "a ring label touches the trace at " << x << "," << y;
            }
          }
        }
      }
      EXPECT_GT(labelInk, 100);
    }
  }
}

// Ink: the dark pixels of a PNG.
int InkOf(const Pixels& pixels) {
  int ink = 0;
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x) ink += IsDark(pixels.At(x, y)) ? 1 : 0;
  }
  return ink;
}

// Every character of a name is drawn, those Nimbus Sans lacks (CJK, a check mark) from a face
// that has them: the PNG of a table so named has more ink than the PNG of the same table named
// without them, some for each character (a glyph that vanished would add none), and the PDF's text
// holds the whole name.
TEST_F(PatternPictureTest, EveryCharacterOfANameIsDrawnInPngAndPdf) {
  const struct {
    std::string what;
    std::string characters;
    int count;
  } cases[] = {
      {"Cyrillic", "\u0430\u043d\u0442\u0435\u043d\u043d\u0430", 7},
      {"CJK", "\u5929\u7ebf", 2},
      {"Greek", "\u03b1\u03b2\u03b3", 3},
      {"a check mark", "\u2713", 1},
      {"all of them",
       "\u0430\u043d\u0442\u0435\u043d\u043d\u0430_\u5929\u7ebf_\u03b1\u03b2\u03b3_\u2713", 16}};
  // A glyph of 13 pixels has a dozen dark pixels at least (a check mark's thin strokes).
  constexpr int kInkPerCharacter = 8;
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  const auto draw = [&](const std::string& stem, const std::string& format) {
    testing::WriteTable(dir_ / (stem + ".ff"), {});
    const Conversion run = Convert({"--mark", "dot", "--plot=" + format, "--out-dir", out.string(),
                                    (dir_ / (stem + ".ff")).string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return out / (stem + "." + format);
  };
  const Pixels without(draw("x_", "png"));
  ASSERT_TRUE(without.ok());
  const int inkWithout = InkOf(without);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string stem = "x_" + c.characters;
    const Pixels with(draw(stem, "png"));
    ASSERT_TRUE(with.ok());
    EXPECT_GE(InkOf(with) - inkWithout, kInkPerCharacter * c.count);
    const fs::path text = dir_ / "caption.txt";
    ASSERT_EQ(Shell("pdftotext " + Quoted(draw(stem, "pdf")) + " " + Quoted(text)), 0);
    EXPECT_NE(ReadFile(text).find(stem + ".txt"), std::string::npos) << ReadFile(text);
  }
}

// A name too long for the picture is shortened in its middle with an ellipsis, its beginning and
// its end kept, and stays inside the picture: the PNG's and the rendered SVG's right margin is
// background beside the caption. The SVG keeps the whole name in the text's title; a name that
// fits is shown whole.
TEST_F(PatternPictureTest, ANameTooLongIsShortenedInItsMiddleAndStaysInside) {
  std::string wide;  // Nimbus Sans's widest letters, 236 characters
  while (wide.size() < 236) wide += "WMW_mw@";
  wide.resize(236);
  std::string cjk;  // as many as a file name holds
  while (cjk.size() + 3 + 4 <= 255) cjk += "\u5929";
  const std::string fits = "a_name_that_fits";
  const std::vector<std::string> stems = {wide, cjk, fits};
  const fs::path out = dir_ / "out";
  fs::create_directories(out);
  for (const std::string& stem : stems) {
    SCOPED_TRACE(stem);
    testing::WriteTable(dir_ / (stem + ".ff"), {});
    for (const std::string format : {"png", "svg"}) {
      const Conversion run = Convert({"--mark", "dot", "--plot=" + format, "--out-dir",
                                      out.string(), (dir_ / (stem + ".ff")).string()});
      ASSERT_EQ(run.status, 0) << run.err;
    }
    const fs::path svg = out / (stem + ".svg");
    const fs::path svgRendered = dir_ / "svg-rendered.png";
    ASSERT_EQ(
        Shell("rsvg-convert -w " + std::to_string(kPictureWidth) + " -h " +
              std::to_string(kPictureHeight) + " -o " + Quoted(svgRendered) + " " + Quoted(svg)),
        0);
    for (const fs::path& png : {out / (stem + ".png"), svgRendered}) {
      SCOPED_TRACE(png.filename().string());
      const Pixels pixels(png);
      ASSERT_TRUE(pixels.ok());
      // Below the plots, right of where the caption's lines may reach.
      int inMargin = 0;
      for (int y = 540; y < pixels.height(); ++y) {
        for (int x = kPictureWidth - 36; x < kPictureWidth; ++x) {
          const Pixels::Rgb c = pixels.At(x, y);
          inMargin += c.red + c.green + c.blue < 3 * 250 ? 1 : 0;
        }
      }
      EXPECT_EQ(inMargin, 0);
    }
    const std::string name = stem + ".txt";
    const std::string texts = ReadFile(svg);
    const std::size_t title = texts.find("<title>" + name + "</title>");
    if (stem == fits) {
      EXPECT_EQ(title, std::string::npos);
      EXPECT_NE(SvgTexts(texts).find(name + "\n"), std::string::npos);
      continue;
    }
    ASSERT_NE(title, std::string::npos);
    const std::size_t shownStart = title + name.size() + 15;
    const std::string shown =
        texts.substr(shownStart, texts.find("</text>", shownStart) - shownStart);
    const std::size_t ellipsis = shown.find("\u2026");
    ASSERT_NE(ellipsis, std::string::npos) << shown;
    const std::string head = shown.substr(0, ellipsis);
    const std::string tail = shown.substr(ellipsis + 3);
    EXPECT_TRUE(name.starts_with(head)) << shown;
    EXPECT_TRUE(name.ends_with(tail)) << shown;
    EXPECT_GT(head.size(), 12u) << shown;
    EXPECT_GT(tail.size(), 12u) << shown;
    // In its middle: as much kept of either end, within a few characters.
    EXPECT_LT(std::abs(static_cast<int>(head.size()) - static_cast<int>(tail.size())), 16) << shown;
  }
}

// Where each picture goes: beside its result, named after it; none for a refused table; one
// per pattern of a sweep, captioned with its frequency.
TEST_F(PatternPictureTest, EachResultWrittenGetsItsPictureBesideIt) {
  testing::WriteTable(dir_ / "dipole.ff", {});
  testing::WriteFile(dir_ / "broken.txt", "not a table\r\n");
  fs::create_directories(dir_ / "single");
  fs::create_directories(dir_ / "batch");
  struct Case {
    std::string what;
    std::vector<std::string> args;
    int status;
    std::string folder;
    std::vector<std::string> entries;
  };
  const std::string table = (dir_ / "dipole.ff").string();
  const std::string broken = (dir_ / "broken.txt").string();
  const std::vector<Case> cases = {
      {"a RESULT's extension is replaced",
       {"--plot", table, (dir_ / "single/a.txt").string()},
       0,
       "single",
       {"a.svg", "a.txt"}},
      {"a RESULT without extension gets one",
       {"--plot=png", table, (dir_ / "single/b").string()},
       0,
       "single",
       {"a.svg", "a.txt", "b", "b.png"}},
      {"--out-dir: each result's picture, none for a refused table",
       {"--plot=pdf", "--out-dir", (dir_ / "batch").string(), table, broken},
       5,
       "batch",
       {"dipole.pdf", "dipole.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--mark", "dot"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Conversion run = Convert(args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(FolderEntries(dir_ / c.folder), c.entries);
  }
  EXPECT_TRUE(ReadFile(dir_ / "single/b.png").starts_with("\x89PNG\r\n"));
  EXPECT_TRUE(ReadFile(dir_ / "batch/dipole.pdf").starts_with("%PDF-"));

  const fs::path model = testing::NecModel("sweep_over_ground");
  testing::RunNec2c(model, dir_ / "sweep.out");
  fs::create_directories(dir_ / "sweep");
  const Conversion sweep = Convert({"--mark", "dot", "--plot=pdf", "--out-dir",
                                    (dir_ / "sweep").string(), (dir_ / "sweep.out").string()});
  ASSERT_EQ(sweep.status, 0) << sweep.err;
  const std::vector<std::string> pictures = {"sweep-10.55MHz.pdf", "sweep-14.1MHz-2.pdf",
                                             "sweep-14.1MHz.pdf", "sweep-7MHz.pdf"};
  for (const std::string& picture : pictures) {
    SCOPED_TRACE(picture);
    ASSERT_TRUE(fs::exists(dir_ / "sweep" / picture));
    const fs::path text = dir_ / "caption.txt";
    ASSERT_EQ(Shell("pdftotext " + Quoted(dir_ / "sweep" / picture) + " " + Quoted(text)), 0);
    const std::string frequency = picture.substr(6, picture.find("MHz") - 6);
    const std::string result = picture.substr(0, picture.size() - 4) + ".txt";
    const std::string caption = ReadFile(text);
    const std::size_t named = caption.find(result);
    ASSERT_NE(named, std::string::npos) << caption;
    EXPECT_NE(caption.find("\u2013 " + frequency + " MHz", named), std::string::npos) << caption;
    // Over a ground: a take-off angle, no average gain.
    EXPECT_NE(ReadFile(text).find("Take-off angle"), std::string::npos);
  }
}

// A result named in a one-byte encoding (a Latin-1 name, as typed on a European layout) gets its
// picture, the caption showing each byte that is no part of a UTF-8 sequence as \xNN, as the
// report's page shows it; a UTF-8 name shows as it is.
TEST_F(PatternPictureTest, AResultNamedInLatin1GetsItsPictureAndShowsItsName) {
  const struct {
    std::string table;
    std::string shown;
  } cases[] = {{"r\xe9sultat-\xb0.ff", "r\\xE9sultat-\\xB0.txt"},
               {"r\u00e9sultat.ff", "r\u00e9sultat.txt"}};
  fs::create_directories(dir_ / "out");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    testing::WriteTable(dir_ / c.table, {});
    const std::string stem = c.table.substr(0, c.table.size() - 3);
    for (const std::string format : {"pdf", "svg"}) {
      const Conversion run = Convert({"--mark", "dot", "--plot=" + format, "--out-dir",
                                      (dir_ / "out").string(), (dir_ / c.table).string()});
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
    }
    const fs::path pdf = dir_ / "out" / (stem + ".pdf");
    ASSERT_TRUE(fs::exists(pdf));
    const fs::path text = dir_ / "caption.txt";
    ASSERT_EQ(Shell("pdftotext " + Quoted(pdf) + " " + Quoted(text)), 0);
    EXPECT_NE(ReadFile(text).find(c.shown), std::string::npos) << ReadFile(text);
    const std::string svg = SvgTexts(ReadFile(dir_ / "out" / (stem + ".svg")));
    EXPECT_NE(svg.find(c.shown), std::string::npos) << svg;
  }
}

// A name holding what XML gives a meaning to (&, <) or cannot hold at all (a control character)
// still gives a well-formed SVG, its caption showing the name, the control character quoted as in
// the messages.
TEST_F(PatternPictureTest, ANameWithXmlsOwnCharactersGivesAWellFormedSvg) {
  const std::string table = "a&b<c\x01]]>.ff";
  testing::WriteTable(dir_ / table, {});
  fs::create_directories(dir_ / "out");
  const Conversion run = Convert(
      {"--mark", "dot", "--plot", "--out-dir", (dir_ / "out").string(), (dir_ / table).string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const fs::path svg = dir_ / "out/a&b<c\x01]]>.svg";
  ASSERT_TRUE(fs::exists(svg));
  EXPECT_EQ(Shell("xmllint --noout " + Quoted(svg)), 0);
  EXPECT_NE(SvgTexts(ReadFile(svg)).find("$'a&b<c\\001]]>.txt'"), std::string::npos)
      << SvgTexts(ReadFile(svg));
}

// A picture needs a file to stand beside: standard output, a device or a FIFO as RESULT, or a
// RESULT that the picture's name would replace, is wrong usage, refused before any table is read.
TEST_F(PatternPictureTest, APictureWithNoFileToStandBesideIsRefusedBeforeReading) {
  testing::WriteTable(dir_ / "dipole.ff", {});
  const std::string table = (dir_ / "dipole.ff").string();
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  const bool device = testing::MakeCharacterDevice(dir_ / "null", testing::kNullDeviceMajor,
                                                   testing::kNullDeviceMinor);
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string message;
  };
  std::vector<Case> cases = {
      {"standard output", {"--plot", table, "-"}, "not standard output"},
      // The format's name as a word of its own would be taken as a table.
      {"--plot png, without a file png",
       {"--plot", "png", table, "result.txt"},
       "write --plot=png, not --plot png"},
      {"--plot pdf, with a table named pdf",
       {"--plot", "pdf", "--out-dir", ".", table},
       "write --plot=pdf, not --plot pdf"},
      {"--plot svg, with a table named svg, the option abbreviated",
       {"--pl", "svg", "--out-dir", ".", table},
       "write --plot=svg"},
      {"a FIFO (nobody reads it: opening it would wait)",
       {"--plot=png", table, (dir_ / "fifo").string()},
       "not a device or a FIFO"},
      {"the picture's own name",
       {"--plot=svg", table, (dir_ / "result.svg").string()},
       "the picture would take the result's name"},
      {"an unknown format",
       {"--plot=gif", table, (dir_ / "result.txt").string()},
       "the picture format is svg, png or pdf, not 'gif'"},
  };
  if (device) {
    cases.push_back(
        {"a device", {"--plot=pdf", table, (dir_ / "null").string()}, "not a device or a FIFO"});
  }
  // Words name files in the folder the program runs in.
  const fs::path before = fs::current_path();
  fs::current_path(dir_.path());
  testing::WriteTable(dir_ / "pdf", {});
  testing::WriteTable(dir_ / "svg", {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--mark", "dot"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Conversion run = Convert(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Try 'orvane-convert --help'"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    std::vector<std::string> expected = {"dipole.ff", "fifo"};
    if (device) expected.push_back("null");
    expected.push_back("pdf");
    expected.push_back("svg");
    EXPECT_EQ(FolderEntries(dir_.path()), expected);
  }
  fs::current_path(before);
}

// A picture is only ever written as a file of its own. A FIFO (read by another, without
// blocking, so that a write would arrive and a blocked open could not hang the test), a device, a
// socket or a folder at its name is refused with status 6 and never opened: with a single RESULT
// before any table is read, nothing written; in --out-dir once the result's name is known, the
// result written and the picture refused.
TEST_F(PatternPictureTest, APictureIsNeverWrittenIntoAFifoADeviceASocketOrAFolder) {
  testing::WriteTable(dir_ / "dipole.ff", {});
  const std::string table = (dir_ / "dipole.ff").string();
  const fs::path out = dir_ / "out";
  struct Case {
    std::string what;
    std::function<bool(const fs::path&)> make;  // false: cannot be made here
    bool outDir;
    std::string kind;
  };
  const auto fifo = [](const fs::path& path) { return ::mkfifo(path.c_str(), 0644) == 0; };
  const auto device = [](const fs::path& path) {
    return testing::MakeCharacterDevice(path, testing::kNullDeviceMajor, testing::kNullDeviceMinor);
  };
  const auto socket = [](const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.string().size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, path.c_str());
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
  };
  const auto folder = [](const fs::path& path) { return fs::create_directory(path); };
  const std::vector<Case> cases = {
      {"a FIFO, single RESULT", fifo, false, "a FIFO"},
      {"a FIFO, --out-dir", fifo, true, "a FIFO"},
      {"a device, single RESULT", device, false, "a device"},
      {"a device, --out-dir", device, true, "a device"},
      {"a socket, single RESULT", socket, false, "a socket"},
      {"a folder, single RESULT", folder, false, "a folder"},
  };
  std::string notMade;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out);
    fs::create_directory(out);
    const fs::path picture = out / "dipole.svg";
    if (!c.make(picture)) {
      notMade += " " + c.what;
      continue;
    }
    const int reader =
        c.kind == "a FIFO" ? ::open(picture.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    const Conversion run =
        c.outDir ? Convert({"--mark", "dot", "--plot", "--out-dir", out.string(), table})
                 : Convert({"--mark", "dot", "--plot", table, (out / "dipole.txt").string()});
    EXPECT_EQ(run.status, 6);
    if (c.outDir) {
      EXPECT_EQ(run.err, "orvane-convert: " + table + ": the picture " + picture.string() + " is " +
                             c.kind + "; a picture is written only as a file of its own\n");
    } else {
      EXPECT_EQ(
          run.err,
          "orvane-convert: " + picture.string() + ": the picture is not written: it is " + c.kind +
              (c.kind == "a folder" ? "" : "; a picture is written only as a file of its own") +
              "\n");
    }
    std::vector<std::string> entries = {"dipole.svg"};
    if (c.outDir) entries.push_back("dipole.txt");
    EXPECT_EQ(FolderEntries(out), entries);
    if (reader >= 0) {
      char byte;
      EXPECT_EQ(::read(reader, &byte, 1), 0) << "the FIFO received a picture";
      ::close(reader);
    }
  }
  if (!notMade.empty()) std::cout << "could not be made here:" << notMade << "\n";
}

// A picture that cannot be written is reported and leaves nothing behind; its result stays.
TEST_F(PatternPictureTest, APictureNotWrittenIsReportedAndItsResultKept) {
  testing::WriteTable(dir_ / "dipole.ff", {});
  fs::create_directories(dir_ / "out/dipole.png");
  const Conversion run = Convert({"--mark", "dot", "--plot=png", "--out-dir",
                                  (dir_ / "out").string(), (dir_ / "dipole.ff").string()});
  EXPECT_EQ(run.status, 6);
  EXPECT_EQ(run.err, "orvane-convert: " + (dir_ / "dipole.ff").string() + ": the picture " +
                         (dir_ / "out/dipole.png").string() + " is a folder\n");
  EXPECT_EQ(FolderEntries(dir_ / "out"), (std::vector<std::string>{"dipole.png", "dipole.txt"}));
  EXPECT_TRUE(fs::is_empty(dir_ / "out/dipole.png"));
}

}  // namespace
}  // namespace orvane
