// The case filter by category content: which records "MAIN" keeps, in
// which order, with which description, and what happens to bad input.
#include "engine/CaseFilter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>

#include "engine/DataModule.h"
#include "engine/HostVariables.h"
#include "engine/WordCount.h"
#include "platform/DbfTable.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace fs = std::filesystem;

namespace lexi {
namespace case_filter_test {

// Categories at level 1: a word of FOOD is the second word of the excluded
// phrase GOOD_FOOD whose first word is GREETING's; FELINE holds only a
// pattern.
const char* kDictionary =
    "ANIMALS\n"
    "\tCAT (1)\n"
    "\tDOG (1)\n"
    "FOOD\n"
    "\tFOOD (1)\n"
    "\tBREAD (1)\n"
    "GREETING\n"
    "\tGOOD (1)\n"
    "FELINE\n"
    "\tCAT* (1)\n";
// The exclusion list, one entry per CRLF-ended line: THE and the phrase GOOD_FOOD.
const char* kExclusion = "THE\r\nGOOD_FOOD\r\n";

// One record of the data file: its memo text, its SCORE, and whether it is marked deleted once
// written.
struct Rec {
  std::string text;
  int score;
  bool deleted = false;
};

// Records are numbered 1 to 7 in this order and each SCORE equals its record number, so a host
// filter on SCORE picks record numbers directly; record 6 is deleted and never kept.
const std::vector<Rec> kRecords = {
    {"The cat sleeps", 1},      {"Good food for the dog", 2}, {"Nothing here", 3},
    {"Animals everywhere", 4},  {"Cats and bread", 5},        {"A cat", 6, true},
    {"good day", 7},
};

// Turns indented dictionary text into tree items, each leading tab removed adding one to Level, so
// the line CAT (1) after one tab lies one level deeper than ANIMALS. Every text passed here ends
// with a newline, so find always returns a position inside the text.
std::vector<DictionaryItem> TreeOf(const std::string& text) {
  std::vector<DictionaryItem> items;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    start = end + 1;
    DictionaryItem item;
    while (!line.empty() && line[0] == '\t') {
      line.erase(0, 1);
      ++item.Level;
    }
    item.Text = line;
    items.push_back(item);
  }
  return items;
}

fs::path WriteTable(const fs::path& path, const std::vector<Rec>& records) {
  // A memo field TEXT of width 10 for the words and a numeric SCORE of width 4.
  auto t = DbfTable::Create(path, {{"TEXT", 'M', 10, 0}, {"SCORE", 'N', 4, 0}});
  for (const Rec& r : records) {
    t->Append();
    t->SetMemo(0, r.text);
    t->SetInteger(1, r.score);
    t->Post();
    // Deletion follows Post, so the record is written first and then only marked.
    if (r.deleted) t->Delete();
  }
  t->Close();
  return path;
}

// The data file, the dictionary compiled into the run's state, the data
// module with the file open.
struct Fixture {
  // Members are built in declaration order, so ui must stay above state and dm, which take it in
  // their constructors.
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  RunState state{ui};
  TDM dm{ui};
  AnalysisOptions options;
  fs::path data;

  // Writes the data file and both lists, turns on substitution and exclusion, compiles the
  // dictionary from the same text the options point to, and only then opens the data file.
  explicit Fixture(const std::vector<Rec>& records = kRecords, const std::string& dictionary = kDictionary,
                   const std::string& exclusion = kExclusion) {
    data = WriteTable(dirs.root() / "DATA.DBF", records);
    options.ChangeL = dirs.Write("dict.CAT", dictionary).string();
    options.ExclusionL = dirs.Write("excl.EXC", exclusion).string();
    options.SubstitutionActive = true;
    options.ExclusionActive = true;
    options.IncludeLevel = 1;
    options.MinStat = 1;
    options.MinStat2 = 1;
    Tokenizer tok;
    // The dictionary is compiled once per fixture, before any filter runs, from the items TreeOf
    // derives.
    state.Dictionary.CompileDictionaries(options, TreeOf(dictionary), {}, tok, state.KeywordFreqList, ui);
    dm.OpenTable1(data);
  }

  // Runs the filter over the single text variable TEXT; host is the data file's own filter
  // expression and counts only when active is true. A run that applies leaves its kept records as
  // the order of Table1's cursor.
  CaseFilterResult Apply(const CategoryFilterChoice& choice, const std::string& host = "", bool active = false) {
    CaseFilterInput in;
    in.DM = &dm;
    in.TextVariables = {"TEXT"};
    in.Folders = dirs.folders;
    in.FilterExpression = host;
    in.FilterActive = active;
    in.Choice = choice;
    return ApplyCategoryFilter(state, options, in);
  }
  // Record numbers of the order now in force on Table1's cursor, in that order.
  std::vector<uint32_t> Kept() const { return dm.Table1Cursor().Order().Records(); }
};

// A choice of up to two categories joined by boolean; by default no category, OR and no negation.
CategoryFilterChoice Ch(std::string first = "", std::string second = "", std::string boolean = "OR",
                        bool doesNotContain = false) {
  return {std::move(first), std::move(second), std::move(boolean), doesNotContain};
}

// One row of the table test: the record numbers it must keep and the CategoryFilterText it must
// report.
struct FilterCase {
  const char* name;
  CategoryFilterChoice choice;
  std::string host;
  std::vector<uint32_t> kept;
  std::string text;
};

TEST(CaseFilter, KeepsTheRecordsOfTheChosenContentInRecordOrder) {
  // Worked through the records: ANIMALS matches CAT in 1, DOG in 2 and its name in 4, but not Cats
  // in 5; ANIMALS NOT FOOD is {1, 4}, so its negation keeps the other undeleted records {2, 3, 5,
  // 7}; only record 2 has both ANIMALS and FOOD.
  const std::vector<FilterCase> cases = {
      // No category: every record that is not deleted and passes the host filter.
      {"none", Ch(), "", {1, 2, 3, 4, 5, 7}, ""},
      {"none with host filter", Ch(), "SCORE <= 3", {1, 2, 3}, ""},
      // The category's name itself counts as one of its words.
      {"one category", Ch("ANIMALS"), "", {1, 2, 4}, "ANIMALS"},
      {"NOT, does not contain", Ch("ANIMALS", "FOOD", "NOT", true), "", {2, 3, 5, 7}, "NOT(ANIMALS NOT FOOD)"},
      {"OR", Ch("ANIMALS", "FOOD", "OR"), "", {1, 2, 4, 5}, "ANIMALS OR FOOD"},
      {"AND", Ch("ANIMALS", "FOOD", "AND"), "", {2}, "ANIMALS AND FOOD"},
      // The first word of an excluded phrase does not count; a later one does.
      {"first word of an excluded phrase", Ch("GREETING"), "", {7}, "GREETING"},
      {"later word of an excluded phrase", Ch("FOOD"), "", {2, 5}, "FOOD"},
      {"pattern only", Ch("FELINE"), "", {1, 5}, "FELINE"},
      {"host filter and a category", Ch("ANIMALS"), "SCORE > 1", {2, 4}, "ANIMALS"},
      {"contains nothing of a category", Ch("GREETING", "", "OR", true), "", {1, 2, 3, 4, 5}, "NOT(GREETING)"},
  };
  // A fresh fixture per case, so no order left by an earlier case is in force.
  for (const FilterCase& c : cases) {
    Fixture f;
    // The host filter is active only when the case gives one.
    const CaseFilterResult r = f.Apply(c.choice, c.host, !c.host.empty());
    EXPECT_TRUE(r.Applied) << c.name << ": " << r.Error;
    EXPECT_EQ(f.Kept(), c.kept) << c.name;
    EXPECT_EQ(r.CategoryFilterText, c.text) << c.name;
    EXPECT_EQ(f.dm.Table1Cursor().Order().Name(), kCaseFilterOrder) << c.name;
    // Every case keeps at least one record, so front() is defined.
    EXPECT_EQ(f.dm.Table1Cursor().RecNo(), c.kept.front()) << c.name << ": on the first record";
  }
}

// FELINE matches Cats in record 5 only through its pattern CAT*; after the run the collecting flag
// is off again.
TEST(CaseFilter, CollectsTheMatchedWordsWhileItRuns) {
  Fixture f;
  f.Apply(Ch("FELINE"));
  // The raw forms of pattern matches are collected for the text editor.
  EXPECT_GE(f.state.Dictionary.MatchedWords.IndexOf("CATS"), 0);
  EXPECT_FALSE(f.state.Dictionary.CaseFilterCollects);
}

TEST(CaseFilter, TheRecordCountPanelJoinsBothFilterTexts) {
  Fixture f;
  // Only record 2 has SCORE above 1 and both categories, and the table's RecordCount of 7 includes
  // deleted record 6, hence 1/7; the panel joins the host text and the category text with an
  // ampersand.
  const CaseFilterResult r = f.Apply(Ch("ANIMALS", "FOOD", "AND"), "SCORE > 1", true);
  const RecordCountPanel panel = ShowRecordCount(static_cast<uint32_t>(f.dm.Table1Cursor().Count()),
                                                 f.dm.Table1().RecordCount(), true, "SCORE > 1", r.CategoryFilterText);
  EXPECT_EQ(panel.text, "1/7 records (SCORE > 1 & ANIMALS AND FOOD)");
}

TEST(CaseFilter, BadHostFiltersKeepTheOrderInForce) {
  // Each bad expression is tried with and without a category, after a good run has left an order
  // in force.
  for (const bool withCategory : {false, true}) {
    Fixture f;
    const CategoryFilterChoice choice = withCategory ? Ch("ANIMALS") : Ch();
    // SCORE < 5 keeps records 1 to 4; this is the order a failed run must leave untouched.
    ASSERT_TRUE(f.Apply(Ch(), "SCORE < 5", true).Applied);
    const std::vector<uint32_t> before = f.Kept();
    // Joined as text, this would read "(SCORE=1) OR (1=1) AND !DELETED()"
    // and let the deleted record in.
    CaseFilterResult r = f.Apply(choice, "SCORE=1) OR (1=1", true);
    EXPECT_FALSE(r.Applied);
    EXPECT_EQ(f.Kept(), before);
    // A syntax error names a position in the expression.
    EXPECT_NE(r.Error.find("position"), std::string::npos) << r.Error;
    // CHR(300) fails at record 3, after two records were read.
    r = f.Apply(choice, "CHR(SCORE * 100) <> 'x'", true);
    EXPECT_FALSE(r.Applied);
    EXPECT_EQ(f.Kept(), before) << "never a partial MAIN";
    EXPECT_NE(r.Error.find("CHR"), std::string::npos) << r.Error;
    // A run-time error is also shown through the ui services.
    EXPECT_TRUE(f.ui.Saw(r.Error));
  }
}

TEST(CaseFilter, ARecordWhoseTextCannotBeReadIsLeftOutAndListed) {
  Fixture f;
  // Record 3's memo pointer points past the end of the memo file.
  f.dm.CloseTables();
  {
    auto t = DbfTable::Open(f.data);
    const int offset = t->Field(0).offset;
    const std::string bytes = test::ReadBytes(f.data);
    // Bytes 8-9 and 10-11 of a dBASE header hold, little-endian, the header length and the record
    // length; record 3 starts two record lengths past the header, and the field offset leads to
    // its memo pointer.
    const uint32_t header = static_cast<uint8_t>(bytes[8]) | (static_cast<uint8_t>(bytes[9]) << 8);
    const uint32_t length = static_cast<uint8_t>(bytes[10]) | (static_cast<uint8_t>(bytes[11]) << 8);
    // The table handle is released before the file is opened for writing.
    t.reset();
    std::fstream file(f.data, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(header + 2 * length + offset);
    // Ten characters fill the memo field's width of 10.
    file.write("    999999", 10);
  }
  f.dm.OpenTable1(f.data);
  // NOT(GREETING) would keep records 1 to 5; record 3 cannot be read and is left out instead of
  // failing the run.
  const CaseFilterResult r = f.Apply(Ch("GREETING", "", "OR", true));
  EXPECT_TRUE(r.Applied);
  EXPECT_EQ(f.Kept(), (std::vector<uint32_t>{1, 2, 4, 5}));
  EXPECT_EQ(r.UnreadableRecords, std::vector<uint32_t>{3});
  EXPECT_TRUE(f.ui.Saw("left out of the case filter:\r\n3\r\n"));
}

TEST(CaseFilter, UnreadableRecordsMessageListsTwentyAndCountsTheRest) {
  std::vector<uint32_t> records;
  // Twenty-three record numbers 2, 4, ..., 46: the first twenty are listed, the other three only
  // counted, and the reason passed in is part of the message.
  for (uint32_t i = 1; i <= 23; ++i) records.push_back(i * 2);
  const std::string m = UnreadableRecordsMessage(records, "Memo block 9 lies past the end");
  EXPECT_NE(m.find("2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32, 34, 36, 38, 40 and 3 more"),
            std::string::npos)
      << m;
  EXPECT_NE(m.find("Memo block 9 lies past the end"), std::string::npos);
}

// A dictionary without rules, overlaps or phrases, one text variable: a
// category alone keeps exactly the cases whose per-case records hold it.
TEST(CaseFilter, AgreesWithThePerCaseRecordsOfTheCount) {
  const std::string dictionary =
      "ANIMALS\n\tCAT (1)\n\tDOG (1)\nFOOD\n\tBREAD (1)\n\tFOOD (1)\nYOUNG\n\tKITTEN* (1)\n\tPUP? (1)\n";
  const std::vector<std::string> vocabulary = {"cat",   "dog",  "bread", "food", "kittens", "kitten", "pups",
                                               "puppy", "the",  "and",   "sun",  "rain",    "[cat]",  "{dog}",
                                               "Cat.",  "DOGS", "foods", "a"};
  // A fixed seed keeps the 300 records the same on every run; each gets up to five words, and
  // every record with i % 17 == 5 is deleted.
  std::mt19937 rng(7);
  std::vector<Rec> records;
  for (int i = 0; i < 300; ++i) {
    std::string text;
    const int words = static_cast<int>(rng() % 6);
    for (int w = 0; w < words; ++w) text += vocabulary[rng() % vocabulary.size()] + " ";
    records.push_back({text, i, i % 17 == 5});
  }
  // The per-case records come from the word count, run once in memory and once on disk.
  for (const bool onDisk : {false, true}) {
    Fixture f(records, dictionary, "THE\r\nAND\r\n");
    f.options.WorkOnDisk = onDisk;
    WordCountInput in;
    in.Table = &f.dm.Table1();
    in.Cursor = &f.dm.Table1Cursor();
    in.TextVariables = {"TEXT"};
    in.Tree = TreeOf(dictionary);
    in.Folders = f.dirs.folders;
    ASSERT_TRUE(CountWords(f.state, f.options, in).Ran);
    const CaseRecordStore& store = *f.state.CaseRecords;
    // Expected: record numbers, in record-number order, of every case that has at least one row of
    // the category's keyword id.
    for (const std::string category : {"ANIMALS", "FOOD", "YOUNG"}) {
      std::vector<uint32_t> expected;
      const auto id = store.KeywordId(category);
      ASSERT_TRUE(id) << category;
      store.ForEachCase(
          [&](uint32_t c, std::span<const KeywordRow> rows) {
            for (const KeywordRow& row : rows)
              if (row.keyword == *id) {
                expected.push_back(store.RecordNumber(c));
                break;
              }
            return true;
          },
          CaseRecordStore::CaseOrder::RecordNumber);
      // A category found in no case would let the comparison pass on two empty lists.
      ASSERT_FALSE(expected.empty()) << category;
      ASSERT_TRUE(f.Apply(Ch(category)).Applied);
      EXPECT_EQ(f.Kept(), expected) << category << (onDisk ? " on disk" : " in memory");
      // The filter's order is replaced by a null one before the next category is applied.
      f.dm.SetTable1Order(nullptr);
    }
  }
}

}  // namespace case_filter_test
}  // namespace lexi
