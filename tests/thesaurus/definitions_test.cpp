// The definitions window's rules without the window: the text of a sense,
// the word list a text asks for, an entry's first word and the first
// placement.
#include <gtest/gtest.h>

#include "thesaurus/Definitions.h"

namespace lexi {
namespace definitions_test {

TEST(Definitions, PartOfSpeechTexts) {
  const std::vector<std::pair<int, const char*>> cases = {
      {0, " (noun) "},        {1, " (verb) "},        {2, " (adjective) "}, {3, " (adverb) "},
      {4, " (preposition) "}, {5, " (conjunction) "}, {6, " (pronoun) "},   {7, " (interjection) "},
      {8, ""},                {-1, ""},               {255, ""}};
  for (const auto& [pos, text] : cases) EXPECT_EQ(PartOfSpeechText(pos), text) << pos;
}

TEST(Definitions, LineUpperCasesTheMatchedMemberByTheCodePage) {
  TSynset s;
  s.Word = "caf\xe9 au lait";  // cp1252 e acute
  s.PartOfSpeech = 0;
  s.Gloss = "coffee with milk";
  EXPECT_EQ(DefinitionLine(s), "CAF\xc9 AU LAIT (noun)  - coffee with milk");
  s.Word = "";
  s.PartOfSpeech = 9;
  s.Gloss = "";
  EXPECT_EQ(DefinitionLine(s), " - ");
}

TEST(Definitions, WordListRequests) {
  struct Case {
    const char* text;
    const char* want;
    bool pattern;
  };
  const Case cases[] = {
      {"dog", "dog", false},
      {"word (2)", "word", false},
      {"  take a breath  (1)", "take a breath", false},
      {"(3)", "", false},
      {"hap*", "hap", true},
      {"hap* ?*  ", "hap", true},
      {"HAP* (1)", "HAP", true},
      {"*", "", true},
      {"h?p*", "h?p", true},
      // Only the end is cleaned: inner stars stay in the prefix.
      {"a*b*", "a*b", true},
      // A word with spaces around it and no bracket is kept as it is.
      {" dog ", " dog ", false},
  };
  for (const Case& c : cases) {
    const WordListRequest r = ParseWordListText(c.text);
    EXPECT_EQ(r.Text, c.want) << c.text;
    EXPECT_EQ(r.Pattern, c.pattern) << c.text;
  }
}

TEST(Definitions, EntryFirstWord) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"CAR (1)", "CAR"}, {"TAKE_A_BREATH (2)", "TAKE_A_BREATH"}, {"WORD", "WORD"}, {"", ""}, {" X (1)", ""}};
  for (const auto& [entry, word] : cases) EXPECT_EQ(EntryFirstWord(entry), word) << entry;
}

TEST(Definitions, FirstPlaceIsRoundedShareOfTheScreen) {
  // Widths whose shares are whole, and ones that round each way.
  for (int width : {800, 1000, 1024, 1280, 1285, 1366, 1920, 2560, 3}) {
    const FirstActivationPlace p = DefWindowFirstPlace(width);
    EXPECT_EQ(p.Top, 20);
    // 70 % and 15 % rounded to the nearest pixel, in whole numbers.
    EXPECT_EQ(p.Width, (width * 70 + 50) / 100) << width;
    EXPECT_EQ(p.Left, (width * 15 + 50) / 100) << width;
  }
}

}  // namespace definitions_test
}  // namespace lexi
