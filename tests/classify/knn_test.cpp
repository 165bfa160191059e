#include "classify/Knn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

#include "engine/NumberFormat.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace knn_test {

using V = std::vector<double>;

TEST(Knn, GoldenDumpWithAnInactiveFeature) {
  TKNN knn(4);
  EXPECT_EQ(knn.K, 3);
  knn.SetFeatureActive(1, false);
  knn.AddDocument(10, 1, V{3, 5, 0, 4}, "spam");
  knn.AddDocument(11, 2, V{0, 1, 2, 0}, "ham");
  knn.AddDocument(10, 3, V{1, 0, 0, 0.5}, "spam");  // a duplicate number is kept
  std::vector<std::string> lines{"old"};
  knn.Dump(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"[KNN INDEX]", "10\tspam\t5", "11\tham\t2", "10\tspam\t" +
                                             FormatGeneral(std::sqrt(1.25)), "[INVERTED INDEX]", "0", "\t0\t3",
                                             "\t2\t1", "1", "\t1\t2", "2", "\t0\t4", "\t2\t0.5"}));
}

TEST(Knn, VotingAndEdgeCases) {
  TKNN knn(3);
  knn.AddDocument(1, 1, V{1, 0, 0}, "b");
  knn.AddDocument(2, 2, V{1, 0.1, 0}, "a");
  knn.AddDocument(3, 3, V{0, 1, 0}, "b");
  knn.AddDocument(4, 4, V{0, 0, 0}, "c");
  // Nothing shared: empty.
  EXPECT_EQ(knn.Classify(V{0, 0, 5}), "");
  EXPECT_EQ(knn.Classify(V{0, 0, 0}), "");
  // K above the candidates: all of them vote.
  knn.K = 10;
  EXPECT_EQ(knn.Classify(V{1, 1, 0}), "b");
  EXPECT_EQ(knn.ClassVotes(0), 1);  // a
  EXPECT_EQ(knn.ClassVotes(1), 2);  // b
  EXPECT_EQ(knn.ClassVotes(2), 0);  // c
  EXPECT_EQ(knn.ClassVotes(3), 0);
  EXPECT_EQ(knn.ClassVotes(-1), 0);
  // One vote each: the larger similarity sum wins.
  knn.K = 2;
  EXPECT_EQ(knn.Classify(V{1, 0.05, 0}), "a");
  EXPECT_EQ(knn.Voters().size(), 2u);
  // Group exclusion: leaving out document 1 leaves out its group too.
  TKNN groups(2);
  groups.K = 1;
  groups.AddDocument(1, 7, V{1, 0}, "x");
  groups.AddDocument(2, 7, V{1, 0.01}, "x");
  groups.AddDocument(3, 8, V{1, 1}, "y");
  EXPECT_EQ(groups.ClassifyLeaveOneOut(V{1, 0}, 0), "y");
  EXPECT_EQ(groups.ClassifyLeaveOneOut(V{1, 0}, 2), "x");
  // doc = -1 (or any index that is no document) equals Classify.
  for (int doc : {-1, 3, 99}) EXPECT_EQ(groups.ClassifyLeaveOneOut(V{1, 0}, doc), groups.Classify(V{1, 0}));
}

// Equal votes and equal sums: the class first in list order; equal
// similarities straddling the K-th place: the earlier document.
TEST(Knn, TiesFollowListOrderAndDocumentOrder) {
  TKNN knn(1);
  knn.K = 2;
  knn.AddDocument(1, 1, V{1}, "zulu");
  knn.AddDocument(2, 2, V{2}, "alpha");
  knn.AddDocument(3, 3, V{3}, "mike");
  EXPECT_EQ(knn.Classify(V{1}), "alpha");
  ASSERT_EQ(knn.Voters().size(), 2u);
  EXPECT_EQ(knn.Voters()[0].first, 0);
  EXPECT_EQ(knn.Voters()[1].first, 1);
  // Two classes differing in letter case stay two classes.
  TKNN cases(1);
  cases.K = 1;
  cases.AddDocument(1, 1, V{1}, "Spam");
  cases.AddDocument(2, 2, V{1}, "spam");
  EXPECT_EQ(cases.ClassCount(), 2);
}

struct Data {
  std::vector<std::string> classes;
  std::vector<int> groups;
  std::vector<V> docs;
};

Data ReadData() {
  Data d;
  for (const auto& row : test::ReadFixtureCsv("classify/knn_data.csv")) {
    d.classes.push_back(row[0]);
    d.groups.push_back(std::stoi(row[1]));
    V v;
    for (size_t i = 2; i < row.size(); ++i) v.push_back(std::stod(row[i]));
    d.docs.push_back(std::move(v));
  }
  return d;
}

TKNN IndexOf(const Data& d) {
  TKNN knn(static_cast<int>(d.docs[0].size()));
  for (size_t i = 0; i < d.docs.size(); ++i)
    knn.AddDocument(static_cast<int>(i) + 1, d.groups[i], d.docs[i], d.classes[i]);
  return knn;
}

// With every feature active the voters are sklearn's cosine neighbours,
// with the document's group left out.
TEST(Knn, VotersEqualCosineNeighbours) {
  const Data d = ReadData();
  TKNN knn = IndexOf(d);
  for (const auto& row : test::ReadFixtureCsv("classify/knn_voters.csv")) {
    const int doc = std::stoi(row[0]);
    knn.K = std::stoi(row[1]);
    knn.ClassifyLeaveOneOut(d.docs[static_cast<size_t>(doc)], doc);
    std::istringstream want(row[2]);
    std::string voter;
    size_t n = 0;
    while (want >> voter) {
      const size_t colon = voter.find(':');
      ASSERT_LT(n, knn.Voters().size()) << "doc " << doc;
      EXPECT_EQ(knn.Voters()[n].first, std::stoi(voter.substr(0, colon))) << "doc " << doc << " voter " << n;
      EXPECT_NEAR(knn.Voters()[n].second, std::stod(voter.substr(colon + 1)), 1e-9) << "doc " << doc;
      ++n;
    }
    EXPECT_EQ(knn.Voters().size(), n) << "doc " << doc;
  }
}

// With features switched off after the documents were added, a similarity
// is the cosine over the active features: the documents' norms are taken
// again over them.
TEST(Knn, SubsetSimilaritiesAreCosinesOverTheActiveFeatures) {
  const Data d = ReadData();
  TKNN knn = IndexOf(d);
  const auto active = test::ReadFixtureCsv("classify/knn_active.csv")[0];
  for (size_t i = 0; i < active.size(); ++i) knn.SetFeatureActive(static_cast<int>(i), active[i] == "1");
  knn.K = static_cast<int>(d.docs.size());
  for (const auto& row : test::ReadFixtureCsv("classify/knn_subset_similarity.csv")) {
    const int query = std::stoi(row[0]);
    knn.Classify(d.docs[static_cast<size_t>(query)]);
    size_t positive = 0;
    for (size_t i = 1; i < row.size(); ++i) positive += std::stod(row[i]) > 0;
    ASSERT_EQ(knn.Voters().size(), positive) << "query " << query;
    for (const auto& [doc, similarity] : knn.Voters())
      EXPECT_NEAR(similarity, std::stod(row[static_cast<size_t>(doc) + 1]), 1e-12) << "query " << query;
  }
}

// Features a..e; X = {a, c, d, e}, Y = {a, b}; only a and b active; the
// query {a} is X's cosine 1 over the active features, Y's 0.707. Switching
// c..e on again brings the norms over all five back, and so does the dump.
TEST(Knn, SelectionChangeTakesTheNormsAgain) {
  TKNN knn(5);
  knn.K = 1;
  knn.AddDocument(1, 1, V{1, 0, 1, 1, 1}, "x");
  knn.AddDocument(2, 2, V{1, 1, 0, 0, 0}, "y");
  for (int f = 2; f < 5; ++f) knn.SetFeatureActive(f, false);
  EXPECT_EQ(knn.Classify(V{1, 0, 0, 0, 0}), "x");
  ASSERT_EQ(knn.Voters().size(), 1u);
  EXPECT_DOUBLE_EQ(knn.Voters()[0].second, 1.0);
  std::vector<std::string> lines;
  knn.Dump(lines);
  EXPECT_EQ(lines[1], "1\tx\t1");
  EXPECT_EQ(lines[2], "2\ty\t" + FormatGeneral(std::sqrt(2.0)));
  for (int f = 2; f < 5; ++f) knn.SetFeatureActive(f, true);
  EXPECT_EQ(knn.Classify(V{1, 0, 0, 0, 0}), "y");
  EXPECT_NEAR(knn.Voters()[0].second, 1 / std::sqrt(2.0), 1e-15);
  knn.Dump(lines);
  EXPECT_EQ(lines[1], "1\tx\t2");
}

// The voters of a leave-one-out query as the classifier defines them: every
// document's score summed in extended precision in the query's feature
// order, its similarity, the K most similar with equal ones in document
// order. Documents are given in ascending feature order.
std::vector<std::pair<int, double>> ReferenceVoters(const std::vector<SparseFeatures>& docs,
                                                    const std::vector<int>& groups, const SparseFeatures& query,
                                                    int leftOut, int k) {
  auto norm = [](const SparseFeatures& d) {
    long double squares = 0;
    for (const auto& [f, v] : d) squares += static_cast<long double>(v) * v;
    return std::sqrt(squares);
  };
  std::vector<std::pair<int, double>> voters;
  for (size_t d = 0; d < docs.size(); ++d) {
    if (groups[d] == groups[static_cast<size_t>(leftOut)]) continue;
    long double score = 0;
    for (const auto& [f, v] : query)
      for (const auto& [g, w] : docs[d])
        if (g == f) score += static_cast<long double>(v) * w;
    if (score > 0) voters.emplace_back(static_cast<int>(d), static_cast<double>(score / (norm(docs[d]) * norm(query))));
  }
  std::sort(voters.begin(), voters.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  voters.resize(std::min(voters.size(), static_cast<size_t>(k)));
  return voters;
}

// Many exact and near ties (a few weights none of which a double holds
// exactly, so documents with the same weights on other features tie up to
// rounding; repeated documents; features most documents share): the
// double first pass must still give
// exactly the extended-precision voters, one query at a time and in
// blocks, whatever K.
TEST(Knn, FastScoringGivesTheExactVotersOneByOneAndInBlocks) {
  std::mt19937 random(86);
  const int features = 40;
  const double kWeights[] = {0.1, 0.2, 0.3, 0.7};
  std::vector<SparseFeatures> docs;
  std::vector<int> groups;
  std::vector<std::string> classes;
  for (int d = 0; d < 150; ++d) {
    SparseFeatures doc;
    if (d % 10 == 9) {
      doc = docs[static_cast<size_t>(d - 3)];  // the same text as another case
    } else {
      for (int f = 0; f < features; ++f)
        if (random() % (f < 5 ? 2 : 6) == 0) doc.emplace_back(f, kWeights[random() % 4]);
    }
    docs.push_back(doc);
    groups.push_back(d % 50 == 0 ? d + 1 : d);  // documents 0 and 1 share a group
    classes.push_back(std::string(1, static_cast<char>('a' + random() % 3)));
  }
  for (const int k : {0, 1, 7, 30, 200}) {
    TKNN knn(features);
    knn.K = k;
    for (size_t d = 0; d < docs.size(); ++d) knn.AddDocument(static_cast<int>(d) + 1, groups[d], docs[d], classes[d]);
    std::vector<std::vector<std::pair<int, double>>> want;
    std::vector<std::string> predicted;
    for (size_t d = 0; d < docs.size(); ++d) {
      want.push_back(ReferenceVoters(docs, groups, docs[d], static_cast<int>(d), k));
      predicted.push_back(knn.ClassifyLeaveOneOut(docs[d], static_cast<int>(d)));
      ASSERT_EQ(knn.Voters(), want.back()) << "K " << k << " document " << d;
    }
    std::vector<int> indices(docs.size());
    for (size_t d = 0; d < docs.size(); ++d) indices[d] = static_cast<int>(d);
    size_t seen = 0;
    knn.ClassifyLeaveOneOutBlock(docs, indices, [&](size_t j, const std::string& name) {
      ASSERT_EQ(j, seen++);
      EXPECT_EQ(name, predicted[j]) << "K " << k << " document " << j;
      EXPECT_EQ(knn.Voters(), want[j]) << "K " << k << " document " << j;
    });
    EXPECT_EQ(seen, docs.size());
  }
}

// Every order of five weights over five features, against a query that
// weighs them alike: the same cosine in exact arithmetic, one that doubles
// and extended precision round apart. The voters are those of extended
// precision, with equal similarities in document order.
TEST(Knn, RoundingTiesFollowExtendedPrecision) {
  std::vector<double> weights{0.1, 0.2, 0.4, 0.7, 0.9};
  std::vector<SparseFeatures> docs;
  std::vector<int> groups;
  do {
    SparseFeatures doc;
    for (int f = 0; f < 5; ++f) doc.emplace_back(f, weights[static_cast<size_t>(f)]);
    docs.push_back(doc);
    groups.push_back(static_cast<int>(groups.size()));
  } while (std::next_permutation(weights.begin(), weights.end()));
  const SparseFeatures query{{0, 0.3}, {1, 0.3}, {2, 0.3}, {3, 0.3}, {4, 0.3}, {5, 1.0}};
  docs.push_back(query);  // the query itself, left out
  groups.push_back(-1);
  for (const int k : {1, 10, 50, 71, 119}) {
    TKNN knn(6);
    knn.K = k;
    for (size_t d = 0; d < docs.size(); ++d) knn.AddDocument(static_cast<int>(d) + 1, groups[d], docs[d], "c");
    const int self = static_cast<int>(docs.size()) - 1;
    knn.ClassifyLeaveOneOut(query, self);
    EXPECT_EQ(knn.Voters(), ReferenceVoters(docs, groups, query, self, k)) << "K " << k;
  }
}

// Weights too small for a double product, a document listing a feature
// twice and a query out of feature order take the extended-precision
// path: the results still follow the definition.
TEST(Knn, InputsOutsideTheFastPathAreScoredExactly) {
  TKNN tiny(2);
  tiny.K = 2;
  tiny.AddDocument(1, 1, V{1e-200, 1e-200}, "a");
  tiny.AddDocument(2, 2, V{1e-200, 0}, "b");
  tiny.AddDocument(3, 3, V{0, 1e-200}, "b");
  EXPECT_EQ(tiny.Classify(V{1e-200, 1e-200}), "a");
  ASSERT_EQ(tiny.Voters().size(), 2u);
  EXPECT_EQ(tiny.Voters()[0].first, 0);
  EXPECT_NEAR(tiny.Voters()[0].second, 1.0, 1e-15);

  TKNN twice(3);
  twice.K = 3;
  twice.AddDocument(1, 1, SparseFeatures{{2, 1.0}, {0, 1.0}, {2, 1.0}}, "a");
  twice.AddDocument(2, 2, SparseFeatures{{0, 1.0}, {1, 1.0}}, "b");
  twice.Classify(SparseFeatures{{2, 1.0}, {0, 1.0}});
  ASSERT_EQ(twice.Voters().size(), 2u);
  // Document 0: postings 1 (feature 0) and 1 + 1 (feature 2), norm sqrt(3).
  EXPECT_EQ(twice.Voters()[0].first, 0);
  EXPECT_NEAR(twice.Voters()[0].second, 3 / std::sqrt(3.0) / std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(twice.Voters()[1].second, 0.5, 1e-15);
}

}  // namespace knn_test
}  // namespace lexi
