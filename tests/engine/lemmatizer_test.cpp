#include "engine/Lemmatizer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/PackedList.h"
#include "platform/PathLookup.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace fs = std::filesystem;

namespace lexi {
namespace lemmatizer_test {

// The inverse of DescrambleRuleLine, to make scrambled rule files.
std::string ScrambleRuleLine(std::string_view line, long long key) {
  std::string out(line);
  for (size_t j = 0; j < out.size(); ++j) {
    int c = static_cast<unsigned char>(out[j]);
    if (c <= 30 && c != '\t') continue;
    long long v = c == '\t' ? 223 : c - 31;
    out[j] = static_cast<char>(32 + (v + key + static_cast<long long>(j)) % 224);
  }
  return out;
}

// A program folder whose "proof" folder (spelt in lower case on purpose)
// holds the small fixtures.
struct LemmaFolders {
  test::TestFolders t;
  test::ScriptedUiServices ui;
  fs::path proof;
  LemmaFolders() {
    proof = t.folders.programFolder / "proof";
    fs::create_directories(proof);
    for (const char* f : {"mini.lem", "mini.lex", "lemmas.wl", "words.wl", "rules_only.lem", "missing_dict.lem",
                          "not_installed.lem"})
      fs::copy_file(test::Fixture(std::string("lemmatizer/") + f), proof / f);
  }
};

struct Case {
  const char* word;
  const char* lemma;
  int lastRule;
};

// The table every variant of mini.lem must give.
const Case kMiniCases[] = {
    {"CHILDREN", "CHILD", 100},  // the user's .lex wins over the rule file's KIDS
    {"OXEN", "", 100},           // a .lex line without "=": empty lemma
    {"MICE", "MOUSE", 100},      // the rule file's exception
    {"mice", "mice", -1},        // exceptions match exactly; no rule fits
    {"NEWS", "NEWS", 0},         // already a lemma (dictionary 1): unchanged
    {"News", "News", 0},         // ... in its own case
    {"SERIES", "SERIES", 0},
    {"CITIES", "CITY", 1},       // ies=y
    {"CATS", "CAT", 2},          // s=
    {"BOXES", "BOX", 3},         // s= gives BOXE, not a word: es= is tried
    {"HOPING", "HOPE", 4},       // ing=e
    {"HOPPING", "HOP", 5},       // ing= gives HOPP: doubled final letter dropped
    {"Running", "RUN", 5},       // a rule's result is upper-case
    {"AGREED", "AGREE", 6},      // ed=e
    {"STOPPED", "STOP", 7},      // ed= with a doubled consonant
    {"KINDNESSES", "KIND", 1},   // rules A give KINDNESS, rules B (ness=) KIND
    {"KINDNESS", "KIND", 1},     // rules A find nothing, rules B still run
    {"BASKET", "BASKET", -1},    // "s" inside the word is not a suffix
    {"S", "S", -1},              // a suffix never takes the whole word
    {"XYZZY", "XYZZY", -1},
};

void ExpectMiniTable(TLemmatizer& lem) {
  ASSERT_TRUE(lem.Loaded);
  for (const auto& c : kMiniCases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(lem.GetStem(c.word), c.lemma);
    EXPECT_EQ(lem.LastRule, c.lastRule);
  }
}

TEST(Lemmatizer, DescramblesByPositionAndLine) {
  EXPECT_EQ(DescrambleRuleLine("A", 0), "@");                // 65-32 = 33 -> code 64
  EXPECT_EQ(DescrambleRuleLine("AB", 5), ";;");              // 65-5-0-32 = 28 and 66-5-1-32 = 28 -> code 59
  EXPECT_EQ(DescrambleRuleLine(" ", 1), "\t");               // -1 wraps to 223: a TAB
  EXPECT_EQ(DescrambleRuleLine("(", 300), "\xBB");           // 40-300-32 = -292 -> 156 -> code 187
  EXPECT_EQ(DescrambleRuleLine("\x05\x1E", 9), "\x05\x1E");  // codes 0-30 stay
  for (long long key : {0LL, 1LL, 57LL, 1000LL}) {
    std::string line = "ies=y\t[x]\xE9\xFD~ ";  // 0xFE and 0xFF have no scrambled form
    EXPECT_EQ(DescrambleRuleLine(ScrambleRuleLine(line, key), key), line);
  }
  EXPECT_EQ(ReverseText("ings"), "sgni");
}

TEST(Lemmatizer, PlainRuleFileGivesTheTable) {
  LemmaFolders f;
  TLemmatizer lem(LanguageRuleFileName("mini"), f.t.folders.programFolder, f.ui);
  ExpectMiniTable(lem);
  EXPECT_TRUE(f.ui.shown.empty());
  EXPECT_TRUE(lem.DictionaryLoaded(1));
  EXPECT_TRUE(lem.DictionaryLoaded(2));
  EXPECT_FALSE(lem.DictionaryLoaded(3));  // empty section: every word is reducible
  // The rule file's line without "=" is ignored; the user's entries come first.
  ASSERT_EQ(lem.Exceptions().size(), 4u);
  EXPECT_EQ(lem.Exceptions()[0], (std::pair<std::string, std::string>{"CHILDREN", "CHILD"}));
  EXPECT_EQ(lem.SuffixRulesA().size(), 7u);
  EXPECT_EQ(lem.SuffixRulesA()[3].reversedSuffix, "gni");
  EXPECT_EQ(lem.SuffixRulesA()[3].replacement, "e");
}

// Copies read the language loaded once: each gives the whole table, on
// threads of their own at the same time, with its own LastRule.
TEST(Lemmatizer, CopiesShareTheLanguageAcrossThreads) {
  LemmaFolders f;
  const TLemmatizer loaded(LanguageRuleFileName("mini"), f.t.folders.programFolder, f.ui);
  ASSERT_TRUE(loaded.Loaded);
  std::vector<TLemmatizer> copies(4, loaded);
  for (const TLemmatizer& c : copies) EXPECT_TRUE(c.SharesLanguageWith(loaded));
  std::vector<int> mismatches(copies.size(), 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < copies.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        for (const auto& c : kMiniCases) {
          if (copies[t].GetStem(c.word) != c.lemma || copies[t].LastRule != c.lastRule) ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (size_t t = 0; t < copies.size(); ++t) EXPECT_EQ(mismatches[t], 0) << "copy " << t;
  TLemmatizer again = copies[0];
  ExpectMiniTable(again);
  // A lemmatizer loaded on its own does not share.
  const TLemmatizer other(LanguageRuleFileName("mini"), f.t.folders.programFolder, f.ui);
  EXPECT_FALSE(other.SharesLanguageWith(loaded));
}

TEST(Lemmatizer, PackedAndScrambledVariantsGiveTheSameTable) {
  LemmaFolders f;
  auto plain = ReadTextLines(f.proof / "mini.lem");
  std::vector<std::string> scrambled{"; lines before the first section are ignored"};
  scrambled.insert(scrambled.end(), plain.begin(), plain.end());
  for (size_t i = 0; i < scrambled.size(); ++i)
    scrambled[i] = ScrambleRuleLine(scrambled[i], static_cast<long long>(i));
  ASSERT_NE(scrambled[0][0], '[');

  SavePackedList(f.proof / "packed.lem", plain);
  WriteTextLines(f.proof / "scrambled.lem", scrambled);
  SavePackedList(f.proof / "packedscrambled.lem", scrambled);
  for (const char* lang : {"packed", "scrambled", "packedscrambled"}) {
    SCOPED_TRACE(lang);
    // Each variant needs its own .lex beside it (found regardless of case).
    fs::copy_file(f.proof / "mini.lex", f.proof / (std::string(lang) + ".LEX"));
    // The format comes from the content: an old file date changes nothing.
    fs::last_write_time(f.proof / (std::string(lang) + ".lem"), fs::file_time_type{});
    TLemmatizer lem(LanguageRuleFileName(lang), f.t.folders.programFolder, f.ui);
    ExpectMiniTable(lem);
  }
  EXPECT_TRUE(f.ui.shown.empty());
}

TEST(Lemmatizer, RulesWithoutDictionariesTakeTheFirstSuffixThatFits) {
  LemmaFolders f;
  // Given with the full path: found as given.
  TLemmatizer lem((f.proof / "rules_only.lem").string(), "/nonexistent", f.ui);
  ASSERT_TRUE(lem.Loaded);
  const Case cases[] = {
      {"BOXES", "BOXE", 1}, {"CATS", "CAT", 1}, {"WENT", "GO", 100}, {"BASKET", "BASKET", -1},
      {"SS", "S", 1},  // the doubled-letter retry only follows a rejected candidate
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(lem.GetStem(c.word), c.lemma);
    EXPECT_EQ(lem.LastRule, c.lastRule);
  }
}

TEST(Lemmatizer, GetStemCaseKeepsTheWordsCapitalisation) {
  LemmaFolders f;
  TLemmatizer lem(LanguageRuleFileName("mini"), f.t.folders.programFolder, f.ui);
  EXPECT_EQ(lem.GetStemCase("Running"), "Run");
  EXPECT_EQ(lem.GetStemCase("RUNNING"), "RUN");
  EXPECT_EQ(lem.GetStemCase("running"), "run");
  EXPECT_EQ(lem.GetStemCase("Children"), "Child");
  EXPECT_EQ(lem.GetStemCase("News"), "News");
}

TEST(Lemmatizer, MissingFilesAndUninstalledModules) {
  LemmaFolders f;
  {
    TLemmatizer lem(LanguageRuleFileName("missing_dict"), f.t.folders.programFolder, f.ui);
    EXPECT_FALSE(lem.Loaded);
    EXPECT_TRUE(f.ui.Saw("error: File missing.wl not found"));
  }
  {
    TLemmatizer lem(LanguageRuleFileName("nosuchlanguage"), f.t.folders.programFolder, f.ui);
    EXPECT_FALSE(lem.Loaded);
    EXPECT_EQ(lem.GetStem("CATS"), "CATS");
    EXPECT_TRUE(f.ui.Saw("error: File Proof/nosuchlanguage.lem not found"));
  }
  for (int answer : {0, 1}) {
    f.ui.shown.clear();
    f.ui.Queue(answer);
    TLemmatizer lem(LanguageRuleFileName("not_installed"), f.t.folders.programFolder, f.ui);
    EXPECT_FALSE(lem.Loaded);
    ASSERT_EQ(f.ui.shown.size(), 1u);
    EXPECT_EQ(f.ui.shown[0], "choose: Not found!: " + (f.proof / "not_installed").string() +
                                 " module not installed!\r\nDo you want to download it? [Yes] [No]");
    EXPECT_EQ(lem.UrlToOpen, answer == 0 ? "http://example.org/languages/klingon" : "");
  }
  {
    // The question names the module in the text's code page, whatever the
    // file system's spelling of the folder.
    fs::path folder = f.proof / "caf\xC3\xA9";
    fs::create_directories(folder);
    fs::copy_file(f.proof / "not_installed.lem", folder / "not_installed.lem");
    f.ui.shown.clear();
    f.ui.Queue(1);
    TLemmatizer lem((folder / "not_installed.lem").string(), f.t.folders.programFolder, f.ui);
    EXPECT_FALSE(lem.Loaded);
    ASSERT_EQ(f.ui.shown.size(), 1u);
    EXPECT_EQ(f.ui.shown[0], "choose: Not found!: " + cp1252::FromUtf8(f.proof.string()) +
                                 "/caf\xE9/not_installed module not installed!\r\nDo you want to download it? [Yes] [No]");
  }
  EXPECT_TRUE(f.ui.AllAnswersUsed());
}

// The English data the build generates into the program folder's "Proof".
TEST(LemmatizerEnglishData, GoldListReachesNinetyFivePercent) {
  test::ScriptedUiServices ui;
  fs::path programFolder = LEXI_PROGRAM_DIR;
  ASSERT_TRUE(FindPathNoCase(programFolder, "Proof/english.lem")) << "the build did not generate english.lem";
  TLemmatizer lem(LanguageRuleFileName("english"), programFolder, ui);
  ASSERT_TRUE(lem.Loaded);
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_GT(lem.Exceptions().size(), 4000u);
  EXPECT_TRUE(lem.DictionaryLoaded(1));
  EXPECT_TRUE(lem.DictionaryLoaded(2));

  int total = 0, right = 0;
  std::string misses;
  for (const auto& line : ReadTextLines(test::Fixture("lemmatizer/gold_english.tsv"))) {
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    std::string word = cp1252::ToUpper(line.substr(0, tab));
    std::string want = cp1252::ToUpper(line.substr(tab + 1));
    std::string got = lem.GetStem(word);
    ++total;
    if (got == want) {
      ++right;
    } else {
      misses += "  " + word + " -> " + got + " (want " + want + ")\n";
    }
  }
  EXPECT_GE(total, 300);
  double rate = 100.0 * right / total;
  std::printf("English gold list: %d of %d right (%.1f%%)\n%s", right, total, rate, misses.c_str());
  EXPECT_GE(rate, 95.0) << misses;
}

}  // namespace lemmatizer_test
}  // namespace lexi
