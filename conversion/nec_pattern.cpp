/*
 * Reads a NEC-2 engine's printed output line by line and turns each RADIATION PATTERNS section
 * into a table of TOTAL gains by whole-degree direction, or into a refusal that says why not.
 * AddLine drives a state machine: searching, then the THETA PHI ... TOTAL header within a few
 * lines, then the DEGREES line, then direction lines until a line starts with neither a digit nor
 * a minus. While searching it also notes the environment, the frequency, the feed point block and
 * the power budget, and it attaches them to each section as that section ends. Ended sections
 * queue for TakeSection, and Finish must follow the last line so that an open section is ended or
 * refused.
 */
#include "conversion/nec_pattern.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <utility>

#include "conversion/checked_table.h"
#include "conversion/nec_numbers.h"

namespace orvane {
namespace {

constexpr std::int64_t kOneDegree = 100;  // angles are kept in hundredths of a degree
constexpr std::int32_t kThetas = 181;
constexpr std::int32_t kAzimuths = 361;
// TOTAL gains are stored right-aligned in fields this wide, so a longer one is refused.
constexpr std::size_t kFieldWidth = 10;
// THETA, PHI, the three gains, AXIAL RATIO, TILT, SENSE, and the magnitude and phase of each of
// the two E-field components.
constexpr std::size_t kDirectionColumns = 12;
// The column header may follow its section heading after a few lines (a range and a phase line
// when the pattern request gives a range).
constexpr std::int32_t kMostLinesBeforeColumnHeader = 8;

std::string Line(std::int32_t lineNumber) {
  return "line " + GroupedNumber(lineNumber);
}

// Hundredths of a degree as the shortest decimal: 8800 "88", 50 "0.5", 205 "2.05".
std::string Degrees(std::int64_t hundredths) {
  // The sign is taken off first so that / and % work on the magnitude: -150 gives "-1.5".
  const bool negative = hundredths < 0;
  const std::int64_t magnitude = negative ? -hundredths : hundredths;
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / kOneDegree);
  const std::int64_t fraction = magnitude % kOneDegree;
  if (fraction != 0) {
    text += '.';
    text += static_cast<char>('0' + fraction / 10);
    // A zero hundredths digit is dropped, so 50 prints "0.5" and not "0.50".
    if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  }
  return text;
}

std::string Direction(std::int64_t theta, std::int64_t phi) {
  return "theta " + Degrees(theta) + ", phi " + Degrees(phi);
}

std::string Range(std::int64_t first, std::int64_t last) {
  return first == last ? Degrees(first) : Degrees(first) + " to " + Degrees(last);
}

// The distinct values of an angle in a section: a flag per hundredth of 0 to 360 degrees, where
// every angle of a full sphere lies, and a set for the others.
class DistinctAngles {
 public:
  // Angles of 0 to 36000 hundredths set a flag, and any other, such as a negative theta or a phi
  // past 360, goes to the set. A repeated angle is kept once either way, while first and last
  // track the extremes of everything inserted.
  void Insert(std::int64_t angle) {
    first_ = std::min(first_, angle);
    last_ = std::max(last_, angle);
    if (angle >= 0 && angle < static_cast<std::int64_t>(usual_.size())) {
      usual_[static_cast<std::size_t>(angle)] = true;
    } else {
      others_.insert(angle);
    }
  }

  std::int64_t first() const { return first_; }
  std::int64_t last() const { return last_; }

  // The smallest gap between distinct values; none with fewer than two.
  std::optional<std::int64_t> SmallestStep() const {
    std::optional<std::int64_t> step;
    std::optional<std::int64_t> previous;
    const auto visit = [&](std::int64_t angle) {
      if (previous && (!step || angle - *previous < *step)) step = angle - *previous;
      previous = angle;
    };
    // The set's negatives come first, then the flags, then the set's values above 36000. This
    // ascending order means each gap is measured between neighbours: 0, 100 and 250 give a step of
    // 100.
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
  // With nothing inserted, first exceeds last. EndSection reads them only after at least one
  // direction.
  std::int64_t first_ = INT64_MAX;
  std::int64_t last_ = INT64_MIN;
};

}  // namespace

struct NecOutputReader::Section {
  explicit Section(bool overGround) : overGround(overGround) {}

  // A pattern over ground covers theta 0 to 90 only, and one in free space covers 0 to 180.
  std::int32_t LastTheta() const { return overGround ? 90 : 180; }

  bool overGround;
  // The line of the latest direction, or the DEGREES line before any direction has come.
  std::int32_t lastLine = 0;
  std::int32_t directions = 0;
  std::unique_ptr<ValueTable> values = std::make_unique<ValueTable>();
  // The line of each whole-degree direction given so far, 0 for none; phi-major like the slots.
  std::vector<std::int32_t> lineOf = std::vector<std::int32_t>(kAzimuths * kThetas, 0);
  DistinctAngles thetas;
  DistinctAngles phis;
  // The first direction, in input order, that is outside the sphere or given again.
  std::optional<std::string> firstFault;
};

NecOutputReader::NecOutputReader() = default;
NecOutputReader::~NecOutputReader() = default;

// True for the engine's banner line or any FREQUENCY heading.
bool ShowsEngineOutput(std::string_view line) {
  return line.find("NUMERICAL ELECTROMAGNETICS CODE") != std::string_view::npos ||
         FrequencyHeadingMhz(line).has_value();
}

std::optional<std::string> FrequencyHeadingMhz(std::string_view line) {
  std::array<std::string_view, 5> fields;
  // The array holds five so that a fifth field makes the count differ from 4: "FREQUENCY :
  // 1.4100E+01 MHz" gives "14.1", but a line with more words gives none.
  if (NecFields(line, fields) != 4 || fields[0] != "FREQUENCY" || fields[1] != ":" ||
      fields[3] != "MHz") {
    return std::nullopt;
  }
  const auto number = ExponentialNumber(fields[2]);
  if (!number) return std::nullopt;
  return ShortestDecimal(*number);
}

void NecOutputReader::AddLine(std::string_view line) {
  // Lines are counted from 1, so 0 can stand for "no line" in Section::lineOf.
  ++lineNumber_;
  // While a feed point block is open, every line goes to it. The line that ends the block is then
  // handled below like any other, so a heading right after the block is not lost.
  if (feedBlock_) {
    if (feedBlock_->AddLine(line)) return;
    feedPoint_ = feedBlock_->Take();
    feedBlock_.reset();
  }
  std::array<std::string_view, 5> fields;
  switch (state_) {
    case State::kDirections: {
      const std::size_t start = line.find_first_not_of(" \t");
      // A direction line begins with a digit or a minus after blanks. Any other line, blank ones
      // included, ends the section and is then searched, so it can open the next heading.
      if (start != std::string_view::npos && (IsDecimalDigit(line[start]) || line[start] == '-')) {
        AddDirectionLine(line);
        return;
      }
      EndSection(false);
      break;
    }
    case State::kColumnHeader:
      // NecFields stops at five fields, so this accepts five or more. The third and fourth fields
      // name the two partial gains, which are used only in messages.
      if (NecFields(line, fields) == fields.size() && fields[0] == "THETA" && fields[1] == "PHI" &&
          fields[4] == "TOTAL") {
        gainColumns_[0] = fields[2];
        gainColumns_[1] = fields[3];
        state_ = State::kUnitsHeader;
        return;
      }
      // Lines before the header, such as range and phase lines, are skipped until another heading
      // appears or more than 8 lines have passed. The refusing line is still searched, so a new
      // heading starts over.
      if (line.find("RADIATION PATTERNS") != std::string_view::npos ||
          lineNumber_ - headingLine_ > kMostLinesBeforeColumnHeader) {
        RefuseSection(NecRefusal::Kind::kIncomplete,
                      "no THETA PHI ... TOTAL column header follows its heading");
      } else {
        return;
      }
      break;
    case State::kUnitsHeader:
      // The DEGREES line must come right after the column header, and only then does a Section
      // begin, with the environment as last noted.
      if (NecFields(line, fields) >= 1 && fields[0] == "DEGREES") {
        state_ = State::kDirections;
        section_ = std::make_unique<Section>(overGround_);
        section_->lastLine = lineNumber_;
        return;
      }
      RefuseSection(NecRefusal::Kind::kIncomplete,
                    Line(lineNumber_) + " is not the DEGREES line of its column header");
      break;
    case State::kSearching:
      break;
  }
  Search(line);
}

void NecOutputReader::Search(std::string_view line) {
  // The first non-blank line after ANTENNA ENVIRONMENT must be exactly FREE SPACE for free space;
  // any other line means over ground. That line still goes through the tests below.
  if (environmentNext_ && line.find_first_not_of(" \t\r") != std::string_view::npos) {
    environmentNext_ = false;
    std::array<std::string_view, 3> fields;
    overGround_ = !(NecFields(line, fields) == 2 && fields[0] == "FREE" && fields[1] == "SPACE");
  }
  // The tests run in this order, and only the first match is acted on: a line holding POWER is
  // never taken as a FREQUENCY heading.
  if (line.find("RADIATION PATTERNS") != std::string_view::npos) {
    StartHeading();
  } else if (line.find("ANTENNA ENVIRONMENT") != std::string_view::npos) {
    environmentNext_ = true;
  } else if (FeedPointBlock::IsTitle(line)) {
    feedBlock_.emplace(lineNumber_);
  } else if (line.find("POWER") != std::string_view::npos) {
    ReadBudgetLine(line);
  } else if (line.find("DATA CARD") != std::string_view::npos) {
    sweep_.ReadCardEcho(line);
  } else if (line.find("FREQUENCY") != std::string_view::npos) {
    // A new frequency forgets the feed point and powers of the one before, so a section never
    // carries values printed at another frequency.
    if (auto mhz = FrequencyHeadingMhz(line)) {
      feedPoint_ = NoFeedPointPrinted();
      inputPower_.reset();
      radiatedPower_.reset();
      std::array<std::string_view, 3> fields;
      NecFields(line, fields);
      // When the sweep read from the card echoes gives this heading a name, that name and its MHz
      // are used instead of the heading's own digits.
      if (auto swept = sweep_.NameOfHeading(fields[2])) {
        frequencyMhz_ = std::move(swept->name);
        mhz_ = swept->mhz;
      } else {
        frequencyMhz_ = std::move(mhz);
        // The dereference holds because FrequencyHeadingMhz has just read this same field.
        mhz_ = ToDouble(*ExponentialNumber(fields[2]));
      }
    }
  }
}

// "POWER BUDGET" begins a budget; "INPUT POWER   =  1.2764E-02 Watts" and
// "RADIATED POWER=  1.2764E-02 Watts" are the two lines it is read from.
void NecOutputReader::ReadBudgetLine(std::string_view line) {
  // A budget heading clears both powers, so a share is only formed from lines of the latest
  // budget.
  if (line.find("POWER BUDGET") != std::string_view::npos) {
    inputPower_.reset();
    radiatedPower_.reset();
    return;
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  const std::string_view name = line.substr(0, equals);
  std::optional<double>* power = nullptr;
  if (name.find("INPUT POWER") != std::string_view::npos) power = &inputPower_;
  // A name holding both phrases counts as RADIATED POWER, because that test comes last.
  if (name.find("RADIATED POWER") != std::string_view::npos) power = &radiatedPower_;
  if (power == nullptr) return;
  std::array<std::string_view, 2> fields;
  // NecFields stops at two fields, so anything after Watts is ignored. A mantissa with a sign is
  // not read, so a negative power leaves the value as it was.
  if (NecFields(line.substr(equals + 1), fields) != 2 || fields[1] != "Watts") return;
  if (const auto number = ExponentialNumber(fields[0])) *power = ToDouble(*number);
}

void NecOutputReader::StartHeading() {
  state_ = State::kColumnHeader;
  // The heading's line number starts every message about this section.
  headingLine_ = lineNumber_;
  sawHeading_ = true;
}

void NecOutputReader::AddDirectionLine(std::string_view line) {
  std::array<std::string_view, kDirectionColumns + 1> fields;
  std::size_t count = NecFields(line, fields);
  // The engine leaves SENSE blank where there is no field (both gains -999.99).
  constexpr std::size_t kSense = 7;
  // With SENSE blank, the magnitude lands in its column. A line of 8 to 12 fields whose eighth
  // field does not begin with a letter gets an empty SENSE inserted and its later fields moved one
  // place right, so eleven fields become twelve. The thirteenth array slot leaves room for the
  // move.
  if (count > kSense && count <= kDirectionColumns && !fields[kSense].empty() &&
      !std::isalpha(static_cast<unsigned char>(fields[kSense][0]))) {
    std::copy_backward(fields.begin() + kSense, fields.begin() + count, fields.begin() + count + 1);
    fields[kSense] = {};
    ++count;
  }
  // A count of thirteen means the line has more than twelve fields.
  if (count != kDirectionColumns) {
    RefuseSection(NecRefusal::Kind::kIncomplete,
                  Line(lineNumber_) + " has " + std::to_string(count) + " of the " +
                      std::to_string(kDirectionColumns) + " columns of a direction line");
    return;
  }
  struct Column {
    std::string name;
    std::size_t decimals;
    bool exponential;
  };
  const std::array<Column, kDirectionColumns> columns = {{
      {"THETA", 2, false},
      {"PHI", 2, false},
      {gainColumns_[0] + " gain", 2, false},
      {gainColumns_[1] + " gain", 2, false},
      {"TOTAL gain", 2, false},
      {"AXIAL RATIO", 4, false},
      {"TILT", 2, false},
      {"SENSE", 0, false},
      {"E(THETA) MAGNITUDE", 4, true},
      {"E(THETA) PHASE", 2, false},
      {"E(PHI) MAGNITUDE", 4, true},
      {"E(PHI) PHASE", 2, false},
  }};
  // Every column must have the engine's exact form, so a damaged or run-together line is refused
  // rather than misread. The first column that fails is named.
  for (std::size_t k = 0; k < kDirectionColumns; ++k) {
    const std::string_view text = fields[k];
    const Column& column = columns[k];
    if (k == kSense) {
      if (text.empty() || text == "LINEAR" || text == "RIGHT" || text == "LEFT") continue;
      RefuseSection(NecRefusal::Kind::kIncomplete, Line(lineNumber_) + ": the SENSE \"" +
                                                       std::string(text) +
                                                       "\" is not LINEAR, RIGHT or LEFT");
      return;
    }
    if (column.exponential ? IsExponential(text, column.decimals)
                           : IsFixedPoint(text, column.decimals)) {
      continue;
    }
    // Texts holding nan or inf get their own wording in the refusal.
    const bool notANumber =
        text.find("nan") != std::string_view::npos || text.find("inf") != std::string_view::npos;
    RefuseSection(NecRefusal::Kind::kIncomplete,
                  Line(lineNumber_) + ": the " + column.name + " \"" + std::string(text) + "\"" +
                      (notANumber ? " is not a number"
                                  : " is not a number with " + std::to_string(column.decimals) +
                                        " decimals as the engine prints it"));
    return;
  }
  // The TOTAL gain is padded to kFieldWidth below, which needs it to be no longer than that.
  if (fields[4].size() > kFieldWidth) {
    RefuseSection(NecRefusal::Kind::kIncomplete, Line(lineNumber_) + ": the TOTAL gain \"" +
                                                     std::string(fields[4]) + "\" is longer than " +
                                                     std::to_string(kFieldWidth) + " characters");
    return;
  }
  // Hundredths is exact here because both angles passed the two-decimal check.
  AddDirection(Hundredths(fields[0]), Hundredths(fields[1]), fields[4]);
}

void NecOutputReader::AddDirection(std::int64_t theta, std::int64_t phi, std::string_view total) {
  Section& section = *section_;
  // The count and the angle ranges take in every direction, even after a fault, so EndSection's
  // step and range checks see the whole section.
  section.lastLine = lineNumber_;
  ++section.directions;
  section.thetas.Insert(theta);
  section.phis.Insert(phi);
  if (section.firstFault) return;

  // Only whole degrees inside the sphere map to a slot, so theta 45.5 or phi 361 is a fault.
  const bool whole = theta % kOneDegree == 0 && phi % kOneDegree == 0;
  const std::int64_t thetaDeg = theta / kOneDegree;
  const std::int64_t phiDeg = phi / kOneDegree;
  if (!whole || thetaDeg < 0 || thetaDeg > section.LastTheta() || phiDeg < 0 ||
      phiDeg >= kAzimuths) {
    section.firstFault = Line(lineNumber_) + ": the direction " + Direction(theta, phi) +
                         " lies outside the whole degrees of theta 0 to " +
                         std::to_string(section.LastTheta()) + " and phi 0 to 360" +
                         (section.overGround ? " of a pattern over ground" : "");
    return;
  }
  const auto azimuth = static_cast<std::int32_t>(phiDeg);
  const auto thetaIndex = static_cast<std::int32_t>(thetaDeg);
  std::int32_t& given = section.lineOf[static_cast<std::size_t>(azimuth * kThetas + thetaIndex)];
  // A repeated direction is reported with the line of its first occurrence.
  if (given != 0) {
    section.firstFault = Line(lineNumber_) + ": the direction " + Direction(theta, phi) +
                         " is given twice (first on " + Line(given) + ")";
    return;
  }
  given = lineNumber_;
  // The gain is right-aligned to 10 characters: "-3.25" becomes five blanks followed by "-3.25".
  std::string field(kFieldWidth - total.size(), ' ');
  field += total;
  section.values->Store(ValueTable::SlotOf(azimuth, thetaIndex), field);
}

void NecOutputReader::EndSection(bool byOutputEnd) {
  // Moving the section out leaves section_ empty on every path, whether the section is refused or
  // kept.
  const std::unique_ptr<Section> section = std::move(section_);
  if (section->directions == 0) {
    RefuseSection(NecRefusal::Kind::kIncomplete,
                  byOutputEnd ? "the output ends before its first direction"
                              : "it gives no direction (an average-gain request prints none)");
    return;
  }
  const auto thetaStep = section->thetas.SmallestStep();
  const auto phiStep = section->phis.SmallestStep();
  // A step other than 1 degree is reported before any fault of a single direction: thetas 0, 5 and
  // 10 give "theta step 5". An angle with only one value has no step and passes this check.
  if ((thetaStep && *thetaStep != kOneDegree) || (phiStep && *phiStep != kOneDegree)) {
    std::string found;
    if (thetaStep) found += "theta step " + Degrees(*thetaStep);
    if (phiStep) found += std::string(found.empty() ? "" : ", ") + "phi step " + Degrees(*phiStep);
    RefuseSection(NecRefusal::Kind::kNotOneDegree,
                  "it is not in 1-degree steps (" + found + " deg. found); a whole sphere in " +
                      "1-degree steps takes the card RP 0 181 361 1000 0 0 1 1");
    return;
  }
  if (section->firstFault) {
    RefuseSection(NecRefusal::Kind::kIncomplete, *section->firstFault);
    return;
  }
  const std::int64_t lastTheta = section->LastTheta() * kOneDegree;
  const std::int64_t firstPhi = section->phis.first();
  const std::int64_t lastPhi = section->phis.last();
  // Phi may run 0 to 359, 0 to 360 or 1 to 360, and theta must run from 0 to LastTheta. With no
  // fault, lastPhi here is 359 or 360 degrees.
  const bool wholePhi = (firstPhi == 0 && lastPhi >= 359 * kOneDegree) ||
                        (firstPhi == kOneDegree && lastPhi == 360 * kOneDegree);
  const bool complete =
      section->thetas.first() == 0 && section->thetas.last() == lastTheta && wholePhi;
  // A section cut off by the end of the output is reported as such, not as a partial sphere.
  if (!complete && byOutputEnd) {
    RefuseSection(NecRefusal::Kind::kIncomplete,
                  "the output ends inside it, after " + Line(section->lastLine));
    return;
  }
  if (!complete) {
    RefuseSection(NecRefusal::Kind::kIncomplete,
                  "it covers theta " + Range(section->thetas.first(), section->thetas.last()) +
                      " and phi " + Range(firstPhi, lastPhi) + ", not a whole sphere (theta 0 to " +
                      Degrees(lastTheta) + ", phi 0 to 359, 0 to 360 or 1 to 360); a whole " +
                      "sphere in 1-degree steps takes the card RP 0 181 361 1000 0 0 1 1");
    return;
  }
  // Phi 0 and phi 360 are one direction: either stands for the other.
  const std::int32_t firstAzimuth = firstPhi == 0 ? 0 : 1;
  // A phi range of 1 to 360 checks azimuths 1 to 360, a range of 0 to 359 checks 0 to 359, and a
  // range of 0 to 360 checks all 361.
  const std::int32_t lastAzimuth = lastPhi == 360 * kOneDegree ? kAzimuths - 1 : kAzimuths - 2;
  for (std::int32_t azimuth = firstAzimuth; azimuth <= lastAzimuth; ++azimuth) {
    for (std::int32_t theta = 0; theta <= section->LastTheta(); ++theta) {
      // Every whole direction in the range must have been given, and the first gap found, azimuth
      // by azimuth, is named.
      if (section->lineOf[static_cast<std::size_t>(azimuth * kThetas + theta)] == 0) {
        RefuseSection(NecRefusal::Kind::kIncomplete,
                      byOutputEnd ? "the output ends inside it, after " + Line(section->lastLine)
                                  : "lines " + GroupedNumber(headingLine_) + " to " +
                                        GroupedNumber(section->lastLine) + " lack the direction " +
                                        Direction(theta * kOneDegree, azimuth * kOneDegree));
        return;
      }
    }
  }
  ValueTable& values = *section->values;
  for (std::int32_t theta = 0; theta < kThetas; ++theta) {
    // The missing end of phi is filled from the other end: 360 is copied into 0 when phi began at
    // 1, and 0 into 360 when it stopped at 359. Both copies never apply at once, since a start at
    // 1 requires an end at 360.
    if (firstAzimuth == 1) {
      values.Store(ValueTable::SlotOf(0, theta),
                   values.Slot(ValueTable::SlotOf(kAzimuths - 1, theta))->View());
    }
    if (lastAzimuth != kAzimuths - 1) {
      values.Store(ValueTable::SlotOf(kAzimuths - 1, theta),
                   values.Slot(ValueTable::SlotOf(0, theta))->View());
    }
    // Over ground, the thetas past 90 get kNoDirectionValue at every azimuth.
    if (theta > section->LastTheta()) {
      for (std::int32_t azimuth = 0; azimuth < kAzimuths; ++azimuth) {
        values.Store(ValueTable::SlotOf(azimuth, theta), kNoDirectionValue);
      }
    }
  }
  state_ = State::kSearching;
  std::optional<double> radiatedShare;
  // The share needs both budget powers and a positive input, and it is capped at 1: 0.0127 W in
  // and 0.0130 W radiated give 1.
  if (inputPower_ && radiatedPower_ && *inputPower_ > 0) {
    radiatedShare = std::min(1.0, *radiatedPower_ / *inputPower_);
  }
  ended_.push_back({frequencyMhz_, mhz_, headingLine_, std::move(section->values), std::nullopt,
                    feedPoint_, radiatedShare});
}

std::string NecOutputReader::SectionName() const {
  // Before any frequency heading has been read, the name has no MHz.
  return "the radiation pattern" + (frequencyMhz_ ? " at " + *frequencyMhz_ + " MHz" : "");
}

void NecOutputReader::RefuseSection(NecRefusal::Kind kind, const std::string& why) {
  state_ = State::kSearching;
  section_.reset();
  // A refusal carries no values and no radiated share, and its message begins with the heading's
  // line.
  ended_.push_back({frequencyMhz_, mhz_, headingLine_, nullptr,
                    NecRefusal{kind, Line(headingLine_) + ": " + SectionName() +
                                         " is not converted: " + why},
                    feedPoint_});
}

void NecOutputReader::Finish() {
  // Called after the last line. An open section is ended as cut off by the end of the output, and
  // a heading still waiting for its DEGREES line or first direction is refused.
  switch (state_) {
    case State::kDirections:
      EndSection(true);
      break;
    case State::kColumnHeader:
    case State::kUnitsHeader:
      RefuseSection(NecRefusal::Kind::kIncomplete, "the output ends before its first direction");
      break;
    case State::kSearching:
      break;
  }
}

std::optional<NecSection> NecOutputReader::TakeSection() {
  // Sections come out in the order they ended, each one once.
  if (ended_.empty()) return std::nullopt;
  NecSection section = std::move(ended_.front());
  ended_.pop_front();
  return section;
}

}  // namespace orvane
