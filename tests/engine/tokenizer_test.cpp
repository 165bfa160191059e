/*
 * Drives the tokenizer through a table of cases and through random texts, checking the words it
 * cuts and the paragraph, sentence and section counters it holds after each call. Make builds a
 * tokenizer from an Opts record in a fixed order: word sets first, then ComposeWordCharSet, then
 * the bracket and brace options. Tokens calls GetNextWord until the cursor is empty and records
 * each word with the three counters. The random tests check that reading always ends, and that
 * GetNextPlainWord and the forward and backward WordRule readers agree with GetNextWord. Further
 * tests cover case normalization, state carried from one text to the next, lemmas and the text
 * helpers.
 */
#include "engine/Tokenizer.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/Cp1252.h"

namespace lexi {
namespace tokenizer_test {

// The defaults give the tokenizer the tables call plain: no bracket or brace handling, digits not
// word characters, and underscore, apostrophe and hyphen as added valid characters.
struct Opts {
  bool onlyInBrackets = false;
  bool skipBraces = false;
  bool skipBrackets = false;
  bool numeric = false;
  // The digitsValid and underscoreAndHash options replace this whole string, so they repeat "_'-"
  // to keep those characters.
  const char* valid = "_'-";
};

// Every call until the text is used up, as "word(paragraph,sentence,section)"
// separated by spaces (an empty word shows only its counters).
std::string Tokens(Tokenizer& tk, std::string_view text) {
  TextCursor cursor(text);
  std::string word, out;
  for (int calls = 0; !cursor.Empty(); ++calls) {
    // After 101 calls the row gives up with a marker, so a tokenizer that stops consuming the
    // cursor fails the row with a readable string instead of hanging.
    if (calls > 100) return out + " ...never ends";
    tk.GetNextWord(cursor, word);
    if (!out.empty()) out += ' ';
    // The counters are read after each call, so each entry shows their values once that word was
    // taken; in "Hello world. The end." the last call returns no word and already shows sentence 3
    // for the closing period.
    out += word + "(" + std::to_string(tk.ParagraphNumber) + "," + std::to_string(tk.SentenceNumber) + "," +
           std::to_string(tk.SectionNumber) + ")";
  }
  return out;
}

Tokenizer Make(const Opts& o) {
  Tokenizer tk;
  tk.SetAsciiWordSet(o.numeric);
  tk.SetValidCharSet(o.valid);
  tk.ComposeWordCharSet();
  // Both fields get the same value, the same way PlainWords sets them by hand.
  tk.Options.OnlyInBrackets = tk.Options.InBracket = o.onlyInBrackets;
  tk.Options.SkipBraces = o.skipBraces;
  tk.Options.SkipBrackets = o.skipBrackets;
  return tk;
}

struct Row {
  const char* name;
  std::string text;
  Opts opts;
  const char* expected;
};

TEST(Tokenizer, GetNextWordCases) {
  const Opts plain;
  Opts only, braces, brackets, numeric, digitsValid;
  only.onlyInBrackets = true;
  braces.skipBraces = true;
  brackets.skipBrackets = true;
  numeric.numeric = true;
  digitsValid.valid = "_'-0123456789";
  Opts underscoreAndHash;
  underscoreAndHash.valid = "_'-#";
  // A copy of only with brace skipping added, for the row where a brace note inside brackets is
  // passed over.
  Opts onlyAndBraces = only;
  onlyAndBraces.skipBraces = true;
  // Each expected string lists every call, including calls that return no word: "one. two" stays
  // in sentence 1 because the word after the period starts lower case, while "one.\r\nTwo" moves
  // to paragraph 2 and sentence 2.
  const Row rows[] = {
      {"period then capital", "Hello world. The end.", plain,
       "Hello(1,1,1) world(1,1,1) The(1,2,1) end(1,2,1) (1,3,1)"},
      {"period, two spaces", "end.  Next", plain, "end(1,1,1) Next(1,2,1)"},
      {"period then lower case", "one. two", plain, "one(1,1,1) two(1,1,1)"},
      {"period then line end", "one.\r\nTwo", plain, "one(1,1,1) Two(2,2,1)"},
      {"period before a letter", "a.b", plain, "a(1,1,1) b(1,1,1)"},
      {"period, digits, lower case", "x. 42 more", plain, "x(1,1,1) more(1,1,1)"},
      {"period, no letter after", "x. 42", plain, "x(1,1,1) (1,2,1)"},
      {"marks", "yes! no? maybe!x", plain, "yes(1,1,1) no(1,2,1) maybe(1,3,1) x(1,3,1)"},
      {"mark at the end", "why?", plain, "why(1,1,1) (1,2,1)"},
      {"slash", "either/or", plain, "either(1,1,1) or(1,1,2)"},
      {"CRLF twice", "one\r\n\r\ntwo", plain, "one(1,1,1) two(3,1,1)"},
      {"LF twice", "one\n\ntwo", plain, "one(1,1,1) two(3,1,1)"},
      {"CR, LF, CRLF", "a\rb\nc\r\nd", plain, "a(1,1,1) b(2,1,1) c(3,1,1) d(4,1,1)"},
      {"valid characters", "don't re-use snake_case", plain, "don't(1,1,1) re-use(1,1,1) snake_case(1,1,1)"},
      {"code page letters", "caf\xE9 \xC6sop na\xEFve", plain, "caf\xE9(1,1,1) \xC6sop(1,1,1) na\xEFve(1,1,1)"},
      {"digits separate", "abc123 def", plain, "abc(1,1,1) def(1,1,1)"},
      {"digits accepted", "abc123 def", numeric, "abc123(1,1,1) def(1,1,1)"},
      {"digits as valid characters", "abc123 def", digitsValid, "abc123(1,1,1) def(1,1,1)"},
      {"only in brackets", "one [two three] four", only, "two(1,1,1) three(1,1,1) (1,1,1) (1,1,1)"},
      {"only in brackets, none", "one two", only, "(1,1,1)"},
      // Text passed over to reach a "[" is not looked at (no sentence here).
      {"only in brackets, second pair", "[a] b. C [d]", only, "a(1,1,1) (1,1,1) d(1,1,1) (1,1,1) (1,1,1)"},
      {"skip braces", "{note} word", braces, "(1,1,1) word(1,1,1)"},
      {"skip braces, no end", "a {note. Rest", braces, "a(1,1,1) (1,1,1)"},
      {"braces kept", "{note} word", plain, "note(1,1,1) word(1,1,1)"},
      {"skip brackets", "a [b. C] c", brackets, "a(1,1,1) (1,1,1) c(1,1,1)"},
      {"braces inside brackets", "[x {y} z]", only, "x(1,1,1) z(1,1,1) (1,1,1) (1,1,1)"},
      {"braces inside brackets, no end", "[x {y z", only, "x(1,1,1) (1,1,1)"},
      {"braces open before brackets", "{ [x] }", only, "x(1,1,1) (1,1,1) (1,1,1)"},
      {"braces skipped inside brackets", "[x {y} z]", onlyAndBraces, "x(1,1,1) (1,1,1) z(1,1,1) (1,1,1) (1,1,1)"},
      // A word is cut from a run of word characters: apostrophes and
      // hyphens at its ends are not part of it, a run without a letter is
      // no word (passed over as if taken), other valid characters stay.
      {"quotes and dashes around words", "'Fair' -foot- don't self-esteem", plain,
       "Fair(1,1,1) foot(1,1,1) don't(1,1,1) self-esteem(1,1,1)"},
      {"runs without a letter", "a -- b '' c - ' d --", plain, "a(1,1,1) b(1,1,1) c(1,1,1) d(1,1,1) (1,1,1)"},
      {"only runs without a letter", "'' -- _", plain, "(1,1,1)"},
      {"underscore and added characters keep their place", "_x x_ #y y# _", underscoreAndHash,
       "_x(1,1,1) x_(1,1,1) #y(1,1,1) y#(1,1,1) (1,1,1)"},
      {"a trimmed edge inside other valid characters stays", "_'x'_", plain, "_'x'_(1,1,1)"},
      {"digits are a word's core when numbers are accepted", "-42- 1990's --", numeric,
       "42(1,1,1) 1990's(1,1,1) (1,1,1)"},
      {"digits without numbers accepted are no core", "1990 -7- x1", digitsValid, "x1(1,1,1)"},
      {"counters unchanged around runs without a letter", "end. -- Next\r\n--\r\nLast -- / --", plain,
       "end(1,1,1) Next(1,2,1) Last(3,2,1) (3,2,2)"},
      {"only in brackets, a dash run", "x [-- y] z", only, "y(1,1,1) (1,1,1) (1,1,1)"},
      {"empty", "", plain, ""},
      {"separators only", " .\r\n", plain, "(2,2,1)"},
  };
  // Each row gets a fresh tokenizer, so counters and open bracket or brace state never pass from
  // one row to the next.
  for (const Row& row : rows) {
    Tokenizer tk = Make(row.opts);
    EXPECT_EQ(Tokens(tk, row.text), row.expected) << row.name;
  }
}

// Reading until the text is empty always ends, whatever the options, the
// open brackets and braces, and the text.
TEST(Tokenizer, ReadingATextAlwaysEnds) {
  // The fixed seed gives the same 3000 texts on every run, so a failing text and option set
  // printed by the assertion can be reproduced.
  std::mt19937 rng(5);
  // Brackets, braces, separators and two letters, so the texts often open and close brackets and
  // braces; sizeof minus one leaves out the terminating null.
  const char alphabet[] = "[]{} ab.\r\n/";
  for (int k = 0; k < 3000; ++k) {
    std::string text;
    const size_t len = rng() % 16;
    for (size_t c = 0; c < len; ++c) text += alphabet[rng() % (sizeof alphabet - 1)];
    // Bits 0 to 2 pick the options, and bits 3 and 4 start the tokenizer already inside brackets
    // or braces.
    const unsigned flags = static_cast<unsigned>(rng());
    Opts o;
    o.onlyInBrackets = flags & 1;
    o.skipBraces = flags & 2;
    o.skipBrackets = flags & 4;
    Tokenizer tk = Make(o);
    tk.InsideBrackets = flags & 8;
    tk.InsideBraces = flags & 16;
    TextCursor cursor(text);
    std::string word;
    size_t calls = 0;
    // The bound of 2 * len + 2 calls (32 for a 15-character text) ends the loop if the cursor
    // stops moving, so the assertion fails instead of the test hanging.
    while (!cursor.Empty() && calls <= 2 * len + 2) {
      tk.GetNextWord(cursor, word);
      ++calls;
    }
    ASSERT_TRUE(cursor.Empty()) << "options " << (flags & 31) << " text \"" << text << "\"";
  }
}

// The readers of words outside the tokenizer (WordRule forwards and
// backwards, the plain reader) cut exactly the words GetNextWord cuts.
TEST(Tokenizer, EveryReaderCutsTheSameWords) {
  // The pieces mix letters, apostrophes, hyphens, underscores, a digit, a code page letter and
  // separators, so edges to trim and runs without a letter come up often.
  std::mt19937 rng(11);
  const char* pieces[] = {"ab", "C", "'", "-", "_", " ", ".", "\r\n", "x'y", "--", "''", "7", "\xE9", ","};
  for (int k = 0; k < 2000; ++k) {
    Opts o;
    // Even rounds accept digits as word characters and odd rounds do not, so both word sets are
    // compared.
    o.numeric = k % 2 == 0;
    Tokenizer tk = Make(o);
    std::string text;
    for (size_t n = rng() % 12; n > 0; --n) text += pieces[rng() % std::size(pieces)];
    std::vector<std::string> cut, plain, forward, backward;
    TextCursor a(text), b(text);
    std::string word;
    while (!a.Empty()) {
      tk.GetNextWord(a, word);
      // Empty results are calls that took no word; they are dropped because the WordRule loops
      // push only the words they find.
      if (!word.empty()) cut.push_back(word);
    }
    while (!b.Empty()) {
      tk.GetNextPlainWord(b, word);
      if (!word.empty()) plain.push_back(word);
    }
    const WordRule rule = tk.WordCutRule();
    // s and e give the word as a half-open span; the loop depends on NextWord moving pos forward
    // and ends when it returns false.
    for (size_t pos = 0, s = 0, e = 0; rule.NextWord(text, pos, s, e);) forward.push_back(text.substr(s, e - s));
    // PreviousWord walks from the end toward the start, so each word is inserted at the front to
    // put the list back in text order.
    for (size_t pos = text.size(), s = 0, e = 0; rule.PreviousWord(text, pos, s, e);)
      backward.insert(backward.begin(), text.substr(s, e - s));
    ASSERT_EQ(forward, cut) << text;
    ASSERT_EQ(backward, cut) << text;
    ASSERT_EQ(plain, cut) << text;
    for (const std::string& w : cut)
      ASSERT_TRUE(w.front() != '\'' && w.front() != '-' && w.back() != '\'' && w.back() != '-') << text;
  }
}

TEST(Tokenizer, CaseInsensitiveAnalysisEndsSentencesAtLowerCaseWords) {
  // The word count upper-cases the whole text first when the analysis is
  // not case sensitive.
  Tokenizer tk = Make(Opts());
  tk.Options.UpperCaseWords = true;
  // With UpperCaseWords set, code page letters are upper-cased too: 0xE9 becomes 0xC9 and 0xFF
  // becomes 0x9F.
  std::string text = tk.NormalizeCase("one. two caf\xE9 \xFF");
  EXPECT_EQ(text, "ONE. TWO CAF\xC9 \x9F");
  // Upper-cased, "TWO" starts with a capital, so the period before it ends sentence 1; left lower
  // case, "one. two" stays in one sentence.
  EXPECT_EQ(Tokens(tk, text), "ONE(1,1,1) TWO(1,2,1) CAF\xC9(1,2,1) \x9F(1,2,1)");
  EXPECT_EQ(tk.NormalizeCaseChar(0xE0), 0xC0);
  tk.Options.UpperCaseWords = false;
  EXPECT_EQ(tk.NormalizeCase("caf\xE9"), "caf\xE9");
  EXPECT_EQ(tk.NormalizeCaseChar('a'), 'a');
}

TEST(Tokenizer, StateCarriesOverAndStartCaseResetsIt) {
  Tokenizer tk = Make(Opts());
  tk.Options.SkipBraces = true;
  // A brace opened in one text variable stays open in the next one.
  EXPECT_EQ(Tokens(tk, "a {b\r\n"), "a(1,1,1) (1,1,1)");
  EXPECT_TRUE(tk.InsideBraces);
  // The brace left open by the previous text swallows "c"; the closing brace ends it, so "d" is
  // taken.
  EXPECT_EQ(Tokens(tk, "c} d"), "(1,1,1) d(1,1,1)");
  // The slash starts section 2, as in the either/or row.
  EXPECT_EQ(Tokens(tk, "e/f"), "e(1,1,1) f(1,1,2)");
  tk.InsideBrackets = tk.InsideBraces = true;
  // StartCase clears both open states and brings the section number from 2 back to 1.
  tk.StartCase();
  EXPECT_FALSE(tk.InsideBrackets || tk.InsideBraces);
  EXPECT_EQ(tk.SectionNumber, 1);
}

TEST(Tokenizer, CapitalTest) {
  Tokenizer tk;
  EXPECT_TRUE(tk.IsCapitalAt("x. Big", 3));
  // The test looks past digits and spaces to the next letter: "big" is lower case, so false;
  // reaching the end with no letter, at 3 in "x. 12" or at 5, past the end of "x", counts as a
  // capital.
  EXPECT_FALSE(tk.IsCapitalAt("x. 12 big", 3));
  EXPECT_TRUE(tk.IsCapitalAt("x. 12", 3));
  EXPECT_TRUE(tk.IsCapitalAt("x", 5));
  EXPECT_TRUE(tk.IsCapitalAt("\xC9t\xE9", 0));
  EXPECT_FALSE(tk.IsCapitalAt("\xE9t\xE9", 0));
  EXPECT_TRUE(tk.IsCapitalAt("\xDF", 0));  // no upper-case form of its own
}

TEST(Tokenizer, LemmatizesMonitorsAndSkipsExcludedWords) {
  Tokenizer tk = Make(Opts());
  tk.Options.UpperCaseWords = true;
  FastStringList exclusion, monitor;
  exclusion.Add("RUNS");
  monitor.SetSorted(true);
  tk.Lemmas.On = true;
  tk.Lemmas.ExclusionList = &exclusion;
  tk.Lemmas.LemmaMonitor = &monitor;
  tk.Lemmas.Lemma = [](const std::string& raw) {
    if (raw == "RUNNING" || raw == "RUNS" || raw == "Running") return std::string("run");
    return raw;
  };
  // The lemma "run" comes back upper-cased as "RUN", LastRawWord keeps the word as written, and
  // RUNS stays as it is because it is on the exclusion list.
  TextCursor cursor("RUNNING RUNS WALK Running");
  std::string word;
  std::vector<std::pair<std::string, std::string>> got;
  while (!cursor.Empty()) {
    tk.GetNextWord(cursor, word);
    got.emplace_back(word, tk.LastRawWord);
  }
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(got, (std::vector<P>{{"RUN", "RUNNING"}, {"RUNS", "RUNS"}, {"WALK", "WALK"}, {"RUN", "Running"}}));
  // One monitor entry, "RUN\tRUNNING", with 2 in its second column: RUNNING and Running count
  // under the same upper-cased key, and the excluded RUNS adds nothing.
  ASSERT_EQ(monitor.Count(), 1);
  EXPECT_EQ(monitor.Strings(0), "RUN\tRUNNING");
  EXPECT_EQ(monitor.GetValue(0, 1), 2);
}

TEST(Tokenizer, PlainWords) {
  Tokenizer tk = Make(Opts());
  TextCursor cursor(" 'tis x_y, [a] {b}");
  std::string word;
  std::vector<std::string> got;
  while (!cursor.Empty()) {
    tk.GetNextPlainWord(cursor, word);
    got.push_back(word);
  }
  // Cut as GetNextWord cuts: the apostrophe at the start is no part.
  EXPECT_EQ(got, (std::vector<std::string>{"tis", "x_y", "a", "b", ""}));
  TextCursor c3("'fair' -- _x y-- ''");
  got.clear();
  while (!c3.Empty()) {
    tk.GetNextPlainWord(c3, word);
    got.push_back(word);
  }
  // Runs of dashes or apostrophes give no word; the last empty entry is the call that takes the
  // rest of the text.
  EXPECT_EQ(got, (std::vector<std::string>{"fair", "_x", "y", ""}));
  EXPECT_EQ(tk.SentenceNumber, 1);

  Tokenizer only = Make(Opts());
  only.Options.InBracket = only.Options.OnlyInBrackets = true;
  only.Options.SkipBraces = true;
  TextCursor c2("out [in {note} more] gone");
  got.clear();
  while (!c2.Empty()) {
    only.GetNextPlainWord(c2, word);
    got.push_back(word);
  }
  // Only "in" and "more" come back; the other calls return empty words while passing over the
  // brace note and the text outside the bracket.
  EXPECT_EQ(got, (std::vector<std::string>{"in", "", "more", "", ""}));
}

TEST(Tokenizer, ReversedLastWords) {
  Tokenizer tk = Make(Opts());
  // Words come back last first, each after a space, without punctuation; an empty text gives a
  // single space.
  EXPECT_EQ(tk.GetReversedLastWords("one two, three."), " three two one");
  EXPECT_EQ(tk.GetReversedLastWords(""), " ");
  EXPECT_EQ(tk.GetReversedLastWords("it's -x- end"), " end x it's");
  EXPECT_EQ(tk.GetReversedLastWords("'fair' -- play '' --"), " play fair");
  EXPECT_EQ(tk.GetReversedLastWords("-- ''"), " ");
  std::string twenty;
  for (int k = 1; k <= 20; ++k) twenty += "w" + std::string(1, static_cast<char>('a' + k - 1)) + " ";
  std::string expected;
  for (int k = 20; k >= 5; --k) expected += " w" + std::string(1, static_cast<char>('a' + k - 1));
  // Twenty words give only the last sixteen, "wt" down to "we".
  EXPECT_EQ(tk.GetReversedLastWords(twenty), expected);
}

TEST(Tokenizer, TextHelpers) {
  // Fields are counted from 1; asking past the last field, or for an empty one, gives an empty
  // string.
  EXPECT_EQ(GetTabField("a\tb\tc", 1), "a");
  EXPECT_EQ(GetTabField("a\tb\tc", 2), "b");
  EXPECT_EQ(GetTabField("a\tb\tc", 3), "c");
  EXPECT_EQ(GetTabField("a\tb\tc", 4), "");
  EXPECT_EQ(GetTabField("a\t\tc", 2), "");
  // An empty string counts as one field and a trailing tab adds an empty last field, so "a\tb\t"
  // has 3.
  EXPECT_EQ(CountTabFields(""), 1);
  EXPECT_EQ(CountTabFields("a\tb\t"), 3);
  EXPECT_EQ(SpacesToUnderscores("new york city"), "new_york_city");

  FastStringList words;
  SplitWords("   alpha    beta  ", words);
  EXPECT_EQ(words.Lines(), (std::vector<std::string>{"alpha", "beta"}));
  FastStringList empty;
  SplitWords("   ", empty);
  // A text of spaces alone still gives one empty line.
  EXPECT_EQ(empty.Lines(), (std::vector<std::string>{""}));

  std::string oem = "caf\x82 \xE1 \xA5";  // e acute, sharp s, N tilde in code page 437
  OemToAnsiText(oem);
  EXPECT_EQ(oem, "caf\xE9 \xDF \xD1");

  TextCursor cursor("  two words  ");
  cursor.TrimSpaces();
  // TrimSpaces drops spaces at both ends of the cursor's remaining text.
  EXPECT_EQ(cursor.Rest(), "two words");
}

}  // namespace tokenizer_test
}  // namespace lexi
