// The vocabulary finder's scan: the rows of the fixture texts against the
// reference that tools/make_vocabulary_reference.py wrote with Debian's
// python3-hunspell and the fixture's own dictionary; the edge cases of the
// merge, the capital test, "don't" and single letters; the speller asked
// once per distinct spelling; a damaged record skipped and named; Stop.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "analysis/VocabularyFinder.h"
#include "platform/Cp1252.h"
#include "tests/support/SearchFixture.h"

namespace lexi {
namespace {
namespace fs = std::filesystem;

// Turns \r, \n and \t into their control characters and \xHH into the byte with those two hex
// digits. A backslash that ends the line is kept as it is.
std::string Unescape(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 >= line.size()) {
      out.push_back(line[i]);
      continue;
    }
    const char c = line[++i];
    if (c == 'r') out.push_back('\r');
    else if (c == 'n') out.push_back('\n');
    else if (c == 't') out.push_back('\t');
    else if (c == 'x') {
      // Reads the two hex digits after the x, and i moves past them so the loop resumes after the
      // escape.
      out.push_back(static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    }
  }
  return out;
}

// One fixture text per non-empty line, unescaped.
std::vector<std::string> FixtureTexts() {
  std::ifstream in(test::Fixture("vocabulary/texts.txt"));
  std::vector<std::string> texts;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) texts.push_back(Unescape(line));
  return texts;
}

// A word test from a list (letter case significant).
WordTest KnownWords(std::vector<std::string> words) {
  // The list is moved into the closure and matched exactly.
  return [words = std::move(words)](std::string_view w) {
    return std::find(words.begin(), words.end(), w) != words.end();
  };
}

class ScanFixture {
 public:
  // Copies the fixture's Vocab.dic and Vocab.aff into the program folder's Proof folder. The
  // speller setup names only Vocab.dic.
  explicit ScanFixture(const std::vector<std::string>& texts) : search(Records(texts)) {
    const fs::path proof = search.Folders.folders.programFolder / "Proof";
    fs::create_directories(proof);
    for (const char* f : {"Vocab.dic", "Vocab.aff"}) fs::copy_file(test::Fixture(std::string("vocabulary/Proof/") + f), proof / f);
    setup = SpellerSetup{search.Folders.folders.programFolder, {"Vocab.dic"}, false, false};
  }
  // One record per text, with the same "" and "1" in its other two fields.
  static std::vector<test::SearchRecord> Records(const std::vector<std::string>& texts) {
    std::vector<test::SearchRecord> r;
    for (const std::string& t : texts) r.push_back({t, "", "1"});
    return r;
  }
  // Sets the two scan options on the fixture's options before each scan, so one fixture serves
  // every combination.
  VocabularyScanResult Scan(bool irregular, int minFreq) {
    search.Options.isIrregular = irregular;
    search.Options.MinFreq = minFreq;
    return ScanUnknownWords(spell, setup, search.Options, search.Input(), search.Ui);
  }
  test::SearchFixture search;
  Speller spell;
  SpellerSetup setup;
};

TEST(VocabularyScan, MatchesTheHunspellReference) {
  ScanFixture f(FixtureTexts());
  const auto rows = test::ReadFixtureCsv("vocabulary/expected_rows.csv");
  ASSERT_FALSE(rows.empty());
  // Every pair of irregular flag and minimum frequency must have reference rows. Columns 0 and 1
  // select the rows, and columns 3 and 4 give the word and its count.
  for (int irregular : {0, 1})
    for (int minFreq : {1, 2, 3, 5}) {
      SCOPED_TRACE("irregular " + std::to_string(irregular) + ", min " + std::to_string(minFreq));
      std::vector<UnknownWordRow> expected;
      for (const auto& r : rows)
        if (std::stoi(r[0]) == irregular && std::stoi(r[1]) == minFreq) expected.push_back({r[3], std::stoll(r[4])});
      ASSERT_FALSE(expected.empty());
      const VocabularyScanResult got = f.Scan(irregular == 1, minFreq);
      EXPECT_EQ(got.Rows, expected);
      EXPECT_FALSE(got.Stopped);
    }
}

// Each case feeds a counter directly, with a known-word test and no speller files, and takes the
// rows with a minimum of 1. "Teh" five times and "teh" twice merge into one row under the more
// frequent "Teh", counted 7. In "{qqq qqq} rrr rrr {sss sss" the braced qqq span goes while the
// unclosed brace keeps sss.
TEST(VocabularyScan, EdgeCases) {
  const struct {
    const char* what;
    std::vector<std::string> texts;
    std::vector<std::string> known;
    bool irregular;
    std::vector<UnknownWordRow> expected;
  } cases[] = {
      {"spellings differing in case merge under the most frequent",
       {"Teh Teh Teh Teh Teh teh teh"}, {}, false, {{"Teh", 7}}},
      {"a capital at a sentence start is no capital candidate",
       {"Recieve the cat. Recieve it"}, {"the", "cat", "it", "recieve"}, true, {}},
      {"but it is listed as an unknown word", {"Recieve the cat. Recieve it"}, {"the", "cat", "it"}, true,
       {{"Recieve", 2}}},
      {"a capital in mid-sentence is one",
       {"we met McDonald there", "and McDonald left"}, {"we", "met", "there", "and", "left", "mcdonald"}, true,
       {{"McDonald", 2}}},
      {"without the option it is not listed when its lower case is known",
       {"we met McDonald there", "and McDonald left"}, {"we", "met", "there", "and", "left", "mcdonald"}, false, {}},
      {"a paragraph break after a full stop still begins a sentence",
       {"It ends.\r\n\r\nCat starts. It ends.\tCat"}, {"It", "ends", "starts", "cat"}, true, {}},
      {"a comma does not", {"It ends,\r\nCat starts"}, {"It", "ends", "starts", "cat"}, true, {{"Cat", 1}}},
      {"\"don\" is not listed when \"don't\" is known", {"don don don"}, {"don't"}, false, {}},
      {"\"ve\" is never listed", {"ve ve ve"}, {}, false, {}},
      {"single letters are never listed", {"x x x y Z Z"}, {}, false, {}},
      {"braced spans are removed, an unclosed brace keeps the rest",
       {"{qqq qqq} rrr rrr {sss sss"}, {}, false, {{"rrr", 2}, {"sss", 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UnknownWordCounter counter(KnownWords(c.known), c.irregular);
    for (const std::string& t : c.texts) counter.AddText(t);
    EXPECT_EQ(counter.Rows(1), c.expected);
  }
}

TEST(VocabularyScan, SentenceInitialCapitals) {
  const struct {
    const char* text;
    size_t pos, length;
    bool expected;
  } cases[] = {
      {"Word here", 0, 4, true},     {"a. Word", 3, 4, true},   {"a?\r\n\tWord", 5, 4, true},
      {"a, Word", 3, 4, false},      {"a. WOrd", 3, 4, false},  {"a! word", 3, 4, true},
      {"a.Word", 2, 4, true},        {"x McDonald", 2, 8, false},
  };
  // A word after ".", "?" or "!" counts as sentence-initial, across spaces, a line break or a tab,
  // or with no space at all. After a comma it does not count, nor does "WOrd" with a second
  // capital, nor "McDonald" in mid-sentence. "a! word" is true even though the word is lower case.
  for (const auto& c : cases) EXPECT_EQ(IsSentenceInitialCapital(c.text, c.pos, c.length), c.expected) << c.text;
}

TEST(VocabularyScan, AsksTheSpellerOncePerDistinctSpelling) {
  size_t calls = 0;
  std::set<std::string> asked;
  UnknownWordCounter counter(
      [&](std::string_view w) {
        ++calls;
        asked.insert(std::string(w));
        return w == "the";
      },
      true);
  // The same line is added 50 times. If each occurrence were looked up, the calls would far
  // outnumber the distinct spellings in asked.
  for (int i = 0; i < 50; ++i) counter.AddText("the Teh teh TEH zorbl. Zorbl the");
  const auto rows = counter.Rows(1);
  EXPECT_EQ(calls, asked.size());
  EXPECT_EQ(counter.SpellerCalls(), calls);
  ASSERT_EQ(rows.size(), 2u);
  // Equal counts: the spelling first in byte order stays.
  EXPECT_EQ(rows[0], (UnknownWordRow{"TEH", 150}));
  EXPECT_EQ(rows[1], (UnknownWordRow{"Zorbl", 100}));
}

TEST(VocabularyScan, SkipsAndNamesAnUnreadableRecord) {
  ScanFixture f({"zorbl zorbl", "blorp blorp blorp", "zorbl"});
  // Record 2's memo is damaged, so its blorps are never counted. The zorbl count of 3 comes from
  // records 1 and 3, and the message names record 2.
  f.search.DamageMemo(2);
  const VocabularyScanResult got = f.Scan(false, 1);
  EXPECT_EQ(got.SkippedRecords, std::vector<uint32_t>{2});
  EXPECT_EQ(got.Rows, (std::vector<UnknownWordRow>{{"zorbl", 3}}));
  EXPECT_TRUE(f.search.Ui.Saw("could not be read and was skipped: 2 ("));
}

// Without a spelling dictionary every word would be listed: the scan fails.
TEST(VocabularyScan, FailsWhenNoDictionaryOpens) {
  ScanFixture f({"zorbl zorbl", "the cat"});
  // Vocab.dic is replaced by a file that does not exist, so no dictionary opens.
  f.setup.DictionaryList = {"Missing.dic"};
  const VocabularyScanResult got = f.Scan(false, 1);
  EXPECT_EQ(got.Error, "No spelling dictionary could be opened.");
  EXPECT_TRUE(got.Rows.empty());
}

TEST(VocabularyScan, StopEndsTheReading) {
  ScanFixture f({"zorbl", "zorbl", "zorbl", "zorbl"});
  f.search.Ui.fakeClockStep = std::chrono::milliseconds(200);
  // Stop at the second record's pump (the Stop button's showing pumps first) (after the one of the
  // Stop button's showing).
  int pumps = 0;
  // The third pump requests Stop, so only the first record's zorbl is counted and the result
  // reports the stop.
  f.search.Ui.onProcessEvents = [&] {
    if (++pumps == 3) f.search.Ui.SetStopRequested(true);
  };
  const VocabularyScanResult got = f.Scan(false, 1);
  EXPECT_TRUE(got.Stopped);
  EXPECT_EQ(got.Rows, (std::vector<UnknownWordRow>{{"zorbl", 1}}));
}

}  // namespace
}  // namespace lexi
