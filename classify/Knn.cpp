#include "classify/Knn.h"

#include <algorithm>
#include <cmath>

#include "engine/NumberFormat.h"

namespace lexi {

TKNN::TKNN(int featureCount) { SetFeatureCount(featureCount); }

void TKNN::Clear() {
  postings_.clear();
  docs_.clear();
  docClass_.clear();
  scored_.clear();
  touched_.clear();
  classes_.Clear();
  votes_.clear();
  active_.clear();
  voters_.clear();
  FeatureCount = 0;
}

void TKNN::SetFeatureCount(int n) {
  Clear();
  FeatureCount = n;
  active_.assign(static_cast<size_t>(n), true);
  postings_.resize(static_cast<size_t>(n));
}

void TKNN::SetFeatureActive(int index, bool active) {
  if (index < 0 || index >= FeatureCount || active_[static_cast<size_t>(index)] == active) return;
  active_[static_cast<size_t>(index)] = active;
  normsStale_ = normsStale_ || !docs_.empty();
}

void TKNN::RefreshNorms() const {
  if (!normsStale_) return;
  normsStale_ = false;
  std::vector<long double> squares(docs_.size(), 0);
  for (size_t i = 0; i < postings_.size(); ++i) {
    if (!active_[i]) continue;
    for (const Posting& p : postings_[i])
      squares[static_cast<size_t>(p.DocIndex)] += static_cast<long double>(p.Weight) * p.Weight;
  }
  for (size_t d = 0; d < docs_.size(); ++d) docs_[d].Norm = std::sqrt(squares[d]);
}

void TKNN::AddDocument(int docNumber, int group, const SparseFeatures& document, const std::string& className) {
  const int docIndex = static_cast<int>(docs_.size());
  LearnedValues d;
  d.DocNumber = std::to_string(docNumber);
  d.ClassName = className;
  d.Group = group;
  if (classes_.IndexOf(className) < 0) {
    const int at = classes_.Insert(className);
    votes_.insert(votes_.begin() + at, Vote{});
    for (int& c : docClass_)
      if (c >= at) ++c;
  }
  long double squares = 0;
  for (const auto& [i, v] : document) {
    if (i < 0 || i >= FeatureCount || !active_[static_cast<size_t>(i)] || !(v > 0)) continue;
    squares += static_cast<long double>(v) * v;
    postings_[static_cast<size_t>(i)].push_back(Posting{v, docIndex});
  }
  d.Norm = std::sqrt(squares);
  docs_.push_back(std::move(d));
  docClass_.push_back(classes_.IndexOf(className));
  scored_.push_back(0);
}

std::string TKNN::ClassifyLeaveOneOut(const SparseFeatures& document, int doc) {
  RefreshNorms();
  for (const int t : touched_) {
    docs_[static_cast<size_t>(t)].Score = 0;
    scored_[static_cast<size_t>(t)] = 0;
  }
  touched_.clear();
  // Scores through the query's own posting lists only.
  long double squares = 0;
  for (const auto& [i, v] : document) {
    if (i < 0 || i >= FeatureCount || !active_[static_cast<size_t>(i)] || !(v > 0)) continue;
    squares += static_cast<long double>(v) * v;
    for (const Posting& p : postings_[static_cast<size_t>(i)]) {
      LearnedValues& d = docs_[static_cast<size_t>(p.DocIndex)];
      if (!scored_[static_cast<size_t>(p.DocIndex)]) {
        scored_[static_cast<size_t>(p.DocIndex)] = 1;
        touched_.push_back(p.DocIndex);
      }
      d.Score += static_cast<long double>(v) * p.Weight;
    }
  }
  const long double queryNorm = std::sqrt(squares);
  const bool leaveOut = doc >= 0 && doc < DocumentCount();
  const int group = leaveOut ? docs_[static_cast<size_t>(doc)].Group : 0;
  voters_.clear();
  for (const int t : touched_) {
    const LearnedValues& d = docs_[static_cast<size_t>(t)];
    if (!(d.Score > 0)) continue;
    if (leaveOut && (t == doc || d.Group == group)) continue;
    voters_.emplace_back(t, static_cast<double>(d.Score / (d.Norm * queryNorm)));
  }
  // The K most similar, equal similarities in document order.
  const auto before = [](const std::pair<int, double>& a, const std::pair<int, double>& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  };
  const size_t k = std::min(voters_.size(), static_cast<size_t>(std::max(K, 0)));
  std::partial_sort(voters_.begin(), voters_.begin() + static_cast<std::ptrdiff_t>(k), voters_.end(), before);
  voters_.resize(k);
  for (Vote& v : votes_) v = Vote{};
  for (const auto& [index, similarity] : voters_) {
    Vote& v = votes_[static_cast<size_t>(docClass_[static_cast<size_t>(index)])];
    v.Votes += 1;
    v.SimSum += similarity;
  }
  int best = -1, bestVotes = 0;
  double bestSum = 0;
  for (int c = 0; c < ClassCount(); ++c) {
    const Vote& v = votes_[static_cast<size_t>(c)];
    if (v.Votes > bestVotes || (v.Votes == bestVotes && v.SimSum > bestSum)) {
      best = c;
      bestVotes = v.Votes;
      bestSum = v.SimSum;
    }
  }
  return best >= 0 ? classes_.Name(best) : std::string();
}

int TKNN::ClassVotes(int classIndex) const {
  if (classIndex < 0 || classIndex >= ClassCount()) return 0;
  return votes_[static_cast<size_t>(classIndex)].Votes;
}

SparseFeatures TKNN::DocumentFeatures(int index) const {
  SparseFeatures document;
  for (int f = 0; f < static_cast<int>(postings_.size()); ++f)
    for (const Posting& p : postings_[static_cast<size_t>(f)])
      if (p.DocIndex == index) document.emplace_back(f, p.Weight);
  return document;
}

void TKNN::Dump(std::vector<std::string>& lines) const {
  RefreshNorms();
  lines.clear();
  lines.push_back("[KNN INDEX]");
  for (const LearnedValues& d : docs_)
    lines.push_back(d.DocNumber + "\t" + d.ClassName + "\t" + FormatGeneral(static_cast<double>(d.Norm)));
  lines.push_back("[INVERTED INDEX]");
  int number = 0;
  for (int i = 0; i < FeatureCount; ++i) {
    if (!active_[static_cast<size_t>(i)]) continue;
    const std::vector<Posting>& list = postings_[static_cast<size_t>(i)];
    if (!list.empty()) {
      lines.push_back(std::to_string(number));
      for (const Posting& p : list)
        lines.push_back("\t" + std::to_string(p.DocIndex) + "\t" + FormatGeneral(p.Weight));
    }
    ++number;
  }
}

}  // namespace lexi
