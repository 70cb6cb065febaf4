/*
 * Builds arrays of identical bays from one bay's full-sphere pattern and scores them by G/T.
 * BayPattern::Of gives each slot's direction its cosines to the rows' axis, which is tilted with
 * the beam, and to the columns' axis, which is horizontal and square to the peak's azimuth.
 * ArrayGains multiplies the bay's gain by both axes' ArrayFactorPower and rescales to the bay's
 * average gain; ArrayResultText prints the result. ArrayMerit takes the bay's weights and sky
 * shares once: At scores one spacing exactly, and Best searches a grid coarse to fine, using
 * RowSums so that one pass over the cells serves a whole row of horizontal spacings.
 */
#include "conversion/array_synthesis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <span>

#include "conversion/sphere.h"

namespace orvane {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Beam cells are those within this many dB of the bay's peak gain; only these are searched for the
// array's peak.
constexpr double kMainBeamDb = 3;
// The cells binned by their cosine to the columns' axis (-1 to 1): fine enough that the phase
// across a bin stays within a few hundredths of a radian at the widest array the search tries.
constexpr int kBins = 4096;

double Decibels(double ratio) { return 10.0 * std::log10(ratio); }

}  // namespace

// The 1e-9 lets a spacing that should land exactly on the limit pass despite rounding, such as 4
// rows at 10/3 wavelengths.
bool FitsTheGrid(const ArrayLayout& layout, const ArraySpacing& spacing) {
  return (layout.rows - 1) * spacing.vertical <= kWidestArrayWavelengths + 1e-9 &&
         (layout.columns - 1) * spacing.horizontal <= kWidestArrayWavelengths + 1e-9;
}

// Worked numbers: count 2 at phase 0 gives 2 + 2*1*1 = 4; at phase pi it gives 2 - 2 = 0; count 1
// skips the loop and gives 1.
double ArrayFactorPower(int count, double phase) {
  // count + 2 sum over p of (count - p) cos(p phase), the cosines by Chebyshev's recurrence.
  const double c = std::cos(phase);
  double power = count;
  double previous = 1;
  double current = c;
  // cos((p+1)x) = 2 cos x cos(px) - cos((p-1)x), starting from cos 0 = 1 and cos x, so only one
  // cosine is taken per call.
  for (int p = 1; p < count; ++p) {
    power += 2.0 * (count - p) * current;
    const double next = 2.0 * c * current - previous;
    previous = current;
    current = next;
  }
  // Near a null, rounding can leave the sum slightly below zero.
  return std::max(power, 0.0);
}

// The checks run in this order, and the first that fails gives the reason.
std::variant<BayPattern, std::string> BayPattern::Of(const AnalysedPattern& bay) {
  if (bay.values.notNumbers().count > 0) return std::string("a value is not a number");
  if (!bay.figures) return std::string("no direction has a gain");
  if (bay.figures->overGround) {
    return std::string(
        "it is a pattern over ground (most directions below the horizon are -999.99), and each "
        "bay's reflection from the ground would differ");
  }
  BayPattern pattern;
  // Only the address is kept: the AnalysedPattern must outlive this BayPattern, whose ArrayGains
  // and bay() read through it.
  pattern.bay_ = &bay;
  const Direction peak = bay.figures->peak;
  const double cosAz = CosDegrees(peak.azimuth);
  const double sinAz = SinDegrees(peak.azimuth);
  const double cosEl = CosDegrees(peak.elevation);
  const double sinEl = SinDegrees(peak.elevation);
  // Columns along the horizontal square to the peak's azimuth; rows along the plane's other axis,
  // which is tilted with the beam and, at a pole, runs along the peak's azimuth.
  const double across[3] = {-sinAz, cosAz, 0};
  const double tilted[3] = {-sinEl * cosAz, -sinEl * sinAz, cosEl};
  const Sphere::Cells& cells = Sphere::cells();
  pattern.vertical_.resize(Sphere::kSlots);
  pattern.horizontal_.resize(Sphere::kSlots);
  for (std::int32_t azimuth = 0; azimuth < Sphere::kAzimuths; ++azimuth) {
    const double cosPhi = CosDegrees(azimuth);
    const double sinPhi = SinDegrees(azimuth);
    for (std::int32_t theta = 0; theta < Sphere::kThetas; ++theta) {
      // The unit vector of the direction at this azimuth and theta, measured from the zenith; the
      // slot's elevation is 90 - theta.
      const double u[3] = {cells.sin[theta] * cosPhi, cells.sin[theta] * sinPhi, cells.cos[theta]};
      const std::size_t slot = Sphere::SlotOf(azimuth, 90 - theta);
      pattern.vertical_[slot] = tilted[0] * u[0] + tilted[1] * u[1] + tilted[2] * u[2];
      // across has no up component, so the third term is dropped.
      pattern.horizontal_[slot] = across[0] * u[0] + across[1] * u[1];
    }
  }
  return pattern;
}

std::vector<double> BayPattern::ArrayGains(const ArrayLayout& layout,
                                           const ArraySpacing& spacing) const {
  const std::span<const double> bay = bay_->values.Slots();
  std::vector<double> gains(Sphere::kSlots);
  for (std::size_t slot = 0; slot < Sphere::kSlots; ++slot) {
    const double factor =
        ArrayFactorPower(layout.rows, kTwoPi * spacing.vertical * vertical_[slot]) *
        ArrayFactorPower(layout.columns, kTwoPi * spacing.horizontal * horizontal_[slot]);
    // An exact null gets minus infinity rather than the log of 0; otherwise dB add as the linear
    // gains multiply.
    gains[slot] = factor > 0 ? bay[slot] + Decibels(factor)
                             : -std::numeric_limits<double>::infinity();
  }
  // The array radiates what its bays radiate: the same average gain over the sphere.
  const double peak = bay_->figures->peakDbi;
  // Both integrals are taken relative to the same peak, so no linear gain overflows. When the
  // factor averages count over the sphere, as for widely spaced bays, the scale is -10
  // log10(count): 2 bays reach +6 dB at the peak, then lose about 3 dB.
  const double scaleDb =
      Decibels(Sphere::PowerIntegral(bay, RelativePower(peak, bay_->values.inHundredths())) /
               Sphere::PowerIntegral(gains, RelativePower(peak, false)));
  for (double& gain : gains) gain += scaleDb;
  return gains;
}

ResultText ArrayResultText(const std::vector<double>& gains, char mark) {
  ResultText result;
  char text[32];
  for (std::size_t slot = 0; slot < Sphere::kSlots; ++slot) {
    // Minus infinity, and anything below the no-power value, prints as -999.99, which fills the
    // 10-character field.
    const double gain = std::max(gains[slot], -999.99);
    const int length = std::snprintf(text, sizeof text, "%10.2f", gain);
    // Result lines count from 1.
    result.Store(static_cast<std::int32_t>(slot + 1),
                 std::string_view(text, static_cast<std::size_t>(std::min(length, 10))));
  }
  // Called once, after every slot is stored.
  result.Finish(mark);
  return result;
}

ArrayMerit::ArrayMerit(const BayPattern& bay, const GainSphere& baySphere,
                       const ArrayLayout& layout, const MeritSurroundings& surroundings)
    : layout_(layout), surroundings_(surroundings) {
  const AnalysedPattern& pattern = bay.bay();
  peakDbi_ = pattern.figures->peakDbi;
  efficiency_ = baySphere.efficiency();
  lossKelvin_ = LossTemperature(efficiency_, surroundings.physicalKelvin);
  const std::vector<double> shares = baySphere.SkyShares(surroundings.elevation);
  const std::span<const double> gains = pattern.values.Slots();
  const Sphere::Cells& cells = Sphere::cells();
  const RelativePower power(peakDbi_, pattern.values.inHundredths());
  // Only distinct azimuths are taken, so each direction counts once in the sums.
  for (std::int32_t azimuth = 0; azimuth < Sphere::kDistinctAzimuths; ++azimuth) {
    for (std::int32_t theta = 0; theta < Sphere::kThetas; ++theta) {
      const std::size_t slot = Sphere::SlotOf(azimuth, 90 - theta);
      const double relative = power(gains[slot]);
      // A direction with no power adds nothing to any sum, so it is not kept.
      if (relative == 0) continue;
      const Cell cell{relative * cells.solidAngle[theta], shares[slot], bay.vertical_[slot],
                      bay.horizontal_[slot]};
      cells_.push_back(cell);
      bayWeight_ += cell.weight;
      if (gains[slot] >= peakDbi_ - kMainBeamDb) {
        // A beam cell keeps the bare relative gain, without solid angle, because it feeds the peak
        // rather than the power integral; its sky share is unused.
        beam_.push_back({relative, 0, cell.vertical, cell.horizontal});
      }
    }
  }
}

double ArrayMerit::MeritOf(const Sums& sums) const {
  // Renormalises the array's total power to the bay's, as ArrayGains' scale does. For a 2 x 2
  // array with weights summing to 4 times the bay's, a beam cell of relative gain 1 at factor 16
  // gives 16 * 0.25 = 4, so the peak is 6.02 dB above the bay's.
  const double scale = bayWeight_ / sums.weight;
  const double peakDbi = peakDbi_ + Decibels(sums.peak * scale);
  // The weighted mean of sky and earth over the sphere; the weight not above the horizon counts as
  // earth.
  const double kelvin = (surroundings_.noise.sky * sums.sky +
                         surroundings_.noise.earth * (sums.weight - sums.sky)) /
                        sums.weight;
  return FigureOfMerit(peakDbi, kelvin, efficiency_, lossKelvin_, surroundings_.receiverKelvin);
}

// Exact: two factor evaluations per cell for every spacing, unlike RowSums.
double ArrayMerit::At(const ArraySpacing& spacing) const {
  Sums sums;
  const auto factor = [&](const Cell& cell) {
    return ArrayFactorPower(layout_.rows, kTwoPi * spacing.vertical * cell.vertical) *
           ArrayFactorPower(layout_.columns, kTwoPi * spacing.horizontal * cell.horizontal);
  };
  for (const Cell& cell : cells_) {
    const double weighed = cell.weight * factor(cell);
    sums.weight += weighed;
    sums.sky += weighed * cell.skyShare;
  }
  for (const Cell& cell : beam_) sums.peak = std::max(sums.peak, cell.weight * factor(cell));
  return MeritOf(sums);
}

void ArrayMerit::RowSums(double vertical, const std::vector<double>& horizontals,
                         std::vector<Sums>& sums) const {
  // Weight, sky and the weight's first moment along the columns' axis, per bin.
  std::vector<double> weight(kBins), sky(kBins), moment(kBins);
  for (const Cell& cell : cells_) {
    const double weighed =
        cell.weight * ArrayFactorPower(layout_.rows, kTwoPi * vertical * cell.vertical);
    // Maps a cosine from -1 to 1 onto bins 0 to 4096; a cosine of exactly 1 would give 4096, which
    // is clamped into the last bin.
    const auto bin = std::clamp(static_cast<int>((cell.horizontal + 1.0) * (kBins / 2)), 0,
                                kBins - 1);
    weight[bin] += weighed;
    sky[bin] += weighed * cell.skyShare;
    moment[bin] += weighed * cell.horizontal;
  }
  std::vector<int> filled;
  for (int bin = 0; bin < kBins; ++bin) {
    if (weight[bin] > 0) {
      // From here on, moment holds the bin's weighted mean cosine. Its columns' factor stands for
      // every cell in the bin, so each horizontal spacing costs one evaluation per filled bin, not
      // one per cell.
      moment[bin] /= weight[bin];
      filled.push_back(bin);
    }
  }
  // Clears the sums so that a vector reused from the previous row does not accumulate.
  sums.assign(horizontals.size(), Sums{});
  for (std::size_t k = 0; k < horizontals.size(); ++k) {
    Sums& at = sums[k];
    for (const int bin : filled) {
      const double factor =
          ArrayFactorPower(layout_.columns, kTwoPi * horizontals[k] * moment[bin]);
      at.weight += weight[bin] * factor;
      at.sky += sky[bin] * factor;
    }
    // The peak uses each beam cell's own cosines, not the binned ones.
    for (const Cell& cell : beam_) {
      at.peak = std::max(
          at.peak, cell.weight *
                       ArrayFactorPower(layout_.rows, kTwoPi * vertical * cell.vertical) *
                       ArrayFactorPower(layout_.columns, kTwoPi * horizontals[k] * cell.horizontal));
    }
  }
}

double ArrayMerit::SearchAxisTop(int count) const {
  // For example, 4 bays give min(5, 10/3) = 3.33 wavelengths and 2 bays give 5; a single bay has
  // no axis to search.
  return count > 1 ? std::min(5.0, kWidestArrayWavelengths / (count - 1)) : 0.0;
}

ArraySpacing ArrayMerit::Best(double step) const {
  // Spacings are whole multiples of step: n from `low` to `high` on a used axis, 0 on the other.
  struct Axis {
    int low = 0;
    int high = 0;
  };
  // With step 0.01 and 2 bays, the axis runs from n = 50 to 500; the 1e-9 stops 0.5/step from
  // rounding past a whole number. An unused axis stays at 0 to 0, so only n = 0 is tried.
  const auto axisOf = [&](int count) {
    if (count == 1) return Axis{};
    return Axis{static_cast<int>(std::ceil(0.5 / step - 1e-9)),
                static_cast<int>(std::floor(SearchAxisTop(count) / step + 1e-9))};
  };
  const Axis rows = axisOf(layout_.rows);
  const Axis columns = axisOf(layout_.columns);
  struct Point {
    int vertical;
    int horizontal;
    double merit;
  };
  // Every point of the grid of `stride` steps within [from, to] on both axes (clipped to them).
  const auto grid = [&](int verticalFrom, int verticalTo, int horizontalFrom, int horizontalTo,
                        int stride) {
    const auto values = [&](const Axis& axis, int from, int to) {
      std::vector<int> n;
      from = std::max(from, axis.low);
      to = std::min(to, axis.high);
      for (int k = from; k <= to; k += stride) n.push_back(k);
      // The clipped end is always tried, even when the stride steps past it.
      if (!n.empty() && n.back() != to) n.push_back(to);
      return n;
    };
    const std::vector<int> verticals = values(rows, verticalFrom, verticalTo);
    const std::vector<int> horizontalSteps = values(columns, horizontalFrom, horizontalTo);
    std::vector<double> horizontals;
    for (const int n : horizontalSteps) horizontals.push_back(n * step);
    std::vector<Point> points;
    std::vector<Sums> sums;
    for (const int v : verticals) {
      RowSums(v * step, horizontals, sums);
      for (std::size_t k = 0; k < sums.size(); ++k) {
        points.push_back({v, horizontalSteps[k], MeritOf(sums[k])});
      }
    }
    return points;
  };
  const auto best = [](const std::vector<Point>& points) {
    return *std::ranges::max_element(points, {}, &Point::merit);
  };
  // Coarse, then finer around the best few coarse points: G/T moves smoothly with the spacing
  // between the coarse steps, but may have several hills.
  const int coarse = std::max(1, static_cast<int>(std::lround(0.1 / step)));
  const int middle = std::max(1, static_cast<int>(std::lround(0.02 / step)));
  std::vector<Point> points = grid(rows.low, rows.high, columns.low, columns.high, coarse);
  std::ranges::sort(points, std::ranges::greater{}, &Point::merit);
  std::vector<Point> hills;
  // Best first, a point within coarse steps of a kept hill on both axes is taken as the same hill;
  // up to 4 separate hills are kept.
  for (const Point& point : points) {
    const bool near = std::ranges::any_of(hills, [&](const Point& hill) {
      return std::abs(hill.vertical - point.vertical) <= coarse &&
             std::abs(hill.horizontal - point.horizontal) <= coarse;
    });
    if (!near) hills.push_back(point);
    if (hills.size() == 4) break;
  }
  Point top = hills.front();
  for (const Point& hill : hills) {
    // Each hill is searched at middle stride within one coarse step of it; the best point found
    // anywhere wins.
    const Point found = best(grid(hill.vertical - coarse, hill.vertical + coarse,
                                  hill.horizontal - coarse, hill.horizontal + coarse, middle));
    if (found.merit > top.merit) top = found;
  }
  // A last pass at every step, within middle steps of the winner.
  const Point fine = best(grid(top.vertical - middle, top.vertical + middle,
                               top.horizontal - middle, top.horizontal + middle, 1));
  if (fine.merit > top.merit) top = fine;
  // Step counts are turned into wavelengths; an unused axis comes back as 0.
  return {top.vertical * step, top.horizontal * step};
}

}  // namespace orvane
