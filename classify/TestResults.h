#pragma once
// What a finished test pass shows: the confusion counts over the actual
// classes, precision, recall and accuracy per class and on average, the
// cells of the confusion matrix, the list of confusions and the history
// row with its per-class entries.
//
// Recall and per-class accuracy count every document tested: a document
// whose prediction is empty or names a class that never occurred as an
// actual class is in no cell of the matrix, yet it is still a document of
// its actual class, so it lowers that class's recall. Per-class accuracy
// divides by the documents tested (Correct + Incorrect), which is also
// right for a test on an external table.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "classify/Learning.h"

namespace lexi {

// M, (n + 1) x (n + 1), indexed [predicted][actual] over the actual-class
// list, index n holding the totals. Pairs whose prediction is not an
// actual class are in no cell; ActualDocuments counts them all the same.
struct ConfusionCounts {
  int n = 0;
  std::vector<int64_t> cells;            // (n + 1) * (n + 1), row-major by predicted
  std::vector<int64_t> ActualDocuments;  // by class: every tested document of the class
  int64_t At(int predicted, int actual) const {
    return cells[static_cast<size_t>(predicted) * static_cast<size_t>(n + 1) + static_cast<size_t>(actual)];
  }
};
ConfusionCounts CountConfusions(const TestResult& result);

// A measure that cannot be computed (a zero denominator) is empty.
using Measure = std::optional<double>;

struct TestMeasures {
  int64_t Correct = 0, Incorrect = 0;
  Measure Accuracy;                  // Correct / (Correct + Incorrect)
  std::vector<Measure> Precision;    // by class; empty when the class was never predicted
  std::vector<Measure> Recall;       // by class
  std::vector<Measure> ClassAccuracy;
  Measure AveragePrecision, AverageRecall;  // sums over the classes / n (an empty precision adds 0)
};
TestMeasures MeasureTest(const TestResult& result, const ConfusionCounts& m);

// A measure with 4 decimals, or "" when empty.
std::string MeasureText(const Measure& value);

// ---- The confusion matrix grid: n + 3 columns and n + 3 rows ----

struct ClassGridCell {
  std::string text;    // lines joined by CR LF
  bool bold = false;   // the diagonal
  bool centred = false;  // the "Predicted" heading; every other cell is right-aligned
  int span = 1;        // columns the cell covers
};
// labels: the actual classes' labels, in list order.
ClassGridCell ClassGridCellAt(const ConfusionCounts& m, const TestMeasures& measures,
                              const std::vector<std::string>& labels, int column, int row);

// ---- The list of confusions ----

struct Confusion {
  std::string Actual, Predicted, Frequency, P;
};
// One line per off-diagonal cell with a count, by count descending; equal
// counts keep the matrix's order (actual, then predicted).
std::vector<Confusion> ConfusionList(const ConfusionCounts& m, const std::vector<std::string>& labels);

// ---- The history ----

inline constexpr int kHistoryColumns = 10;
inline constexpr const char* kAllClasses = "<all classes>";
std::vector<std::string> HistoryHeadings();

struct HistoryRow {
  std::array<std::string, kHistoryColumns> Cells;
  // The labels of the run's actual classes, in the order of column 9's
  // entries, so that a class is found by its label in every row.
  std::vector<std::string> ClassLabels;
  bool Empty() const;
};

// What a history row reads besides the result and its measures.
struct HistoryRowInput {
  std::string SelectionLabel;
  bool HandEdited = false;
  std::string ValidationText;  // the test method's text
};
// Columns 0 to 9 of a run (5 to 7 the averages; ShowHistoryClass may
// show one class's instead).
HistoryRow MakeHistoryRow(const TestResult& result, const TestMeasures& measures,
                          const std::vector<std::string>& labels, const HistoryRowInput& input);

// Rewrites columns 5 to 7 of every row from column 9: kAllClasses gives the
// overall measures, a label that class's; a row whose run did not meet the
// class shows blanks.
void ShowHistoryClass(std::vector<HistoryRow>& rows, const std::string& choice);

// The items of the class box: kAllClasses, then the labels.
std::vector<std::string> ShowClassItems(const std::vector<std::string>& labels);

// The method's and the value kind's texts of the title panel, and the
// title itself.
std::string MethodText(int method);
std::string ValueKindText(int valueKind);
std::string ResultTitle(const std::string& classVariable, const LearnSettings& settings);

}  // namespace lexi
