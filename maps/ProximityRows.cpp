/*
 * Builds the proximity table and plot for one item of a finished clustering run, together with
 * their headings, formatting, scale and word list. CrossCellOf gives each pair's shared count and
 * similarity for keyword, second-order and case runs. ProximityRows lists an item's partners with
 * their counts, sorted by the shown coefficient. The plot functions turn each coefficient into an
 * indentation, so more similar items sit further left.
 */
#include "maps/ProximityRows.h"

#include <algorithm>
#include <cmath>

#include "engine/NumberFormat.h"
#include "engine/WordLists.h"
#include "maps/DendrogramState.h"

namespace lexi {

namespace {

// A source without a run has no items, so ProximityRows returns nothing for it.
int ItemCount(const ProximitySource& s) { return s.run ? static_cast<int>(s.run->ItemNames.size()) : 0; }

// The pair's cell of the single-precision matrix (its upper triangle holds
// the pairs; the diagonal is the item's own).
double MatrixCell(const KeywordClusterResult& run, int i, int j) {
  // Taking min and max makes the lookup independent of argument order.
  return static_cast<double>(run.SimilarityMatrix.Get(std::min(i, j), std::max(i, j)));
}

}  // namespace

CrossCell CrossCellOf(const ProximitySource& s, int i, int j) {
  const KeywordClusterResult& run = *s.run;
  // Case runs keep no counts. A pair counts as 1 when its cosine is nonzero and as 0 otherwise, so
  // zero-cosine cases drop out of the table.
  if (s.cases) {
    const double cell = MatrixCell(run, i, j);
    return {cell != 0 ? 1.0 : 0.0, cell};
  }
  // Second-order runs also have no pair counts. Each pair gets count 1, and the diagonal
  // similarity is 1.
  if (s.secondOrder) return {1.0, i == j ? 1.0 : MatrixCell(run, i, j)};
  if (i == j) return {static_cast<double>(run.Counts.Get(i, i)), 1.0};
  // The frequency cosine is kept only in single precision; the other
  // coefficients are made again from the counts, as the work file has them
  // (a single-precision 0.01 would give its bar one bullet short).
  if (s.coefficient == 4) return {static_cast<double>(run.Counts.Get(i, j)), MatrixCell(run, i, j)};
  int64_t a = 0;
  const double similarity = run.Rule.Cell(run.Counts, i, j, a);
  return {static_cast<double>(a), similarity};
}

std::string CoefficientHeading(const ProximitySource& s) {
  if (s.cases) return "Cosine";
  // Out-of-range coefficients are clamped to 1..5. The heading is the item's text up to its first
  // space, then up to its first apostrophe, so "Abc's xyz" gives "Abc".
  const int c = std::clamp(s.coefficient, 1, 5);
  std::string text = CoefficientItems()[static_cast<size_t>(c - 1)];
  text = text.substr(0, text.find(' '));
  return text.substr(0, text.find('\''));
}

std::vector<std::string> ProximityHeadings(const ProximitySource& s) {
  // These six headings match the six columns of ProximityCells, with the blank one over the bar.
  return {"KEYWORD", "CO-OCCURS", "DO NOT", "IS ABSENT", CoefficientHeading(s), ""};
}

bool ProximityCountsHidden(const ProximitySource& s) { return s.cases || s.coefficient == 4; }

std::string FormatProximityCount(double count) {
  // Whole counts are shown without decimals, so case counts look like integers and others keep 3
  // decimals.
  return count == std::floor(count) ? FormatFixed(count, 0) : FormatFixed(count, 3);
}

std::string FormatProximityCoefficient(double coefficient) { return FormatFixed(coefficient, 3); }

std::string ProximityBar(double coefficient) {
  // Each 0.02 of coefficient adds one character. For example, 0.5 gives 25, and negative
  // coefficients give an empty bar.
  const long bars = std::lround(coefficient * 50);
  return std::string(static_cast<size_t>(std::max(0L, bars)), '\x95');
}

std::vector<std::string> ProximityCells(const ProximityRow& row) {
  return {row.name,
          FormatProximityCount(row.count),
          FormatProximityCount(row.others),
          FormatProximityCount(row.absent),
          FormatProximityCoefficient(row.coefficient),
          ProximityBar(row.coefficient)};
}

std::vector<ProximityRow> ProximityRows(const ProximitySource& s, int item) {
  std::vector<ProximityRow> rows;
  const int n = ItemCount(s);
  if (item < 1 || item > n) return rows;
  const double own = CrossCellOf(s, item, item).count;
  // The sort key is the value the table shows.
  std::vector<std::pair<double, ProximityRow>> keyed;
  for (int z = 1; z <= n; ++z) {
    if (z == item) continue;
    const CrossCell cell = CrossCellOf(s, item, z);
    // Partners that share nothing with the item are left out. The test is also false for NaN.
    if (!(cell.count > 0)) continue;
    ProximityRow row;
    row.name = s.run->ItemNames[static_cast<size_t>(z - 1)];
    row.count = cell.count;
    // "Others" is the partner's own count minus the shared count. "Absent" is the item's own count
    // minus the shared count.
    row.others = CrossCellOf(s, z, z).count - cell.count;
    row.absent = own - cell.count;
    row.coefficient = cell.similarity;
    // Sorting on the value rounded to 3 decimals, with a stable sort, keeps item order among rows
    // that show the same coefficient. For example, 0.4567 and 0.4571 both show as 0.457.
    const double shown = std::round(cell.similarity * 1000) / 1000;
    keyed.emplace_back(shown, std::move(row));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
  rows.reserve(keyed.size());
  for (auto& k : keyed) rows.push_back(std::move(k.second));
  return rows;
}

int ProximityIndent(int multiplier, double coefficient) {
  // With multiplier 50, coefficient 1 gives 2, 0.4 gives 32 and 0 gives 52.
  return multiplier - static_cast<int>(std::lround(multiplier * coefficient)) + 2;
}

std::vector<std::string> ProximityPlotLines(const std::string& item, const std::vector<ProximityRow>& rows,
                                            int multiplier) {
  std::vector<std::string> lines;
  lines.reserve(rows.size() + 1);
  lines.push_back(" " + item);
  for (const ProximityRow& row : rows) {
    // Coefficients above 1 + 2 / multiplier would give a negative indent, so it is clamped to 0.
    const int indent = std::max(0, ProximityIndent(multiplier, row.coefficient));
    lines.push_back(std::string(static_cast<size_t>(indent), ' ') + row.name);
  }
  return lines;
}

std::vector<ScaleTick> ProximityScaleTicks(int multiplier, const std::function<int(const std::string&)>& widthOf) {
  std::vector<ScaleTick> ticks;
  // There are eleven ticks, from 1.0 down to 0.0. Each tick's x is the width of the same run of
  // spaces a name with that coefficient gets, so the ticks line up with the plotted names.
  for (int t = 10; t >= 0; --t) {
    ScaleTick tick;
    tick.value = t / 10.0;
    tick.label = FormatFixed(tick.value, 1);
    tick.x = widthOf(std::string(static_cast<size_t>(std::max(0, ProximityIndent(multiplier, tick.value))), ' '));
    ticks.push_back(std::move(tick));
  }
  return ticks;
}

PlotPictureSize ProximityPictureSize(int scaleWidth, int scaleHeight, int lines, int lineHeight) {
  // The height leaves room for three scale heights besides the plotted lines, and the width adds a
  // margin of 2.
  return {scaleWidth + 2, lines * lineHeight + 3 * scaleHeight + 2};
}

std::vector<std::string> ProximityWordList(const KeywordClusterResult& run) {
  std::vector<std::string> list = run.ItemNames;
  // The stable sort keeps item order among names the user's locale compares as equal.
  std::stable_sort(list.begin(), list.end(),
                   [](const std::string& a, const std::string& b) { return CompareUserLocale(a, b) < 0; });
  return list;
}

}  // namespace lexi
