/*
 * Builds crosstabs from case-record stores and checks their matrices, grid texts, percent
 * displays, statistic columns and saved report pages. The CrosstabTest fixture runs each test once
 * with the store in memory and once on disk. Make writes the given cases into a fresh store, List
 * builds the keyword list from the store's totals, and Input links store, list, variable names, UI
 * and test-statistic state into a CrosstabInput. Each test then calls BuildCrosstab with chosen
 * CrosstabChoices, or calls ComputeCrosstabStatistics after a build, and reads the resulting
 * CrosstabState.
 */
#include "analysis/Crosstab.h"
#include "engine/FrequencyReport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/AssociationStatistics.h"
#include "engine/HostVariables.h"
#include "engine/NumberFormat.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace crosstab_test {

using Layout = CaseRecordStore::Layout;
using Grid = std::vector<std::vector<std::string>>;

CrossValue N(double x) { return CrossValue::Num(x); }

// Strips leading and trailing spaces only; a string of spaces becomes empty. It is used to compare
// grid cells with FormatNumber output.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? std::string() : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// One AddCount call: keyword, text variable (1-based) and frequency.
struct Rec {
  const char* keyword;
  int textVar;
  double freq;
};
// A case's cross value, the word count passed to EndCase, and its records.
struct CaseSpec {
  CrossValue x;
  double words;
  std::vector<Rec> recs;
};

// Five cases of two text variables and one cross variable ("GROUP").
std::vector<CaseSpec> SmallCases() {
  // "a" occurs in cases 1, 2, 4 and 5, "b" in 1 and 3, and "c" in 5. Case 4 has an empty cross
  // value, and case 1 holds "a" under both text variables.
  return {
      {N(2), 10, {{"a", 1, 2}, {"a", 2, 1}, {"b", 1, 0.5}}},
      {N(-1), 5, {{"a", 1, 1}}},
      {N(2), 8, {{"b", 2, 3}}},
      {CrossValue::Empty(), 4, {{"a", 1, 1}}},
      {N(10), 3, {{"c", 1, 1}, {"a", 2, 2}}},
  };
}

class CrosstabTest : public ::testing::TestWithParam<bool> {
 protected:
  // Numbers cases from 1 and gives every cross variable the case's single value. GetParam()
  // chooses a disk store or a memory store.
  std::unique_ptr<CaseRecordStore> Make(const Layout& layout, const std::vector<CaseSpec>& cases) {
    // Each store keeps its word table in a folder of its own.
    const auto folder = folders_.folders.tempFolder / std::to_string(++stores_);
    std::filesystem::create_directories(folder);
    auto store = std::make_unique<CaseRecordStore>(layout, GetParam(), folder);
    uint32_t rec = 1;
    for (const CaseSpec& c : cases) {
      std::vector<CrossValue> cross(static_cast<size_t>(layout.crossVarCount), c.x);
      store->BeginCase(rec++, cross);
      for (const Rec& r : c.recs) store->AddCount(r.keyword, r.textVar, 1, r.freq);
      store->EndCase(c.words);
    }
    store->Finish();
    return store;
  }
  // The keyword list in the given order, with total frequency and cases.
  static TS_StringList List(const CaseRecordStore& store, std::vector<std::string> keywords) {
    TS_StringList list;
    for (const std::string& k : keywords) {
      const int i = list.Add(k);
      list.SetValue(i, 1, store.GetWordTotal(k, 0));
      list.SetValue(i, 2, store.GetWordTotal(k, 1));
    }
    return list;
  }
  CrosstabInput Input(const CaseRecordStore& store, StringList& list) {
    CrosstabInput in;
    in.Store = &store;
    in.KeywordFreqList = &list;
    // ProcessedWords must be non-zero for a table to be built.
    in.ProcessedWords = 100;
    in.TextVariables = {"T1", "T2"};
    in.CrossVariables = {"GROUP", "OTHER"};
    in.Ui = &ui_;
    in.Teststat = &teststat_;
    return in;
  }
  // Reads one matrix row; rows and columns are 1-based.
  static std::vector<double> MatrixRow(const CrosstabState& s, int row) {
    std::vector<double> v;
    for (int c = 1; c <= s.CrosstabMatrix->Cols(); ++c) v.push_back(s.CrosstabMatrix->Get(row, c));
    return v;
  }

  test::TestFolders folders_;
  int stores_ = 0;
  test::ScriptedUiServices ui_;
  TeststatState teststat_;
};

INSTANTIATE_TEST_SUITE_P(Backends, CrosstabTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Disk" : "Memory"; });

TEST_P(CrosstabTest, ARemovedKeywordLeavesRowsColumnsAndGroupsInStep) {
  auto store = Make({2, 1, OccurrenceUnit::SameCase}, SmallCases());
  // J = 0 crosses keywords with keywords; J = 2 crosses them with the first cross variable.
  for (int J : {0, 2}) {
    TS_StringList list = List(*store, {"a", "b", "c"});
    CrosstabState state;
    CrosstabChoices ch;
    ch.CrossWithIndex = J;
    state.BuildCrosstab(Input(*store, list), ch);
    const std::vector<double> a = MatrixRow(state, 1), c = MatrixRow(state, 3);
    const int cols = state.GridColCount();
    state.RemoveKeyword("b");
    // Removing a keyword that is not listed leaves the table as it was.
    state.RemoveKeyword("not a keyword");
    SCOPED_TRACE(J);
    EXPECT_EQ(state.GridRowCount(), 3);
    EXPECT_EQ(state.CellText(1, 0), "a");
    EXPECT_EQ(state.CellText(2, 0), "c");
    ASSERT_EQ(state.CrosstabMatrix->RowCount(), 2);
    if (J == 0) {
      // The column of "b" goes too: the rows keep the cells of "a" and "c".
      EXPECT_EQ(state.GridColCount(), cols - 1);
      EXPECT_EQ(state.CellText(0, 2), "c");
      EXPECT_EQ(state.CrossGroupList.Count(), 2);
      // With J = 0 the columns are keywords too, so the column of "b" (the second) goes and
      // columns 1 and 3 remain.
      EXPECT_EQ(MatrixRow(state, 1), (std::vector<double>{a[0], a[2]}));
      EXPECT_EQ(MatrixRow(state, 2), (std::vector<double>{c[0], c[2]}));
    } else {
      EXPECT_EQ(state.GridColCount(), cols);
      EXPECT_EQ(MatrixRow(state, 1), a);
      EXPECT_EQ(MatrixRow(state, 2), c);
    }
  }
}

TEST_P(CrosstabTest, TablesOfEveryGroupingAndValueKind) {
  auto store = Make({2, 1, OccurrenceUnit::SameCase}, SmallCases());
  TS_StringList list = List(*store, {"b", "a"});  // rows follow the list
  CrosstabInput in = Input(*store, list);
  VariableInfoList vars;
  VariableInfo group;
  group.Name = "GROUP";
  group.ValueLabels = {"2 = 'two'"};
  vars.Append(group);
  in.Variables = &vars;

  struct Case {
    int J, kind;
    std::vector<std::string> headings;
    std::vector<double> b, a;
  } cases[] = {
      // The cross variable: numeric order, the empty value last; a keyword
      // counts once per case with occurrence, its records summed by frequency.
      {2, 0, {"-1", "two", "10", "Missing"}, {0, 3.5, 0, 0}, {1, 3, 2, 1}},
      {2, 1, {"-1", "two", "10", "Missing"}, {0, 2, 0, 0}, {1, 1, 1, 1}},
      // The cases.
      {1, 0, {"1", "2", "3", "4", "5"}, {0.5, 0, 3, 0, 0}, {3, 1, 0, 1, 2}},
      // The text variables: once per case and text variable.
      {3, 1, {"T1", "T2"}, {1, 1}, {3, 2}},
      {3, 0, {"T1", "T2"}, {0.5, 3}, {4, 3}},
      // Co-occurrence by case: the diagonal holds the cases (or the sum of the
      // squared frequencies per case), the last case included.
      {0, 1, {"b", "a"}, {2, 1}, {1, 4}},
      {0, 0, {"b", "a"}, {0.25 + 9, 1.5}, {1.5, 9 + 1 + 1 + 4}},
  };
  for (const Case& k : cases) {
    CrosstabState state;
    CrosstabChoices ch;
    ch.CrossWithIndex = k.J;
    ch.ValueKind = k.kind;
    state.BuildCrosstab(in, ch);
    const std::string where = "J " + std::to_string(k.J) + " kind " + std::to_string(k.kind);
    ASSERT_TRUE(state.CrosstabMatrix) << where;
    EXPECT_EQ(MatrixRow(state, 1), k.b) << where;
    EXPECT_EQ(MatrixRow(state, 2), k.a) << where;
    // One heading row plus one row per keyword, and one extra column for the keyword names.
    EXPECT_EQ(state.GridRowCount(), 3) << where;
    EXPECT_EQ(state.GridColCount(), static_cast<int>(k.headings.size()) + 1) << where;
    std::vector<std::string> headings;
    for (int c = 1; c < state.GridColCount(); ++c) headings.push_back(state.CellText(0, c));
    EXPECT_EQ(headings, k.headings) << where;
    EXPECT_EQ(state.CellText(1, 0), "b");
    // The groups are the keywords when J = 0, otherwise the column headings.
    EXPECT_EQ(state.CrossGroupList.Count(), k.J == 0 ? 2 : static_cast<int>(k.headings.size()));
    EXPECT_TRUE(state.CrosstabReady);
    EXPECT_FALSE(state.CrosstabBusy);
  }
  // Count cells: "%3.0f" when the value rounds to a non-zero integer.
  CrosstabState state;
  CrosstabChoices ch;
  ch.CrossWithIndex = 2;
  state.BuildCrosstab(in, ch);
  EXPECT_EQ(state.CellText(1, 2), "  4");  // 3.5
  EXPECT_EQ(state.CellText(1, 1), "");
  EXPECT_EQ(state.CellText(2, 3), "  2");
  // Building the table must leave DropLeadingZero off.
  EXPECT_FALSE(teststat_.DropLeadingZero);
}

TEST_P(CrosstabTest, NothingCountedNoKeywordsAndStop) {
  auto store = Make({2, 1, OccurrenceUnit::SameCase}, SmallCases());
  TS_StringList list = List(*store, {"a"});
  CrosstabInput in = Input(*store, list);
  CrosstabChoices ch;
  ch.CrossWithIndex = 2;
  // Zero processed words gives no matrix and a state that is not ready.
  in.ProcessedWords = 0;
  CrosstabState none;
  none.BuildCrosstab(in, ch);
  EXPECT_FALSE(none.CrosstabMatrix);
  EXPECT_FALSE(none.CrosstabReady);

  in.ProcessedWords = 10;
  TS_StringList empty;
  in.KeywordFreqList = &empty;
  CrosstabState noKeywords;
  noKeywords.BuildCrosstab(in, ch);
  // An empty keyword list still gives a grid with a heading row and one blank row.
  EXPECT_EQ(noKeywords.GridRowCount(), 2);
  EXPECT_EQ(noKeywords.CellText(1, 0), "");
  EXPECT_TRUE(noKeywords.CrosstabReady);

  // A failure inside the build still runs the closing step.
  CrosstabChoices bad;
  // CrossWithIndex 9 is out of range and throws std::out_of_range. The state is still left ready
  // and not busy.
  bad.CrossWithIndex = 9;
  CrosstabState failed;
  EXPECT_THROW(failed.BuildCrosstab(in, bad), std::out_of_range);
  EXPECT_TRUE(failed.CrosstabReady);
  EXPECT_FALSE(failed.CrosstabBusy);

  // Stop after the first progress step (every 50 records): a partial table,
  // ready, not busy, the Stop button hidden.
  std::vector<CaseSpec> many(200, CaseSpec{N(1), 5, {{"a", 1, 1}}});
  auto big = Make({1, 1, OccurrenceUnit::SameCase}, many);
  TS_StringList bigList = List(*big, {"a"});
  CrosstabInput bigIn = Input(*big, bigList);
  // The second UI call asks to stop, which comes after the first progress step of 50 records, so
  // the count stops at 50 of the 200 cases.
  ui_.stopAfterCalls = 2;
  CrosstabState stopped;
  stopped.BuildCrosstab(bigIn, ch);
  EXPECT_EQ(stopped.CrosstabMatrix->Get(1, 1), 50);
  EXPECT_TRUE(stopped.CrosstabReady);
  EXPECT_FALSE(stopped.CrosstabBusy);
  EXPECT_FALSE(ui_.stopButtonVisible);
}

TEST_P(CrosstabTest, PercentDisplays) {
  auto store = Make({2, 1, OccurrenceUnit::SameCase}, SmallCases());
  TS_StringList list = List(*store, {"b", "a"});
  CrosstabInput in = Input(*store, list);
  struct Case {
    int J, kind, display, decimals, row, col;
    std::string text;
  } cases[] = {
      {2, 0, 1, 1, 1, 2, "87.5%"},   // 3.5 of the rounded row sum 4
      {2, 0, 1, 1, 2, 1, "14.3%"},   // 1 of 7
      {2, 0, 2, 1, 2, 2, "46.2%"},   // 3 of the column's 6.5
      {2, 0, 3, 2, 2, 1, "9.52%"},   // 1 of 10.5
      {2, 0, 4, 1, 2, 2, "16.7%"},   // 3 of the group's 18 words
      {2, 1, 4, 1, 2, 1, "20.0%"},   // 1 of the 5 cases
      {2, 1, 5, 1, 1, 2, "100.0%"},  // 2 of the group's 2 cases
      {0, 0, 4, 1, 2, 2, " 15"},     // keywords have no word total: the count stays
  };
  // The expected texts show display 1 as a share of the row total, 2 of the column total, and 3 of
  // the table total (1 of 3.5 + 7). Display 4 is a share of the group's words (10 + 8 in group
  // "two"), and display 5 of the group's cases.
  for (const Case& k : cases) {
    CrosstabState state;
    CrosstabChoices ch;
    ch.CrossWithIndex = k.J;
    ch.ValueKind = k.kind;
    ch.DisplayStat = k.display;
    ch.PctDecimals = k.decimals;
    state.BuildCrosstab(in, ch);
    EXPECT_EQ(state.CellText(k.row, k.col), k.text) << "display " << k.display;
    if (k.J == 2) {
      EXPECT_EQ(state.CellText(1, 1), "");  // empty cells stay empty
    }
  }
}

// Cases whose x follows a pattern, for the statistic columns.
std::vector<CaseSpec> OrdinalCases(int n, bool text) {
  // x cycles through four groups (1 to 4, or "A" to "D" for text). A case holds "kw" when (7i +
  // 3g) % 10 < 2 + 2g, so higher groups hold it more often, and every case holds "zz".
  std::vector<CaseSpec> cases;
  for (int i = 0; i < n; ++i) {
    const int g = i % 4;
    CaseSpec c{text ? CrossValue::Txt(std::string(1, static_cast<char>('A' + g))) : N(g + 1), 20.0 + i % 7, {}};
    if ((i * 7 + g * 3) % 10 < 2 + 2 * g) c.recs.push_back({"kw", 1, 1.0 + i % 3});
    c.recs.push_back({"zz", 1, 1});
    cases.push_back(c);
  }
  return cases;
}

TEST_P(CrosstabTest, StatisticColumnsTailsAndCache) {
  auto store = Make({1, 1, OccurrenceUnit::SameCase}, OrdinalCases(80, false));
  TS_StringList list = List(*store, {"kw", "zz"});
  CrosstabInput in = Input(*store, list);
  for (int type = 1; type <= 12; ++type) {
    CrosstabState state;
    CrosstabChoices ch;
    ch.CrossWithIndex = 2;
    ch.ValueKind = 0;
    ch.RelFreq = false;
    ch.StatType = type;
    ch.OneTail = false;
    state.BuildCrosstab(in, ch);
    const int G = 4;
    // The columns are the keyword names, 4 groups, the statistic and its P value.
    ASSERT_EQ(state.GridColCount(), G + 3);
    EXPECT_EQ(state.CellText(0, G + 1), StatisticHeading(type));
    EXPECT_EQ(state.CellText(0, G + 2), "P (2-tails)");
    const KeywordStatistic s = state.Statistic(1);
    ASSERT_TRUE(s.HasValue) << type;
    EXPECT_TRUE(state.StatisticsCached);
    const std::string value = state.CellText(1, G + 1);
    EXPECT_EQ(value, Trim(FormatNumber(9, 3, s.Value, false)));
    // For types above 3, the two-tailed P value shown is twice the stored P; types 1 to 3 show the
    // stored P as it is.
    const double twoTails = type > 3 ? 2 * s.P : s.P;
    EXPECT_EQ(state.CellText(1, G + 2), Trim(FormatNumber(9, 3, twoTails, false))) << type;
    // Switching to one tail re-displays from the cache: only the ordinal and
    // correlation P values halve.
    ch.OneTail = true;
    state.ComputeCrosstabStatistics(in, ch, true);
    EXPECT_EQ(state.CellText(0, G + 2), type > 3 ? "P (1-tail)" : "P (2-tails)");
    EXPECT_EQ(state.CellText(1, G + 1), value);
    EXPECT_EQ(state.CellText(1, G + 2), Trim(FormatNumber(9, 3, s.P, false))) << type;
    // The keyword in every case has no statistic but chi-square and G2 (0).
    EXPECT_EQ(state.Statistic(2).HasValue, type <= 2) << type;
    // List column 4 holds P times 10^7 rounded. A keyword with no statistic gets 10000000 there.
    EXPECT_EQ(list.GetValue(1, 4), type <= 2 ? std::nearbyint(state.Statistic(2).P * 1e7) : 10000000);
    if (type > 2) {
      EXPECT_EQ(state.CellText(2, G + 1), "");
    }
  }
  // Not with "<cases number>" or "<other keywords>".
  for (int J : {0, 1}) {
    CrosstabState state;
    CrosstabChoices ch;
    ch.CrossWithIndex = J;
    ch.StatType = 5;
    state.BuildCrosstab(in, ch);
    EXPECT_FALSE(state.ShowsStatistic());
    EXPECT_EQ(state.GridColCount(), state.CrosstabMatrix->Cols() + 1);
  }
}

TEST_P(CrosstabTest, AZeroStatisticIsShownOnRedisplay) {
  // x = 1..4, the keyword in cases 2 and 3: as many concordant as discordant pairs.
  std::vector<CaseSpec> cases;
  for (int i = 0; i < 4; ++i) {
    CaseSpec c{N(i + 1), 10, {{"zz", 1, 1}}};
    if (i == 1 || i == 2) c.recs.push_back({"kw", 1, 1});
    cases.push_back(c);
  }
  auto store = Make({1, 1, OccurrenceUnit::SameCase}, cases);
  TS_StringList list = List(*store, {"kw", "zz"});
  CrosstabInput in = Input(*store, list);
  CrosstabState state;
  CrosstabChoices ch;
  ch.CrossWithIndex = 2;
  ch.ValueKind = 1;
  ch.StatType = 5;
  state.BuildCrosstab(in, ch);
  EXPECT_EQ(state.CellText(1, 5), "0.000");
  // The cached value in list column 3 is 0, and is not taken as "no value".
  EXPECT_EQ(list.GetValue(0, 3), 0);
  ch.OneTail = true;
  state.ComputeCrosstabStatistics(in, ch, true);
  EXPECT_EQ(state.CellText(1, 5), "0.000");
  // The one-tailed P value of a zero statistic is shown as 0.500.
  EXPECT_EQ(state.CellText(1, 6), "0.500");
}

TEST_P(CrosstabTest, TextVariableGetsChiSquareAndLikelihoodOnly) {
  auto numeric = Make({1, 1, OccurrenceUnit::SameCase}, OrdinalCases(60, false));
  auto text = Make({1, 1, OccurrenceUnit::SameCase}, OrdinalCases(60, true));
  TS_StringList listN = List(*numeric, {"kw"});
  TS_StringList listT = List(*text, {"kw"});
  CrosstabInput inN = Input(*numeric, listN);
  CrosstabInput inT = Input(*text, listT);
  // The text values "A" to "D" form the same groups as 1 to 4, so types 1 and 2 must match the
  // numeric table exactly. All other types have no value for a text cross variable.
  for (int kind : {0, 1})
    for (int type = 1; type <= 12; ++type) {
      CrosstabState sN, sT;
      CrosstabChoices ch;
      ch.CrossWithIndex = 2;
      ch.ValueKind = kind;
      ch.StatType = type;
      sN.BuildCrosstab(inN, ch);
      sT.BuildCrosstab(inT, ch);
      EXPECT_TRUE(sN.Statistic(1).HasValue);
      EXPECT_EQ(sT.Statistic(1).HasValue, type <= 2) << type;
      if (type <= 2) {
        EXPECT_EQ(sT.Statistic(1).Value, sN.Statistic(1).Value);
        EXPECT_EQ(sT.Statistic(1).P, sN.Statistic(1).P);
      }
    }
}

// All statistics of the first keyword, every value kind.
std::vector<KeywordStatistic> AllStatistics(const CrosstabInput& in) {
  std::vector<KeywordStatistic> out;
  for (int kind = 0; kind < 3; ++kind)
    for (int type = 1; type <= 12; ++type) {
      CrosstabState s;
      CrosstabChoices ch;
      ch.CrossWithIndex = 2;
      ch.ValueKind = kind == 1 ? 1 : 0;
      ch.RelFreq = kind == 2;
      ch.StatType = type;
      s.BuildCrosstab(in, ch);
      out.push_back(s.Statistic(1));
    }
  return out;
}

void ExpectSameStatistics(const std::vector<KeywordStatistic>& a, const std::vector<KeywordStatistic>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].HasValue, b[i].HasValue) << i;
    EXPECT_NEAR(a[i].Value, b[i].Value, 1e-12) << i;
    EXPECT_NEAR(a[i].P, b[i].P, 1e-12) << i;
  }
}

TEST_P(CrosstabTest, CasesWithoutKeywordRecordsKeepTheirGroup) {
  // Group 4 holds only "zz"; cleaning the word list leaves its cases without
  // records and its value out of the table, but every case still counts with
  // its own value.
  std::vector<CaseSpec> cases = OrdinalCases(80, false);
  for (CaseSpec& c : cases)
    if (c.x.number == 4) c.recs = {{"zz", 1, 1}};
  auto whole = Make({1, 1, OccurrenceUnit::SameCase}, cases);
  auto cleaned = Make({1, 1, OccurrenceUnit::SameCase}, cases);
  // Only "kw" passes the predicate, so the group-4 cases are left with no records in the cleaned
  // store.
  cleaned->CleanWordList([](std::string_view k) { return k == "kw"; });
  TS_StringList listW = List(*whole, {"kw", "zz"});
  TS_StringList listC = List(*cleaned, {"kw"});
  CrosstabInput inW = Input(*whole, listW);
  CrosstabInput inC = Input(*cleaned, listC);
  CrosstabState s;
  CrosstabChoices ch;
  ch.CrossWithIndex = 2;
  s.BuildCrosstab(inC, ch);
  // Value 4 has no column, yet the cases of group 4 must still enter every statistic with their
  // own value.
  EXPECT_EQ(s.CrosstabMatrix->Cols(), 3);  // value 4 left out of the table
  ExpectSameStatistics(AllStatistics(inW), AllStatistics(inC));
}

TEST_P(CrosstabTest, AKeywordsRecordsInACaseAreSummed) {
  // The same counts split over two text variables and several units, or in
  // one record per case.
  std::vector<CaseSpec> split = OrdinalCases(60, false), whole = split;
  for (CaseSpec& c : split) {
    std::vector<Rec> recs;
    for (const Rec& r : c.recs) {
      // A frequency above 1 is split into 1 under text variable 1 and the rest under text variable
      // 2, so the total per case stays the same.
      if (std::string(r.keyword) == "kw" && r.freq > 1) {
        recs.push_back({"kw", 1, 1});
        recs.push_back({"kw", 2, r.freq - 1});
      } else {
        recs.push_back(r);
      }
    }
    c.recs = recs;
  }
  auto a = Make({2, 1, OccurrenceUnit::SameCase}, split);
  auto b = Make({1, 1, OccurrenceUnit::SameCase}, whole);
  TS_StringList listA = List(*a, {"kw", "zz"});
  TS_StringList listB = List(*b, {"kw", "zz"});
  ExpectSameStatistics(AllStatistics(Input(*a, listA)), AllStatistics(Input(*b, listB)));
}

// The same random records in memory and on disk give the same crosstabs.
TEST(CrosstabBackends, MemoryAndDiskGiveIdenticalCrosstabs) {
  test::TestFolders folders;
  std::vector<std::unique_ptr<CaseRecordStore>> stores;
  for (bool disk : {false, true}) {
    std::filesystem::create_directories(folders.folders.tempFolder / (disk ? "d" : "m"));
    auto store = std::make_unique<CaseRecordStore>(Layout{2, 2, OccurrenceUnit::SameSentence}, disk,
                                                   folders.folders.tempFolder / (disk ? "d" : "m"));
    // Both stores draw from the same seed, so they receive identical records.
    std::mt19937 rng(7);
    for (uint32_t c = 0; c < 300; ++c) {
      // About one case in 20 gets an empty value for the second cross variable.
      const bool empty = rng() % 20 == 0;
      store->BeginCase(c + 1, {N(static_cast<double>(rng() % 6) - 2),
                               empty ? CrossValue::Empty() : N(static_cast<double>(rng() % 30) * 0.5)});
      const int words = static_cast<int>(rng() % 12);
      for (int w = 0; w < words; ++w)
        store->AddCount("k" + std::to_string(rng() % 9), 1 + static_cast<int>(rng() % 2), 1 + rng() % 3,
                        0.5 + static_cast<double>(rng() % 3));
      store->EndCase(10 + rng() % 40, std::vector<double>{5, 7});
    }
    store->Finish();
    stores.push_back(std::move(store));
  }
  std::vector<std::string> keywords;
  // Keywords are listed from k8 down to k0, so rows do not follow store order.
  for (int k = 8; k >= 0; --k) keywords.push_back("k" + std::to_string(k));
  TS_StringList lists[2];
  for (int i = 0; i < 2; ++i)
    for (const std::string& k : keywords) lists[i].SetValue(lists[i].Add(k), 1, stores[static_cast<size_t>(i)]->GetWordTotal(k, 0));
  int compared = 0;
  for (int J = 0; J <= 4; ++J)
    for (int kind = 0; kind < 2; ++kind)
      for (int type : {0, 1, 2, 3, 5, 6, 11, 12}) {
        Grid grids[2];
        for (int i = 0; i < 2; ++i) {
          CrosstabInput in;
          in.Store = stores[static_cast<size_t>(i)].get();
          in.KeywordFreqList = &lists[i];
          in.ProcessedWords = 1;
          in.TextVariables = {"A", "B"};
          CrosstabState s;
          CrosstabChoices ch;
          ch.CrossWithIndex = J;
          ch.ValueKind = kind;
          ch.StatType = type;
          ch.DisplayStat = type % 4;
          s.BuildCrosstab(in, ch);
          grids[i] = s.GridTexts();
        }
        EXPECT_EQ(grids[0], grids[1]) << "J " << J << " kind " << kind << " type " << type;
        ++compared;
      }
  // 5 groupings * 2 value kinds * 8 types give 80 comparisons.
  EXPECT_EQ(compared, 80);
}

TEST(CrossMatrixOutput, PagesOfFifteenColumnsAppendedToTheReport) {
  Grid grid(3);
  grid[0].push_back("");
  grid[1].push_back("first");
  grid[2].push_back("second keyword is long");
  for (int c = 1; c <= 16; ++c) {
    grid[0].push_back(c == 16 ? "A heading too long" : " h" + std::to_string(c) + " ");
    grid[1].push_back(c == 16 ? "12345678.5" : "  " + std::to_string(c));
    grid[2].push_back("");
  }
  const std::string title = CrossMatrixTitle("Case occurrence", "GROUP", "Keyword", "Count");
  EXPECT_EQ(title, " Case occurrence by GROUP sorted by Keyword (Count)");
  // Compared as the lines of the written bytes.
  const std::vector<std::string> lines = SplitLines(JoinLinesCrlf(GridOutputLines(grid, title, "")));
  // Sixteen data columns make two pages of up to 15 columns each.
  ASSERT_EQ(lines.size(), 2u + 2 * 2 + 2 * 4 + 1);
  EXPECT_EQ(lines[0], title);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "    Page 1 of 2");
  EXPECT_EQ(lines[3], "");
  // The name column is 15 characters wide and each data column 10.
  EXPECT_EQ(lines[4].substr(0, 15 + 20), std::string(15, ' ') + "    h1        h2    ");
  EXPECT_EQ(lines[4].size(), 15u + 15 * 10);
  EXPECT_EQ(lines[5], "");
  // Keyword names are right-aligned in the name column.
  EXPECT_EQ(lines[6].substr(0, 15 + 20), "          first      1         2   ");
  // A name longer than 15 characters is cut to 15.
  EXPECT_EQ(lines[7].substr(0, 15), "second keyword ");
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(lines[9], "    Page 2 of 2");
  EXPECT_EQ(lines[10], "");
  EXPECT_EQ(lines[11], std::string(15, ' ') + "ading too ");
  EXPECT_EQ(lines[13], "          first1234567   ");

  test::TestFolders folders;
  const auto path = folders.root() / "LEXITUNE.OUT";
  SaveCrossMatrix(path, grid, title);
  const std::string fresh = ReadFileBytes(path);
  // A fresh file starts with the title and a blank line.
  EXPECT_EQ(fresh.substr(0, title.size() + 4), title + "\r\n\r\n");
  WriteFileBytesAtomic(path, "REPORT\r\nline \xe9\r\n");
  SaveCrossMatrix(path, grid, title);
  // An existing file keeps its bytes. A blank line follows them, then the same page text as in a
  // fresh file.
  EXPECT_EQ(ReadFileBytes(path), "REPORT\r\nline \xe9\r\n\r\n" + fresh);
}

}  // namespace crosstab_test
}  // namespace lexi
