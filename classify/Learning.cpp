/*
 * Drives learning and testing of a naive Bayes (Method 0) or kNN (Method 1) classifier over cases
 * read from a record store. Run checks the chi-square weights, retrains through LearnProcess when
 * RetrainNeeded, then calls TestModel. Both passes go through RunCasePass, which walks the cases
 * in record-number order, sums keyword frequencies into a sparse vector and hands it to
 * LearnCaseVector or TestCaseVector; a case's place in that walk is its kNN DocIndex and its
 * folds_ slot, so both passes must see the same cases in the same order. Predictions feed
 * TallyPrediction, kNN ones in batches through TestKnnBlock, and FinishTallies sorts the result.
 */
#include "classify/Learning.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "engine/CaseRecords.h"
#include "engine/EventPump.h"
#include "engine/NumberFormat.h"
#include "engine/Sampling.h"
#include "engine/UiServices.h"
#include "engine/WordLists.h"

namespace lexi {

// Test methods 1, 2 and 3 split the cases into 20, 10 or 5 folds; any other uses none.
int FoldCountOf(int testMethod) {
  switch (testMethod) {
    case 1:
      return 20;
    case 2:
      return 10;
    case 3:
      return 5;
    default:
      return 0;
  }
}

// Turns raw keyword frequencies into weights in place; values not above 0 stay as they are.
void WeightVector(SparseFeatures& document, double keywordTotal, double wordTotal, const WeightingContext& c) {
  for (auto& [feature, v] : document) {
    if (v <= 0) continue;
    // Kind 0 caps at 1; kinds 2 and 3 take the share of the word or keyword total times 10, 0 for
    // a zero total. Kind 2 with 3 of 60 words gives 0.5.
    switch (c.ValueKind) {
      case 0:
        v = std::min(v, 1.0);
        break;
      case 2:
        v = wordTotal > 0 ? v / wordTotal * 10 : 0;
        break;
      case 3:
        v = keywordTotal > 0 ? v / keywordTotal * 10 : 0;
        break;
      default:
        break;
    }
    // Kinds 1 and up are damped by Log(v + 1), with the log function the context carries.
    if (c.ValueKind >= 1 && v > 0) v = static_cast<double>(c.Log(v + 1));
    if (v <= 0) continue;
    if (c.Weighting == 1) {
      const double df = c.FeatureCases[static_cast<size_t>(feature)];
      // Weighting 1 multiplies by Log(ValidCases / df), with df the feature's case count; a
      // feature in no case gets 0. Weightings 2 and up use the given per-feature weights.
      v *= df > 0 ? static_cast<double>(c.Log(c.ValidCases / df)) : 0;
    } else if (c.Weighting >= 2) {
      v *= c.FeatureWeights[static_cast<size_t>(feature)];
    }
  }
}

// A case with no class value is counted under its own class instead of being dropped.
std::string ClassTextOf(const std::string& valueText) { return valueText.empty() ? "Missing" : valueText; }

namespace learning_impl {

// Two class texts that are both numbers match by value ("1.00" and "1").
bool SameNumber(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  char* endA = nullptr;
  char* endB = nullptr;
  const double x = std::strtod(a.c_str(), &endA);
  const double y = std::strtod(b.c_str(), &endB);
  // Both texts must parse in full, so 1.0x never matches 1.
  return *endA == '\0' && *endB == '\0' && x == y;
}

void SortByLocale(std::vector<std::string>& texts) {
  // Stable, so texts the locale ranks equal keep their first-seen order.
  std::stable_sort(texts.begin(), texts.end(),
                   [](const std::string& a, const std::string& b) { return CompareUserLocale(a, b) < 0; });
}

// Puts a case's features in ascending order. When they are many for the
// feature count, marking them in a bit set and reading it back is much
// cheaper than sorting; a feature listed twice takes the sort, which keeps
// both entries. `marks` holds a bit per feature and is left clear.
void SortFeatures(std::vector<int>& features, std::vector<uint64_t>& marks) {
  // Under one feature per 16 words of marks, sorting is cheaper: with 100000 features marks has
  // 1563 words, and cases of 97 features or fewer sort.
  if (features.size() * 16 < marks.size()) {
    std::sort(features.begin(), features.end());
    return;
  }
  // Assumes every feature is below marks.size() * 64.
  bool twice = false;
  for (const int f : features) {
    uint64_t& word = marks[static_cast<size_t>(f) >> 6];
    const uint64_t bit = uint64_t{1} << (static_cast<unsigned>(f) & 63);
    twice = twice || (word & bit) != 0;
    word |= bit;
  }
  if (twice) {
    for (const int f : features) marks[static_cast<size_t>(f) >> 6] = 0;
    std::sort(features.begin(), features.end());
    return;
  }
  size_t out = 0;
  // Reads set bits lowest first via countr_zero, stopping once every feature is written back.
  for (size_t w = 0; w < marks.size() && out < features.size(); ++w)
    for (uint64_t word = marks[w]; word != 0; word &= word - 1)
      features[out++] = static_cast<int>(w * 64 + static_cast<size_t>(std::countr_zero(word)));
  // Leaves marks all 0 for the next case.
  for (const int f : features) marks[static_cast<size_t>(f) >> 6] = 0;
}

// The kNN test documents classified together.
constexpr size_t kKnnBlock = 16;

// Clears a flag when the scope ends, also by an exception.
struct ClearOnExit {
  bool& flag;
  ~ClearOnExit() { flag = false; }
};

}  // namespace learning_impl

bool PredictionCorrect(const std::string& actual, const std::string& predicted, bool matchNumbers) {
  // An empty prediction is never correct; with matchNumbers, 1.00 for actual 1 counts.
  return !predicted.empty() && (predicted == actual || (matchNumbers && learning_impl::SameNumber(actual, predicted)));
}

void TallyPrediction(TestResult& r, const std::string& actual, const std::string& predicted,
                     const std::string& caseNumber, const std::string& scores, bool matchNumbers) {
  const bool correct = PredictionCorrect(actual, predicted, matchNumbers);
  if (correct)
    ++r.Correct;
  else
    ++r.Incorrect;
  // ActualIndex only records which classes were seen, so each actual class is listed once.
  if (r.ActualIndex.emplace(actual, static_cast<int>(r.ActualClasses.size())).second) r.ActualClasses.push_back(actual);
  const std::string pair = actual + "\t" + predicted;
  // Pairs counts each actual-predicted combination, keyed by the two texts joined by a tab.
  const auto [it, added] = r.PairIndex.emplace(pair, static_cast<int>(r.Pairs.size()));
  if (added)
    r.Pairs.emplace_back(pair, 1);
  else
    ++r.Pairs[static_cast<size_t>(it->second)].second;
  // The scores begin with their own tab.
  if (!correct) r.Errors.push_back(caseNumber + "\t" + actual + "\t" + predicted + scores);
}

void FinishTallies(TestResult& r) {
  // Sorting leaves the index maps out of step, so they are cleared and the result takes no more
  // tallies.
  learning_impl::SortByLocale(r.ActualClasses);
  std::stable_sort(r.Pairs.begin(), r.Pairs.end(),
                   [](const auto& a, const auto& b) { return CompareUserLocale(a.first, b.first) < 0; });
  r.ActualIndex.clear();
  r.PairIndex.clear();
}

// ------------------------------------------------------------ The learner

struct ClassificationLearner::CaseDocument {
  std::string ClassValue;
  std::string CaseNumber;
  double KeywordTotal = 0;
  double WordTotal = 0;
  int Index = -1;  // document index
  SparseFeatures Features;
};

ClassificationLearner::ClassificationLearner() { knn_.K = settings_.K; }

void ClassificationLearner::ChangeSettings(const LearnSettings& s) {
  // K alone needs no retraining: it is read at classification and set on the classifier at once.
  if (s.Method != settings_.Method || s.ValueKind != settings_.ValueKind || s.Weighting != settings_.Weighting ||
      s.TestMethod != settings_.TestMethod)
    RetrainNeeded = true;
  settings_ = s;
  knn_.K = s.K;
}

void ClassificationLearner::UseLog(LogFunction log) {
  log_ = log;
  // A new log function changes the weights, so the model is rebuilt with it and retraining forced.
  nb_ = TMyNaiveBayes(1, log);
  RetrainNeeded = true;
}

WeightingContext ClassificationLearner::ContextFor(const LearnInput& input) const {
  WeightingContext c;
  c.ValueKind = settings_.ValueKind;
  c.Weighting = settings_.Weighting;
  c.ValidCases = input.ValidCases;
  c.FeatureCases = featureCases_;
  c.FeatureWeights = input.FeatureWeights;
  c.Log = log_;
  return c;
}

WeightingContext ClassificationLearner::LearnedContext(double validCases) const {
  // Uses the weighting fixed at the last learning, so new documents get vectors built the model's
  // way.
  WeightingContext c;
  c.ValueKind = learned_.ValueKind;
  c.Weighting = learned_.Weighting;
  c.ValidCases = validCases;
  c.FeatureCases = featureCases_;
  c.FeatureWeights = learnedWeights_;
  c.Log = log_;
  return c;
}

std::vector<std::string> ClassificationLearner::ClassifierClasses() const {
  std::vector<std::string> classes;
  // Classes of the method last learned; empty for any other method.
  if (learned_.Method == 0)
    for (int j = 0; j < nb_.ClassCount(); ++j) classes.push_back(nb_.ClassName(j));
  if (learned_.Method == 1)
    for (int j = 0; j < knn_.ClassCount(); ++j) classes.push_back(knn_.ClassName(j));
  return classes;
}

std::string ClassificationLearner::ClassifyDocument(const SparseFeatures& document, std::vector<double>& perClass) {
  // perClass gets naive Bayes scores or kNN votes in ClassifierClasses order; another method
  // predicts empty text.
  perClass.clear();
  std::string predicted;
  if (learned_.Method == 0) {
    predicted = nb_.Classify(document);
    for (int j = 0; j < nb_.ClassCount(); ++j) perClass.push_back(nb_.Class(j).Score);
  } else if (learned_.Method == 1) {
    predicted = knn_.Classify(document);
    for (int j = 0; j < knn_.ClassCount(); ++j) perClass.push_back(static_cast<double>(knn_.ClassVotes(j)));
  }
  return predicted;
}

namespace learning_impl {

// The chi-square weightings give each feature its chi-square over the
// largest one: with a single class (or no feature whose presence differs
// between the classes) every weight is 0, every vector empty, and the
// classifiers could predict nothing. True when that is the case for the
// features in use.
bool EveryWeightZero(const LearnInput& input, int weighting) {
  // Only weightings 2 and 3 can leave every weight 0. A feature counts as in use when Selected
  // marks it or stops short of it; with no weights at all the answer is true.
  if (weighting != 2 && weighting != 3) return false;
  for (size_t f = 0; f < input.FeatureWeights.size(); ++f)
    if ((f >= input.Selected.size() || input.Selected[f]) && input.FeatureWeights[f] > 0) return false;
  return true;
}

}  // namespace learning_impl

std::string ZeroWeightsMessage(int weighting) {
  return std::string("The weighting \"") + (weighting == 2 ? "Chi-square" : "Max-chi2") +
         "\" needs cases of at least two classes: it gives every selected feature a weight of 0 here. "
         "Choose another weighting.";
}

std::optional<TestResult> ClassificationLearner::Run(const LearnInput& input) {
  // Checked before any pass starts or any state changes.
  if (learning_impl::EveryWeightZero(input, settings_.Weighting))
    throw std::runtime_error(ZeroWeightsMessage(settings_.Weighting));
  std::optional<PassRun> pass;
  // A pass that cannot start ends the run with no result; without a UI no pass is made.
  if (input.Ui && !pass.emplace(*input.Ui, kClassificationPass)) return std::nullopt;
  StopFlag = false;
  // Cleared here and again when Run ends, so a stop only ends this run.
  const learning_impl::ClearOnExit clearStop{StopFlag};
  if (RetrainNeeded) {
    // A stopped learning leaves RetrainNeeded set and gives no result.
    if (!LearnProcess(input)) return std::nullopt;
  }
  std::optional<TestResult> result;
  if (!StopFlag) result = TestModel(input);
  LastTestExternal = settings_.TestMethod == 4;
  return result;
}

bool ClassificationLearner::LearnProcess(const LearnInput& input) {
  Busy = true;
  const learning_impl::ClearOnExit endBusy{Busy};
  // A fixed seed wins, then the UI's, else 0, so the same seed draws the same folds.
  seed_ = fixedSeed_ ? *fixedSeed_ : (input.Ui ? input.Ui->RandomSeed() : 0);
  const StringList& list = *input.KeywordFreqList;
  const int features = list.Count();
  featureCases_.assign(static_cast<size_t>(features), 0);
  // Column 2 is each feature's case count, the df of weighting 1.
  for (int i = 0; i < features; ++i) featureCases_[static_cast<size_t>(i)] = list.GetValue(i, 2);
  // Maps the store's keyword ids to list positions; RunCasePass skips ids that map below 0.
  featureOfKeyword_ = input.Store->KeywordPositions([&](std::string_view t) { return list.IndexOf(t); });
  if (settings_.Method == 0) {
    nb_.Clear();
    // At least one feature place, even for an empty keyword list.
    nb_.SetFeatureCount(std::max(1, features));
    nb_.NbFolds = FoldCountOf(settings_.TestMethod);
  } else if (settings_.Method == 1) {
    knn_.Clear();
    knn_.SetFeatureCount(std::max(1, features));
    knn_.K = settings_.K;
  }
  folds_.clear();
  sampler_.emplace(seed_);
  // The settings the model is built with, which LearnedContext reads later.
  learned_ = settings_;
  learnedWeights_ = input.FeatureWeights;
  modelReady_ = false;
  // The store reads its cases by record number; in memory that is the
  // order the rows are sorted to.
  if (input.Ui && !input.Store->OnDisk()) input.Ui->SetStatusText("Sorting");
  if (input.Ui) input.Ui->SetStatusText("Learning");
  // A stop returns false with modelReady_ false and RetrainNeeded still set.
  if (!RunCasePass(1, input, nullptr)) return false;
  RetrainNeeded = false;
  modelReady_ = true;
  return true;
}

std::optional<TestResult> ClassificationLearner::TestModel(const LearnInput& input) {
  Busy = true;
  const learning_impl::ClearOnExit endBusy{Busy};
  TestResult result;
  UiServices* ui = input.Ui;
  // Start is wall time; Duration is measured on the steady clock.
  result.Start = ui ? ui->WallNow() : std::chrono::system_clock::now();
  const auto start = ui ? ui->SteadyNow() : std::chrono::steady_clock::now();
  const int features = static_cast<int>(featureCases_.size());
  for (int f = 0; f < features; ++f) {
    const bool on = static_cast<size_t>(f) < input.Selected.size() && input.Selected[static_cast<size_t>(f)];
    if (on) ++result.SelectedFeatures;
    // kNN takes each change singly; its norms are retaken once, before the next classification.
    if (settings_.Method == 1) knn_.SetFeatureActive(f, on);
  }
  // Naive Bayes switches them all at once: its active list is rebuilt once.
  // Its places past the keyword list (the one place of an empty list) stay.
  if (settings_.Method == 0) {
    std::vector<bool> active(static_cast<size_t>(nb_.FeatureCount));
    for (int f = 0; f < nb_.FeatureCount; ++f)
      active[static_cast<size_t>(f)] =
          f < features ? static_cast<size_t>(f) < input.Selected.size() && input.Selected[static_cast<size_t>(f)]
                       : nb_.IsFeatureActive(f);
    nb_.SetFeaturesActive(active);
  }
  if (ui) ui->SetStatusText("Testing");
  result.External = settings_.TestMethod == 4;
  result.Settings = settings_;
  // External tests read their own file; the others walk the learned cases again in mode 2.
  const bool ran = result.External ? TestExternalFile(input, result) : RunCasePass(2, input, &result);
  if (!ran) return std::nullopt;
  if (ui) ui->SetStatusText("Confusion matrix 1");
  result.ClassifierClasses = ClassifierClasses();
  FinishTallies(result);
  result.Duration = (ui ? ui->SteadyNow() : std::chrono::steady_clock::now()) - start;
  return result;
}

// Mode 1 learns; mode 2 tests into result, which must then be non-null.
bool ClassificationLearner::RunCasePass(int mode, const LearnInput& input, TestResult* result) {
  const CaseRecordStore& store = *input.Store;
  const int var = input.ClassVariable;
  const WeightingContext context = ContextFor(input);
  // At least 1, so the progress ratio never divides by 0.
  const uint64_t rows = std::max<uint64_t>(1, store.RowCount());
  uint64_t walked = 0;
  std::optional<EventPump> pump;
  if (input.Ui) pump.emplace(*input.Ui);
  CaseDocument doc;
  int index = -1;
  ClearKnnBlock();
  // dense sums the current case per feature, reused across cases; touched lists the features to
  // reset, and marks gives SortFeatures a bit per feature.
  std::vector<double> dense(featureCases_.size(), 0.0);
  std::vector<int> touched;
  std::vector<uint64_t> marks((dense.size() + 63) / 64, 0);
  store.ForEachCase(
      [&](uint32_t ci, std::span<const KeywordRow> caseRows) {
        doc.ClassValue = ClassTextOf(store.CaseCrossValue(ci, var).Text());
        doc.CaseNumber = std::to_string(store.RecordNumber(ci));
        doc.WordTotal = store.WordTotal(ci);
        // Walk position, equal to the DocIndex AddDocument gives and to the case's folds_ slot.
        doc.Index = ++index;
        touched.clear();
        // The row loop keeps its sums in locals: a total kept in doc would
        // go through memory at every row (it may alias the dense sums).
        double keywordTotal = 0;
        double* const sums = dense.data();
        const size_t features = dense.size();
        for (const KeywordRow& row : caseRows) {
          // A stop ends the row loop; the partial case is still handed on, then the walk ends.
          if (StopFlag) break;
          ++walked;
          // Ids past the map, unmapped, or past the feature list are skipped.
          const int f = row.keyword < featureOfKeyword_.size() ? featureOfKeyword_[row.keyword] : -1;
          if (f >= 0 && static_cast<size_t>(f) < features) {
            // A sum that comes back to 0 can list a feature twice; SortFeatures keeps both and the
            // second yields a 0 entry.
            if (sums[f] == 0) touched.push_back(f);
            sums[f] += row.frequency;
            keywordTotal += row.frequency;
          }
          if (pump && walked % 100 == 0)
            pump->Point([&] {
              input.Ui->ShowProgress(100.0 * static_cast<double>(walked) / static_cast<double>(rows));
            });
          // While testing, every 1000 rows the status shows the share correct so far; kNN cases
          // waiting in a batch are not yet counted.
          if (result && input.Ui && walked % 1000 == 0) {
            const int n = result->Correct + result->Incorrect;
            input.Ui->SetStatusText("Precision = " + FormatFixed(n ? double(result->Correct) / n : 0, 4));
          }
        }
        doc.KeywordTotal = keywordTotal;
        // Ascending order keeps kNN documents regular, so its double first pass stays usable.
        learning_impl::SortFeatures(touched, marks);
        doc.Features.clear();
        for (int f : touched) {
          doc.Features.emplace_back(f, dense[static_cast<size_t>(f)]);
          // Reset as read, leaving dense all 0 for the next case.
          dense[static_cast<size_t>(f)] = 0;
        }
        if (mode == 1)
          LearnCaseVector(doc, context);
        else
          TestCaseVector(doc, context, *result);
        // false ends ForEachCase.
        return !StopFlag;
      },
      CaseRecordStore::CaseOrder::RecordNumber);
  // Classifies the last, short kNN batch; after a stop it is discarded.
  if (result && !StopFlag && !knnFeatures_.empty()) TestKnnBlock(*result);
  ClearKnnBlock();
  return !StopFlag;
}

void ClassificationLearner::LearnCaseVector(CaseDocument& doc, const WeightingContext& context) {
  WeightVector(doc.Features, doc.KeywordTotal, doc.WordTotal, context);
  const int folds = FoldCountOf(settings_.TestMethod);
  int fold = 0;
  // Fixed folds by case position win over random ones; random folds run 1 to folds, so 0 means no
  // fold.
  if (static_cast<size_t>(doc.Index) < fixedFolds_.size()) {
    fold = fixedFolds_[static_cast<size_t>(doc.Index)];
  } else if (folds > 0) {
    fold = static_cast<int>(sampler_->Random(static_cast<uint32_t>(folds))) + 1;
  }
  folds_.push_back(fold);
  if (settings_.Method == 0) {
    nb_.Train(doc.ClassValue, doc.Features, fold);
  } else if (settings_.Method == 1) {
    // Leave-one-out leaves out the case's own document: its group is the case number.
    const int group = settings_.TestMethod == 0 ? std::atoi(doc.CaseNumber.c_str()) : fold;
    knn_.AddDocument(std::atoi(doc.CaseNumber.c_str()), group, doc.Features, doc.ClassValue);
  }
}

void ClassificationLearner::TestCaseVector(CaseDocument& doc, const WeightingContext& context, TestResult& r) {
  WeightVector(doc.Features, doc.KeywordTotal, doc.WordTotal, context);
  if (settings_.Method == 1) {
    // Leave-one-out reads every posting list of a document's features:
    // a block of documents reads them once.
    knnFeatures_.push_back(doc.Features);
    // The case's walk position is its own DocIndex, left out when it is tested.
    knnIndices_.push_back(doc.Index);
    knnCases_.emplace_back(doc.ClassValue, doc.CaseNumber);
    // A full batch of 16 fills one classifier block.
    if (knnFeatures_.size() == learning_impl::kKnnBlock) TestKnnBlock(r);
    return;
  }
  std::string predicted;
  if (settings_.Method == 0) {
    // The fold drawn for this case at learning, 0 if none.
    const int fold = static_cast<size_t>(doc.Index) < folds_.size() ? folds_[static_cast<size_t>(doc.Index)] : 0;
    predicted = nb_.ClassifyExcluding(doc.ClassValue, doc.Features, fold);
  }
  // Scores are read right after classifying, while the classifier holds this case's values.
  TallyPrediction(r, doc.ClassValue, predicted, doc.CaseNumber, ErrorScores(doc.ClassValue, predicted));
}

void ClassificationLearner::TestKnnBlock(TestResult& r) {
  knn_.ClassifyLeaveOneOutBlock(knnFeatures_, knnIndices_, [&](size_t j, const std::string& predicted) {
    const auto& [actual, caseNumber] = knnCases_[j];
    // Inside the callback ClassVotes shows case j, so ErrorScores reports its votes.
    TallyPrediction(r, actual, predicted, caseNumber, ErrorScores(actual, predicted));
  });
  ClearKnnBlock();
}

void ClassificationLearner::ClearKnnBlock() {
  knnFeatures_.clear();
  knnIndices_.clear();
  knnCases_.clear();
}

std::string ClassificationLearner::ErrorScores(const std::string& actual, const std::string& predicted) const {
  // Only an error line shows the scores.
  std::string scores;
  // Correctness here is exact text equality.
  if (PredictionCorrect(actual, predicted, false)) return scores;
  if (settings_.Method == 0)
    for (int j = 0; j < nb_.ClassCount(); ++j) scores += "\t" + FormatFixed(nb_.Class(j).Score, 4);
  if (settings_.Method == 1)
    for (int j = 0; j < knn_.ClassCount(); ++j) scores += "\t" + std::to_string(knn_.ClassVotes(j));
  return scores;
}

}  // namespace lexi
