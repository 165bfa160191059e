#include "classify/TextKeywords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "engine/TokenizerSetup.h"
#include "tests/support/SearchFixture.h"

namespace lexi {
namespace text_keywords_test {

// A phrase (ICE_AGE), an excluded phrase (OF_THE), an overlap (CAT in two
// categories), a rule, a plain word equal to a category name (WEATHER),
// and a lemma (CHILDREN -> CHILD).
const char* kDictionary =
    "ANIMALS\n"
    "\tCAT (1)\n"
    "\tDOG (2)\n"
    "\tKITTEN* (1)\n"
    "\tCHILD (1)\n"
    "PETS\n"
    "\tCAT (0.5)\n"
    "WEATHER\n"
    "\tSNOW (1)\n"
    "\tICE_AGE (1)\n"
    "\t@R1 [CAT\xA0NEAR\xA0#WEATHER\xA0/S\xA0" "3] (1)\n";

const char* kText =
    "The cat and the children saw snow in the ice age. Of the dog, a kitten ran off; the weather was cold.\n"
    "A cat saw snow, cold cold weather.";

// With every word a keyword ("Add words with:"), and with the categories
// alone (the plain word WEATHER is then "_WEATHER", not a feature).
TEST(CountTextKeywords, CountsAsTheWordCountCountsACase) {
  for (const bool everyWord : {true, false}) {
    test::SearchFixture f({{kText, "", "1"}}, kDictionary);
    f.Options.Overlap = true;
    f.Options.ForceInclude = everyWord;
    f.Options.StemmingActive = true;
    f.Options.StemmingList = "mini";
    const std::filesystem::path proof = f.Folders.folders.programFolder / "Proof";
    std::filesystem::create_directories(proof);
    for (const char* file : {"mini.lem", "mini.lex", "lemmas.wl", "words.wl"})
      std::filesystem::copy_file(test::Fixture(std::string("lemmatizer/") + file), proof / file);
    ASSERT_TRUE(f.Count().Error.empty());
    RunState& state = *f.State;

    // The count's totals of its only case.
    std::map<std::string, double> expected;
    for (int i = 0; i < state.KeywordFreqList.Count(); ++i)
      if (const double v = state.KeywordFreqList.GetValue(i, 1); v > 0) expected[state.KeywordFreqList.Strings(i)] = v;
    for (const char* key : {"ANIMALS", "PETS", "WEATHER"}) EXPECT_TRUE(expected.count(key)) << key;
    EXPECT_EQ(expected.count("COLD"), everyWord ? 1u : 0u);
    // CAT, CHILDREN as CHILD, DOG (2), KITTEN*, CAT; SNOW, ICE_AGE, SNOW and
    // the rule once for each CAT (SNOW within 3 sentences), then the plain
    // word WEATHER twice when it counts with its category.
    EXPECT_EQ(expected["WEATHER"], everyWord ? 7 : 5);

    Tokenizer tok;
    const TokenizerLemmatization lemmas = PrepareTokenizer(tok, f.Options, f.Folders.folders.programFolder,
                                                           state.Dictionary.ExclusionList, nullptr, f.Ui);
    ASSERT_FALSE(lemmas.UncheckStemmingActive);
    TextKeywordCounter counter(state.Dictionary, tok, state.KeywordFreqList, f.Options, state.AllWordsAreKeywords);
    const std::string text = kText;
    const TextKeywordCounts counts = counter.CountTextKeywords(text);
    EXPECT_EQ(counts.Counts, expected) << everyWord;
    EXPECT_EQ(counts.Words, state.TotalWordsRead);
    // Reading the same text again gives the same counts.
    EXPECT_EQ(counter.CountTextKeywords(text).Counts, expected);
  }
}

}  // namespace text_keywords_test
}  // namespace lexi
