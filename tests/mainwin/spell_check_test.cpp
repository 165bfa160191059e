// The interactive spell check without a window: the word cut, the walk over
// one text with scripted answers, the walk over every case of a data file
// (read back by python3-dbfread), rich-text cases patched in place, and a
// case that cannot be posted. The speller uses a small hunspell dictionary
// committed for these tests (tests/fixtures/spellcheck/Proof/Small.*).
#include "mainwin/SpellCheck.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

#include <sys/mman.h>
#include <unistd.h>

#include "analysis/VocabularyFinder.h"
#include "engine/DataModule.h"
#include "mainwin/SpellScan.h"
#include "platform/DbfTable.h"
#include "platform/RtfReader.h"
#include "platform/TextFile.h"
#include "tests/mainwin/SpellCaseFiles.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace spell_check_test {
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// The word scan and the known table have a plain path and one with 64-byte
// vectors, which must give the same results: the tests of this fixture run
// on both, the wide one only where the processor has it.
class SpellPath : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (Wide() && !SpellWideVectors()) GTEST_SKIP() << "this processor has no 64-byte vector instructions";
  }
  bool Wide() const { return GetParam(); }
  // The words of text as the scan on this path cuts them.
  std::vector<SpellWord> Cut(std::string_view text) const {
    std::vector<SpellWord> out;
    for (SpellScan scan(text, Wide()); scan.More();)
      for (size_t k = 0, n = scan.Next(); k < n; ++k) out.push_back({scan.Starts()[k], scan.Ends()[k] - scan.Starts()[k]});
    return out;
  }
};
INSTANTIATE_TEST_SUITE_P(Paths, SpellPath, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Wide" : "Plain"; });

TEST_P(SpellPath, WordCutTable) {
  const struct {
    std::string text;
    Words words;
  } cases[] = {
      {"don't stop", {"don't", "stop"}},
      {"rock 'n' roll", {"rock", "n", "roll"}},           // no letter before or after
      {"dogs' bowls", {"dogs", "bowls"}},                  // a trailing apostrophe ends it
      {"it\x92s here", {"it\x92s", "here"}},               // the typographic apostrophe
      {"a''b", {"a", "b"}},                                // two apostrophes are no joint
      {"abc123def", {"abc", "def"}},                       // digits end words
      {"snake_case words", {"snake", "case", "words"}},    // so does "_"
      {"caf\xE9 na\xEFve \xC9t\xE9", {"caf\xE9", "na\xEFve", "\xC9t\xE9"}},  // cp1252 letters
      {"stra\xDF" "e-mail", {"stra\xDF" "e", "mail"}},
      {"  ...  ", {}},
      {"", {}},
      {"x", {"x"}},
  };
  for (const auto& c : cases) {
    Words got;
    for (const SpellWord& w : Cut(c.text)) got.push_back(c.text.substr(w.Start, w.Length));
    EXPECT_EQ(got, c.words) << c.text;
    EXPECT_EQ(SpellWords(c.text), Cut(c.text)) << c.text;
  }
}

// The places where the scan changes gear: the 64-byte blocks' edges (an
// apostrophe on either side of one, words over whole blocks), the end of
// texts around 16 and 64 bytes (the last block is short; a word near the
// end is read from a copy of the text's last 16 bytes). The known table,
// holding every word of at most 16 bytes, then misses exactly the longer
// ones: a key read from the wrong bytes would miss too.
TEST_P(SpellPath, WordCutAtBlockEdgesAndTextEnds) {
  const auto pad = [](size_t n) { return std::string(n, ' '); };
  struct Case {
    std::string text;
    std::vector<SpellWord> words;
  };
  std::vector<Case> cases = {
      {std::string(130, 'a'), {{0, 130}}},                           // from the start to the end
      {" " + std::string(200, 'b') + " c", {{1, 200}, {202, 1}}},     // blocks 1 and 2 inside a word
      {std::string(10, '.') + std::string(192, 'd') + ".", {{10, 192}}},
      {pad(60) + "abc'def", {{60, 7}}},                                // apostrophe at byte 63
      {pad(61) + "abc'def", {{61, 7}}},                                // at byte 64
      {pad(60) + "abc' x", {{60, 3}, {65, 1}}},                        // at 63, no letter after
      {pad(61) + "abc'.x", {{61, 3}, {66, 1}}},                        // at 64, no letter after
      {pad(63) + "'ab", {{64, 2}}},                                    // at 63, no letter before
      {pad(60) + "abc 'de", {{60, 3}, {65, 2}}},                       // at 64, no letter before
      {pad(61) + "ab\x92" "cd", {{61, 5}}},                            // the typographic one at 63
      {pad(62) + "ab\x92" "cd", {{62, 5}}},                            // and at 64
      {pad(124) + "abc'de", {{124, 6}}},                               // at 127
      {pad(125) + "abc'de", {{125, 6}}},                               // at 128
      {pad(62) + "a''b", {{62, 1}, {65, 1}}},                          // at 63 and 64
      {pad(62) + "a'b", {{62, 3}}},                                    // the joined letter ends the text
  };
  for (const size_t n : {15, 16, 17, 63, 64, 65, 127, 128, 129}) {
    cases.push_back({"x" + pad(n - 6) + "ab'cd", {{0, 1}, {n - 5, 5}}});
    cases.push_back({std::string(n, 'w'), {{0, n}}});
    cases.push_back({pad(n - 3) + "ab'", {{n - 3, 2}}});  // an apostrophe as the last byte
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text.size() << " bytes: " << c.text);
    EXPECT_EQ(Cut(c.text), c.words);
    SpellKnownTable table(Wide());
    std::vector<size_t> longer;
    for (size_t k = 0; k < c.words.size(); ++k) {
      table.Insert(SpellKnownTable::KeyOfWord(std::string_view(c.text).substr(c.words[k].Start, c.words[k].Length)));
      if (c.words[k].Length > SpellKnownTable::kMaxLength) longer.push_back(k);
    }
    std::vector<size_t> missed;
    SpellKnownTable::Batch batch;
    size_t before = 0;
    for (SpellScan scan(c.text, Wide()); scan.More(); ) {
      const size_t count = scan.Next();
      table.Prepare(scan, count, batch);
      for (size_t k = table.FirstMiss(batch, 0, count); k < count; k = table.FirstMiss(batch, k + 1, count))
        missed.push_back(before + k);
      before += count;
    }
    EXPECT_EQ(missed, longer);
  }
}

// A page of readable memory followed by one that cannot be read: a text
// copied to end where the first one ends faults on any read past it.
struct GuardedPage {
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  char* end = map != MAP_FAILED && mprotect(static_cast<char*>(map) + page, page, PROT_NONE) == 0
                  ? static_cast<char*>(map) + page
                  : nullptr;
  GuardedPage() = default;
  GuardedPage(const GuardedPage&) = delete;
  GuardedPage& operator=(const GuardedPage&) = delete;
  ~GuardedPage() {
    if (map != MAP_FAILED) munmap(map, 2 * page);
  }
};

// A text that ends where readable memory ends: the scan and the known
// table read nothing past the text's last byte (a read past it would
// fault on the page that cannot be read).
TEST_P(SpellPath, NothingIsReadPastTheTextsEnd) {
  const GuardedPage guard;
  ASSERT_NE(guard.end, nullptr);
  char* const end = guard.end;
  std::vector<size_t> lengths;
  for (size_t n = 1; n <= 20; ++n) lengths.push_back(n);
  for (const size_t n : {63, 64, 65, 127, 128, 129}) lengths.push_back(n);
  for (const size_t n : lengths) {
    for (const char last : {'z', '\'', '.'}) {
      std::string text;
      for (size_t k = 0; k + 1 < n; ++k) text += (k % 7 == 6) ? ' ' : static_cast<char>('a' + k % 26);
      text += last;
      SCOPED_TRACE(testing::Message() << n << " bytes ending in " << last);
      char* const start = end - n;
      std::memcpy(start, text.data(), n);
      const std::string_view guarded(start, n);
      const std::vector<SpellWord> words = Cut(guarded);
      EXPECT_EQ(words, SpellWords(text));
      SpellKnownTable table(Wide());
      for (const SpellWord& w : words) table.Insert(SpellKnownTable::KeyOfWord(guarded.substr(w.Start, w.Length)));
      SpellKnownTable::Batch batch;
      for (SpellScan scan(guarded, Wide()); scan.More();) {
        const size_t count = scan.Next();
        table.Prepare(scan, count, batch);
        EXPECT_EQ(table.FirstMiss(batch, 0, count), count);  // every word is known, none over 16 bytes
      }
    }
  }
}

// The cut over long texts, where the scan works block by block: words
// across block ends, high cp1252 bytes and apostrophes at every place. The
// reference walks byte by byte: a maximal run of letters, joined over one
// apostrophe (' or the typographic one) with a letter on each side.
TEST_P(SpellPath, LongTextsCutAsByteByByte) {
  const std::array<bool, 256>& letter = CodePageLetters();
  const auto isLetter = [&](size_t i, const std::string& t) {
    return i < t.size() && letter[static_cast<unsigned char>(t[i])];
  };
  const auto reference = [&](const std::string& t) {
    std::vector<SpellWord> out;
    for (size_t i = 0; i < t.size();) {
      if (!isLetter(i, t)) {
        ++i;
        continue;
      }
      const size_t start = i;
      for (;;) {
        while (isLetter(i, t)) ++i;
        if (i < t.size() && (t[i] == '\'' || t[i] == '\x92') && isLetter(i + 1, t)) {
          ++i;
          continue;
        }
        break;
      }
      out.push_back({start, i - start});
    }
    return out;
  };
  const std::string alphabet = "abcXYZ \x92'.0_9\xE9\xC9\xDF\xFF\x80\r\n";
  std::mt19937 rng(20261213);
  for (int round = 0; round < 200; ++round) {
    // Some texts long enough to be handed out in more than one batch.
    std::string t(std::uniform_int_distribution<size_t>(0, round % 4 == 1 ? 4000 : 700)(rng), ' ');
    // Long letter runs now and then, so words cross the 64-byte blocks.
    for (size_t i = 0; i < t.size(); ++i)
      t[i] = rng() % 8 == 0 ? 'q' : alphabet[rng() % alphabet.size()];
    if (round % 3 == 0)
      for (size_t i = 0; i < t.size(); ++i)
        if (rng() % 4) t[i] = "hello"[i % 5];
    // ASCII-only texts, which the vector test takes whole.
    if (round % 5 == 2)
      for (char& c : t)
        if (static_cast<unsigned char>(c) >= 0x80) c = '\'';
    ASSERT_EQ(Cut(t), reference(t)) << "round " << round;
  }
}

TEST(SpellWordCut, SentenceAroundTheWord) {
  const std::string text = "First one. Then teh second!  And more\r\nnext line";
  size_t at = 0;
  EXPECT_EQ(SpellSentence(text, text.find("teh"), 3, at), "Then teh second!");
  EXPECT_EQ(at, 5u);
  EXPECT_EQ(SpellSentence(text, text.find("more"), 4, at), "And more");
  EXPECT_EQ(at, 4u);
  EXPECT_EQ(SpellSentence(text, text.find("line"), 4, at), "next line");
  EXPECT_EQ(SpellSentence(text, 0, 5, at), "First one.");
  EXPECT_EQ(at, 0u);
}

// A speller over the committed dictionary, in a program folder of its own.
struct SpellSetup {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  Speller spell;

  SpellSetup() {
    test::CopySmallDictionary(dirs.folders.programFolder);
    Configure();
  }
  void Configure() {
    bool ok = false;
    EXPECT_TRUE(ConfigureSpeller(spell, {dirs.folders.programFolder, {"Small.dic"}, false, false}, ui, ok));
  }
  fs::path Custom() const { return dirs.folders.programFolder / "Proof" / "CUSTOM.DIC"; }
};

// Answers from a queue; records the words asked.
struct Script {
  std::deque<SpellAnswer> answers;
  Words asked;
  std::vector<SpellQuestion> questions;
  SpellHooks Hooks() {
    SpellHooks h;
    h.Ask = [this](const SpellQuestion& q) {
      asked.push_back(q.Word);
      questions.push_back(q);
      if (answers.empty()) {
        ADD_FAILURE() << "asked " << q.Word << " with no answer left";
        return SpellAnswer{};
      }
      SpellAnswer a = answers.front();
      answers.pop_front();
      return a;
    };
    return h;
  }
};

SpellAnswer A(SpellChoice action, std::string to = {}) { return {action, std::move(to)}; }

TEST(SpellCheckRun, OneTextWithScriptedAnswers) {
  SpellSetup s;
  const std::string original = "teh cat sat on teh mat. teh dgo ran hmoe, teh dgo ran hmoe.";
  const struct {
    const char* name;
    std::vector<SpellAnswer> answers;
    Words asked;
    std::string result;
    SpellEnd end;
  } cases[] = {
      {"ignore each",
       {A(SpellChoice::Ignore), A(SpellChoice::Ignore), A(SpellChoice::Ignore), A(SpellChoice::Ignore),
        A(SpellChoice::Ignore), A(SpellChoice::Ignore), A(SpellChoice::Ignore), A(SpellChoice::Ignore)},
       {"teh", "teh", "teh", "dgo", "hmoe", "teh", "dgo", "hmoe"},
       original,
       SpellEnd::Finished},
      {"ignore all, change, change all",
       {A(SpellChoice::IgnoreAll), A(SpellChoice::Change, "dog"), A(SpellChoice::ChangeAll, "home"),
        A(SpellChoice::Change, "doggy")},
       {"teh", "dgo", "hmoe", "dgo"},
       "teh cat sat on teh mat. teh dog ran home, teh doggy ran home.",
       SpellEnd::Finished},
      {"cancel keeps the changes before it",
       {A(SpellChoice::Change, "the"), A(SpellChoice::Cancel)},
       {"teh", "teh"},
       "the cat sat on teh mat. teh dgo ran hmoe, teh dgo ran hmoe.",
       SpellEnd::Cancelled},
      {"a change to a longer word walks on after it",
       {A(SpellChoice::ChangeAll, "tehteh"), A(SpellChoice::IgnoreAll), A(SpellChoice::IgnoreAll)},
       {"teh", "dgo", "hmoe"},
       "tehteh cat sat on tehteh mat. tehteh dgo ran hmoe, tehteh dgo ran hmoe.",
       SpellEnd::Finished},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Script script{{c.answers.begin(), c.answers.end()}, {}, {}};
    SpellCheckRun run(s.spell, s.ui);
    SpellText text = SpellText::Plain(original);
    std::vector<std::string> mirrored;
    SpellHooks hooks = script.Hooks();
    hooks.Changed = [&](const SpellText&, size_t start, size_t length, const std::string& to) {
      mirrored.push_back(std::to_string(start) + ":" + std::to_string(length) + ":" + to);
    };
    EXPECT_EQ(run.Check(text, hooks), c.end);
    EXPECT_EQ(script.asked, c.asked);
    EXPECT_TRUE(script.answers.empty());
    EXPECT_EQ(text.Text(), c.result);
    EXPECT_EQ(text.Changed(), c.result != original);
    // Each change was handed on where it was made.
    std::string replay = original;
    for (const std::string& m : mirrored) {
      const size_t a = m.find(':'), b = m.find(':', a + 1);
      replay.replace(std::stoul(m.substr(0, a)), std::stoul(m.substr(a + 1, b - a - 1)), m.substr(b + 1));
    }
    EXPECT_EQ(replay, c.result);
  }
}

TEST(SpellCheckRun, QuestionsCarryTheSentenceAndSuggestionsAndWordsAreTestedOnce) {
  SpellSetup s;
  Script script;
  for (int i = 0; i < 3; ++i) script.answers.push_back(A(SpellChoice::Ignore));
  SpellCheckRun run(s.spell, s.ui);
  SpellText text = SpellText::Plain("The cat sat. A cat sat on teh mat! The cat, the cat, teh cat teh");
  EXPECT_EQ(run.Check(text, script.Hooks()), SpellEnd::Finished);
  ASSERT_EQ(script.questions.size(), 3u);
  const SpellQuestion& q = script.questions[0];
  EXPECT_EQ(q.Sentence, "A cat sat on teh mat!");
  EXPECT_EQ(q.Sentence.substr(q.WordInSentence, 3), "teh");
  ASSERT_FALSE(q.Suggestions.empty());
  EXPECT_EQ(q.Suggestions[0], "the");
  // The, cat, sat, A, on, teh, mat, the: one test per distinct spelling.
  EXPECT_EQ(run.WordTests(), 8u);
}

// The walk against a plain reference built on the word cut: over random
// texts of known and unknown words, long words, cp1252 letters,
// apostrophes, digits and "_", with random answers, the same words are
// asked in the same order and the texts end the same. The reference walks
// the words of the rest of the text after each change, as the walk does.
TEST_P(SpellPath, RandomTextsAskWhatAPlainWalkAsks) {
  const Words known = {"the", "cat", "cats", "don't", "caf\xE9", "quick", "brown", "fox", "words", "mat", "a"};
  const Words unknown = {"teh", "hmoe", "dgo", "q", "caf\xE9z", "don", "abcdefghijklmnop", "abcdefghijklmnopq",
                         "\xC9t\xE9", std::string(70, 'k'), std::string(17, 'z') + "'s"};
  const Words gaps = {" ", " ", " ", ". ", "", "'", "\x92", "0", "7", "_", "\r\n", "-", "''", "' "};
  const Words replacements = {"the", "dog's", "a1", "'x", "longerthansixteenbytes", "z"};
  std::mt19937 rng(69);
  const auto pick = [&](const Words& from) -> const std::string& { return from[rng() % from.size()]; };
  for (const bool ignoreNumbers : {false, true}) {
    SCOPED_TRACE(ignoreNumbers);
    SpellSetup s;
    bool ok = false;
    ASSERT_TRUE(ConfigureSpeller(s.spell, {s.dirs.folders.programFolder, {"Small.dic"}, false, ignoreNumbers}, s.ui, ok));
    Speller reference;  // never told of the additions
    ASSERT_TRUE(ConfigureSpeller(reference, {s.dirs.folders.programFolder, {"Small.dic"}, false, ignoreNumbers}, s.ui, ok));
    std::set<std::string> added, ignored;
    std::map<std::string, std::string> changeAll;
    SpellCheckRun run(s.spell, s.ui, Wide());
    for (int round = 0; round < 120; ++round) {
      std::string original;
      const size_t tokens = rng() % (round % 10 == 0 ? 600 : 40);
      for (size_t i = 0; i < tokens; ++i) original += pick(rng() % 3 ? known : unknown) + pick(gaps);
      // The same random answers for both walks, drawn per question asked.
      std::vector<SpellAnswer> answers;
      for (int i = 0; i < 2000; ++i) {
        const unsigned r = rng() % 10;
        answers.push_back(r < 5   ? A(SpellChoice::Ignore)
                          : r < 7 ? A(SpellChoice::IgnoreAll)
                          : r < 8 ? A(SpellChoice::Add)
                          : r < 9 ? A(SpellChoice::Change, pick(replacements))
                                  : A(SpellChoice::ChangeAll, pick(replacements)));
      }
      // The reference.
      std::string expectedText = original;
      Words expectedAsked;
      for (size_t from = 0, next = 0; from <= expectedText.size(); from = next) {
        next = expectedText.size() + 1;
        for (const SpellWord& cut : SpellWords(std::string_view(expectedText).substr(from))) {
          const size_t start = from + cut.Start, end = start + cut.Length;
          const std::string word = expectedText.substr(start, cut.Length);
          const auto digit = [&](size_t i) { return i < expectedText.size() && expectedText[i] >= '0' && expectedText[i] <= '9'; };
          if (ignoreNumbers && ((start > 0 && digit(start - 1)) || digit(end))) continue;
          if (added.count(word) || ignored.count(word) || reference.IsKnown(word)) continue;
          std::optional<std::string> to;
          if (changeAll.count(word)) {
            to = changeAll[word];
          } else {
            const SpellAnswer& a = answers[expectedAsked.size()];
            expectedAsked.push_back(word);
            if (a.Action == SpellChoice::IgnoreAll) ignored.insert(word);
            if (a.Action == SpellChoice::Add) added.insert(word);
            if (a.Action == SpellChoice::ChangeAll) changeAll[word] = a.ChangeTo;
            if (a.Action == SpellChoice::Change || a.Action == SpellChoice::ChangeAll) to = a.ChangeTo;
          }
          if (to) {
            expectedText.replace(start, cut.Length, *to);
            next = start + to->size();
            break;
          }
        }
      }
      Script script{{answers.begin(), answers.end()}, {}, {}};
      SpellText text = SpellText::Plain(original);
      ASSERT_EQ(run.Check(text, script.Hooks()), SpellEnd::Finished) << original;
      ASSERT_EQ(script.asked, expectedAsked) << "round " << round << ": " << original;
      ASSERT_EQ(text.Text(), expectedText) << "round " << round;
    }
  }
}

// The known table against a std::set: keys of every length from 1 to 16,
// bytes 1-255, enough of them to make the table grow several times; and
// bytes past a word's length never count.
TEST_P(SpellPath, KnownTableHoldsExactlyTheKeysEntered) {
  std::mt19937 rng(16);
  const auto randomWord = [&] {
    std::string w(1 + rng() % SpellKnownTable::kMaxLength, ' ');
    for (char& c : w) c = static_cast<char>(1 + rng() % 255);
    return w;
  };
  SpellKnownTable table(Wide());
  std::set<std::string> entered;
  for (int i = 0; i < 6000; ++i) {
    const std::string w = i % 3 ? randomWord() : std::string(1 + rng() % 16, static_cast<char>('a' + rng() % 3));
    table.Insert(SpellKnownTable::KeyOfWord(w));
    entered.insert(w);
  }
  EXPECT_EQ(table.Size(), entered.size());
  for (const std::string& w : entered) {
    // As the walk forms the key: where the word lies, with more bytes after it.
    const std::string inText = w + randomWord() + randomWord();
    ASSERT_TRUE(table.Contains(SpellKnownTable::KeyOf(inText.data(), w.size()))) << w;
    // A word one byte shorter is another spelling.
    if (w.size() > 1) {
      EXPECT_EQ(table.Contains(SpellKnownTable::KeyOf(inText.data(), w.size() - 1)),
                entered.count(w.substr(0, w.size() - 1)) > 0);
    }
  }
  for (int i = 0; i < 20000; ++i) {
    const std::string w = randomWord();
    ASSERT_EQ(table.Contains(SpellKnownTable::KeyOfWord(w)), entered.count(w) > 0) << w;
  }
  // The batch lookup over a scanned text stops at exactly the words not
  // entered and those over 16 bytes, ending the text included.
  std::string text;
  for (int i = 0; i < 700; ++i) {
    std::string w(1 + rng() % 20, static_cast<char>('a' + rng() % 3));
    if (i % 2)
      for (char& c : w) c = static_cast<char>('a' + rng() % 3);
    text += w + (i % 7 ? " " : ".\r\n");
  }
  text += "bb";
  Words missed, want;
  SpellKnownTable::Batch batch;
  for (SpellScan scan(text, Wide()); scan.More();) {
    const size_t n = scan.Next();
    const auto word = [&](size_t k) { return text.substr(scan.Starts()[k], scan.Ends()[k] - scan.Starts()[k]); };
    for (size_t k = 0; k < n; ++k)
      if (word(k).size() > SpellKnownTable::kMaxLength || !entered.count(word(k))) want.push_back(word(k));
    table.Prepare(scan, n, batch);
    for (size_t k = table.FirstMiss(batch, 0, n); k < n; k = table.FirstMiss(batch, k + 1, n)) missed.push_back(word(k));
  }
  EXPECT_GT(want.size(), 100u);
  EXPECT_EQ(missed, want);
}

// The walk enters words between preparing a batch and asking for its
// misses (a word seen for the first time and known, an "Add"), and the
// table may grow meanwhile: a word entered after the batch was prepared is
// no miss any more, one never entered and one over 16 bytes still are.
TEST_P(SpellPath, WordsEnteredAfterTheBatchWasPreparedAreNoMisses) {
  std::mt19937 rng(8);
  std::string text;
  Words inText;
  for (int i = 0; i < 240; ++i) {
    std::string w(1 + rng() % 20, ' ');
    for (char& c : w) c = static_cast<char>('a' + rng() % 4);
    inText.push_back(w);
    text += w + (i % 9 ? " " : ", ");
  }
  for (const size_t later : {size_t{0}, size_t{40}, size_t{5000}}) {  // entered after: none, a few, enough to grow
    SCOPED_TRACE(later);
    SpellKnownTable table(Wide());
    std::set<std::string> entered;
    // Every third word before the batch, every other one of the rest after it.
    for (size_t i = 0; i < inText.size(); i += 3) {
      table.Insert(SpellKnownTable::KeyOfWord(inText[i]));
      entered.insert(inText[i]);
    }
    Words missed, want;
    SpellKnownTable::Batch batch;
    for (SpellScan scan(text, Wide()); scan.More();) {
      const size_t n = scan.Next();
      table.Prepare(scan, n, batch);
      for (size_t i = 1, added = 0; i < inText.size() && added < later; i += 2, ++added) {
        table.Insert(SpellKnownTable::KeyOfWord(inText[i]));
        entered.insert(inText[i]);
      }
      for (size_t extra = 0; later > inText.size() && extra < later; ++extra) {
        table.Insert(SpellKnownTable::KeyOfWord("x" + std::to_string(extra)));
      }
      for (size_t k = 0; k < n; ++k) {
        const std::string w = text.substr(scan.Starts()[k], scan.Ends()[k] - scan.Starts()[k]);
        if (w.size() > SpellKnownTable::kMaxLength || !entered.count(w)) want.push_back(w);
      }
      for (size_t k = table.FirstMiss(batch, 0, n); k < n; k = table.FirstMiss(batch, k + 1, n))
        missed.push_back(text.substr(scan.Starts()[k], scan.Ends()[k] - scan.Starts()[k]));
    }
    EXPECT_GT(want.size(), 20u);
    EXPECT_EQ(missed, want);
  }
}

// The keys are formed from each word's own bytes, whatever its length and
// wherever it lies: words of every length from 1 to 17 as the last word of a
// text that ends where readable memory ends (its key then comes from the
// copy of the text's tail), after 0 to 16 other words, so that the batch
// ends at every place of a group of eight. Every other word of at most 16
// bytes is entered. Each word's spelling with the byte that follows it in
// the text, and its spelling without its last byte, are entered as well, so
// that a key that kept a byte past the word's end, or lost its last one,
// would be found wrongly.
TEST_P(SpellPath, KeysOfEveryLengthAtTheTextsEndAndEveryPlaceInAGroup) {
  const GuardedPage guard;
  ASSERT_NE(guard.end, nullptr);
  char* const end = guard.end;
  std::mt19937 rng(17);
  const auto randomWord = [&](size_t length) {
    std::string w(length, ' ');
    for (char& c : w) c = static_cast<char>('a' + rng() % 26);
    return w;
  };
  for (size_t lastLength = 1; lastLength <= SpellKnownTable::kMaxLength + 1; ++lastLength) {
    for (size_t before = 0; before <= 16; ++before) {
      Words words;
      for (size_t i = 0; i < before; ++i) words.push_back(randomWord(1 + rng() % 17));
      words.push_back(randomWord(lastLength));
      std::string text;
      std::vector<size_t> wordEnds;
      for (const std::string& w : words) {
        text += (text.empty() ? "" : (rng() % 2 ? " " : ", ")) + w;
        wordEnds.push_back(text.size());
      }
      SCOPED_TRACE(testing::Message() << text);
      char* const start = end - text.size();
      std::memcpy(start, text.data(), text.size());
      const std::string_view guarded(start, text.size());
      SpellKnownTable table(Wide());
      std::set<std::string> entered;
      for (size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        const std::string longer = wordEnds[i] < text.size() ? w + text[wordEnds[i]] : std::string();
        for (const std::string& near : {longer, w.substr(0, w.size() - 1)}) {
          if (near.empty() || near.size() > SpellKnownTable::kMaxLength) continue;
          table.Insert(SpellKnownTable::KeyOfWord(near));
          entered.insert(near);
        }
        if ((i + lastLength) % 2 && w.size() <= SpellKnownTable::kMaxLength) {
          table.Insert(SpellKnownTable::KeyOfWord(w));
          entered.insert(w);
        }
      }
      Words want, missed;
      for (const std::string& w : words)
        if (!entered.count(w)) want.push_back(w);
      SpellKnownTable::Batch batch;
      for (SpellScan scan(guarded, Wide()); scan.More();) {
        const size_t n = scan.Next();
        ASSERT_EQ(n, words.size());
        table.Prepare(scan, n, batch);
        for (size_t k = table.FirstMiss(batch, 0, n); k < n; k = table.FirstMiss(batch, k + 1, n))
          missed.push_back(std::string(guarded.substr(scan.Starts()[k], scan.Ends()[k] - scan.Starts()[k])));
      }
      EXPECT_EQ(missed, want);
    }
  }
}

// A word over 16 bytes, or an empty one, has no key: entering it enters
// nothing, and it is never found, whatever its first 16 bytes are.
TEST(SpellKnownTable, WordsWithoutAKeyAreNeitherEnteredNorFound) {
  const std::string sixteen = "abcdefghijklmnop";
  const struct {
    std::string word;
    bool prefixEntered;  // the table holds the word's first 16 bytes as a word
  } cases[] = {
      {sixteen + "q", false},
      {sixteen + "q", true},
      {std::string(70, 'x'), true},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    SpellKnownTable table;
    const std::string prefix = c.word.substr(0, SpellKnownTable::kMaxLength);
    if (c.prefixEntered) table.Insert(SpellKnownTable::KeyOfWord(prefix));
    const size_t before = table.Size();
    table.Insert(SpellKnownTable::KeyOfWord(c.word));
    EXPECT_EQ(table.Size(), before);
    EXPECT_FALSE(table.Contains(SpellKnownTable::KeyOfWord(c.word)));
    if (!prefix.empty()) {
      EXPECT_EQ(table.Contains(SpellKnownTable::KeyOfWord(prefix)), c.prefixEntered);
    }
  }
}

// A data file of memo cases (TEXT) with a numeric REGION, opened as Table1.
struct CaseFile {
  SpellSetup s;
  TDM dm{s.ui};
  fs::path data;

  // damage, when given, alters the written files before they are opened.
  CaseFile(const Words& texts, char type = 'M', int width = 10,
           const std::function<void(const fs::path&)>& damage = nullptr) {
    data = s.dirs.root() / "data/CASES.DBF";
    test::WriteTextCases(data, texts, type, width);
    if (damage) damage(data);
    dm.OpenTable1(data);
  }
  SpellCasesResult Walk(Script& script) {
    DataFileSpellCases cases(dm, "TEXT", {});
    SpellCheckRun run(s.spell, s.ui);
    SpellCasesResult r = SpellCheckAllCases(run, cases, script.Hooks());
    EXPECT_FALSE(cases.Finish());
    return r;
  }
  Words ReadBack() const { return test::ReadBackTexts(data); }
};

TEST(SpellCheckAllCases, ScriptedAnswersOverTwoMemoCases) {
  const Words texts = {"teh cat sat on teh mat.", "A dog ran hmoe and teh cat."};
  const struct {
    const char* name;
    std::vector<SpellAnswer> answers;
    Words asked;
    Words result;
    SpellEnd end;
    uint32_t endsOn;  // the case where the walk ended
  } cases[] = {
      {"ignore then change changes the later case",
       {A(SpellChoice::Ignore), A(SpellChoice::Ignore), A(SpellChoice::Change, "home"), A(SpellChoice::Ignore)},
       {"teh", "teh", "hmoe", "teh"},
       {texts[0], "A dog ran home and teh cat."},
       SpellEnd::Finished, 2},
      {"change all changes every later occurrence without asking",
       {A(SpellChoice::ChangeAll, "the"), A(SpellChoice::Change, "home")},
       {"teh", "hmoe"},
       {"the cat sat on the mat.", "A dog ran home and the cat."},
       SpellEnd::Finished, 2},
      {"ignore all",
       {A(SpellChoice::IgnoreAll), A(SpellChoice::Ignore)},
       {"teh", "hmoe"},
       texts,
       SpellEnd::Finished, 2},
      {"cancel in the first case keeps its change",
       {A(SpellChoice::Change, "the"), A(SpellChoice::Cancel)},
       {"teh", "teh"},
       {"the cat sat on teh mat.", texts[1]},
       SpellEnd::Cancelled, 1},
      {"cancel in the second case keeps the first one posted",
       {A(SpellChoice::Change, "the"), A(SpellChoice::Change, "the"), A(SpellChoice::Cancel)},
       {"teh", "teh", "hmoe"},
       {"the cat sat on the mat.", texts[1]},
       SpellEnd::Cancelled, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CaseFile f(texts);
    Script script{{c.answers.begin(), c.answers.end()}, {}, {}};
    const SpellCasesResult r = f.Walk(script);
    EXPECT_EQ(r.End, c.end);
    EXPECT_EQ(script.asked, c.asked);
    EXPECT_TRUE(script.answers.empty());
    EXPECT_EQ(f.ReadBack(), c.result);
    EXPECT_EQ(f.dm.Table1Cursor().RecNo(), c.endsOn);
  }
}

TEST(SpellCheckAllCases, ChangeAllWithTheWordUnchangedRewritesNothing) {
  // "Change to:" holds the word itself when there is no suggestion.
  CaseFile f({"teh cat sat on teh mat.", "A dog ran hmoe and teh cat."});
  const std::string before = ReadFileBytes(f.data);
  Script script{{A(SpellChoice::ChangeAll, "teh"), A(SpellChoice::Ignore)}, {}, {}};
  DataFileSpellCases cases(f.dm, "TEXT", {});
  SpellCheckRun run(f.s.spell, f.s.ui);
  EXPECT_EQ(SpellCheckAllCases(run, cases, script.Hooks()).End, SpellEnd::Finished);
  EXPECT_FALSE(cases.Finish());
  EXPECT_EQ(script.asked, (Words{"teh", "hmoe"}));  // later occurrences are not asked
  EXPECT_FALSE(cases.Posted());
  EXPECT_EQ(ReadFileBytes(f.data), before);
  // Within one text too: the later occurrence is left as it is.
  SpellText text = SpellText::Plain("teh cat, teh dog");
  Script one{{A(SpellChoice::ChangeAll, "teh")}, {}, {}};
  SpellCheckRun again(f.s.spell, f.s.ui);
  EXPECT_EQ(again.Check(text, one.Hooks()), SpellEnd::Finished);
  EXPECT_FALSE(text.Changed());
}

// The walk reads every case into one text: a case that follows a longer,
// changed one holds only its own text, an empty memo holds nothing, and
// only the changed case is posted.
struct PostCountingCases : DataFileSpellCases {
  using DataFileSpellCases::DataFileSpellCases;
  std::optional<std::string> Post(const SpellText& text) override {
    posted.push_back(text.Text());
    return DataFileSpellCases::Post(text);
  }
  Words posted;
};

// One run per field type: a failed check ends only that run.
void ReadEachCaseWhole(char type, int width) {
  SCOPED_TRACE(type);
  const Words texts = {"a good quick brown fox and teh cat sat on teh mat", "", "hmoe", "cat teh"};
  CaseFile f(texts, type, width);
  Script script{{A(SpellChoice::Change, "the"), A(SpellChoice::Ignore), A(SpellChoice::Ignore), A(SpellChoice::Ignore)},
                {},
                {}};
  PostCountingCases cases(f.dm, "TEXT", {});
  SpellCheckRun run(f.s.spell, f.s.ui);
  EXPECT_EQ(SpellCheckAllCases(run, cases, script.Hooks()).End, SpellEnd::Finished);
  EXPECT_FALSE(cases.Finish());
  EXPECT_EQ(script.asked, (Words{"teh", "teh", "hmoe", "teh"}));
  ASSERT_EQ(script.questions.size(), 4u);
  EXPECT_EQ(script.questions[2].Sentence, "hmoe");
  EXPECT_EQ(script.questions[3].Sentence, "cat teh");
  EXPECT_EQ(cases.posted, (Words{"a good quick brown fox and the cat sat on teh mat"}));
  // The empty case is left out: the read-back shows a blank character
  // field as null.
  Words back = f.ReadBack();
  ASSERT_EQ(back.size(), 4u);
  back.erase(back.begin() + 1);
  EXPECT_EQ(back, (Words{"a good quick brown fox and the cat sat on teh mat", "hmoe", "cat teh"}));
}

TEST(SpellCheckAllCases, EachCaseIsReadWholeIntoTheTextOfTheCaseBefore) {
  ReadEachCaseWhole('M', 10);
  ReadEachCaseWhole('C', 60);
}

// A memo pointer to a block of no bytes reads as an empty case, even after
// a longer, changed one; a damaged pointer in a later case stops the walk
// with the table's error, the earlier change staying posted.
TEST(SpellCheckAllCases, AnEmptyMemoBlockReadsEmptyAndADamagedPointerStopsTheWalk) {
  const auto damage = [](const fs::path& data) {
    std::string dbf = ReadFileBytes(data);
    const auto le16 = [&](size_t at) { return size_t(uint8_t(dbf[at])) | size_t(uint8_t(dbf[at + 1])) << 8; };
    const auto pointerAt = [&](size_t recno) { return le16(8) + (recno - 1) * le16(10) + 1; };  // after the flag
    // Case 2's memo block (big-endian block size at 6, length at 4 in a block) gets a length of 0.
    fs::path fpt = data;
    fpt.replace_extension(".FPT");
    std::string memo = ReadFileBytes(fpt);
    const size_t blockSize = size_t(uint8_t(memo[6])) << 8 | uint8_t(memo[7]);
    const size_t block = std::stoul(dbf.substr(pointerAt(2), 10));
    ASSERT_NE(block, 0u);
    memo.replace(block * blockSize + 4, 4, std::string(4, '\0'));
    WriteFileBytesAtomic(fpt, memo);
    dbf.replace(pointerAt(3), 10, "   12x4   ");
    WriteFileBytesAtomic(data, dbf);
  };
  CaseFile f({"teh cat sat on teh mat", "hmoe", "cat teh"}, 'M', 10, damage);
  Script script{{A(SpellChoice::Change, "the"), A(SpellChoice::Ignore)}, {}, {}};
  PostCountingCases cases(f.dm, "TEXT", {});
  SpellCheckRun run(f.s.spell, f.s.ui);
  std::string error;
  try {
    SpellCheckAllCases(run, cases, script.Hooks());
    ADD_FAILURE() << "the walk ended without the error";
  } catch (const DbfError& e) {
    error = e.what();
  }
  EXPECT_NE(error.find("bad memo pointer in record 3, field TEXT"), std::string::npos) << error;
  EXPECT_FALSE(cases.Finish());
  EXPECT_EQ(script.asked, (Words{"teh", "teh"}));  // nothing of case 1 asked again in case 2
  EXPECT_EQ(cases.posted, (Words{"the cat sat on teh mat"}));
  auto t = DbfTable::Open(f.data);
  t->Go(1);
  EXPECT_EQ(t->GetString(0), "the cat sat on teh mat");
  t->Go(2);
  EXPECT_EQ(t->GetString(0), "");
}

TEST(SpellCheckRun, IgnoreWordsContainingNumbersSkipsLettersTouchingADigit) {
  const std::string text = "2nd mp3 a1b teh 4 x";
  const struct {
    bool ignoreNumbers;
    Words asked;
  } cases[] = {
      {true, {"teh", "x"}},
      {false, {"nd", "mp", "b", "teh", "x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ignoreNumbers);
    SpellSetup s;
    bool ok = false;
    ASSERT_TRUE(ConfigureSpeller(s.spell, {s.dirs.folders.programFolder, {"Small.dic"}, false, c.ignoreNumbers}, s.ui, ok));
    Script script{std::deque<SpellAnswer>(c.asked.size(), A(SpellChoice::Ignore)), {}, {}};
    SpellText t = SpellText::Plain(text);
    SpellCheckRun run(s.spell, s.ui);
    EXPECT_EQ(run.Check(t, script.Hooks()), SpellEnd::Finished);
    EXPECT_EQ(script.asked, c.asked);
  }
}

TEST(SpellCheckAllCases, AddedWordGoesToTheCustomDictionaryAndIsNotAskedAgain) {
  CaseFile f({"teh cat sat on teh mat.", "A dog ran hmoe and teh cat."});
  fs::create_directories(f.s.Custom().parent_path());
  WriteFileBytesAtomic(f.s.Custom(), "zyx\r\n");
  Script script{{A(SpellChoice::Add), A(SpellChoice::Ignore)}, {}, {}};
  EXPECT_EQ(f.Walk(script).End, SpellEnd::Finished);
  EXPECT_EQ(script.asked, (Words{"teh", "hmoe"}));
  EXPECT_EQ(ReadFileBytes(f.s.Custom()), "zyx\r\nteh\r\n");
  // A later check with the speller set up again knows it too.
  f.s.Configure();
  Script again{{A(SpellChoice::Ignore)}, {}, {}};
  EXPECT_EQ(f.Walk(again).End, SpellEnd::Finished);
  EXPECT_EQ(again.asked, (Words{"hmoe"}));
}

TEST(SpellCheckAllCases, ACaseThatCannotBePostedStopsTheWalkWithItsChangeKept) {
  CaseFile f({"a hmoe", "teh"}, 'C', 8);
  Script script{{A(SpellChoice::Change, "homestead")}, {}, {}};
  const SpellCasesResult r = f.Walk(script);
  EXPECT_EQ(r.End, SpellEnd::Failed);
  EXPECT_NE(r.Error.find("holds at most 8"), std::string::npos) << r.Error;
  ASSERT_TRUE(r.Unposted);
  EXPECT_EQ(r.Unposted->Text(), "a homestead");
  EXPECT_EQ(script.asked, (Words{"hmoe"}));  // the second case was not read
  EXPECT_EQ(f.ReadBack(), (Words{"a hmoe", "teh"}));
  EXPECT_EQ(f.dm.Table1Cursor().RecNo(), 1u);
}

// A rich-text document with a bookmark over the misspelled word and
// formatting around it.
const std::string kRich =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 The {\\b cat} sat on "
    "{\\*\\bkmkstart CODE:1}t{\\i eh}{\\*\\bkmkend CODE:1} mat.\\par}";

TEST(SpellText, RichChangeKeepsTheBookmarkAndEveryOtherByte) {
  SpellSetup s;
  SpellText text = SpellText::Rich(kRich);
  ASSERT_TRUE(text.IsRich());
  Script script{{A(SpellChoice::Change, "the")}, {}, {}};
  SpellCheckRun run(s.spell, s.ui);
  EXPECT_EQ(run.Check(text, script.Hooks()), SpellEnd::Finished);
  EXPECT_EQ(script.asked, (Words{"teh"}));
  const RtfText back = ReadRtf(text.Stored());
  EXPECT_EQ(back.text, "The cat sat on the mat.\r\n");
  EXPECT_EQ(text.Text(), back.text);
  ASSERT_EQ(back.bookmarks.size(), 1u);
  EXPECT_EQ(back.bookmarks[0].name, "CODE:1");
  EXPECT_EQ(back.text.substr(back.bookmarks[0].start, back.bookmarks[0].length), "the");
  // Only the word's bytes ("t" and "eh") changed: the prefix up to the
  // word and the suffix from the bookmark's end are as they were.
  const std::string& out = text.Stored();
  const size_t prefix = kRich.find("{\\*\\bkmkstart CODE:1}") + std::string("{\\*\\bkmkstart CODE:1}").size();
  EXPECT_EQ(out.substr(0, prefix), kRich.substr(0, prefix));
  const std::string suffix = kRich.substr(kRich.find("{\\*\\bkmkend"));
  EXPECT_TRUE(out.ends_with(suffix)) << out;
  // "t" (where the word starts) becomes "the", "eh" is deleted.
  EXPECT_EQ(out,
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 The {\\b cat} sat on "
            "{\\*\\bkmkstart CODE:1}the{\\i }{\\*\\bkmkend CODE:1} mat.\\par}");
  EXPECT_NE(out.find("{\\i }"), std::string::npos) << out;  // the format group stays, emptied
}

// The text a walk keeps for the next case: a changed rich text becomes an
// unchanged plain one.
TEST(SpellText, RefillOfAChangedRichTextGivesAnUnchangedPlainText) {
  SpellText text = SpellText::Rich(kRich);
  text.Replace(text.Text().find("teh"), 3, "the");
  ASSERT_TRUE(text.IsRich());
  ASSERT_TRUE(text.Changed());
  text.Refill() = "hmoe";
  EXPECT_FALSE(text.IsRich());
  EXPECT_FALSE(text.Changed());
  EXPECT_EQ(text.Text(), "hmoe");
  EXPECT_EQ(text.Stored(), "hmoe");
}

TEST(SpellText, ARefusedRichChangeFailsTheCheckAndKeepsTheEarlierChanges) {
  SpellSetup s;
  const std::string rtf = "{\\rtf1\\ansi teh cat ran hmoe\\par}";
  SpellText text = SpellText::Rich(rtf);
  // A zero byte cannot go into the document: the patch refuses it.
  Script script{{A(SpellChoice::Change, "the"), A(SpellChoice::Change, std::string("ho\0me", 5))}, {}, {}};
  SpellCheckRun run(s.spell, s.ui);
  EXPECT_EQ(run.Check(text, script.Hooks()), SpellEnd::Failed);
  EXPECT_NE(run.Error().find("hmoe could not be changed"), std::string::npos) << run.Error();
  EXPECT_TRUE(text.Changed());
  EXPECT_EQ(text.Stored(), "{\\rtf1\\ansi the cat ran hmoe\\par}");
  EXPECT_EQ(text.Text(), ReadRtf(text.Stored()).text);
}

TEST(SpellCheckAllCases, RichTextCasesArePatchedAndPosted) {
  CaseFile f({kRich, "{\\rtf1\\ansi hmoe\\par}"}, 'G');
  Script script{{A(SpellChoice::Change, "the"), A(SpellChoice::Change, "home")}, {}, {}};
  EXPECT_EQ(f.Walk(script).End, SpellEnd::Finished);
  auto t = DbfTable::Open(f.data);
  t->Go(1);
  const RtfText one = ReadRtf(t->GetString(0));
  EXPECT_EQ(one.text, "The cat sat on the mat.\r\n");
  ASSERT_EQ(one.bookmarks.size(), 1u);
  EXPECT_EQ(one.text.substr(one.bookmarks[0].start, one.bookmarks[0].length), "the");
  t->Go(2);
  EXPECT_EQ(t->GetString(0), "{\\rtf1\\ansi home\\par}");
}

}  // namespace spell_check_test
}  // namespace lexi
