/*
 * Axis helpers shared by the layout and the renderer. EffectiveRange turns an axis's settings and
 * the data extent into a finite range of positive length, TickStep spaces ticks along such a
 * range, and FormatAxisValue prints tick labels through a checked printf format. PointExtent gives
 * RangesOf the visible points' extent on one coordinate.
 */
#include "maps/ChartModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string_view>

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
  // A non-finite end, from the settings or the data, falls back to the default range 0 .. 1.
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
  // The increment is used only when it gives at most 1000 steps: length 10 with increment 0.001
  // falls through to the computed step.
  if (axis.increment > 0 && length / axis.increment <= 1000) return axis.increment;
  // About eight steps: length 37 gives 4.625 per step, a power of 1, and the first multiple at
  // least that large is 5.
  const double raw = length / 8;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * power >= raw) return m * power;
  return 10 * power;
}

std::string FormatAxisValue(const std::string& format, double value) {
  char out[128];
  std::string clean;  // the format with its one conversion checked
  bool converted = false;
  // A format longer than 64 characters skips the scan and falls back to "%g" below.
  for (size_t i = 0; i < format.size() && format.size() <= 64; ++i) {
    if (format[i] != '%') {
      clean += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      clean += "%%";
      ++i;
      continue;
    }
    // A second conversion makes the whole format fall back to "%g".
    if (converted) return std::snprintf(out, sizeof out, "%g", value), out;
    size_t j = i + 1;
    std::string spec = "%";
    while (j < format.size() && std::string_view("-+ 0#").find(format[j]) != std::string_view::npos) spec += format[j++];
    // Width and precision take two digits at most; a third digit is then read as the conversion
    // and rejected.
    for (int digits = 0; j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])) && digits < 2; ++digits)
      spec += format[j++];
    if (j < format.size() && format[j] == '.') {
      spec += format[j++];
      for (int digits = 0; j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])) && digits < 2; ++digits)
        spec += format[j++];
    }
    // A format that ends inside a conversion falls back to "%g".
    if (j >= format.size()) return std::snprintf(out, sizeof out, "%g", value), out;
    const char conversion = format[j];
    if (conversion == 'd') {
      // "d" becomes "%.0f", dropping any flags and width, since the value passed is a double.
      spec = "%.0f";
    } else if (std::string_view("fFeEgG").find(conversion) != std::string_view::npos) {
      spec += conversion;
    } else {
      return std::snprintf(out, sizeof out, "%g", value), out;
    }
    clean += spec;
    converted = true;
    i = j;
  }
  if (!converted || format.size() > 64) return std::snprintf(out, sizeof out, "%g", value), out;
  // clean now holds exactly one floating-point conversion with all other percent signs doubled;
  // output beyond 127 characters is cut: "%5.2f kg" with 3.14159 gives " 3.14 kg".
  std::snprintf(out, sizeof out, clean.c_str(), value);
  return out;
}

bool PointExtent(const ChartModel& chart, int coordinate, double& lo, double& hi) {
  bool any = false;
  for (const ChartSeries& s : chart.series) {
    if (!s.visible) continue;
    for (const ChartPoint& p : s.points) {
      // Any coordinate other than 0 or 1 reads z.
      const double v = coordinate == 0 ? p.x : coordinate == 1 ? p.y : p.z;
      // The first point seeds both bounds, so the caller's values of lo and hi count only when
      // there is no point.
      if (!any) lo = hi = v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      any = true;
    }
  }
  return any;
}

}  // namespace lexi
