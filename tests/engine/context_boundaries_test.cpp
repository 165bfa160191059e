#include "engine/ContextBoundaries.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Tokenizer.h"

namespace lexi {
namespace context_boundaries_test {

Tokenizer Words(bool caseSensitive) {
  Tokenizer t;
  t.Options.UpperCaseWords = !caseSensitive;
  return t;
}

struct TrimCase {
  const char* name;
  bool start;  // TrimToSentenceStart, else TrimToSentenceEnd
  std::string text;
  std::string endChars;
  std::string follow;
  std::string expected;
  bool caseSensitive = false;
};

TEST(ContextBoundaries, TrimTable) {
  const std::vector<TrimCase> cases = {
      {"initial excused on the left", true, "He came. Then J. Smith said", ".?!", " ", "Then J. Smith said"},
      {"e.g. excused on the right", false, "said that e.g. the cat sat. Then", ".?!", " ", "said that e.g. the cat sat."},
      {"paragraph cut drops CR and the rest", false, "first line\r\nsecond line", "\r", "", "first line"},
      {"left paragraph keeps what follows LF", true, "one\r\n  two three", "\n", "", "two three"},
      {"no delimiter: whole text trimmed", true, "  no boundary here  ", ".?!", " ", "no boundary here"},
      {"no delimiter on the right", false, "  nothing to cut ", "/", "", "nothing to cut"},
      {"last character never a boundary", false, "ends here.", ".?!", "", "ends here."},
      {"last character never a boundary (slash)", false, "a/", "/", "", "a/"},
      {"user section left", true, "part one / part two", "/", "", "part two"},
      {"user section right", false, "part one / part two", "/", "", "part one"},
      {"lower-case word after a period excuses it", true, "It was end. then more", ".?!", " ", "It was end. then more"},
      {"case sensitive: a lower-case word does not excuse", true, "It was end. then more", ".?!", " ", "then more",
       true},
      {"question mark ends a sentence", false, "Why? No! Yes", ".?!", " ", "Why?"},
      {"period without the following space", true, "3.5 kg of it", ".?!", " ", "3.5 kg of it"},
      // One sentence a line: the line end stands for the space.
      {"CR LF after a period ends the right context", false, "the cat sat.\r\nThen the dog", ".?!", " ",
       "the cat sat."},
      {"a lone LF after a period", false, "sat.\nThen", ".?!", " ", "sat."},
      {"a lone CR after a question mark", false, "Why?\rNo", ".?!", " ", "Why?"},
      {"lower-case word after a line end excuses the period", false, "end.\r\nthen more", ".?!", " ",
       "end.\r\nthen more"},
      {"case sensitive: a lower-case line after a period", false, "end.\r\nthen more", ".?!", " ", "end.", true},
      {"an initial at a line end stays excused", false, "said J.\r\nSmith came", ".?!", " ",
       "said J.\r\nSmith came"},
      {"a paragraph cut is not changed by the rule", false, "a.\r\nB", "/", "", "a.\r\nB"},
  };
  for (const TrimCase& c : cases) {
    const Tokenizer t = Words(c.caseSensitive);
    const std::string got = c.start ? TrimToSentenceStart(c.text, c.endChars, c.follow, t)
                                    : TrimToSentenceEnd(c.text, c.endChars, c.follow, t);
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(ContextBoundaries, AbbreviationPointAtTheEdges) {
  const Tokenizer t = Words(false);
  // "J." at the very start: nothing before J is a letter.
  EXPECT_TRUE(IsAbbreviationPoint("J. Smith", 2, t));
  EXPECT_FALSE(IsAbbreviationPoint("Dr. Smith", 3, t));
  EXPECT_TRUE(IsAbbreviationPoint("Dr. smith", 3, t));  // a lower-case word follows
  // The two spaces read after the text: a final period is no initial rule
  // case and has no letter after it.
  EXPECT_FALSE(IsAbbreviationPoint("end.", 4, t));
  EXPECT_TRUE(IsAbbreviationPoint("x.", 2, t));
  // Positions outside the text, and characters that are not periods.
  EXPECT_FALSE(IsAbbreviationPoint("a.", 0, t));
  EXPECT_FALSE(IsAbbreviationPoint("a.", 3, t));
  EXPECT_FALSE(IsAbbreviationPoint(".", 1, t));
  EXPECT_FALSE(IsAbbreviationPoint("J! Smith", 2, t));
  // cp1252 letters count as letters.
  EXPECT_TRUE(IsAbbreviationPoint("\xC9. Zola", 2, t));
  EXPECT_TRUE(IsAbbreviationPoint("fin. \xE9t\xE9", 4, t));  // é is changed by upper-casing
  // A line end in place of the space, CR LF read as one.
  EXPECT_TRUE(IsAbbreviationPoint("Dr.\r\nsmith", 3, t));
  EXPECT_TRUE(IsAbbreviationPoint("Dr.\nsmith", 3, t));
  EXPECT_FALSE(IsAbbreviationPoint("Dr.\r\nSmith", 3, t));
  EXPECT_FALSE(IsAbbreviationPoint("Dr.\tsmith", 3, t));
}

TEST(ContextBoundaries, ReplaceAll) {
  EXPECT_EQ(ReplaceAll("a  b     c", "  ", " "), "a b c");
  EXPECT_EQ(ReplaceAll("      ", "  ", " "), " ");
  EXPECT_EQ(ReplaceAll("abcabc", "b", "xy"), "axycaxyc");
  // A replacement that makes a new occurrence before the first place.
  EXPECT_EQ(ReplaceAll("aab", "ab", "b"), "b");
  EXPECT_EQ(ReplaceAll("text", "", "x"), "text");
  EXPECT_EQ(ReplaceAll("", "a", "b"), "");
  EXPECT_THROW(ReplaceAll("a b", " ", "  "), std::invalid_argument);
}

}  // namespace context_boundaries_test
}  // namespace lexi
