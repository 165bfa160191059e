// Keyword clustering by co-occurrence: the coefficients against scipy,
// sklearn and numpy (tools/make_cooccurrence_reference.py), the pairing of
// the units on small record stores, the work files byte for byte, the
// refused runs, Stop, and exact counts beyond float precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Sampling.h"
#include "engine/FrequencyReport.h"
#include "maps/DendrogramLayout.h"
#include "maps/DendrogramOutput.h"
#include "maps/KeywordClusters.h"
#include "maps/TextDendrogram.h"
#include "platform/TextFile.h"
#include "engine/NumberFormat.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/SearchFixture.h"
#include "tests/support/TestFolders.h"
#include "tests/maps/ClusterRunFixture.h"
#include "tests/maps/DendrogramFixtures.h"

namespace lexi {
namespace keyword_clusters_test {

using cluster_fixture::FillThreeItems;
using cluster_fixture::Fixture;
using cluster_fixture::Rec;
using cluster_fixture::SteppingUi;

// The count of two items of a completed run, by name.
int64_t CountOf(const KeywordClusterResult& r, const std::string& x, const std::string& y) {
  auto at = [&](const std::string& name) {
    for (size_t i = 0; i < r.ItemNames.size(); ++i)
      if (r.ItemNames[i] == name) return static_cast<int>(i) + 1;
    ADD_FAILURE() << name << " is not an item";
    return 1;
  };
  return r.Counts.Get(at(x), at(y));
}

TEST(KeywordClusters, ThreeItemsWriteTheWorkFilesByteForByte) {
  Fixture fx(OccurrenceUnit::SameCase);
  FillThreeItems(fx);
  const KeywordClusterResult r = fx.Run();
  ASSERT_EQ(r.outcome, KeywordClusterResult::Outcome::Completed);
  // A and B: a = 3, b = 2, c = 1, Jaccard 0.5. A and C: 1/5. B and C: 0.
  EXPECT_EQ(fx.Cross(),
            "3\r\nA\r\nB\r\nC\r\n"
            "5\t1\r\n3\t0.5\r\n1\t0.2\r\n"
            "3\t0.5\r\n4\t1\r\n0\t0\r\n"
            "1\t0.2\r\n0\t0\r\n1\t1\r\n");
  // 1 - the single-precision cell: 0.2f is 0.200000002980232...
  EXPECT_EQ(fx.Map(), "3\r\nA\r\nB\r\nC\r\n0.5\r\n0.799999997019768\r\n1\r\n");
  EXPECT_EQ(r.ItemNames, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(r.ItemValues, (std::vector<double>{5, 4, 1}));
  EXPECT_FLOAT_EQ(r.SimilarityMatrix.Get(1, 2), 0.5f);
  EXPECT_FLOAT_EQ(r.SimilarityMatrix.Get(3, 1), 0.2f);
  EXPECT_FLOAT_EQ(r.SimilarityMatrix.Get(2, 2), 4.0f);
  EXPECT_EQ(r.WordList, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(fx.state.ClusteringDone);
  EXPECT_TRUE(r.MapOutdated);
  EXPECT_FALSE(fx.teststat.DropLeadingZero);
  // The window's texts in order, the meter and Stop left hidden.
  EXPECT_EQ(fx.ui.statusTexts,
            (std::vector<std::string>{"Computing similarity matrix", "Storing matrix", "Save map list", ""}));
  ASSERT_FALSE(fx.ui.progress.empty());
  EXPECT_EQ(fx.ui.progress.front(), 1);
  EXPECT_EQ(fx.ui.progress.back(), 0);
  EXPECT_FALSE(fx.ui.stopButtonVisible);
  // The keyword list is read, never reordered.
  EXPECT_EQ(fx.state.KeywordFreqList.Strings(0), "A");
  EXPECT_TRUE(fx.state.KeywordFreqList.Sorted());
}

// The agglomeration of the three items: A and B at 0.5, then A and C at
// (0.2 + 0) / 2; one cluster by default for three items.
TEST(KeywordClusters, ThreeItemsWriteTheClusteringFiles) {
  Fixture fx(OccurrenceUnit::SameCase);
  FillThreeItems(fx);
  fx.state.ClusterStepLines = {"stale"};
  const KeywordClusterResult r = fx.Run();
  ASSERT_EQ(r.outcome, KeywordClusterResult::Outcome::Completed);
  EXPECT_EQ(test::ReadBytes(fx.File(kClusterFileName)), "3\r\nA\r\nB\r\nC\r\n1 2\r\n1 3\r\n");
  EXPECT_EQ(test::ReadBytes(fx.File(kStepFileName)), "A\tB\t0.500\r\nA\tC\t0.100\r\n");
  EXPECT_EQ(fx.state.ClusterStepLines, (std::vector<std::string>{"A\tB\t0.500", "A\tC\t0.100"}));
  EXPECT_EQ(fx.state.ClusterCount, 1);
  EXPECT_EQ(r.Steps.Merges, (std::vector<ClusterMerge>{{1, 2}, {1, 3}}));
  EXPECT_EQ(r.LeafOrder, (std::vector<int>{1, 2, 3}));
  // The matrix kept for the window is the run's own, not the merged one.
  EXPECT_FLOAT_EQ(r.SimilarityMatrix.Get(1, 3), 0.2f);
  for (std::string_view name : {kStepDendrogramFileName, kValueDendrogramFileName}) {
    const std::vector<std::string> lines = ReadTextLines(fx.File(name));
    ASSERT_EQ(lines.size(), 4u) << name;
    EXPECT_EQ(lines[0].substr(0, 3), "A -") << name;
  }
  // A chosen number of clusters stays.
  fx.state.ClusterCount = 2;
  ASSERT_EQ(fx.Run().outcome, KeywordClusterResult::Outcome::Completed);
  EXPECT_EQ(fx.state.ClusterCount, 2);
}

// A work file that cannot be put in place fails the run with its name; the
// files and the state of the previous run stay.
// The files a run writes are the lines the dendrogram is drawn from: the
// layout reads them without complaint and draws the leaves in leaf order.
TEST(KeywordClusters, TheRunsClusterFilesFeedTheDendrogramLayout) {
  Fixture fx(OccurrenceUnit::SameCase);
  FillThreeItems(fx);
  ASSERT_EQ(fx.Run().outcome, KeywordClusterResult::Outcome::Completed);
  const std::vector<std::string> clusterFile = ReadTextLines(fx.File(kClusterFileName));
  const std::vector<std::string> steps = ReadTextLines(fx.File(kStepFileName));
  std::vector<ClusterListEntry> clusters;
  for (size_t i = 1; i < clusterFile.size() && clusters.size() < 3; ++i) clusters.push_back({clusterFile[i], 1});
  for (bool bySimilarity : {false, true}) {
    DendrogramOptions o;
    o.clusterCount = 1;
    o.bySimilarity = bySimilarity;
    o.controlWidth = 400;
    o.controlHeight = 300;
    std::string error;
    const auto layout = LayoutDendrogram(clusterFile, steps, clusters, o, dendrogram_fixtures::FakeMeasurer(), error);
    ASSERT_TRUE(layout) << error;
    ASSERT_EQ(layout->labels.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(layout->labels[i].text, clusterFile[i + 1]);
    EXPECT_EQ(layout->links.size(), 2u);
  }
}

TEST(KeywordClusters, AWorkFileThatCannotBeWrittenLeavesThePreviousRun) {
  Fixture fx(OccurrenceUnit::SameCase);
  FillThreeItems(fx);
  ASSERT_EQ(fx.Run().outcome, KeywordClusterResult::Outcome::Completed);
  const std::string clusters = test::ReadBytes(fx.File(kClusterFileName));
  const std::string steps = test::ReadBytes(fx.File(kStepFileName));
  std::filesystem::remove(fx.File(kCrossFileName));
  std::filesystem::create_directory(fx.File(kCrossFileName));
  fx.state.ClusterCount = 0;
  const KeywordClusterResult r = fx.Run(1);  // Sorensen: other values
  EXPECT_EQ(r.outcome, KeywordClusterResult::Outcome::Failed);
  EXPECT_TRUE(fx.ui.Saw("CROSS.DAT")) << ::testing::PrintToString(fx.ui.shown);
  EXPECT_EQ(test::ReadBytes(fx.File(kClusterFileName)), clusters);
  EXPECT_EQ(test::ReadBytes(fx.File(kStepFileName)), steps);
  EXPECT_EQ(fx.state.ClusterCount, 0);
  EXPECT_EQ(fx.state.ClusterStepLines, (std::vector<std::string>{"A\tB\t0.500", "A\tC\t0.100"}));
  EXPECT_TRUE(r.Steps.Merges.empty());
}

// The output step of Close for the fixture's state: the report's input
// with the dendrogram's writer bound to the fixture, as the session binds it.
struct ReportClose {
  explicit ReportClose(Fixture& fx) : fx(fx), report(fx.folders.root() / "LEXITUNE.OUT") {}
  // Writes the report through a scripted output dialog; true when
  // "Computing similarity matrix" was shown (the keywords were clustered).
  bool Close(int leaves) {
    FrequencyReportInput in;
    in.TextVariables = {"TEXT"};
    in.Totals.ProcessedWords = 10;
    in.Extras.AppendDendrogram = [&](const std::filesystem::path& file) {
      KeywordClusterInput rerun;
      rerun.State = &fx.state;
      rerun.Options = &fx.options;
      rerun.TempFolder = fx.folders.folders.tempFolder;
      rerun.Teststat = &fx.teststat;
      rerun.Ui = &fx.ui;
      AppendDendrogramToOutput(file, rerun, leaves);
    };
    fx.ui.statusTexts.clear();
    // Only the statistics are ticked; the hidden dendrogram box is checked.
    fx.ui.Queue(std::vector<bool>{false, false, false, false, false});
    EXPECT_TRUE(WriteFrequencyReport(report, in, fx.options, {}, fx.ui));
    return std::count(fx.ui.statusTexts.begin(), fx.ui.statusTexts.end(), "Computing similarity matrix") > 0;
  }
  // What follows the statistics part of the report.
  std::string Appended() const {
    const std::string text = test::ReadBytes(report);
    const auto at = text.find("\r\n\r\n Dendrogram\r\n");
    return at == std::string::npos ? "" : text.substr(at);
  }
  Fixture& fx;
  std::filesystem::path report;
};

TEST(DendrogramOutput, CloseAppendsTheChosenTextDendrogram) {
  Fixture fx(OccurrenceUnit::SameCase);
  FillThreeItems(fx);
  ASSERT_EQ(fx.Run().outcome, KeywordClusterResult::Outcome::Completed);
  ReportClose close(fx);
  for (const auto& [leaves, file] : {std::pair{0, kStepDendrogramFileName}, std::pair{1, kValueDendrogramFileName}}) {
    EXPECT_FALSE(close.Close(leaves)) << "clustered again for " << file;
    EXPECT_EQ(close.Appended(), "\r\n\r\n Dendrogram\r\n" + test::ReadBytes(fx.File(file))) << file;
  }
}

// A case run leaves no text dendrogram of the keywords: the output step
// clusters them once, and the next Close finds the files.
TEST(DendrogramOutput, MissingTextDendrogramClustersTheKeywordsOnce) {
  Fixture fx(OccurrenceUnit::SameCase);
  FillThreeItems(fx);
  ReportClose close(fx);
  EXPECT_TRUE(close.Close(0));
  EXPECT_TRUE(fx.state.ClusteringDone);
  const std::string tree = test::ReadBytes(fx.File(kStepDendrogramFileName));
  EXPECT_EQ(close.Appended(), "\r\n\r\n Dendrogram\r\n" + tree);
  EXPECT_NE(tree.find("A -"), std::string::npos);
  EXPECT_FALSE(close.Close(0));
  EXPECT_EQ(close.Appended(), "\r\n\r\n Dendrogram\r\n" + tree);
}

// More keywords than the window would cluster, or fewer than two: no run,
// the two header lines alone.
TEST(DendrogramOutput, KeywordsTheWindowWouldNotClusterGiveTheHeaderOnly) {
  for (int keywords : {5001, 1}) {
    Fixture fx(OccurrenceUnit::SameCase);
    for (int i = 0; i < keywords; ++i) fx.state.KeywordFreqList.Add("W" + std::to_string(100000 + i));
    ReportClose close(fx);
    EXPECT_FALSE(close.Close(0)) << keywords;
    EXPECT_EQ(close.Appended(), "\r\n\r\n Dendrogram\r\n") << keywords;
    EXPECT_FALSE(std::filesystem::exists(fx.File(kCrossFileName))) << keywords;
  }
}

// A text dendrogram that cannot be read fails Close with its name; the
// report stays as the statistics left it.
TEST(DendrogramOutput, UnreadableTextDendrogramIsAFileError) {
  Fixture fx(OccurrenceUnit::SameCase);
  FillThreeItems(fx);
  ASSERT_EQ(fx.Run().outcome, KeywordClusterResult::Outcome::Completed);
  std::filesystem::remove(fx.File(kValueDendrogramFileName));
  std::filesystem::create_directory(fx.File(kValueDendrogramFileName));
  const std::filesystem::path report = fx.folders.root() / "LEXITUNE.OUT";
  WriteHostOutputFile(report, {"statistics"});
  KeywordClusterInput rerun;
  rerun.State = &fx.state;
  rerun.Options = &fx.options;
  rerun.TempFolder = fx.folders.folders.tempFolder;
  rerun.Ui = &fx.ui;
  try {
    AppendDendrogramToOutput(report, rerun, 1);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("LEXITUNE.CL2"), std::string::npos) << e.what();
  }
  EXPECT_EQ(test::ReadBytes(report), "statistics\r\n");
}

// The reference rows: name, x and y as 0/1 strings, then the six values.
struct RefRow {
  std::string name, x, y;
  double expected[6];
};

std::vector<RefRow> ReadReference() {
  std::vector<RefRow> rows;
  for (const auto& f : test::ReadFixtureCsv("maps/cooccurrence.csv")) {
    EXPECT_EQ(f.size(), 9u);
    if (f.size() != 9) continue;
    RefRow r{f[0], f[1], f[2], {}};
    for (int k = 0; k < 6; ++k) r.expected[k] = std::stod(f[static_cast<size_t>(k) + 3]);
    rows.push_back(r);
  }
  EXPECT_GE(rows.size(), 10u);
  return rows;
}

// The reference columns: coefficient item (0-based) and variant.
constexpr std::pair<int, int> kColumns[6] = {{0, 1}, {1, 1}, {2, 1}, {4, 1}, {0, 2}, {1, 2}};

TEST(KeywordClusters, CoefficientsEqualScipySklearnAndNumpy) {
  for (const RefRow& row : ReadReference()) {
    int64_t a = 0, b = 0, c = 0;
    for (size_t k = 0; k < row.x.size(); ++k) {
      a += row.x[k] == '1' && row.y[k] == '1';
      b += row.x[k] == '1' && row.y[k] == '0';
      c += row.x[k] == '0' && row.y[k] == '1';
    }
    const int64_t N = static_cast<int64_t>(row.x.size());
    for (int k = 0; k < 6; ++k) {
      const auto [item, variant] = kColumns[k];
      const double s = CooccurrenceCoefficient(item + 1, variant, a, b, c, N - a - b - c, N);
      EXPECT_NEAR(s, row.expected[k], 1e-12) << row.name << " column " << k;
    }
  }
}

TEST(KeywordClusters, RunsOverCaseVectorsGiveTheReferenceCoefficients) {
  // Each pair as two keywords over its cases, "Same case": the whole run,
  // from records to the cell line of CROSS.DAT and the float cell.
  for (const RefRow& row : ReadReference()) {
    for (int k = 0; k < 6; ++k) {
      Fixture fx(OccurrenceUnit::SameCase);
      for (size_t i = 0; i < row.x.size(); ++i) {
        std::vector<Rec> recs;
        if (row.x[i] == '1') recs.push_back({"X", 1, 1});
        if (row.y[i] == '1') recs.push_back({"Y", 1, 1});
        fx.Case(static_cast<uint32_t>(i) + 1, recs);
      }
      fx.Finish();
      // An item without cases is no item: keep both with a case count
      // above 0, as a list left by an earlier count can.
      for (const char* w : {"X", "Y"}) {
        const int at = fx.state.KeywordFreqList.Add(w);
        if (fx.state.KeywordFreqList.GetValue(at, 2) == 0) fx.state.KeywordFreqList.SetValue(at, 2, 1);
      }
      const auto [item, variant] = kColumns[k];
      const KeywordClusterResult r = fx.Run(item, variant);
      ASSERT_EQ(r.outcome, KeywordClusterResult::Outcome::Completed) << row.name;
      const std::vector<std::string> lines = SplitLines(fx.Cross());
      ASSERT_EQ(lines.size(), 7u);
      const std::string& cell = lines[4];  // cell (1, 2)
      const size_t tab = cell.find('\t');
      ASSERT_NE(tab, std::string::npos);
      EXPECT_EQ(std::stoll(cell.substr(0, tab)), CountOf(r, "X", "Y")) << row.name;
      EXPECT_NEAR(std::stod(cell.substr(tab + 1)), row.expected[k], 1e-14) << row.name << " column " << k;
      // Cell (2, 1): the same pair seen from the other item.
      EXPECT_NEAR(std::stod(lines[5].substr(lines[5].find('\t') + 1)), row.expected[k], 1e-14) << row.name;
      EXPECT_EQ(r.SimilarityMatrix.Get(1, 2), static_cast<float>(row.expected[k])) << row.name << " " << k;
    }
  }
}

TEST(KeywordClusters, UnitsPairTheirEntries) {
  struct Expect {
    const char* x;
    const char* y;
    int64_t count;
  };
  struct Case {
    const char* what;
    OccurrenceUnit unit;
    int windowWord;
    int textVars;
    std::vector<std::vector<Rec>> cases;
    std::vector<Expect> expected;
  };
  const std::vector<Case> table = {
      {"window of 2 words pairs distances 0 and 1",
       OccurrenceUnit::WindowOfWords, 2, 1,
       {{{"A", 1, 1}, {"B", 1, 2}, {"C", 1, 3}, {"A", 1, 5}, {"D", 1, 10}, {"E", 1, 10}}},
       {{"A", "A", 2}, {"A", "B", 1}, {"B", "C", 1}, {"A", "C", 0}, {"D", "E", 1}, {"C", "D", 0}}},
      {"window of 3 words pairs distance 2 as well",
       OccurrenceUnit::WindowOfWords, 3, 1,
       {{{"A", 1, 1}, {"B", 1, 2}, {"C", 1, 3}, {"A", 1, 5}}},
       {{"A", "C", 2}, {"A", "B", 1}, {"B", "A", 1}, {"A", "A", 2}}},
      {"an item twice in a window adds 2 to its own count",
       OccurrenceUnit::WindowOfWords, 5, 1,
       {{{"A", 1, 1}, {"A", 1, 3}, {"B", 1, 9}}, {{"B", 1, 4}}},
       {{"A", "A", 4}, {"B", "B", 2}, {"A", "B", 0}}},
      {"paragraphs pair within one text variable only",
       OccurrenceUnit::SameParagraph, 5, 2,
       {{{"A", 1, 1}, {"B", 1, 2}, {"C", 2, 2}, {"A", 2, 3}}},
       {{"B", "C", 0}, {"A", "A", 2}, {"A", "B", 0}, {"C", "C", 1}}},
      {"a window of words does not span two texts",
       OccurrenceUnit::WindowOfWords, 5, 2,
       {{{"A", 1, 10}, {"B", 2, 11}, {"C", 2, 12}}},
       {{"A", "B", 0}, {"B", "C", 1}}},
      {"same case counts an item once per case",
       OccurrenceUnit::SameCase, 5, 2,
       {{{"A", 1, 1}, {"A", 2, 1}, {"B", 2, 1}}, {{"A", 2, 1}}},
       {{"A", "A", 2}, {"A", "B", 1}, {"B", "B", 1}}},
      {"same document pairs within one text variable",
       OccurrenceUnit::SameDocument, 5, 2,
       {{{"A", 1, 1}, {"B", 2, 1}, {"C", 2, 1}}},
       {{"A", "B", 0}, {"B", "C", 1}, {"A", "A", 1}}},
  };
  for (const Case& c : table) {
    for (bool disk : {false, true}) {
      Fixture fx(c.unit, c.textVars, disk);
      fx.options.WindowWord = c.windowWord;
      uint32_t rec = 1;
      for (const auto& recs : c.cases) fx.Case(rec++, recs);
      fx.Finish();
      const KeywordClusterResult r = fx.Run();
      ASSERT_EQ(r.outcome, KeywordClusterResult::Outcome::Completed) << c.what;
      for (const Expect& e : c.expected)
        EXPECT_EQ(CountOf(r, e.x, e.y), e.count) << c.what << ": " << e.x << " " << e.y << (disk ? " disk" : "");
    }
  }
}

// The pairs of words of counted texts whose units are sentences or windows
// of words (tools/make_cooccurrence_reference.py: cooccurrence_units.csv).
struct UnitGroup {
  std::string name, unit, texts;
  int window = 0;
  int64_t units = 0;
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<std::array<double, 6>> expected;
};

std::vector<UnitGroup> ReadUnitReference() {
  std::vector<UnitGroup> groups;
  for (const auto& f : test::ReadFixtureCsv("maps/cooccurrence_units.csv")) {
    EXPECT_EQ(f.size(), 13u);
    if (f.size() != 13) continue;
    if (groups.empty() || groups.back().name != f[0])
      groups.push_back({f[0], f[1], f[3], std::stoi(f[2]), std::stoll(f[6]), {}, {}});
    groups.back().pairs.emplace_back(f[4], f[5]);
    std::array<double, 6> values{};
    for (size_t k = 0; k < 6; ++k) values[k] = std::stod(f[k + 7]);
    groups.back().expected.push_back(values);
  }
  EXPECT_GE(groups.size(), 8u);
  return groups;
}

// Units smaller than a case, from the word count of the texts: the adjusted
// phi and the probabilistic Jaccard and Sorensen take the 2 x 2 table of
// units (a window holding both words, one of them, neither; N = the units)
// and equal scipy, sklearn and numpy; each of their values lies in 0..1.
// With sentences the other coefficients count units as well (and lie in
// 0..1 too); with windows they keep counting pairs of occurrences.
TEST(KeywordClusters, UnitsSmallerThanACaseGiveTablesOfUnits) {
  for (const UnitGroup& g : ReadUnitReference()) {
    SCOPED_TRACE(g.name);
    std::vector<test::SearchRecord> records;
    for (size_t from = 0;;) {
      const size_t bar = g.texts.find('|', from);
      records.push_back({g.texts.substr(from, bar == std::string::npos ? std::string::npos : bar - from), "", "1"});
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
    test::SearchFixture fx(records, "");
    fx.Options.SubstitutionActive = false;  // every word is a keyword
    const bool windows = g.unit == "window";
    fx.Options.OccIndicator = static_cast<int>(windows ? OccurrenceUnit::WindowOfWords : OccurrenceUnit::SameSentence);
    if (windows) fx.Options.WindowWord = g.window;
    ASSERT_TRUE(fx.Count().Ran);
    for (int k = 0; k < 6; ++k) {
      const auto [item, variant] = kColumns[k];
      const bool tableOfUnits = CountsUnitTables(item + 1, variant, fx.State->CaseRecords->GetLayout().unit);
      EXPECT_EQ(tableOfUnits, k == 2 || k >= 4);
      TeststatState teststat;
      fx.Options.Coefficient = item;
      KeywordClusterInput in;
      in.State = fx.State.get();
      in.Options = &fx.Options;
      in.ClusterVariant = variant;
      in.TempFolder = fx.Folders.folders.tempFolder;
      in.Teststat = &teststat;
      in.Ui = &fx.Ui;
      const KeywordClusterResult r = ComputeKeywordClusters(in);
      ASSERT_EQ(r.outcome, KeywordClusterResult::Outcome::Completed) << k;
      if (tableOfUnits) EXPECT_EQ(r.Rule.N, g.units) << k;
      const auto at = [&](const std::string& name) {
        const auto it = std::find(r.ItemNames.begin(), r.ItemNames.end(), name);
        EXPECT_NE(it, r.ItemNames.end()) << name;
        return static_cast<int>(it - r.ItemNames.begin()) + 1;
      };
      if (tableOfUnits || !windows)
        for (size_t p = 0; p < g.pairs.size(); ++p) {
          int64_t a = 0;
          const double s = r.Rule.Cell(r.Counts, at(g.pairs[p].first), at(g.pairs[p].second), a);
          EXPECT_NEAR(s, g.expected[p][static_cast<size_t>(k)], 1e-12)
              << g.pairs[p].first << " " << g.pairs[p].second << " column " << k;
        }
      if (windows && !tableOfUnits) continue;  // pairs of occurrences: see below
      const int n = static_cast<int>(r.ItemNames.size());
      for (int p = 1; p <= n; ++p)
        for (int q = 1; q <= n; ++q)
          if (p != q) {
            const float s = r.SimilarityMatrix.Get(p, q);
            EXPECT_TRUE(s >= 0.0f && s <= 1.0f) << p << " " << q << " column " << k << ": " << s;
          }
    }
  }
}

// The two smallest cases of coefficients out of their range: "ALPHA ALPHA
// BETA BETA" and "GAMMA" in windows of 2 words (adjusted phi -0.375 by pairs
// of occurrences over N = 2 cases), "ALPHA BETA ALPHA" and "GAMMA"
// (probabilistic Jaccard 2.333). A hand-made store with its units gives
// the same tables.
TEST(KeywordClusters, WindowTablesOfTheSmallestCases) {
  struct Case {
    std::vector<std::vector<Rec>> cases;
    std::vector<uint32_t> words;
    int coefficientItem, variant;
    int64_t N, a, ownX, ownY;
    double expected;
  };
  const Case table[] = {
      {{{{"ALPHA", 1, 1}, {"ALPHA", 1, 2}, {"BETA", 1, 3}, {"BETA", 1, 4}}, {{"GAMMA", 1, 1}}},
       {4, 1}, 2, 1, 4, 1, 2, 2, 0.5},
      {{{{"ALPHA", 1, 1}, {"BETA", 1, 2}, {"ALPHA", 1, 3}}, {{"GAMMA", 1, 1}}}, {3, 1}, 0, 2, 3, 2, 2, 2, 1.0},
  };
  for (const Case& c : table) {
    Fixture fx(OccurrenceUnit::WindowOfWords);
    fx.options.WindowWord = 2;
    for (size_t i = 0; i < c.cases.size(); ++i) {
      CaseRecordStore& store = *fx.state.CaseRecords;
      store.BeginCase(static_cast<uint32_t>(i) + 1, {});
      for (const auto& [word, textVar, unit] : c.cases[i]) store.AddCount(word, textVar, unit, 1);
      const uint32_t units[] = {c.words[i]};
      store.EndCase(c.words[i], {}, units);
    }
    fx.Finish();
    const KeywordClusterResult r = fx.Run(c.coefficientItem, c.variant);
    ASSERT_EQ(r.outcome, KeywordClusterResult::Outcome::Completed);
    EXPECT_EQ(r.Rule.N, c.N);
    EXPECT_EQ(CountOf(r, "ALPHA", "BETA"), c.a);
    EXPECT_EQ(CountOf(r, "ALPHA", "ALPHA"), c.ownX);
    EXPECT_EQ(CountOf(r, "BETA", "BETA"), c.ownY);
    EXPECT_FLOAT_EQ(r.SimilarityMatrix.Get(1, 2), static_cast<float>(c.expected));
    // The cell line of CROSS.DAT: the units holding both, the coefficient.
    EXPECT_NE(fx.Cross().find(std::to_string(c.a) + "\t" + FormatGeneral(c.expected)), std::string::npos)
        << fx.Cross();
  }
}

// The files and names of a run of the three-item fixture, whatever the
// store and the keyword list's order.
TEST(KeywordClusters, StoreOrderAndListOrderDoNotChangeTheResult) {
  Fixture base(OccurrenceUnit::SameCase);
  FillThreeItems(base);
  const KeywordClusterResult expected = base.Run(2);
  ASSERT_EQ(expected.outcome, KeywordClusterResult::Outcome::Completed);

  struct Variant {
    const char* what;
    bool disk;
    uint32_t firstRecord;  // the cases' record numbers start here
    bool byValue;          // the keyword list sorted by value, as the crosstab page leaves it
  };
  for (const Variant& v : {Variant{"disk store", true, 1, false}, Variant{"first record 7", false, 7, false},
                           Variant{"list sorted by value", false, 1, true}}) {
    Fixture fx(OccurrenceUnit::SameCase, 1, v.disk);
    // The cases stored out of record order: the walk takes record order.
    fx.Case(v.firstRecord + 5, {{"B", 1, 1}});
    fx.Case(v.firstRecord + 2, {{"A", 1, 1}, {"B", 1, 1}});
    fx.Case(v.firstRecord, {{"A", 1, 1}, {"B", 1, 1}});
    fx.Case(v.firstRecord + 1, {{"A", 1, 1}, {"B", 1, 1}});
    fx.Case(v.firstRecord + 3, {{"A", 1, 1}});
    fx.Case(v.firstRecord + 4, {{"A", 1, 1}, {"C", 1, 1}});
    fx.Finish();
    std::vector<std::string> listOrder;
    if (v.byValue) {
      fx.state.KeywordFreqList.SortByValue(2, true);
      listOrder = fx.state.KeywordFreqList.Lines();
      ASSERT_EQ(listOrder, (std::vector<std::string>{"C", "B", "A"}));
    }
    const KeywordClusterResult r = fx.Run(2);
    ASSERT_EQ(r.outcome, KeywordClusterResult::Outcome::Completed) << v.what;
    EXPECT_EQ(fx.Cross(), base.Cross()) << v.what;
    EXPECT_EQ(fx.Map(), base.Map()) << v.what;
    EXPECT_EQ(r.ItemNames, expected.ItemNames) << v.what;
    EXPECT_EQ(r.WordList, expected.WordList) << v.what;
    if (v.byValue) {
      EXPECT_EQ(fx.state.KeywordFreqList.Lines(), listOrder);
    }
  }
}

TEST(KeywordClusters, NoItemOrOneItemWritesShortFiles) {
  // A keyword that no case contains is no item.
  Fixture none(OccurrenceUnit::SameCase);
  none.Case(1, {});
  none.Finish();
  none.state.KeywordFreqList.Add("GHOST");
  KeywordClusterResult r = none.Run();
  ASSERT_EQ(r.outcome, KeywordClusterResult::Outcome::Completed);
  EXPECT_EQ(none.Cross(), "0\r\n");
  EXPECT_EQ(none.Map(), "0\r\n");
  EXPECT_TRUE(r.WordList.empty());

  Fixture one(OccurrenceUnit::SameCase);
  one.Case(1, {{"A", 1, 1}});
  one.Case(2, {{"A", 1, 1}});
  one.Case(3, {});
  one.Finish();
  r = one.Run();
  ASSERT_EQ(r.outcome, KeywordClusterResult::Outcome::Completed);
  EXPECT_EQ(one.Cross(), "1\r\nA\r\n2\t1\r\n");
  EXPECT_EQ(one.Map(), "1\r\nA\r\n");
  EXPECT_EQ(r.WordList, (std::vector<std::string>{"A"}));

  // An empty keyword list: nothing at all.
  Fixture empty(OccurrenceUnit::SameCase);
  empty.Finish();
  r = empty.Run();
  EXPECT_EQ(r.outcome, KeywordClusterResult::Outcome::Nothing);
  EXPECT_FALSE(std::filesystem::exists(empty.File(kCrossFileName)));
  EXPECT_TRUE(empty.ui.statusTexts.empty());
}

TEST(KeywordClusters, RefusedRunsShowTheirMessageAndWriteNothing) {
  struct Case {
    const char* what;
    std::function<void(Fixture&)> setUp;
    const char* message;
  };
  const std::vector<Case> table = {
      {"more than 5,000 items",
       [](Fixture& fx) {
         for (int k = 0; k <= kMaxClusterItems; ++k) {
           const int i = fx.state.KeywordFreqList.Add("W" + std::to_string(k));
           fx.state.KeywordFreqList.SetValue(i, 2, 1);
         }
       },
       "error: Too many keywords to cluster: 5004 keywords"},
      {"records of another unit",
       [](Fixture& fx) { fx.options.OccIndicator = static_cast<int>(OccurrenceUnit::SameSentence); },
       "error: The keyword records of the last word count were made for another co-occurrence unit. "
       "Please recount"},
      {"no records", [](Fixture& fx) { fx.state.CaseRecords.reset(); }, "error: The last word count kept no"},
  };
  for (const Case& c : table) {
    Fixture fx(OccurrenceUnit::SameCase);
    FillThreeItems(fx);
    c.setUp(fx);
    const KeywordClusterResult r = fx.Run();
    EXPECT_EQ(r.outcome, KeywordClusterResult::Outcome::Failed) << c.what;
    EXPECT_TRUE(fx.ui.Saw(c.message)) << c.what;
    EXPECT_EQ(r.Counts.ItemCount(), 0) << c.what;
    EXPECT_EQ(r.SimilarityMatrix.RowCount(), 0) << c.what;
    EXPECT_FALSE(std::filesystem::exists(fx.File(kCrossFileName))) << c.what;
    EXPECT_FALSE(std::filesystem::exists(fx.File(kMapFileName))) << c.what;
    EXPECT_FALSE(fx.state.ClusteringDone) << c.what;
    EXPECT_FALSE(fx.ui.stopButtonVisible) << c.what;
    EXPECT_EQ(fx.ui.progress.back(), 0) << c.what;
    // The message comes after the clean-up.
    EXPECT_EQ(fx.ui.statusTexts.back(), "") << c.what;
  }
}

TEST(KeywordClusters, StopInTheWalkLeavesThePreviousFiles) {
  Fixture fx(OccurrenceUnit::SameCase);
  // Enough records for several pump points (one every 50 records).
  for (uint32_t c = 1; c <= 60; ++c) fx.Case(c, {{"A", 1, 1}, {"B", 1, 1}, {c % 2 ? "C" : "D", 1, 1}});
  fx.Finish();
  ASSERT_EQ(fx.Run().outcome, KeywordClusterResult::Outcome::Completed);
  const std::string cross = fx.Cross(), map = fx.Map();
  fx.state.ClusteringDone = false;

  SteppingUi stepping;
  fx.activeUi = &stepping;
  // Calls before the walk: the Stop button's pump, the first progress, its
  // pump; Stop comes with the walk's first progress.
  stepping.stopAfterCalls = 4;
  const KeywordClusterResult r = fx.Run(1);
  EXPECT_EQ(r.outcome, KeywordClusterResult::Outcome::Stopped);
  EXPECT_EQ(fx.Cross(), cross);
  EXPECT_EQ(fx.Map(), map);
  EXPECT_FALSE(fx.state.ClusteringDone);
  EXPECT_EQ(stepping.statusTexts, (std::vector<std::string>{"Computing similarity matrix", ""}));
  EXPECT_FALSE(stepping.stopButtonVisible);
  EXPECT_EQ(r.WordList, (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(r.SimilarityMatrix.RowCount(), 0);
}

TEST(PairCounts, CountsBeyondFloatPrecisionStayExact) {
  // One unit holding 4,100 occurrences of each of two items: 16,810,000
  // pairs, above 2^24 where a float sum stops growing by 1.
  constexpr int kEach = 4100;
  std::vector<PairCounts::Entry> entries;
  for (int k = 0; k < kEach; ++k) {
    entries.push_back({1, 7, 1});
    entries.push_back({1, 7, 2});
  }
  std::sort(entries.begin(), entries.end());
  PairCounts counts(2);
  counts.AddEntryPairs(entries, 0);
  const int64_t pairs = int64_t{kEach} * kEach;
  ASSERT_GT(pairs, int64_t{1} << 24);
  EXPECT_EQ(counts.Get(1, 2), pairs);
  EXPECT_EQ(counts.Get(2, 1), pairs);
  EXPECT_EQ(counts.Get(1, 1), kEach + int64_t{kEach} * (kEach - 1));
  // The distinct items of a case add once each.
  counts.AddDistinctItems(std::vector<int>{1, 2});
  EXPECT_EQ(counts.Get(1, 2), pairs + 1);
  EXPECT_EQ(counts.Get(2, 2), kEach + int64_t{kEach} * (kEach - 1) + 1);
}

TEST(PairCounts, BatchedUnitsCountAsUnitByUnit) {
  // Random units of distinct items, added one by one and through batches
  // of several sizes (a batch of 7 items cuts through units): the same
  // counts.
  constexpr int kItems = 40;
  SplitMix64 rng(31);
  std::vector<std::vector<int>> units(300);
  for (auto& unit : units) {
    for (int item = 1; item <= kItems; ++item)
      if (rng.Uniform() < 0.15) unit.push_back(item);
  }
  PairCounts expected(kItems);
  for (const auto& unit : units) expected.AddDistinctItems(unit);
  for (std::size_t batch : {std::size_t{1}, std::size_t{7}, std::size_t{1000}, std::size_t{1} << 20}) {
    PairCounts counts(kItems);
    DistinctItemBatches batches(counts, batch);
    for (const auto& unit : units) batches.AddUnit(unit);
    batches.Flush();
    for (int i = 1; i <= kItems; ++i)
      for (int j = i; j <= kItems; ++j) ASSERT_EQ(counts.Get(i, j), expected.Get(i, j)) << batch << ": " << i << " " << j;
  }
  EXPECT_GT(expected.Get(1, 2), 0);
}

TEST(PairCounts, CoefficientPassGivesEveryCellItsPairsCoefficient) {
  // 70 items, so the pass works through several blocks of rows and a part
  // block; every cell against the rule on its own pair, the diagonal the
  // item's own count.
  constexpr int kItems = 70;
  SplitMix64 rng(7);
  PairCounts counts(kItems);
  for (int u = 0; u < 200; ++u) {
    std::vector<int> unit;
    for (int item = 1; item <= kItems; ++item)
      if (rng.Uniform() < 0.2) unit.push_back(item);
    counts.AddDistinctItems(unit);
  }
  test::ScriptedUiServices ui;
  EventPump pump(ui);
  for (const CoefficientRule rule : {CoefficientRule{1, 2, 200}, CoefficientRule{3, 1, 200}}) {
    SingleMatrix m = FirstOrderSimilarity(counts, rule, pump);
    ASSERT_EQ(m.RowCount(), kItems);
    for (int p = 1; p <= kItems; ++p)
      for (int q = 1; q <= kItems; ++q) {
        int64_t a = 0;
        const double s = p == q ? static_cast<double>(counts.Get(p, p)) : rule.Cell(counts, p, q, a);
        ASSERT_EQ(m.Get(p, q), static_cast<float>(s)) << rule.coefficient << ": " << p << " " << q;
      }
    EXPECT_NE(m.Get(kItems, 1), 0.0f);
  }
}

}  // namespace keyword_clusters_test
}  // namespace lexi
