#include "orvane-convert/html_report.h"

#include <time.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "orvane-convert/array_conversion.h"
#include "orvane-convert/html_text.h"
#include "orvane-convert/quoted_name.h"
#include "orvane-convert/report_chart.h"
#include "support/fixed_decimals.h"

namespace orvane {
namespace {

// A sweep gives charts once it has this many frequencies: fewer make no curve.
constexpr std::size_t kFewestChartFrequencies = 3;
// SWR levels of a usable match: 1.5 is commonly asked of a beam, 2 is where many transmitters
// fold back their power.
const ChartLevel kSwrLevels[] = {{1.5, "SWR 1.5"}, {2, "SWR 2"}};

constexpr std::string_view kStyle = R"(
body { font-family: sans-serif; margin: 1em 2em; color: #111; }
nav a { margin-right: 1.2em; }
table { border-collapse: collapse; font-size: 0.85em; }
th, td { border: 1px solid #bbb; padding: 0.2em 0.45em; vertical-align: top; }
th { background: #eee; }
td.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td.best { font-weight: bold; background: #d9f2d9; }
td.best::after { content: " \2605"; color: #2a7a2a; }
tr.refused td { color: #a00000; }
td.none { color: #777; font-style: italic; }
.pictures { display: flex; flex-wrap: wrap; gap: 0.5em; }
figure { margin: 0; }
.pictures svg { width: 550px; height: 320px; border: 1px solid #ddd; }
.scroll { overflow-x: auto; }
figcaption { font-size: 0.85em; }
figure.chart { margin-bottom: 1em; }
dt { font-weight: bold; }
code { white-space: pre-wrap; word-break: break-all; }
)";

std::string Fixed(const std::optional<double>& value, int decimals) {
  return value ? FixedDecimals(*value, decimals) : std::string();
}

// The engine's "7.8146E+01" as the decimal it stands for, every digit kept: "78.146".
std::string EngineDecimal(const std::string& text, double value) {
  const std::size_t e = text.find('E');
  const std::size_t dot = text.find('.');
  const int mantissaDecimals =
      dot == std::string::npos || dot > e ? 0 : static_cast<int>(e - dot - 1);
  const int exponent = std::atoi(text.c_str() + e + 1);
  return FixedDecimals(value, std::max(0, mantissaDecimals - exponent));
}

// An argument as a shell would take it back.
std::string ShellWord(std::string_view arg) {
  const std::string quoted = QuotedName(arg);
  if (quoted != arg) return quoted;
  const bool plain = !arg.empty() && std::all_of(arg.begin(), arg.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("_./=,:@%+-").find(c) !=
                                                              std::string_view::npos;
  });
  if (plain) return std::string(arg);
  std::string word = "'";
  for (const char c : arg) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// Values compared as the page prints them, with two decimals.
long long Hundredths(double value) {
  return std::llround(value * 100);
}

std::string Cell(const std::string& text, std::string_view classes, bool best = false) {
  return "<td class=\"num " + std::string(classes) + (best ? " best" : "") + "\"" +
         (best ? " title=\"best\"" : "") + ">" + HtmlEscaped(text) + "</td>";
}

std::string NoneCell(std::string_view why, int columns = 1) {
  return "<td class=\"none\"" +
         (columns > 1 ? " colspan=\"" + std::to_string(columns) + "\"" : std::string()) + ">" +
         HtmlEscaped(why) + "</td>";
}

std::string Now() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  char text[64] = "";
  if (::localtime_r(&now, &local) != nullptr) {
    ::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
  }
  return text;
}

// At most two decimals, trailing zeros left out: "290", "2.7".
std::string Short(double value) {
  std::string text = FixedDecimals(value, 2);
  while (text.ends_with('0')) text.pop_back();
  if (text.ends_with('.')) text.pop_back();
  return text;
}

std::string Kelvin(double value) {
  return Short(value) + " K";
}

std::string Ohms(double value) {
  return Short(value) + " \u03a9";
}

}  // namespace

std::optional<std::string> InlinePictureSvg(const AnalysedPattern& pattern,
                                            const PictureTitle& title,
                                            const std::optional<std::string>& drawn) {
  std::optional<std::string> file =
      drawn ? drawn : DrawPatternPicture(pattern, title, PictureFormat::kSvg);
  if (!file) return std::nullopt;
  // An element within the page: the file's declaration is left out.
  const std::size_t start = file->find("<svg");
  if (start == std::string::npos) return std::nullopt;
  return file->substr(start);
}

HtmlReport::HtmlReport(const BatchOptions& options, std::span<const std::string_view> args,
                       std::string version)
    : options_(options), args_(args.begin(), args.end()), version_(std::move(version)) {}

void HtmlReport::Written(const WrittenResult& written) {
  Row row;
  row.table = written.table;
  row.name = written.name;
  row.frequencyMhz = written.result.frequencyMhz;
  if (written.result.array) row.array = ArrayCaption(*written.result.array);
  row.figures = written.pattern.figures;
  row.feedPoint = written.result.feedPoint;
  if (written.noise) row.noise = *written.noise;
  const std::string shortName = written.name.substr(written.name.rfind('/') + 1);
  const bool drawnSvg = options_.plot == PictureFormat::kSvg;
  row.picture = InlinePictureSvg(written.pattern,
                                 {shortName, written.result.frequencyMhz, row.array},
                                 drawnSvg ? written.result.picture : std::nullopt);
  rows_.push_back(std::move(row));
}

void HtmlReport::Refused(const std::string& table, const BatchFailure& failure) {
  Row row;
  row.table = table;
  row.refusal = failure.message;
  rows_.push_back(std::move(row));
}

std::string HtmlReport::ResultLink(const Row& row) const {
  const std::string shown = HtmlEscaped(QuotedName(row.name));
  if (row.name == kStandardStream) return shown;
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path folder = fs::absolute(fs::path(options_.report->path), error).parent_path();
  const fs::path result = fs::absolute(fs::path(row.name), error);
  if (error) return shown;
  fs::path relative = result.lexically_normal().lexically_relative(folder.lexically_normal());
  if (relative.empty()) relative = result;
  return "<a href=\"" + HtmlEscaped(UrlPath(relative.string())) + "\">" + shown + "</a>";
}

std::string HtmlReport::Table() const {
  const std::vector<double> elevations =
      options_.noise ? options_.noise->elevations : std::vector<double>{};
  // The best of each column where best is plain.
  std::optional<long long> bestPeak, bestBack, bestSwr;
  std::vector<std::optional<long long>> bestMerit(elevations.size());
  const auto raise = [](std::optional<long long>& best, double value) {
    best = std::max(best.value_or(Hundredths(value)), Hundredths(value));
  };
  const double z0 = options_.report->lineOhms;
  for (const Row& row : rows_) {
    if (!row.figures) continue;
    raise(bestPeak, row.figures->peakDbi);
    if (row.figures->frontToBackDb) raise(bestBack, *row.figures->frontToBackDb);
    if (row.noise && !row.noise->refusal) {
      for (std::size_t k = 0; k < row.noise->elevations.size(); ++k) {
        raise(bestMerit[k], row.noise->elevations[k].merit);
      }
    }
    if (row.feedPoint) {
      for (const Excitation& feed : row.feedPoint->excitations) {
        if (auto swr = StandingWaveRatio(feed.resistance, feed.reactance, z0)) {
          bestSwr = std::min(bestSwr.value_or(Hundredths(*swr)), Hundredths(*swr));
        }
      }
    }
  }

  std::string html = "<div class=\"scroll\"><table id=\"figures\">\n<thead>\n<tr><th>Result</th><th>Frequency (MHz)</th>"
                     "<th>Peak gain (dBi)</th><th>Peak azimuth (&deg;)</th>"
                     "<th>Peak elevation (&deg;)</th><th>Front-to-back (dB)</th>"
                     "<th>-3 dB beamwidth, azimuth (&deg;)</th>"
                     "<th>-3 dB beamwidth, elevation (&deg;)</th><th>Take-off angle (&deg;)</th>"
                     "<th>Average gain (dB)</th>";
  html += "<th>Excitation (tag, segment)</th><th>Feed R (&Omega;)</th><th>Feed X (&Omega;)</th>"
          "<th>SWR (Z0 " +
          HtmlEscaped(Ohms(z0)) + ")</th>";
  for (const double elevation : elevations) {
    const std::string at = HtmlEscaped(Short(elevation));
    html += "<th>TA at " + at + "&deg; (K)</th><th>G/T at " + at + "&deg; (dB/K)</th>";
  }
  if (options_.noise) html += "<th>TLOSS (K)</th>";
  html += "</tr>\n</thead>\n<tbody>\n";
  const int columns = 10 + 2 * static_cast<int>(elevations.size()) + (options_.noise ? 1 : 0) + 4;

  for (std::size_t index = 0; index < rows_.size(); ++index) {
    const Row& row = rows_[index];
    if (row.refusal) {
      html += "<tr class=\"refused\"><td>" + HtmlEscaped(QuotedName(row.table)) +
              "</td><td colspan=\"" + std::to_string(columns - 1) + "\">refused: " +
              HtmlEscaped(*row.refusal) + "</td></tr>\n";
      continue;
    }
    const std::string anchor = "result-" + std::to_string(index + 1);
    html += "<tr class=\"result\" id=\"" + anchor + "\"><td>" + ResultLink(row) +
            (row.array ? " " + HtmlEscaped(*row.array) : "") +
            " <a href=\"#picture-" + std::to_string(index + 1) + "\">picture</a></td>";
    html += row.frequencyMhz ? Cell(*row.frequencyMhz, "frequency") : NoneCell("table");
    if (!row.figures) {
      html += NoneCell("no gain values", 8);
    } else {
      const PatternFigures& f = *row.figures;
      std::string peak = f.peakText;
      std::ranges::replace(peak, ',', '.');
      html += Cell(peak, "peak", Hundredths(f.peakDbi) == bestPeak);
      html += Cell(std::to_string(f.firstPeak.azimuth), "azimuth");
      html += Cell(std::to_string(f.firstPeak.elevation), "elevation");
      html += f.frontToBackDb
                  ? Cell(Fixed(f.frontToBackDb, 2), "back",
                         Hundredths(*f.frontToBackDb) == bestBack)
                  : NoneCell("none");
      html += Cell(Fixed(f.azimuthBeamwidthDeg, 1), "beamwidth-azimuth");
      html += Cell(Fixed(f.elevationBeamwidthDeg, 1), "beamwidth-elevation");
      html += f.overGround ? Cell(std::to_string(f.wholePeak.elevation), "takeoff")
                           : NoneCell("free space");
      html += f.overGround ? NoneCell("over ground") : Cell(Fixed(f.averageGainDb, 2), "average");
    }
    if (!row.feedPoint) {
      html += NoneCell("a table has no feed point", 4);
    } else if (row.feedPoint->excitations.empty()) {
      html += NoneCell("no feed point: " + row.feedPoint->missing.value_or(""), 4);
    } else {
      std::string tags, resistances, reactances, swrs;
      bool best = false;
      for (const Excitation& feed : row.feedPoint->excitations) {
        const std::string br = tags.empty() ? "" : "<br>";
        tags += br + std::to_string(feed.tag) + ", " + std::to_string(feed.segment);
        resistances += br + HtmlEscaped(EngineDecimal(feed.resistanceText, feed.resistance));
        reactances += br + HtmlEscaped(EngineDecimal(feed.reactanceText, feed.reactance));
        const auto swr = StandingWaveRatio(feed.resistance, feed.reactance, z0);
        swrs += br + (swr ? FixedDecimals(*swr, 2) : std::string("no match (R &le; 0)"));
        best = best || (swr && Hundredths(*swr) == bestSwr);
      }
      html += "<td class=\"num excitation\">" + tags + "</td><td class=\"num resistance\">" +
              resistances + "</td><td class=\"num reactance\">" + reactances +
              "</td><td class=\"num swr" + (best ? " best\" title=\"best" : std::string()) +
              "\">" + swrs + "</td>";
    }
    if (options_.noise) {
      if (!row.noise || row.noise->refusal) {
        html += NoneCell(row.noise && row.noise->refusal ? row.noise->refusal->message
                                                         : "no antenna temperature",
                         2 * static_cast<int>(elevations.size()) + 1);
      } else {
        for (std::size_t k = 0; k < row.noise->elevations.size(); ++k) {
          const NoiseAtElevation& at = row.noise->elevations[k];
          html += Cell(FixedDecimals(at.kelvin, 2), "ta");
          html += Cell(FixedDecimals(at.merit, 2), "gt", Hundredths(at.merit) == bestMerit[k]);
        }
        html += Cell(FixedDecimals(row.noise->lossKelvin, 2), "tloss");
      }
    }
    html += "</tr>\n";
  }
  return html + "</tbody>\n</table></div>\n";
}

std::string HtmlReport::Charts() const {
  // The sweeps: the results of each engine output, by table, in the order of the call.
  std::vector<std::string> order;
  std::map<std::string, std::vector<const Row*>> byTable;
  for (const Row& row : rows_) {
    if (row.refusal || !row.frequencyMhz) continue;
    if (!byTable.contains(row.table)) order.push_back(row.table);
    byTable[row.table].push_back(&row);
  }
  Chart gain{"chart-gain", "Peak gain and front-to-back", "dB", {}, {}};
  Chart swr{"chart-swr", "SWR against " + Ohms(options_.report->lineOhms),
            "", {}, {std::begin(kSwrLevels), std::end(kSwrLevels)}};
  Chart merit{"chart-gt", "", "dB/K", {}, {}};
  if (options_.noise) {
    const double first = options_.noise->elevations.front();
    merit.title = "G/T at elevation " +
                  FixedDecimals(first, first == std::floor(first) ? 0 : 1) + " degrees";
  }
  for (const std::string& table : order) {
    std::vector<const Row*> rows = byTable[table];
    std::set<std::string> frequencies;
    for (const Row* row : rows) frequencies.insert(*row->frequencyMhz);
    if (frequencies.size() < kFewestChartFrequencies) continue;
    std::stable_sort(rows.begin(), rows.end(), [](const Row* a, const Row* b) {
      return std::stod(*a->frequencyMhz) < std::stod(*b->frequencyMhz);
    });
    const std::string name = QuotedName(table.substr(table.rfind('/') + 1));
    ChartSeries peak{name + " peak gain (dBi)", {}, false};
    ChartSeries back{name + " front-to-back (dB)", {}, true};
    ChartSeries match{name, {}, false};
    ChartSeries noise{name, {}, false};
    for (const Row* row : rows) {
      const double mhz = std::stod(*row->frequencyMhz);
      const auto point = [&](std::optional<double> value) { return ChartPoint{mhz, value}; };
      peak.points.push_back(point(row->figures ? std::optional(row->figures->peakDbi) : std::nullopt));
      back.points.push_back(point(row->figures ? row->figures->frontToBackDb : std::nullopt));
      std::optional<double> ratio;
      if (row->feedPoint && !row->feedPoint->excitations.empty()) {
        const Excitation& feed = row->feedPoint->excitations.front();
        ratio = StandingWaveRatio(feed.resistance, feed.reactance, options_.report->lineOhms);
      }
      match.points.push_back(point(ratio));
      std::optional<double> atFirst;
      if (row->noise && !row->noise->refusal && !row->noise->elevations.empty()) {
        atFirst = row->noise->elevations.front().merit;
      }
      noise.points.push_back(point(atFirst));
    }
    gain.series.push_back(std::move(peak));
    gain.series.push_back(std::move(back));
    swr.series.push_back(std::move(match));
    merit.series.push_back(std::move(noise));
  }
  if (gain.series.empty()) {
    return "<p>No engine output of this call gives " + std::to_string(kFewestChartFrequencies) +
           " frequencies or more: no chart. Tables have no frequency the program can trust; "
           "their figures are in the table above.</p>\n";
  }
  std::string html;
  std::vector<const Chart*> charts{&gain, &swr};
  if (options_.noise) charts.push_back(&merit);
  for (const Chart* chart : charts) {
    html += "<figure class=\"chart\" id=\"" + chart->id + "\">\n" + ChartSvg(*chart) + "</figure>\n";
  }
  return html;
}

std::string HtmlReport::Pictures() const {
  std::string html = "<div class=\"pictures\">\n";
  for (std::size_t index = 0; index < rows_.size(); ++index) {
    const Row& row = rows_[index];
    if (row.refusal) continue;
    html += "<figure id=\"picture-" + std::to_string(index + 1) + "\">\n";
    html += row.picture ? *row.picture : "<p>The picture could not be drawn.</p>\n";
    html += "<figcaption><a href=\"#result-" + std::to_string(index + 1) + "\">" +
            HtmlEscaped(QuotedName(row.name)) + "</a></figcaption>\n</figure>\n";
  }
  return html + "</div>\n";
}

std::string HtmlReport::Run() const {
  std::string command = "orvane-convert";
  for (const std::string& arg : args_) command += " " + ShellWord(arg);
  std::string html = "<dl>\n<dt>Command</dt><dd><code>" + HtmlEscaped(command) + "</code></dd>\n";
  html += "<dt>Program</dt><dd>orvane-convert (Orvane) " + HtmlEscaped(version_) + "</dd>\n";
  html += "<dt>Date</dt><dd>" + HtmlEscaped(Now()) + "</dd>\n";
  html += "<dt>Line impedance for the SWR</dt><dd>" + HtmlEscaped(Ohms(options_.report->lineOhms)) +
          "</dd>\n";
  if (options_.noise) {
    const NoiseOptions& noise = *options_.noise;
    html += "<dt>Temperatures</dt><dd>sky " + Kelvin(noise.sky) + ", earth " +
            Kelvin(noise.earth) + ", receiver " + Kelvin(noise.receiver) + ", antenna (losses) " +
            Kelvin(noise.physical) + "</dd>\n";
    std::string elevations;
    for (const double elevation : noise.elevations) {
      elevations += (elevations.empty() ? "" : ", ") + Short(elevation);
    }
    html += "<dt>Elevations of the peak</dt><dd>" + HtmlEscaped(elevations) + " degrees</dd>\n";
  } else {
    html += "<dt>Temperatures</dt><dd>none: no --gt</dd>\n";
  }
  return html + "</dl>\n";
}

std::string HtmlReport::Page() const {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>orvane-convert report</title>\n<style>";
  html += kStyle;
  html += "</style>\n</head>\n<body>\n<h1>orvane-convert report</h1>\n<nav>"
          "<a href=\"#results\">Results</a><a href=\"#charts\">Charts</a>"
          "<a href=\"#pictures\">Pictures</a><a href=\"#run\">Run</a></nav>\n";
  html += "<section id=\"results\">\n<h2>Results</h2>\n" + Table() + "</section>\n";
  html += "<section id=\"charts\">\n<h2>Charts against frequency</h2>\n" + Charts() +
          "</section>\n";
  html += "<section id=\"pictures\">\n<h2>Pictures</h2>\n" + Pictures() + "</section>\n";
  html += "<section id=\"run\">\n<h2>Run</h2>\n" + Run() + "</section>\n</body>\n</html>\n";
  return html;
}

}  // namespace orvane
