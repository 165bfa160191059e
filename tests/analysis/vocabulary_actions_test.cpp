// The vocabulary finder's actions: their texts, the word an undone action
// gives back, and their application from the last to the first with failed
// actions kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "analysis/VocabularyActions.h"

namespace lexi {
namespace {

// "\\<ROOT>", "<ROOT>", a lone backslash and an empty choice all mean the root category, and other
// paths pass unchanged. ActionWord takes the word before the first " -> ", so "a -> b -> c" yields
// "a".
TEST(VocabularyActions, TextsAndWords) {
  EXPECT_EQ(ReplaceActionText("teh", "the"), "REPLACE: teh -> the");
  EXPECT_EQ(CategorizeActionText("zorbl", "<ROOT>"), "CATEGORIZE: zorbl -> <ROOT>");
  EXPECT_EQ(AddWordActionText("zorbl"), "ADD WORD: zorbl");
  const struct {
    const char* chosen;
    const char* shown;
  } choices[] = {{"\\<ROOT>", "<ROOT>"}, {"<ROOT>", "<ROOT>"}, {"\\", "<ROOT>"}, {"", "<ROOT>"},
                 {"\\ANIMALS\\PETS", "\\ANIMALS\\PETS"}};
  for (const auto& c : choices) EXPECT_EQ(CategoryOfChoice(c.chosen), c.shown) << c.chosen;
  const struct {
    const char* action;
    const char* word;
  } words[] = {{"REPLACE: teh -> the", "teh"},
               {"CATEGORIZE: zorbl -> \\A\\B", "zorbl"},
               {"ADD WORD: zorbl", "zorbl"},
               {"REPLACE: a -> b -> c", "a"}};
  for (const auto& w : words) EXPECT_EQ(ActionWord(w.action), w.word) << w.action;
}

// Records each hook call in order. The flags make the addition hook fail or the categorize hook
// throw, and outcome is what the replacement hook returns.
struct Calls {
  std::vector<std::string> log;
  std::vector<ReplacementPair> pairs;
  bool addWordFails = false;
  bool categorizeThrows = false;
  ReplacementOutcome outcome;
};

SpellActionHooks HooksFor(Calls& c) {
  SpellActionHooks h;
  // Upper-cases ASCII letters, which is why the categorized words appear in capitals in the log
  // while the added word does not.
  h.NormalizeCase = [](std::string_view w) {
    std::string s(w);
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
  };
  h.AddInclusionWord = [&c](const std::string& word, const std::string& path) {
    if (c.categorizeThrows) throw std::runtime_error("the dictionary cannot be saved");
    c.log.push_back("cat " + word + " in '" + path + "'");
    return true;
  };
  h.AddCustomWord = [&c](const std::string& word) {
    c.log.push_back("add " + word);
    return !c.addWordFails;
  };
  h.ApplyReplacements = [&c](const std::vector<ReplacementPair>& pairs) {
    c.pairs = pairs;
    c.log.push_back("replace");
    return c.outcome;
  };
  h.ShowError = [&c](const std::string& m) { c.log.push_back("error " + m); };
  return h;
}

// The actions run from last to first: glorp, blorp, then zorbl, with the spaces around words
// trimmed. The two REPLACE actions are gathered into one call made last. Their pairs are in the
// same last-to-first order, with recieve before teh.
TEST(VocabularyActions, AppliedFromTheLastToTheFirst) {
  Calls c;
  std::vector<SpellAction> actions = {{"REPLACE: teh -> the", 5},
                                      {"CATEGORIZE:  zorbl  -> <ROOT>", 3},
                                      {"ADD WORD: blorp ", 2},
                                      {"REPLACE: recieve -> receive", 4},
                                      {"CATEGORIZE: glorp -> \\ANIMALS\\PETS", 2}};
  ApplySpellActions(actions, HooksFor(c));
  EXPECT_TRUE(actions.empty());
  // The root category reaches AddInclusionWord as an empty path.
  EXPECT_EQ(c.log, (std::vector<std::string>{"cat GLORP in '\\ANIMALS\\PETS'", "add blorp", "cat ZORBL in ''",
                                             "replace"}));
  ASSERT_EQ(c.pairs.size(), 2u);
  EXPECT_EQ(c.pairs[0].Find, "recieve");
  EXPECT_EQ(c.pairs[0].Replacement, "receive");
  EXPECT_EQ(c.pairs[1].Find, "teh");
}

// Each case makes one kind of action fail. Only the failed action stays in the list and the others
// are removed. A failed or stopped replacement pass keeps the REPLACE action.
TEST(VocabularyActions, FailedActionsStay) {
  const struct {
    const char* what;
    bool addWordFails, categorizeThrows, replaceFails, replaceStopped;
    std::vector<std::string> kept;
  } cases[] = {
      {"a failed addition", true, false, false, false, {"ADD WORD: blorp"}},
      {"a dictionary that throws", false, true, false, false, {"CATEGORIZE: zorbl -> <ROOT>"}},
      {"a failed replacement pass", false, false, true, false, {"REPLACE: teh -> the"}},
      {"a stopped replacement pass", false, false, false, true, {"REPLACE: teh -> the"}},
      {"nothing failed", false, false, false, false, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Calls c;
    c.addWordFails = k.addWordFails;
    c.categorizeThrows = k.categorizeThrows;
    c.outcome.Failed = k.replaceFails;
    c.outcome.Stopped = k.replaceStopped;
    std::vector<SpellAction> actions = {
        {"REPLACE: teh -> the", 5}, {"CATEGORIZE: zorbl -> <ROOT>", 3}, {"ADD WORD: blorp", 2}};
    ApplySpellActions(actions, HooksFor(c));
    std::vector<std::string> kept;
    for (const SpellAction& a : actions) kept.push_back(a.Text);
    EXPECT_EQ(kept, k.kept);
    // The thrown exception's message reaches ShowError, prefixed "error " by the hook.
    if (k.categorizeThrows) {
      EXPECT_NE(std::find(c.log.begin(), c.log.end(), "error the dictionary cannot be saved"), c.log.end());
    }
  }
}

}  // namespace
}  // namespace lexi
