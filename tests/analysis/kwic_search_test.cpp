#include "analysis/KwicSearch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>

#include "engine/UiHelpers.h"
#include "platform/TextFile.h"
#include "tests/support/SearchFixture.h"

namespace fs = std::filesystem;

namespace lexi {
namespace kwic_search_test {

using test::SearchFixture;
using test::SearchRecord;

// A text longer than the old 2,000-character chunks: "dog" at characters
// 1,999 to 2,001 and "lion" from character 5,000 (1-based).
std::string LongText() {
  std::string t;
  int n = 0;
  while (t.size() < 1998) t += (++n % 7 == 0) ? "Word. " : "word ";
  t.resize(1997, 'x');
  t += " dog ";
  while (t.size() < 4999) t += (++n % 5 == 0) ? "Text.\r\n" : "text ";
  t.resize(4998, 'y');
  t += " lion";
  while (t.size() < 8000) t += " more words";
  return t;
}

std::vector<SearchRecord> Records() {
  return {
      {"The cat sat. Then J. Smith said that e.g. the dog ran.\r\nA new line with a kitten and an ice  age cat.",
       "cat in a note", "1"},
      {"Lion / section two / snow and ICE\r\nAGE here.\nA lone LF paragraph with Kittens.", "dog", "2"},
      {LongText(), "", "1"},
      {"a cat without a group", "", ""},
  };
}

std::string Escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

std::string Dump(const KwicResult& r) {
  std::string d;
  for (const KwicRow& row : r.Rows) {
    d += std::to_string(row.RecNo) + " | " + Escaped(row.Left) + " | " + row.Keyword + " | " + Escaped(row.Right);
    for (const std::string& c : row.Cross) d += " | " + c;
    if (!row.Variable.empty()) d += " | " + row.Variable;
    d += "\n";
  }
  return d;
}

KwicResult Search(SearchFixture& fx, KwicState& kwic, int list, const std::string& word, bool both = false) {
  KwicInput in;
  static_cast<TextSearchInput&>(in) = fx.Input(both);
  in.KWICWord = word;
  AnalysisOptions o = fx.Options;
  o.KWICList = list;
  if (list == 2) o.KwicUserWord = word;
  return RunKwicSearch(kwic, *fx.State, o, in, true);
}

// Every list and every delimiter against its golden: a category with a
// phrase entry ("ice age" listed as one row), a word that is no keyword, a
// "*" pattern and a typed phrase, over a memo and a character variable.
TEST(KwicSearch, RowsOfEachListAndDelimiter) {
  SearchFixture fx(Records());
  fx.BothTextVariables = true;
  ASSERT_TRUE(fx.Count().Ran);
  const struct {
    int list;
    const char* word;
  } searches[] = {{0, "WEATHER"}, {0, "ANIMALS"}, {1, "SAID"}, {2, "KITTEN*"}, {2, "ICE AGE"}};
  const char* delimiters[] = {"none", "paragraph", "sentences", "user", "window3", "window3_sentence", "marks"};
  for (int d = 0; d < 7; ++d) {
    std::string dump;
    for (const auto& s : searches) {
      fx.Options.ContextDelimitor = d < 5 ? d : (d == 5 ? 4 : 0);
      fx.Options.NbWords = 3;
      fx.Options.WithinSentence = d == 5;
      fx.Options.ParagraphMarks = d == 6;
      KwicState kwic;
      const KwicResult r = Search(fx, kwic, s.list, s.word, true);
      EXPECT_TRUE(r.Error.empty()) << r.Error;
      EXPECT_EQ(kwic.KwicSearchTerm, s.word);
      EXPECT_TRUE(kwic.KwicListed);
      EXPECT_FALSE(kwic.KwicBusy);
      dump += std::string("== ") + std::to_string(s.list) + " " + s.word + "\n" + Dump(r);
    }
    test::CheckGolden("kwic", std::string("delimiter_") + delimiters[d], dump);
  }
  EXPECT_EQ(fx.Ui.statusTexts.back().rfind("Number of items: ", 0), 0u);
}

// A keyword anywhere in a long text gets its full contexts: 1,000
// characters ending right before it and starting right after it.
TEST(KwicSearch, FullContextsInALongText) {
  SearchFixture fx(Records());
  ASSERT_TRUE(fx.Count().Ran);
  const std::string text = LongText();
  for (const char* word : {"DOG", "LION"}) {
    KwicState kwic;
    const KwicResult r = Search(fx, kwic, 2, word);
    bool seen = false;
    for (const KwicRow& row : r.Rows) {
      if (row.RecNo != 3) continue;
      seen = true;
      const size_t start = text.find(std::string(" ") + (word[0] == 'D' ? "dog" : "lion") + (word[0] == 'D' ? " " : ""));
      ASSERT_NE(start, std::string::npos);
      const size_t kwStart = start + 1, kwEnd = kwStart + row.Keyword.size();
      EXPECT_EQ(kwStart + 1, word[0] == 'D' ? 1999u : 5000u);
      std::string before = TrimSpaces(MarkParagraphs(text.substr(0, kwStart), false));
      std::string after = TrimSpaces(MarkParagraphs(text.substr(kwEnd), false));
      EXPECT_EQ(row.Left, before.substr(before.size() - 1000));
      EXPECT_EQ(row.Right, after.substr(0, 1000));
    }
    EXPECT_TRUE(seen) << word;
  }
}

// The windowed contexts equal the contexts cut from the whole text before
// and after the match, on random texts full of boundaries.
TEST(KwicSearch, WindowedContextsEqualWholeTextContexts) {
  std::mt19937 rng(42);
  const std::vector<std::string> pieces = {"word", "Word", "J", "e", "g", "x", " ", " ", "  ", ".", "!", "?", "/",
                                           "\r\n", "\n", "\r", "3", "\xE9t\xE9", "\xC9"};
  Tokenizer words;
  words.Options.UpperCaseWords = true;
  words.ComposeWordCharSet();
  for (int n = 0; n < 1000; ++n) {
    std::string text;
    const size_t length = n % 10 == 0 ? 6000 : std::uniform_int_distribution<size_t>(0, 3000)(rng);
    while (text.size() < length) text += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(rng)];
    const size_t start = std::uniform_int_distribution<size_t>(0, text.size())(rng);
    const size_t end = std::min(text.size(), start + std::uniform_int_distribution<size_t>(0, 5)(rng));
    for (int d = 0; d < 5; ++d) {
      KwicContextOptions o;
      o.Delimiter = static_cast<KwicDelimiter>(d);
      o.ParagraphMarks = n % 2 == 0;
      o.NbWords = 1 + n % 50;
      o.WithinSentence = n % 3 == 0;
      o.MemoField = n % 4 != 0;
      ASSERT_EQ(LeftContextAt(text, start, o, words), KwicLeftContext(text.substr(0, start), o, words))
          << n << " " << d;
      ASSERT_EQ(RightContextAt(text, end, o, words), KwicRightContext(text.substr(end), o, words)) << n << " " << d;
    }
  }
}

// "Included" lists each keyword as often as the count counted it, in
// memory and on disk, visiting only the cases recorded with the keyword;
// the cases-by-keyword index equals a scan of the rows.
TEST(KwicSearch, IncludedRowsNumberTheCountsFrequency) {
  for (bool onDisk : {false, true}) {
    SearchFixture fx(Records());
    fx.Options.WorkOnDisk = onDisk;
    ASSERT_TRUE(fx.Count().Ran);
    const CaseRecordStore& store = *fx.State->CaseRecords;
    const FastStringList& keywords = fx.State->KeywordFreqList;
    ASSERT_GE(keywords.Count(), 2);
    for (int k = 0; k < keywords.Count(); ++k) {
      const std::string keyword = keywords.Strings(k);
      KwicState kwic;
      const KwicResult r = Search(fx, kwic, 0, keyword);
      EXPECT_TRUE(r.CandidateMode);
      EXPECT_EQ(static_cast<double>(r.Rows.size()), keywords.GetValue(k, 1)) << keyword << " disk " << onDisk;
      // The scan of the rows.
      std::set<uint32_t> scanned;
      const auto id = store.KeywordId(keyword);
      ASSERT_TRUE(id.has_value());
      store.ForEachCase([&](uint32_t ci, std::span<const KeywordRow> rows) {
        for (const KeywordRow& row : rows)
          if (row.keyword == *id) scanned.insert(store.RecordNumber(ci));
        return true;
      });
      const std::vector<uint32_t> listed = BuildKwicCaseList(store, keyword);
      EXPECT_EQ(std::vector<uint32_t>(scanned.begin(), scanned.end()), listed);
      EXPECT_EQ(r.TextsRead, listed.size());
    }
  }
}

// Texts and the words cut from them: quotes and dashes at a word's ends are
// no part of it, runs without a letter are no words. The count lists
// exactly these words, and the keyword-in-context search finds each one as
// often as the count counted it, and never a run without a letter.
TEST(KwicSearch, CountAndContextsCutTheSameWords) {
  const struct {
    const char* text;
    std::vector<std::string> words;
  } table[] = {
      {"'Fair' is foul -- and foul is 'fair'.", {"FAIR", "IS", "FOUL", "AND", "FOUL", "IS", "FAIR"}},
      {"Don't -- self-esteem's ''quoted'' -x- words", {"DON'T", "SELF-ESTEEM'S", "QUOTED", "X", "WORDS"}},
      {"_ __ a_b -- ' - '' --- end\r\n-FOOT, '' --", {"A_B", "END", "FOOT"}},
  };
  std::vector<SearchRecord> records;
  std::map<std::string, double> expected;
  for (const auto& row : table) {
    records.push_back({row.text, "", "1"});
    for (const std::string& w : row.words) expected[w] += 1;
  }
  SearchFixture fx(records);
  fx.Options.SubstitutionActive = false;
  fx.Options.ExclusionActive = false;
  ASSERT_TRUE(fx.Count().Ran);
  std::map<std::string, double> counted;
  const FastStringList& list = fx.State->WordFreqList;
  for (int i = 0; i < list.Count(); ++i) counted[list.Strings(i)] = list.GetValue(i, 1);
  EXPECT_EQ(counted, expected);
  for (const auto& [word, frequency] : expected) {
    KwicState kwic;
    EXPECT_EQ(static_cast<double>(Search(fx, kwic, 2, word).Rows.size()), frequency) << word;
  }
  for (const char* run : {"--", "''", "'FAIR'", "-FOOT", "_"}) {
    KwicState kwic;
    EXPECT_TRUE(Search(fx, kwic, 2, run).Rows.empty()) << run;
  }
}

// With the records out of date, "Included" reads every case.
TEST(KwicSearch, IncludedWithoutCurrentRecordsReadsEveryCase) {
  SearchFixture fx(Records());
  fx.Options.CrossInfo = true;
  ASSERT_TRUE(fx.Count().Ran);
  KwicState kwic;
  KwicResult r = Search(fx, kwic, 0, "ANIMALS");
  EXPECT_FALSE(r.CandidateMode);
  EXPECT_EQ(r.TextsRead, 3u);  // the case without a group is not counted
  const double animals = fx.State->KeywordFreqList.GetValue(fx.State->KeywordFreqList.IndexOf("ANIMALS"), 1);
  EXPECT_EQ(static_cast<double>(r.Rows.size()), animals);

  fx.Options.CrossInfo = false;
  ASSERT_TRUE(fx.Count().Ran);
  fx.State->RecountNeeded = true;
  r = Search(fx, kwic, 0, "ANIMALS");
  EXPECT_FALSE(r.CandidateMode);
  EXPECT_EQ(static_cast<double>(r.Rows.size()), animals);
}

// The search leaves the run's compiled lists and matched words as the
// count left them.
TEST(KwicSearch, CompiledDictionaryUnchanged) {
  SearchFixture fx(Records());
  fx.Options.Overlap = true;
  ASSERT_TRUE(fx.Count().Ran);
  const CompiledDictionary& dict = fx.State->Dictionary;
  const std::string before = DumpCompiledDictionary(dict, fx.State->KeywordFreqList);
  std::vector<std::string> matched;
  for (int i = 0; i < dict.MatchedWords.Count(); ++i) matched.push_back(dict.MatchedWords.Strings(i));
  KwicState kwic;
  EXPECT_FALSE(Search(fx, kwic, 2, "SECTION TWO").Rows.empty());
  EXPECT_FALSE(Search(fx, kwic, 0, "WEATHER").Rows.empty());
  EXPECT_FALSE(Search(fx, kwic, 2, "SAI*").Rows.empty());
  EXPECT_EQ(DumpCompiledDictionary(dict, fx.State->KeywordFreqList), before);
  std::vector<std::string> after;
  for (int i = 0; i < dict.MatchedWords.Count(); ++i) after.push_back(dict.MatchedWords.Strings(i));
  EXPECT_EQ(after, matched);
  EXPECT_TRUE(dict.OverlapList.empty());
}

// With sampling, "User defined" lists exactly the cases the count read.
TEST(KwicSearch, SamplingVisitsTheCountsCases) {
  std::vector<SearchRecord> recs;
  for (int i = 0; i < 60; ++i) recs.push_back({"record cat dog", "", i % 9 == 4 ? "" : "1"});
  SearchFixture fx(recs);
  fx.Options.SampleOnly = true;
  fx.Options.SkipSize = 3;
  ASSERT_TRUE(fx.Count().Ran);
  std::set<uint32_t> counted;
  const CaseRecordStore& store = *fx.State->CaseRecords;
  for (uint32_t c = 0; c < store.CaseCount(); ++c) counted.insert(store.RecordNumber(c));
  ASSERT_GT(counted.size(), 5u);
  ASSERT_LT(counted.size(), 40u);
  KwicState kwic;
  const KwicResult r = Search(fx, kwic, 2, "CAT");
  std::set<uint32_t> listed;
  for (const KwicRow& row : r.Rows) listed.insert(row.RecNo);
  EXPECT_EQ(listed, counted);
  EXPECT_EQ(r.Rows.size(), counted.size());
}

// "ice [snow] age" with "Don't process text within brackets": the count
// does not read ICE_AGE there, and neither does the search.
TEST(KwicSearch, BracketedTextBetweenPhraseWordsAsTheCount) {
  SearchFixture fx({{"ice [snow] age and the ice age", "", "1"}});
  fx.Options.IgnoreBracket = true;
  ASSERT_TRUE(fx.Count().Ran);
  const int w = fx.State->KeywordFreqList.IndexOf("WEATHER");
  ASSERT_GE(w, 0);
  EXPECT_EQ(fx.State->KeywordFreqList.GetValue(w, 1), 1);
  KwicState kwic;
  const KwicResult r = Search(fx, kwic, 0, "WEATHER");
  ASSERT_EQ(r.Rows.size(), 1u);
  EXPECT_EQ(r.Rows[0].Keyword, "ice age");
  EXPECT_EQ(r.Rows[0].Left, "ice [snow] age and the");
}

// A second search started while one runs only beeps.
class ReentrantUi : public test::ScriptedUiServices {
 public:
  std::function<void()> during;
  void PumpEvents() override {
    ScriptedUiServices::PumpEvents();
    if (during) {
      auto f = std::move(during);
      during = nullptr;
      f();
    }
  }
};

TEST(KwicSearch, SecondSearchDuringASearchBeeps) {
  SearchFixture fx(Records());
  ASSERT_TRUE(fx.Count().Ran);
  ReentrantUi ui;
  RunState& state = *fx.State;
  state.Ui = &ui;
  KwicState kwic;
  KwicResult inner;
  bool ran = false;
  ui.during = [&] {
    inner = Search(fx, kwic, 2, "CAT");
    ran = true;
  };
  const KwicResult outer = Search(fx, kwic, 2, "WORD");
  EXPECT_TRUE(ran);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_TRUE(inner.Rows.empty());
  EXPECT_GT(outer.Rows.size(), 100u);
  EXPECT_FALSE(kwic.KwicBusy);
  EXPECT_FALSE(ui.stopButtonVisible);
}

// Stop ends the search where it stands; the end steps still run.
TEST(KwicSearch, StopEndsTheSearch) {
  std::vector<SearchRecord> recs;
  for (int i = 0; i < 50; ++i) recs.push_back({"cat dog cat", "", "1"});
  SearchFixture fx(recs);
  ASSERT_TRUE(fx.Count().Ran);
  class SteppingUi : public test::ScriptedUiServices {
   public:
    Clock::time_point SteadyNow() override {
      fakeSteadyNow += std::chrono::seconds(1);
      return fakeSteadyNow;
    }
  } ui;
  ui.stopAfterCalls = 5;
  fx.State->Ui = &ui;
  fx.State->RecountNeeded = true;  // every record is read
  KwicState kwic;
  const KwicResult r = Search(fx, kwic, 0, "ANIMALS");
  EXPECT_TRUE(r.Stopped);
  EXPECT_GT(r.Rows.size(), 0u);
  EXPECT_LT(r.Rows.size(), 150u);
  EXPECT_FALSE(kwic.KwicBusy);
  EXPECT_FALSE(ui.stopButtonVisible);
  EXPECT_EQ(ui.statusTexts.back(), "Number of items: " + std::to_string(r.Rows.size()));
}

// A damaged memo ends the search with the message; the rows so far stay.
TEST(KwicSearch, DamagedMemoKeepsRowsSoFar) {
  std::vector<SearchRecord> recs = {{"cat one", "", "1"}, {"cat two", "", "1"}, {"cat three", "", "1"}};
  SearchFixture fx(recs);
  ASSERT_TRUE(fx.Count().Ran);
  // The third record's memo pointer past the end of the memo file.
  fx.DamageMemo(3);
  fx.State->RecountNeeded = true;
  KwicState kwic;
  const KwicResult r = Search(fx, kwic, 0, "ANIMALS");
  EXPECT_FALSE(r.Error.empty());
  EXPECT_EQ(r.Rows.size(), 2u);
  EXPECT_TRUE(fx.Ui.Saw("error: "));
  EXPECT_FALSE(kwic.KwicBusy);
}

}  // namespace kwic_search_test
}  // namespace lexi
