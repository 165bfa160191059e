/*
 * Implements a naive-Bayes classifier with fast cross-validation. Train adds a document's positive
 * values to its class's per-feature sums and, for folds 1 and up, to per-fold sums. Selecting
 * features only switches them active and marks classes Dirty, so Refresh lazily recomputes totals
 * and smoothed log-probabilities at the next classification. ClassifyExcluding scores a document
 * as if the document (fold 0) or its whole fold had never been trained, by subtracting the
 * held-out sums. It reuses per-fold tables until training or a selection change forgets them.
 */
#include "classify/NaiveBayes.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/NumberFormat.h"

namespace lexi {

// Reads only the upper 32 bits of the double's bit pattern: a linear term in that word, minus the
// square of a term in its low 20 bits, plus a constant. The lower half of the mantissa is ignored,
// so inputs differing only there give the same result.
long double FastLn(double x) {
  uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  const int32_t h = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
  const int32_t m = h & 0xFFFFF;
  const long double a = static_cast<long double>(h - 1072693248) * 6.610366640090942e-07L;
  const long double b = static_cast<long double>(m - 524288) * 4.649029450343665e-07L;
  return a - b * b + 0.05941066723101954L;
}

long double ExactLn(double x) { return std::log(static_cast<long double>(x)); }

SparseFeatures PositiveFeatures(std::span<const double> values) {
  SparseFeatures out;
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i] > 0) out.emplace_back(static_cast<int>(i), values[i]);
  return out;
}

namespace naive_bayes_impl {

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

// The log of a prior: minus infinity for a class left without documents.
double LogPrior(LogFunction log, double documents, double all) {
  // A class with no documents, or an empty total, gets minus infinity, so Best can never choose
  // it.
  if (documents <= 0 || all <= 0) return kMinusInfinity;
  return static_cast<double>(log(documents / all));
}

}  // namespace naive_bayes_impl

TMyNaiveBayes::TMyNaiveBayes(int featureCount, LogFunction log) : log_(log) { SetFeatureCount(featureCount); }

void TMyNaiveBayes::Clear() {
  names_.Clear();
  classes_.clear();
  active_.clear();
  activeList_.clear();
  activeSlot_.clear();
  // Clear releases the fold tables' memory and resets the fold counts and lastFold_, so the next
  // ClassifyExcluding starts without a table.
  foldDocs_.fill(0);
  ForgetFoldTables(true);
  lastFold_ = -1;
  FeatureCount = 0;
  DocCount = 0;
  NbFolds = 0;
}

void TMyNaiveBayes::SetFeatureCount(int n) {
  Clear();
  FeatureCount = n;
  active_.assign(static_cast<size_t>(n), true);
  RebuildActiveList();
}

void TMyNaiveBayes::RebuildActiveList() {
  activeList_.clear();
  // activeSlot_ maps a feature to its row in activeList_, or -1 when inactive; the fold tables are
  // indexed by that row, so it must follow every change of active_.
  activeSlot_.assign(static_cast<size_t>(FeatureCount), -1);
  for (int i = 0; i < FeatureCount; ++i)
    if (active_[static_cast<size_t>(i)]) {
      activeSlot_[static_cast<size_t>(i)] = static_cast<int>(activeList_.size());
      activeList_.push_back(i);
    }
}

void TMyNaiveBayes::SetFeatureActive(int index, bool active) {
  if (index >= 0 && index < FeatureCount && active_[static_cast<size_t>(index)] != active) {
    active_[static_cast<size_t>(index)] = active;
    RebuildActiveList();
  }
  for (ClassStat& c : classes_) c.Dirty = true;
  ForgetFoldTables();
}

void TMyNaiveBayes::SetFeaturesActive(const std::vector<bool>& active) {
  bool changed = false;
  for (int i = 0; i < FeatureCount; ++i) {
    const bool on = static_cast<size_t>(i) < active.size() && active[static_cast<size_t>(i)];
    if (active_[static_cast<size_t>(i)] == on) continue;
    active_[static_cast<size_t>(i)] = on;
    changed = true;
  }
  if (changed) RebuildActiveList();
  for (ClassStat& c : classes_) c.Dirty = true;
  ForgetFoldTables();
}

void TMyNaiveBayes::Train(const std::string& className, const SparseFeatures& document, int fold) {
  assert(fold >= 0 && fold <= kMaxFolds);
  int k = names_.IndexOf(className);
  if (k < 0) {
    // The class is inserted at the index names_ gives it, which keeps classes_ aligned with names_
    // position by position.
    k = names_.Insert(className);
    ClassStat c;
    c.Stats.assign(static_cast<size_t>(FeatureCount), FeatureStat{});
    classes_.insert(classes_.begin() + k, std::move(c));
  }
  ClassStat& c = classes_[static_cast<size_t>(k)];
  c.Dirty = true;
  ForgetFoldTables();
  std::vector<double>* foldSums = nullptr;
  // Fold 0 records no fold sums, so such a document can be held out only one by one.
  if (fold >= 1) {
    foldSums = &c.FoldSums[static_cast<size_t>(fold)];
    if (foldSums->empty()) foldSums->assign(static_cast<size_t>(FeatureCount), 0.0);
    c.FoldDocs[static_cast<size_t>(fold)] += 1;
    foldDocs_[static_cast<size_t>(fold)] += 1;
  }
  // Every feature counts here, active or not: a selection never retrains.
  for (const auto& [i, v] : document) {
    if (i < 0 || i >= FeatureCount || !(v > 0)) continue;
    c.Stats[static_cast<size_t>(i)].Sum += v;
    if (foldSums) (*foldSums)[static_cast<size_t>(i)] += v;
  }
  c.Docs += 1;
  DocCount += 1;
}

// The active totals and the log-probabilities of a class marked Dirty.
void TMyNaiveBayes::Refresh(ClassStat& c) {
  if (!c.Dirty) return;
  // n is the active feature count, and each probability is smoothed as (1/n + Sum) / (Total + 1),
  // so the probabilities over the active features add up to 1. Example: n = 4, total = 10, Sum = 2
  // gives log(2.25 / 11).
  const double n = static_cast<double>(activeList_.size());
  double total = 0;
  for (const int i : activeList_) total += c.Stats[static_cast<size_t>(i)].Sum;
  c.Total = total;
  // Fold totals cover only active features, like Total, so subtracting them keeps a denominator
  // consistent with the current selection.
  for (int f = 1; f <= kMaxFolds; ++f) {
    const std::vector<double>& sums = c.FoldSums[static_cast<size_t>(f)];
    double foldTotal = 0;
    if (!sums.empty())
      for (const int i : activeList_) foldTotal += sums[static_cast<size_t>(i)];
    c.FoldTotals[static_cast<size_t>(f)] = foldTotal;
  }
  if (n > 0)
    for (const int i : activeList_) {
      FeatureStat& s = c.Stats[static_cast<size_t>(i)];
      s.LogP = static_cast<double>(log_((1.0 / n + s.Sum) / (total + 1.0)));
    }
  c.Dirty = false;
}

std::string TMyNaiveBayes::Best() {
  double best = naive_bayes_impl::kMinusInfinity;
  int chosen = -1;
  // The strict comparison gives a tie to the earlier class and never picks minus infinity or NaN;
  // when nothing is picked, the result is the empty string.
  for (int k = 0; k < ClassCount(); ++k)
    if (classes_[static_cast<size_t>(k)].Score > best) {
      best = classes_[static_cast<size_t>(k)].Score;
      chosen = k;
    }
  return chosen >= 0 ? names_.Name(chosen) : std::string();
}

// The active features of a document with a value above 0, in feature order.
void TMyNaiveBayes::ReadQuery(const SparseFeatures& document) {
  query_.clear();
  for (const auto& [i, v] : document)
    if (i >= 0 && i < FeatureCount && v > 0 && active_[static_cast<size_t>(i)]) query_.emplace_back(i, v);
}

std::string TMyNaiveBayes::Classify(const SparseFeatures& document) {
  ReadQuery(document);
  const double classCount = ClassCount();
  for (ClassStat& c : classes_) {
    Refresh(c);
    double score = UniformPriors ? naive_bayes_impl::LogPrior(log_, 1, classCount)
                                 : naive_bayes_impl::LogPrior(log_, c.Docs, DocCount);
    for (const auto& [i, v] : query_) score += v * c.Stats[static_cast<size_t>(i)].LogP;
    c.Score = score;
  }
  return Best();
}

std::string TMyNaiveBayes::ClassifyExcluding(std::string_view className, const SparseFeatures& document, int fold) {
  assert(fold >= 0 && fold <= kMaxFolds);
  // The fold's table pays from its second document on; when a table for
  // every fold fits, documents of any fold order use their table.
  if (fold >= 1 && (!foldTables_[static_cast<size_t>(fold)].empty() || lastFold_ == fold || FoldTablesFit())) {
    lastFold_ = fold;
    return ClassifyWithFoldTable(document, fold);
  }
  lastFold_ = fold;
  // For fold 0, only the document's own class, found by name, is affected; an unknown class name
  // (own = -1) holds nothing out.
  const int own = fold == 0 ? names_.IndexOf(className) : -1;
  const double n = static_cast<double>(activeList_.size());
  // The documents the held-out part leaves: the fold, or the document.
  const double heldOut = fold >= 1 ? foldDocs_[static_cast<size_t>(fold)] : own >= 0 ? 1 : 0;
  ReadQuery(document);
  double d = 0;  // the document's own active weight (fold 0)
  for (const auto& q : query_) d += q.second;
  const double classCount = ClassCount();
  for (int k = 0; k < ClassCount(); ++k) {
    ClassStat& c = classes_[static_cast<size_t>(k)];
    Refresh(c);
    // A class's prior count loses its fold's documents, or, as the own class, the one document.
    const double classDocs = c.Docs - (fold >= 1 ? c.FoldDocs[static_cast<size_t>(fold)] : k == own ? 1 : 0);
    double score = UniformPriors ? naive_bayes_impl::LogPrior(log_, 1, classCount)
                                 : naive_bayes_impl::LogPrior(log_, classDocs, DocCount - heldOut);
    if (score > naive_bayes_impl::kMinusInfinity && n > 0) {
      const std::vector<double>* foldSums = fold >= 1 ? &c.FoldSums[static_cast<size_t>(fold)] : nullptr;
      if (foldSums && foldSums->empty()) foldSums = nullptr;
      const double denominator =
          c.Total - (fold >= 1 ? c.FoldTotals[static_cast<size_t>(fold)] : k == own ? d : 0.0) + 1.0;
      // A class the held-out part does not touch keeps its cached values.
      const bool untouched = fold >= 1 ? foldSums == nullptr : k != own;
      for (const auto& [i, v] : query_) {
        const FeatureStat& s = c.Stats[static_cast<size_t>(i)];
        if (untouched) {
          score += v * s.LogP;
          continue;
        }
        // For leave-one-out, the held-out amount of a feature is the document's own value, which
        // matches only if it is classified with the values it was trained with.
        const double held = fold >= 1 ? (*foldSums)[static_cast<size_t>(i)] : v;
        score += v * static_cast<double>(log_((s.Sum - held + 1.0 / n) / denominator));
      }
    }
    c.Score = score;
  }
  return Best();
}

// Cross-validation classifies a fold's documents one after the other: from
// the second in a row, the fold's log-probabilities of every class are
// computed once, feature by feature (the classes of a feature side by side,
// so a document reads one place per feature), with the same values and the
// same order of summation as one by one.
std::string TMyNaiveBayes::ClassifyWithFoldTable(const SparseFeatures& document, int fold) {
  const size_t classCount = classes_.size();
  for (ClassStat& c : classes_) Refresh(c);
  std::vector<double>& foldTable = foldTables_[static_cast<size_t>(fold)];
  if (foldTable.empty()) {
    // When tables for all folds would not fit, the other tables are released first, so only this
    // fold's table is held.
    if (!FoldTablesFit()) ForgetFoldTables(true);  // one table at a time
    const double n = static_cast<double>(activeList_.size());
    // One row per active feature and one column per class; a class with no documents in the fold
    // keeps its full-data LogP.
    foldTable.assign(activeList_.size() * classCount, 0.0);
    for (size_t k = 0; k < classCount; ++k) {
      const ClassStat& c = classes_[k];
      const std::vector<double>& foldSums = c.FoldSums[static_cast<size_t>(fold)];
      const double denominator = c.Total - c.FoldTotals[static_cast<size_t>(fold)] + 1.0;
      for (size_t a = 0; a < activeList_.size(); ++a) {
        const size_t i = static_cast<size_t>(activeList_[a]);
        const FeatureStat& s = c.Stats[i];
        foldTable[a * classCount + k] =
            foldSums.empty() ? s.LogP : static_cast<double>(log_((s.Sum - foldSums[i] + 1.0 / n) / denominator));
      }
    }
  }
  ReadQuery(document);
  const double docs = DocCount - foldDocs_[static_cast<size_t>(fold)];
  for (size_t k = 0; k < classCount; ++k) {
    const ClassStat& c = classes_[k];
    classes_[k].Score = UniformPriors
                            ? naive_bayes_impl::LogPrior(log_, 1, static_cast<double>(classCount))
                            : naive_bayes_impl::LogPrior(log_, c.Docs - c.FoldDocs[static_cast<size_t>(fold)], docs);
  }
  for (const auto& [i, v] : query_) {
    // query_ holds only active features, so their slot is never -1.
    const double* row = &foldTable[static_cast<size_t>(activeSlot_[static_cast<size_t>(i)]) * classCount];
    for (size_t k = 0; k < classCount; ++k) classes_[k].Score += v * row[k];
  }
  return Best();
}

// A selection change keeps the tables' memory: the next pass refills them.
void TMyNaiveBayes::ForgetFoldTables(bool release) {
  for (std::vector<double>& t : foldTables_)
    if (release)
      std::vector<double>().swap(t);
    else
      t.clear();
}

bool TMyNaiveBayes::FoldTablesFit() const {
  constexpr size_t kFoldTableCells = size_t{8} << 20;  // 64 MB of tables
  const size_t folds = static_cast<size_t>(NbFolds > 0 ? NbFolds : kMaxFolds);
  // Counts cells over all features, not only active ones, and assumes the maximum fold count when
  // NbFolds is 0. Example: 10 folds × 20,000 features × 40 classes = 8,000,000 cells fits under
  // 8,388,608; 50 classes do not.
  return folds * static_cast<size_t>(FeatureCount) * classes_.size() <= kFoldTableCells;
}

void TMyNaiveBayes::Dump(std::vector<std::string>& lines) const {
  // Each class writes two lines: its name, document count and label, then the raw sums of the
  // active features in feature order, each preceded by a TAB.
  lines.clear();
  lines.push_back("[Naive bayes]");
  for (int k = 0; k < ClassCount(); ++k) {
    const ClassStat& c = classes_[static_cast<size_t>(k)];
    lines.push_back(names_.Name(k) + "\t" + std::to_string(c.Docs) + "\t" + c.Label);
    std::string sums;
    for (const int i : activeList_) sums += "\t" + FormatGeneral(c.Stats[static_cast<size_t>(i)].Sum);
    lines.push_back(std::move(sums));
  }
}

}  // namespace lexi
