/*
 * Checks the classification learner against reference results stored in fixture CSV files.
 * LearningFixture loads the case rows into a CaseRecordStore, once in memory and once on disk as
 * chosen by the bool parameter. It also builds the keyword list, with document frequencies in
 * value slot 2, and the feature weights; Input() then wraps all of it for
 * ClassificationLearner::Run. ExpectMatchesReference compares a run's wrong predictions, tallies
 * and actual/predicted pairs with the reference files. Smaller tests build stores by hand to cover
 * duplicate texts, missing classes, stopping and a single-class chi-square refusal. ExternalTest
 * learns from a counted SearchFixture and tests on a DBF table it writes itself.
 */
#include "classify/Learning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "classify/FeatureSelection.h"
#include "classify/TestResults.h"
#include "engine/CaseRecords.h"
#include "platform/DbfTable.h"
#include "platform/TextFile.h"
#include "tests/support/SearchFixture.h"
#include "engine/WordLists.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace learning_test {


// Pads one-digit indices with a zero, so feature 7 is named "k07" and feature 12 is named "k12".
std::string KeywordName(int f) { return (f < 10 ? "k0" : "k") + std::to_string(f); }

// One row of learn_cases.csv: record number, class text, the case's word count, its fold, and its
// keyword rows.
struct FixtureCase {
  uint32_t recno;
  std::string cls;
  double words;
  int fold;
  std::vector<std::vector<std::string>> rows;  // feature, text variable, frequency
};

// The committed fixture as a count would leave it: the per-case store (in
// reading order), the keyword list with df in slot 2, the feature weights.
class LearningFixture : public ::testing::TestWithParam<bool> {
 protected:
  // Cases are stored in file order, which is the reading order the store sees, while byRecno keeps
  // a copy sorted by record number.
  void SetUp() override {
    for (const auto& row : test::ReadFixtureCsv("classify/learn_cases.csv")) {
      FixtureCase c{static_cast<uint32_t>(std::stoul(row[0])), row[1], std::stod(row[2]), std::stoi(row[3]), {}};
      // Column 4 is optional: a list of feature:text-variable:frequency triples separated by ';'.
      // Cases without it stay keyword-less and still count in the totals.
      if (row.size() > 4)
        for (const std::string& r : test::SplitFields(row[4], ';')) c.rows.push_back(test::SplitFields(r, ':'));
      cases.push_back(std::move(c));
    }
    // GetParam() picks the backend: false runs as "Memory" and true as "Disk", following the
    // suite's naming.
    store = std::make_unique<CaseRecordStore>(CaseRecordStore::Layout{2, 1, OccurrenceUnit::SameCase}, GetParam(),
                                              folders.folders.tempFolder);
    for (const FixtureCase& c : cases) {
      store->BeginCase(c.recno, {CrossValue::Txt(c.cls)});
      // Each triple adds its frequency under the padded keyword name for its text variable, so a
      // feature found in two text variables gets two counts.
      for (const auto& r : c.rows) store->AddCount(KeywordName(std::stoi(r[0])), std::stoi(r[1]), 1, std::stod(r[2]));
      // The case's word count is what the per-word value kind divides by.
      store->EndCase(c.words);
    }
    // Finish() closes the store before anything reads it.
    store->Finish();
    // Each row gives a keyword name, its document frequency (kept in slot 2, which
    // WeightingContext::FeatureCases mirrors) and its weight. Weights are pushed in row order, so
    // they line up with the list indices only while each row adds a new name.
    for (const auto& row : test::ReadFixtureCsv("classify/learn_features.csv")) {
      const int i = list.Add(row[0]);
      list.SetValue(i, 2, std::stod(row[1]));
      weights.push_back(std::stod(row[2]));
    }
    byRecno = cases;
    // FixFolds is given folds in this record-number order, not in file order.
    std::sort(byRecno.begin(), byRecno.end(), [](const auto& a, const auto& b) { return a.recno < b.recno; });
  }

  // Every feature is selected except the listed indices, which must be below list.Count(). Class
  // variable 0 is the class cross value set in SetUp.
  LearnInput Input(std::vector<int> inactive = {}) {
    LearnInput in;
    in.Store = store.get();
    in.KeywordFreqList = &list;
    in.ClassVariable = 0;
    in.ValidCases = static_cast<double>(cases.size());
    in.FeatureWeights = weights;
    in.Selected.assign(static_cast<size_t>(list.Count()), true);
    for (int f : inactive) in.Selected[static_cast<size_t>(f)] = false;
    in.Ui = &ui;
    return in;
  }

  // The wrong predictions of a result: record number -> predicted class.
  static std::map<std::string, std::string> Wrong(const TestResult& r) {
    // An error line is tab-separated: record number, actual class, predicted class, then one score
    // per class.
    std::map<std::string, std::string> wrong;
    for (const std::string& line : r.Errors) {
      const std::vector<std::string> f = test::SplitFields(line, '\t');
      // A line with fewer than three fields records an empty prediction.
      wrong[f[0]] = f.size() > 2 ? f[2] : "";
    }
    return wrong;
  }

  // column picks the prediction column of learn_predictions.csv: 2 for nb10, 3 for nbloo and 4 for
  // knn5. Column 0 holds the record number and column 1 the actual class.
  void ExpectMatchesReference(const TestResult& r, const std::string& method, int column) {
    std::map<std::string, std::string> wrong;
    for (const auto& row : test::ReadFixtureCsv("classify/learn_predictions.csv")) {
      // A row shorter than the column predicts "", so it counts as wrong unless its actual class
      // is also empty.
      const std::string predicted = static_cast<size_t>(column) < row.size() ? row[size_t(column)] : "";
      if (predicted != row[1]) wrong[row[0]] = predicted;
    }
    EXPECT_EQ(Wrong(r), wrong) << method;
    // Only the tallies row of this method is checked; with no such row, only the errors and the
    // totals below are compared.
    for (const auto& row : test::ReadFixtureCsv("classify/learn_tallies.csv")) {
      if (row[0] != method) continue;
      EXPECT_EQ(r.Correct, std::stoi(row[1])) << method;
      EXPECT_EQ(r.Incorrect, std::stoi(row[2])) << method;
      std::vector<std::pair<std::string, int>> pairs;
      for (const std::string& p : test::SplitFields(row[3], ';')) {
        // A pair reads "actual>predicted:count", so "A>B:3" becomes ("A\tB", 3). rfind takes the
        // last colon as the start of the count.
        const size_t gt = p.find('>'), colon = p.rfind(':');
        pairs.emplace_back(p.substr(0, gt) + "\t" + p.substr(gt + 1, colon - gt - 1), std::stoi(p.substr(colon + 1)));
      }
      EXPECT_EQ(r.Pairs, pairs) << method;
    }
    EXPECT_EQ(r.Correct + r.Incorrect, static_cast<int>(cases.size()));  // keyword-less cases included
    EXPECT_EQ(r.ActualClasses, (std::vector<std::string>{"A", "B", "C"}));
  }

  test::TestFolders folders;
  test::ScriptedUiServices ui;
  std::vector<FixtureCase> cases, byRecno;
  std::unique_ptr<CaseRecordStore> store;
  FastStringList list;
  std::vector<double> weights;
};

INSTANTIATE_TEST_SUITE_P(Backends, LearningFixture, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Disk" : "Memory"; });

// Checks WeightVector for each row of learn_vectors.csv: value kind, weighting, record number,
// then one expected weight per feature.
TEST_P(LearningFixture, WeightedVectorsOfEveryKindAndWeighting) {
  std::vector<double> df;
  for (int i = 0; i < list.Count(); ++i) df.push_back(list.GetValue(i, 2));
  std::map<uint32_t, const FixtureCase*> byNumber;
  for (const FixtureCase& c : cases) byNumber[c.recno] = &c;
  int checked = 0;
  for (const auto& row : test::ReadFixtureCsv("classify/learn_vectors.csv")) {
    WeightingContext context;
    context.ValueKind = std::stoi(row[0]);
    context.Weighting = std::stoi(row[1]);
    context.ValidCases = static_cast<double>(cases.size());
    context.FeatureCases = df;
    context.FeatureWeights = weights;
    // at() throws if the reference names a record number that is not in the fixture.
    const FixtureCase& c = *byNumber.at(static_cast<uint32_t>(std::stoul(row[2])));
    std::vector<double> raw(static_cast<size_t>(list.Count()), 0);
    // Frequencies of the same feature in different text variables add up into one raw value.
    for (const auto& r : c.rows) raw[size_t(std::stoi(r[0]))] += std::stod(r[2]);
    SparseFeatures document = PositiveFeatures(raw);
    // The keyword total is the sum of all raw frequencies; it is the divisor for the per-keyword
    // value kind.
    double keywords = 0;
    for (double v : raw) keywords += v;
    WeightVector(document, keywords, c.words, context);
    std::vector<double> weighted(raw.size(), 0);
    // Features left out of the sparse vector are compared as 0.
    for (const auto& [f, v] : document) weighted[size_t(f)] = v;
    for (size_t f = 0; f < weighted.size(); ++f)
      ASSERT_NEAR(weighted[f], std::stod(row[3 + f]), 1e-12 * std::max(1.0, std::abs(weighted[f])))
          << "kind " << row[0] << " weighting " << row[1] << " case " << row[2] << " feature " << f;
    ++checked;
  }
  // Exactly 16 × 60 = 960 rows must be checked, so a short or truncated reference file fails.
  EXPECT_EQ(checked, 16 * 60);
}

TEST_P(LearningFixture, NaiveBayesFoldsAndLeaveOneOutMatchSklearn) {
  // Test method 2 runs fold tests with the fixture's folds (nb10); test method 0 runs
  // leave-one-out (nbloo).
  for (const auto& [testMethod, method, fixFolds] :
       {std::tuple{2, std::string("nb10"), true}, std::tuple{0, std::string("nbloo"), false}}) {
    ClassificationLearner learner;
    // The exact logarithm is used because FastLn's error can flip predictions whose scores lie
    // close together.
    learner.UseLog(ExactLn);
    // The settings are read here as {method, K, value kind, weighting, test method}, going by how
    // the tests below change them.
    learner.ChangeSettings({0, 30, 1, 1, testMethod});
    if (fixFolds) {
      std::vector<int> folds;
      for (const FixtureCase& c : byRecno) folds.push_back(c.fold);
      learner.FixFolds(folds);
    }
    // Three features are switched off, leaving 22 selected.
    const std::optional<TestResult> r = learner.Run(Input({2, 7, 9}));
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(learner.RetrainNeeded);
    EXPECT_EQ(r->SelectedFeatures, 22);
    ExpectMatchesReference(*r, method, method == "nb10" ? 2 : 3);
    // Every error line carries the classifier's score of each class.
    ASSERT_FALSE(r->Errors.empty());
    // Three fields, plus one score for each of the classes A, B and C.
    EXPECT_EQ(test::SplitFields(r->Errors[0], '\t').size(), 3u + 3u);
  }
}

TEST_P(LearningFixture, KnnLeaveOneOutMatchesBruteForceCosine) {
  ClassificationLearner learner;
  learner.UseLog(ExactLn);
  // Uses k-nearest-neighbour with K = 5, value kind 1, no weighting, and leave-one-out.
  learner.ChangeSettings({1, 5, 1, 1, 0});
  const std::optional<TestResult> r = learner.Run(Input());
  ASSERT_TRUE(r.has_value());
  ExpectMatchesReference(*r, "knn5", 4);
}

// Without relearning, a second test pass uses the same folds and gives the
// same tallies; the folds are drawn from the kept seed, 1..10.
TEST_P(LearningFixture, TestingAgainWithoutRelearningRepeatsTheResult) {
  ClassificationLearner learner;
  // Naive Bayes with ten drawn folds (test method 2), with no FixFolds and no UseLog call.
  learner.ChangeSettings({0, 30, 0, 0, 2});
  const std::optional<TestResult> first = learner.Run(Input());
  const std::vector<int> folds = learner.Folds();
  ASSERT_EQ(folds.size(), cases.size());
  EXPECT_TRUE(std::all_of(folds.begin(), folds.end(), [](int f) { return f >= 1 && f <= 10; }));
  // More than five distinct folds among the cases shows that the draw did not put everything in a
  // few folds.
  EXPECT_GT(std::set<int>(folds.begin(), folds.end()).size(), 5u);
  const std::optional<TestResult> second = learner.Run(Input());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(learner.Folds(), folds);
  EXPECT_EQ(first->Pairs, second->Pairs);
  EXPECT_EQ(first->Errors, second->Errors);
  // A new learning pass with the same seed draws the same folds.
  ClassificationLearner again;
  again.ChangeSettings({0, 30, 0, 0, 2});
  // Copying the first learner's seed into a fresh learner must reproduce its fold assignment
  // exactly.
  again.FixSeed(learner.Seed());
  ASSERT_TRUE(again.Run(Input()).has_value());
  EXPECT_EQ(again.Folds(), folds);
  // Changing a feature selection needs no relearning; the value kind does.
  EXPECT_FALSE(learner.RetrainNeeded);
  // Only K changes (30 to 50), so the model stays valid.
  learner.ChangeSettings({0, 50, 0, 0, 2});
  EXPECT_FALSE(learner.RetrainNeeded);
  EXPECT_EQ(learner.Knn().K, 50);
  // The value kind changes from 0 to 1, which makes relearning due.
  learner.ChangeSettings({0, 50, 1, 0, 2});
  EXPECT_TRUE(learner.RetrainNeeded);
}

TEST(Learning, WeightingRules) {
  // Feature 0 is held by 2 of the 4 valid cases; feature 1 is held by none.
  const std::vector<double> df{2, 0};
  const std::vector<double> fw{0.5, 0.25};
  struct Case {
    int kind, weighting;
    double value, keywords, words, expected;
  };
  const double ln2 = static_cast<double>(ExactLn(2));
  // Value kind 0 keeps 0.5 but turns 2.5 into 1. Value kind 1 maps 1 to ln 2, which is ln(1 + 1).
  for (const Case& c : {Case{0, 0, 0.5, 3, 10, 0.5}, Case{0, 0, 2.5, 3, 10, 1}, Case{1, 0, 1, 3, 10, ln2},
                        Case{2, 0, 1, 4, 10, static_cast<double>(ExactLn(2))},  // 1 / 10 words x 10 = 1
                        Case{3, 0, 2, 20, 4, static_cast<double>(ExactLn(2))},  // 2 / 20 keywords x 10 = 1
                        Case{2, 0, 1, 4, 0, 0}, Case{3, 0, 1, 0, 10, 0},        // a zero divisor gives 0
                        Case{0, 1, 1, 1, 1, static_cast<double>(ExactLn(4 / 2.0))},
                        Case{0, 2, 1, 1, 1, 0.5}, Case{0, 3, 1, 1, 1, 0.5}}) {
    WeightingContext context;
    context.ValueKind = c.kind;
    context.Weighting = c.weighting;
    context.ValidCases = 4;
    context.FeatureCases = df;
    context.FeatureWeights = fw;
    context.Log = ExactLn;
    SparseFeatures document{{0, c.value}};
    WeightVector(document, c.keywords, c.words, context);
    EXPECT_NEAR(document[0].second, c.expected, 1e-15) << c.kind << "/" << c.weighting << " " << c.value;
  }
  // x IDF of a feature held by no case is 0.
  WeightingContext idf;
  idf.Weighting = 1;
  idf.ValidCases = 4;
  idf.FeatureCases = df;
  SparseFeatures unseen{{1, 1.0}};
  WeightVector(unseen, 1, 1, idf);
  EXPECT_EQ(unseen[0].second, 0);
}

// Two cases of identical text: neither votes for itself, each gets the
// other's class with similarity 1. An empty class value is "Missing", and
// the last case is learned and tested.
TEST(Learning, DuplicateTextsMissingClassAndTheLastCase) {
  test::TestFolders folders;
  // Each case's class is its only cross value. ClassVariable is left at its default.
  CaseRecordStore store({1, 1, OccurrenceUnit::SameCase}, false, folders.folders.tempFolder);
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
      {"A", {"x", "y"}}, {"B", {"x", "y"}}, {"A", {"z"}}, {"", {"z"}}};
  uint32_t rec = 1;
  for (const auto& [cls, words] : cases) {
    store.BeginCase(rec++, {CrossValue::Txt(cls)});
    for (const std::string& w : words) store.AddCount(w, 1, 1, 1);
    store.EndCase(5);
  }
  store.Finish();
  FastStringList list;
  // Every keyword is given a document frequency of 2.
  for (const char* k : {"x", "y", "z"}) list.SetValue(list.Add(k), 2, 2);
  LearnInput in;
  in.Store = &store;
  in.KeywordFreqList = &list;
  in.ValidCases = 4;
  in.Selected = {true, true, true};
  ClassificationLearner learner;
  // k-NN with K = 1 and leave-one-out. Records 1 and 2 share "x y", and records 3 and 4 share "z",
  // so each case's single neighbour is its twin. Each error line ends with scores for A, B and
  // Missing.
  learner.ChangeSettings({1, 1, 0, 0, 0});
  const std::optional<TestResult> r = learner.Run(in);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->Correct, 0);
  EXPECT_EQ(r->Incorrect, 4);
  EXPECT_EQ(r->Errors, (std::vector<std::string>{"1\tA\tB\t0\t1\t0", "2\tB\tA\t1\t0\t0", "3\tA\tMissing\t0\t0\t1",
                                                  "4\tMissing\tA\t1\t0\t0"}));
  EXPECT_EQ(r->ClassifierClasses, (std::vector<std::string>{"A", "B", "Missing"}));
  EXPECT_EQ(r->ActualClasses, (std::vector<std::string>{"A", "B", "Missing"}));

  // A stop ends the learning pass and leaves relearning due.
  ClassificationLearner stopped;
  // The flag is set before LearnProcess starts, so the pass returns false at once.
  stopped.StopFlag = true;
  EXPECT_FALSE(stopped.LearnProcess(in));
  EXPECT_TRUE(stopped.RetrainNeeded);
  // Methods without a classifier learn nothing and predict nothing.
  ClassificationLearner none;
  // Method 2 has no classifier, so every case is incorrect and every prediction is empty. The
  // first pair is therefore actual A with an empty predicted class.
  none.ChangeSettings({2, 30, 0, 0, 0});
  const std::optional<TestResult> empty = none.Run(in);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->Incorrect, 4);
  EXPECT_EQ(empty->Pairs.front().first, "A\t");
}

// A single class: the chi-square weightings give every feature 0, so the
// run says so before it starts instead of predicting nothing; without a
// weighting the same cases are classified.
TEST(Learning, ChiSquareWeightingOfASingleClassIsRefused) {
  test::TestFolders folders;
  CaseRecordStore store({1, 1, OccurrenceUnit::SameCase}, false, folders.folders.tempFolder);
  const std::vector<std::vector<std::string>> cases{{"x", "y"}, {"x"}, {"y", "z"}, {"z"}};
  uint32_t rec = 1;
  for (const auto& words : cases) {
    store.BeginCase(rec++, {CrossValue::Txt("A")});
    for (const std::string& w : words) store.AddCount(w, 1, 1, 1);
    store.EndCase(5);
  }
  store.Finish();
  FastStringList list;
  for (const char* k : {"x", "y", "z"}) list.SetValue(list.Add(k), 2, 2);
  // One class column: each of the three features appears in 2 of class A's 4 cases, so a
  // chi-square test has nothing to compare.
  CrosstabTable matrix(3, 1, CrosstabTable::Storage::Dense);
  FeatureClassInput features;
  features.Matrix = &matrix;
  features.ValidCases = 4;
  features.ClassCases = {4};
  features.ClassLabels = {"A"};
  for (int i = 0; i < 3; ++i) {
    matrix.Add(i + 1, 1, 2);
    features.FeatureCases.push_back(2);
    features.FeatureNames.push_back(list.Strings(i));
  }
  matrix.Finish();
  const FeatureSelection selection(features);
  LearnInput in;
  in.Store = &store;
  in.KeywordFreqList = &list;
  in.ValidCases = 4;
  in.Selected = {true, true, true};
  for (const int weighting : {2, 3}) {
    in.FeatureWeights = selection.Weights(static_cast<FeatureWeighting>(weighting));
    EXPECT_EQ(in.FeatureWeights, (std::vector<double>{0, 0, 0}));
    ClassificationLearner learner;
    learner.ChangeSettings({1, 1, 0, weighting, 0});
    // Run must throw before it starts, rather than return an empty result.
    try {
      learner.Run(in);
      ADD_FAILURE() << "no message for weighting " << weighting;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), ZeroWeightsMessage(weighting));
      EXPECT_NE(std::string(e.what()).find("at least two classes"), std::string::npos);
    }
    // After the exception the learner is no longer busy, and it still needs relearning.
    EXPECT_FALSE(learner.Busy);
    EXPECT_TRUE(learner.RetrainNeeded);
  }
  in.FeatureWeights = selection.Weights(FeatureWeighting::None);
  ClassificationLearner plain;
  plain.ChangeSettings({1, 1, 0, 0, 0});
  const std::optional<TestResult> r = plain.Run(in);
  ASSERT_TRUE(r.has_value());
  // With only class A present, every prediction is A and all four cases are correct.
  EXPECT_EQ(r->Correct, 4);
}


// A model learned from a counted data file, tested on another table whose
// numeric class field reads "1.00" where the data file's reads "1".
class ExternalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The count must succeed before its RunState is used below.
    ASSERT_TRUE(fixture.Count().Error.empty());
    external = fixture.Folders.root() / "TEST.DBF";
    // The CLASS field is numeric with width 6 and 2 decimals, so values read as "1.00" while the
    // counted classes read "1".
    auto table = DbfTable::Create(external, {{"TEXT", 'M', 10, 0}, {"CLASS", 'N', 6, 2}});
    for (const auto& [text, cls] : std::vector<std::pair<std::string, std::string>>{
             {"the cat and the dog", "1.00"}, {"snow and frost", "2.00"}, {"snow snow", "1.00"}, {"kitten", ""}}) {
      table->Append();
      table->SetMemo(0, text);
      // Record 4 gets no class value; it is tallied as "Missing".
      if (!cls.empty()) table->SetString(1, cls);
      table->Post();
    }
    table->Close();
    source.Table = external;
    source.TextField = "TEXT";
    source.ClassField = "CLASS";
    source.Dictionary = &fixture.State->Dictionary;
    source.Options = &fixture.Options;
    source.ProgramFolder = fixture.Folders.folders.programFolder;
    source.AllWordsAreKeywords = fixture.State->AllWordsAreKeywords;
    RunState& state = *fixture.State;
    input.Store = state.CaseRecords.get();
    input.KeywordFreqList = &state.KeywordFreqList;
    input.ValidCases = static_cast<double>(state.ValidCaseCount);
    input.Selected.assign(static_cast<size_t>(state.KeywordFreqList.Count()), true);
    input.External = &source;
    // Naive Bayes, value kind 1, no weighting, and test method 4, which tests on input.External.
    learner.ChangeSettings({0, 30, 1, 0, 4});
  }

  // Six documents: cat and dog words in class 1, snow and frost words in class 2.
  test::SearchFixture fixture{{{"cat dog", "", "1"},
                               {"lion kitten cat", "", "1"},
                               {"dog", "", "1"},
                               {"snow frost", "", "2"},
                               {"ice age snow", "", "2"},
                               {"frosty snow", "", "2"}}};
  std::filesystem::path external;
  ExternalTestSource source;
  LearnInput input;
  ClassificationLearner learner;
};

TEST_F(ExternalTest, TalliesTheRecordsOfTheTestTable) {
  const std::optional<TestResult> r = learner.Run(input);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->External);
  EXPECT_TRUE(learner.LastTestExternal);
  // Record 3, "snow snow", is predicted 2 against an actual 1, and record 4 has no class. The
  // other two records are right even though "1.00" and "2.00" are spelled differently from the
  // model's classes.
  EXPECT_EQ(r->Correct, 2);
  EXPECT_EQ(r->Incorrect, 2);
  EXPECT_EQ(r->Pairs, (std::vector<std::pair<std::string, int>>{
                          {"1\t1", 1}, {"1\t2", 1}, {"2\t2", 1}, {"Missing\t1", 1}}));
  ASSERT_EQ(r->Errors.size(), 2u);
  const std::vector<std::string> third = test::SplitFields(r->Errors[0], '\t');
  // Record number, actual class, predicted class, plus one score for each of the two classes.
  ASSERT_EQ(third.size(), 5u);
  EXPECT_EQ(third[0] + third[1] + third[2], "312");  // record 3, actual 1, predicted 2
  EXPECT_EQ(third[3].size() - third[3].find('.') - 1, 8u);  // scores with 8 decimals
  EXPECT_EQ(r->Errors[1].substr(0, 12), "4\tMissing\t1\t");
  EXPECT_FALSE(learner.UncheckStemmingActive);

  // A lemmatizer that cannot be loaded: the pass runs without it and the
  // main window is told to untick lemmatization.
  AnalysisOptions lemmas = fixture.Options;
  lemmas.StemmingActive = true;
  lemmas.StemmingList = "nosuchlanguage";
  // Only the test-table options change; the learned model does not.
  source.Options = &lemmas;
  const std::optional<TestResult> again = learner.Run(input);
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(learner.UncheckStemmingActive);
  EXPECT_EQ(again->Pairs, r->Pairs);
}

// A character class field reading "1.0" where the model's class is "1":
// a prediction right by number is correct in the totals, the accuracy and
// the diagonal of the confusion matrix alike, and a wrong one lands in the
// column of the class of its number.
TEST_F(ExternalTest, ClassesEqualByNumberShareOneRuleForCorrect) {
  // Overwrites the table from SetUp with a character class field, whose values are compared as
  // text.
  auto table = DbfTable::Create(external, {{"TEXT", 'M', 10, 0}, {"CLASS", 'C', 6, 0}});
  for (const auto& [text, cls] : std::vector<std::pair<std::string, std::string>>{
           {"the cat and the dog", "1.0"}, {"snow and frost", "2.0"}, {"snow snow", "1.0"}, {"kitten", "1.0"}}) {
    table->Append();
    table->SetMemo(0, text);
    table->SetString(1, cls);
    table->Post();
  }
  table->Close();
  const std::optional<TestResult> r = learner.Run(input);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->Correct, 3);
  EXPECT_EQ(r->Incorrect, 1);
  // Actual classes keep the table's own spelling.
  EXPECT_EQ(r->ActualClasses, (std::vector<std::string>{"1.0", "2.0"}));
  const ConfusionCounts m = CountConfusions(*r);
  ASSERT_EQ(m.n, 2);
  // At(predicted, actual), as the comments here read it.
  EXPECT_EQ(m.At(0, 0), 2);  // predicted 1, actual 1.0
  EXPECT_EQ(m.At(1, 1), 1);  // predicted 2, actual 2.0
  EXPECT_EQ(m.At(1, 0), 1);  // predicted 2, actual 1.0: record 3
  EXPECT_EQ(m.At(0, 0) + m.At(1, 1), r->Correct);
  // Index n = 2 holds the totals, so At(2, 2) counts all four records.
  EXPECT_EQ(m.At(2, 2), r->Correct + r->Incorrect);
  const TestMeasures t = MeasureTest(*r, m);
  ASSERT_TRUE(t.Accuracy.has_value());
  // The accuracy is 3 correct out of 4.
  EXPECT_DOUBLE_EQ(*t.Accuracy, 0.75);
  ASSERT_TRUE(t.Precision[1].has_value());
  // Class 2 is predicted twice and right once, giving a precision of 1 / 2.
  EXPECT_DOUBLE_EQ(*t.Precision[1], 0.5);
}

TEST_F(ExternalTest, ATableThatCannotBeReadEndsTheRunWithItsName) {
  struct Case {
    std::function<void()> spoil;
    std::string fragment;
  };
  // Each case breaks one thing: a missing table, a missing class field, or an unreadable third
  // record.
  const std::vector<Case> cases{
      {[&] { source.Table = fixture.Folders.root() / "NOPE.DBF"; }, "NOPE.DBF"},
      {[&] { source.ClassField = "KLASSE"; }, "has no field KLASSE"},
      {[&] {
         std::string bytes = ReadFileBytes(external);
         // A dBASE header keeps its header length at bytes 8 and 9 and its record length at bytes
         // 10 and 11, both little-endian.
         const size_t header = static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
         const size_t length = static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8);
         // The offset skips two records and the third record's deletion-flag byte. The ten bytes
         // overwritten are that record's TEXT memo reference, which then names block 99999.
         bytes.replace(header + 2 * length + 1, 10, "     99999");
         WriteFileBytesAtomic(external, bytes);
       },
       "Record 3 of the test data file TEST.DBF cannot be read"},
  };
  for (const Case& c : cases) {
    // SetUp runs again so each case starts from a rebuilt table and a fresh source.
    SetUp();
    c.spoil();
    try {
      learner.Run(input);
      ADD_FAILURE() << "no error for " << c.fragment;
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
    // A failed run leaves the learner neither busy nor stopped.
    EXPECT_FALSE(learner.Busy);
    EXPECT_FALSE(learner.StopFlag);
  }
}

}  // namespace learning_test
}  // namespace lexi
