#include "classify/FeatureSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/Crosstab.h"
#include "classify/NaiveBayes.h"
#include "engine/CaseRecords.h"
#include "engine/HostVariables.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace feature_selection_test {

std::vector<double> SplitNumbers(const std::string& text) {
  std::vector<double> v;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ';');) v.push_back(std::stod(part));
  return v;
}

// A feature-by-class input of hand-made counts: features[i][j] cases of
// class j hold feature i; df_i is the row's sum (every case is in a class).
struct Counts {
  Counts(std::vector<double> sizes, std::vector<std::vector<double>> features,
         std::vector<std::string> labels = {}) {
    const int k = static_cast<int>(sizes.size());
    matrix = std::make_unique<CrosstabTable>(static_cast<int>(features.size()), k, CrosstabTable::Storage::Dense);
    input.Matrix = matrix.get();
    input.ClassCases = sizes;
    for (double n : sizes) input.ValidCases += n;
    for (int j = 0; j < k; ++j)
      input.ClassLabels.push_back(labels.empty() ? "c" + std::to_string(j) : labels[static_cast<size_t>(j)]);
    for (size_t i = 0; i < features.size(); ++i) {
      double df = 0;
      for (int j = 0; j < k; ++j) {
        matrix->Add(static_cast<int>(i) + 1, j + 1, features[i][static_cast<size_t>(j)]);
        df += features[i][static_cast<size_t>(j)];
      }
      input.FeatureCases.push_back(df);
      input.FeatureNames.push_back("f" + std::to_string(i));
    }
    matrix->Finish();
  }
  std::unique_ptr<CrosstabTable> matrix;
  FeatureClassInput input;
};

std::set<int> SelectedFeatures(const FeatureSelection& s) {
  std::set<int> chosen;
  const std::vector<bool> byFeature = s.SelectedByFeature();
  for (size_t f = 0; f < byFeature.size(); ++f)
    if (byFeature[f]) chosen.insert(static_cast<int>(f));
  return chosen;
}

int GridRowOf(const FeatureSelection& s, int feature) {
  for (size_t r = 0; r < s.Rows().size(); ++r)
    if (s.Rows()[r].Feature == feature) return static_cast<int>(r);
  return -1;
}

TEST(FindStat, MatchesScipyOnPresenceTables) {
  const auto rows = test::ReadFixtureCsv("classify/feature_stats.csv");
  ASSERT_GT(rows.size(), 60u);
  for (const auto& row : rows) {
    const std::vector<double> sizes = SplitNumbers(row[0]), observed = SplitNumbers(row[1]);
    const std::vector<double> best = SplitNumbers(row[2]);
    Counts counts(sizes, {observed});
    const FeatureRow stat = FindStat(counts.input, 0);
    const std::string where = row[0] + " / " + row[1];
    const double global = std::stod(row[3]), maxChi2 = std::stod(row[5]), biserial = std::stod(row[7]);
    EXPECT_NEAR(stat.GlobalChi2, global, 1e-9 * std::max(1.0, global)) << where;
    EXPECT_NEAR(stat.GlobalP, std::stod(row[4]), 1e-9) << where;
    EXPECT_NEAR(stat.MaxChi2, maxChi2, 1e-9 * std::max(1.0, maxChi2)) << where;
    EXPECT_NEAR(stat.MaxP, std::stod(row[6]), 1e-9) << where;
    EXPECT_NEAR(stat.Biserial, biserial, 1e-3 * std::max(1e-3, std::abs(biserial))) << where;
    std::vector<int> expected(best.begin(), best.end());
    EXPECT_EQ(stat.PredictClasses, expected) << where;
    std::string predict;
    for (int j : expected) predict += (predict.empty() ? "" : " & ") + counts.input.ClassLabels[size_t(j)];
    EXPECT_EQ(stat.Predict, predict) << where;
  }
}

TEST(FindStat, CellTextsAsTheGridShowsThem) {
  Counts counts({50, 80, 70}, {{18, 50, 32}});
  const FeatureRow stat = FindStat(counts.input, 0);
  // Per-mille 360, 625, 457.14 -> whole numbers; the reference row gives
  // chi-square 9.4343, P 0.00894, max 8.3333, P 0.00389, biserial 0.27815.
  const std::vector<std::string> expected{"Y",    "f0",     "9.43", "0.01", "8.33",
                                          "0.00", "0.2781", "c1",   "360\t625\t457\t"};
  for (int col = 0; col < 9; ++col) EXPECT_EQ(FeatureCellText(counts.input, stat, col), expected[size_t(col)]) << col;
}

// Features of two classes of 50 cases: (a, 0) predicts c0, (0, b) c1; the
// chi-squares grow with a and b, and (a, 0) ties with (0, a).
Counts TwoClassFeatures() {
  return Counts({50, 50}, {{40, 0}, {30, 0}, {20, 0}, {10, 0}, {0, 25}, {0, 5}, {0, 30}});
}

TEST(FeatureSelection, FillSortsByMaxChiSquareAndSelectsAll) {
  Counts counts = TwoClassFeatures();
  FeatureSelection s(counts.input);
  std::vector<int> order;
  for (const FeatureRow& r : s.Rows()) order.push_back(r.Feature);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 6, 4, 2, 3, 5}));  // 30/0 and 0/30 tie: feature order
  EXPECT_EQ(s.SelectionLabel(), "All");
  EXPECT_EQ(s.CountLabel(), "Selection: 7 of 7 features");
  EXPECT_DOUBLE_EQ(s.LargestGlobalChi2(), s.Rows()[0].GlobalChi2);
  EXPECT_DOUBLE_EQ(s.LargestMaxChi2(), s.Rows()[0].MaxChi2);
}

TEST(FeatureSelection, SelectionCommands) {
  using Mode = SelectionCriteria::Mode;
  using Stat = SelectionCriteria::Statistic;
  struct Case {
    Mode how;
    Stat by;
    int n;
    bool optimization;
    std::set<int> chosen;
    std::string label;
  };
  const std::vector<Case> cases{
      {Mode::All, Stat::GlobalChi2, 3, false, {0, 1, 2, 3, 4, 5, 6}, "All"},
      {Mode::None, Stat::GlobalChi2, 3, false, {}, "None"},
      {Mode::Select, Stat::GlobalChi2, 3, false, {0, 1, 6}, "Chi\xB2"},
      // 30/0 and 0/30 tie on the value: the Predict text "c1" ranks above "c0".
      {Mode::Select, Stat::MaxChi2, 2, false, {0, 6}, "Max Chi\xB2"},
      {Mode::Select, Stat::Biserial, 1, false, {0}, "Biserial"},
      {Mode::Select, Stat::MaxChi2, 7, false, {0, 1, 2, 3, 4, 5, 6}, "Max Chi\xB2"},
      {Mode::Select, Stat::MaxChi2, 70, true, {0, 1, 2, 3, 4, 5, 6}, "Max Chi\xB2 opt"},
      // Balanced: c0 takes 40/0, c1 0/30, c0 30/0, c1 0/25.
      {Mode::Select, Stat::GlobalChi2, 4, true, {0, 6, 1, 4}, "Chi\xB2 opt"},
      {Mode::Select, Stat::GlobalChi2, 5, true, {0, 6, 1, 4, 2}, "Chi\xB2 opt"},
  };
  for (const Case& c : cases) {
    Counts counts = TwoClassFeatures();
    FeatureSelection s(counts.input);
    s.ToggleRow(0);
    ASSERT_TRUE(s.HandEdited());
    SelectionCriteria criteria;
    criteria.How = c.how;
    criteria.By = c.by;
    criteria.Count = c.n;
    criteria.Optimization = c.optimization;
    s.SelectFeatures(criteria);
    EXPECT_EQ(SelectedFeatures(s), c.chosen) << c.label << " n=" << c.n;
    EXPECT_EQ(s.SelectionLabel(), c.label);
    EXPECT_FALSE(s.HandEdited());
    EXPECT_EQ(s.CountLabel(), "Selection: " + std::to_string(c.chosen.size()) + " of 7 features");
  }
}

TEST(FeatureSelection, LabelsOfTheCriteria) {
  SelectionCriteria c;
  c.By = SelectionCriteria::Statistic::MaxChi2;
  c.CycleThroughClasses = true;
  EXPECT_EQ(SelectionLabelFor(c), "Max Chi\xB2-c");
  c.CycleThroughClasses = false;
  c.Optimization = true;
  c.ContrastOptimization = true;
  c.ContrastPercent = 15;
  EXPECT_EQ(SelectionLabelFor(c), "Max Chi\xB2 opt-o15");
}

// The balanced selection takes turns while both classes have features it
// predicts; a class with none closes at once and the others go on.
TEST(FeatureSelection, OptimizationTakesTurnsAndSkipsEmptyClasses) {
  Counts two = TwoClassFeatures();
  FeatureSelection s(two.input);
  SelectionCriteria criteria;
  criteria.Optimization = true;
  criteria.Count = 4;
  s.SelectFeatures(criteria);
  // Each pick adds |800 - 0|, |0 - 600|, ... to both diagonal cells, and
  // every turn's bonus (1 x 10 x 10) to the class's own.
  const std::vector<double>& m = s.ContrastMatrix();
  EXPECT_DOUBLE_EQ(m[1], 800 + 600 + 600 + 500);
  EXPECT_DOUBLE_EQ(m[0], m[1] + 200);
  EXPECT_DOUBLE_EQ(m[3], m[1] + 200);

  // Three classes; c2 predicts nothing, c1 has one feature.
  Counts three({20, 20, 20}, {{15, 0, 1}, {12, 0, 2}, {9, 1, 0}, {0, 10, 3}, {6, 2, 2}});
  FeatureSelection t(three.input);
  criteria.Count = 3;
  t.SelectFeatures(criteria);
  EXPECT_EQ(SelectedFeatures(t), (std::set<int>{0, 1, 3}));
}

// Class labels where one begins the other: each class takes and shows only
// the features it predicts itself.
TEST(FeatureSelection, LabelsThatBeginOthersAreKeptApart) {
  Counts counts({10, 10}, {{0, 9}, {8, 0}, {0, 2}}, {"A", "A B"});
  FeatureSelection s(counts.input);
  EXPECT_EQ(s.FilterItems(), (std::vector<std::string>{"<all classes>", "<selected>", "A", "A B"}));
  auto featuresOf = [&](int item) {
    std::set<int> f;
    for (int r : s.VisibleRows(item)) f.insert(s.Rows()[size_t(r)].Feature);
    return f;
  };
  EXPECT_EQ(featuresOf(2), (std::set<int>{1}));     // "A"
  EXPECT_EQ(featuresOf(3), (std::set<int>{0, 2}));  // "A B": the last label of its Predict text
  SelectionCriteria criteria;
  criteria.Optimization = true;
  criteria.Count = 2;
  s.SelectFeatures(criteria);
  EXPECT_EQ(SelectedFeatures(s), (std::set<int>{0, 1}));  // one each, "A" never takes "A B"'s
  s.ToggleRow(GridRowOf(s, 1));
  EXPECT_EQ(featuresOf(1), (std::set<int>{0}));
  EXPECT_EQ(featuresOf(0).size(), 3u);
}

TEST(FeatureSelection, WeightsOfEachWeighting) {
  // Feature 2 is held by no case, feature 3 by every case.
  Counts counts({50, 50}, {{40, 0}, {10, 5}, {0, 0}, {50, 50}});
  FeatureSelection s(counts.input);
  EXPECT_EQ(s.Weights(FeatureWeighting::None), (std::vector<double>{1, 1, 1, 1}));
  const std::vector<double> idf = s.Weights(FeatureWeighting::Idf);
  EXPECT_DOUBLE_EQ(idf[0], double(FastLn(100.0 / 40)));
  EXPECT_DOUBLE_EQ(idf[1], double(FastLn(100.0 / 15)));
  EXPECT_EQ(idf[2], 0);
  EXPECT_DOUBLE_EQ(idf[3], double(FastLn(1.0)));
  // The chi-square weights divide the value as shown (2 decimals) by the
  // largest value.
  for (FeatureWeighting w : {FeatureWeighting::ChiSquare, FeatureWeighting::MaxChi2}) {
    const bool global = w == FeatureWeighting::ChiSquare;
    const std::vector<double> weights = s.Weights(w);
    const double largest = global ? s.LargestGlobalChi2() : s.LargestMaxChi2();
    const FeatureRow& f1 = s.Rows()[size_t(GridRowOf(s, 1))];
    const double shown = std::round((global ? f1.GlobalChi2 : f1.MaxChi2) * 100) / 100;
    EXPECT_DOUBLE_EQ(weights[1], shown / largest);
    EXPECT_DOUBLE_EQ(weights[0], std::round(largest * 100) / 100 / largest);
    EXPECT_EQ(weights[2], 0);
    EXPECT_EQ(weights[3], 0);
  }
  // df = 0 and df = N: no division by 0 anywhere.
  for (int f : {2, 3}) {
    const FeatureRow& r = s.Rows()[size_t(GridRowOf(s, f))];
    EXPECT_EQ(r.GlobalChi2, 0);
    EXPECT_EQ(r.GlobalP, 1);
    EXPECT_EQ(r.MaxChi2, 0);
    EXPECT_EQ(r.MaxP, 1);
    EXPECT_EQ(r.Biserial, 0);
  }
  // A largest chi-square of 0 makes those weights 0.
  Counts flat({10, 10}, {{5, 5}, {2, 2}});
  EXPECT_EQ(FeatureSelection(flat.input).Weights(FeatureWeighting::ChiSquare), (std::vector<double>{0, 0}));
}

TEST(FeatureSelection, ContrastAllAndTheClassChart) {
  // Per-mille: f0 (800, 0, 100), f1 (0, 500, 500), f2 (200, 100, 0).
  Counts counts({10, 10, 10}, {{8, 0, 1}, {0, 5, 5}, {2, 1, 0}});
  FeatureSelection s(counts.input);
  s.ToggleRow(GridRowOf(s, 2));
  const std::string message = s.ContrastAll();
  // Cells (0,1) = 800 + 500, (0,2) = 700 + 500, (1,2) = 100 + 0, x 100 / 2.
  EXPECT_EQ(message,
            "c0             \t0.000\t65000.000\t60000.000\t\n"
            "c1             \t0.000\t0.000\t5000.000\t\n"
            "c2             \t0.000\t0.000\t0.000\t");
  // f2: s = 1/3, pair values 1400/3, 1400/3, 200/3, mean 1000/3:
  // 2 (400/3)^2 + (800/3)^2 = 960000/9.
  const FeatureRow& f2 = s.Rows()[size_t(GridRowOf(s, 2))];
  EXPECT_EQ(FeatureCellText(counts.input, f2, 5), "106666.6667");

  const std::vector<ClassShare> bars = s.FindFreq(GridRowOf(s, 2));
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0].Label, "c2");
  EXPECT_EQ(bars[1].Label, "c1");
  EXPECT_EQ(bars[2].Label, "c0");
  EXPECT_DOUBLE_EQ(bars[2].Percent, 20);
  EXPECT_TRUE(bars[2].Predicted);
  EXPECT_FALSE(bars[0].Predicted || bars[1].Predicted);
  EXPECT_EQ(s.ChartTitle(GridRowOf(s, 2)), "Percentage of cases with f2");

  // No feature selected, or a single class: zeros, never NaN.
  s.UnselectAll();
  EXPECT_EQ(s.ContrastAll().find("nan"), std::string::npos);
  Counts single({10}, {{4}});
  FeatureSelection one(single.input);
  EXPECT_EQ(one.ContrastAll(), "c0             \t0.000\t");
  EXPECT_EQ(FeatureCellText(single.input, one.Rows()[0], 5), "0.0000");
}

// The matrix from the per-case records equals the crosstab's "Case
// occurrence" table by the class variable, in memory and on disk.
class FeatureMatrixTest : public ::testing::TestWithParam<bool> {};

TEST_P(FeatureMatrixTest, EqualsTheOccurrenceCrosstab) {
  test::TestFolders folders;
  CaseRecordStore store({1, 1, OccurrenceUnit::SameCase}, GetParam(), folders.folders.tempFolder);
  struct Case {
    double cls;
    std::vector<std::pair<const char*, double>> words;
  };
  const std::vector<Case> cases{{1, {{"a", 2}, {"b", 1}}}, {2, {{"a", 1}}},           {1, {{"c", 3}, {"a", 1}}},
                                {3, {{"b", 2}}},           {2, {{"a", 1}, {"c", 1}}}, {1, {{"zz", 1}}}};
  uint32_t rec = 1;
  for (const Case& c : cases) {
    store.BeginCase(rec++, {CrossValue::Num(c.cls)});
    for (const auto& [w, f] : c.words) store.AddCount(w, 1, 1, f);
    store.EndCase(5);
  }
  store.Finish();
  TS_StringList list;
  for (const char* k : {"c", "a", "b"}) {
    const int i = list.Add(k);
    list.SetValue(i, 2, store.GetWordTotal(k, 1));
  }
  list.SetSorted(false);
  test::ScriptedUiServices ui;
  TeststatState teststat;
  CrosstabInput in;
  in.Store = &store;
  in.KeywordFreqList = &list;
  in.ProcessedWords = 30;
  in.TextVariables = {"T"};
  in.CrossVariables = {"CLASS"};
  in.Ui = &ui;
  in.Teststat = &teststat;
  CrosstabChoices choices;
  choices.CrossWithIndex = 2;
  choices.ValueKind = 1;
  CrosstabState crosstab;
  crosstab.BuildCrosstab(in, choices);
  ASSERT_TRUE(crosstab.CrosstabReady);

  const FeatureClassMatrix own = BuildFeatureClassMatrix(store, crosstab.Groups, list, &ui);
  EXPECT_FALSE(own.Stopped);
  const CrosstabTable& ref = *crosstab.CrosstabMatrix;
  ASSERT_EQ(own.Matrix->RowCount(), ref.RowCount());
  ASSERT_EQ(own.Matrix->Cols(), 3);
  for (int r = 1; r <= ref.RowCount(); ++r)
    for (int c = 1; c <= ref.Cols(); ++c) EXPECT_EQ(own.Matrix->Get(r, c), ref.Get(r, c)) << r << "," << c;
  EXPECT_EQ(own.Matrix->Get(2, 1), 2);  // "a" in two cases of class 1, counted once each

  // The dialog's input: value labels, class sizes, df of each feature.
  VariableInfoList vars;
  VariableInfo cls;
  cls.Name = "CLASS";
  cls.ValueLabels = {"2 = 'two'"};
  vars.Append(cls);
  const FeatureClassInput input = FeatureInputFor(list, crosstab, &vars, "CLASS", 6, own.Matrix.get());
  EXPECT_EQ(input.ClassLabels, (std::vector<std::string>{"1", "two", "3"}));
  EXPECT_EQ(input.ClassCases, (std::vector<double>{3, 2, 1}));
  EXPECT_EQ(input.FeatureCases, (std::vector<double>{2, 4, 2}));
  EXPECT_EQ(input.FeatureNames, (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(FindStat(input, 1).Predict, "two");  // "a": 2 of 3, 2 of 2, 0 of 1

  // The crosstab's own table serves while it is an occurrence table in
  // the list's order; not for frequencies or a re-ordered list.
  EXPECT_EQ(OccurrenceMatrixFor(crosstab, choices, list), crosstab.CrosstabMatrix.get());
  CrosstabChoices frequency = choices;
  frequency.ValueKind = 0;
  EXPECT_EQ(OccurrenceMatrixFor(crosstab, frequency, list), nullptr);
  TS_StringList reordered;
  for (const char* k : {"a", "b", "c"}) reordered.Add(k);
  EXPECT_EQ(OccurrenceMatrixFor(crosstab, choices, reordered), nullptr);

  // Stop ends the walk early.
  test::ScriptedUiServices stopping;
  stopping.stopAfterCalls = 1;
  stopping.ShowProgress(0);
  EXPECT_TRUE(BuildFeatureClassMatrix(store, crosstab.Groups, list, &stopping).Stopped);
}

INSTANTIATE_TEST_SUITE_P(Backends, FeatureMatrixTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Disk" : "Memory"; });

}  // namespace feature_selection_test
}  // namespace lexi
