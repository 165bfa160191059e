// The phrase finder: its segments, its counting against scikit-learn's
// n-gram counts (tools/make_phrase_reference.py), the edge cases of the
// exclusion and containment rules, and the run over a data file (sampling,
// Stop, lemmatization that cannot load, dictionary phrases, a damaged memo).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "analysis/PhraseFinder.h"
#include "engine/CaseRecords.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"
#include "tests/support/SearchFixture.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace phrase_finder_test {

using test::SearchFixture;
using test::SearchRecord;
using Rows = std::vector<PhraseItem>;

// A clock that moves at each reading pumps at every pump point.
class SteppingUi : public test::ScriptedUiServices {
 public:
  // Adds one second to the stored fake time before returning it, so two readings in a row always
  // differ by a second and the time keeps growing across the whole run.
  Clock::time_point SteadyNow() override {
    fakeSteadyNow += std::chrono::seconds(1);
    return fakeSteadyNow;
  }
};

// Makes one record per text, in the given order, with an empty second field and "1" as the third,
// so all records share the same third field.
std::vector<SearchRecord> RecordsOf(const std::vector<std::string>& texts) {
  std::vector<SearchRecord> records;
  for (const std::string& t : texts) records.push_back(SearchRecord{t, "", "1"});
  return records;
}

// Sorts a copy of the rows by phrase text with std::sort, so results can be compared however the
// finder ordered them; rows with equal text keep no fixed order.
Rows SortedByText(Rows rows) {
  std::sort(rows.begin(), rows.end(), [](const PhraseItem& a, const PhraseItem& b) { return a.Phrase < b.Phrase; });
  return rows;
}

// Writes one line per row as "PHRASE frequency/cases/length", for example "FINE DAY 2/2/2", so
// comparing two strings checks all four fields and the row order, and prints a readable diff on
// failure.
std::string Describe(const Rows& rows) {
  std::string s;
  for (const PhraseItem& p : rows)
    s += p.Phrase + " " + std::to_string(p.Frequency) + "/" + std::to_string(p.Cases) + "/" +
         std::to_string(p.Length) + "\n";
  return s;
}

// Counts (which compiles the dictionary and sets the sample's seed), then
// runs the phrase finder.
PhraseRunResult CountThenFind(SearchFixture& fx) {
  // EXPECT rather than ASSERT because a function returning a value cannot use ASSERT; a failed
  // count is recorded but the finder still runs.
  EXPECT_TRUE(fx.Count().Ran);
  return FindPhrasesBtnClick(*fx.State, fx.Options, fx.Input());
}

// ---- Segments ----

TEST(PhraseSegments, LineBreaksPunctuationAndValidCharacters) {
  // numeric picks both the character set and the tokenizer built for digits.
  struct Case {
    const char* text;
    bool numeric;
    std::vector<std::string> segments;
  };
  const std::vector<Case> cases = {
      {"fine day, good night. ", false, {"fine day", "good night"}},
      {"red\nhat\rcap\r\nbox", false, {"red hat cap box"}},
      {"rock-and-roll won't type_a stop", false, {"rock-and-roll won't type_a stop"}},
      {"room 101 upstairs", false, {}},  // "room" and "upstairs" hold no blank
      {"room 101 upstairs", true, {"room 101 upstairs"}},
      {"  a b  ;  ab ; x y z", false, {"a b", "x y z"}},   // "ab" holds no blank
      {"\r\n\r\n", false, {}},
      // Pieces cut as words: quotes and dashes at their ends go, a piece
      // with no word ends the segment.
      {"'fair' play -- and 'fine day' ''", false, {"fair play", "and fine day"}},
      {"x -- y z _ a b", false, {"y z", "a b"}},
      {"room -- 101 upstairs", true, {"101 upstairs"}},
  };
  // The same valid characters build both sets; only the numeric flag differs. The digits tokenizer
  // gets SetAsciiWordSet(true), and its WordCoreSet is used only for the numeric cases.
  const CharSet chars = PhraseSegmentChars("_'-", false);
  const CharSet numeric = PhraseSegmentChars("_'-", true);
  Tokenizer letters, digits;
  digits.SetAsciiWordSet(true);
  for (const Case& c : cases) {
    std::vector<std::string> got;
    CutPhraseSegments(c.text, c.numeric ? numeric : chars, (c.numeric ? digits : letters).WordCoreSet, got);
    EXPECT_EQ(got, c.segments) << c.text;
  }
  std::vector<std::string_view> words;
  // A double blank yields no empty word between "a" and "b".
  SplitSegmentWords("a  b c", words);
  EXPECT_EQ(words, (std::vector<std::string_view>{"a", "b", "c"}));
  // Each asserted sum counts the windows of each length, from the second argument up to the third
  // and no longer than the segment. Five words with lengths 2 to 6 give 4+3+2+1; lengths 3 to 4
  // give 3+2; one word gives none.
  EXPECT_EQ(SegmentPhraseOccurrences(5, 2, 6), 4 + 3 + 2 + 1);
  EXPECT_EQ(SegmentPhraseOccurrences(5, 3, 4), 3 + 2);
  EXPECT_EQ(SegmentPhraseOccurrences(1, 2, 6), 0);
}

// ---- Against scikit-learn ----

struct OptionSet {
  // One named row of option_sets.csv, holding only the options the reference varies.
  std::string name;
  AnalysisOptions options;
};

// Reads columns by position: name, minimum frequency, minimum and maximum words, four flags where
// only "1" is true, then the valid-character string as written. at() throws on a short row and
// stoi on a non-numeric cell.
std::vector<OptionSet> ReadOptionSets() {
  std::vector<OptionSet> sets;
  for (const auto& row : test::ReadFixtureCsv("phrases/option_sets.csv")) {
    OptionSet s;
    s.name = row.at(0);
    s.options.MinFreqPhrase = std::stoi(row.at(1));
    s.options.MinWords = std::stoi(row.at(2));
    s.options.MaxWords = std::stoi(row.at(3));
    s.options.ExclusionActive = row.at(4) == "1";
    s.options.RemoveEndWithStop = row.at(5) == "1";
    s.options.ProcessNumeric = row.at(6) == "1";
    s.options.InBraces = row.at(7) == "1";
    s.options.ValidChar2 = row.at(8);
    sets.push_back(s);
  }
  return sets;
}

// Gives one text per LF-ended line, so a last line with no LF is dropped. The two-character
// escapes \r and \n become CR and LF so texts can hold line breaks; any other backslash is kept.
std::vector<std::string> ReadCorpus() {
  std::vector<std::string> texts;
  const std::string bytes = ReadFileBytes(std::filesystem::path(LEXI_FIXTURES_DIR) / "phrases/corpus.txt");
  size_t start = 0;
  for (size_t nl; (nl = bytes.find('\n', start)) != std::string::npos; start = nl + 1) {
    std::string line = bytes.substr(start, nl - start), text;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == 'r' || line[i + 1] == 'n')) {
        text += line[i + 1] == 'r' ? '\r' : '\n';
        ++i;
      } else {
        text += line[i];
      }
    }
    texts.push_back(text);
  }
  return texts;
}

// expected.csv rows are grouped by option-set name, each holding phrase, frequency, cases and
// length.
TEST(PhraseFinder, MatchesTheScikitLearnReference) {
  const std::vector<std::string> corpus = ReadCorpus();
  ASSERT_EQ(corpus.size(), 300u);
  std::map<std::string, Rows> expected;
  for (const auto& row : test::ReadFixtureCsv("phrases/expected.csv"))
    expected[row.at(0)].push_back(PhraseItem{row.at(1), std::stoll(row.at(2)), std::stoll(row.at(3)), std::stoi(row.at(4))});
  const std::vector<OptionSet> sets = ReadOptionSets();
  ASSERT_EQ(sets.size(), 4u);
  // One fixture serves all four sets. Only the varied options are copied onto fx.Options, so the
  // fixture's other options stay, and the exclusion list is written once as excl.EXC.
  SearchFixture fx(RecordsOf(corpus));
  fx.Folders.Write("excl.EXC", ReadFileBytes(std::filesystem::path(LEXI_FIXTURES_DIR) / "phrases/exclusion.exc"));
  bool sawEndStopCase = false;
  for (const OptionSet& set : sets) {
    fx.Options.MinFreqPhrase = set.options.MinFreqPhrase;
    fx.Options.MinWords = set.options.MinWords;
    fx.Options.MaxWords = set.options.MaxWords;
    fx.Options.ExclusionActive = set.options.ExclusionActive;
    fx.Options.RemoveEndWithStop = set.options.RemoveEndWithStop;
    fx.Options.ProcessNumeric = set.options.ProcessNumeric;
    fx.Options.InBraces = set.options.InBraces;
    fx.Options.ValidChar2 = set.options.ValidChar2;
    // The count runs again for each set before the finder.
    const PhraseRunResult r = CountThenFind(fx);
    ASSERT_TRUE(r.Error.empty()) << r.Error;
    EXPECT_EQ(r.CasesRead, 300);
    const Rows& want = expected[set.name];
    ASSERT_FALSE(want.empty()) << set.name;
    // Only the result is sorted; the expected rows keep their file order, so expected.csv must
    // already be in std::string byte order.
    EXPECT_EQ(Describe(SortedByText(r.Phrases)), Describe(want)) << set.name;
    // A listed phrase whose own prefix ends with an excluded word: the
    // prefix was counted although it is never listed.
    for (const PhraseItem& p : want)
      if (set.options.RemoveEndWithStop && set.options.ExclusionActive && p.Phrase.find(" THE ") != std::string::npos)
        sawEndStopCase = true;
    // The last status text is the listed count, for example "12 phrases".
    EXPECT_EQ(fx.Ui.statusTexts.back(), std::to_string(r.Phrases.size()) + " phrases");
  }
  // Makes sure the reference really holds a phrase with " THE " inside under both flags, so the
  // case above is exercised and not passed vacuously.
  EXPECT_TRUE(sawEndStopCase);
}

// ---- The edge cases of the rules ----

TEST(PhraseFinder, EdgeCasesOfExclusionAndContainment) {
  // Rows are phrase, frequency, cases, length. For example "big deal. big deal" and "big deal"
  // give three occurrences in two cases: {"BIG DEAL", 3, 2, 2}.
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    bool exclusion;
    bool endStop;
    Rows expected;  // by text
  };
  const std::vector<Case> cases = {
      {"longer phrase as frequent removes the shorter",
       {"the end of the day", "the end of the day", "the end of the day"},
       false, true, {{"THE END OF THE DAY", 3, 3, 5}}},
      {"a more frequent shorter phrase stays",
       {"the end of the day", "the end of the day", "the end of the day", "out of the blue", "out of the blue",
        "out of the blue", "out of the blue", "out of the blue"},
       false, true, {{"OF THE", 8, 8, 2}, {"OUT OF THE BLUE", 5, 5, 4}, {"THE END OF THE DAY", 3, 3, 5}}},
      {"containment is by whole words",
       {"he said", "he said", "she said", "she said", "she said"},
       false, true, {{"HE SAID", 2, 2, 2}, {"SHE SAID", 3, 3, 2}}},
      {"an excluded first word and an excluded last word",
       {"the old man and", "the old man and"}, true, true, {{"OLD MAN", 2, 2, 2}}},
      {"RemoveEndWithStop off keeps the excluded last word",
       {"the old man and", "the old man and"}, true, false, {{"OLD MAN AND", 2, 2, 3}}},
      {"a prefix ending with an excluded word still grows",
       {"lord of the rings", "lord of the rings"}, true, true, {{"LORD OF THE RINGS", 2, 2, 4}}},
      {"a phrase entry of the exclusion list never matches one word",
       {"of the king", "of the king"}, true, false, {{"OF THE KING", 2, 2, 3}}},
      {"a comma or a period ends a segment",
       {"fine day, good night", "fine day. good night"}, false, true,
       {{"FINE DAY", 2, 2, 2}, {"GOOD NIGHT", 2, 2, 2}}},
      {"_ ' and - are part of words",
       {"rock-and-roll won't type_a stop", "rock-and-roll won't type_a stop"}, false, true,
       {{"ROCK-AND-ROLL WON'T TYPE_A STOP", 2, 2, 4}}},
      {"two occurrences in one case count one case",
       {"big deal. big deal", "big deal"}, false, true, {{"BIG DEAL", 3, 2, 2}}},
      {"a lone LF and a lone CR split words",
       {"red\nhat", "red\rhat"}, false, true, {{"RED HAT", 2, 2, 2}}},
      {"a first word \"-\" is skipped with the exclusion list",
       {"- big deal", "- big deal"}, true, true, {{"BIG DEAL", 2, 2, 2}}},
  };
  // A fresh fixture per case keeps no state between cases; only the two flags change from the
  // fixture's defaults.
  for (const Case& c : cases) {
    SearchFixture fx(RecordsOf(c.texts));
    fx.Options.ExclusionActive = c.exclusion;
    fx.Options.RemoveEndWithStop = c.endStop;
    const PhraseRunResult r = CountThenFind(fx);
    EXPECT_EQ(Describe(SortedByText(r.Phrases)), Describe(SortedByText(c.expected))) << c.name;
  }
}

// ---- The run ----

// The sample of the last count is read again: each record holds a phrase
// of its own twice, so the phrases name the records read.
TEST(PhraseFinderRun, SamplingReadsTheRecordsOfTheCount) {
  // The tag holds the base-26 digits of i, lowest first, with 'a' for zero: 26 gives "ab" and 27
  // gives "bb". Distinct numbers give distinct tags. The period puts the phrase twice in one
  // record.
  std::vector<std::string> texts;
  for (int i = 1; i <= 40; ++i) {
    std::string tag;
    for (int k = i; k > 0; k /= 26) tag += static_cast<char>('a' + k % 26);
    texts.push_back("mark" + tag + " here. mark" + tag + " here");
  }
  SearchFixture fx(RecordsOf(texts));
  // Bounding found between 3 and 40 shows the sample both took records and skipped some.
  fx.Options.SampleOnly = true;
  fx.Options.SkipSize = 3;
  fx.Options.ExclusionActive = false;
  const PhraseRunResult r = CountThenFind(fx);
  ASSERT_TRUE(fx.State->CaseRecords);
  std::vector<std::string> counted;
  // Rebuilds each counted record's phrase from its record number with the same tag rule,
  // upper-cased as the finder lists phrases. The lambda returns true for every case.
  fx.State->CaseRecords->ForEachCase([&](uint32_t ci, std::span<const KeywordRow>) {
    const uint32_t rec = fx.State->CaseRecords->RecordNumber(ci);
    std::string tag;
    for (uint32_t k = rec; k > 0; k /= 26) tag += static_cast<char>('a' + k % 26);
    counted.push_back(cp1252::ToUpper("mark" + tag + " here"));
    return true;
  });
  std::vector<std::string> found;
  for (const PhraseItem& p : r.Phrases) found.push_back(p.Phrase);
  std::sort(counted.begin(), counted.end());
  std::sort(found.begin(), found.end());
  EXPECT_GT(found.size(), 3u);
  EXPECT_LT(found.size(), 40u);
  EXPECT_EQ(found, counted);
  // CasesRead equal to the sample size shows the finder read exactly the counted records, no more.
  EXPECT_EQ(r.CasesRead, static_cast<int64_t>(counted.size()));
}

// Thirty identical records and a UI that stops after ten calls.
TEST(PhraseFinderRun, StopDuringTheReadingLeavesWhatWasFound) {
  std::vector<std::string> texts(30, "good morning to you");
  SearchFixture fx(RecordsOf(texts));
  fx.Options.ExclusionActive = false;
  ASSERT_TRUE(fx.Count().Ran);
  SteppingUi stepping;
  stepping.stopAfterCalls = 10;
  // The state's UI is pointed at the local SteppingUi and set back afterwards, so the fixture
  // never keeps a pointer to an object destroyed before it.
  fx.State->Ui = &stepping;
  const PhraseRunResult r = FindPhrasesBtnClick(*fx.State, fx.Options, fx.Input());
  fx.State->Ui = &fx.Ui;
  EXPECT_TRUE(r.Stopped);
  EXPECT_GT(r.CasesRead, 1);
  EXPECT_LT(r.CasesRead, 30);
  // The removal of shorter phrases was stopped too: every phrase of the
  // records read is listed, each once per record read.
  ASSERT_EQ(r.Phrases.size(), 6u);
  // "good morning to you" has four words, giving 3+2+1 = 6 phrases. Each record holds each phrase
  // once, so every frequency equals the cases read.
  for (const PhraseItem& p : r.Phrases) EXPECT_EQ(p.Frequency, r.CasesRead) << p.Phrase;
  EXPECT_EQ(r.Phrases.front().Phrase, "GOOD MORNING");
  // The Stop button is hidden again once the stopped run returns.
  EXPECT_FALSE(stepping.stopButtonVisible);
}

// Runs the counter with no UI: the same four words as segments of cases 1 and 2.
TEST(PhraseFinderRun, StopDuringTheRemovalKeepsTheRestListed) {
  PhraseCorpus corpus;
  std::vector<uint32_t> words;
  for (const char* w : {"A", "B", "C", "D"}) words.push_back(corpus.WordNumber(w));
  corpus.AddSegment(words, 1);
  corpus.AddSegment(words, 2);
  PhraseCountOptions o;
  PhraseCountProgress progress;
  // Stop is asked for at once, so the removal stops before removing anything.
  progress.StopRequested = [] { return true; };
  const PhraseCountResult r = CountPhrases(corpus, o, nullptr, progress);
  EXPECT_TRUE(r.RemovalStopped);
  // Nothing was removed: every phrase counted is listed, in the list's order.
  std::vector<std::string> listed;
  for (const PhraseItem& p : r.Phrases) listed.push_back(p.Phrase);
  EXPECT_EQ(listed, (std::vector<std::string>{"A B", "A B C", "A B C D", "B C", "B C D", "C D"}));
  // With no stop, "A B C D" is as frequent as every shorter phrase inside it, so all of those are
  // removed.
  const PhraseCountResult full = CountPhrases(corpus, o, nullptr, PhraseCountProgress{});
  ASSERT_EQ(full.Phrases.size(), 1u);
  EXPECT_EQ(full.Phrases[0], (PhraseItem{"A B C D", 2, 2, 4}));
}

// A list name that cannot load. Queue(false) answers the UI's question with no. The run flags
// stemming to be turned off and still finds the phrase unstemmed.
TEST(PhraseFinderRun, LemmatizerThatCannotLoadIsTurnedOff) {
  SearchFixture fx(RecordsOf({"good morning", "good morning"}));
  fx.Options.ExclusionActive = false;
  ASSERT_TRUE(fx.Count().Ran);
  fx.Options.StemmingActive = true;
  fx.Options.StemmingList = "Klingonese";
  fx.Ui.Queue(false);  // not installed: no download page
  const PhraseRunResult r = FindPhrasesBtnClick(*fx.State, fx.Options, fx.Input());
  EXPECT_TRUE(r.UncheckStemmingActive);
  ASSERT_EQ(r.Phrases.size(), 1u);
  EXPECT_EQ(r.Phrases[0].Phrase, "GOOD MORNING");
}

// The same fixture is counted and searched twice, once per setting. The lists are compared in
// order.
TEST(PhraseFinderRun, RemoveInCatDropsDictionaryPhrases) {
  // ICE_AGE is an entry of the dictionary.
  SearchFixture fx(RecordsOf({"ice age", "ice age", "warm sun", "warm sun"}));
  fx.Options.ExclusionActive = false;
  for (const bool removeInCat : {false, true}) {
    fx.Options.RemoveInCat = removeInCat;
    const PhraseRunResult r = CountThenFind(fx);
    std::vector<std::string> phrases;
    for (const PhraseItem& p : r.Phrases) phrases.push_back(p.Phrase);
    const std::vector<std::string> expected =
        removeInCat ? std::vector<std::string>{"WARM SUN"} : std::vector<std::string>{"ICE AGE", "WARM SUN"};
    EXPECT_EQ(phrases, expected);
  }
}

// The memo of record 2 is damaged after the count. Record 2 is skipped and named, four of five
// cases are read, and GOOD MORNING drops from 3 to 2. The last message shown names the skipped
// record.
TEST(PhraseFinderRun, UnreadableRecordIsSkippedAndNamed) {
  SearchFixture fx(RecordsOf({"good morning", "good morning", "good morning", "bad night", "bad night"}));
  fx.Options.ExclusionActive = false;
  ASSERT_TRUE(fx.Count().Ran);
  fx.DamageMemo(2);
  const PhraseRunResult r = FindPhrasesBtnClick(*fx.State, fx.Options, fx.Input());
  EXPECT_EQ(r.SkippedRecords, std::vector<uint32_t>{2});
  EXPECT_EQ(r.CasesRead, 4);
  const Rows expected = {{"BAD NIGHT", 2, 2, 2}, {"GOOD MORNING", 2, 2, 2}};
  // Unsorted comparison, so the finder's own row order is checked too.
  EXPECT_EQ(Describe(r.Phrases), Describe(expected));
  ASSERT_FALSE(fx.Ui.shown.empty());
  EXPECT_NE(fx.Ui.shown.back().find("skipped: 2 ("), std::string::npos) << fx.Ui.shown.back();
}

}  // namespace phrase_finder_test
}  // namespace lexi
