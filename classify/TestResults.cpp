/*
 * Turns a test pass's counts of (actual, predicted) pairs into a confusion matrix, then derives
 * per-class and average measures from it. It renders both as grid cells, a sorted list of
 * confusions and a history row. CountConfusions must run first: MeasureTest, ClassGridCellAt and
 * ConfusionList all read its ConfusionCounts, and the grid also reads MeasureTest's output. A
 * history row stores every measure of the run in column 9 as tab-separated acc|prec|rec entries,
 * overall first and then one per class in label order. ShowHistoryClass can therefore rewrite
 * columns 5 to 7 for any class later, without the result.
 */
#include "classify/TestResults.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <unordered_map>

#include "engine/NumberFormat.h"

namespace lexi {

namespace test_results_impl {

const char* const kCrLf = "\r\n";

// A zero denominator gives an empty measure, e.g. Ratio(3, 0), which MeasureText later shows as a
// blank cell instead of dividing by zero.
Measure Ratio(double numerator, double denominator) {
  if (denominator == 0) return std::nullopt;
  return numerator / denominator;
}

// Callers check that whole is positive first; e.g. Percent(3, 4) gives 75.00.
std::string Percent(int64_t part, int64_t whole) { return FormatFixed(100.0 * double(part) / double(whole), 2); }

// Column 9's entry: acc|prec|rec.
std::string Entry(const Measure& accuracy, const Measure& precision, const Measure& recall) {
  // An empty measure leaves an empty field, e.g. "0.7500||0.5000", so the entry still splits into
  // exactly three fields.
  return MeasureText(accuracy) + "|" + MeasureText(precision) + "|" + MeasureText(recall);
}

// Keeps empty parts: "a||b" gives three parts with an empty middle one, and an empty text gives
// one empty part, so field positions survive a round trip through Entry.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// Row 0 has "Actual" and a centred "Predicted" spanning the n class columns plus TOTAL, every
// other row-0 cell being blank; row 1 names what each column holds.
ClassGridCell HeadingCell(const std::vector<std::string>& labels, int n, int column, int row) {
  ClassGridCell c;
  if (row == 0) {
    if (column == 0) c.text = "Actual";
    if (column == 1) {
      c.text = "Predicted";
      c.centred = true;
      c.span = n + 1;
    }
    return c;
  }
  if (column == 0)
    c.text = std::string("Frequency") + kCrLf + "Row Pct" + kCrLf + "Col Pct" + kCrLf + "Tot Pct";
  else if (column <= n)
    c.text = labels[static_cast<size_t>(column - 1)];
  else if (column == n + 1)
    c.text = "TOTAL";
  else
    c.text = std::string("PRECISION") + kCrLf + "RECALL";
  return c;
}

// p is the predicted index (grid column) and a the actual index (grid row), with n as the totals.
// An interior cell stacks row, column and total percentages: count 3 with row total 4, column
// total 6 and total 10 gives 75.00, 50.00 and 30.00. The percentages are left out when any divisor
// is 0.
ClassGridCell CountCell(const ConfusionCounts& m, int p, int a) {
  const int n = m.n;
  ClassGridCell c;
  const int64_t count = m.At(p, a);
  c.text = FormatGeneral(double(count));
  c.bold = p == a && p < n;
  const int64_t total = m.At(n, n);
  // A totals cell only carries its share of the grand total.
  if (p == n || a == n) {
    if (total > 0) c.text += kCrLf + Percent(count, total);
    return c;
  }
  const int64_t rowTotal = m.At(n, a), columnTotal = m.At(p, n);
  if (rowTotal > 0 && columnTotal > 0 && total > 0)
    c.text += kCrLf + Percent(count, rowTotal) + kCrLf + Percent(count, columnTotal) + kCrLf + Percent(count, total);
  return c;
}

}  // namespace test_results_impl

ConfusionCounts CountConfusions(const TestResult& result) {
  ConfusionCounts m;
  // The side is one larger than the class count so that index n holds the totals.
  m.n = static_cast<int>(result.ActualClasses.size());
  const size_t side = static_cast<size_t>(m.n + 1);
  m.cells.assign(side * side, 0);
  m.ActualDocuments.assign(static_cast<size_t>(m.n), 0);
  std::unordered_map<std::string, int> index;
  // emplace keeps the first position when a class text repeats.
  for (int k = 0; k < m.n; ++k) index.emplace(result.ActualClasses[static_cast<size_t>(k)], k);
  const auto at = [&](int p, int a) -> int64_t& { return m.cells[size_t(p) * side + size_t(a)]; };
  // The column of a predicted class: the actual class itself when the
  // prediction counts as correct (the tallies' rule: on external data a
  // class of the same number), else the class of the same text or, on
  // external data, of the same number; -1 for a class no document has.
  const auto columnOf = [&](const std::string& actualText, int a, const std::string& predictedText) {
    if (PredictionCorrect(actualText, predictedText, result.External)) return a;
    if (const auto it = index.find(predictedText); it != index.end()) return it->second;
    if (result.External)
      for (int k = 0; k < m.n; ++k)
        if (PredictionCorrect(result.ActualClasses[static_cast<size_t>(k)], predictedText, true)) return k;
    return -1;
  };
  // Each key is the actual text, a tab and the predicted text; a key without a tab counts as an
  // empty prediction.
  for (const auto& [pair, count] : result.Pairs) {
    const size_t tab = pair.find('\t');
    const std::string actualText = pair.substr(0, tab);
    const auto actual = index.find(actualText);
    // A pair whose actual class is not in the list is dropped entirely, not even counted in
    // ActualDocuments.
    if (actual == index.end()) continue;
    // Counted before the prediction is placed, so a document whose prediction lands in no column
    // still lowers its class's recall.
    m.ActualDocuments[static_cast<size_t>(actual->second)] += count;
    const int a = actual->second;
    const int p = columnOf(actualText, a, tab == std::string::npos ? std::string() : pair.substr(tab + 1));
    if (p < 0) continue;
    // Each placed pair adds to its cell, its predicted total, its actual total and the grand
    // total, keeping every total the sum of its cells.
    at(p, a) += count;
    at(p, m.n) += count;
    at(m.n, a) += count;
    at(m.n, m.n) += count;
  }
  return m;
}

TestMeasures MeasureTest(const TestResult& result, const ConfusionCounts& m) {
  using test_results_impl::Ratio;
  TestMeasures t;
  t.Correct = result.Correct;
  t.Incorrect = result.Incorrect;
  // Accuracy uses the result's own tallies, not the matrix, so documents outside every cell still
  // count.
  const double tested = double(t.Correct + t.Incorrect);
  t.Accuracy = Ratio(double(t.Correct), tested);
  double precisions = 0, recalls = 0;
  for (int k = 0; k < m.n; ++k) {
    const double hits = double(m.At(k, k));
    const double predicted = double(m.At(k, m.n));
    const double actual = double(m.ActualDocuments[static_cast<size_t>(k)]);
    t.Precision.push_back(Ratio(hits, predicted));
    t.Recall.push_back(Ratio(hits, actual));
    // True positives plus true negatives over all tested: 10 tested, 4 predicted, 5 actual and 3
    // hits give (10 - 4 - 5 + 6) / 10 = 0.7.
    t.ClassAccuracy.push_back(Ratio(tested - predicted - actual + 2 * hits, tested));
    precisions += t.Precision.back().value_or(0);
    recalls += t.Recall.back().value_or(0);
  }
  // With no class, n is 0 and both averages are empty.
  t.AveragePrecision = Ratio(precisions, m.n);
  t.AverageRecall = Ratio(recalls, m.n);
  return t;
}

std::string MeasureText(const Measure& value) { return value ? FormatFixed(*value, 4) : std::string(); }

ClassGridCell ClassGridCellAt(const ConfusionCounts& m, const TestMeasures& measures,
                              const std::vector<std::string>& labels, int column, int row) {
  using namespace test_results_impl;
  const int n = m.n;
  if (row < 2) return HeadingCell(labels, n, column, row);
  // Rows 2 to n + 1 are the classes in list order; row n + 2 holds the totals.
  if (column == 0) return {row <= n + 1 ? labels[static_cast<size_t>(row - 2)] : "TOTAL"};
  // Column c shows predicted index c - 1 against actual index row - 2, so column n + 1 is the
  // totals column.
  if (column <= n + 1) return CountCell(m, column - 1, row - 2);
  const int k = row - 2;
  // The last column holds the row's class's precision and recall, and the averages on the totals
  // row.
  if (k == n) return {MeasureText(measures.AveragePrecision) + kCrLf + MeasureText(measures.AverageRecall)};
  return {MeasureText(measures.Precision[size_t(k)]) + kCrLf + MeasureText(measures.Recall[size_t(k)])};
}

std::vector<Confusion> ConfusionList(const ConfusionCounts& m, const std::vector<std::string>& labels) {
  struct Cell {
    int p, a;
    int64_t count;
  };
  std::vector<Cell> cells;
  for (int a = 0; a < m.n; ++a)
    for (int p = 0; p < m.n; ++p)
      if (p != a && m.At(p, a) > 0) cells.push_back({p, a, m.At(p, a)});
  // stable_sort keeps the scan order (actual, then predicted) for equal counts.
  std::stable_sort(cells.begin(), cells.end(), [](const Cell& x, const Cell& y) { return x.count > y.count; });
  std::vector<Confusion> list;
  list.reserve(cells.size());
  for (const Cell& c : cells)
    list.push_back({labels[size_t(c.a)], labels[size_t(c.p)], FormatFixed(double(c.count), 0),
                    FormatFixed(double(c.count) / double(m.At(m.n, c.a)), 4)});
  return list;
}

std::vector<std::string> HistoryHeadings() {
  // The last two headings are blank: column 8 holds the duration and column 9 the encoded entries.
  return {"Method", "Parameters", "Nb Features", "Selection method", "Validation", "Accuracy", "Precision",
          "Recall", "", ""};
}

// True for a default row, whose cells are all empty; ShowHistoryClass leaves such rows untouched.
bool HistoryRow::Empty() const {
  return std::all_of(Cells.begin(), Cells.end(), [](const std::string& c) { return c.empty(); });
}

std::string MethodText(int method) {
  switch (method) {
    case 0: return "Naive Bayes";
    case 1: return "K-Nearest Neighbour";
    case 2: return "Linear";
    case 3: return "Discriminant";
    default: return {};
  }
}

std::string ValueKindText(int valueKind) {
  static const char* const kinds[] = {"Case occurrence", "Keyword frequency", "Percentage of words",
                                      "Percentage of keywords"};
  return valueKind >= 0 && valueKind < 4 ? kinds[valueKind] : "";
}

std::string ResultTitle(const std::string& classVariable, const LearnSettings& settings) {
  return "Classification of " + classVariable + " using " + MethodText(settings.Method) +
         " (Statistics = " + ValueKindText(settings.ValueKind) + ")";
}

namespace test_results_impl {

std::string HistoryMethod(const LearnSettings& s) {
  // Method 1 with K 5 gives "kNN-5".
  if (s.Method == 1) return "kNN-" + std::to_string(s.K);
  return s.Method == 0 ? "Naive Bayes" : MethodText(s.Method);
}

std::string HistoryParameters(const LearnSettings& s) {
  static const char* const kinds[] = {"Occur", "Freq", "% Words", "% Keywords"};
  static const char* const weights[] = {"", " x idf", " x chi", " x max"};
  std::string text = s.ValueKind >= 0 && s.ValueKind < 4 ? kinds[s.ValueKind] : "";
  // ValueKind 1 with Weighting 2 gives "Freq x chi"; a weighting of 0 or out of range adds
  // nothing.
  if (s.Weighting > 0 && s.Weighting < 4) text += weights[s.Weighting];
  return text;
}

}  // namespace test_results_impl

HistoryRow MakeHistoryRow(const TestResult& result, const TestMeasures& t, const std::vector<std::string>& labels,
                          const HistoryRowInput& input) {
  using namespace test_results_impl;
  HistoryRow row;
  auto& c = row.Cells;
  c[0] = HistoryMethod(result.Settings);
  c[1] = HistoryParameters(result.Settings);
  c[2] = std::to_string(result.SelectedFeatures);
  // A trailing star marks a selection changed by hand.
  c[3] = input.SelectionLabel + (input.HandEdited ? " *" : "");
  c[4] = input.ValidationText;
  c[5] = MeasureText(t.Accuracy);
  c[6] = MeasureText(t.AveragePrecision);
  c[7] = MeasureText(t.AverageRecall);
  // duration_cast truncates, so 2.9 seconds shows as 2s.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(result.Duration).count();
  c[8] = std::to_string(seconds) + "s";
  c[9] = Entry(t.Accuracy, t.AveragePrecision, t.AverageRecall);
  // Entry k + 1 belongs to class k, whose label ClassLabels[k] holds, which is how
  // ShowHistoryClass finds it.
  for (size_t k = 0; k < t.Precision.size(); ++k)
    c[9] += "\t" + Entry(t.ClassAccuracy[k], t.Precision[k], t.Recall[k]);
  row.ClassLabels = labels;
  return row;
}

void ShowHistoryClass(std::vector<HistoryRow>& rows, const std::string& choice) {
  using test_results_impl::Split;
  for (HistoryRow& row : rows) {
    if (row.Empty()) continue;
    const std::vector<std::string> entries = Split(row.Cells[9], '\t');
    size_t entry = 0;  // the overall measures
    if (choice != kAllClasses) {
      const auto at = std::find(row.ClassLabels.begin(), row.ClassLabels.end(), choice);
      // A label not found yields entries.size(), which selects no entry and leaves blank fields.
      entry = at == row.ClassLabels.end() ? entries.size() : size_t(at - row.ClassLabels.begin()) + 1;
    }
    std::vector<std::string> fields =
        entry < entries.size() ? Split(entries[entry], '|') : std::vector<std::string>{};
    // resize pads a missing entry to three blanks, so columns 5 to 7 are always rewritten.
    fields.resize(3);
    for (int i = 0; i < 3; ++i) row.Cells[size_t(5 + i)] = fields[size_t(i)];
  }
}

std::vector<std::string> ShowClassItems(const std::vector<std::string>& labels) {
  std::vector<std::string> items{kAllClasses};
  items.insert(items.end(), labels.begin(), labels.end());
  return items;
}

}  // namespace lexi
