#include "conversion/nec_pattern.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <utility>

#include "conversion/checked_table.h"

namespace orvane {
namespace {

constexpr std::int64_t kOneDegree = 100;  // angles are kept in hundredths of a degree
constexpr std::int32_t kThetas = 181;
constexpr std::int32_t kAzimuths = 361;
constexpr std::size_t kFieldWidth = 10;
// The column header may follow its section heading after a few lines (a range and a phase line
// when the pattern request gives a range).
constexpr std::int32_t kMostLinesBeforeColumnHeader = 8;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// The first `count` blank-separated fields of a line; fewer when it has fewer.
template <std::size_t count>
std::size_t Fields(std::string_view line, std::array<std::string_view, count>& fields) {
  std::size_t found = 0;
  std::size_t at = 0;
  while (found < count) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) break;
    const std::size_t start = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    fields[found++] = line.substr(start, at - start);
  }
  return found;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, IsDigit);
}

// "-12.34": an optional minus, digits, a dot and digits, as the engine prints every angle and
// gain of a direction line.
bool IsFixedPoint(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  const std::size_t dot = text.find('.');
  return dot != std::string_view::npos && AllDigits(text.substr(0, dot)) &&
         AllDigits(text.substr(dot + 1));
}

// An angle printed with exactly two decimals, in hundredths of a degree.
std::optional<std::int64_t> Hundredths(std::string_view text) {
  if (!IsFixedPoint(text) || text.size() > kFieldWidth) return std::nullopt;
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  const std::size_t dot = text.find('.');
  if (text.size() - dot - 1 != 2) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : text) {
    if (c != '.') value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

std::string Line(std::int32_t lineNumber) {
  return "line " + GroupedNumber(lineNumber);
}

// Hundredths of a degree as the shortest decimal: 8800 "88", 50 "0.5", 205 "2.05".
std::string Degrees(std::int64_t hundredths) {
  const bool negative = hundredths < 0;
  const std::int64_t magnitude = negative ? -hundredths : hundredths;
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / kOneDegree);
  const std::int64_t fraction = magnitude % kOneDegree;
  if (fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return text;
}

std::string Direction(std::int64_t theta, std::int64_t phi) {
  return "theta " + Degrees(theta) + ", phi " + Degrees(phi);
}

// The distinct values of an angle in a section: a flag per hundredth of 0 to 360 degrees, where
// every angle of a full sphere lies, and a set for the others.
class DistinctAngles {
 public:
  void Insert(std::int64_t angle) {
    if (angle >= 0 && angle < static_cast<std::int64_t>(usual_.size())) {
      usual_[static_cast<std::size_t>(angle)] = true;
    } else {
      others_.insert(angle);
    }
  }

  // The smallest gap between distinct values; none with fewer than two.
  std::optional<std::int64_t> SmallestStep() const {
    std::optional<std::int64_t> step;
    std::optional<std::int64_t> previous;
    const auto visit = [&](std::int64_t angle) {
      if (previous && (!step || angle - *previous < *step)) step = angle - *previous;
      previous = angle;
    };
    auto other = others_.begin();
    for (; other != others_.end() && *other < 0; ++other) visit(*other);
    for (std::size_t angle = 0; angle < usual_.size(); ++angle) {
      if (usual_[angle]) visit(static_cast<std::int64_t>(angle));
    }
    for (; other != others_.end(); ++other) visit(*other);
    return step;
  }

 private:
  std::vector<bool> usual_ = std::vector<bool>(360 * kOneDegree + 1, false);
  std::set<std::int64_t> others_;
};

}  // namespace

struct NecOutputReader::Section {
  explicit Section(bool overGround) : overGround(overGround) {}

  std::int32_t LastTheta() const { return overGround ? 90 : 180; }

  bool overGround;
  std::int32_t lastLine = 0;
  std::unique_ptr<ValueTable> values = std::make_unique<ValueTable>();
  // The line of each whole-degree direction given so far, 0 for none; phi-major like the slots.
  std::vector<std::int32_t> lineOf = std::vector<std::int32_t>(kAzimuths * kThetas, 0);
  DistinctAngles thetas;
  DistinctAngles phis;
  bool phi360Given = false;
  // The first direction, in input order, that is outside the sphere or given again.
  std::optional<std::pair<NecRefusal::Kind, std::string>> firstFault;
};

NecOutputReader::NecOutputReader() = default;
NecOutputReader::~NecOutputReader() = default;

std::optional<std::string> FrequencyHeadingMhz(std::string_view line) {
  std::array<std::string_view, 5> fields;
  if (Fields(line, fields) != 4 || fields[0] != "FREQUENCY" || fields[1] != ":" ||
      fields[3] != "MHz") {
    return std::nullopt;
  }
  // Mantissa and exponent, "1.4100E+01", made exact by moving the decimal point in the digits.
  const std::string_view number = fields[2];
  const std::size_t e = number.find_first_of("Ee");
  if (e == std::string_view::npos) return std::nullopt;
  std::string_view mantissa = number.substr(0, e);
  std::string_view exponentText = number.substr(e + 1);
  const bool negativeExponent = exponentText.starts_with('-');
  if (exponentText.starts_with('-') || exponentText.starts_with('+')) exponentText.remove_prefix(1);
  if (!AllDigits(exponentText) || exponentText.size() > 3) return std::nullopt;
  const int exponent = (negativeExponent ? -1 : 1) * std::atoi(std::string(exponentText).c_str());
  const std::size_t dot = mantissa.find('.');
  const std::string_view whole = mantissa.substr(0, dot);
  const std::string_view decimals =
      dot == std::string_view::npos ? std::string_view() : mantissa.substr(dot + 1);
  if (!AllDigits(whole) || (dot != std::string_view::npos && !AllDigits(decimals))) {
    return std::nullopt;
  }
  std::string digits = std::string(whole) + std::string(decimals);
  long point = static_cast<long>(whole.size()) + exponent;  // digits before the decimal point
  if (point < 1) {
    digits.insert(0, static_cast<std::size_t>(1 - point), '0');
    point = 1;
  }
  if (static_cast<std::size_t>(point) > digits.size()) digits.resize(point, '0');
  std::string integer = digits.substr(0, static_cast<std::size_t>(point));
  std::string fraction = digits.substr(static_cast<std::size_t>(point));
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
  fraction.erase(fraction.find_last_not_of('0') + 1);
  return fraction.empty() ? integer : integer + "." + fraction;
}

void NecOutputReader::AddLine(std::string_view line) {
  ++lineNumber_;
  if (refusal_) return;
  if (state_ == State::kDirections) {
    std::array<std::string_view, 5> fields;
    if (Fields(line, fields) == fields.size() && IsFixedPoint(fields[2]) &&
        IsFixedPoint(fields[3]) && IsFixedPoint(fields[4]) && fields[4].size() <= kFieldWidth) {
      const auto theta = Hundredths(fields[0]);
      const auto phi = Hundredths(fields[1]);
      if (theta && phi) {
        AddDirection(*theta, *phi, fields[4]);
        return;
      }
    }
    EndSection();
    if (refusal_) return;
  }
  std::array<std::string_view, 5> fields;
  switch (state_) {
    case State::kColumnHeader:
      if (Fields(line, fields) == fields.size() && fields[0] == "THETA" && fields[1] == "PHI" &&
          fields[4] == "TOTAL") {
        state_ = State::kUnitsHeader;
        return;
      }
      if (lineNumber_ - headingLine_ <= kMostLinesBeforeColumnHeader) return;
      state_ = State::kSearching;
      break;
    case State::kUnitsHeader:
      if (Fields(line, fields) >= 1 && fields[0] == "DEGREES") {
        StartSection();
        return;
      }
      state_ = State::kSearching;
      break;
    case State::kSearching:
    case State::kDirections:
      break;
  }
  Search(line);
}

void NecOutputReader::Search(std::string_view line) {
  if (environmentNext_ && line.find_first_not_of(" \t\r") != std::string_view::npos) {
    environmentNext_ = false;
    std::array<std::string_view, 3> fields;
    overGround_ = !(Fields(line, fields) == 2 && fields[0] == "FREE" && fields[1] == "SPACE");
  }
  if (line.find("RADIATION PATTERNS") != std::string_view::npos) {
    state_ = State::kColumnHeader;
    headingLine_ = lineNumber_;
  } else if (line.find("ANTENNA ENVIRONMENT") != std::string_view::npos) {
    environmentNext_ = true;
  } else if (line.find("FREQUENCY") != std::string_view::npos) {
    if (auto mhz = FrequencyHeadingMhz(line)) {
      frequencyMhz_ = std::move(mhz);
      engineSeen_ = true;
    }
  } else if (line.find("NUMERICAL ELECTROMAGNETICS CODE") != std::string_view::npos) {
    engineSeen_ = true;
  }
}

void NecOutputReader::StartSection() {
  state_ = State::kDirections;
  section_ = std::make_unique<Section>(overGround_);
  section_->lastLine = lineNumber_;
}

void NecOutputReader::AddDirection(std::int64_t theta, std::int64_t phi, std::string_view total) {
  Section& section = *section_;
  section.lastLine = lineNumber_;
  section.thetas.Insert(theta);
  section.phis.Insert(phi);
  if (section.firstFault) return;

  const bool whole = theta % kOneDegree == 0 && phi % kOneDegree == 0;
  const std::int64_t thetaDeg = theta / kOneDegree;
  const std::int64_t phiDeg = phi / kOneDegree;
  if (!whole || thetaDeg < 0 || thetaDeg > section.LastTheta() || phiDeg < 0 ||
      phiDeg >= kAzimuths) {
    section.firstFault = {NecRefusal::Kind::kIncomplete,
                          Line(lineNumber_) + ": the direction " + Direction(theta, phi) +
                              " lies outside the whole degrees of theta 0 to " +
                              std::to_string(section.LastTheta()) + " and phi 0 to 360" +
                              (section.overGround ? " of a pattern over ground" : "")};
    return;
  }
  const auto azimuth = static_cast<std::int32_t>(phiDeg);
  const auto thetaIndex = static_cast<std::int32_t>(thetaDeg);
  std::int32_t& given = section.lineOf[static_cast<std::size_t>(azimuth * kThetas + thetaIndex)];
  if (given != 0) {
    section.firstFault = {NecRefusal::Kind::kIncomplete,
                          Line(lineNumber_) + ": the direction " + Direction(theta, phi) +
                              " is given twice (first on " + Line(given) + ")"};
    return;
  }
  given = lineNumber_;
  if (azimuth == kAzimuths - 1) section.phi360Given = true;
  std::string field(kFieldWidth - total.size(), ' ');
  field += total;
  section.values->Store(ValueTable::SlotOf(azimuth, thetaIndex), field);
}

void NecOutputReader::EndSection() {
  state_ = State::kSearching;
  const std::unique_ptr<Section> section = std::move(section_);
  const std::string heading = Line(headingLine_);

  const auto thetaStep = section->thetas.SmallestStep();
  const auto phiStep = section->phis.SmallestStep();
  if ((thetaStep && *thetaStep != kOneDegree) || (phiStep && *phiStep != kOneDegree)) {
    std::string found;
    if (thetaStep) found += "theta step " + Degrees(*thetaStep);
    if (phiStep) found += std::string(found.empty() ? "" : ", ") + "phi step " + Degrees(*phiStep);
    Refuse(NecRefusal::Kind::kNotOneDegree,
           heading + ": the radiation pattern is not in 1-degree steps (" + found + " deg. found)");
    return;
  }
  if (section->firstFault) {
    Refuse(section->firstFault->first, std::move(section->firstFault->second));
    return;
  }
  // Without phi 360 the engine's phi 0 stands for it.
  const std::int32_t lastGivenAzimuth = section->phi360Given ? kAzimuths - 1 : kAzimuths - 2;
  for (std::int32_t azimuth = 0; azimuth <= lastGivenAzimuth; ++azimuth) {
    for (std::int32_t theta = 0; theta <= section->LastTheta(); ++theta) {
      if (section->lineOf[static_cast<std::size_t>(azimuth * kThetas + theta)] == 0) {
        Refuse(NecRefusal::Kind::kIncomplete,
               heading + ": the radiation pattern of lines " + GroupedNumber(headingLine_) +
                   " to " + GroupedNumber(section->lastLine) + " lacks the direction " +
                   Direction(theta * kOneDegree, azimuth * kOneDegree));
        return;
      }
    }
  }
  ValueTable& values = *section->values;
  for (std::int32_t theta = 0; theta < kThetas; ++theta) {
    if (!section->phi360Given) {
      values.Store(ValueTable::SlotOf(kAzimuths - 1, theta),
                   values.Slot(ValueTable::SlotOf(0, theta))->View());
    }
    if (theta > section->LastTheta()) {
      for (std::int32_t azimuth = 0; azimuth < kAzimuths; ++azimuth) {
        values.Store(ValueTable::SlotOf(azimuth, theta), kNoDirectionValue);
      }
    }
  }
  patterns_.push_back({frequencyMhz_, headingLine_, std::move(section->values)});
}

void NecOutputReader::Refuse(NecRefusal::Kind kind, std::string message) {
  refusal_ = NecRefusal{kind, std::move(message)};
  patterns_.clear();
}

bool NecOutputReader::IsNecOutput() const {
  return engineSeen_ || state_ == State::kDirections || !patterns_.empty() || refusal_;
}

std::variant<std::vector<NecPattern>, NecRefusal> NecOutputReader::Finish() {
  if (state_ == State::kDirections) EndSection();
  if (refusal_) return *refusal_;
  if (patterns_.empty()) {
    return NecRefusal{NecRefusal::Kind::kIncomplete,
                      "the NEC-2 output holds no radiation pattern (no RADIATION PATTERNS "
                      "section with a THETA PHI ... TOTAL column header)"};
  }
  return std::move(patterns_);
}

}  // namespace orvane
