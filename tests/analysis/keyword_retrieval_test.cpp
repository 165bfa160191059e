#include "analysis/KeywordRetrieval.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/TextFile.h"
#include "tests/support/SearchFixture.h"

namespace fs = std::filesystem;

namespace lexi {
namespace keyword_retrieval_test {

using test::SearchFixture;
using test::SearchRecord;

// The search fixture's dictionary with a rule: a cat near snow in the same
// sentence counts for COLD.
const std::string kDictionary = std::string(test::kSearchDictionary) +
                                "COLD\n"
                                "\t@COLDCAT [CAT\xA0NEAR\xA0SNOW\xA0/S\xA0" "3] (1)\n";

std::vector<SearchRecord> Records() {
  return {
      {"The cat sat in snow. Dr. Smith came.\r\nA kitten and an ice age.\r\nNothing here at all.", "dog lion", "1"},
      {"Frosty night! Why? No cat here, e.g. Paris.\r\n\r\nThe end in 2004. Then a dog.", "", "2"},
      {"{A lion in braces} and a snow day. Plain words only.", "cat cat", "1"},
      {"Words without keywords. None at all.", "kitten", "2"},
  };
}

std::vector<std::string> Units(const std::string& text, RetrievalUnit unit) {
  std::vector<std::string> out;
  UnitCutter cutter(text, unit);
  TextUnit u;
  while (cutter.Next(u)) out.push_back(std::to_string(u.Paragraph) + "." + std::to_string(u.Sentence) + " " + u.Text);
  return out;
}

TEST(KeywordRetrieval, SentenceCut) {
  using V = std::vector<std::string>;
  const auto S = RetrievalUnit::Sentences;
  EXPECT_EQ(Units("Dr. Smith came.", S), (V{"1.1 Dr.", "1.2 Smith came."}));
  EXPECT_EQ(Units("See e.g. Paris", S), (V{"1.1 See e.g. Paris"}));
  EXPECT_EQ(Units("It weighs 3.5 kg", S), (V{"1.1 It weighs 3.5 kg"}));
  EXPECT_EQ(Units("Born in 2004. The end", S), (V{"1.1 Born in 2004.", "1.2 The end"}));
  EXPECT_EQ(Units("The end. then more", S), (V{"1.1 The end. then more"}));
  EXPECT_EQ(Units("Why? No!", S), (V{"1.1 Why?", "1.2 No!"}));
  EXPECT_EQ(Units("One.\r\nTwo. Three.", S), (V{"1.1 One.", "2.1 Two.", "2.2 Three."}));
  EXPECT_EQ(Units("One.\nTwo. Three.", S), (V{"1.1 One.", "2.1 Two.", "2.2 Three."}));
  EXPECT_EQ(Units("Just words\r\nmore", S), (V{"1.1 Just words\r", "2.1 more"}));
  EXPECT_EQ(Units("Just words\nmore", S), (V{"1.1 Just words", "2.1 more"}));
  EXPECT_EQ(Units("", S), V{});
}

TEST(KeywordRetrieval, ParagraphCutWithEachLineEnd) {
  using V = std::vector<std::string>;
  const auto P = RetrievalUnit::Paragraphs;
  const V expected = {"1.1 one", "2.2 two", "4.4 four"};
  EXPECT_EQ(Units("one\r\ntwo\r\n\r\nfour", P), expected);
  EXPECT_EQ(Units("one\ntwo\n\nfour", P), expected);
  EXPECT_EQ(Units("  one\r\n  two \r\n\r\nfour", P), (V{"1.1 one", "2.2 two ", "4.4 four"}));
  // Carriage returns alone cut paragraphs without counting them.
  EXPECT_EQ(Units("one\rtwo\r\rfour", P), (V{"1.1 one", "1.1 two", "1.1 four"}));
  EXPECT_EQ(Units("a\r\nb", RetrievalUnit::Documents), (V{"1.1 a\r\nb"}));
}

TEST(KeywordRetrieval, CriteriaTable) {
  RetrievalRequest r;
  r.KeywordList = {"A", "b", "C"};
  r.CodeList2 = {"X", "Y"};
  const std::set<std::string> ab = {"A", "B"}, a = {"A"}, none = {}, ax = {"A", "X"}, x = {"X"};
  struct Case {
    RetrieveIfItem crit;
    int n1;
    bool second;
    RetrievalBoolean op;
    int n2;
    const std::set<std::string>* names;
    bool expected;
  };
  const Case cases[] = {
      {RetrieveIfItem::IncludeAtLeast, 2, false, RetrievalBoolean::And, 1, &ab, true},
      {RetrieveIfItem::IncludeAtLeast, 2, false, RetrievalBoolean::And, 1, &a, false},
      {RetrieveIfItem::IncludeAtLeast, 3, false, RetrievalBoolean::And, 1, &ab, false},
      {RetrieveIfItem::NoKeyword, 1, false, RetrievalBoolean::And, 1, &none, true},
      {RetrieveIfItem::NoKeyword, 1, false, RetrievalBoolean::And, 1, &x, false},
      {RetrieveIfItem::IncludeAtLeast, 1, true, RetrievalBoolean::And, 1, &ax, true},
      {RetrieveIfItem::IncludeAtLeast, 1, true, RetrievalBoolean::And, 1, &a, false},
      {RetrieveIfItem::IncludeAtLeast, 1, true, RetrievalBoolean::And, 2, &ax, false},
      {RetrieveIfItem::IncludeAtLeast, 1, true, RetrievalBoolean::Or, 1, &x, true},
      {RetrieveIfItem::IncludeAtLeast, 1, true, RetrievalBoolean::Or, 1, &none, false},
      {RetrieveIfItem::IncludeAtLeast, 1, true, RetrievalBoolean::Not, 1, &a, true},
      {RetrieveIfItem::IncludeAtLeast, 1, true, RetrievalBoolean::Not, 1, &ax, false},
      {RetrieveIfItem::IncludeAtLeast, 1, true, RetrievalBoolean::Not, 2, &ax, true},
      {RetrieveIfItem::NoKeyword, 1, true, RetrievalBoolean::Or, 1, &x, true},
  };
  for (const Case& c : cases) {
    r.RetrieveIf = c.crit;
    r.SpinNbCat = c.n1;
    r.IsSecond = c.second;
    r.TheBoolean = c.op;
    r.SpinNbCat2 = c.n2;
    EXPECT_EQ(UnitMeetsKeywordCriteria(*c.names, r, true), c.expected) << &c - cases;
  }
  // Without useSecond, criterion 2 is not looked at.
  r.RetrieveIf = RetrieveIfItem::IncludeAtLeast;
  r.SpinNbCat = 1;
  r.IsSecond = true;
  r.TheBoolean = RetrievalBoolean::Not;
  EXPECT_TRUE(UnitMeetsKeywordCriteria(ax, r, false));
}

TEST(KeywordRetrieval, RemoveBracedText) {
  EXPECT_EQ(RemoveBracedText("a {b} c {d}"), "a  c ");
  EXPECT_EQ(RemoveBracedText("a {b c"), "a {b c");
  EXPECT_EQ(RemoveBracedText("{all}"), "");
  EXPECT_EQ(RemoveBracedText("x {a} y {b"), "x  y {b");
}

class SteppingUi : public test::ScriptedUiServices {
 public:
  Clock::time_point SteadyNow() override {
    fakeSteadyNow += std::chrono::seconds(1);
    return fakeSteadyNow;
  }
};

RetrievalResult Retrieve(SearchFixture& fx, RetrievalRequest r, bool both = true) {
  return RetrieveKeywords(*fx.State, fx.Options, fx.Input(both), r);
}

std::string Dump(const RetrievalResult& r) {
  std::string d;
  for (const auto& row : r.Grid) {
    for (size_t c = 0; c < row.size(); ++c) {
      std::string cell = row[c];
      for (size_t p; (p = cell.find('\r')) != std::string::npos;) cell.replace(p, 1, "\\r");
      d += (c ? " | " : "") + cell;
    }
    d += "\n";
  }
  return d;
}

SearchFixture& Counted(SearchFixture& fx) {
  fx.BothTextVariables = true;
  EXPECT_TRUE(fx.Count().Ran);
  return fx;
}

// Hit rows with their header row, for each unit: a phrase, a pattern and a
// rule category; two text variables and a report variable with labels.
TEST(KeywordRetrieval, GoldenRowsForEachUnit) {
  SearchFixture fx(Records(), kDictionary);
  fx.Options.InBraces = true;
  Counted(fx);
  RetrievalRequest r;
  r.KeywordList = {"ANIMALS", "WEATHER", "COLD"};
  r.VarList = {"GROUP"};
  std::string dump;
  for (RetrievalUnit u : {RetrievalUnit::Documents, RetrievalUnit::Paragraphs, RetrievalUnit::Sentences}) {
    r.RetrieveWhat = u;
    const RetrievalResult res = Retrieve(fx, r);
    EXPECT_TRUE(res.Error.empty()) << res.Error;
    EXPECT_EQ(res.Hits + 1, static_cast<int64_t>(res.Grid.size()));
    dump += "== " + std::string(RetrievalUnitCaption(u)) + "\n" + Dump(res);
    EXPECT_EQ(fx.Ui.statusTexts.back(), "  " + std::to_string(res.Hits) + " " +
                                            std::string(RetrievalUnitCaption(u)) + " (0.0s)");
  }
  test::CheckGolden("retrieval", "units", dump);
}

// The rule's category is found per unit: in the sentence where cat and
// snow meet, not in the others.
TEST(KeywordRetrieval, RuleCategoryPerUnit) {
  SearchFixture fx(Records(), kDictionary);
  Counted(fx);
  RetrievalRequest r;
  r.KeywordList = {"COLD"};
  r.RetrieveWhat = RetrievalUnit::Sentences;
  const RetrievalResult res = Retrieve(fx, r);
  ASSERT_EQ(res.Hits, 1);
  EXPECT_EQ(res.Grid[1][1], "The cat sat in snow.");
}

TEST(KeywordRetrieval, NoKeywordAndAtLeastTwo) {
  SearchFixture fx(
      {{"Nothing at all.\r\nA cat and a dog.\r\nA cat, a cat.\r\nA lion roars.\r\n  \r\nPlain.", "", "1"}},
      kDictionary);
  fx.Options.IncludeLevel = 2;  // CAT and DOG are categories of their own
  ASSERT_TRUE(fx.Count().Ran);
  RetrievalRequest r;
  r.RetrieveIf = RetrieveIfItem::NoKeyword;
  r.RetrieveWhat = RetrievalUnit::Paragraphs;
  RetrievalResult res = Retrieve(fx, r, false);
  ASSERT_EQ(res.Hits, 2);
  EXPECT_EQ(res.Grid[1][1], "Nothing at all.");
  EXPECT_EQ(res.Grid[2][1], "Plain.");
  EXPECT_EQ(res.Grid[2][3], "6");
  r.RetrieveIf = RetrieveIfItem::IncludeAtLeast;
  r.SpinNbCat = 2;
  r.KeywordList.clear();
  for (int i = 0; i < fx.State->KeywordFreqList.Count(); ++i) {
    const std::string& k = fx.State->KeywordFreqList.Strings(i);
    if (k.find("CAT") != std::string::npos || k.find("DOG") != std::string::npos || k.find("LION") != std::string::npos)
      r.KeywordList.push_back(k);
  }
  ASSERT_EQ(r.KeywordList.size(), 3u);
  res = Retrieve(fx, r, false);
  ASSERT_EQ(res.Hits, 1);
  EXPECT_EQ(res.Grid[1][1], "A cat and a dog.");
}

// Every combination of unit, criteria and Boolean gives the same hits with
// and without "Index Search", in memory and on disk; with crosstabs
// disabled and after a sampled count too.
TEST(KeywordRetrieval, IndexSearchGivesTheSameHits) {
  for (int mode = 0; mode < 4; ++mode) {
    SearchFixture fx(Records(), kDictionary);
    fx.Options.WorkOnDisk = mode == 1;
    fx.Options.CrossInfo = mode == 2;
    fx.Options.SampleOnly = mode == 3;
    fx.Options.SkipSize = 2;
    Counted(fx);
    for (int u = 0; u < 3; ++u)
      for (int crit = 0; crit < 2; ++crit)
        for (int second = 0; second < 2; ++second)
          for (int op = 0; op < 3; ++op) {
            if (!second && op > 0) continue;
            RetrievalRequest r;
            r.RetrieveWhat = static_cast<RetrievalUnit>(u);
            r.RetrieveIf = static_cast<RetrieveIfItem>(crit);
            r.KeywordList = {"ANIMALS", "COLD"};
            r.IsSecond = second;
            r.TheBoolean = static_cast<RetrievalBoolean>(op);
            r.CodeList2 = {"WEATHER"};
            if (second && op == 2 && u > 0) continue;  // the Part's case-level "Not", below
            r.isIndexSearch = false;
            const RetrievalResult off = Retrieve(fx, r);
            r.isIndexSearch = true;
            const RetrievalResult on = Retrieve(fx, r);
            EXPECT_EQ(Dump(on), Dump(off)) << mode << " " << u << crit << second << op;
            // Two text variables: no pre-filter for "No keyword".
            if (mode < 2) {
              EXPECT_EQ(on.PreFiltered, crit == 0);
            } else if (mode == 2) {
              EXPECT_FALSE(on.PreFiltered);
            }
          }
  }
}

// "No keyword" with documents and one text variable: the pre-filter keeps
// the cases the count stored without a keyword row.
TEST(KeywordRetrieval, NoKeywordDocumentsWithThePreFilter) {
  SearchFixture fx(Records(), kDictionary);
  ASSERT_TRUE(fx.Count().Ran);
  RetrievalRequest r;
  r.RetrieveIf = RetrieveIfItem::NoKeyword;
  r.isIndexSearch = true;
  const RetrievalResult on = Retrieve(fx, r, false);
  EXPECT_TRUE(on.PreFiltered);
  EXPECT_EQ(on.TextsRead, 1u);
  ASSERT_EQ(on.Hits, 1);
  EXPECT_EQ(on.Grid[1][0], "4");
  r.isIndexSearch = false;
  EXPECT_EQ(Dump(Retrieve(fx, r, false)), Dump(on));
}

// "Not" with paragraphs: a case holding the list-2 keyword anywhere is
// dropped by the pre-filter, although its other paragraphs qualify.
TEST(KeywordRetrieval, CaseLevelNotWithParagraphs) {
  SearchFixture fx({{"A cat.\r\nSnow falls.", "", "1"}, {"A dog.", "", "1"}}, kDictionary);
  ASSERT_TRUE(fx.Count().Ran);
  RetrievalRequest r;
  r.RetrieveWhat = RetrievalUnit::Paragraphs;
  r.KeywordList = {"ANIMALS"};
  r.IsSecond = true;
  r.TheBoolean = RetrievalBoolean::Not;
  r.CodeList2 = {"WEATHER"};
  r.isIndexSearch = false;
  EXPECT_EQ(Retrieve(fx, r, false).Hits, 2);
  r.isIndexSearch = true;
  const RetrievalResult on = Retrieve(fx, r, false);
  ASSERT_EQ(on.Hits, 1);
  EXPECT_EQ(on.Grid[1][0], "2");
}

// With one text variable and documents, "Include at least 1" of a keyword
// lists exactly the cases the count recorded it for.
TEST(KeywordRetrieval, DocumentsMatchTheCountsCases) {
  SearchFixture fx(Records(), kDictionary);
  ASSERT_TRUE(fx.Count().Ran);
  const CaseRecordStore& store = *fx.State->CaseRecords;
  for (int k = 0; k < fx.State->KeywordFreqList.Count(); ++k) {
    const std::string keyword = fx.State->KeywordFreqList.Strings(k);
    std::set<std::string> counted;
    const auto id = store.KeywordId(keyword);
    if (id)
      for (uint32_t ci : store.CasesWithKeyword(*id)) counted.insert(std::to_string(store.RecordNumber(ci)));
    RetrievalRequest r;
    r.KeywordList = {keyword};
    r.isIndexSearch = false;
    const RetrievalResult res = Retrieve(fx, r, false);
    std::set<std::string> listed;
    for (size_t i = 1; i < res.Grid.size(); ++i) listed.insert(res.Grid[i][0]);
    EXPECT_EQ(listed, counted) << keyword;
  }
}

// A case whose text holds a category name as a plain word ("weather", with
// no entry WEATHER): both searches list the cases the count recorded the
// category for, whether the count keeps the word apart ("Exclude words
// equal to category names"), merges it into the category (the box off) or
// counts every word as a keyword.
TEST(KeywordRetrieval, CategoryNameAsAPlainWordAsTheCount) {
  struct Case {
    bool excludeNames, forceInclude;
    std::set<std::string> expected;
  };
  const Case cases[] = {{true, false, {"2"}}, {false, false, {"1", "2"}}, {true, true, {"1", "2"}}};
  for (const Case& c : cases) {
    SearchFixture fx({{"The weather was mild.", "", "1"}, {"Snow fell.", "", "1"}, {"Nothing.", "", "2"}});
    fx.Options.ExcludeCName = c.excludeNames;
    fx.Options.ForceInclude = c.forceInclude;
    ASSERT_TRUE(fx.Count().Ran);
    const CaseRecordStore& store = *fx.State->CaseRecords;
    std::set<std::string> counted;
    const auto id = store.KeywordId("WEATHER");
    ASSERT_TRUE(id);
    for (uint32_t ci : store.CasesWithKeyword(*id)) counted.insert(std::to_string(store.RecordNumber(ci)));
    EXPECT_EQ(counted, c.expected) << c.excludeNames << c.forceInclude;
    for (RetrievalUnit u : {RetrievalUnit::Documents, RetrievalUnit::Sentences}) {
      RetrievalRequest r;
      r.KeywordList = {"WEATHER"};
      r.RetrieveWhat = u;
      r.isIndexSearch = false;
      const RetrievalResult off = Retrieve(fx, r, false);
      r.isIndexSearch = true;
      const RetrievalResult on = Retrieve(fx, r, false);
      EXPECT_EQ(Dump(on), Dump(off)) << c.excludeNames << c.forceInclude;
      std::set<std::string> listed;
      for (size_t i = 1; i < off.Grid.size(); ++i) listed.insert(off.Grid[i][0]);
      EXPECT_EQ(listed, counted) << c.excludeNames << c.forceInclude;
    }
  }
}

// A text with LF line ends gives the rows of the same text with CR LF.
TEST(KeywordRetrieval, LineFeedsAsCarriageReturnLineFeeds) {
  const std::string crlf = "A cat.\r\n\r\nA dog here. Snow!\r\nNo keyword.";
  std::string lf = crlf;
  for (size_t p; (p = lf.find('\r')) != std::string::npos;) lf.erase(p, 1);
  SearchFixture a({{crlf, "", "1"}}, kDictionary), b({{lf, "", "1"}}, kDictionary);
  ASSERT_TRUE(a.Count().Ran);
  ASSERT_TRUE(b.Count().Ran);
  for (RetrievalUnit u : {RetrievalUnit::Paragraphs, RetrievalUnit::Sentences}) {
    RetrievalRequest r;
    r.RetrieveWhat = u;
    r.KeywordList = {"ANIMALS", "WEATHER"};
    std::string dumpA = Dump(Retrieve(a, r, false));
    // A sentence cut at a CR keeps it at its end.
    for (size_t p; (p = dumpA.find("\\r")) != std::string::npos;) dumpA.erase(p, 2);
    EXPECT_EQ(dumpA, Dump(Retrieve(b, r, false)));
  }
}

// "ice [snow] age" with "Don't process text within brackets" is no
// ICE_AGE, as in the count.
TEST(KeywordRetrieval, BracketedTextBetweenPhraseWordsAsTheCount) {
  SearchFixture fx({{"ice [snow] age", "", "1"}, {"ice age", "", "1"}}, kDictionary);
  fx.Options.IgnoreBracket = true;
  ASSERT_TRUE(fx.Count().Ran);
  RetrievalRequest r;
  r.KeywordList = {"WEATHER"};
  r.isIndexSearch = false;
  const RetrievalResult res = Retrieve(fx, r, false);
  ASSERT_EQ(res.Hits, 1);
  EXPECT_EQ(res.Grid[1][0], "2");
  EXPECT_EQ(fx.State->KeywordFreqList.GetValue(fx.State->KeywordFreqList.IndexOf("WEATHER"), 2), 1);
  EXPECT_EQ(res.MatchedWords, std::vector<std::string>{"ICE AGE"});
}

// Filters: one that does not compile changes nothing; the cursor never
// keeps the search's filter; the count's matched words stay as they were.
TEST(KeywordRetrieval, FilterAndStateAfterTheSearch) {
  SearchFixture fx(Records(), kDictionary);
  Counted(fx);
  const CompiledDictionary& dict = fx.State->Dictionary;
  const std::string compiled = DumpCompiledDictionary(dict, fx.State->KeywordFreqList);
  const int matched = dict.MatchedWords.Count();
  const RecordOrder* order = &fx.Cursor->Order();
  RetrievalRequest r;
  r.KeywordList = {"ANIMALS"};
  r.VariableFilter = "GROUP = ";
  RetrievalResult res = Retrieve(fx, r);
  EXPECT_FALSE(res.Error.empty());
  EXPECT_NE(res.Error.find("GROUP = "), std::string::npos);
  EXPECT_EQ(res.Grid.size(), 0u);
  EXPECT_TRUE(fx.Ui.Saw("error: "));
  r.VariableFilter = "GROUP + 1";
  EXPECT_FALSE(Retrieve(fx, r).Error.empty());
  r.VariableFilter = "GROUP = 2";
  res = Retrieve(fx, r);
  EXPECT_TRUE(res.Error.empty());
  for (size_t i = 1; i < res.Grid.size(); ++i) EXPECT_TRUE(res.Grid[i][0] == "2" || res.Grid[i][0] == "4");
  EXPECT_GT(res.Hits, 0);
  EXPECT_FALSE(fx.Cursor->HasFilter());
  // Stopped on the way: a clock that moves at each reading pumps at every
  // pump point.
  SteppingUi stepping;
  stepping.stopAfterCalls = 4;
  fx.State->Ui = &stepping;
  res = Retrieve(fx, r);
  EXPECT_TRUE(res.Stopped);
  EXPECT_FALSE(fx.Cursor->HasFilter());
  fx.State->Ui = &fx.Ui;
  EXPECT_EQ(&fx.Cursor->Order(), order);
  EXPECT_EQ(DumpCompiledDictionary(dict, fx.State->KeywordFreqList), compiled);
  EXPECT_EQ(dict.MatchedWords.Count(), matched);
}

// A filter that fails on a record ends the search with the message, the
// expression and the record; the hits before stay listed.
TEST(KeywordRetrieval, FilterFailingOnARecord) {
  SearchFixture fx({{"cat one", "", "1"}, {"cat two", "", "1"}, {"cat three", "", "2"}}, kDictionary);
  ASSERT_TRUE(fx.Count().Ran);
  RetrievalRequest r;
  r.KeywordList = {"ANIMALS"};
  r.VariableFilter = "LEN(SPACE(GROUP * 40000)) > 0";
  const RetrievalResult res = Retrieve(fx, r, false);
  EXPECT_EQ(res.Hits, 2);
  EXPECT_NE(res.Error.find("SPACE(GROUP * 40000)"), std::string::npos) << res.Error;
  EXPECT_NE(res.Error.find("record 3"), std::string::npos) << res.Error;
  EXPECT_FALSE(fx.Cursor->HasFilter());
}

// A record whose memo cannot be read is skipped with one message; the
// other records' hits are listed.
TEST(KeywordRetrieval, DamagedMemoIsSkipped) {
  SearchFixture fx({{"cat one", "", "1"}, {"cat two", "", "1"}, {"cat three", "", "1"}}, kDictionary);
  ASSERT_TRUE(fx.Count().Ran);
  fx.DamageMemo(2);
  RetrievalRequest r;
  r.KeywordList = {"ANIMALS"};
  r.isIndexSearch = false;
  const RetrievalResult res = Retrieve(fx, r, false);
  EXPECT_EQ(res.Hits, 2);
  EXPECT_EQ(res.SkippedRecords, std::vector<uint32_t>{2});
  int errors = 0;
  for (const std::string& s : fx.Ui.shown) errors += s.rfind("error: ", 0) == 0;
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(fx.Ui.Saw("skipped: 2 ("));
}

}  // namespace keyword_retrieval_test
}  // namespace lexi
