#include "classify/NaiveBayes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tests/support/TestFolders.h"

namespace lexi {
namespace naive_bayes_test {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FastLn, ValuesAndErrorBound) {
  struct Case {
    double x, expected, tolerance;
  };
  for (const Case& c : {Case{1, 0, 1e-12}, Case{2, 0.693147181, 1e-9}, Case{0.5, -0.693147181, 1e-9},
                        Case{1.5, 0.40598, 1e-5}, Case{10, 2.29729, 1e-5}})
    EXPECT_NEAR(static_cast<double>(FastLn(c.x)), c.expected, c.tolerance) << c.x;
  double worst = 0;
  for (double x = 1e-6; x < 1e6; x *= 1.0007) worst = std::max(worst, std::abs(double(FastLn(x)) - std::log(x)));
  EXPECT_LT(worst, 0.006);
  EXPECT_GT(worst, 0.005);  // the approximation, not the exact logarithm
}

// Two classes over 4 features, feature 2 switched off.
TMyNaiveBayes SmallModel() {
  TMyNaiveBayes nb(4, ExactLn);
  nb.Train("spam", std::vector<double>{2, 0, 1, 0.5}, 0);
  nb.Train("ham", std::vector<double>{0, 3, 0, 1}, 0);
  nb.Train("spam", std::vector<double>{1, 1, 0, 0}, 0);
  nb.SetFeatureActive(2, false);
  nb.Class(0).Label = "Ham label";
  return nb;
}

TEST(NaiveBayes, GoldenDumpAndHandScores) {
  TMyNaiveBayes nb = SmallModel();
  std::vector<std::string> lines{"old"};
  nb.Dump(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"[Naive bayes]", "ham\t1\tHam label", "\t0\t3\t1", "spam\t2\t",
                                             "\t3\t1\t0.5"}));
  // By hand: n = 3 active features, alpha = 1/3; spam's active total 4.5.
  EXPECT_EQ(nb.Classify(std::vector<double>{1, 0, 9, 0}), "spam");
  const double a = 1.0 / 3;
  EXPECT_NEAR(nb.Class(1).Score, std::log(2.0 / 3) + std::log((3 + a) / 5.5), 1e-12);
  EXPECT_NEAR(nb.Class(0).Score, std::log(1.0 / 3) + std::log((0 + a) / 5.0), 1e-12);
  EXPECT_DOUBLE_EQ(nb.Class(1).Total, 4.5);  // over the active features, also before any Classify
}

TEST(NaiveBayes, EdgeCases) {
  TMyNaiveBayes empty(3, ExactLn);
  EXPECT_EQ(empty.Classify(std::vector<double>{1, 1, 1}), "");
  EXPECT_EQ(empty.ClassifyExcluding("a", std::vector<double>{1, 1, 1}, 0), "");

  // Equal scores: the first name wins.
  TMyNaiveBayes tie(2, ExactLn);
  tie.Train("b", std::vector<double>{1, 1}, 0);
  tie.Train("a", std::vector<double>{1, 1}, 0);
  EXPECT_EQ(tie.Classify(std::vector<double>{1, 1}), "a");
  EXPECT_EQ(tie.Class(0).Score, tie.Class(1).Score);

  // Values <= 0 and inactive features add nothing.
  TMyNaiveBayes nb = SmallModel();
  nb.Classify(std::vector<double>{1, 0, 0, 0});
  const double spam = nb.Class(1).Score, ham = nb.Class(0).Score;
  nb.Classify(std::vector<double>{1, -4, 7, 0});
  EXPECT_EQ(nb.Class(1).Score, spam);
  EXPECT_EQ(nb.Class(0).Score, ham);

  // An out-of-range index changes no feature but dirties every class.
  nb.SetFeatureActive(99, false);
  EXPECT_TRUE(nb.Class(0).Dirty && nb.Class(1).Dirty);
  EXPECT_FALSE(nb.IsFeatureActive(2));
  EXPECT_TRUE(nb.IsFeatureActive(3));

  // No active feature: the prior terms alone.
  for (int i = 0; i < 4; ++i) nb.SetFeatureActive(i, false);
  EXPECT_EQ(nb.Classify(std::vector<double>{5, 5, 5, 5}), "spam");
  EXPECT_NEAR(nb.Class(0).Score, std::log(1.0 / 3), 1e-12);

  // A long document scores below -100000 for every class and still gets a
  // prediction.
  TMyNaiveBayes longDoc(2, FastLn);
  longDoc.Train("x", std::vector<double>{1, 0}, 0);
  longDoc.Train("y", std::vector<double>{0, 1}, 0);
  EXPECT_EQ(longDoc.Classify(std::vector<double>{1e6, 2e6}), "y");
  EXPECT_LT(longDoc.Class(0).Score, -100000.0);
}

// Names that differ only in letter case are two classes.
TEST(NaiveBayes, LetterCaseMakesTwoClasses) {
  TMyNaiveBayes nb(2, ExactLn);
  nb.Train("Spam", std::vector<double>{1, 0}, 0);
  nb.Train("spam", std::vector<double>{0, 1}, 0);
  ASSERT_EQ(nb.ClassCount(), 2);
  EXPECT_EQ(nb.Classify(std::vector<double>{3, 0}), "Spam");
  EXPECT_EQ(nb.Classify(std::vector<double>{0, 3}), "spam");
}

// The leave-one-out of a class's only document: that class has no
// document left and scores minus infinity.
TEST(NaiveBayes, LeaveOneOutOfAClassOnlyDocument) {
  TMyNaiveBayes nb(2, ExactLn);
  nb.Train("lone", std::vector<double>{4, 0}, 0);
  nb.Train("many", std::vector<double>{0, 1}, 0);
  nb.Train("many", std::vector<double>{1, 1}, 0);
  EXPECT_EQ(nb.Classify(std::vector<double>{4, 0}), "lone");
  EXPECT_EQ(nb.ClassifyExcluding("lone", std::vector<double>{4, 0}, 0), "many");
  EXPECT_EQ(nb.Class(0).Score, -kInf);  // "lone" sorts first
}

// Every score against MultinomialNB (exact logarithm), for the full fit,
// a fit without the document's fold and a fit without the document.
TEST(NaiveBayes, ScoresEqualMultinomialNB) {
  const auto data = test::ReadFixtureCsv("classify/nb_data.csv");
  const auto active = test::ReadFixtureCsv("classify/nb_active.csv")[0];
  const int features = static_cast<int>(active.size());
  std::vector<std::vector<double>> docs;
  TMyNaiveBayes nb(features, ExactLn);
  nb.NbFolds = 5;
  for (const auto& row : data) {
    std::vector<double> v;
    for (int i = 0; i < features; ++i) v.push_back(std::stod(row[static_cast<size_t>(2 + i)]));
    nb.Train(row[0], v, std::stoi(row[1]));
    docs.push_back(std::move(v));
  }
  for (int i = 0; i < features; ++i) nb.SetFeatureActive(i, active[static_cast<size_t>(i)] == "1");
  ASSERT_EQ(nb.ClassCount(), 4);
  // In file order, and fold by fold (cross-validation's order, which
  // computes a fold's values once).
  std::vector<size_t> byFold(docs.size());
  for (size_t d = 0; d < docs.size(); ++d) byFold[d] = d;
  std::stable_sort(byFold.begin(), byFold.end(), [&](size_t a, size_t b) { return data[a][1] < data[b][1]; });
  const auto check = [&](const char* file, auto classify, bool foldOrder = false) {
    const auto rows = test::ReadFixtureCsv(std::string("classify/") + file);
    ASSERT_EQ(rows.size(), docs.size());
    std::vector<std::vector<std::string>> expected;
    for (size_t j = 0; j < rows.size(); ++j) expected.push_back(rows[foldOrder ? byFold[j] : j]);
    for (const auto& row : expected) {
      const size_t d = std::stoul(row[0]);
      classify(d);
      for (int k = 0; k < 4; ++k) {
        const std::string& want = row[static_cast<size_t>(1 + k)];
        const double got = nb.Class(k).Score;
        if (want == "-inf")
          EXPECT_EQ(got, -kInf) << file << " doc " << d << " class " << k;
        else
          EXPECT_NEAR(got, std::stod(want), 1e-9 * std::max(1.0, std::abs(got))) << file << " doc " << d << " class " << k;
      }
    }
  };
  check("nb_full.csv", [&](size_t d) { nb.Classify(docs[d]); });
  const auto withFold = [&](size_t d) { nb.ClassifyExcluding(data[d][0], docs[d], std::stoi(data[d][1])); };
  check("nb_fold.csv", withFold);
  check("nb_fold.csv", withFold, true);
  check("nb_loo.csv", [&](size_t d) { nb.ClassifyExcluding(data[d][0], docs[d], 0); });
}

// Switching the whole selection at once equals switching feature by
// feature, also after the fold tables of an earlier selection were built.
TEST(NaiveBayes, BulkSelectionEqualsOneByOne) {
  const auto data = test::ReadFixtureCsv("classify/nb_data.csv");
  const auto active = test::ReadFixtureCsv("classify/nb_active.csv")[0];
  const int features = static_cast<int>(active.size());
  std::vector<std::vector<double>> docs;
  for (const auto& row : data) {
    std::vector<double> v;
    for (int i = 0; i < features; ++i) v.push_back(std::stod(row[static_cast<size_t>(2 + i)]));
    docs.push_back(std::move(v));
  }
  const auto trained = [&] {
    TMyNaiveBayes nb(features, ExactLn);
    nb.NbFolds = 5;
    for (size_t d = 0; d < docs.size(); ++d) nb.Train(data[d][0], docs[d], std::stoi(data[d][1]));
    return nb;
  };
  TMyNaiveBayes bulk = trained();  // one model through every selection
  std::vector<bool> wanted(static_cast<size_t>(features));
  for (int i = 0; i < features; ++i) wanted[static_cast<size_t>(i)] = active[static_cast<size_t>(i)] == "1";
  std::vector<bool> inverse(wanted.size());
  for (size_t i = 0; i < wanted.size(); ++i) inverse[i] = !wanted[i];
  inverse.resize(wanted.size() - 1);  // the last feature off: past the given flags
  for (const std::vector<bool>& selection : {wanted, inverse, std::vector<bool>{}, wanted}) {
    bulk.SetFeaturesActive(selection);
    TMyNaiveBayes single = trained();  // a fresh model, switched feature by feature
    for (int i = 0; i < features; ++i)
      single.SetFeatureActive(i, static_cast<size_t>(i) < selection.size() && selection[static_cast<size_t>(i)]);
    for (int i = 0; i < features; ++i) ASSERT_EQ(bulk.IsFeatureActive(i), single.IsFeatureActive(i)) << i;
    for (int fold = 1; fold <= 5; ++fold)  // fold by fold: the table path
      for (size_t d = 0; d < docs.size(); ++d) {
        if (std::stoi(data[d][1]) != fold) continue;
        EXPECT_EQ(bulk.ClassifyExcluding(data[d][0], docs[d], fold), single.ClassifyExcluding(data[d][0], docs[d], fold));
        for (int k = 0; k < bulk.ClassCount(); ++k) EXPECT_EQ(bulk.Class(k).Score, single.Class(k).Score) << d << " " << k;
      }
    for (size_t d = 0; d < docs.size(); ++d) {
      EXPECT_EQ(bulk.Classify(docs[d]), single.Classify(docs[d]));
      for (int k = 0; k < bulk.ClassCount(); ++k) EXPECT_EQ(bulk.Class(k).Score, single.Class(k).Score) << d << " " << k;
    }
  }
}

// FastLn changes a prediction only where the exact top-two margin is
// within twice its error bound per unit of the document's weight.
TEST(NaiveBayes, FastLnKeepsClearPredictions) {
  const auto data = test::ReadFixtureCsv("classify/nb_data.csv");
  const int features = static_cast<int>(data[0].size()) - 2;
  TMyNaiveBayes exact(features, ExactLn), fast(features, FastLn);
  std::vector<std::vector<double>> docs;
  for (const auto& row : data) {
    std::vector<double> v;
    for (int i = 0; i < features; ++i) v.push_back(std::stod(row[static_cast<size_t>(2 + i)]) * 3);
    exact.Train(row[0], v, std::stoi(row[1]));
    fast.Train(row[0], v, std::stoi(row[1]));
    docs.push_back(std::move(v));
  }
  int compared = 0;
  for (const auto& v : docs) {
    const std::string want = exact.Classify(v);
    std::vector<double> scores;
    for (int k = 0; k < exact.ClassCount(); ++k) scores.push_back(exact.Class(k).Score);
    std::sort(scores.rbegin(), scores.rend());
    double weight = 1;
    for (double x : v) weight += x;
    if (scores[0] - scores[1] <= 0.0114 * weight) continue;
    ++compared;
    EXPECT_EQ(fast.Classify(v), want);
  }
  EXPECT_GT(compared, 10);
}

}  // namespace naive_bayes_test
}  // namespace lexi
