#pragma once
// The vocabulary finder's queued actions: their texts, the words they give
// back when undone, and their application from the last to the first.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/WordReplacement.h"

namespace lexi {

inline constexpr std::string_view kRootCategory = "<ROOT>";

// One line of the action list, with the frequency of the row it came from.
struct SpellAction {
  std::string Text;
  int64_t Frequency = 0;
  bool operator==(const SpellAction&) const = default;
};

std::string ReplaceActionText(std::string_view word, std::string_view replacement);   // "REPLACE: w -> r"
std::string CategorizeActionText(std::string_view word, std::string_view category);   // "CATEGORIZE: w -> c"
std::string AddWordActionText(std::string_view word);                                 // "ADD WORD: w"

// The category of the choice dialog's path as an action shows it: the top
// level ("\<ROOT>", "<ROOT>" or "\") as "<ROOT>", any other path as it is.
std::string CategoryOfChoice(std::string_view chosenPath);

// The word an undone action puts back: the text after the first ":" and
// the blank after it, cut before " ->" when the action holds "->".
std::string ActionWord(std::string_view action);

// What applying the actions calls.
struct SpellActionHooks {
  // `NormalizeCase` of a word to categorize.
  std::function<std::string(std::string_view)> NormalizeCase;
  // `TForm1.AddInclusionWord`(word, category path; "" for the top level):
  // true when added.
  std::function<bool(const std::string& word, const std::string& path)> AddInclusionWord;
  // The word into the custom dictionary: true when added.
  std::function<bool(const std::string& word)> AddCustomWord;
  // The replacement pass over the data file.
  std::function<ReplacementOutcome(const std::vector<ReplacementPair>& pairs)> ApplyReplacements;
  // The replacements wrote records of the data file (also when they were
  // stopped or failed later): the counts shown are of the old texts.
  std::function<void()> TextsChanged;
  // An action that threw: its message shown.
  std::function<void(const std::string& message)> ShowError;
};

// `ApplySpellActions`: from the last action to the first, "CATEGORIZE:"
// and "ADD WORD:" carried out, every other action collected as a
// replacement pair (in that order); then the replacement pass. An action
// that fails stays; the replacements stay unless their pass was carried
// out completely (no failure, no Stop).
void ApplySpellActions(std::vector<SpellAction>& actions, const SpellActionHooks& hooks);

}  // namespace lexi
