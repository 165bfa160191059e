/*
 * Builds the history chart from the history table. Rows without a run are dropped, and each
 * remaining run gets a series name made from the columns that vary between runs. Series are
 * ordered by their best Y, and each run's Y measure (columns 5 to 7) becomes a point at its X
 * (column 2 or another measure), taken in ascending X. Every cell is read through HistoryNumber,
 * so text that is no plain number counts 0 in sorting and plotting alike. BuildHistoryChart
 * depends on RunRows and HistorySeriesNames walking the rows in the same order, so that names[i]
 * belongs to runs[i].
 */
#include "classify/HistoryChart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <numeric>

#include "maps/DescriptiveChart.h"

namespace lexi {

namespace history_chart_impl {

// Whether some row's cell in a column differs from the first row's.
bool Differs(const std::vector<const HistoryRow*>& rows, size_t column) {
  // Needs at least one row, since it compares with rows.front(); HistorySeriesNames returns before
  // calling it when there are no runs.
  for (const HistoryRow* r : rows)
    if (r->Cells[column] != rows.front()->Cells[column]) return true;
  return false;
}

std::string ValidationSuffix(const std::string& validation) {
  // Only the first character picks the suffix; an empty text maps to '\0' and gets none.
  switch (validation.empty() ? '\0' : validation.front()) {
    case '1': return " (10x)";
    case '2': return " (20x)";
    case '3': return " (split)";
    case 'L': return " (n-1)";
    default: return {};
  }
}

// The pointers point into `rows` and stay valid only while that vector is not changed.
std::vector<const HistoryRow*> RunRows(const std::vector<HistoryRow>& rows) {
  std::vector<const HistoryRow*> runs;
  for (const HistoryRow& r : rows)
    if (!r.Empty()) runs.push_back(&r);
  return runs;
}

// An empty string counts as blank too.
bool Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

}  // namespace history_chart_impl

const std::vector<std::string>& PlotWhatItems() {
  static const std::vector<std::string> items{"Accuracy", "Precision", "Recall"};
  return items;
}

std::vector<std::string> InitialPlotWhat2Items() { return {"Nb of features", "Precision", "Recall"}; }

// For plotWhat 1 (Precision) this gives {"Attributes", "Accuracy", "Recall"}.
std::vector<std::string> PlotWhat2Items(int plotWhat) {
  std::vector<std::string> items{"Attributes"};
  for (int i = 0; i < 3; ++i)
    if (i != plotWhat) items.push_back(PlotWhatItems()[size_t(i)]);
  return items;
}

int PlotXColumn(const std::string& plotWhat2Text) {
  const auto& items = PlotWhatItems();
  const auto at = std::find(items.begin(), items.end(), plotWhat2Text);
  // "Recall" gives 5 + 2 = 7; "Attributes", "Nb of features" or any other text gives 2.
  return at == items.end() ? 2 : 5 + int(at - items.begin());
}

double HistoryNumber(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return 0;
  double value = 0;
  const char* end = text.data() + text.size();
  // std::from_chars does not skip spaces, hence the manual start; a text with only a sign or
  // letters fails and yields 0.
  const auto [ptr, ec] = std::from_chars(text.data() + start, end, value);
  if (ec != std::errc() || !std::isfinite(value)) return 0;
  // Trailing text ("12s") makes no number.
  return std::all_of(ptr, end, [](char c) { return c == ' '; }) ? value : 0;
}

std::vector<std::string> HistorySeriesNames(const std::vector<HistoryRow>& rows) {
  using namespace history_chart_impl;
  const std::vector<const HistoryRow*> runs = RunRows(rows);
  std::vector<std::string> names;
  if (runs.empty()) return names;
  // A part joins the name only when it varies across the runs; with a single run the name is
  // column 0 alone.
  const bool parameters = Differs(runs, 1), selection = Differs(runs, 3), validation = Differs(runs, 4);
  for (const HistoryRow* r : runs) {
    std::string name = r->Cells[0];
    if (parameters) name += r->Cells[1].empty() ? std::string(" ") : " (" + r->Cells[1] + ") ";
    if (selection) name += " / " + r->Cells[3];
    if (validation) name += ValidationSuffix(r->Cells[4]);
    names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::string> HistorySeriesOrder(const std::vector<std::string>& names, const std::vector<double>& ys) {
  std::map<std::string, long long> best;  // by name
  std::vector<std::string> firstSeen;
  for (size_t i = 0; i < names.size(); ++i) {
    // Y is compared at 1/10000 precision: 0.8532 becomes 8532, giving key "991468", while 0.9
    // gives "991000" and sorts ahead of it.
    const long long y = std::llround(ys[i] * 10000);
    const auto [it, added] = best.emplace(names[i], y);
    if (added)
      firstSeen.push_back(names[i]);
    else
      it->second = std::max(it->second, y);
  }
  std::vector<std::pair<std::string, std::string>> keyed;
  for (const std::string& name : firstSeen) keyed.emplace_back(std::to_string(1000000 - best[name]), name);
  // The stable sort keeps equal keys in the order their names first appeared.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> order;
  for (auto& k : keyed) order.push_back(std::move(k.second));
  return order;
}

void SortHistoryRows(std::vector<HistoryRow>& rows, int column) {
  // Clamping keeps any column index inside the Cells array.
  const size_t c = size_t(std::clamp(column, 0, kHistoryColumns - 1));
  std::stable_sort(rows.begin(), rows.end(), [c](const HistoryRow& a, const HistoryRow& b) {
    return HistoryNumber(a.Cells[c]) < HistoryNumber(b.Cells[c]);
  });
}

ChartModel BuildHistoryChart(const std::vector<HistoryRow>& rows, int plotWhat, const std::string& plotWhat2Text) {
  using namespace history_chart_impl;
  const std::vector<const HistoryRow*> runs = RunRows(rows);
  const std::vector<std::string> names = HistorySeriesNames(rows);
  // Clamped to 5..7, which keeps PlotWhatItems()[yColumn - 5] in range below.
  const size_t yColumn = size_t(5 + std::clamp(plotWhat, 0, 2));
  const size_t xColumn = size_t(PlotXColumn(plotWhat2Text));
  std::vector<double> ys;
  for (const HistoryRow* r : runs) ys.push_back(HistoryNumber(r->Cells[yColumn]));
  const std::vector<std::string> order = HistorySeriesOrder(names, ys);

  ChartModel chart;
  chart.title.visible = false;
  chart.legend.visible = true;
  // The best run of a series often sits on the plot's edge: its marker is
  // drawn whole.
  chart.walls.clip = false;
  std::map<std::string, size_t> seriesOf;
  for (size_t i = 0; i < order.size(); ++i) {
    ChartSeries s;
    s.kind = SeriesKind::Points2D;
    s.title = order[i];
    s.color = DefaultSeriesColor(i);
    // Markers cycle through 11 styles by series index.
    s.marker.style = static_cast<MarkerStyle>(i % 11);
    s.marker.size = 7;
    s.labels.visible = false;
    chart.series.push_back(std::move(s));
    seriesOf[order[i]] = i;
  }
  // Rows by X, as numbers; equal X keep the table's order.
  std::vector<size_t> byX(runs.size());
  std::iota(byX.begin(), byX.end(), size_t{0});
  std::stable_sort(byX.begin(), byX.end(), [&](size_t a, size_t b) {
    return HistoryNumber(runs[a]->Cells[xColumn]) < HistoryNumber(runs[b]->Cells[xColumn]);
  });
  double largestX = 0;
  for (size_t i : byX) {
    // A blank Y adds no point, but it already entered the series order as 0 through ys.
    if (Blank(runs[i]->Cells[yColumn])) continue;
    const double x = HistoryNumber(runs[i]->Cells[xColumn]);
    // The lookup always hits, since `order` was built from these same names.
    chart.series[seriesOf[names[i]]].points.push_back({x, ys[i], 0, {}, kSeriesColor});
    largestX = std::max(largestX, x);
  }
  chart.left.titleLines = {PlotWhatItems()[yColumn - 5]};
  // Only the first character is tested, so "Nb of features" gets the longer axis title.
  chart.bottom.titleLines = {!plotWhat2Text.empty() && plotWhat2Text.front() == 'N' ? "Number of features"
                                                                                       : plotWhat2Text};
  chart.bottom.automatic = false;
  chart.bottom.minimum = 0;
  // The feature-count axis runs from 0 to the largest plotted X, or 1 when none is positive; the
  // measures use a fixed 0 to 1 axis in steps of 0.1.
  if (xColumn == 2) {
    chart.bottom.maximum = largestX > 0 ? largestX : 1;
  } else {
    chart.bottom.maximum = 1;
    chart.bottom.increment = 0.1;
  }
  return chart;
}

}  // namespace lexi
