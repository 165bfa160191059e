/*
 * Implements the inverted-index classifier declared beside it. AddDocument appends each kept
 * feature value to that feature's posting list and records the document's class, group and norm. A
 * classification runs RefreshNorms and ReadQuery first. It then scores either exactly in long
 * double over the query's posting lists (CollectVotersExactly), or with a double pass, for one
 * query or for 16 at a time in ScoreBlock, whose candidates near the K-th CollectVotersFast
 * rescores exactly through the per-document rows built by PrepareFastScoring. TallyVotes then
 * turns voters_ into votes_ and a class name, while the stale flags decide which caches are
 * rebuilt before scoring.
 */
#include "classify/Knn.h"

#include <algorithm>
#include <cmath>

#include "engine/NumberFormat.h"

namespace lexi {

// Goes through SetFeatureCount, so a new classifier starts empty with every feature active.
TKNN::TKNN(int featureCount) { SetFeatureCount(featureCount); }

// Drops every document, class and cache but keeps K. FeatureCount falls to 0 and active_ and
// postings_ empty, so SetFeatureCount must follow, or AddDocument keeps no feature of any
// document.
void TKNN::Clear() {
  postings_.clear();
  docs_.clear();
  docClass_.clear();
  docGroup_.clear();
  scored_.clear();
  scores_.clear();
  touched_.clear();
  classes_.Clear();
  votes_.clear();
  active_.clear();
  voters_.clear();
  rowStart_.clear();
  rowFeature_.clear();
  rowWeight_.clear();
  inverseNorm_.clear();
  approx_.clear();
  queryValue_.clear();
  fastStale_ = true;
  inverseStale_ = true;
  irregular_ = false;
  minWeight_ = maxWeight_ = 0;
  FeatureCount = 0;
}

// Starts over with n features, all active, each with an empty posting list; stored documents are
// lost.
void TKNN::SetFeatureCount(int n) {
  Clear();
  FeatureCount = n;
  active_.assign(static_cast<size_t>(n), true);
  postings_.resize(static_cast<size_t>(n));
}

// Out-of-range indices and unchanged flags are ignored. Postings stay stored either way: the flag
// only filters queries and norms, and norms go stale only when documents exist. A feature inactive
// when a document was added never got its postings, so reactivating it later does not bring them
// back.
void TKNN::SetFeatureActive(int index, bool active) {
  if (index < 0 || index >= FeatureCount || active_[static_cast<size_t>(index)] == active) return;
  active_[static_cast<size_t>(index)] = active;
  normsStale_ = normsStale_ || !docs_.empty();
}

// Sums each document's squared weights over the active features' lists in long double, matching
// what ReadQuery keeps of a query. A document left with no active postings gets Norm 0, but it
// never scores above 0, so it never divides. Marking inverseStale_ makes CollectVotersFast retake
// 1/Norm.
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
  inverseStale_ = true;
}

void TKNN::AddDocument(int docNumber, int group, const SparseFeatures& document, const std::string& className) {
  const int docIndex = static_cast<int>(docs_.size());
  LearnedValues d;
  d.DocNumber = std::to_string(docNumber);
  d.ClassName = className;
  d.Group = group;
  // A new class goes in at the position Insert returns: votes_ gets a slot there and every stored
  // class position at or after it moves up one, so docClass_ and votes_ keep following classes_.
  if (classes_.IndexOf(className) < 0) {
    const int at = classes_.Insert(className);
    votes_.insert(votes_.begin() + at, Vote{});
    for (int& c : docClass_)
      if (c >= at) ++c;
  }
  long double squares = 0;
  int previous = -1;
  for (const auto& [i, v] : document) {
    // Skips features out of range or inactive and values not above 0, NaN included; kept values go
    // to the end of their list, which so stays in document order.
    if (i < 0 || i >= FeatureCount || !active_[static_cast<size_t>(i)] || !(v > 0)) continue;
    squares += static_cast<long double>(v) * v;
    postings_[static_cast<size_t>(i)].push_back(Posting{v, docIndex});
    // Flags an index not above the previous kept one, such as 3 then 3, or 5 then 2; from then on
    // every classification takes the exact path.
    irregular_ = irregular_ || i <= previous;
    previous = i;
    // 0 means no weight seen yet, since every kept weight is above 0: weights 0.5, 2, 0.1 leave
    // min 0.1 and max 2.
    minWeight_ = minWeight_ == 0 ? v : std::min(minWeight_, v);
    maxWeight_ = std::max(maxWeight_, v);
  }
  d.Norm = std::sqrt(squares);
  docs_.push_back(std::move(d));
  // Looked up after a possible insert, so this is the class's final position.
  docClass_.push_back(classes_.IndexOf(className));
  docGroup_.push_back(group);
  scored_.push_back(0);
  scores_.push_back(0);
  // The per-document rows and inverse norms no longer cover every document.
  fastStale_ = true;
  inverseStale_ = true;
}

namespace knn_impl {

// Weights in this range keep every double product and sum of the first
// pass normal and finite, so its relative error bound holds.
constexpr double kSmallestWeight = 0x1p-300, kLargestWeight = 0x1p300;

bool InFastRange(double v) { return v >= kSmallestWeight && v <= kLargestWeight; }

}  // namespace knn_impl

// Same filter as AddDocument, so query and stored vectors cover the same features; the query keeps
// its order and any repeated feature.
long double TKNN::ReadQuery(const SparseFeatures& document) {
  query_.clear();
  long double squares = 0;
  for (const auto& [i, v] : document) {
    if (i < 0 || i >= FeatureCount || !active_[static_cast<size_t>(i)] || !(v > 0)) continue;
    squares += static_cast<long double>(v) * v;
    query_.emplace_back(i, v);
  }
  return std::sqrt(squares);
}

bool TKNN::FastScoringApplies() const {
  // An irregular document or a stored weight out of range rules the fast pass out until Clear;
  // with no postings minWeight_ stays 0 and the range test is skipped.
  if (irregular_ || (!docs_.empty() && minWeight_ > 0 && !(knn_impl::InFastRange(minWeight_) &&
                                                            knn_impl::InFastRange(maxWeight_))))
    return false;
  // Query values are tested per query, so one query may go fast and the next exactly.
  return std::all_of(query_.begin(), query_.end(), [](const auto& q) { return knn_impl::InFastRange(q.second); });
}

std::string TKNN::ClassifyLeaveOneOut(const SparseFeatures& document, int doc) {
  RefreshNorms();
  const long double queryNorm = ReadQuery(document);
  // A doc outside the documents is passed on as -1: nothing left out.
  const bool leaveOut = doc >= 0 && doc < DocumentCount();
  const int group = leaveOut ? docGroup_[static_cast<size_t>(doc)] : 0;
  if (FastScoringApplies()) {
    PrepareFastScoring();
    // One double sum per document; documents sharing no feature keep 0 and are skipped later.
    approx_.assign(docs_.size(), 0.0);
    for (const auto& [i, v] : query_)
      for (const Posting& p : postings_[static_cast<size_t>(i)]) approx_[static_cast<size_t>(p.DocIndex)] += v * p.Weight;
    CollectVotersFast(approx_.data(), 1, queryNorm, leaveOut ? doc : -1, group);
  } else {
    CollectVotersExactly(queryNorm, leaveOut ? doc : -1, group);
  }
  return TallyVotes();
}

void TKNN::ClassifyLeaveOneOutBlock(std::span<const SparseFeatures> documents, std::span<const int> docs,
                                    const std::function<void(size_t, const std::string&)>& classified) {
  // docs needs an entry for each document; the callback gets the index across the whole span.
  for (size_t first = 0; first < documents.size(); first += kBlock) {
    const size_t count = std::min(kBlock, documents.size() - first);
    RefreshNorms();
    blockQueries_.resize(count);
    blockNorms_.resize(count);
    bool fast = true;
    for (size_t j = 0; j < count; ++j) {
      blockNorms_[j] = ReadQuery(documents[first + j]);
      // One query failing the checks sends the whole block through ClassifyLeaveOneOut, one by
      // one.
      fast = fast && FastScoringApplies();
      // Parks the query; query_ takes whatever the slot held, which the next ReadQuery clears.
      blockQueries_[j].swap(query_);
    }
    if (!fast || count < 2) {
      for (size_t j = first; j < first + count; ++j) classified(j, ClassifyLeaveOneOut(documents[j], docs[j]));
      continue;
    }
    ScoreBlock();
    for (size_t j = 0; j < count; ++j) {
      // Puts query j back in query_, which CollectVotersFast, SetQueryLookup and ExactScore read.
      query_.swap(blockQueries_[j]);
      const int doc = docs[first + j];
      const bool leaveOut = doc >= 0 && doc < DocumentCount();
      // Column j of approx_: document d's score sits at d * kBlock + j.
      CollectVotersFast(approx_.data() + j, kBlock, blockNorms_[j], leaveOut ? doc : -1,
                        leaveOut ? docGroup_[static_cast<size_t>(doc)] : 0);
      // Called after TallyVotes, so Voters and ClassVotes show document j during the callback.
      classified(first + j, TallyVotes());
    }
  }
}

// The block's double scores side by side by document (kBlock a document):
// a posting list is read once for the whole block, and a feature that
// several of the block's queries share is added as one dense row per
// posting.
void TKNN::ScoreBlock() {
  // Builds the rows for the ExactScore calls that follow.
  PrepareFastScoring();
  // Always kBlock columns, even for a short block; unused columns stay 0 and are never read.
  approx_.assign(docs_.size() * kBlock, 0.0);
  blockEntries_.clear();
  for (size_t j = 0; j < blockQueries_.size(); ++j)
    for (const auto& [i, v] : blockQueries_[j]) blockEntries_.push_back({i, static_cast<int>(j), v});
  // Stable, so entries of one feature stay in query order and each posting list is read once.
  std::stable_sort(blockEntries_.begin(), blockEntries_.end(),
                   [](const BlockEntry& x, const BlockEntry& y) { return x.Feature < y.Feature; });
  double* const scores = approx_.data();
  for (size_t s = 0; s < blockEntries_.size();) {
    size_t e = s;
    while (e < blockEntries_.size() && blockEntries_[e].Feature == blockEntries_[s].Feature) ++e;
    const std::vector<Posting>& list = postings_[static_cast<size_t>(blockEntries_[s].Feature)];
    const Posting* const listEnd = list.data() + list.size();
    // Two or more queries share the feature: their values go into one 16-wide row, and each
    // posting adds the whole row to its document, leaving other columns unchanged.
    if (e - s >= 2) {
      alignas(16) double dense[kBlock] = {};
      for (size_t x = s; x < e; ++x) dense[static_cast<size_t>(blockEntries_[x].Query)] += blockEntries_[x].Value;
      for (const Posting* p = list.data(); p != listEnd; ++p) {
        double* const row = scores + static_cast<size_t>(p->DocIndex) * kBlock;
        const double w = p->Weight;
        for (size_t j = 0; j < kBlock; ++j) row[j] += dense[j] * w;
      }
    } else {
      // One query only: strided updates of that query's column.
      double* const column = scores + blockEntries_[s].Query;
      const double v = blockEntries_[s].Value;
      for (const Posting* p = list.data(); p != listEnd; ++p) column[static_cast<size_t>(p->DocIndex) * kBlock] += v * p->Weight;
    }
    s = e;
  }
}

std::string TKNN::TallyVotes() {
  // The K most similar, equal similarities in document order.
  const auto before = [](const std::pair<int, double>& a, const std::pair<int, double>& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  };
  // A negative K counts as 0; with fewer voters than K, all vote.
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
    // A class needs one vote to win; equal votes go to the larger similarity sum, a full tie to
    // the earlier class. With K = 3 and voters A 0.9, B 0.8, B 0.3, B wins on 2 votes.
    if (v.Votes > bestVotes || (v.Votes == bestVotes && v.SimSum > bestSum)) {
      best = c;
      bestVotes = v.Votes;
      bestSum = v.SimSum;
    }
  }
  // No voter leaves best at -1 and the result empty.
  return best >= 0 ? classes_.Name(best) : std::string();
}

void TKNN::CollectVotersExactly(long double queryNorm, int doc, int group) {
  // Clears only what the last exact query touched, so resetting costs that query's size, not the
  // document count.
  for (const int t : touched_) {
    scores_[static_cast<size_t>(t)] = 0;
    scored_[static_cast<size_t>(t)] = 0;
  }
  touched_.clear();
  // Scores through the query's own posting lists only.
  for (const auto& [i, v] : query_)
    for (const Posting& p : postings_[static_cast<size_t>(i)]) {
      const size_t d = static_cast<size_t>(p.DocIndex);
      if (!scored_[d]) {
        scored_[d] = 1;
        touched_.push_back(p.DocIndex);
      }
      // Terms added in query order, posting by posting; a document listed twice under a feature
      // adds both.
      scores_[d] += static_cast<long double>(v) * p.Weight;
    }
  voters_.clear();
  for (const int t : touched_) {
    const long double score = scores_[static_cast<size_t>(t)];
    if (!(score > 0)) continue;
    // Leave-out drops doc itself and every document of its group.
    if (doc >= 0 && (t == doc || docGroup_[static_cast<size_t>(t)] == group)) continue;
    voters_.emplace_back(t, static_cast<double>(score / (docs_[static_cast<size_t>(t)].Norm * queryNorm)));
  }
}

// Counts each document's postings, turns the counts into starts by a prefix sum, then fills the
// rows walking features upward, so every row is ascending. Document 0 with features 2 and 5 and
// document 1 with feature 2 give rowStart_ 0, 2, 3.
void TKNN::PrepareFastScoring() {
  if (!fastStale_) return;
  fastStale_ = false;
  const size_t n = docs_.size();
  rowStart_.assign(n + 1, 0);
  for (const std::vector<Posting>& list : postings_)
    for (const Posting& p : list) ++rowStart_[static_cast<size_t>(p.DocIndex) + 1];
  for (size_t d = 0; d < n; ++d) rowStart_[d + 1] += rowStart_[d];
  rowFeature_.resize(rowStart_[n]);
  rowWeight_.resize(rowStart_[n]);
  std::vector<size_t> at(rowStart_.begin(), rowStart_.end() - 1);
  for (size_t f = 0; f < postings_.size(); ++f)
    for (const Posting& p : postings_[f]) {
      const size_t j = at[static_cast<size_t>(p.DocIndex)]++;
      rowFeature_[j] = static_cast<int>(f);
      rowWeight_[j] = p.Weight;
    }
}

long double TKNN::ExactScore(int docIndex) const {
  const size_t begin = rowStart_[static_cast<size_t>(docIndex)], end = rowStart_[static_cast<size_t>(docIndex) + 1];
  long double score = 0;
  if (queryAscending_) {
    // The row and the query in the same feature order: the terms come in
    // the query's order; a feature outside the query adds an exact 0.
    for (size_t j = begin; j < end; ++j)
      score += static_cast<long double>(queryValue_[static_cast<size_t>(rowFeature_[j])]) * rowWeight_[j];
    return score;
  }
  // A merge walk: at moves forward through the row while the query's features ascend.
  size_t at = begin;
  int last = -1;
  for (const auto& [i, v] : query_) {
    if (i < last) at = begin;  // a query out of feature order starts again
    last = i;
    while (at < end && rowFeature_[at] < i) ++at;
    // at is not moved past feature i, so a query listing i twice adds its row entries twice, as
    // the posting pass does.
    for (size_t j = at; j < end && rowFeature_[j] == i; ++j) score += static_cast<long double>(v) * rowWeight_[j];
  }
  return score;
}

void TKNN::CollectVotersFast(const double* approx, size_t stride, long double queryNorm, int doc, int group) {
  const size_t n = docs_.size();
  // 1/Norm retaken after norms or documents changed.
  if (inverseStale_) {
    inverseStale_ = false;
    inverseNorm_.resize(n);
    for (size_t d = 0; d < n; ++d) inverseNorm_[d] = 1.0 / static_cast<double>(docs_[d].Norm);
  }
  voters_.clear();
  const size_t k = static_cast<size_t>(std::max(K, 0));
  if (k == 0) return;
  // A double sum of m positive terms is within about m units of the last
  // place of the exact one; the similarities add a few roundings more.
  // Documents below the K-th by more than twice a generous bound cannot be
  // among the K nearest nor tie with the K-th. The K best so far (a
  // min-heap) give a floor that only rises: a document under it is out.
  const double keep = 1 - 2 * static_cast<double>(query_.size() + 16) * 0x1p-50;
  // Min-heap by std::greater: front is the smallest of the K best.
  std::vector<double>& best = heap_;
  best.clear();
  ranked_.clear();
  for (size_t d = 0; d < n; ++d) {
    const double score = approx[d * stride];
    if (!(score > 0)) continue;
    if (doc >= 0 && (static_cast<int>(d) == doc || docGroup_[d] == group)) continue;
    const double similarity = score * inverseNorm_[d];
    if (best.size() < k) {
      best.push_back(similarity);
      std::push_heap(best.begin(), best.end(), std::greater<>());
    } else if (similarity >= best.front() * keep) {
      if (similarity > best.front()) {
        std::pop_heap(best.begin(), best.end(), std::greater<>());
        best.back() = similarity;
        std::push_heap(best.begin(), best.end(), std::greater<>());
      }
    } else {
      continue;
    }
    ranked_.emplace_back(similarity, static_cast<int>(d));
  }
  // Earlier candidates may have dropped under the final floor; with fewer than K candidates all
  // stay.
  if (best.size() == k) {
    const double floor = best.front() * keep;
    std::erase_if(ranked_, [floor](const std::pair<double, int>& r) { return r.first < floor; });
  }
  SetQueryLookup(true);
  for (const auto& [similarity, t] : ranked_) {
    const long double score = ExactScore(t);
    // Same formula as CollectVotersExactly, so the voters match the exact path; TallyVotes sorts
    // them.
    voters_.emplace_back(t, static_cast<double>(score / (docs_[static_cast<size_t>(t)].Norm * queryNorm)));
  }
  // Resets the entries just set, keeping queryValue_ all 0 between queries.
  SetQueryLookup(false);
}

void TKNN::SetQueryLookup(bool set) {
  // Strictly ascending, so a repeated feature fails too.
  queryAscending_ = set && std::adjacent_find(query_.begin(), query_.end(), [](const auto& a, const auto& b) {
                             return a.first >= b.first;
                           }) == query_.end();
  if (!queryAscending_ && set) return;
  // ReadQuery keeps every query feature below FeatureCount, so the index fits; when clearing, the
  // query's entries go back to 0 whether set or not.
  queryValue_.resize(static_cast<size_t>(FeatureCount), 0.0);
  for (const auto& [i, v] : query_) queryValue_[static_cast<size_t>(i)] = set ? v : 0.0;
}

int TKNN::ClassVotes(int classIndex) const {
  if (classIndex < 0 || classIndex >= ClassCount()) return 0;
  return votes_[static_cast<size_t>(classIndex)].Votes;
}

// Scans every posting list, so it costs all postings; features come out ascending, including ones
// deactivated since.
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
  // number counts active features, listed or not, so feature 2 prints as 1 when feature 1 is
  // inactive.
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
