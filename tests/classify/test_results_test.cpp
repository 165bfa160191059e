// The measures of a test pass against sklearn (tools/make_test_results_reference.py:
// results_docs.csv and results_reference.csv), the cells of the confusion
// matrix, the confusion list, the history rows and the history chart.
#include "classify/TestResults.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "classify/ErrorPreview.h"
#include "classify/HistoryChart.h"
#include "platform/DbfTable.h"
#include "platform/TextFile.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace test_results_test {

// A finished pass over (actual, predicted) documents, tallied as the
// learning page tallies them.
TestResult Tally(const std::vector<std::pair<std::string, std::string>>& docs) {
  TestResult r;
  int caseNumber = 0;
  // Case numbers are passed as the strings "1", "2", and so on in document order, and
  // FinishTallies runs only after every prediction has been tallied.
  for (const auto& [actual, predicted] : docs)
    TallyPrediction(r, actual, predicted, std::to_string(++caseNumber), "");
  FinishTallies(r);
  return r;
}

// One reference set: its (actual, predicted) documents and the expected values keyed by kind,
// class index i and second index j. At throws std::out_of_range for a key the reference file
// lacks, which fails the test rather than comparing against a default.
struct ReferenceSet {
  std::vector<std::pair<std::string, std::string>> docs;
  std::map<std::tuple<std::string, int, int>, double> values;  // kind, i, j
  double At(const std::string& kind, int i, int j = 0) const { return values.at({kind, i, j}); }
};

// Both fixture files start each row with the set number, which groups documents and values into
// the same ReferenceSet. A document row without a third column gets an empty prediction, so the
// set also covers documents with no prediction.
std::map<int, ReferenceSet> ReadReference() {
  std::map<int, ReferenceSet> sets;
  for (const auto& row : test::ReadFixtureCsv("classify/results_docs.csv"))
    sets[std::stoi(row[0])].docs.emplace_back(row[1], row.size() > 2 ? row[2] : "");
  for (const auto& row : test::ReadFixtureCsv("classify/results_reference.csv"))
    sets[std::stoi(row[0])].values[{row[1], std::stoi(row[2]), std::stoi(row[3])}] = std::stod(row[4]);
  return sets;
}

TEST(TestMeasures, MatchSklearnOnRandomDocuments) {
  const auto sets = ReadReference();
  ASSERT_EQ(sets.size(), 3u);
  for (const auto& [set, ref] : sets) {
    SCOPED_TRACE("set " + std::to_string(set));
    const TestResult r = Tally(ref.docs);
    const ConfusionCounts m = CountConfusions(r);
    const TestMeasures t = MeasureTest(r, m);
    // m.At(p, a) reads predicted row p and actual column a. Column n holds a row's total, and
    // m.At(n, n) holds the total over all cells.
    const int n = m.n;
    ASSERT_GT(n, 2);
    int64_t inCells = 0;
    bool neverPredicted = false;
    for (int p = 0; p < n; ++p) {
      int64_t predicted = 0;
      for (int a = 0; a < n; ++a) {
        EXPECT_EQ(m.At(p, a), ref.At("cell", p, a)) << p << "," << a;
        predicted += m.At(p, a);
      }
      EXPECT_EQ(m.At(p, n), predicted);
      inCells += predicted;
      // A class never predicted: blank precision, 0 in the average.
      if (predicted == 0) {
        neverPredicted = true;
        EXPECT_FALSE(t.Precision[size_t(p)].has_value());
        EXPECT_EQ(ref.At("precision", p), 0);
      } else {
        ASSERT_TRUE(t.Precision[size_t(p)].has_value());
        EXPECT_NEAR(*t.Precision[size_t(p)], ref.At("precision", p), 1e-12);
      }
      ASSERT_TRUE(t.Recall[size_t(p)].has_value());
      EXPECT_NEAR(*t.Recall[size_t(p)], ref.At("recall", p), 1e-12);
      ASSERT_TRUE(t.ClassAccuracy[size_t(p)].has_value());
      EXPECT_NEAR(*t.ClassAccuracy[size_t(p)], ref.At("class_accuracy", p), 1e-12);
    }
    // Each reference set must contain a class that is never predicted, so the blank-precision
    // branch is exercised in all three sets.
    EXPECT_TRUE(neverPredicted);
    // Empty and non-actual predictions are errors in no cell.
    EXPECT_EQ(m.At(n, n), inCells);
    // Correct plus Incorrect counts every document, while the cells count only predictions of an
    // actual class. The gap between the two is the empty and non-actual predictions.
    EXPECT_LT(inCells, int64_t(ref.docs.size()));
    EXPECT_EQ(r.Correct + r.Incorrect, int(ref.docs.size()));
    EXPECT_NEAR(*t.Accuracy, ref.At("accuracy", 0), 1e-12);
    EXPECT_NEAR(*t.AveragePrecision, ref.At("macro_precision", 0), 1e-12);
    EXPECT_NEAR(*t.AverageRecall, ref.At("macro_recall", 0), 1e-12);
  }
}

TEST(TestMeasures, NoDocumentTestedLeavesEveryRatioBlank) {
  const TestResult r = Tally({});
  const ConfusionCounts m = CountConfusions(r);
  const TestMeasures t = MeasureTest(r, m);
  EXPECT_EQ(m.n, 0);
  EXPECT_FALSE(t.Accuracy || t.AveragePrecision || t.AverageRecall);
  EXPECT_TRUE(t.Precision.empty());
  // The grid keeps its headings and its total of 0, without a per cent.
  EXPECT_EQ(ClassGridCellAt(m, t, {}, 1, 2).text, "0");
  // With no classes, grid column 1 is the total column, column 2 is precision/recall, and row 2 is
  // the total row. The total row's precision and recall are both blank, joined by the line break.
  EXPECT_EQ(ClassGridCellAt(m, t, {}, 2, 2).text, "\r\n");
  EXPECT_TRUE(ConfusionList(m, {}).empty());
  const HistoryRow row = MakeHistoryRow(r, t, {}, {"All", false, "Leave one out"});
  EXPECT_EQ(row.Cells[5], "");
  // The class-measure field is the overall entry with accuracy, precision and recall all blank,
  // joined by "|", and has no per-class entries after it.
  EXPECT_EQ(row.Cells[9], "||");
}

// A small pass laid out by hand: classes a, b, c; c is never predicted, one
// a goes to the non-actual class z and one b gets no prediction.
//            actual a  b  c
//  predicted a      3  1  1
//            b      0  2  2
//  (z, "")          1  1  0
TestResult SmallPass() {
  // Eleven documents: 9 fall in the cells, and the "z" and "" predictions are errors outside them.
  // Correct predictions are 3 a and 2 b, so accuracy is 5/11.
  return Tally({{"a", "a"}, {"a", "a"}, {"a", "a"}, {"a", "z"}, {"b", "a"}, {"b", "b"}, {"b", "b"}, {"b", ""},
                {"c", "a"}, {"c", "b"}, {"c", "b"}});
}

TEST(ClassGrid, CellsHeadingsAndPercents) {
  const TestResult r = SmallPass();
  const ConfusionCounts m = CountConfusions(r);
  const TestMeasures t = MeasureTest(r, m);
  const std::vector<std::string> labels{"A", "B", "C"};
  const auto cell = [&](int col, int row) { return ClassGridCellAt(m, t, labels, col, row); };
  struct Case {
    int col, row;
    const char* text;
    bool bold;
  };
  // The grid is laid out with actual classes as rows and predicted classes as columns. Column 0
  // holds labels, columns 1 to 3 the classes, column 4 the totals and column 5 precision/recall.
  // Row 0 holds the title, row 1 the headings, rows 2 to 4 the classes and row 5 the totals. Bold
  // marks the diagonal cells.
  const Case cases[] = {
      {0, 0, "Actual", false},
      {0, 1, "Frequency\r\nRow Pct\r\nCol Pct\r\nTot Pct", false},
      {1, 1, "A", false},
      {4, 1, "TOTAL", false},
      {5, 1, "PRECISION\r\nRECALL", false},
      {0, 3, "B", false},
      {0, 5, "TOTAL", false},
      // Predicted a, actual a: 3 of 3 in the row, of 5 in the column, of 9.
      {1, 2, "3\r\n100.00\r\n60.00\r\n33.33", true},
      {1, 3, "1\r\n33.33\r\n20.00\r\n11.11", false},
      {2, 4, "2\r\n66.67\r\n50.00\r\n22.22", false},
      // Never predicted: only the count.
      {3, 2, "0", false},
      {3, 4, "0", true},
      // Totals: the count and the total per cent.
      {4, 2, "3\r\n33.33", false},
      {1, 5, "5\r\n55.56", false},
      {4, 5, "9\r\n100.00", false},
      // Precision and recall: recall over every document of the class.
      {5, 2, "0.6000\r\n0.7500", false},
      {5, 3, "0.5000\r\n0.5000", false},
      {5, 4, "\r\n0.0000", false},
      {5, 5, "0.3667\r\n0.4167", false},
  };
  for (const Case& c : cases) {
    const ClassGridCell got = cell(c.col, c.row);
    EXPECT_EQ(got.text, c.text) << c.col << "," << c.row;
    EXPECT_EQ(got.bold, c.bold) << c.col << "," << c.row;
  }
  const ClassGridCell predicted = cell(1, 0);
  EXPECT_EQ(predicted.text, "Predicted");
  EXPECT_TRUE(predicted.centred);
  // The "Predicted" title spans the three class columns plus the total column.
  EXPECT_EQ(predicted.span, 4);
  EXPECT_FALSE(cell(2, 2).centred);
  // Accuracy of c: 11 documents, 0 predicted, 3 actual: (11 - 3) / 11.
  EXPECT_NEAR(*t.ClassAccuracy[2], 8.0 / 11, 1e-15);
  EXPECT_NEAR(*t.Accuracy, 5.0 / 11, 1e-15);
}

TEST(ConfusionList, ByCountDescendingKeepingTheMatrixOrder) {
  const TestResult r = Tally({{"a", "b"}, {"a", "c"}, {"a", "c"}, {"b", "a"}, {"b", "c"}, {"b", "c"}, {"c", "a"},
                              {"c", "c"}, {"a", "a"}, {"b", "b"}});
  const ConfusionCounts m = CountConfusions(r);
  // P is the frequency over the actual class's documents. A has 4, so 2/4 = 0.5000. C has 2, so
  // 1/2 = 0.5000. The order follows the count, not P, which is why C→A comes last. Ties keep
  // actual-then-predicted order, and diagonal cells are left out.
  const std::vector<Confusion> list = ConfusionList(m, {"A", "B", "C"});
  ASSERT_EQ(list.size(), 5u);
  const std::vector<std::vector<std::string>> expected{{"A", "C", "2", "0.5000"},
                                                       {"B", "C", "2", "0.5000"},
                                                       {"A", "B", "1", "0.2500"},
                                                       {"B", "A", "1", "0.2500"},
                                                       {"C", "A", "1", "0.5000"}};
  for (size_t i = 0; i < list.size(); ++i)
    EXPECT_EQ((std::vector<std::string>{list[i].Actual, list[i].Predicted, list[i].Frequency, list[i].P}),
              expected[i])
        << i;
}

TEST(HistoryRow, ColumnsAndHiddenEntries) {
  struct Case {
    LearnSettings settings;
    const char* method;
    const char* parameters;
  };
  const Case cases[] = {
      {{0, 30, 0, 0, 2}, "Naive Bayes", "Occur"},
      {{1, 7, 1, 1, 2}, "kNN-7", "Freq x idf"},
      {{2, 30, 2, 2, 2}, "Linear", "% Words x chi"},
      {{3, 30, 3, 3, 2}, "Discriminant", "% Keywords x max"},
  };
  // The measures are computed once, and only the settings change per case. The expected columns 2
  // to 9 are therefore the same in every case.
  TestResult r = SmallPass();
  r.SelectedFeatures = 17;
  r.Duration = std::chrono::milliseconds(2900);
  const ConfusionCounts m = CountConfusions(r);
  const TestMeasures t = MeasureTest(r, m);
  for (const Case& c : cases) {
    r.Settings = c.settings;
    const HistoryRow row = MakeHistoryRow(r, t, {"A", "B", "C"}, {"Chi2 > 3", true, "10 folds crossvalidation"});
    EXPECT_EQ(row.Cells[0], c.method);
    EXPECT_EQ(row.Cells[1], c.parameters);
    EXPECT_EQ(row.Cells[2], "17");
    EXPECT_EQ(row.Cells[3], "Chi2 > 3 *");
    EXPECT_EQ(row.Cells[4], "10 folds crossvalidation");
    EXPECT_EQ(row.Cells[5], "0.4545");
    EXPECT_EQ(row.Cells[6], "0.3667");
    EXPECT_EQ(row.Cells[7], "0.4167");
    // 2900 ms is shown as "2s", so the fraction is dropped rather than rounded up.
    EXPECT_EQ(row.Cells[8], "2s");
    // Accuracy of a: (11 - 5 - 4 + 6) / 11; b: (11 - 4 - 4 + 4) / 11; c: 8 / 11.
    EXPECT_EQ(row.Cells[9], "0.4545|0.3667|0.4167\t0.7273|0.6000|0.7500\t0.6364|0.5000|0.5000\t0.7273||0.0000");
  }
  const HistoryRow plain = MakeHistoryRow(r, t, {}, {"All", false, "Leave one out"});
  EXPECT_EQ(plain.Cells[3], "All");
}

// ShowHistoryClass copies an entry from cell 9 into cells 5 to 7 by finding the label in the row's
// own ClassLabels. The index is never shared across rows, because rows can know different classes.
TEST(HistoryRow, ShowClassFindsEachRowsEntryByLabel) {
  std::vector<HistoryRow> rows(3);
  rows[0].Cells = {"Naive Bayes", "Occur", "10", "All", "Leave one out", "", "", "", "1s",
                   "0.5000|0.4000|0.3000\t0.1000|0.2000|0.3000\t0.4000||0.6000"};
  rows[0].ClassLabels = {"A", "B"};
  // An external test that met B and C only: C's entry is second here.
  rows[1].Cells = {"Naive Bayes", "Occur", "10", "All", "External data", "", "", "", "1s",
                   "0.7000|0.7000|0.7000\t0.8000|0.8000|0.8000\t0.9000|0.9000|0.9000"};
  rows[1].ClassLabels = {"B", "C"};
  // The empty first row stays empty.
  ShowHistoryClass(rows, "B");
  // Row 0's B entry is "0.4000||0.6000", so its blank precision becomes an empty cell 6.
  EXPECT_EQ(rows[0].Cells[5] + "/" + rows[0].Cells[6] + "/" + rows[0].Cells[7], "0.4000//0.6000");
  EXPECT_EQ(rows[1].Cells[5] + "/" + rows[1].Cells[6] + "/" + rows[1].Cells[7], "0.8000/0.8000/0.8000");
  EXPECT_TRUE(rows[2].Empty());
  ShowHistoryClass(rows, "C");
  // A row whose labels lack the chosen class gets all three cells emptied rather than keeping the
  // previous class's values.
  EXPECT_EQ(rows[0].Cells[5] + rows[0].Cells[6] + rows[0].Cells[7], "");
  EXPECT_EQ(rows[1].Cells[5], "0.9000");
  // kAllClasses restores the first entry, the overall measures of the pass.
  ShowHistoryClass(rows, kAllClasses);
  EXPECT_EQ(rows[0].Cells[6], "0.4000");
  EXPECT_EQ(rows[1].Cells[7], "0.7000");
  EXPECT_EQ(ShowClassItems({"A", "B"}), (std::vector<std::string>{"<all classes>", "A", "B"}));
}

// A history row with the given first six columns. Precision is fixed at 0.5000 and recall at
// 0.2500, the duration is "0s", and the per-class field is empty.
HistoryRow RunRow(const char* method, const char* parameters, const char* features, const char* selection,
               const char* validation, const char* accuracy) {
  HistoryRow r;
  r.Cells = {method, parameters, features, selection, validation, accuracy, "0.5000", "0.2500", "0s", ""};
  return r;
}

TEST(HistoryChart, SeriesNamesCarryTheColumnsThatDiffer) {
  const HistoryRow base = RunRow("Naive Bayes", "Occur", "10", "All", "10 folds crossvalidation", "0.5");
  struct Case {
    const char* what;
    HistoryRow second;
    std::vector<std::string> names;
  };
  // Each case pairs the base row with a second row. A column that differs between rows adds its
  // part to every name. Features and accuracy differences add nothing. Parameters add " (…) " with
  // a trailing space, or just a space when empty. Selection adds " / …", and validation adds a
  // fold suffix.
  const Case cases[] = {
      {"a single row", HistoryRow{}, {"Naive Bayes"}},
      {"rows alike", RunRow("Naive Bayes", "Occur", "20", "All", "10 folds crossvalidation", "0.6"),
       {"Naive Bayes", "Naive Bayes"}},
      {"parameters", RunRow("kNN-30", "Freq x idf", "20", "All", "10 folds crossvalidation", "0.6"),
       {"Naive Bayes (Occur) ", "kNN-30 (Freq x idf) "}},
      {"empty parameters", RunRow("kNN-30", "", "20", "All", "10 folds crossvalidation", "0.6"),
       {"Naive Bayes (Occur) ", "kNN-30 "}},
      {"selection", RunRow("Naive Bayes", "Occur", "20", "Chi2 *", "10 folds crossvalidation", "0.6"),
       {"Naive Bayes / All", "Naive Bayes / Chi2 *"}},
      {"validation 20", RunRow("Naive Bayes", "Occur", "20", "All", "20 folds crossvalidation", "0.6"),
       {"Naive Bayes (10x)", "Naive Bayes (20x)"}},
      {"leave one out", RunRow("Naive Bayes", "Occur", "20", "All", "Leave one out", "0.6"),
       {"Naive Bayes (10x)", "Naive Bayes (n-1)"}},
      {"other start", RunRow("Naive Bayes", "Occur", "20", "All", "External data", "0.6"),
       {"Naive Bayes (10x)", "Naive Bayes"}},
      {"5 folds", RunRow("Naive Bayes", "Occur", "20", "All", "5 folds crossvalidation", "0.6"),
       {"Naive Bayes (10x)", "Naive Bayes"}},
  };
  for (const Case& c : cases) {
    std::vector<HistoryRow> rows{base, c.second};
    EXPECT_EQ(HistorySeriesNames(rows), c.names) << c.what;
  }
  // Three rows where only the third differs: every row gets the suffix.
  std::vector<HistoryRow> three{base, base, RunRow("Naive Bayes", "Occur", "5", "All", "Leave one out", "0.1")};
  // The third row's validation differs, so the two identical base rows also get "(10x)" even
  // though they match each other.
  EXPECT_EQ(HistorySeriesNames(three),
            (std::vector<std::string>{"Naive Bayes (10x)", "Naive Bayes (10x)", "Naive Bayes (n-1)"}));
}

TEST(HistoryChart, SeriesOrderPutsABestOfZeroFirst) {
  // The bests are a 0.5, b max(0.7, 0.9) = 0.9, c 0 and d 0.99995. A best of 0 goes first, and the
  // rest follow by best descending.
  EXPECT_EQ(HistorySeriesOrder({"a", "b", "c", "b", "d"}, {0.5, 0.7, 0, 0.9, 0.99995}),
            (std::vector<std::string>{"c", "d", "b", "a"}));
  // Equal bests keep their first appearance.
  EXPECT_EQ(HistorySeriesOrder({"x", "y"}, {0.25, 0.25}), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(HistoryNumber("0.7500"), 0.75);
  // HistoryNumber gives 0 for an empty text, for text with trailing characters such as "12s", and
  // for a value out of double range.
  EXPECT_EQ(HistoryNumber(""), 0);
  EXPECT_EQ(HistoryNumber("12s"), 0);
  EXPECT_EQ(HistoryNumber("1e999"), 0);
}

TEST(HistoryChart, PointsSeriesAndAxes) {
  std::vector<HistoryRow> rows{RunRow("Naive Bayes", "Occur", "100", "All", "Leave one out", "0.6000"),
                               RunRow("kNN-30", "Occur", "20", "All", "Leave one out", "0.9000"),
                               RunRow("Naive Bayes", "Occur", "9", "All", "Leave one out", "0.4000"),
                               RunRow("kNN-30", "Occur", "x", "All", "Leave one out", ""), HistoryRow{}};
  // Plot 0 draws accuracy (cell 5) against the number of features (cell 2). The row with X "x" and
  // a blank Y, and the empty last row, contribute nothing.
  const ChartModel c = BuildHistoryChart(rows, 0, "Nb of features");
  ASSERT_EQ(c.series.size(), 2u);
  EXPECT_EQ(c.series[0].title, "kNN-30");  // best 0.9 before 0.6
  EXPECT_EQ(c.series[0].marker.style, MarkerStyle::Square);
  EXPECT_EQ(c.series[1].marker.style, MarkerStyle::Circle);
  // kNN-30 has only the row with X 20 left, since its other row has a blank accuracy.
  ASSERT_EQ(c.series[0].points.size(), 1u);  // the blank Y adds no point
  EXPECT_EQ(c.series[0].points[0].x, 20);
  ASSERT_EQ(c.series[1].points.size(), 2u);
  // Sorted by X as numbers: 9 before 100.
  EXPECT_EQ(c.series[1].points[0].x, 9);
  EXPECT_EQ(c.series[1].points[0].y, 0.4);
  EXPECT_EQ(c.series[1].points[1].x, 100);
  EXPECT_EQ(c.left.titleLines, std::vector<std::string>{"Accuracy"});
  EXPECT_EQ(c.bottom.titleLines, std::vector<std::string>{"Number of features"});
  // The bottom axis runs from 0 to the largest X, here 100 features.
  EXPECT_EQ(c.bottom.minimum, 0);
  EXPECT_EQ(c.bottom.maximum, 100);

  const ChartModel byRecall = BuildHistoryChart(rows, 1, "Recall");
  EXPECT_EQ(byRecall.left.titleLines, std::vector<std::string>{"Precision"});
  EXPECT_EQ(byRecall.bottom.titleLines, std::vector<std::string>{"Recall"});
  EXPECT_EQ(byRecall.bottom.maximum, 1);
  EXPECT_EQ(byRecall.bottom.increment, 0.1);
  // With recall on the bottom axis, each point's X comes from cell 7, which RunRow sets to
  // "0.2500". The axis is fixed at 0 to 1 in steps of 0.1.
  EXPECT_EQ(byRecall.series[0].points[0].x, 0.25);
  // Any X choice other than "Nb of features" is used as the bottom title unchanged.
  EXPECT_EQ(BuildHistoryChart(rows, 0, "Attributes").bottom.titleLines, std::vector<std::string>{"Attributes"});

  // Eleven kinds of run: eleven distinct markers, the twelfth starts over.
  std::vector<HistoryRow> many;
  for (int i = 0; i < 12; ++i) {
    const std::string method = "kNN-" + std::to_string(i + 1), accuracy = "0." + std::to_string(10 + i);
    many.push_back(RunRow(method.c_str(), "Occur", "10", "All", "Leave one out", accuracy.c_str()));
  }
  // Accuracies run from 0.10 for kNN-1 to 0.21 for kNN-12. Ordering by best descending therefore
  // puts kNN-12 first.
  const ChartModel eleven = BuildHistoryChart(many, 0, "Nb of features");
  ASSERT_EQ(eleven.series.size(), 12u);
  std::set<MarkerStyle> styles;
  for (size_t i = 0; i < 11; ++i) styles.insert(eleven.series[i].marker.style);
  EXPECT_EQ(styles.size(), 11u);
  // The twelfth series reuses the first marker style, Square, so the eleven styles cycle.
  EXPECT_EQ(eleven.series[11].marker.style, MarkerStyle::Square);
  EXPECT_EQ(eleven.series[0].title, "kNN-12");

  // The second-plot choices leave out whatever plot 0 or plot 2 already shows, keeping the rest in
  // a fixed order.
  EXPECT_EQ(PlotWhat2Items(0), (std::vector<std::string>{"Attributes", "Precision", "Recall"}));
  EXPECT_EQ(PlotWhat2Items(2), (std::vector<std::string>{"Attributes", "Accuracy", "Precision"}));
  // PlotXColumn maps a choice to its history cell: precision is cell 6 and the feature count is
  // cell 2.
  EXPECT_EQ(PlotXColumn("Precision"), 6);
  EXPECT_EQ(PlotXColumn("Attributes"), 2);
}

TEST(ErrorPreview, RecordTextsAndRecordsThatCannotBeRead) {
  test::TestFolders folders;
  const auto path = folders.root() / "DOCS.DBF";
  {
    // T1 is a 20-character text field and T2 a memo field. Both records get a text in each, and
    // record 2 is then deleted.
    auto t = DbfTable::Create(path, {{"T1", 'C', 20, 0}, {"T2", 'M', 10, 0}});
    for (const char* a : {"first", "second"}) {
      t->Append();
      t->SetString(0, a);
      t->SetString(1, std::string(a) + " memo");
    }
    // The table is written and closed inside its own block, before any ErrorRecordText call opens
    // the file.
    t->Go(2);
    t->Delete();
    t->Close();
  }
  EXPECT_EQ(ErrorRecordText({path, {"T1"}, {}}, "1"), "first");
  // With several fields, each field's text is preceded by its bracketed name and blank lines. With
  // one field, the text is returned alone.
  EXPECT_EQ(ErrorRecordText({path, {"T1", "T2"}, {}}, "1"), "[T1]\r\n\r\nfirst\r\n\r\n[T2]\r\n\r\nfirst memo\r\n\r\n");
  struct Case {
    ErrorPreviewSource source;
    const char* record;
    const char* message;
  };
  // The cases cover a deleted record, a record past the end, an unknown field, a stamp that
  // differs from the file, and a file that does not exist.
  const Case cases[] = {
      {{path, {"T1"}, {}}, "2", "Record 2 of DOCS.DBF cannot be shown: the record is deleted."},
      {{path, {"T1"}, {}}, "3", "Record 3 of DOCS.DBF cannot be shown: the table has 2 records."},
      {{path, {"T9"}, {}}, "1", "Record 1 of DOCS.DBF cannot be shown: the table has no field T9."},
      {{path, {"T1"}, FileStamp{1, {}}}, "1", "Record 1 of DOCS.DBF cannot be shown: the table has changed"},
      {{folders.root() / "GONE.DBF", {"T1"}, {}}, "1", "Record 1 of GONE.DBF cannot be shown: "},
  };
  for (const Case& c : cases) {
    try {
      ErrorRecordText(c.source, c.record);
      ADD_FAILURE() << "read record " << c.record;
    } catch (const FileError& e) {
      // Only the message's start is compared, so any detail after it (such as the system's reason
      // for a missing file) may vary.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
  // A stamp taken from the file as it stands passes the change check, and the record is read.
  EXPECT_EQ(ErrorRecordText({path, {"T1"}, *StampOf(path)}, "1"), "first");
}

}  // namespace test_results_test
}  // namespace lexi
