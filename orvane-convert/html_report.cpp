/*
 * Builds one HTML page from the results of a batch run. Written adds a Row for each result and
 * Refused adds one for each refused table. Page then splits the rows with Groups into one group
 * per engine output plus one group of plain tables. For each output group it writes the feed
 * points (Feeds), the charts against frequency (Charts) and the figures (Table); the plain tables
 * get only the figures. The pictures and the run's command, version, date and options follow. Best
 * values are marked through ColumnBest at the two decimals printed, and file links are made
 * relative to the page's resolved folder.
 */
#include "orvane-convert/html_report.h"

#include <time.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "orvane-convert/array_conversion.h"
#include "orvane-convert/feed_sweep.h"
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
constexpr double kSwrLevels[] = {2, 1.5};
// The SWR chart's top: above it a match is of no use, and a far larger value would flatten the rest.
constexpr double kSwrCap = 10;

// The .scroll rules keep the header row and the first column in view while the table scrolls. The
// first header cell has the highest z-index, so it stays above both. td.best::after appends the
// star that the page's help text speaks of.
constexpr std::string_view kStyle = R"(
body { font-family: sans-serif; margin: 1em 2em; color: #111; }
nav a { margin-right: 1.2em; }
table { border-collapse: separate; border-spacing: 0; font-size: 0.85em; }
th, td { border: 1px solid #bbb; padding: 0.2em 0.45em; vertical-align: top; background: #fff; }
th { background: #eee; }
.scroll { overflow: auto; max-height: 85vh; max-width: 100%; }
.scroll thead th { position: sticky; top: 0; z-index: 2; }
.scroll th:first-child, .scroll td:first-child { position: sticky; left: 0; z-index: 1; }
.scroll thead th:first-child { z-index: 3; }
td.name { min-width: 12em; max-width: 22em; overflow-wrap: anywhere; }
td.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td.best { font-weight: bold; background: #d9f2d9; }
td.best::after { content: " \2605"; color: #2a7a2a; }
tr.refused td { color: #a00000; }
td.none { color: #777; font-style: italic; }
table.feeds ul { margin: 0; padding-left: 1.1em; }
figure { margin: 0 0 1em 0; }
.charts { display: flex; flex-wrap: wrap; column-gap: 1.5em; }
figure.chart svg { width: 640px; max-width: 100%; height: auto; }
figure.picture svg { width: 1100px; max-width: 100%; height: auto; border: 1px solid #ddd; }
figcaption { font-size: 0.9em; }
dt { font-weight: bold; }
code { white-space: pre-wrap; word-break: break-all; }
)";

// Gives an empty string when there is no value.
std::string Fixed(const std::optional<double>& value, int decimals) {
  return value ? FixedDecimals(*value, decimals) : std::string();
}

// The engine's "7.8146E+01" as the decimal it stands for, every digit kept: "78.146".
std::string EngineDecimal(const std::string& text, double value) {
  const std::size_t e = text.find('E');
  const std::size_t dot = text.find('.');
  // A mantissa with no dot, or with its dot after the E, has no decimals.
  const int mantissaDecimals =
      dot == std::string::npos || dot > e ? 0 : static_cast<int>(e - dot - 1);
  const int exponent = std::atoi(text.c_str() + e + 1);
  // The number of decimals kept is the mantissa's decimals less the exponent, and never below 0.
  // For 7.8146E+01 that is 4 - 1 = 3, giving 78.146. For 1.25E-02 it is 2 + 2 = 4, giving 0.0125.
  return FixedDecimals(value, std::max(0, mantissaDecimals - exponent));
}

// An argument as a shell would take it back.
std::string ShellWord(std::string_view arg) {
  const std::string quoted = QuotedName(arg);
  // QuotedName's form is used whenever it differs from the argument.
  if (quoted != arg) return quoted;
  const bool plain = !arg.empty() && std::all_of(arg.begin(), arg.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("_./=,:@%+-").find(c) !=
                                                              std::string_view::npos;
  });
  // A bare word must be non-empty and made only of letters, digits and the listed signs. Anything
  // else goes in single quotes, with each quote inside written as '\'': it's becomes 'it'\''s'.
  if (plain) return std::string(arg);
  std::string word = "'";
  for (const char c : arg) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// Values compared as the page prints them, with two decimals.
long long Hundredths(double value) {
  // 12.344 and 12.341 both give 1234, so they count as equal, just as their printed 12.34 are.
  return std::llround(value * 100);
}

// A best cell gets the class that the style marks with a green background and a star, and a "best"
// tooltip.
std::string Cell(const std::string& text, std::string_view classes, bool best = false) {
  return "<td class=\"num " + std::string(classes) + (best ? " best" : "") + "\"" +
         (best ? " title=\"best\"" : "") + ">" + HtmlEscaped(text) + "</td>";
}

// The cell spans `columns` cells, so a row with a missing group of values keeps the header's
// count.
std::string NoneCell(std::string_view why, int columns = 1) {
  return "<td class=\"none\"" +
         (columns > 1 ? " colspan=\"" + std::to_string(columns) + "\"" : std::string()) + ">" +
         HtmlEscaped(why) + "</td>";
}

std::string Now() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  char text[64] = "";
  // The text starts empty, so a failing localtime_r leaves the date blank.
  if (::localtime_r(&now, &local) != nullptr) {
    ::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
  }
  return text;
}

// A number as the command line gave it: its shortest decimal, "5.125", "290", "2.7".
std::string AsGiven(double value) {
  char text[32];
  // std::to_chars with no format writes the shortest text that reads back as the same double:
  // 5.125 stays 5.125 and 290.0 becomes 290. Two fixed decimals are used only if the buffer is too
  // small.
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return error == std::errc() ? std::string(text, end) : FixedDecimals(value, 2);
}

std::string Kelvin(double value) {
  return AsGiven(value) + " K";
}

std::string Ohms(std::string_view given) {
  return std::string(given) + " \u03a9";
}

std::string Mhz(double value) {
  return FixedDecimals(value, 3);
}

// The best of a column, where best is plain, and only where its values differ: a mark on every
// row of a column of equal values would tell nothing.
class ColumnBest {
 public:
  explicit ColumnBest(bool highest) : highest_(highest) {}
  // Only the extremes are kept, in hundredths; the first value sets both.
  void Add(double value) {
    const long long hundredths = Hundredths(value);
    low_ = any_ ? std::min(low_, hundredths) : hundredths;
    high_ = any_ ? std::max(high_, hundredths) : hundredths;
    any_ = true;
  }
  bool IsBest(double value) const {
    // No value at all, or every value equal at two decimals, means no mark.
    if (!any_ || low_ == high_) return false;
    // Every value that ties the extreme at two decimals is marked, so several rows can share the
    // mark.
    return Hundredths(value) == (highest_ ? high_ : low_);
  }

 private:
  bool highest_;
  bool any_ = false;
  long long low_ = 0;
  long long high_ = 0;
};

// A feed point by its tag and segment, as the engine names it.
std::string FeedName(const Excitation& feed) {
  return "tag " + std::to_string(feed.tag) + ", segment " + std::to_string(feed.segment);
}

}  // namespace

std::optional<std::string> InlinePictureSvg(const AnalysedPattern& pattern,
                                            const PictureTitle& title,
                                            const std::optional<std::string>& drawn) {
  // A drawing that is passed in is used as it is; otherwise the pattern is drawn as SVG here.
  std::optional<std::string> file =
      drawn ? drawn : DrawPatternPicture(pattern, title, PictureFormat::kSvg);
  if (!file) return std::nullopt;
  // An element within the page: the file's declaration is left out.
  const std::size_t start = file->find("<svg");
  // With no svg element there is nothing to inline. Pictures then prints that the picture could
  // not be drawn.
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
  row.mhz = written.result.mhz;
  if (written.result.array) row.array = ArrayCaption(*written.result.array);
  row.figures = written.pattern.figures;
  row.feedPoint = written.result.feedPoint;
  if (written.noise) row.noise = *written.noise;
  // The part after the last '/'. With no '/', rfind gives npos, and npos + 1 wraps to 0, so the
  // whole name is kept.
  const std::string shortName = written.name.substr(written.name.rfind('/') + 1);
  const bool drawnSvg = options_.plot == PictureFormat::kSvg;
  // The SVG already drawn for the result is reused only when the pictures asked for are SVG. For
  // any other format, or none, one is drawn here for the page.
  row.picture = InlinePictureSvg(written.pattern,
                                 {shortName, written.result.frequencyMhz, row.array},
                                 drawnSvg ? written.result.picture : std::nullopt);
  // The picture's file is linked only when pictures were asked for and this result's picture was
  // drawn.
  if (options_.plot && written.result.picture) {
    row.pictureFile = PictureName(written.name, *options_.plot);
  }
  rows_.push_back(std::move(row));
}

void HtmlReport::Refused(const std::string& table, const BatchFailure& failure) {
  Row row;
  row.table = table;
  // A refused row holds only its table and message. Groups places it with its output only if the
  // same table also gave a result that was not refused.
  row.refusal = failure.message;
  rows_.push_back(std::move(row));
}

std::string HtmlReport::Link(const std::string& name, const std::string& shown) const {
  // A result from the standard stream has no file to link, so its name is shown bare.
  if (name == kStandardStream) return shown;
  namespace fs = std::filesystem;
  // Both folders as they really are, links resolved, so that the page's links hold when it is
  // opened by its real path as well as through a linked folder.
  const auto realFolder = [](const fs::path& file) {
    std::error_code error;
    fs::path folder = fs::absolute(file, error).parent_path();
    fs::path real = fs::weakly_canonical(folder, error);
    // A folder that cannot be resolved is still used, only tidied lexically.
    return error ? folder.lexically_normal() : real;
  };
  std::error_code error;
  const bool toStandardOutput = options_.report->path == kStandardStream;
  // A page written to standard output is taken to lie in the current folder.
  const fs::path pageFolder =
      toStandardOutput
          ? fs::weakly_canonical(fs::current_path(error), error)
          : realFolder(fs::weakly_canonical(fs::absolute(options_.report->path, error), error));
  // With no page folder, no relative link can be made, so the name stays plain text.
  if (error) return shown;
  // Only the folder is resolved and the file's own name is put back, so a linked file is pointed
  // at by its own name.
  const fs::path target = realFolder(fs::path(name)) / fs::path(name).filename();
  fs::path relative = target.lexically_relative(pageFolder);
  // lexically_relative gives an empty path when the two share no root; such a target is linked by
  // its absolute path.
  if (relative.empty()) relative = target;
  return "<a href=\"" + HtmlEscaped(UrlPath(relative.string())) + "\">" + shown + "</a>";
}

std::vector<HtmlReport::Group> HtmlReport::Groups() const {
  // An engine output is told by its frequencies and feed points, which a table has not.
  std::set<std::string> outputs;
  for (const Row& row : rows_) {
    // A table counts as an engine output when any result of it that was not refused has a
    // frequency or a feed point.
    if (!row.refusal && (row.mhz || row.feedPoint)) outputs.insert(row.table);
  }
  std::vector<Group> groups;
  Group tables;
  std::map<std::string, std::size_t> placeOf;
  for (std::size_t index = 0; index < rows_.size(); ++index) {
    const std::string& table = rows_[index].table;
    if (!outputs.contains(table)) {
      tables.rows.push_back(index);
      continue;
    }
    // placeOf maps each output to its group, so outputs keep the order of their first row.
    auto [place, added] = placeOf.try_emplace(table, groups.size());
    if (added) groups.push_back({table, {}});
    groups[place->second].rows.push_back(index);
  }
  // Every other row, refused or a plain table's, goes into one group with an empty name, placed
  // last.
  if (!tables.rows.empty()) groups.push_back(std::move(tables));
  return groups;
}

std::string HtmlReport::Table(const Group& group) const {
  const std::vector<double> elevations =
      options_.noise ? options_.noise->elevations : std::vector<double>{};
  ColumnBest bestPeak(true), bestBack(true), bestSwr(false);
  // One ColumnBest for each elevation's G/T.
  std::vector<ColumnBest> bestMerit(elevations.size(), ColumnBest(true));
  const double z0 = options_.report->lineOhms;
  // The first pass finds each column's extremes within this group only, so a mark compares rows of
  // one output.
  for (const std::size_t index : group.rows) {
    const Row& row = rows_[index];
    if (!row.figures) continue;
    bestPeak.Add(row.figures->peakDbi);
    if (row.figures->frontToBackDb) bestBack.Add(*row.figures->frontToBackDb);
    if (row.noise && !row.noise->refusal) {
      for (std::size_t k = 0; k < row.noise->elevations.size(); ++k) {
        bestMerit[k].Add(row.noise->elevations[k].merit);
      }
    }
    if (row.feedPoint) {
      for (const Excitation& feed : row.feedPoint->excitations) {
        // Every excitation's SWR takes part; a feed whose R is 0 or below has no SWR and is left
        // out.
        if (auto swr = StandingWaveRatio(feed.resistance, feed.reactance, z0)) bestSwr.Add(*swr);
      }
    }
  }

  std::string html =
      "<div class=\"scroll\"><table class=\"figures\">\n<thead>\n<tr><th>Result</th>"
      "<th>Frequency (MHz)</th><th>Peak gain (dBi)</th><th>Peak azimuth (&deg;)</th>"
      "<th>Peak elevation (&deg;)</th><th>Front-to-back (dB)</th>"
      "<th>-3 dB beamwidth, azimuth (&deg;)</th>"
      "<th>-3 dB beamwidth, elevation (&deg;)</th><th>Take-off angle (&deg;)</th>"
      "<th>Average gain (dB)</th>";
  html += "<th>Excitation (tag, segment)</th><th>Feed R (&Omega;)</th><th>Feed X (&Omega;)</th>"
          "<th>SWR (Z0 " +
          HtmlEscaped(Ohms(options_.report->lineOhmsText)) + ")</th>";
  for (const double elevation : elevations) {
    const std::string at = HtmlEscaped(AsGiven(elevation));
    html += "<th>TA at " + at + "&deg; (K)</th><th>G/T at " + at + "&deg; (dB/K)</th>";
  }
  if (options_.noise) html += "<th>TLOSS (K)</th>";
  html += "</tr>\n</thead>\n<tbody>\n";
  // The count is 10 figure columns, plus 4 feed columns, plus two per elevation and TLOSS when
  // noise is asked for. A refused row spans all of them except its name cell.
  const int columns = 10 + 2 * static_cast<int>(elevations.size()) + (options_.noise ? 1 : 0) + 4;

  for (const std::size_t index : group.rows) {
    const Row& row = rows_[index];
    if (row.refusal) {
      const std::string shown = HtmlEscaped(ShownName(row.table));
      html += "<tr class=\"refused\"><td class=\"name\" title=\"" + shown + "\">" + shown +
              "</td><td colspan=\"" + std::to_string(columns - 1) + "\">refused: " +
              HtmlEscaped(*row.refusal) + "</td></tr>\n";
      continue;
    }
    // Rows are numbered by their place among all rows, not within the group, so the result and
    // picture anchors stay unique across sections.
    const std::string number = std::to_string(index + 1);
    const std::string shown = HtmlEscaped(ShownName(row.name));
    html += "<tr class=\"result\" id=\"result-" + number + "\"><td class=\"name\" title=\"" +
            shown + "\">" + Link(row.name, shown) +
            (row.array ? " " + HtmlEscaped(*row.array) : "") + " <a href=\"#picture-" + number +
            "\">picture</a></td>";
    html += row.mhz ? Cell(Mhz(*row.mhz), "frequency") : NoneCell("table");
    if (!row.figures) {
      // The 8 columns run from peak gain to average gain.
      html += NoneCell("no gain values", 8);
    } else {
      const PatternFigures& f = *row.figures;
      std::string peak = f.peakText;
      // The peak is shown as the table printed it, with a decimal comma shown as a dot.
      std::ranges::replace(peak, ',', '.');
      html += Cell(peak, "peak", bestPeak.IsBest(f.peakDbi));
      // The analysed peak, as the picture's caption and --gt take it.
      html += Cell(std::to_string(f.wholePeak.azimuth), "azimuth");
      html += Cell(std::to_string(f.wholePeak.elevation), "elevation");
      html += f.frontToBackDb
                  ? Cell(Fixed(f.frontToBackDb, 2), "back", bestBack.IsBest(*f.frontToBackDb))
                  : NoneCell("none");
      html += f.azimuthBeamwidthDeg ? Cell(Fixed(f.azimuthBeamwidthDeg, 1), "beamwidth-azimuth")
                                    : NoneCell("none");
      html += f.elevationBeamwidthDeg
                  ? Cell(Fixed(f.elevationBeamwidthDeg, 1), "beamwidth-elevation")
                  : NoneCell("none");
      // Over ground, the take-off angle is the peak's elevation and no average gain is given. In
      // free space it is the reverse.
      html += f.overGround ? Cell(std::to_string(f.wholePeak.elevation), "takeoff")
                           : NoneCell("free space");
      html += f.overGround         ? NoneCell("over ground")
              : f.averageGainDb ? Cell(Fixed(f.averageGainDb, 2), "average")
                                : NoneCell("none");
    }
    if (!row.feedPoint) {
      html += NoneCell("a table has no feed point", 4);
    } else if (row.feedPoint->excitations.empty()) {
      // The feed table's reason for having no excitation, or nothing when it gave none.
      html += NoneCell("no feed point: " + row.feedPoint->missing.value_or(""), 4);
    } else {
      std::string tags, resistances, reactances, swrs;
      bool best = false;
      for (const Excitation& feed : row.feedPoint->excitations) {
        // Several excitations share one cell per column, one line each.
        const std::string br = tags.empty() ? "" : "<br>";
        tags += br + std::to_string(feed.tag) + ", " + std::to_string(feed.segment);
        resistances += br + HtmlEscaped(EngineDecimal(feed.resistanceText, feed.resistance));
        reactances += br + HtmlEscaped(EngineDecimal(feed.reactanceText, feed.reactance));
        const auto swr = StandingWaveRatio(feed.resistance, feed.reactance, z0);
        // The text is left unescaped because it is already HTML.
        swrs += br + (swr ? FixedDecimals(*swr, 2) : std::string("no match (R &le; 0)"));
        // The SWR cell is marked best if any of its lines ties the best.
        best = best || (swr && bestSwr.IsBest(*swr));
      }
      html += "<td class=\"num excitation\">" + tags + "</td><td class=\"num resistance\">" +
              resistances + "</td><td class=\"num reactance\">" + reactances +
              "</td><td class=\"num swr" + (best ? " best\" title=\"best" : std::string()) +
              "\">" + swrs + "</td>";
    }
    if (options_.noise) {
      if (!row.noise || row.noise->refusal) {
        // A refusal's message fills the noise columns: two per elevation plus TLOSS.
        html += NoneCell(row.noise && row.noise->refusal ? row.noise->refusal->message
                                                         : "no antenna temperature",
                         2 * static_cast<int>(elevations.size()) + 1);
      } else {
        for (std::size_t k = 0; k < row.noise->elevations.size(); ++k) {
          const NoiseAtElevation& at = row.noise->elevations[k];
          html += Cell(FixedDecimals(at.kelvin, 2), "ta");
          html += Cell(FixedDecimals(at.merit, 2), "gt", bestMerit[k].IsBest(at.merit));
        }
        html += Cell(FixedDecimals(row.noise->lossKelvin, 2), "tloss");
      }
    }
    html += "</tr>\n";
  }
  return html + "</tbody>\n</table></div>\n";
}

namespace {

// The rows of an output with a frequency, in the order of frequency (the order of the call among
// equals).
template <typename RowType>
std::vector<const RowType*> ByFrequency(const std::vector<RowType>& rows,
                                        const std::vector<std::size_t>& indices) {
  std::vector<const RowType*> swept;
  for (const std::size_t index : indices) {
    if (!rows[index].refusal && rows[index].mhz) swept.push_back(&rows[index]);
  }
  // stable_sort keeps the call's order among equal frequencies, and FeedsOf relies on that to keep
  // the first result.
  std::ranges::stable_sort(swept, [](const RowType* a, const RowType* b) { return *a->mhz < *b->mhz; });
  return swept;
}

// Each feed point of the sweep, by tag and segment in the order first met, with its steps: one per
// frequency (the first result of a frequency that several give).
template <typename RowType>
std::vector<std::pair<Excitation, std::vector<FeedStep>>> FeedsOf(
    const std::vector<const RowType*>& swept) {
  std::vector<std::pair<Excitation, std::vector<FeedStep>>> feeds;
  for (const RowType* row : swept) {
    if (!row->feedPoint) continue;
    for (const Excitation& feed : row->feedPoint->excitations) {
      // Feed points are matched by tag and segment only, with a linear search for each excitation.
      auto found = std::ranges::find_if(feeds, [&](const auto& known) {
        return known.first.tag == feed.tag && known.first.segment == feed.segment;
      });
      if (found == feeds.end()) found = feeds.insert(feeds.end(), {feed, {}});
      std::vector<FeedStep>& steps = found->second;
      // The rows come sorted, so a repeated frequency is the last step pushed; each later result
      // at that frequency is dropped.
      if (!steps.empty() && steps.back().mhz == *row->mhz) continue;
      steps.push_back({*row->mhz, feed.resistance, feed.reactance});
    }
  }
  return feeds;
}

std::string BandsHtml(const std::vector<MatchedBand>& bands) {
  if (bands.empty()) return "none";
  std::string html = "<ul>";
  for (const MatchedBand& band : bands) {
    html += "<li class=\"band\"><span class=\"low\">" +
            (band.lowMhz ? Mhz(*band.lowMhz) : std::string("below")) +
            "</span> &ndash; <span class=\"high\">" +
            (band.highMhz ? Mhz(*band.highMhz) : std::string("above")) + "</span> MHz";
    // A band that runs off an end of the sweep has no width to show.
    if (const auto width = band.WidthPercent()) {
      html += ", <span class=\"width\">" + FixedDecimals(*width, 1) + "</span> %";
    }
    html += "</li>";
  }
  return html + "</ul>";
}

}  // namespace

std::string HtmlReport::Feeds(const Group& group, std::size_t number) const {
  const auto swept = ByFrequency(rows_, group.rows);
  const auto feeds = FeedsOf(swept);
  if (feeds.empty()) {
    return "<p class=\"no-feeds\">The engine printed no feed point for this output: no "
           "resonance, band or SWR to show.</p>\n";
  }
  const double z0 = options_.report->lineOhms;
  std::string html = "<table class=\"feeds\" id=\"feeds-" + std::to_string(number) +
                     "\">\n<thead><tr><th>Feed point</th><th>Resonances (X = 0)</th>";
  // One column per SWR level, 2 first and then 1.5.
  for (const double level : kSwrLevels) {
    html += "<th>SWR &le; " + AsGiven(level) + " against " + HtmlEscaped(Ohms(options_.report->lineOhmsText)) + "</th>";
  }
  html += "</tr></thead>\n<tbody>\n";
  for (const auto& [feed, steps] : feeds) {
    html += "<tr class=\"feed\" data-tag=\"" + std::to_string(feed.tag) + "\" data-segment=\"" +
            std::to_string(feed.segment) + "\"><td>" + FeedName(feed) + "</td><td class=\"resonances\">";
    // Resonances and bands are read from the steps of this output alone, one frequency per step.
    const std::vector<Resonance> resonances = ResonancesOf(steps);
    if (resonances.empty()) {
      html += "none found";
    } else {
      html += "<ul>";
      for (const Resonance& resonance : resonances) {
        html += "<li class=\"resonance\"><span class=\"mhz\">" + Mhz(resonance.mhz) +
                "</span> MHz, R <span class=\"ohms\">" + FixedDecimals(resonance.resistance, 2) +
                "</span> &Omega;" + (resonance.antiResonance ? " (anti-resonance)" : "") + "</li>";
      }
      html += "</ul>";
    }
    html += "</td>";
    for (const double level : kSwrLevels) {
      html += "<td class=\"bands swr-" + AsGiven(level) + "\">" +
              BandsHtml(MatchedBandsOf(steps, z0, level)) + "</td>";
    }
    html += "</tr>\n";
  }
  return html + "</tbody>\n</table>\n";
}

std::string HtmlReport::Charts(const Group& group, std::size_t number) const {
  const auto swept = ByFrequency(rows_, group.rows);
  std::set<double> frequencies;
  for (const Row* row : swept) frequencies.insert(*row->mhz);
  // Distinct frequencies are counted, so several results at one frequency still make a single
  // point on the axis.
  if (frequencies.size() < kFewestChartFrequencies) {
    return "<p class=\"no-charts\">This output gives " + std::to_string(frequencies.size()) +
           " frequencies, fewer than " + std::to_string(kFewestChartFrequencies) +
           ": no chart against frequency.</p>\n";
  }
  const std::string suffix = "-" + std::to_string(number);
  const auto point = [](const Row* row, std::optional<double> value) {
    return ChartPoint{*row->mhz, value};
  };
  std::vector<Chart> charts;
  std::string html;

  Chart gain{"chart-gain" + suffix, "Peak gain", "dBi", {{"peak gain", {}, false, 0}}, {}};
  Chart back{"chart-back" + suffix, "Front-to-back ratio", "dB", {{"front-to-back", {}, false, 1}},
             {}};
  bool anyBack = false;
  for (const Row* row : swept) {
    // A result without gain figures still gives a point with no value, so each curve keeps every
    // frequency.
    gain.series[0].points.push_back(
        point(row, row->figures ? std::optional(row->figures->peakDbi) : std::nullopt));
    const std::optional<double> ratio = row->figures ? row->figures->frontToBackDb : std::nullopt;
    anyBack = anyBack || ratio;
    back.series[0].points.push_back(point(row, ratio));
  }
  charts.push_back(std::move(gain));
  // The front-to-back chart is added only when some result has a ratio.
  if (anyBack) charts.push_back(std::move(back));

  const auto feeds = FeedsOf(swept);
  if (!feeds.empty()) {
    const double z0 = options_.report->lineOhms;
    Chart swr{"chart-swr" + suffix, "SWR against " + Ohms(options_.report->lineOhmsText), "", {}, {}, 1.0, kSwrCap};
    // Each SWR level is drawn as a labelled line across the chart; its top is kSwrCap.
    for (const double level : kSwrLevels) swr.levels.push_back({level, "SWR " + AsGiven(level)});
    Chart impedance{"chart-impedance" + suffix, "Feed point impedance: R (solid), X (dashed)",
                    "\u03a9", {}, {{0, "X = 0"}}};
    for (std::size_t k = 0; k < feeds.size(); ++k) {
      const auto& [feed, steps] = feeds[k];
      // A feed's SWR, R and X series share the index k; only X is dashed, as the chart's title
      // says.
      ChartSeries ratio{FeedName(feed), {}, false, k};
      ChartSeries resistance{"R, " + FeedName(feed), {}, false, k};
      ChartSeries reactance{"X, " + FeedName(feed), {}, true, k};
      for (const FeedStep& step : steps) {
        ratio.points.push_back({step.mhz, StandingWaveRatio(step.resistance, step.reactance, z0)});
        resistance.points.push_back({step.mhz, step.resistance});
        reactance.points.push_back({step.mhz, step.reactance});
      }
      swr.series.push_back(std::move(ratio));
      impedance.series.push_back(std::move(resistance));
      impedance.series.push_back(std::move(reactance));
    }
    charts.push_back(std::move(swr));
    charts.push_back(std::move(impedance));
  }

  std::string after;
  if (options_.noise) {
    Chart merit{"chart-gt" + suffix, "G/T at each elevation of the peak", "dB/K", {}, {}};
    bool anyMerit = false;
    std::optional<std::string> why;
    const std::vector<double>& elevations = options_.noise->elevations;
    for (std::size_t k = 0; k < elevations.size(); ++k) {
      ChartSeries series{"G/T at " + AsGiven(elevations[k]) + "\u00b0", {}, false, k};
      for (const Row* row : swept) {
        std::optional<double> value;
        if (row->noise && !row->noise->refusal && k < row->noise->elevations.size()) {
          value = row->noise->elevations[k].merit;
        } else if (row->noise && row->noise->refusal && !why) {
          why = row->noise->refusal->message;
        }
        anyMerit = anyMerit || value;
        series.points.push_back(point(row, value));
      }
      merit.series.push_back(std::move(series));
    }
    // With no G/T value anywhere, the chart is left out and a note follows the charts instead.
    if (anyMerit) {
      charts.push_back(std::move(merit));
    } else {
      after = "<p class=\"no-gt\">No G/T chart: no result of this output has an antenna "
              "temperature" + (why ? " (" + HtmlEscaped(*why) + ")" : std::string()) + ".</p>\n";
    }
  }
  html += "<div class=\"charts\">\n";
  for (const Chart& chart : charts) {
    html += "<figure class=\"chart\" id=\"" + chart.id + "\">\n" + ChartSvg(chart) + "</figure>\n";
  }
  return html + "</div>\n" + after;
}

std::string HtmlReport::Pictures(const std::vector<Group>& groups) const {
  std::string html;
  for (const Group& group : groups) {
    for (const std::size_t index : group.rows) {
      const Row& row = rows_[index];
      // Refused rows have no picture. The numbers match the anchors that Table gave their rows.
      if (row.refusal) continue;
      const std::string number = std::to_string(index + 1);
      html += "<figure class=\"picture\" id=\"picture-" + number + "\">\n";
      html += row.picture ? *row.picture : "<p>The picture could not be drawn.</p>\n";
      const std::string shown = HtmlEscaped(ShownName(row.name));
      html += "<figcaption><a href=\"#result-" + number + "\">" + shown + "</a>";
      if (row.pictureFile) {
        html += " &ndash; " + Link(*row.pictureFile, "the picture's file");
      }
      html += "</figcaption>\n</figure>\n";
    }
  }
  return html;
}

std::string HtmlReport::Run() const {
  std::string command = "orvane-convert";
  // Each argument is shell-quoted, so the shown command can be pasted back into a shell.
  for (const std::string& arg : args_) command += " " + ShellWord(arg);
  std::string html = "<dl>\n<dt>Command</dt><dd><code>" + HtmlEscaped(command) + "</code></dd>\n";
  html += "<dt>Program</dt><dd>orvane-convert (Orvane) " + HtmlEscaped(version_) + "</dd>\n";
  html += "<dt>Date</dt><dd>" + HtmlEscaped(Now()) + "</dd>\n";
  html += "<dt>Line impedance for the SWR</dt><dd>" +
          HtmlEscaped(Ohms(options_.report->lineOhmsText)) + "</dd>\n";
  if (options_.noise) {
    const NoiseOptions& noise = *options_.noise;
    html += "<dt>Temperatures</dt><dd>sky " + Kelvin(noise.sky) + ", earth " +
            Kelvin(noise.earth) + ", receiver " + Kelvin(noise.receiver) + ", antenna (losses) " +
            Kelvin(noise.physical) + "</dd>\n";
    std::string elevations;
    for (const double elevation : noise.elevations) {
      elevations += (elevations.empty() ? "" : ", ") + AsGiven(elevation);
    }
    html += "<dt>Elevations of the peak</dt><dd>" + HtmlEscaped(elevations) + " degrees</dd>\n";
  } else {
    html += "<dt>Temperatures</dt><dd>none: no --gt</dd>\n";
  }
  return html + "</dl>\n";
}

std::string HtmlReport::Page() const {
  const std::vector<Group> groups = Groups();
  std::string nav, sections;
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const Group& group = groups[k];
    const std::string id = "output-" + std::to_string(k + 1);
    // The group of plain tables is the one with an empty name, and it gets only a figures table.
    if (group.table.empty()) {
      nav += "<a href=\"#tables\">Tables</a>";
      sections += "<section id=\"tables\">\n<h2>Tables</h2>\n<p>Tables have no frequency the "
                  "program can trust, and no feed point: their figures stand here, without "
                  "charts.</p>\n" +
                  Table(group) + "</section>\n";
      continue;
    }
    const std::string shown = HtmlEscaped(ShownName(group.table));
    nav += "<a href=\"#" + id + "\">" + shown + "</a>";
    // Each output's section number is its group's place plus one, so the feed and chart ids stay
    // unique on the page.
    sections += "<section class=\"output\" id=\"" + id + "\">\n<h2>NEC-2 output " + shown +
                "</h2>\n<h3>Feed points</h3>\n" + Feeds(group, k + 1) +
                "<h3>Charts against frequency</h3>\n" + Charts(group, k + 1) +
                "<h3>Results</h3>\n" + Table(group) + "</section>\n";
  }
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>orvane-convert report</title>\n<style>";
  html += kStyle;
  html += "</style>\n</head>\n<body>\n<h1>orvane-convert report</h1>\n<nav>" + nav +
          "<a href=\"#pictures\">Pictures</a><a href=\"#run\">Run</a></nav>\n";
  html += "<p class=\"help\">Each NEC-2 output has a section of its own: its feed points' "
          "resonances and SWR bands, its charts on its own frequency axis, and its results. In "
          "each section's table a star and a green cell mark the best value of a column: the "
          "highest peak gain, front-to-back and G/T, the lowest SWR; a column whose values are "
          "all equal has no mark.</p>\n";
  html += sections;
  html += "<section id=\"pictures\">\n<h2>Pictures</h2>\n" + Pictures(groups) + "</section>\n";
  html += "<section id=\"run\">\n<h2>Run</h2>\n" + Run() + "</section>\n</body>\n</html>\n";
  return html;
}

}  // namespace orvane
