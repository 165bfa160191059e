#pragma once
// The multinomial naive Bayes document classifier. A document is a
// FeatureVector: one non-negative value per feature (feature i is item i of
// the keyword list). Per class the classifier keeps each feature's total
// weight over the class's training documents, and the same per
// cross-validation fold, so a document can be classified with its fold, or
// its own weights, taken out without retraining. Features are switched on
// and off after training; the log-probabilities are recomputed lazily.
//
// Where this classifier differs from the plain textbook form, on purpose:
//  - class names are looked up exactly ("Spam" and "spam" are two classes);
//  - the best score starts at minus infinity, so long documents always get
//    a prediction when a class is trained;
//  - Total and the fold totals are always sums over the active features,
//    whatever the order of the calls;
//  - a held-out fold (or document) leaves the prior too; a class left with
//    no document scores minus infinity;
//  - with no active feature the scores are the prior terms alone.
#include <array>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "classify/ClassNames.h"

namespace lexi {

using FeatureVector = std::vector<double>;
// The same document as its features with a value above 0, in feature
// order: (feature index, value). The classifiers work on this form, so a
// document costs its own features, not the whole keyword list.
using SparseFeatures = std::vector<std::pair<int, double>>;
// The positive entries of a FeatureVector.
SparseFeatures PositiveFeatures(std::span<const double> values);

// A fast approximation of the natural logarithm (error below 0.006) from
// the upper word of the double; x must be positive. Extended precision,
// unrounded: callers store Doubles.
long double FastLn(double x);
// The exact logarithm with the same signature (tests, references).
long double ExactLn(double x);
using LogFunction = long double (*)(double);

class TMyNaiveBayes {
 public:
  static constexpr int kMaxFolds = 20;

  struct FeatureStat {
    double Sum = 0;   // total weight of the feature over the class's training documents
    double LogP = 0;  // cached log-probability over the active features
  };
  struct ClassStat {
    std::string Label;
    std::vector<FeatureStat> Stats;
    // Per fold 1..20 (index 0 unused): the feature sums of the class's
    // documents of that fold, allocated when the fold gets a document.
    std::array<std::vector<double>, kMaxFolds + 1> FoldSums;
    std::array<double, kMaxFolds + 1> FoldTotals{};  // over the active features
    std::array<int, kMaxFolds + 1> FoldDocs{};       // the class's documents of each fold
    int Docs = 0;
    double Total = 0;  // over the active features
    double Score = 0;  // in the last classification
    bool Dirty = true;
  };

  // Create: `log` is FastLn in the program, ExactLn in parity tests.
  explicit TMyNaiveBayes(int featureCount, LogFunction log = FastLn);

  int DocCount = 0;
  int FeatureCount = 0;
  int NbFolds = 0;  // 0, 5, 10 or 20; reset by SetFeatureCount
  bool UniformPriors = false;
  double Epsilon = 1e-7;

  void Clear();
  void SetFeatureCount(int n);
  void SetFeatureActive(int index, bool active);
  // Every feature at once: feature i is active when i < active.size() and
  // active[i]; one rebuild of the active list whatever the number of changes.
  void SetFeaturesActive(const std::vector<bool>& active);
  bool IsFeatureActive(int index) const { return active_[static_cast<size_t>(index)]; }

  // Adds one training document of className; fold 0 (none) or 1..20.
  void Train(const std::string& className, std::span<const double> values, int fold) {
    Train(className, PositiveFeatures(values), fold);
  }
  void Train(const std::string& className, const SparseFeatures& document, int fold);
  // The best class, or empty text when no class is trained. Ties keep the
  // class first in name order.
  std::string Classify(std::span<const double> values) { return Classify(PositiveFeatures(values)); }
  std::string Classify(const SparseFeatures& document);
  // The best class with the document's fold (fold >= 1) or, for fold 0, the
  // document itself taken out of the statistics (of its class className).
  std::string ClassifyExcluding(std::string_view className, std::span<const double> values, int fold) {
    return ClassifyExcluding(className, PositiveFeatures(values), fold);
  }
  std::string ClassifyExcluding(std::string_view className, const SparseFeatures& document, int fold);
  // The model text.
  void Dump(std::vector<std::string>& lines) const;

  // The classes in name order, with their scores after a classification.
  int ClassCount() const { return names_.Count(); }
  const std::string& ClassName(int index) const { return names_.Name(index); }
  ClassStat& Class(int index) { return classes_[static_cast<size_t>(index)]; }
  const ClassStat& Class(int index) const { return classes_[static_cast<size_t>(index)]; }

 private:
  void Refresh(ClassStat& c);
  void ReadQuery(const SparseFeatures& document);
  std::string ClassifyWithFoldTable(const SparseFeatures& document, int fold);
  std::string Best();

  LogFunction log_;
  std::vector<bool> active_;
  std::vector<int> activeList_;  // indices of the active features, in order
  std::vector<int> activeSlot_;  // per feature, its place in activeList_ (-1: inactive)
  void RebuildActiveList();
  ClassNames names_;
  std::vector<ClassStat> classes_;  // in names_ order
  std::array<int, kMaxFolds + 1> foldDocs_{};  // documents of each fold, all classes
  std::vector<std::pair<int, double>> query_;  // the document being classified
  // Per fold, the log-probabilities of every class with that fold held
  // out, one row per active feature in activeList_ order (empty: not
  // computed since the last change);
  // lastFold_: the fold of the last call.
  std::array<std::vector<double>, kMaxFolds + 1> foldTables_;
  int lastFold_ = -1;
  // Marks the tables stale; `release` also gives their memory back.
  void ForgetFoldTables(bool release = false);
  // Whether a table for every fold fits the memory kept for them.
  bool FoldTablesFit() const;
};

}  // namespace lexi
