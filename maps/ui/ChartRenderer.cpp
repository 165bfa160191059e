/*
 * Paints a ChartModel with QPainter, in 2-D or 3-D, and finds the point under a position.
 * RenderChart first lays out the ranges, plot and legend through FrameOf, which calls LayoutChart
 * with Qt's text measures. It then draws the title, followed either by Draw3D (walls, axes,
 * projected series) or by the 2-D axes, the bars and points clipped to the plot, and the category
 * texts outside that clip. The legend is drawn last. HitTestChart repeats the same layout and
 * geometry, so a hit lands where the point was painted. The font conversions between FontSpec and
 * QFont are shared with the chart dialogs.
 */
#include "maps/ui/ChartRenderer.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "engine/ui/PlatformPalette.h"
#include "engine/ui/QtText.h"

namespace lexi {

namespace chartrenderer_impl {

// Caps every tick loop, so a tiny step over a wide range cannot run on for long.
constexpr int kMaxTicks = 1000;

QColor PointColor(const ChartSeries& s, const ChartPoint& p) {
  // `kSeriesColor` in a point means it takes its series' colour.
  return ToQColor(p.color == kSeriesColor ? s.color : p.color);
}

// The same with the series' colour looked up once for all its points.
QColor PointColor(const QColor& seriesColor, const ChartPoint& p) {
  return p.color == kSeriesColor ? seriesColor : ToQColor(p.color);
}

Qt::PenStyle QtPenStyle(PenStyle s) {
  switch (s) {
    case PenStyle::Solid: return Qt::SolidLine;
    case PenStyle::Dash: return Qt::DashLine;
    case PenStyle::Dot: return Qt::DotLine;
    case PenStyle::DashDot: return Qt::DashDotLine;
    case PenStyle::DashDotDot: return Qt::DashDotDotLine;
    case PenStyle::Clear: return Qt::NoPen;
  }
  // Reached only by a value outside the enumerators.
  return Qt::SolidLine;
}

void DrawMarker(QPainter& p, QPointF at, const ChartMarker& m, const QColor& color) {
  // Half the marker's size, with a size of at least 1. For example, size 7 gives h = 3.5, so a
  // square is 7 pixels wide.
  const double h = std::max(1, m.size) / 2.0;
  p.setPen(QPen(color.darker(150), 1));
  p.setBrush(color);
  // The shadow sits 2 pixels right and down. It is drawn first so the marker covers its top-left.
  if (m.shadow) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRect(QRectF(at.x() - h + 2, at.y() - h + 2, 2 * h, 2 * h));
    p.restore();
  }
  switch (m.style) {
    case MarkerStyle::Square: p.drawRect(QRectF(at.x() - h, at.y() - h, 2 * h, 2 * h)); break;
    case MarkerStyle::Circle:
      // Whole pixels let the raster engine draw the circle without a path.
      p.drawEllipse(QRect(static_cast<int>(std::lround(at.x() - h)), static_cast<int>(std::lround(at.y() - h)),
                          static_cast<int>(2 * h), static_cast<int>(2 * h)));
      break;
    case MarkerStyle::Triangle:
      p.drawPolygon(QPolygonF({QPointF(at.x(), at.y() - h), QPointF(at.x() + h, at.y() + h), QPointF(at.x() - h, at.y() + h)}));
      break;
    case MarkerStyle::DownTriangle:
      p.drawPolygon(QPolygonF({QPointF(at.x() - h, at.y() - h), QPointF(at.x() + h, at.y() - h), QPointF(at.x(), at.y() + h)}));
      break;
    case MarkerStyle::Cross:
      // The line-shaped markers use the fill colour as their pen instead of the darker outline.
      p.setPen(QPen(color, 1));
      p.drawLine(QPointF(at.x() - h, at.y()), QPointF(at.x() + h, at.y()));
      p.drawLine(QPointF(at.x(), at.y() - h), QPointF(at.x(), at.y() + h));
      break;
    case MarkerStyle::DiagonalCross:
      p.setPen(QPen(color, 1));
      p.drawLine(QPointF(at.x() - h, at.y() - h), QPointF(at.x() + h, at.y() + h));
      p.drawLine(QPointF(at.x() - h, at.y() + h), QPointF(at.x() + h, at.y() - h));
      break;
    case MarkerStyle::Diamond:
      p.drawPolygon(QPolygonF({QPointF(at.x(), at.y() - h), QPointF(at.x() + h, at.y()), QPointF(at.x(), at.y() + h),
                               QPointF(at.x() - h, at.y())}));
      break;
    case MarkerStyle::SmallDot: p.drawEllipse(at, 1.0, 1.0); break;
    case MarkerStyle::Star:
      p.setPen(QPen(color, 1));
      p.drawLine(QPointF(at.x() - h, at.y()), QPointF(at.x() + h, at.y()));
      p.drawLine(QPointF(at.x(), at.y() - h), QPointF(at.x(), at.y() + h));
      p.drawLine(QPointF(at.x() - h, at.y() - h), QPointF(at.x() + h, at.y() + h));
      p.drawLine(QPointF(at.x() - h, at.y() + h), QPointF(at.x() + h, at.y() - h));
      break;
    case MarkerStyle::LeftTriangle:
      p.drawPolygon(QPolygonF({QPointF(at.x() - h, at.y()), QPointF(at.x() + h, at.y() - h), QPointF(at.x() + h, at.y() + h)}));
      break;
    case MarkerStyle::RightTriangle:
      p.drawPolygon(QPolygonF({QPointF(at.x() + h, at.y()), QPointF(at.x() - h, at.y() - h), QPointF(at.x() - h, at.y() + h)}));
      break;
  }
}

// True for an empty text or one of only spaces, neither of which gets a label or a tick text.
bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Labels at their arrow length above their points: background, frame,
// text. The painter's state is set once for the series, not per label.
void DrawLabels(QPainter& p, const ChartSeries& s, const std::vector<QPointF>& at) {
  const ChartLabels& l = s.labels;
  const QFont font = ToQFont(l.font);
  const QFontMetricsF metrics(font, p.device());
  // The box is 2 pixels taller than the text, and the text's baseline sits 1 pixel plus the ascent
  // below the box's top.
  const double h = metrics.height() + 2, ascent = metrics.ascent();
  const QPen arrow(ToQColor(s.color), 1);
  const QPen frame = l.frame ? QPen(Qt::black, 1) : QPen(Qt::NoPen);
  const QBrush fill = l.transparent ? QBrush(Qt::NoBrush) : QBrush(ToQColor(l.background));
  const QPen text(ToQColor(l.font.color));
  const bool box = l.frame || !l.transparent;
  p.setFont(font);
  for (size_t i = 0; i < at.size(); ++i) {
    // `at` must run parallel to `s.points`. In values mode each label is the point's y, formatted
    // with an empty format.
    const std::string label = l.values ? FormatAxisValue("", s.points[i].y) : s.points[i].label;
    if (Blank(label)) continue;
    const QString q = ToQString(label);
    // Adds 2 pixels of margin on each side.
    const double w = metrics.horizontalAdvance(q) + 4;
    // The box's bottom lies arrowLength above the point. For example, a point at y 200 with an
    // arrow of 10 and h 16 gives a box from 174 to 190.
    const QRectF r(at[i].x() - w / 2, at[i].y() - l.arrowLength - h, w, h);
    if (l.arrowLength > 0) {
      p.setPen(arrow);
      p.drawLine(at[i], QPointF(at[i].x(), r.bottom()));
    }
    if (box) {
      p.setPen(frame);
      p.setBrush(fill);
      p.drawRect(r);
    }
    p.setPen(text);
    p.drawText(QPointF(r.left() + 2, r.top() + 1 + ascent), q);
  }
}

void DrawLabelsAndMarks(QPainter& p, const ChartSeries& s, const std::vector<QPointF>& at) {
  if (s.marker.visible)
    for (size_t i = 0; i < at.size(); ++i) DrawMarker(p, at[i], s.marker, PointColor(s, s.points[i]));
  if (s.labels.visible) DrawLabels(p, s, at);
}

void DrawTitle(QPainter& p, const QRectF& area, const ChartModel& chart) {
  if (!chart.title.visible || chart.title.lines.empty()) return;
  const QFont font = ToQFont(chart.title.font);
  const QFontMetricsF m(font, p.device());
  p.setFont(font);
  p.setPen(ToQColor(chart.title.font.color));
  // The top margin is 3% of the area's smaller side, at least 4 pixels; for example, 600×400 gives
  // 12.
  double y = area.top() + std::max(4.0, std::min(area.width(), area.height()) * 0.03);
  for (const std::string& line : chart.title.lines) {
    p.drawText(QRectF(area.left(), y, area.width(), m.height()), Qt::AlignHCenter | Qt::AlignTop, ToQString(line));
    y += m.height();
  }
}

const ChartSeries* FirstCategoryLines(const ChartModel& chart) {
  for (const ChartSeries& s : chart.series)
    if (s.visible && s.kind == SeriesKind::CategoryLines) return &s;
  return nullptr;
}

// A line chart's bottom axis names its categories: the labels of the
// first line series at their places.
void CategoryTicks(QPainter& p, const ChartFrame& f, const ChartSeries& lines, const QFontMetricsF& m) {
  const QRectF& r = f.plot;
  p.setPen(Qt::black);
  for (const ChartPoint& pt : lines.points) {
    // Points outside the x range get no tick. Each tick stands on the plot's bottom edge, at the y
    // minimum.
    if (pt.x < f.ranges.x.minimum || pt.x > f.ranges.x.maximum) continue;
    const QPointF at = f.Map(pt.x, f.ranges.y.minimum);
    p.drawLine(QPointF(at.x(), r.bottom()), QPointF(at.x(), r.bottom() + 3));
    if (Blank(pt.label)) continue;
    const QString text = ToQString(pt.label);
    const double w = m.horizontalAdvance(text);
    p.drawText(QRectF(at.x() - w / 2, r.bottom() + 3, w, m.height()), Qt::AlignCenter, text);
  }
}

// Ticks, grid, tick labels and titles of the left and bottom axes.
void DrawAxes2D(QPainter& p, const ChartFrame& f, const ChartModel& chart, bool horizontalBars, bool verticalBars) {
  const QRectF& r = f.plot;
  if (chart.walls.visible) {
    p.setPen(chart.walls.backWallPen ? QPen(Qt::black, 1) : QPen(Qt::NoPen));
    p.setBrush(chart.walls.transparent ? QBrush(Qt::NoBrush) : QBrush(QColor(0xF8, 0xF8, 0xF8)));
    p.drawRect(r);
  }
  const QFont labelFont = ToQFont(chart.left.titleFont);
  const QFontMetricsF m(labelFont, p.device());
  p.setFont(labelFont);
  auto ticks = [&](const ChartAxis& axis, const AxisRange& range, bool vertical, bool categories) {
    // A category axis steps by 1 from 0. A value axis starts at the first multiple of the step at
    // or above the minimum. The 1e-9 makes a quotient a hair above a whole number, such as
    // 3.0000000000000004, start at 3 rather than 4.
    const double step = categories ? 1 : TickStep(axis, range);
    double v = categories ? 0 : std::ceil(range.minimum / step - 1e-9) * step;
    // The tolerance keeps the maximum as a tick when the summed steps land just above it.
    for (int n = 0; n < kMaxTicks && v <= range.maximum + step * 1e-9; ++n, v += step) {
      const QPointF at = vertical ? f.Map(f.ranges.x.minimum, v) : f.Map(v, f.ranges.y.minimum);
      // Only value axes get grid lines.
      if (axis.grid && !categories) {
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 0, QtPenStyle(axis.gridStyle)));
        if (vertical)
          p.drawLine(QPointF(r.left(), at.y()), QPointF(r.right(), at.y()));
        else
          p.drawLine(QPointF(at.x(), r.top()), QPointF(at.x(), r.bottom()));
      }
      p.setPen(Qt::black);
      // A category axis draws nothing here; DrawBars writes its texts.
      if (categories) continue;
      // Values within a billionth of a step of zero print as 0, so rounding left by the summed
      // steps does not show.
      const QString text = ToQString(FormatAxisValue(axis.labelFormat, std::fabs(v) < step * 1e-9 ? 0 : v));
      if (vertical) {
        p.drawLine(QPointF(r.left() - 3, at.y()), QPointF(r.left(), at.y()));
        p.drawText(QRectF(r.left() - 4 - m.horizontalAdvance(text), at.y() - m.height() / 2,
                          m.horizontalAdvance(text), m.height()),
                   Qt::AlignRight | Qt::AlignVCenter, text);
      } else {
        p.drawLine(QPointF(at.x(), r.bottom()), QPointF(at.x(), r.bottom() + 3));
        const double w = m.horizontalAdvance(text);
        p.drawText(QRectF(at.x() - w / 2, r.bottom() + 3, w, m.height()), Qt::AlignCenter, text);
      }
    }
  };
  // With horizontal bars, the left axis holds the categories.
  ticks(chart.left, f.ranges.y, true, horizontalBars);
  const ChartSeries* lines = FirstCategoryLines(chart);
  // A category line series names the bottom axis, unless vertical bars already name it through
  // DrawBars.
  if (lines && !verticalBars)
    CategoryTicks(p, f, *lines, m);
  else
    ticks(chart.bottom, f.ranges.x, false, verticalBars);
  p.setPen(Qt::black);
  p.drawLine(r.bottomLeft(), r.topLeft());
  p.drawLine(r.bottomLeft(), r.bottomRight());
  // Axis titles: the bottom one under the labels, the left one turned.
  const QFont bottomFont = ToQFont(chart.bottom.titleFont);
  const QFontMetricsF bm(bottomFont, p.device());
  p.setFont(bottomFont);
  double y = r.bottom() + 3 + m.height();
  for (const std::string& line : chart.bottom.titleLines) {
    p.drawText(QRectF(r.left(), y, r.width(), bm.height()), Qt::AlignHCenter, ToQString(line));
    y += bm.height();
  }
  const QFont leftFont = ToQFont(chart.left.titleFont);
  const QFontMetricsF lm(leftFont, p.device());
  p.save();
  p.setFont(leftFont);
  // The left title is placed left of the tick labels. It leaves room for all its lines plus the
  // width of "-0.000" as an estimate of the labels' width, and never goes left of 0.
  p.translate(std::max(0.0, r.left() - 8 - lm.height() * static_cast<double>(chart.left.titleLines.size()) -
                                 m.horizontalAdvance(QStringLiteral("-0.000"))),
              r.center().y());
  // Turned so the text reads upwards. Each following line lies one line height further right on
  // screen.
  p.rotate(-90);
  double x = 0;
  for (const std::string& line : chart.left.titleLines) {
    p.drawText(QRectF(-r.height() / 2, x, r.height(), lm.height()), Qt::AlignHCenter, ToQString(line));
    x += lm.height();
  }
  p.restore();
}

// The pointers point into `chart.series`; HitTestChart finds a series' index by subtracting
// pointers.
std::vector<const ChartSeries*> VisibleBars(const ChartModel& chart) {
  std::vector<const ChartSeries*> bars;
  for (const ChartSeries& s : chart.series)
    if (s.visible && (s.kind == SeriesKind::BarsVertical || s.kind == SeriesKind::BarsHorizontal)) bars.push_back(&s);
  return bars;
}

// The 2-D bars stand side by side in their category's place, together as
// wide as the first series' bar width.
QRectF BarRect(const ChartFrame& f, const std::vector<const ChartSeries*>& bars, size_t k, size_t i, bool horizontal) {
  // With a width of 80 and two series, the group is 0.8 and each slot 0.4. In category 3, series 0
  // spans 2.6–3.0 and series 1 spans 3.0–3.4, each bar running from 0 to its y.
  const double group = std::clamp(bars.front()->bars.widthPercent, 1, 100) / 100.0;
  const double slot = group / static_cast<double>(bars.size());
  const double c0 = static_cast<double>(i) - group / 2 + slot * static_cast<double>(k), c1 = c0 + slot;
  const double y = bars[k]->points[i].y;
  const QPointF a = horizontal ? f.Map(0, c0) : f.Map(c0, 0);
  const QPointF b = horizontal ? f.Map(y, c1) : f.Map(c1, y);
  // Normalised, so negative values and the screen's downward y still give a positive size.
  return QRectF(a, b).normalized();
}

// The bars (inside the plot's clip), or the categories' texts beside the
// axis (outside it, in the margin the layout keeps for them).
void DrawBars(QPainter& p, const ChartFrame& f, const ChartModel& chart, bool horizontal, bool categoryTexts) {
  const std::vector<const ChartSeries*> bars = VisibleBars(chart);
  if (bars.empty()) return;
  const QFont font = ToQFont(chart.left.titleFont);
  const QFontMetricsF m(font, p.device());
  for (size_t k = 0; k < bars.size(); ++k) {
    const ChartSeries& s = *bars[k];
    const QColor seriesColor = ToQColor(s.color);
    for (size_t i = 0; i < s.points.size(); ++i) {
      const ChartPoint& pt = s.points[i];
      // The first call draws the bars inside the plot's clip; the second writes only the texts.
      if (!categoryTexts) {
        const QRectF bar = BarRect(f, bars, k, i, horizontal);
        if (s.bars.shadow) {
          p.setPen(Qt::NoPen);
          p.setBrush(QColor(0, 0, 0, 70));
          // The shadow falls 3 pixels right and up, behind the bar drawn next.
          p.drawRect(bar.translated(3, -3));
        }
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(PointColor(seriesColor, pt));
        p.drawRect(bar);
        continue;
      }
      // Only the first bar series names the categories.
      if (k != 0 || Blank(pt.label)) continue;
      // The category's text beside its place on the axis.
      p.setFont(font);
      const QString text = ToQString(pt.label);
      const QPointF mid = horizontal ? f.Map(f.ranges.x.minimum, static_cast<double>(i))
                                     : f.Map(static_cast<double>(i), f.ranges.y.minimum);
      const double w = m.horizontalAdvance(text);
      if (horizontal)
        p.drawText(QRectF(mid.x() - 4 - w, mid.y() - m.height() / 2, w, m.height()), Qt::AlignRight | Qt::AlignVCenter, text);
      else
        p.drawText(QRectF(mid.x() - w / 2, mid.y() + 3, w, m.height()), Qt::AlignCenter, text);
    }
  }
}

void DrawPoints2D(QPainter& p, const ChartFrame& f, const ChartSeries& s) {
  std::vector<QPointF> at;
  at.reserve(s.points.size());
  for (const ChartPoint& pt : s.points) at.push_back(f.Map(pt.x, pt.y));
  // The base line joins all points in their order.
  if (s.baseLine && at.size() > 1) {
    p.setPen(QPen(ToQColor(s.color), 1));
    p.drawPolyline(at.data(), static_cast<int>(at.size()));
  }
  if (s.kind == SeriesKind::Lines) {
    p.setPen(QPen(ToQColor(s.color), 1));
    // Lines pairs the points as separate segments, 0–1, 2–3 and so on. A last odd point gets no
    // segment.
    for (size_t i = 0; i + 1 < at.size(); i += 2) p.drawLine(at[i], at[i + 1]);
  }
  if (s.kind == SeriesKind::CategoryLines && at.size() > 1) {
    p.setPen(QPen(ToQColor(s.color), std::max(1, s.lineWidth)));
    p.drawPolyline(at.data(), static_cast<int>(at.size()));
  }
  DrawLabelsAndMarks(p, s, at);
}

// The three walls of the 3-D box: back, left and bottom.
void DrawWalls(QPainter& p, const Projection3D& proj, const ChartWalls& walls) {
  // ProjectUnit takes coordinates of the unit box, from -0.5 to 0.5 on each axis.
  auto corner = [&](double u, double v, double w) {
    const ProjectedPoint q = proj.ProjectUnit(u, v, w);
    return QPointF(q.x, q.y);
  };
  const QPolygonF back({corner(-0.5, -0.5, 0.5), corner(0.5, -0.5, 0.5), corner(0.5, 0.5, 0.5), corner(-0.5, 0.5, 0.5)});
  const QPolygonF left({corner(-0.5, -0.5, -0.5), corner(-0.5, -0.5, 0.5), corner(-0.5, 0.5, 0.5), corner(-0.5, 0.5, -0.5)});
  const QPolygonF bottom({corner(-0.5, -0.5, -0.5), corner(0.5, -0.5, -0.5), corner(0.5, -0.5, 0.5), corner(-0.5, -0.5, 0.5)});
  const QColor face(0xF8, 0xF8, 0xF8);
  const QColor shade = walls.dark3D ? face.darker(115) : face;
  auto wall = [&](const QPolygonF& poly, const QColor& fill, bool pen) {
    p.setPen(pen ? QPen(Qt::black, 1) : QPen(QColor(0xA0, 0xA0, 0xA0), 1));
    p.setBrush(walls.transparent ? QBrush(Qt::NoBrush) : QBrush(fill));
    p.drawPolygon(poly);
  };
  wall(left, shade, false);
  wall(bottom, shade, false);
  // The back wall is drawn last, and only it can take the black pen.
  wall(back, face, walls.backWallPen);
}

// One bar of a 3-D category chart: a box in chart values.
struct Box3D {
  double x0, x1, y0, y1, z0, z1;
  QColor color;
};

// The faces of a box that look towards the viewer (each nearer than the
// box's centre), filled with the colour lit from above.
void DrawBox(QPainter& p, const Projection3D& proj, const Box3D& b, bool shadow) {
  ProjectedPoint c[8];
  for (int i = 0; i < 8; ++i)
    c[i] = proj.Project(i & 1 ? b.x1 : b.x0, i & 2 ? b.y1 : b.y0, i & 4 ? b.z1 : b.z0);
  double centre = 0;
  for (const ProjectedPoint& q : c) centre += q.depth / 8;
  // Corners of each face, and its shade: front, back, left, right, bottom, top.
  static constexpr int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}};
  // A shade of 100 is the bar's own colour, below 100 lighter and above darker. The top's 85 gives
  // lighter(117), the bottom's 140 gives darker(140).
  static constexpr int kShade[6] = {100, 100, 125, 125, 140, 85};
  if (shadow) {
    QPolygonF floor;
    // The shadow is the bottom face (corners 0, 1, 5, 4) shifted 3 pixels right and 2 down.
    for (int k : {0, 1, 5, 4}) floor << QPointF(c[k].x + 3, c[k].y + 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawPolygon(floor);
  }
  double left = c[0].x, right = c[0].x, top = c[0].y, bottom = c[0].y;
  for (const ProjectedPoint& q : c) {
    left = std::min(left, q.x);
    right = std::max(right, q.x);
    top = std::min(top, q.y);
    bottom = std::max(bottom, q.y);
  }
  // A bar narrower than two pixels shows as its outline's box: the faces
  // would not be told apart.
  if (right - left < 2) {
    // Whole pixels keep the raster engine on its fast path.
    const int x = static_cast<int>(std::floor(left)), y = static_cast<int>(std::floor(top));
    p.fillRect(QRect(x, y, std::max(1, static_cast<int>(std::ceil(right)) - x),
                     std::max(1, static_cast<int>(std::ceil(bottom)) - y)),
               b.color);
    return;
  }
  // Outlines are drawn only on bars at least 6 pixels wide.
  p.setPen(right - left < 6 ? QPen(Qt::NoPen) : QPen(Qt::black, 1));
  QPointF poly[4];
  for (int face = 0; face < 6; ++face) {
    double depth = 0;
    for (int k = 0; k < 4; ++k) {
      const ProjectedPoint& q = c[kFaces[face][k]];
      depth += q.depth / 4;
      poly[k] = QPointF(q.x, q.y);
    }
    // Faces whose mean depth is not below the box's centre are skipped; the small tolerance
    // decides ties.
    if (depth >= centre - 1e-12) continue;
    p.setBrush(kShade[face] == 100 ? b.color : kShade[face] < 100 ? b.color.lighter(100 * 100 / kShade[face])
                                                                   : b.color.darker(kShade[face]));
    p.drawConvexPolygon(poly, 4);
  }
}

// Bar and line series of a category chart in 3-D, each series in its own
// row of the depth; far bars first, so near ones cover them.
void DrawCategories3D(QPainter& p, const Projection3D& proj, const ChartModel& chart) {
  // The total of all points is an upper bound for the boxes, so the vectors never reallocate.
  size_t total = 0;
  for (const ChartSeries& s : chart.series) total += s.points.size();
  std::vector<Box3D> boxes;
  std::vector<std::pair<double, size_t>> order;
  std::vector<bool> shadows;
  boxes.reserve(total);
  order.reserve(total);
  shadows.reserve(total);
  int row = 0;
  for (const ChartSeries& s : chart.series) {
    if (!s.visible) continue;
    const bool bar = s.kind == SeriesKind::BarsVertical || s.kind == SeriesKind::BarsHorizontal;
    if (!bar && s.kind != SeriesKind::CategoryLines) continue;
    // Row r's depth centre is r + 0.5. Hidden series and series of other kinds take no row, and
    // HitTestChart counts the rows the same way.
    const double mid = row + 0.5;
    ++row;
    if (bar) {
      // A width of 80 gives half = 0.4, so bar i spans i − 0.4 to i + 0.4.
      const double half = std::clamp(s.bars.widthPercent, 1, 100) / 200.0;
      const double depth = std::clamp(s.bars.depthPercent, 1, 100) / 200.0;
      const QColor seriesColor = ToQColor(s.color);
      for (size_t i = 0; i < s.points.size(); ++i) {
        const double x = static_cast<double>(i);
        boxes.push_back({x - half, x + half, 0, s.points[i].y, mid - depth, mid + depth, PointColor(seriesColor, s.points[i])});
        shadows.push_back(s.bars.shadow);
        // By the depth of the bar's foot: a tall bar of a far row still
        // stands behind the near rows.
        order.emplace_back(proj.Project(x, 0, mid).depth, boxes.size() - 1);
      }
      continue;
    }
    // Lines are drawn at once, so every bar box painted after this loop lies over them.
    std::vector<QPointF> at;
    at.reserve(s.points.size());
    for (const ChartPoint& pt : s.points) {
      const ProjectedPoint q = proj.Project(pt.x, pt.y, mid);
      at.emplace_back(q.x, q.y);
    }
    if (at.size() > 1) {
      p.setPen(QPen(ToQColor(s.color), std::max(1, s.lineWidth)));
      p.drawPolyline(at.data(), static_cast<int>(at.size()));
    }
    DrawLabelsAndMarks(p, s, at);
  }
  // Sorted by falling depth, so the far bars come first; the stable sort keeps series order on
  // ties.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [depth, i] : order) DrawBox(p, proj, boxes[i], shadows[i]);
}

// A text's rectangle moved, as little as it takes, inside the area.
QRectF KeptInside(QRectF r, const QRectF& area) {
  // Right is checked before left, so a text wider than the area ends flush with its left edge; the
  // same holds for bottom and top.
  if (r.right() > area.right()) r.moveRight(area.right());
  if (r.left() < area.left()) r.moveLeft(area.left());
  if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
  if (r.top() < area.top()) r.moveTop(area.top());
  return r;
}

// The scales, the groups' texts and the axis titles of a 3-D chart: the
// values up the box's front edge at the left of the screen, the groups (or
// the x values) along its nearer bottom edge. Every text stays inside the
// area.
void DrawAxes3D(QPainter& p, const QRectF& area, const Projection3D& proj, const ChartFrame& f,
                const ChartModel& chart, bool categories) {
  const ChartRanges& r = f.ranges;
  const auto near = [&](double x, double z) { return proj.Project(x, r.y.minimum, z).depth; };
  // The front edge is whichever z limit lies nearer to the viewer at the floor's x minimum.
  const double zFront = near(r.x.minimum, r.z.minimum) <= near(r.x.minimum, r.z.maximum) ? r.z.minimum : r.z.maximum;
  const auto at = [&](double x, double y) {
    const ProjectedPoint q = proj.Project(x, y, zFront);
    return QPointF(q.x, q.y);
  };
  // The values go up whichever x end projects further left on screen.
  const double xLeft = at(r.x.minimum, r.y.minimum).x() <= at(r.x.maximum, r.y.minimum).x() ? r.x.minimum : r.x.maximum;
  const QFont labelFont = ToQFont(chart.left.titleFont);
  const QFontMetricsF m(labelFont, p.device());
  p.setFont(labelFont);
  p.setPen(Qt::black);
  // These track the leftmost and lowest edges of the labels, so the titles can be placed beyond
  // them.
  double labelsLeft = area.right(), labelsBottom = area.top();
  const auto label = [&](const QString& text, QRectF rect) {
    rect = KeptInside(rect, area);
    p.drawText(rect, Qt::AlignCenter, text);
    labelsLeft = std::min(labelsLeft, rect.left());
    labelsBottom = std::max(labelsBottom, rect.bottom());
  };
  const auto scale = [&](const ChartAxis& axis, const AxisRange& range, const std::function<void(double, const QString&)>& put) {
    const double step = TickStep(axis, range);
    double v = std::ceil(range.minimum / step - 1e-9) * step;
    for (int n = 0; n < kMaxTicks && v <= range.maximum + step * 1e-9; ++n, v += step)
      put(v, ToQString(FormatAxisValue(axis.labelFormat, std::fabs(v) < step * 1e-9 ? 0 : v)));
  };
  // The values, left of the edge.
  p.drawLine(at(xLeft, r.y.minimum), at(xLeft, r.y.maximum));
  scale(chart.left, r.y, [&](double v, const QString& text) {
    const QPointF q = at(xLeft, v);
    p.drawLine(q - QPointF(3, 0), q);
    const double w = m.horizontalAdvance(text);
    label(text, QRectF(q.x() - 4 - w, q.y() - m.height() / 2, w, m.height()));
  });
  // The groups (or x values), under the edge.
  p.drawLine(at(r.x.minimum, r.y.minimum), at(r.x.maximum, r.y.minimum));
  const auto under = [&](double x, const QString& text) {
    const QPointF q = at(x, r.y.minimum);
    p.drawLine(q, q + QPointF(0, 3));
    const double w = m.horizontalAdvance(text);
    label(text, QRectF(q.x() - w / 2, q.y() + 3, w, m.height()));
  };
  const ChartSeries* named = nullptr;
  for (const ChartSeries& s : chart.series)
    if (!named && s.visible && (s.kind == SeriesKind::BarsVertical || s.kind == SeriesKind::BarsHorizontal ||
                                s.kind == SeriesKind::CategoryLines))
      named = &s;
  // Bar series place their groups at their point index, category lines at their x.
  if (categories && named) {
    for (size_t i = 0; i < named->points.size(); ++i) {
      const double x = named->kind == SeriesKind::CategoryLines ? named->points[i].x : static_cast<double>(i);
      if (!Blank(named->points[i].label)) under(x, ToQString(named->points[i].label));
    }
  } else {
    scale(chart.bottom, r.x, under);
  }
  // The titles: the bottom one under the texts, the left one turned, left of them.
  const QFont bottomFont = ToQFont(chart.bottom.titleFont);
  const QFontMetricsF bm(bottomFont, p.device());
  p.setFont(bottomFont);
  const double middle = (at(r.x.minimum, r.y.minimum).x() + at(r.x.maximum, r.y.minimum).x()) / 2;
  double y = labelsBottom;
  for (const std::string& line : chart.bottom.titleLines) {
    const QString text = ToQString(line);
    const double w = bm.horizontalAdvance(text);
    p.drawText(KeptInside(QRectF(middle - w / 2, y, w, bm.height()), area), Qt::AlignCenter, text);
    y += bm.height();
  }
  const QFont leftFont = ToQFont(chart.left.titleFont);
  const QFontMetricsF lm(leftFont, p.device());
  const double lines = lm.height() * static_cast<double>(chart.left.titleLines.size());
  const double centre = (at(xLeft, r.y.minimum).y() + at(xLeft, r.y.maximum).y()) / 2;
  // The title never starts left of the area.
  double x = std::max(area.left(), labelsLeft - 4 - lines);
  p.save();
  p.setFont(leftFont);
  for (const std::string& line : chart.left.titleLines) {
    const QString text = ToQString(line);
    // Capped at the area's height, so the clamp's lower bound stays at or below its upper bound.
    const double w = std::min(lm.horizontalAdvance(text), area.height());
    // Turned: its width runs up the area, kept inside it.
    const double mid = std::clamp(centre, area.top() + w / 2, area.bottom() - w / 2);
    p.save();
    p.translate(x, mid);
    p.rotate(-90);
    p.drawText(QRectF(-w / 2, 0, w, lm.height()), Qt::AlignCenter, text);
    p.restore();
    x += lm.height();
  }
  p.restore();
}

void Draw3D(QPainter& p, const QRectF& area, const ChartFrame& f, const ChartModel& chart) {
  bool horizontal = false;
  const bool categories = ChartHasBars(chart, horizontal) || ChartHasCategoryLines(chart);
  Projection3D proj(chart.view, {f.plot.left(), f.plot.top(), f.plot.width(), f.plot.height()}, f.ranges);
  // The depth is scaled by the view's percent, 1 to 100.
  if (categories) proj.SetDepthScale(std::clamp(chart.view.percent, 1, 100) / 100.0);
  if (chart.walls.visible) DrawWalls(p, proj, chart.walls);
  DrawAxes3D(p, area, proj, f, chart, categories);
  if (chart.walls.visible) {
    if (chart.walls.clip) {
      QRectF box;
      for (double u : {-0.5, 0.5})
        for (double v : {-0.5, 0.5})
          for (double w : {-0.5, 0.5}) {
            const ProjectedPoint q = proj.ProjectUnit(u, v, w);
            // Tiny rectangles are used because a zero-size one is null, and united would drop it.
            box = box.isNull() ? QRectF(q.x, q.y, 0.001, 0.001) : box.united(QRectF(q.x, q.y, 0.001, 0.001));
          }
      // The clip is intersected with the area's clip; RenderChart's restore ends it after the
      // series.
      p.setClipRect(box, Qt::IntersectClip);
    }
  }
  if (categories) {
    DrawCategories3D(p, proj, chart);
    return;
  }
  for (const ChartSeries& s : chart.series) {
    if (!s.visible || s.points.empty()) continue;
    std::vector<QPointF> at;
    std::vector<double> depth;
    at.reserve(s.points.size());
    for (const ChartPoint& pt : s.points) {
      const ProjectedPoint q = proj.Project(pt.x, pt.y, pt.z);
      at.emplace_back(q.x, q.y);
      depth.push_back(q.depth);
    }
    if (s.kind == SeriesKind::Lines) {
      p.setPen(QPen(ToQColor(s.color), 1));
      for (size_t i = 0; i + 1 < at.size(); i += 2) p.drawLine(at[i], at[i + 1]);
      continue;
    }
    if (s.baseLine && at.size() > 1) {
      p.setPen(QPen(ToQColor(s.color), 1));
      p.drawPolyline(at.data(), static_cast<int>(at.size()));
    }
    // Far points first, so near ones cover them.
    std::vector<size_t> order(at.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return depth[a] > depth[b]; });
    // The reordered copy keeps DrawLabelsAndMarks's parallel indexing of points and positions.
    ChartSeries sorted = s;
    std::vector<QPointF> sortedAt;
    sortedAt.reserve(at.size());
    for (size_t k = 0; k < order.size(); ++k) {
      sorted.points[k] = s.points[order[k]];
      sortedAt.push_back(at[order[k]]);
    }
    DrawLabelsAndMarks(p, sorted, sortedAt);
  }
}

void DrawLegend(QPainter& p, const QPointF& origin, const ChartModel& chart, const LegendLayout& l) {
  if (!l.shown) return;
  const QFont font = ToQFont(chart.left.titleFont);
  const QFontMetricsF m(font, p.device());
  p.setPen(Qt::black);
  p.setBrush(Qt::white);
  // The legend's coordinates are relative to the area's top-left.
  p.drawRect(QRectF(l.box.left, l.box.top, l.box.width, l.box.height).translated(origin));
  p.setFont(font);
  for (size_t k = 0; k < l.entries.size(); ++k) {
    // `l.series[k]` is the index in `chart.series` of entry k.
    const ChartSeries& s = chart.series[l.series[k]];
    const ChartRect& e = l.entries[k];
    const QPointF at = QPointF(e.left, e.top) + origin;
    p.setBrush(ToQColor(s.color));
    // The colour square is lineHeight − 4 wide and sits 2 pixels below the entry's top.
    p.drawRect(QRectF(at.x(), at.y() + 2, l.lineHeight - 4, l.lineHeight - 4));
    p.drawText(QRectF(at.x() + l.lineHeight + 2, at.y(), std::max(0.0, e.width - l.lineHeight - 2), l.lineHeight),
               Qt::AlignLeft | Qt::AlignVCenter, ToQString(s.title));
  }
}

}  // namespace chartrenderer_impl

QFont ToQFont(const FontSpec& f) {
  QFont font(ToQString(f.name));
  // The size in points that the height gives at its resolution.
  font.setPointSize(f.pixelsPerInch > 0 ? std::clamp(f.Size(), 1, 1000) : 8);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  font.setStrikeOut(f.strikeOut);
  if (f.pitch == 2) font.setFixedPitch(true);
  return font;
}

FontSpec FromQFont(const QFont& font, PlatformColor color, int pixelsPerInch) {
  FontSpec f;
  f.color = color;
  f.name = FromQString(font.family());
  f.pixelsPerInch = pixelsPerInch;
  // Stored as negative pixels. For example, 10 points at 96 pixels per inch gives −13.
  f.height = -static_cast<int>(std::lround(font.pointSizeF() * pixelsPerInch / 72.0));
  f.pitch = font.fixedPitch() ? 2 : 0;
  f.bold = font.bold();
  f.italic = font.italic();
  f.underline = font.underline();
  f.strikeOut = font.strikeOut();
  return f;
}

double QtTextMeasurer::Width(const FontSpec& font, std::string_view text) const {
  // Measured without a paint device, so the screen's metrics apply.
  return QFontMetricsF(ToQFont(font)).horizontalAdvance(ToQString(std::string(text)));
}

double QtTextMeasurer::LineHeight(const FontSpec& font) const { return QFontMetricsF(ToQFont(font)).height(); }

QPointF ChartFrame::Map(double x, double y) const {
  // y is mapped from bottom to top, so larger values sit higher.
  return {MapValue(x, ranges.x, plot.left(), plot.right()), MapValue(y, ranges.y, plot.bottom(), plot.top())};
}

ChartFrame FrameOf(const ChartModel& chart, const QSizeF& size) {
  ChartFrame f;
  f.ranges = RangesOf(chart);
  const ChartLayout l = LayoutChart(chart, f.ranges, size.width(), size.height(), QtTextMeasurer());
  f.plot = QRectF(l.plot.left, l.plot.top, l.plot.width, l.plot.height);
  f.legend = l.legend;
  return f;
}

void RenderChart(QPainter& painter, const QRectF& area, const ChartModel& chart, const BeforeSeries& before) {
  using namespace chartrenderer_impl;
  painter.save();
  // Antialiasing is off, so lines and fills land on whole pixels.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setClipRect(area, Qt::IntersectClip);
  painter.fillRect(area, ToQColor(chart.background));
  ChartFrame f = FrameOf(chart, area.size());
  // The layout is computed for the area's size at the origin, then moved into the area.
  f.plot.translate(area.topLeft());
  DrawTitle(painter, area, chart);
  if (chart.view.on) {
    painter.save();  // the walls' clip ends with the series
    Draw3D(painter, area, f, chart);
    painter.restore();
  } else {
    bool horizontal = false;
    const bool bars = ChartHasBars(chart, horizontal);
    DrawAxes2D(painter, f, chart, bars && horizontal, bars && !horizontal);
    painter.save();
    // The clip reaches 1 pixel beyond the plot, so lines on its edges still show.
    painter.setClipRect(f.plot.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    if (before) {
      // The callback gets its own save, so its painter changes do not reach the series.
      painter.save();
      before(painter, f);
      painter.restore();
    }
    if (bars) DrawBars(painter, f, chart, horizontal, false);
    for (const ChartSeries& s : chart.series)
      if (s.visible && s.kind != SeriesKind::BarsVertical && s.kind != SeriesKind::BarsHorizontal) DrawPoints2D(painter, f, s);
    painter.restore();
    // The second pass runs outside the plot's clip, so the category texts reach the margin.
    if (bars) DrawBars(painter, f, chart, horizontal, true);
  }
  // The legend is drawn last, over the plot and series.
  DrawLegend(painter, area.topLeft(), chart, f.legend);
  painter.restore();
}

std::optional<ChartHit> HitTestChart(const ChartModel& chart, const QSizeF& size, const QPointF& at) {
  using namespace chartrenderer_impl;
  const ChartFrame f = FrameOf(chart, size);
  constexpr double kReach = 6;  // pixels around a point or a 3-D bar's top
  std::optional<ChartHit> best;
  // Only points within 6 pixels count; with `<=`, a later point at the same distance wins.
  double bestDistance = kReach * kReach;
  auto consider = [&](QPointF p, size_t series, size_t point) {
    const QPointF d = p - at;
    const double distance = d.x() * d.x() + d.y() * d.y();
    if (distance <= bestDistance) {
      bestDistance = distance;
      best = ChartHit{series, point};
    }
  };
  if (chart.view.on) {
    Projection3D proj(chart.view, {f.plot.left(), f.plot.top(), f.plot.width(), f.plot.height()}, f.ranges);
    proj.SetDepthScale(std::clamp(chart.view.percent, 1, 100) / 100.0);
    int row = 0;
    for (size_t k = 0; k < chart.series.size(); ++k) {
      const ChartSeries& s = chart.series[k];
      const bool bar = s.kind == SeriesKind::BarsVertical || s.kind == SeriesKind::BarsHorizontal;
      if (!s.visible || (!bar && s.kind != SeriesKind::CategoryLines)) continue;
      // The same row numbering as DrawCategories3D, so a bar is hit at its top, at its row's
      // middle.
      const double mid = row++ + 0.5;
      for (size_t i = 0; i < s.points.size(); ++i) {
        const ProjectedPoint q = proj.Project(bar ? static_cast<double>(i) : s.points[i].x, s.points[i].y, mid);
        consider(QPointF(q.x, q.y), k, i);
      }
    }
    return best;
  }
  bool horizontal = false;
  if (ChartHasBars(chart, horizontal)) {
    const std::vector<const ChartSeries*> bars = VisibleBars(chart);
    // The first bar whose rectangle, grown by a pixel, holds the position wins at once, before any
    // point is considered.
    for (size_t k = 0; k < bars.size(); ++k)
      for (size_t i = 0; i < bars[k]->points.size(); ++i)
        if (BarRect(f, bars, k, i, horizontal).adjusted(-1, -1, 1, 1).contains(at))
          return ChartHit{static_cast<size_t>(bars[k] - chart.series.data()), i};
  }
  for (size_t k = 0; k < chart.series.size(); ++k) {
    const ChartSeries& s = chart.series[k];
    if (!s.visible || s.kind == SeriesKind::BarsVertical || s.kind == SeriesKind::BarsHorizontal) continue;
    for (size_t i = 0; i < s.points.size(); ++i) consider(f.Map(s.points[i].x, s.points[i].y), k, i);
  }
  return best;
}

QtPicture ChartPicture(const ChartModel& chart, QSize size, BeforeSeries before) {
  // The lambda holds its own copies of the chart and the callback, and paints the whole size from
  // the origin.
  return PictureOfPainter(size, [chart, before, size](QPainter& p, const QRect&) {
    RenderChart(p, QRectF(QPointF(0, 0), QSizeF(size)), chart, before);
  });
}

}  // namespace lexi
