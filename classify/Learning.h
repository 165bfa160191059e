#pragma once
// Learning and validation of a document classifier over the cases of the
// last count. Every valid case is one document: the keywords of all its
// text variables together (its per-case records), its class the case's
// value of the class variable. One learning pass trains the chosen
// classifier; a test pass measures it by leave-one-out, k-fold
// cross-validation or an external data file, and tallies the predictions.
//
// Where this differs from a literal reading of the rules, on purpose:
//  - one weighting routine serves learning, cross-validation and external
//    texts, and its divisors follow the labels ("Percentage of words"
//    divides by the words, "Percentage of keywords" by the keywords; a zero
//    divisor gives 0), so a model is measured on vectors like those it
//    learned from;
//  - frequencies and word totals are never rounded, whatever the storage
//    of the per-case records;
//  - a case's fold is drawn once, in the learning pass, and kept with its
//    document, so every test pass without relearning uses the same folds;
//  - every valid case is a document, also a case left without keyword
//    rows, so Correct + Incorrect is the number of cases;
//  - a case with an empty class value learns and is tallied as "Missing",
//    the crosstab's name for that group; the empty text stays "no
//    prediction" and never counts as correct.
#include <chrono>
#include <filesystem>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "classify/Knn.h"
#include "classify/NaiveBayes.h"
#include "engine/Sampling.h"

namespace lexi {

class CaseRecordStore;
class CompiledDictionary;
class Preprocessor;
class FastStringList;
class UiServices;
struct AnalysisOptions;

// The settings of the learning page.
struct LearnSettings {
  int Method = 0;      // 0 "Naive Bayes", 1 "K-Nearest Neighbour" (2, 3: nothing is learned)
  int K = 30;          // "Nb:" 1..100
  int ValueKind = 0;   // 0 "Case occurrence", 1 "Keyword frequency", 2 "Percentage of words", 3 "Percentage of keywords"
  int Weighting = 0;   // 0 "None", 1 "x IDF", 2 "Chi-square", 3 "Max-chi2"
  int TestMethod = 0;  // 0 "Leave one out", 1 20 folds, 2 10 folds, 3 5 folds, 4 "External data"
};

// The folds of a test method (20, 10, 5; 0 for leave-one-out and external data).
int FoldCountOf(int testMethod);

// What the weighting reads besides the vector: N, df of each feature and,
// for weightings 2 and 3, the feature weights of the features page.
struct WeightingContext {
  int ValueKind = 0;
  int Weighting = 0;
  double ValidCases = 0;
  std::span<const double> FeatureCases;    // df by feature
  std::span<const double> FeatureWeights;  // by feature (weightings 2, 3)
  LogFunction Log = FastLn;
};

// Weights a document's raw feature values in place: the value kind (above 1
// becomes 1; the share of the words or of the keywords x 10), then the
// logarithm FastLn(v + 1) for kinds 1 to 3, then the feature weight.
void WeightVector(SparseFeatures& document, double keywordTotal, double wordTotal, const WeightingContext& context);

// One test pass's tallies.
struct TestResult {
  int Correct = 0, Incorrect = 0;
  std::vector<std::string> ActualClasses;               // sorted, no duplicates
  std::vector<std::pair<std::string, int>> Pairs;       // "actual" TAB "predicted", sorted, with counts
  std::vector<std::string> Errors;                      // one line per wrong prediction
  std::vector<std::string> ClassifierClasses;           // the classifier's classes, in its order
  int SelectedFeatures = 0;
  bool External = false;
  LearnSettings Settings;                               // the settings the pass ran with
  std::chrono::system_clock::time_point Start{};
  std::chrono::steady_clock::duration Duration{};
  // While the pass runs: the positions of the classes and pairs met so far.
  std::unordered_map<std::string, int> ActualIndex, PairIndex;
};

// The external test data (test method 4): a dBASE table with a text field
// and a class field, read as the count reads case texts, with what the
// count's dictionary and options give.
struct ExternalTestSource {
  std::filesystem::path Table;
  std::string TextField, ClassField;
  const CompiledDictionary* Dictionary = nullptr;  // the last count's
  const AnalysisOptions* Options = nullptr;   // the main window's
  std::filesystem::path ProgramFolder;        // its "Proof" folder has the lemmatizers
  Preprocessor* Preprocess = nullptr;         // the active routine, if any
  bool AllWordsAreKeywords = false;           // the last count's
};

// What a pass reads from the run and the features page.
struct LearnInput {
  const CaseRecordStore* Store = nullptr;
  const FastStringList* KeywordFreqList = nullptr;
  int ClassVariable = 0;                // 0-based cross variable of the store
  double ValidCases = 0;                // N
  std::vector<double> FeatureWeights;   // by feature, for weightings 2 and 3
  std::vector<bool> Selected;           // by feature
  UiServices* Ui = nullptr;             // status, progress, events (none: silent)
  const ExternalTestSource* External = nullptr;  // for test method 4
};

// The classifiers, the settings and the state of the learning page.
class ClassificationLearner {
 public:
  ClassificationLearner();

  const LearnSettings& Settings() const { return settings_; }
  // A change of the method, the value kind, the weighting or the test
  // method needs relearning; K goes to the kNN classifier at once.
  void ChangeSettings(const LearnSettings& settings);
  // Each activation of the dialog, and the batch runner, ask for relearning.
  void RequestRetrain() { RetrainNeeded = true; }

  bool RetrainNeeded = true;
  bool StopFlag = false;  // set by the batch dialog's Stop, seen at the next record
  bool Busy = false;
  bool Quiet = false;
  bool LastTestExternal = false;
  // The lemmatizer of the last external test could not be loaded: the main
  // window unticks lemmatization.
  bool UncheckStemmingActive = false;

  // Learns when needed, then tests; no result when stopped. With a
  // chi-square weighting that gives every selected feature a weight of 0
  // (a single class), nothing runs: std::runtime_error with
  // ZeroWeightsMessage.
  std::optional<TestResult> Run(const LearnInput& input);
  // One learning pass; false when stopped (RetrainNeeded stays set).
  bool LearnProcess(const LearnInput& input);
  // One test pass over the cases; no result when stopped.
  std::optional<TestResult> TestModel(const LearnInput& input);

  // The seed of the folds of the last learning pass.
  uint32_t Seed() const { return seed_; }
  // Tests: the seed the next learning pass uses instead of a fresh one, and
  // the logarithm of the vectors and the naive-Bayes classifier.
  void FixSeed(uint32_t seed) { fixedSeed_ = seed; }
  void UseLog(LogFunction log);
  // Tests: the folds as given, by document (learning order), instead of drawn.
  void FixFolds(std::vector<int> folds) { fixedFolds_ = std::move(folds); }

  // A learning pass has completed and its model is in memory.
  bool ModelReady() const { return modelReady_; }
  // The settings and the feature weights the model in memory was learned
  // with: texts classified later are weighted as it learned, whatever the
  // page shows meanwhile.
  const LearnSettings& LearnedSettings() const { return learned_; }
  // The weighting of a text classified with the learned model (N = validCases).
  WeightingContext LearnedContext(double validCases) const;
  // Plain `Classify` of a weighted vector with the learned method (nothing
  // left out): the predicted class, and each class's Score or votes in
  // classifier order.
  std::string ClassifyDocument(const SparseFeatures& document, std::vector<double>& perClass);
  // The classes of the learned method's classifier, in its order.
  std::vector<std::string> ClassifierClasses() const;

  TMyNaiveBayes& NaiveBayes() { return nb_; }
  TKNN& Knn() { return knn_; }
  // The fold kept for each document of the last learning pass.
  const std::vector<int>& Folds() const { return folds_; }

 private:
  struct CaseDocument;
  // The walk over the cases in record-number order; mode 1 learns, mode 2 tests.
  bool RunCasePass(int mode, const LearnInput& input, TestResult* result);
  void LearnCaseVector(CaseDocument& doc, const WeightingContext& context);
  void TestCaseVector(CaseDocument& doc, const WeightingContext& context, TestResult& result);
  // Classifies the kNN documents kept for a block, in order, and tallies them.
  void TestKnnBlock(TestResult& result);
  void ClearKnnBlock();
  // The scores or votes an error line shows, when the prediction is wrong.
  std::string ErrorScores(const std::string& actual, const std::string& predicted) const;
  // The test on external data. Throws FileError naming the table, the
  // field or the record that cannot be read (no result then).
  bool TestExternalFile(const LearnInput& input, TestResult& result);
  std::string ClassifyPlain(const SparseFeatures& document, int scoreDecimals, std::string& scores);
  WeightingContext ContextFor(const LearnInput& input) const;

  LearnSettings settings_;
  LearnSettings learned_;
  bool modelReady_ = false;
  std::vector<double> learnedWeights_;
  TMyNaiveBayes nb_{1};
  TKNN knn_{1};
  LogFunction log_ = FastLn;
  uint32_t seed_ = 0;
  std::optional<uint32_t> fixedSeed_;
  std::vector<int> fixedFolds_;
  std::vector<int32_t> featureOfKeyword_;  // store keyword id -> feature, from the learning pass
  std::vector<double> featureCases_;       // df by feature
  std::vector<int> folds_;                 // by document
  std::optional<CaseSampler> sampler_;     // the folds' generator, from the seed
  // kNN test documents waiting for their block (ClassifyLeaveOneOutBlock):
  // features, document index, and class value with case number.
  std::vector<SparseFeatures> knnFeatures_;
  std::vector<int> knnIndices_;
  std::vector<std::pair<std::string, std::string>> knnCases_;
};

// The message of a chi-square weighting (2 or 3) whose weights are all 0.
std::string ZeroWeightsMessage(int weighting);

// The class a case learns and is tallied under: its value's text, "Missing"
// for the empty value.
std::string ClassTextOf(const std::string& valueText);

// Whether a prediction counts as right: the actual class, or with
// matchNumbers the same number.
bool PredictionCorrect(const std::string& actual, const std::string& predicted, bool matchNumbers = false);
// Adds one prediction to a test's tallies (the error line's scores or votes
// already formatted in `scores`).
void TallyPrediction(TestResult& result, const std::string& actual, const std::string& predicted,
                     const std::string& caseNumber, const std::string& scores, bool matchNumbers = false);
// Sorts the actual classes and pairs of a finished pass.
void FinishTallies(TestResult& result);

}  // namespace lexi
