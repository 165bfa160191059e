#include "classify/Knn.h"

#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace knn_test
}  // namespace lexi
