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
    long double Score = 0;  // dot product with the document being classified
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
  // Votes of the class at that position of the class list in the last
  // classification; 0 for a position out of range.
  int ClassVotes(int classIndex) const;
  // The norms are those of the active features (see above).
  void Dump(std::vector<std::string>& lines) const;

  int DocumentCount() const { return static_cast<int>(docs_.size()); }
  // The stored vector of the document at that index, by feature.
  SparseFeatures DocumentFeatures(int index) const;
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

  std::vector<bool> active_;
  // The norms are a cache of the active features' norms: the selection
  // changed after documents were added.
  mutable bool normsStale_ = false;
  std::vector<std::vector<Posting>> postings_;
  mutable std::vector<LearnedValues> docs_;  // Norm refreshed by RefreshNorms
  std::vector<int> docClass_;  // position of each document's class in classes_
  ClassNames classes_;
  std::vector<Vote> votes_;  // in classes_ order
  std::vector<int> touched_;      // documents scored by the current query
  std::vector<unsigned char> scored_;  // by document: in touched_
  std::vector<std::pair<int, double>> voters_;
};

}  // namespace lexi
