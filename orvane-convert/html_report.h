#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/feed_point.h"
#include "conversion/pattern_figures.h"
#include "orvane-convert/batch_options.h"
#include "orvane-convert/noise_report.h"
#include "orvane-convert/pattern_picture.h"
#include "orvane-convert/result_output.h"

// --report: one HTML page of every result of the call, readable from disk with no network and no
// script. It keeps of each result only its figures and its picture, not its values, so that a
// sweep of hundreds of patterns holds a few tens of kilobytes each.
namespace orvane {

// A result's picture as an <svg> element to stand inside the page: `drawn` is its SVG file when
// --plot drew one, otherwise it is drawn here, by the same description and SVG writer. None when
// it cannot be drawn.
std::optional<std::string> InlinePictureSvg(const AnalysedPattern& pattern,
                                            const PictureTitle& title,
                                            const std::optional<std::string>& drawn);

class HtmlReport final : public ResultOutput {
 public:
  // args: the command line after the program's name, shown on the page.
  HtmlReport(const BatchOptions& options, std::span<const std::string_view> args,
             std::string version);

  void Written(const WrittenResult& result) override;
  void Refused(const std::string& table, const BatchFailure& failure) override;

  // The whole page, dated now.
  std::string Page() const;

 private:
  struct Row {
    std::string table;
    std::string name;  // the result as written; empty when refused
    std::optional<double> mhz;  // a NEC-2 pattern's frequency
    std::optional<std::string> array;  // with --array: "2x2 at 2.90 m x 3.20 m"
    std::optional<PatternFigures> figures;
    std::optional<FeedPoint> feedPoint;  // none for a table
    std::optional<NoiseReport> noise;
    std::optional<std::string> refusal;  // the message the run printed
    std::optional<std::string> picture;  // inline SVG
    std::optional<std::string> pictureFile;  // the file --plot wrote
  };
  // The rows of one NEC-2 output, or of the tables, with their place in rows_.
  struct Group {
    std::string table;  // the output; empty for the tables
    std::vector<std::size_t> rows;
  };

  std::vector<Group> Groups() const;
  std::string Table(const Group& group) const;
  std::string Feeds(const Group& group, std::size_t number) const;
  std::string Charts(const Group& group, std::size_t number) const;
  std::string Pictures(const std::vector<Group>& groups) const;
  std::string Run() const;
  std::string Link(const std::string& name, const std::string& shown) const;

  const BatchOptions& options_;
  std::vector<std::string> args_;
  std::string version_;
  std::vector<Row> rows_;
};

}  // namespace orvane
