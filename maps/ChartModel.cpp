#include "maps/ChartModel.h"

#include <algorithm>
#include <cmath>

namespace lexi {

AxisRange EffectiveRange(const ChartAxis& axis, double dataMin, double dataMax) {
  AxisRange r;
  if (axis.automatic) {
    r.minimum = dataMin;
    r.maximum = dataMax;
  } else {
    r.minimum = axis.minimum;
    r.maximum = axis.maximum;
  }
  if (!std::isfinite(r.minimum) || !std::isfinite(r.maximum)) r = AxisRange{};
  if (r.maximum < r.minimum) std::swap(r.minimum, r.maximum);
  // A range of zero length is drawn as one unit, never divided by.
  if (r.maximum - r.minimum <= 0) {
    r.minimum -= 0.5;
    r.maximum += 0.5;
  }
  return r;
}

double TickStep(const ChartAxis& axis, const AxisRange& range) {
  const double length = range.Length();
  if (axis.increment > 0 && length / axis.increment <= 1000) return axis.increment;
  const double raw = length / 8;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw) return m * power;
  return 10 * power;
}

bool PointExtent(const ChartModel& chart, int coordinate, double& lo, double& hi) {
  bool any = false;
  for (const ChartSeries& s : chart.series) {
    if (!s.visible) continue;
    for (const ChartPoint& p : s.points) {
      const double v = coordinate == 0 ? p.x : coordinate == 1 ? p.y : p.z;
      if (!any) lo = hi = v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      any = true;
    }
  }
  return any;
}

}  // namespace lexi
