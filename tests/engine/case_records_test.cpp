/*
 * Checks the per-case keyword records of the word count: how row texts and keys are built, and how
 * a CaseRecordStore holds, merges, totals, groups and cleans rows, each parameterised test running
 * once with memory rows and once with disk rows. A case is opened by BeginCase with its record
 * number and cross values, filled either by AddCount calls or by one AddOrderedRows call, never
 * both, and closed by EndCase or dropped by AbandonCase. Random counts are checked against a
 * reference built from row texts in a sorted map, and the memory and disk stores against each
 * other. The row storages beneath the store are tested directly across their block boundaries.
 */
#include "engine/CaseRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/TextFile.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace case_records_test {

using Layout = CaseRecordStore::Layout;

// A row as read back: its text and stat slots 1 to 6. The expected rows show slot 1 as the
// frequency (the word total on the case row), slot 3 as the record number and slot 4 as the order
// of first insertion, 1 for the case row and from 2 on for keyword rows.
struct Row {
  std::string text;
  double s1, s2, s3, s4, s5, s6;
  friend bool operator==(const Row&, const Row&) = default;
};

// Walks every row of the store in the given case order; the callback returns true to keep going.
std::vector<Row> Rows(const CaseRecordStore& store,
                      CaseRecordStore::CaseOrder order = CaseRecordStore::CaseOrder::Reading) {
  std::vector<Row> rows;
  store.ForEachRowText(
      [&](std::string_view text, const ItemStats& st) {
        rows.push_back(Row{std::string(text), st.Slot(1), st.Slot(2), st.Slot(3), st.Slot(4), st.Slot(5), st.Slot(6)});
        return true;
      },
      order);
  return rows;
}

std::vector<std::string> Texts(const CaseRecordStore& store) {
  std::vector<std::string> t;
  for (const Row& r : Rows(store)) t.push_back(r.text);
  return t;
}

// Group labels, case counts and word counts of a CrossGroups, in group order.
std::vector<std::string> Labels(const CrossGroups& g) {
  std::vector<std::string> l;
  for (const CrossGroup& grp : g.groups) l.push_back(grp.label);
  return l;
}

std::vector<double> Cases(const CrossGroups& g) {
  std::vector<double> v;
  for (const CrossGroup& grp : g.groups) v.push_back(grp.cases);
  return v;
}

std::vector<double> Words(const CrossGroups& g) {
  std::vector<double> v;
  for (const CrossGroup& grp : g.groups) v.push_back(grp.words);
  return v;
}

// Short makers for numeric, text and empty cross values.
CrossValue N(double x) { return CrossValue::Num(x); }
CrossValue T(std::string s) { return CrossValue::Txt(std::move(s)); }
CrossValue E() { return CrossValue::Empty(); }

// ---------------------------------------------------------------- plain texts

TEST(CaseRecordKeys, UnitSuffixForEveryUnit) {
  // Items 0 and 1 add only TAB 1; items 2 to 5 take the paragraph, sentence, section and word
  // counter in that order, so item 3 gives TAB 3 TAB 1; item -1 and the out-of-range 6 both give
  // unit 1 as TAB 1 TAB 1.
  UnitCounters c;
  c.paragraph = 4;
  c.sentence = 3;
  c.section = 2;
  c.word = 17;
  struct Case {
    int item;
    std::string suffix;
  } cases[] = {{0, "\t1"}, {1, "\t1"}, {2, "\t4\t1"}, {3, "\t3\t1"}, {4, "\t2\t1"}, {5, "\t17\t1"}, {-1, "\t1\t1"}, {6, "\t1\t1"}};
  for (const Case& k : cases) {
    const OccurrenceUnit u = OccurrenceUnitFromItem(k.item);
    EXPECT_EQ(OccurrenceUnitSuffix(u, UnitNumber(u, c)), k.suffix) << "item " << k.item;
  }
}

TEST(CaseRecordKeys, CaseKeyShapes) {
  // A key is the keyword, the record number, each cross value and, with more than one text
  // variable, the text variable, all TAB-separated: the two-variable key ends in 2 for cross value
  // 2, then 2 for text variable 2. Numbers lose trailing zeros and an empty value leaves an empty
  // field.
  const std::vector<CrossValue> cross = {N(2), T("A\tB"), E(), N(-1.5)};
  EXPECT_EQ(BuildCaseKey("!!!!!!", 7, {}, 1, 1), "!!!!!!\t7");
  EXPECT_EQ(BuildCaseKey("kw", 7, std::span(cross).first(1), 2, 2), "kw\t7\t2\t2");
  // A TAB inside a text value never adds a field.
  EXPECT_EQ(BuildCaseKey("", 1000001, cross, 1, 1), "\t1000001\t2\tA B\t\t-1.5");
}

TEST(CaseRecordKeys, CrossValuesFromTheDataFile) {
  // Character values drop trailing blanks and are empty when all blank; a logical becomes T, a
  // date its eight-digit text, and a missing date or a NaN number counts as empty.
  EXPECT_TRUE(CrossValue::FromXValue(XValue{}).IsEmpty());
  EXPECT_TRUE(CrossValue::FromXValue(XValue::Char("    ")).IsEmpty());
  EXPECT_EQ(CrossValue::FromXValue(XValue::Char("M   ")), T("M"));
  EXPECT_EQ(CrossValue::FromXValue(XValue::Num(-9)), N(-9));
  EXPECT_EQ(CrossValue::FromXValue(XValue::Log(true)), T("T"));
  EXPECT_EQ(CrossValue::FromXValue(XValue::Dat(XDate{2451545})), T("20000101"));
  EXPECT_EQ(CrossValue::FromXValue(XValue::Dat(XDate{2460311})), T("20240101"));
  EXPECT_TRUE(CrossValue::FromXValue(XValue::Dat(XDate{})).IsEmpty());
  EXPECT_FALSE(N(-9) == E());
  EXPECT_TRUE(N(std::nan("")).IsEmpty());
}

TEST(CaseRecordKeys, FieldSpecification) {
  FieldSpec spec;
  spec.AddFieldSpec("CASENO", "I", 10, 2);
  spec.AddFieldSpec("WORDS", "C", 30, 0);
  spec.AddFieldSpec("FREQ", "B", 4, 1);
  spec.AddFieldSpec("AGE", "N", 5, 2);
  EXPECT_EQ(spec.Text, "CASENO,N,6,0;WORDS,C,30,0;FREQ,DOUBLE,8,0;AGE,N,5,2;");
  spec.ClearFieldSpec();
  EXPECT_EQ(spec.Text, "");
}

// ------------------------------------------------------- over both back-ends

class CaseRecordStoreTest : public ::testing::TestWithParam<bool> {
 protected:
  // The test parameter chooses disk rows (true) or memory rows.
  std::unique_ptr<CaseRecordStore> Make(const Layout& layout) {
    return std::make_unique<CaseRecordStore>(layout, GetParam(), folders_.folders.tempFolder);
  }
  test::TestFolders folders_;
};

INSTANTIATE_TEST_SUITE_P(Backends, CaseRecordStoreTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Disk" : "Memory"; });

TEST_P(CaseRecordStoreTest, RowShapesForOneAndTwoTextVariables) {
  // Layout is text variable count, cross variable count, unit. SameCase and SameDocument add only
  // TAB 1, None adds TAB 1 TAB 1 whatever unit number is passed, and the others keep it, so
  // SameParagraph with unit 4 gives TAB 4 TAB 1. With two or more text variables the case row
  // carries text variable 1 after the cross values.
  struct Case {
    Layout layout;
    std::vector<CrossValue> cross;
    int textVar;
    uint32_t unit;
    std::string caseRow, keywordRow;
  } cases[] = {
      {{1, 0, OccurrenceUnit::SameSentence}, {}, 1, 3, "!!!!!!\t7", "kw\t7\t3\t1"},
      {{1, 0, OccurrenceUnit::SameCase}, {}, 1, 3, "!!!!!!\t7", "kw\t7\t1"},
      {{1, 1, OccurrenceUnit::SameDocument}, {N(2)}, 1, 9, "!!!!!!\t7\t2", "kw\t7\t2\t1"},
      {{1, 1, OccurrenceUnit::SameParagraph}, {N(2)}, 1, 4, "!!!!!!\t7\t2", "kw\t7\t2\t4\t1"},
      {{1, 0, OccurrenceUnit::UserSection}, {}, 1, 5, "!!!!!!\t7", "kw\t7\t5\t1"},
      {{1, 0, OccurrenceUnit::WindowOfWords}, {}, 1, 12, "!!!!!!\t7", "kw\t7\t12\t1"},
      {{1, 0, OccurrenceUnit::None}, {}, 1, 12, "!!!!!!\t7", "kw\t7\t1\t1"},
      {{2, 1, OccurrenceUnit::SameCase}, {N(2)}, 2, 1, "!!!!!!\t7\t2\t1", "kw\t7\t2\t2\t1"},
      {{2, 1, OccurrenceUnit::SameSentence}, {N(2)}, 2, 3, "!!!!!!\t7\t2\t1", "kw\t7\t2\t2\t3\t1"},
      {{3, 2, OccurrenceUnit::None}, {T("x\ty"), E()}, 3, 8, "!!!!!!\t7\tx y\t\t1", "kw\t7\tx y\t\t3\t1\t1"},
  };
  for (const Case& k : cases) {
    auto store = Make(k.layout);
    store->BeginCase(7, k.cross);
    store->AddCount("kw", k.textVar, k.unit, 1.5);
    // EndCase gives the case row its word total, 10, in slot 1.
    store->EndCase(10);
    const auto rows = Rows(*store);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (Row{k.caseRow, 10, 1, 7, 1, 0, 0}));
    EXPECT_EQ(rows[1], (Row{k.keywordRow, 1.5, 1, 7, 2, 0, 0}));
  }
}

TEST_P(CaseRecordStoreTest, RowsOfACaseMergeByKeyAndComeInByteOrder) {
  // Rows with the same keyword, text variable and unit merge by adding frequencies and keep the
  // order of their first call, so kw at unit 10 sums 1 + 2 = 3 with order 2 and kw at unit 2 sums
  // 0.75 with order 4; upper-case KW is a keyword of its own and sorts before kw by byte value.
  auto store = Make({2, 0, OccurrenceUnit::SameSentence});
  store->BeginCase(3, {});
  store->AddCount("kw", 1, 10, 1);   // order 2
  store->AddCount("kw2", 1, 1, 1);   // order 3
  store->AddCount("kw", 1, 2, 0.5);  // order 4
  store->AddCount("kw", 1, 10, 2);   // merges with order 2
  store->AddCount("kw", 2, 1, 1);    // order 5
  store->AddCount("KW", 1, 1, 1);    // order 6
  store->AddCount("kw", 1, 2, 0.25); // merges with order 4
  store->EndCase(9);
  // Byte order of the whole row texts: "kw\t" < "kw2", "10" < "2".
  const std::vector<Row> expected = {
      {"!!!!!!\t3\t1", 9, 1, 3, 1, 0, 0},     {"KW\t3\t1\t1\t1", 1, 1, 3, 6, 0, 0},
      {"kw\t3\t1\t10\t1", 3, 1, 3, 2, 0, 0},   {"kw\t3\t1\t2\t1", 0.75, 1, 3, 4, 0, 0},
      {"kw\t3\t2\t1\t1", 1, 1, 3, 5, 0, 0},    {"kw2\t3\t1\t1\t1", 1, 1, 3, 3, 0, 0},
  };
  EXPECT_EQ(Rows(*store), expected);
}

TEST_P(CaseRecordStoreTest, LongKeywordsAndLargeRecordNumbersStayWhole) {
  // A 35-character keyword and its 30-character prefix stay distinct rows and totals, and a
  // seven-digit record number is written in full.
  const std::string keyword35 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_12345678";
  ASSERT_EQ(keyword35.size(), 35u);
  const std::string prefix30 = keyword35.substr(0, 30);
  auto store = Make({1, 0, OccurrenceUnit::SameCase});
  store->BeginCase(1234567, {});
  store->AddCount(keyword35, 1, 1, 2);
  store->AddCount(prefix30, 1, 1, 5);
  store->EndCase(7);
  EXPECT_EQ(Texts(*store), (std::vector<std::string>{"!!!!!!\t1234567", prefix30 + "\t1234567\t1",
                                                     keyword35 + "\t1234567\t1"}));
  EXPECT_EQ(store->GetWordTotal(keyword35, 0), 2);
  EXPECT_EQ(store->GetWordTotal(prefix30, 0), 5);
}

TEST_P(CaseRecordStoreTest, GetWordTotalSumsAndCountsRows) {
  // Cases 1 to 3 hold kw 1, 2 and 4 times at unit 1, so kind 0 sums 7 and kind 1 counts 3 rows;
  // other sums 3 × 0.5 = 1.5. Case 4 has only its case row. A keyword with a trailing TAB matches
  // no row, though every kw row text starts with kw and a TAB.
  auto store = Make({1, 0, OccurrenceUnit::SameCase});
  const double freq[] = {1, 2, 4};
  for (uint32_t r = 1; r <= 3; ++r) {
    store->BeginCase(r, {});
    for (int i = 0; i < freq[r - 1]; ++i) store->AddCount("kw", 1, 1, 1);
    store->AddCount("other", 1, 1, 0.5);
    store->EndCase(10);
  }
  store->BeginCase(4, {});
  store->EndCase(3);
  EXPECT_EQ(store->GetWordTotal("kw", 0), 7);
  EXPECT_EQ(store->GetWordTotal("kw", 1), 3);
  EXPECT_EQ(store->GetWordTotal("other", 0), 1.5);
  EXPECT_EQ(store->GetWordTotal("other", 1), 3);
  EXPECT_EQ(store->GetWordTotal("kw\t", 0), 0);
  EXPECT_EQ(store->GetWordTotal("absent", 1), 0);

  // With a unit, kind 1 counts rows, not cases.
  auto bySentence = Make({1, 0, OccurrenceUnit::SameSentence});
  bySentence->BeginCase(1, {});
  bySentence->AddCount("kw", 1, 1, 1);
  bySentence->AddCount("kw", 1, 2, 1);
  bySentence->AddCount("kw", 1, 2, 1);
  bySentence->EndCase(3);
  EXPECT_EQ(bySentence->GetWordTotal("kw", 0), 3);
  EXPECT_EQ(bySentence->GetWordTotal("kw", 1), 2);
}

TEST_P(CaseRecordStoreTest, GroupsOfKeywordsRecordNumbersAndTextVariables) {
  // Record 12 (i = 1) has no keyword row; each case's word total is 10 times its position and its
  // per-text-variable totals 4 and 6 times it.
  auto store = Make({2, 1, OccurrenceUnit::SameCase});
  // Record numbers around 900,000 and 1,000,000 keep their numeric order.
  const uint32_t recs[] = {1000001, 12, 899999, 900000, 3};
  for (uint32_t i = 0; i < 5; ++i) {
    store->BeginCase(recs[i], {N(1)});
    if (i != 1) store->AddCount("kw", 1 + i % 2, 1, 1);
    store->EndCase(10.0 * (i + 1), std::vector<double>{4.0 * (i + 1), 6.0 * (i + 1)});
  }
  const std::vector<std::string> keywords = {"kw", "zz"};

  TS_StringList keywordFreqList;
  keywordFreqList.Add("zz");
  keywordFreqList.Add("kw");
  // Item 0 groups by keyword in the order of the list given.
  CrossGroups g0 = store->GetTempValue(0, keywordFreqList);
  EXPECT_EQ(Labels(g0), (std::vector<std::string>{"zz", "kw"}));
  EXPECT_EQ(Cases(g0), (std::vector<double>{0, 0}));

  // Item 1 groups by record number in numeric order, not reading order: record 3, the fifth case,
  // has 50 words. caseColumn maps each case, in reading order, to its column, so the first case,
  // record 1000001, is column 4.
  CrossGroups g1 = store->GetTempValue(1, keywords);
  EXPECT_EQ(Labels(g1), (std::vector<std::string>{"3", "12", "899999", "900000", "1000001"}));
  EXPECT_EQ(Cases(g1), (std::vector<double>{1, 1, 1, 1, 1}));
  EXPECT_EQ(Words(g1), (std::vector<double>{50, 20, 30, 40, 10}));
  EXPECT_EQ(g1.caseColumn, (std::vector<int32_t>{4, 1, 2, 3, 0}));

  // As `CrossGroupList`: replaces what the list held, unsorted, slots 1, 2 and 5.
  TS_StringList crossGroupList;
  crossGroupList.SetSorted(true);
  crossGroupList.Add("old");
  g1.FillCrossGroupList(crossGroupList);
  EXPECT_FALSE(crossGroupList.Sorted());
  EXPECT_EQ(crossGroupList.Lines(), (std::vector<std::string>{"3", "12", "899999", "900000", "1000001"}));
  EXPECT_EQ(crossGroupList.GetValue(0, 1), 1);
  EXPECT_EQ(crossGroupList.GetValue(0, 2), 1);
  EXPECT_EQ(crossGroupList.GetValue(0, 5), 50);
  EXPECT_EQ(crossGroupList.GetValue(4, 5), 10);

  // After the single cross variable at item 2, item 3 is the text variables: all five cases count
  // for both, with words 4+8+12+16+20 = 60 and 6+12+18+24+30 = 90.
  CrossGroups gv = store->GetTempValue(3, keywords);  // "<variables>"
  EXPECT_EQ(Labels(gv), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Cases(gv), (std::vector<double>{5, 5}));
  EXPECT_EQ(Words(gv), (std::vector<double>{60, 90}));
  KeywordRow row;
  row.textVar = 2;
  EXPECT_EQ(gv.ColumnOf(0, row), 1);

  // Items past the last group kind, and negative ones, are refused.
  EXPECT_THROW(store->GetTempValue(4, keywords), std::out_of_range);
  EXPECT_THROW(store->GetTempValue(-1, keywords), std::out_of_range);
}

TEST_P(CaseRecordStoreTest, GroupsOfANumericCrossVariable) {
  // A value gets a group once one of its cases has a keyword row, and then every case with it
  // counts: value 2 gathers records 1 and 6, 10 + 4 = 14 words; 77 has no keyword row, so no group
  // and column -1. The empty value comes last, labelled Missing.
  auto store = Make({1, 1, OccurrenceUnit::SameCase});
  struct C {
    CrossValue value;
    bool hasKeyword;
    double words;
  } cases[] = {
      {N(2), true, 10},      {E(), true, 7},      {N(-9), true, 5},      {N(1000000), true, 1},
      {N(-3.5), true, 2},    {N(2), false, 4},    {N(900000), true, 3},  {N(77), false, 6},
      {E(), false, 8},       {N(-9), true, 9},
  };
  uint32_t rec = 1;
  for (const C& c : cases) {
    store->BeginCase(rec++, {c.value});
    if (c.hasKeyword) store->AddCount("kw", 1, 1, 1);
    store->EndCase(c.words);
  }
  CrossGroups g = store->GetTempValue(2, std::vector<std::string>{"kw"});
  // Numbers in numeric order, the empty value on its own; 77 has no keyword row.
  EXPECT_EQ(Labels(g), (std::vector<std::string>{"-9", "-3.5", "2", "900000", "1000000", "Missing"}));
  EXPECT_EQ(Cases(g), (std::vector<double>{2, 1, 2, 1, 1, 2}));
  EXPECT_EQ(Words(g), (std::vector<double>{14, 2, 14, 3, 1, 15}));
  EXPECT_TRUE(g.groups.back().value.IsEmpty());
  EXPECT_EQ(g.groups.front().value, N(-9));
  EXPECT_EQ(g.caseColumn, (std::vector<int32_t>{2, 5, 0, 4, 1, 2, 3, -1, 5, 0}));
}

TEST_P(CaseRecordStoreTest, GroupsOfATextCrossVariable) {
  // Item 3 is the second cross variable. Text labels sort by byte, A and B before a; record 5
  // holds only other, yet its value a still makes a group, so with value 77 above it shows that a
  // keyword row of any keyword gives a value its group.
  auto store = Make({1, 2, OccurrenceUnit::SameCase});
  const char* sex[] = {"B", "A", "B", "A", "a"};
  for (uint32_t i = 0; i < 5; ++i) {
    store->BeginCase(i + 1, {N(i), T(sex[i])});
    store->AddCount(i == 4 ? "other" : "kw", 1, 1, 1);
    store->EndCase(1);
  }
  CrossGroups g = store->GetTempValue(3, std::vector<std::string>{"kw"});
  EXPECT_EQ(Labels(g), (std::vector<std::string>{"A", "B", "a"}));
  EXPECT_EQ(Cases(g), (std::vector<double>{2, 2, 1}));
  // The first row is record 1's case row with both cross values, 0 and B.
  EXPECT_EQ(Texts(*store)[0], "!!!!!!\t1\t0\tB");

  // Numbers come before texts in one variable.
  auto mixed = Make({1, 1, OccurrenceUnit::SameCase});
  // All four cases share record number 1; the texts sort among themselves by byte.
  for (CrossValue v : {T("10"), N(10), T("-1"), N(-1)}) {
    mixed->BeginCase(1, {v});
    mixed->AddCount("kw", 1, 1, 1);
    mixed->EndCase(1);
  }
  EXPECT_EQ(Labels(mixed->GetTempValue(2, std::vector<std::string>{})),
            (std::vector<std::string>{"-1", "10", "-1", "10"}));
}

TEST_P(CaseRecordStoreTest, CleaningKeepsCasesInTheCaseTable) {
  // Cleaning drops the rows of drop but keeps all four cases: RowCount counts keyword rows only,
  // and records 2 and 4, left without rows, show no case row in the row texts. Value 1 keeps
  // record 2's words, 5 + 6 = 11, while value 3, whose only case lost its rows, loses its group;
  // record-number groups keep all four.
  auto store = Make({1, 1, OccurrenceUnit::SameCase});
  store->BeginCase(1, {N(1)});
  store->AddCount("keep", 1, 1, 1);
  store->AddCount("drop", 1, 1, 1);
  store->EndCase(5);
  store->BeginCase(2, {N(1)});
  store->AddCount("drop", 1, 1, 2);  // its only keyword
  store->EndCase(6);
  store->BeginCase(3, {N(2)});
  store->AddCount("keep", 1, 1, 3);
  store->EndCase(7);
  store->BeginCase(4, {N(3)});
  store->AddCount("drop", 1, 1, 1);  // the only case of value 3
  store->EndCase(8);
  store->CleanWordList([](std::string_view k) { return k != "drop"; });

  EXPECT_EQ(store->CaseCount(), 4u);
  EXPECT_EQ(store->RowCount(), 2u);
  EXPECT_EQ(store->GetWordTotal("drop", 0), 0);
  EXPECT_EQ(store->GetWordTotal("keep", 0), 4);
  EXPECT_EQ(Texts(*store), (std::vector<std::string>{"!!!!!!\t1\t1", "keep\t1\t1\t1", "!!!!!!\t3\t2", "keep\t3\t2\t1"}));

  CrossGroups g = store->GetTempValue(2, std::vector<std::string>{"keep"});
  EXPECT_EQ(Labels(g), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(Cases(g), (std::vector<double>{2, 1}));  // record 2 still in group 1
  EXPECT_EQ(Words(g), (std::vector<double>{11, 7}));
  CrossGroups g1 = store->GetTempValue(1, std::vector<std::string>{"keep"});
  EXPECT_EQ(Labels(g1), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST_P(CaseRecordStoreTest, RecordNumberOrderAndEarlyStop) {
  // Cases are read in record-number order whatever order they came in, and a false return stops
  // the walk after the second case.
  auto store = Make({1, 0, OccurrenceUnit::SameCase});
  for (uint32_t r : {30u, 10u, 20u}) {
    store->BeginCase(r, {});
    store->AddCount("w" + std::to_string(r), 1, 1, 1);
    store->EndCase(1);
  }
  std::vector<std::string> texts;
  for (const Row& r : Rows(*store, CaseRecordStore::CaseOrder::RecordNumber)) texts.push_back(r.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"!!!!!!\t10", "w10\t10\t1", "!!!!!!\t20", "w20\t20\t1",
                                             "!!!!!!\t30", "w30\t30\t1"}));
  std::vector<uint32_t> seen;
  store->ForEachCase(
      [&](uint32_t ci, std::span<const KeywordRow> rows) {
        seen.push_back(store->RecordNumber(ci));
        EXPECT_EQ(rows.size(), 1u);
        return seen.size() < 2;
      },
      CaseRecordStore::CaseOrder::RecordNumber);
  EXPECT_EQ(seen, (std::vector<uint32_t>{10, 20}));
}

TEST_P(CaseRecordStoreTest, MisuseIsRefused) {
  // A case must be open to take counts, must give one value per cross variable and a text variable
  // within the layout, and cannot be opened twice; AbandonCase discards an open case with all it
  // took.
  auto store = Make({2, 1, OccurrenceUnit::SameCase});
  EXPECT_THROW(store->AddCount("kw", 1, 1, 1), std::logic_error);
  EXPECT_THROW(store->BeginCase(1, {}), std::invalid_argument);
  store->BeginCase(1, {N(1)});
  EXPECT_THROW(store->AddCount("kw", 3, 1, 1), std::invalid_argument);
  EXPECT_THROW(store->BeginCase(2, {N(1)}), std::logic_error);
  store->AddCount("kw", 2, 1, 1);
  // Rows handed over at once replace the counting of the case, never add to it.
  KeywordRow row;
  row.keyword = store->KeywordIdFor("kw");
  EXPECT_THROW(store->AddOrderedRows({&row, 1}), std::logic_error);
  store->AbandonCase();
  store->BeginCase(2, {N(1)});
  // An id the store never handed out is refused.
  row.keyword = 99;
  EXPECT_THROW(store->AddOrderedRows({&row, 1}), std::out_of_range);
  row.keyword = store->KeywordIdFor("kw");
  store->AddOrderedRows({&row, 1});
  EXPECT_THROW(store->AddCount("kw", 1, 1, 1), std::logic_error);
  store->AbandonCase();
  EXPECT_EQ(store->CaseCount(), 0u);
  EXPECT_EQ(store->RowCount(), 0u);
}

// --------------------------------------------------- against the row texts

// A random count: cases with cross values and keyword occurrences.
struct Occurrence {
  // One keyword occurrence: its text variable, the unit counters at that point and the weight it
  // adds.
  std::string keyword;
  int textVar;
  UnitCounters counters;
  double weight;
};
struct FixtureCase {
  uint32_t recNo;
  std::vector<CrossValue> cross;
  std::vector<Occurrence> occurrences;
  double wordTotal;
};

// Builds a repeatable random count: record numbers 1 to 2,000,000 in no order and possibly
// repeated; cross values empty, small integers, multiples of 450000.5 or a letter A to C with an
// optional trailing TAB; counters only grow within a case, so unit numbers never fall; weights
// 0.25 to 1 in quarters and a word total of at least the number of occurrences.
std::vector<FixtureCase> RandomCount(std::mt19937& rng, int cases, int tvc, int cvc, int maxOccurrences) {
  const std::vector<std::string> words = {"A", "AB", "A_B", "B", "b", "ZZ", "_A", "\xC9T\xC9",
                                          "A_VERY_LONG_CATEGORY_NAME_OF_MORE_THAN_30", "9"};
  std::vector<FixtureCase> out;
  for (int c = 0; c < cases; ++c) {
    FixtureCase fc;
    fc.recNo = static_cast<uint32_t>(rng() % 2000000 + 1);
    for (int v = 0; v < cvc; ++v) {
      switch (rng() % 4) {
        case 0: fc.cross.push_back(E()); break;
        case 1: fc.cross.push_back(N(static_cast<int>(rng() % 7) - 3)); break;
        case 2: fc.cross.push_back(N((rng() % 3) * 450000.5)); break;
        default: fc.cross.push_back(T(std::string(1, static_cast<char>('A' + rng() % 3)) + (rng() % 2 ? "\t" : "")));
      }
    }
    const int n = static_cast<int>(rng() % (maxOccurrences + 1));
    UnitCounters counters;
    for (int i = 0; i < n; ++i) {
      if (rng() % 4 == 0) ++counters.sentence;
      if (rng() % 8 == 0) ++counters.paragraph;
      if (rng() % 16 == 0) ++counters.section;
      ++counters.word;
      fc.occurrences.push_back({words[rng() % words.size()], static_cast<int>(rng() % tvc) + 1, counters,
                                (rng() % 4 + 1) * 0.25});
    }
    fc.wordTotal = n + static_cast<double>(rng() % 5);
    out.push_back(std::move(fc));
  }
  return out;
}

// Feeds a count through AddCount, taking each unit number from the occurrence's counters under the
// store's unit.
void Store(CaseRecordStore& store, const std::vector<FixtureCase>& count) {
  const OccurrenceUnit unit = store.GetLayout().unit;
  for (const FixtureCase& fc : count) {
    store.BeginCase(fc.recNo, fc.cross);
    for (const Occurrence& o : fc.occurrences)
      store.AddCount(o.keyword, o.textVar, UnitNumber(unit, o.counters), o.weight);
    store.EndCase(fc.wordTotal);
  }
}

// The same count with each case's rows gathered and ordered by the caller
// (RowTextLess) and handed over at once.
void StoreOrdered(CaseRecordStore& store, const std::vector<FixtureCase>& count) {
  const Layout& layout = store.GetLayout();
  for (const FixtureCase& fc : count) {
    store.BeginCase(fc.recNo, fc.cross);
    std::vector<KeywordRow> rows;
    for (const Occurrence& o : fc.occurrences) {
      const uint32_t id = store.KeywordIdFor(o.keyword);
      const uint32_t unit = UnitNumber(layout.unit, o.counters);
      // Occurrences with the same keyword id, text variable and unit number merge here as AddCount
      // merges them.
      auto same = [&](const KeywordRow& r) { return r.keyword == id && r.textVar == o.textVar && r.unit == unit; };
      if (auto it = std::find_if(rows.begin(), rows.end(), same); it != rows.end()) {
        it->frequency += o.weight;
        continue;
      }
      KeywordRow r;
      r.frequency = o.weight;
      r.keyword = id;
      r.unit = unit;
      r.textVar = static_cast<uint16_t>(o.textVar);
      // Orders start at 2 and follow first appearance, the case row holding 1.
      r.order = static_cast<uint32_t>(rows.size() + 2);
      rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end(), [&](const KeywordRow& a, const KeywordRow& b) {
      return CaseRecordStore::RowTextLess(layout, store.KeywordText(a.keyword), a.textVar, a.unit,
                                          store.KeywordText(b.keyword), b.textVar, b.unit);
    });
    store.AddOrderedRows(rows);
    store.EndCase(fc.wordTotal);
  }
}

// The rows as the word count builds them: one sorted list of row texts per
// case, a new text appended with the next order, an old one adding its weight.
std::vector<Row> ReferenceRows(const Layout& layout, const std::vector<FixtureCase>& count) {
  std::vector<Row> rows;
  for (const FixtureCase& fc : count) {
    // std::map orders std::string keys by unsigned byte comparison, the order the store must give.
    std::map<std::string, std::pair<double, int>> list;
    const std::string caseRow = BuildCaseKey("!!!!!!", fc.recNo, fc.cross, layout.textVarCount, 1);
    list[caseRow] = {fc.wordTotal, 1};
    for (const Occurrence& o : fc.occurrences) {
      const std::string key = BuildCaseKey(o.keyword, fc.recNo, fc.cross, layout.textVarCount, o.textVar) +
                              OccurrenceUnitSuffix(layout.unit, UnitNumber(layout.unit, o.counters));
      // A new row text takes the next order, 1 for the case row inserted first; a repeat only adds
      // its weight.
      auto [it, added] = list.try_emplace(key, 0.0, static_cast<int>(list.size()) + 1);
      it->second.first += o.weight;
    }
    // The case row first (no keyword sorts before it here), then byte order.
    for (const auto& [text, v] : list)
      rows.push_back(Row{text, v.first, 1, static_cast<double>(fc.recNo), static_cast<double>(v.second), 0, 0});
  }
  return rows;
}

TEST_P(CaseRecordStoreTest, RowsMatchTheRowTextsOfTheCount) {
  // The generator runs on across layouts, so each of the 14 layouts gets its own count of 40 cases
  // with two cross variables.
  std::mt19937 rng(12);
  for (int tvc : {1, 3}) {
    for (int item = -1; item <= 5; ++item) {
      const Layout layout{tvc, 2, OccurrenceUnitFromItem(item)};
      const auto count = RandomCount(rng, 40, tvc, 2, 30);
      auto store = Make(layout);
      Store(*store, count);
      ASSERT_EQ(Rows(*store), ReferenceRows(layout, count)) << "tvc " << tvc << " unit " << item;
      auto ordered = Make(layout);
      StoreOrdered(*ordered, count);
      ASSERT_EQ(Rows(*ordered), ReferenceRows(layout, count)) << "ordered, tvc " << tvc << " unit " << item;
    }
  }
}

// Every stored row as read back, case by case, with its case index.
std::vector<std::pair<uint32_t, KeywordRow>> StoredRows(const CaseRecordStore& store,
                                                        CaseRecordStore::CaseOrder order) {
  std::vector<std::pair<uint32_t, KeywordRow>> out;
  store.ForEachCase(
      [&](uint32_t caseIndex, std::span<const KeywordRow> rows) {
        for (const KeywordRow& r : rows) out.emplace_back(caseIndex, r);
        return true;
      },
      order);
  return out;
}

// Rows are equal when all five stored fields match.
bool SameRow(const KeywordRow& a, const KeywordRow& b) {
  return a.frequency == b.frequency && a.keyword == b.keyword && a.unit == b.unit && a.order == b.order &&
         a.textVar == b.textVar;
}

// Rows handed over at once with a unit number are stored as AddCount
// stores them: with unit 1 where the unit has no numbers, with their
// number where it has.
TEST_P(CaseRecordStoreTest, OrderedRowsTakeTheUnitAsCountedRowsDo) {
  constexpr uint32_t kUnit = 3;
  struct Case {
    Layout layout;
    uint32_t storedUnit;
  } cases[] = {{{1, 0, OccurrenceUnit::SameCase}, 1},
               {{2, 0, OccurrenceUnit::SameDocument}, 1},
               {{1, 0, OccurrenceUnit::None}, 1},
               {{1, 0, OccurrenceUnit::SameSentence}, kUnit}};
  for (const auto& [layout, storedUnit] : cases) {
    // The last text variable, so the two-variable layout stores rows of text variable 2.
    const int textVar = layout.textVarCount;
    auto counted = Make(layout);
    counted->BeginCase(7, {});
    counted->AddCount("a", textVar, kUnit, 1.5);
    counted->AddCount("b", textVar, kUnit, 2);
    counted->EndCase(10);
    auto ordered = Make(layout);
    ordered->BeginCase(7, {});
    std::vector<KeywordRow> rows(2);
    const double frequencies[] = {1.5, 2};
    const char* keywords[] = {"a", "b"};
    for (size_t k = 0; k < rows.size(); ++k) {
      rows[k].frequency = frequencies[k];
      rows[k].keyword = ordered->KeywordIdFor(keywords[k]);
      rows[k].textVar = static_cast<uint16_t>(textVar);
      rows[k].unit = kUnit;
      rows[k].order = static_cast<uint32_t>(k + 2);
    }
    ordered->AddOrderedRows(rows);
    ordered->EndCase(10);
    const auto want = StoredRows(*counted, CaseRecordStore::CaseOrder::Reading);
    const auto got = StoredRows(*ordered, CaseRecordStore::CaseOrder::Reading);
    ASSERT_EQ(got.size(), rows.size()) << "unit " << static_cast<int>(layout.unit);
    ASSERT_EQ(want.size(), got.size());
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_TRUE(SameRow(got[k].second, want[k].second)) << "unit " << static_cast<int>(layout.unit) << " row " << k;
      EXPECT_EQ(got[k].second.unit, storedUnit) << "unit " << static_cast<int>(layout.unit);
    }
    // The row texts of both stores agree as well.
    EXPECT_EQ(Rows(*ordered), Rows(*counted)) << "unit " << static_cast<int>(layout.unit);
  }
}

// The same count in memory and on disk gives the same rows, totals and
// groups; the disk count is large enough to pass the write buffer. The
// memory store keeps its rows narrow for one text variable and a unit
// without numbers, wide otherwise; both must read back as the disk's.
TEST(CaseRecordStoreBackends, MemoryAndDiskAgree) {
  // Rows merge more without text variables and unit numbers: more cases
  // there, to pass the write buffer all the same.
  const struct {
    Layout layout;
    int cases;
    bool numbered;  // rows with a text variable or unit other than 1
  } runs[] = {
      {{2, 2, OccurrenceUnit::WindowOfWords}, 1500, true},
      {{1, 2, OccurrenceUnit::SameCase}, 6000, false},
      {{1, 2, OccurrenceUnit::SameSentence}, 2000, true},
      {{2, 2, OccurrenceUnit::SameDocument}, 3500, true},
  };
  for (const auto& [layout, cases, numbered] : runs) {
    SCOPED_TRACE("text variables " + std::to_string(layout.textVarCount) + ", unit " +
                 std::to_string(static_cast<int>(layout.unit)));
    test::TestFolders folders;
    std::mt19937 rng(7);
    const auto count = RandomCount(rng, cases, layout.textVarCount, 2, 80);
    // The memory store takes no folder; the disk store keeps WORDREC.DAT in the temp folder.
    CaseRecordStore memory(layout, false);
    CaseRecordStore disk(layout, true, folders.folders.tempFolder);
    Store(memory, count);
    Store(disk, count);
    memory.Finish();
    disk.Finish();
    // Every run must pass 50,000 rows, which the case counts above are chosen to reach.
    ASSERT_GT(disk.RowCount(), 50000u);
    // Rows that carry a text variable or unit other than 1 keep them.
    bool anyNumbered = false;
    for (const auto& [c, r] : StoredRows(memory, CaseRecordStore::CaseOrder::Reading))
      anyNumbered = anyNumbered || r.textVar != 1 || r.unit != 1;
    EXPECT_EQ(anyNumbered, numbered);
    EXPECT_TRUE(std::filesystem::exists(folders.folders.tempFolder / "WORDREC.DAT"));
    // The disk file holds each keyword row in 24 bytes.
    EXPECT_EQ(std::filesystem::file_size(folders.folders.tempFolder / "WORDREC.DAT"), disk.RowCount() * 24);

    // Compares the two stores in every way they are read: row texts in both case orders, raw rows
    // with case indexes, both total kinds and the cases of each keyword, and the groups of every
    // item.
    auto compare = [&](const char* stage) {
      SCOPED_TRACE(stage);
      ASSERT_EQ(memory.RowCount(), disk.RowCount());
      EXPECT_EQ(Rows(memory), Rows(disk));
      EXPECT_EQ(Rows(memory, CaseRecordStore::CaseOrder::RecordNumber),
                Rows(disk, CaseRecordStore::CaseOrder::RecordNumber));
      for (auto order : {CaseRecordStore::CaseOrder::Reading, CaseRecordStore::CaseOrder::RecordNumber}) {
        const auto a = StoredRows(memory, order), b = StoredRows(disk, order);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
          ASSERT_TRUE(a[i].first == b[i].first && SameRow(a[i].second, b[i].second)) << "row " << i;
      }
      std::vector<std::string> keywords;
      for (uint32_t id = 0; id < memory.KeywordCount(); ++id) {
        keywords.push_back(memory.KeywordText(id));
        for (int kind : {0, 1})
          EXPECT_EQ(memory.GetWordTotal(keywords.back(), kind), disk.GetWordTotal(keywords.back(), kind));
        const auto ma = memory.CasesWithKeyword(id), da = disk.CasesWithKeyword(id);
        EXPECT_TRUE(std::equal(ma.begin(), ma.end(), da.begin(), da.end())) << keywords.back();
      }
      // "<variables>" (item 4) is there only with more than one text variable.
      for (int j = 0; j <= (layout.textVarCount > 1 ? 4 : 3); ++j) {
        const CrossGroups a = memory.GetTempValue(j, keywords), b = disk.GetTempValue(j, keywords);
        EXPECT_EQ(Labels(a), Labels(b));
        EXPECT_EQ(Cases(a), Cases(b));
        EXPECT_EQ(Words(a), Words(b));
        EXPECT_EQ(a.caseColumn, b.caseColumn);
      }
    };
    compare("after the count");
    // GetWordTotal against a sum over the row texts.
    double sum = 0, rows = 0;
    for (const Row& r : Rows(disk))
      if (r.text.starts_with("AB\t")) sum += r.s1, rows += 1;
    EXPECT_EQ(disk.GetWordTotal("AB", 0), sum);
    EXPECT_EQ(disk.GetWordTotal("AB", 1), rows);

    // Cleaning drops three keywords; every case is still counted and the file shrinks to the
    // remaining rows.
    auto keep = [](std::string_view k) { return k != "A" && k != "ZZ" && k != "9"; };
    memory.CleanWordList(keep);
    disk.CleanWordList(keep);
    compare("after cleaning");
    EXPECT_EQ(memory.CaseCount(), static_cast<uint32_t>(cases));
    EXPECT_EQ(std::filesystem::file_size(folders.folders.tempFolder / "WORDREC.DAT"), disk.RowCount() * 24);
  }
}

// Every row storage holds rows past the end of a memory block (524,288
// rows) as a plain array does: appends in uneven pieces, reads and writes
// that cross the boundary, a cut back before it and appends after that.
// The narrow memory form is given rows of text variable 1 and unit 1.
TEST(CaseRecordStoreBackends, RowsAcrossBlockBoundaries) {
  test::TestFolders folders;
  // A row known from its index alone, so any stretch can be checked; the salt marks patched and
  // re-appended rows, and without numbering the text variable and unit stay 1 as the narrow form
  // needs.
  const auto rowAt = [](uint64_t i, uint32_t salt, bool numbered) {
    KeywordRow r;
    r.frequency = static_cast<double>(i) * 0.1 + salt;
    r.keyword = static_cast<uint32_t>(i * 7 + salt);
    r.unit = numbered ? static_cast<uint32_t>(i % 1000 + 1) : 1;
    r.order = static_cast<uint32_t>(i + 2);
    r.textVar = numbered ? static_cast<uint16_t>(i % 3 + 1) : 1;
    return r;
  };
  constexpr uint64_t kBoundary = uint64_t{1} << 19;
  KeywordCases memory;
  KeywordCases narrow(KeywordCases::Form::Narrow);
  WordTable disk(folders.folders.tempFolder);
  const struct {
    RowStorage* storage;
    const char* name;
    bool numbered;
  } storages[] = {{&memory, "memory", true}, {&narrow, "narrow memory", false}, {&disk, "disk", true}};
  for (const auto& [storage, name, numbered] : storages) {
    SCOPED_TRACE(name);
    std::vector<KeywordRow> reference;
    const auto append = [&](uint64_t count, uint32_t salt) {
      std::vector<KeywordRow> piece;
      for (uint64_t k = 0; k < count; ++k) piece.push_back(rowAt(reference.size() + k, salt, numbered));
      storage->Append(piece.data(), piece.size());
      reference.insert(reference.end(), piece.begin(), piece.end());
    };
    const auto check = [&](uint64_t first, size_t count) {
      std::vector<KeywordRow> out(count);
      storage->Read(first, count, out.data());
      for (size_t k = 0; k < count; ++k)
        ASSERT_TRUE(SameRow(out[k], reference[first + k])) << "row " << first + k;
    };
    // Piece sizes run 1, 10, 37, 118 and on, three times the last plus 7, so pieces of very
    // different sizes fill the storage past the boundary.
    for (uint64_t piece = 1; reference.size() < kBoundary + 5000; piece = piece * 3 + 7) append(piece, 0);
    storage->Flush();
    ASSERT_EQ(storage->Size(), reference.size());
    check(0, 3);
    check(kBoundary - 100, 200);
    check(reference.size() - 10, 10);
    // Overwrite across the boundary.
    std::vector<KeywordRow> patch;
    for (uint64_t i = kBoundary - 50; i < kBoundary + 50; ++i) patch.push_back(rowAt(i, 9, numbered));
    storage->Write(kBoundary - 50, patch.data(), patch.size());
    std::copy(patch.begin(), patch.end(), reference.begin() + static_cast<std::ptrdiff_t>(kBoundary - 50));
    // Reads across the boundary to see the patched stretch and its unpatched neighbours.
    check(kBoundary - 60, 120);
    // Cut back into the first block, then grow past the boundary again.
    storage->Truncate(kBoundary - 20);
    reference.resize(kBoundary - 20);
    EXPECT_EQ(storage->Size(), kBoundary - 20);
    append(100, 5);
    storage->Flush();
    // Cut to kBoundary - 20 and grown by 100 rows, the storage holds kBoundary + 80.
    ASSERT_EQ(storage->Size(), kBoundary + 80);
    check(kBoundary - 40, 120);
    // Rows up to kBoundary + 90 are asked for, but only kBoundary + 80 exist.
    EXPECT_THROW(check(kBoundary + 70, 20), std::out_of_range);
  }
  // Two blocks each; a narrow row takes 16 bytes of a wide one's 24.
  EXPECT_EQ(memory.MemoryBytes() - narrow.MemoryBytes(), 2 * kBoundary * (24 - 16));
}

// A memory storage of several blocks, those from the third on made ahead
// on a thread of their own, keeps every row in order, and counts the block
// made ahead in its memory until it is flushed; cut back and grown again,
// it goes on the same.
TEST(CaseRecordStoreBackends, BlocksMadeAheadKeepEveryRow) {
  constexpr uint64_t kBlockRows = uint64_t{1} << 19;
  for (const KeywordCases::Form form : {KeywordCases::Form::Narrow, KeywordCases::Form::Wide}) {
    KeywordCases storage(form);
    const size_t rowBytes = form == KeywordCases::Form::Narrow ? 16 : 24;
    const auto rowAt = [](uint64_t i) {
      KeywordRow r;
      r.frequency = static_cast<double>(i) + 0.25;
      r.keyword = static_cast<uint32_t>(i * 13);
      r.order = static_cast<uint32_t>(i % 977 + 2);
      return r;
    };
    std::vector<KeywordRow> piece;
    uint64_t appended = 0;
    const auto appendUpTo = [&](uint64_t end) {
      while (appended < end) {
        piece.clear();
        // Pieces of 100003 rows fit no block evenly, so appends cross block ends part way.
        for (uint64_t k = 0; k < 100003 && appended + k < end; ++k) piece.push_back(rowAt(appended + k));
        storage.Append(piece.data(), piece.size());
        appended += piece.size();
      }
    };
    const auto checkAll = [&] {
      std::vector<KeywordRow> out(kBlockRows);
      // Reads a block's worth at a time, the last read shorter.
      for (uint64_t first = 0; first < appended; first += out.size()) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(out.size(), appended - first));
        storage.Read(first, n, out.data());
        for (size_t k = 0; k < n; ++k) ASSERT_TRUE(SameRow(out[k], rowAt(first + k))) << "row " << first + k;
      }
    };
    appendUpTo(4 * kBlockRows + 10);
    ASSERT_EQ(storage.Size(), appended);
    checkAll();
    // Five blocks in use and the sixth made ahead.
    EXPECT_GE(storage.MemoryBytes(), 6 * kBlockRows * rowBytes);
    EXPECT_LT(storage.MemoryBytes(), 7 * kBlockRows * rowBytes);
    // Flushed, the storage gives the block made ahead back.
    storage.Flush();
    EXPECT_LT(storage.MemoryBytes(), 6 * kBlockRows * rowBytes);
    // Cut back into the second block; rowAt gives the same values again, so the regrown rows still
    // check against it.
    storage.Truncate(kBlockRows + 5);
    appended = kBlockRows + 5;
    appendUpTo(3 * kBlockRows + 1);
    checkAll();
  }
}

// A narrow memory storage refuses a row it would have to change (another
// text variable or unit) and keeps its rows as they were.
TEST(CaseRecordStoreBackends, NarrowRowsRefuseRowsThatDoNotFit) {
  KeywordCases narrow(KeywordCases::Form::Narrow);
  std::vector<KeywordRow> rows(5);
  for (uint32_t i = 0; i < rows.size(); ++i) {
    rows[i].frequency = i + 0.5;
    rows[i].keyword = i;
    rows[i].order = i + 2;
  }
  narrow.Append(rows.data(), rows.size());
  const struct {
    uint16_t textVar;
    uint32_t unit;
  } misfits[] = {{2, 1}, {0, 1}, {1, 2}, {1, 0}, {3, 7}};
  // Each misfit moves the text variable or unit away from 1.
  for (const auto& [textVar, unit] : misfits) {
    SCOPED_TRACE("text variable " + std::to_string(textVar) + ", unit " + std::to_string(unit));
    std::vector<KeywordRow> bad = rows;
    // Row 3 alone gets frequency 99 and the misfit, so any write of it would show in the
    // read-back.
    bad[3].frequency = 99;
    bad[3].textVar = textVar;
    bad[3].unit = unit;
    EXPECT_THROW(narrow.Append(bad.data(), bad.size()), std::logic_error);
    EXPECT_THROW(narrow.Write(0, bad.data(), bad.size()), std::logic_error);
    ASSERT_EQ(narrow.Size(), rows.size());
    std::vector<KeywordRow> out(rows.size());
    narrow.Read(0, out.size(), out.data());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(SameRow(out[i], rows[i])) << "row " << i;
  }
}

// The memory store takes the narrow rows from its layout alone: the same
// rows cost 8 bytes less each with one text variable and a unit without
// numbers than under a unit with numbers (all unit numbers being 1 here).
TEST(CaseRecordStoreBackends, TheLayoutChoosesNarrowRows) {
  std::mt19937 rng(3);
  auto count = RandomCount(rng, 200, 1, 0, 20);
  // Fresh counters give every occurrence the same unit numbers, and with no cross variables the
  // rows of both stores can match field for field.
  for (FixtureCase& fc : count)
    for (Occurrence& o : fc.occurrences) o.counters = UnitCounters{};
  CaseRecordStore narrow({1, 0, OccurrenceUnit::SameCase}, false);
  CaseRecordStore wide({1, 0, OccurrenceUnit::SameSentence}, false);
  Store(narrow, count);
  Store(wide, count);
  const auto a = StoredRows(narrow, CaseRecordStore::CaseOrder::Reading);
  const auto b = StoredRows(wide, CaseRecordStore::CaseOrder::Reading);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 0u);
  for (size_t i = 0; i < a.size(); ++i)
    ASSERT_TRUE(a[i].first == b[i].first && SameRow(a[i].second, b[i].second)) << "row " << i;
  // All the rows fit in one block, so the stores differ by that block's 2^19 rows at 8 bytes each.
  EXPECT_EQ(wide.MemoryBytes() - narrow.MemoryBytes(), (uint64_t{1} << 19) * (24 - 16));
}

TEST(CaseRecordStoreBackends, TheWordTableGoesWithTheStore) {
  // Opening a disk store empties a WORDREC.DAT already there, and the file goes when the store is
  // destroyed; a temp folder that does not exist is refused with FileError.
  test::TestFolders folders;
  const auto file = folders.folders.tempFolder / "WORDREC.DAT";
  folders.Write("temp/WORDREC.DAT", "left by an older count");
  {
    CaseRecordStore disk({1, 0, OccurrenceUnit::SameCase}, true, folders.folders.tempFolder);
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    EXPECT_EQ(disk.RowCount(), 0u);
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  const Layout layout{1, 0, OccurrenceUnit::SameCase};
  EXPECT_THROW(CaseRecordStore(layout, true, folders.root() / "missing"), FileError);
}

}  // namespace case_records_test
}  // namespace lexi
