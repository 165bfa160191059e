// Case clustering: the cosines against sklearn (tools/
// make_second_order_reference.py) in both stores, the case names with and
// without value labels, the keyword list and the crosstab left as they
// were, the refused, stopped and small runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "analysis/Crosstab.h"
#include "platform/DbfTable.h"
#include "tests/maps/ClusterRunFixture.h"

namespace lexi {
namespace case_clusters_test {

using cluster_fixture::CrossCellLines;
using cluster_fixture::FillFrequencies;
using cluster_fixture::Fixture;
using cluster_fixture::SteppingUi;
using Outcome = KeywordClusterResult::Outcome;

std::vector<std::string> ReferenceNames() {
  std::vector<std::string> names;
  for (const auto& f : test::ReadFixtureCsv("maps/case_cosine.csv"))
    if (f[0] == f[1]) names.push_back("#" + f[0]);
  return names;
}

TEST(CaseClusters, CosinesEqualSklearnInBothStores) {
  std::string memoryCross;
  for (const bool disk : {false, true}) {
    Fixture fx(OccurrenceUnit::SameCase, 2, disk);
    FillFrequencies(fx);
    const KeywordClusterResult r = fx.RunCases();
    ASSERT_EQ(r.outcome, Outcome::Completed);
    // The cases by record number, each with its word total.
    const std::vector<std::string> names = ReferenceNames();
    ASSERT_EQ(r.ItemNames, names);
    const int n = static_cast<int>(names.size());
    for (int i = 0; i < n; ++i) EXPECT_EQ(r.ItemValues[static_cast<size_t>(i)], 50.0 + std::stoi(names[i].substr(1)));
    std::map<std::string, int> at;
    for (int i = 0; i < n; ++i) at[names[static_cast<size_t>(i)].substr(1)] = i + 1;
    const std::vector<std::string> cells = CrossCellLines(fx);
    ASSERT_EQ(cells.size(), static_cast<size_t>(n * n));
    for (const auto& f : test::ReadFixtureCsv("maps/case_cosine.csv")) {
      const int p = at.at(f[0]), q = at.at(f[1]);
      const std::string& line = cells[static_cast<size_t>((p - 1) * n + q - 1)];
      if (p == q) {
        // 1 on the diagonal, also for the case without keywords (sklearn
        // gives its zero vector 0 with itself).
        EXPECT_EQ(r.SimilarityMatrix.Get(p, p), 1.0f);
        EXPECT_EQ(line, "1\t1");
        continue;
      }
      const double expected = std::stod(f[2]);
      EXPECT_NEAR(r.SimilarityMatrix.Get(p, q), expected, 1e-6) << f[0] << " " << f[1];
      EXPECT_EQ(line.substr(0, 2), expected != 0 ? "1\t" : "0\t") << line;
      EXPECT_NEAR(std::stod(line.substr(2)), expected, 1e-6) << line;
    }
    // The case without keywords is an item, 0 to every other.
    for (int q = 1; q <= n; ++q)
      if (q != at.at("20")) EXPECT_EQ(r.SimilarityMatrix.Get(at.at("20"), q), 0.0f);
    // Cases 25 and 26 hold the same proportions: merged first, at 1.0,
    // the step value never above it.
    ASSERT_FALSE(r.Steps.Merges.empty());
    EXPECT_EQ(r.Steps.Merges[0], (ClusterMerge{at.at("25"), at.at("26")}));
    EXPECT_EQ(fx.state.ClusterStepLines[0], "#25\t#26\t1.000");
    // The names reach the window sorted by name.
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(r.WordList, sorted);
    EXPECT_TRUE(fx.state.ClusteringDone);
    // The keyword text dendrograms do not describe cases.
    EXPECT_FALSE(std::filesystem::exists(fx.File("LEXITUNE.CL1")));
    if (!disk)
      memoryCross = fx.Cross();
    else
      EXPECT_EQ(fx.Cross(), memoryCross);
  }
}

TEST(CaseClusters, VectorNormsCountPositiveCellsAndCosinesMerge) {
  CaseVector a{{0, 2, 5}, {3, -4, 4}, 0};
  CaseVector b{{2, 5, 7}, {1, 2, 9}, 0};
  a.norm = CaseVectorNorm(a);
  b.norm = CaseVectorNorm(b);
  EXPECT_DOUBLE_EQ(a.norm, 5.0);  // the negative cell stays out
  EXPECT_DOUBLE_EQ(b.norm, std::sqrt(86.0));
  EXPECT_DOUBLE_EQ(CaseCosine(a, b), (-4 + 8) / (5 * std::sqrt(86.0)));
  const CaseVector none{{}, {}, 0};
  EXPECT_EQ(CaseCosine(a, none), 0.0);
}

// A data file with a labelled variable GROUP for records 1..4 and the
// value labels of its ".VLB" file.
struct LabelledData {
  explicit LabelledData(Fixture& fx) {
    fx.folders.Write("DATA.VLB", "GROUP\t2\r\n1 = 'One'\r\n2 = 'Two'\r\n");
    const std::filesystem::path dbf = fx.folders.root() / "DATA.DBF";
    auto table = DbfTable::Create(dbf, {{"GROUP", 'N', 4, 0}});
    for (const char* value : {"1", "2", "7", "1", "2"}) {
      table->Append();
      table->SetString(0, value);
      table->Post();
    }
    table->Close();
    Table = DbfTable::Open(dbf);
    Variables.LoadVariableInfo(dbf, {"GROUP"});
  }
  std::unique_ptr<DbfTable> Table;
  VariableInfoList Variables;
};

// The data file with one damaged record: reading it fails.
class DamagedTable : public XbaseTable {
 public:
  DamagedTable(XbaseTable& table, uint32_t damaged) : table_(table), damaged_(damaged) {}
  uint32_t RecordCount() const override { return table_.RecordCount(); }
  const XbaseRecord& GoTo(uint32_t recno) override {
    if (recno == damaged_) throw DbfError("damaged record " + std::to_string(recno));
    return table_.GoTo(recno);
  }
  const XbaseRecord& FieldRecord() const override { return table_.FieldRecord(); }

 private:
  XbaseTable& table_;
  uint32_t damaged_;
};

TEST(CaseClusters, CasesAreNamedByValueLabelsAndRecordNumbers) {
  Fixture fx(OccurrenceUnit::SameCase);
  fx.Case(4, {{"A", 1, 1}});
  fx.Case(1, {{"A", 1, 1}, {"B", 1, 1}});
  fx.Case(3, {{"B", 1, 1}});
  fx.Case(2, {{"A", 1, 1}});
  fx.Case(5, {{"B", 1, 1}});
  fx.Finish();
  LabelledData data(fx);
  // Without a variable; with labels (7 has none); with record 2 damaged.
  EXPECT_EQ(fx.RunCases().ItemNames, (std::vector<std::string>{"#1", "#2", "#3", "#4", "#5"}));
  KeywordClusterResult r = fx.RunCases("GROUP", data.Table.get(), &data.Variables);
  ASSERT_EQ(r.outcome, Outcome::Completed);
  EXPECT_EQ(r.ItemNames, (std::vector<std::string>{"One #1", "Two #2", "7 #3", "One #4", "Two #5"}));
  EXPECT_EQ(r.WordList, (std::vector<std::string>{"7 #3", "One #1", "One #4", "Two #2", "Two #5"}));
  EXPECT_EQ(test::ReadBytes(fx.File(kClusterFileName)).substr(0, 3), "5\r\n");
  DamagedTable damaged(*data.Table, 2);
  r = fx.RunCases("GROUP", &damaged, &data.Variables);
  ASSERT_EQ(r.outcome, Outcome::Completed);
  EXPECT_EQ(r.ItemNames, (std::vector<std::string>{"One #1", "#2", "7 #3", "One #4", "Two #5"}));
  // A variable the data file does not have is refused.
  r = fx.RunCases("NOSUCH", data.Table.get(), &data.Variables);
  EXPECT_EQ(r.outcome, Outcome::Failed);
  EXPECT_TRUE(fx.ui.Saw("error: The variable NOSUCH that should name the cases is not in the data file."));
}

TEST(CaseClusters, TheKeywordListAndTheCrosstabRowsKeepTheirOrder) {
  Fixture fx(OccurrenceUnit::SameCase, 2);
  FillFrequencies(fx);
  const std::vector<std::string> before = fx.state.KeywordFreqList.Lines();
  ASSERT_TRUE(std::is_sorted(before.begin(), before.end()));
  CrosstabState crosstab;
  CrosstabInput in;
  in.Store = fx.state.CaseRecords.get();
  in.KeywordFreqList = &fx.state.KeywordFreqList;
  in.ProcessedWords = 1000;
  CrosstabChoices choices;
  choices.CrossWithIndex = 1;  // "<cases number>"
  crosstab.BuildCrosstab(in, choices);
  ASSERT_TRUE(crosstab.CrosstabReady);
  const double appleInCase3 = crosstab.CrosstabMatrix->Get(1, 1);
  ASSERT_EQ(fx.RunCases().outcome, Outcome::Completed);
  EXPECT_EQ(fx.state.KeywordFreqList.Lines(), before);
  EXPECT_TRUE(fx.state.KeywordFreqList.Sorted());
  EXPECT_EQ(crosstab.RowLabels(), fx.state.KeywordFreqList.Lines());
  EXPECT_EQ(crosstab.CrosstabMatrix->Get(1, 1), appleInCase3);
}

TEST(CaseClusters, RowsThatCannotBePlacedAreToldOnce) {
  // 300 cases hold "GONE", which is no keyword any more; "Cleaning word
  // list" left case 150 without rows.
  for (const bool disk : {false, true}) {
    Fixture fx(OccurrenceUnit::SameCase, 1, disk);
    for (uint32_t rec = 300; rec >= 1; --rec)
      fx.Case(rec, rec == 150 ? std::vector<cluster_fixture::Rec>{{"DROP", 1, 1}}
                              : std::vector<cluster_fixture::Rec>{{"GONE", 1, 1}, {rec % 2 ? "ODD" : "EVEN", 1, 1}});
    fx.state.CaseRecords->CleanWordList([](std::string_view w) { return w != "DROP"; });
    fx.Finish();
    fx.state.KeywordFreqList.Delete(fx.state.KeywordFreqList.IndexOf("GONE"));
    const KeywordClusterResult r = fx.RunCases();
    ASSERT_EQ(r.outcome, Outcome::Completed);
    EXPECT_EQ(std::count_if(fx.ui.shown.begin(), fx.ui.shown.end(),
                            [](const std::string& s) { return s.rfind("info: ", 0) == 0; }),
              1);
    EXPECT_TRUE(fx.ui.Saw("info: 1 GONE"));
    ASSERT_EQ(r.ItemNames.size(), 300u);
    // GONE counts in no case: odd cases are alike, and unlike even ones.
    EXPECT_NEAR(r.SimilarityMatrix.Get(1, 3), 1.0, 1e-6);
    EXPECT_EQ(r.SimilarityMatrix.Get(1, 2), 0.0f);
    EXPECT_EQ(r.SimilarityMatrix.Get(150, 152), 0.0f);
    EXPECT_EQ(r.ItemNames[149], "#150");
  }
}

// Work files of an earlier run, to see that they stay.
void WriteEarlierFiles(Fixture& fx) {
  for (std::string_view name : {kCrossFileName, kMapFileName, kClusterFileName, kStepFileName})
    WriteFileBytesAtomic(fx.File(name), "earlier " + std::string(name) + "\r\n");
}

void ExpectEarlierFiles(const Fixture& fx, const std::string& what) {
  for (std::string_view name : {kCrossFileName, kMapFileName, kClusterFileName, kStepFileName})
    EXPECT_EQ(test::ReadBytes(fx.File(name)), "earlier " + std::string(name) + "\r\n") << what << ": " << name;
  EXPECT_FALSE(fx.state.ClusteringDone) << what;
}

TEST(CaseClusters, TooManyCasesAreRefusedAndLeaveTheFiles) {
  Fixture fx(OccurrenceUnit::SameCase);
  for (uint32_t rec = 1; rec <= kMaxClusterCases + 1; ++rec) fx.Case(rec, {{"A", 1, 1}});
  fx.Finish();
  WriteEarlierFiles(fx);
  const KeywordClusterResult r = fx.RunCases();
  EXPECT_EQ(r.outcome, Outcome::Failed);
  EXPECT_TRUE(fx.ui.Saw("error: Too many cases to cluster: the last word count has 5001 valid cases"));
  EXPECT_EQ(r.SimilarityMatrix.RowCount(), 0);
  ExpectEarlierFiles(fx, "refused");
}

TEST(CaseClusters, StopLeavesTheFiles) {
  // Stop in the record walk, and in the pass over the pairs.
  for (const int stopAfter : {4, 12}) {
    Fixture fx(OccurrenceUnit::SameCase);
    for (uint32_t rec = 1; rec <= 40; ++rec) fx.Case(rec, {{"A", 1, 1}, {rec % 3 ? "B" : "C", 1, 1}});
    fx.Finish();
    WriteEarlierFiles(fx);
    SteppingUi stepping;
    stepping.stopAfterCalls = stopAfter;
    fx.activeUi = &stepping;
    const KeywordClusterResult r = fx.RunCases();
    EXPECT_EQ(r.outcome, Outcome::Stopped) << stopAfter;
    ExpectEarlierFiles(fx, "stopped after " + std::to_string(stopAfter));
    EXPECT_FALSE(stepping.stopButtonVisible);
    EXPECT_EQ(r.SimilarityMatrix.RowCount(), 0);
  }
}

TEST(CaseClusters, NoCaseOrOneCaseWriteShortFiles) {
  Fixture none(OccurrenceUnit::SameCase);
  none.Finish();
  none.state.KeywordFreqList.Add("A");
  ASSERT_EQ(none.RunCases().outcome, Outcome::Completed);
  EXPECT_EQ(none.Cross(), "0\r\n");
  EXPECT_EQ(none.Map(), "0\r\n");

  Fixture one(OccurrenceUnit::SameCase);
  one.Case(5, {{"A", 1, 1}});
  one.Finish();
  const KeywordClusterResult r = one.RunCases();
  ASSERT_EQ(r.outcome, Outcome::Completed);
  EXPECT_EQ(one.Cross(), "1\r\n#5\r\n1\t1\r\n");
  EXPECT_EQ(one.Map(), "1\r\n#5\r\n");
  EXPECT_EQ(r.WordList, (std::vector<std::string>{"#5"}));
}

}  // namespace case_clusters_test
}  // namespace lexi
