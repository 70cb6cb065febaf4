/*
 * Reads a NEC-2 engine output after its opening lines were read to tell its kind. OpeningLines
 * buffers those lines and replays them before the rest of its source. EngineOutput feeds the
 * buffered lines to its NecOutputReader first, then pulls further lines, handing each completed
 * section to a callback that names and writes it or refuses it.
 */
#include "orvane-convert/nec_conversion.h"

#include <map>
#include <optional>
#include <utility>

namespace orvane {

OpeningLines::OpeningLines(TableLineSource& source, std::size_t count) : source_(source) {
  Text line;
  while (lines_.size() < count) {
    stop_ = source_.NextLine(line);
    if (stop_ != Next::kLine) break;
    lines_.push_back(std::move(line));
  }
}

TableLineSource::Next OpeningLines::NextLine(Text& line) {
  if (given_ < lines_.size()) {
    line = std::move(lines_[given_++]);
    return Next::kLine;
  }
  // When the opening stopped early at the end or at a failure, that same outcome is returned again
  // rather than reading the source past it.
  if (stop_ != Next::kLine) return stop_;
  return source_.NextLine(line);
}

bool IsEngineOutput(const std::vector<Text>& opening) {
  for (const Text& line : opening) {
    if (ShowsEngineOutput(line)) return true;
  }
  return false;
}

EngineOutput::EngineOutput(std::unique_ptr<TableInput> input, std::unique_ptr<TableStream> lines,
                           const std::vector<Text>& opening, std::string stem, char mark)
    : input_(std::move(input)), lines_(std::move(lines)), stem_(std::move(stem)), mark_(mark) {
  // The opening was already consumed from the stream, so the reader gets it here; without this it
  // would start mid-output.
  for (const Text& line : opening) reader_.AddLine(line);
}

EngineOutput::~EngineOutput() = default;

void EngineOutput::Convert(bool oneResult,
                           const std::function<void(const ConvertedResult&)>& write,
                           const std::function<void(BatchFailure)>& refuse) {
  std::map<std::string, int> resultsNamed;  // per frequency
  std::optional<ConvertedResult> held;      // with oneResult, the whole sphere found
  int wholeSpheres = 0;
  const auto handOn = [&](NecSection section) {
    if (section.refusal) {
      refuse({section.refusal->kind == NecRefusal::Kind::kNotOneDegree ? kTableNotOneDegree
                                                                        : kTableWrongFormat,
              std::move(section.refusal->message)});
      return;
    }
    // With oneResult, a second whole sphere drops the held one; later spheres only raise the count
    // that the usage error reports.
    if (++wholeSpheres > 1 && oneResult) {
      held.reset();
      return;
    }
    const std::string frequency =
        section.frequencyMhz ? "-" + *section.frequencyMhz + "MHz" : std::string();
    // Refused sections returned above, so they take no number. Two sections with frequency text F
    // give <stem>-FMHz.txt, then <stem>-FMHz-2.txt.
    const int count = ++resultsNamed[frequency];
    ConvertedResult result{
        stem_ + frequency + (count > 1 ? "-" + std::to_string(count) : "") + ".txt",
        ResultTextOf(*section.values, mark_), section.frequencyMhz, section.mhz};
    result.feedPoint = std::move(section.feedPoint);
    result.radiatedShare = section.radiatedShare;
    section.values.reset();
    if (oneResult) {
      held = std::move(result);
    } else {
      write(result);
    }
  };

  Text line;
  for (;;) {
    while (auto section = reader_.TakeSection()) handOn(std::move(*section));
    const TableLineSource::Next next = lines_->NextLine(line);
    if (next == TableLineSource::Next::kFailed) {
      // Returns without Finish or the final checks; results already written stay written.
      refuse(ReadFailure(*lines_));
      return;
    }
    if (next == TableLineSource::Next::kEnd) break;
    reader_.AddLine(line);
  }
  reader_.Finish();
  while (auto section = reader_.TakeSection()) handOn(std::move(*section));
  if (!reader_.sawHeading()) {
    refuse({kTableWrongFormat,
            "the NEC-2 output holds no radiation pattern (no RADIATION PATTERNS section with a "
            "THETA PHI ... TOTAL column header)"});
  } else if (oneResult && wholeSpheres > 1) {
    refuse({kUsageError, "gives " + std::to_string(wholeSpheres) +
                             " results; use --out-dir to write them"});
  } else if (held) {
    write(*held);
  }
}

}  // namespace orvane
