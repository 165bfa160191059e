#pragma once
// The k-nearest-neighbours document classifier: every training document is
// kept as a sparse vector in an inverted index (one posting list per
// feature); a new document is scored against the stored ones by cosine
// similarity in one pass over the posting lists of its own features, and
// the K most similar documents vote. Each training document carries a
// group, so cross-validation can leave a document's whole group out
// without rebuilding the index.
//
// A document's Norm is taken over the features active when it was added;
// when the selection changes, every stored norm is taken again over the
// active features (one pass over the postings, before the next
// classification), so the similarity is always the cosine over the
// features in use. Candidates of equal similarity are taken in document
// order, so results are reproducible. Class names are looked up exactly.
//
// Scores are sums in extended precision. A first pass in doubles ranks all
// documents cheaply; its rounding error is bounded, so only the documents
// within that bound of the K-th get their extended-precision score, and
// the voters, their similarities and their order are those of scoring
// every document in extended precision.
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "classify/ClassNames.h"
#include "classify/NaiveBayes.h"

namespace lexi {

class TKNN {
 public:
  struct LearnedValues {
    std::string DocNumber;  // the document number in decimal
    std::string ClassName;
    int Group = 0;
    long double Norm = 0;
  };
  struct Posting {
    double Weight = 0;
    int DocIndex = 0;
  };
  struct Vote {
    int Votes = 0;
    double SimSum = 0;
  };

  explicit TKNN(int featureCount);

  int FeatureCount = 0;
  int K = 3;

  void Clear();
  void SetFeatureCount(int n);
  void SetFeatureActive(int index, bool active);
  bool IsFeatureActive(int index) const { return active_[static_cast<size_t>(index)]; }

  void AddDocument(int docNumber, int group, std::span<const double> values, const std::string& className) {
    AddDocument(docNumber, group, PositiveFeatures(values), className);
  }
  void AddDocument(int docNumber, int group, const SparseFeatures& document, const std::string& className);
  // The class with the most votes among the K nearest documents (then the
  // larger similarity sum, then the class first in name order), or empty
  // text when no document shares a feature with the query.
  std::string Classify(std::span<const double> values) { return ClassifyLeaveOneOut(PositiveFeatures(values), -1); }
  std::string Classify(const SparseFeatures& document) { return ClassifyLeaveOneOut(document, -1); }
  // The same, leaving out the document at DocIndex doc and every document
  // of its group; doc outside the documents leaves out nothing.
  std::string ClassifyLeaveOneOut(std::span<const double> values, int doc) {
    return ClassifyLeaveOneOut(PositiveFeatures(values), doc);
  }
  std::string ClassifyLeaveOneOut(const SparseFeatures& document, int doc);
  // ClassifyLeaveOneOut of several documents, each leaving out docs[j]:
  // classified(j, class name) is called in order, while ClassVotes and
  // Voters show document j's classification. The same results, faster:
  // the posting lists are read once for the whole block.
  void ClassifyLeaveOneOutBlock(std::span<const SparseFeatures> documents, std::span<const int> docs,
                                const std::function<void(size_t, const std::string&)>& classified);
  // Votes of the class at that position of the class list in the last
  // classification; 0 for a position out of range.
  int ClassVotes(int classIndex) const;
  // The norms are those of the active features (see above).
  void Dump(std::vector<std::string>& lines) const;

  int DocumentCount() const { return static_cast<int>(docs_.size()); }
  // The stored vector of the document at that index, by feature.
  SparseFeatures DocumentFeatures(int index) const;
  // The postings of a feature, in document order.
  const std::vector<Posting>& PostingList(int feature) const { return postings_[static_cast<size_t>(feature)]; }
  const LearnedValues& Document(int index) const { return docs_[static_cast<size_t>(index)]; }
  int ClassCount() const { return classes_.Count(); }
  const std::string& ClassName(int index) const { return classes_.Name(index); }
  const Vote& ClassVote(int index) const { return votes_[static_cast<size_t>(index)]; }
  // The voters of the last classification, most similar first: DocIndex and
  // similarity.
  const std::vector<std::pair<int, double>>& Voters() const { return voters_; }

 private:
  // Takes every document's norm again over the active features, when the
  // selection changed since the norms were taken.
  void RefreshNorms() const;
  // The query's active features with a value above 0, in its order; the
  // square root of their sum of squares.
  long double ReadQuery(const SparseFeatures& document);
  // Whether the double first pass is safe: every document given in
  // ascending feature order, once each, and every weight in a range where
  // double products neither overflow nor underflow.
  bool FastScoringApplies() const;
  // The voters of the query, scored in extended precision through every
  // posting of its features (any input).
  void CollectVotersExactly(long double queryNorm, int doc, int group);
  // The same voters: a double pass over the postings ranks every document,
  // and only those that can be among the K nearest get their extended
  // precision score, from their own features.
  // approx: the double scores by document, stride apart.
  void CollectVotersFast(const double* approx, size_t stride, long double queryNorm, int doc, int group);
  // The K nearest of the voters vote; the winning class, or empty text.
  std::string TallyVotes();
  // The extended-precision score of one document: the terms added in the
  // order the posting pass adds them.
  long double ExactScore(int docIndex) const;
  // Rebuilds the documents' own feature lists and inverse norms when
  // documents or norms changed.
  void PrepareFastScoring();

  std::vector<bool> active_;
  // The norms are a cache of the active features' norms: the selection
  // changed after documents were added.
  mutable bool normsStale_ = false;
  std::vector<std::vector<Posting>> postings_;
  mutable std::vector<LearnedValues> docs_;  // Norm refreshed by RefreshNorms
  std::vector<int> docClass_;  // position of each document's class in classes_
  std::vector<int> docGroup_;  // each document's Group, side by side
  ClassNames classes_;
  std::vector<Vote> votes_;  // in classes_ order
  std::vector<std::pair<int, double>> query_;  // the query's active positive features
  std::vector<int> touched_;      // documents scored by the current query
  std::vector<unsigned char> scored_;  // by document: in touched_
  std::vector<long double> scores_;    // by document: extended-precision score
  std::vector<std::pair<int, double>> voters_;

  // The double first pass. rowStart_/rowFeature_/rowWeight_: every
  // document's postings by feature (rebuilt when fastStale_); inverseNorm_:
  // 1 / Norm by document; approx_: the double scores of the current query;
  // ranked_: its documents by approximate similarity.
  bool fastStale_ = true;
  mutable bool inverseStale_ = true;  // norms added or taken again
  bool irregular_ = false;  // a document listed a feature out of order or twice
  double minWeight_ = 0, maxWeight_ = 0;  // of the postings
  std::vector<size_t> rowStart_;
  std::vector<int> rowFeature_;
  std::vector<double> rowWeight_;
  std::vector<double> inverseNorm_;
  std::vector<double> approx_;
  std::vector<std::pair<double, int>> ranked_;
  // A block of queries: each one's features and norm; their features
  // gathered by feature.
  struct BlockEntry {
    int Feature = 0;
    int Query = 0;
    double Value = 0;
  };
  std::vector<std::vector<std::pair<int, double>>> blockQueries_;
  std::vector<long double> blockNorms_;
  std::vector<BlockEntry> blockEntries_;
  static constexpr size_t kBlock = 16;  // queries scored together
  // Fills approx_ for the queries of blockQueries_.
  void ScoreBlock();
  std::vector<double> heap_;  // the K best approximate similarities so far
  // When the query lists its features in ascending order, each once:
  // queryValue_ holds its values by feature for ExactScore.
  bool queryAscending_ = false;
  std::vector<double> queryValue_;
  // Fills (set) or clears queryValue_ for the current query.
  void SetQueryLookup(bool set);
};

}  // namespace lexi
