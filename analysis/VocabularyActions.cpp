/*
 * Builds and reads the texts of queued vocabulary actions and applies them through hooks supplied
 * by the caller. An action text is a prefix and a word, optionally followed by " -> " and a
 * target; Parts and ActionWord read these back. ApplySpellActions walks the list from the end,
 * carries out categorize and add-word actions at once, and gathers the rest into one replacement
 * pass. It then compacts the list to the actions not done, keeping their order.
 */
#include "analysis/VocabularyActions.h"

#include <exception>

namespace lexi {

namespace vocabulary_actions {

constexpr std::string_view kReplace = "REPLACE: ";
constexpr std::string_view kCategorize = "CATEGORIZE: ";
constexpr std::string_view kAddWord = "ADD WORD: ";
constexpr std::string_view kArrow = " -> ";

// Only spaces are trimmed, not tabs; an all-blank string gives an empty string.
std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// The text between prefix and " -> ", and the text after " -> " (both
// trimmed of blanks).
std::pair<std::string, std::string> Parts(std::string_view action, std::string_view prefix) {
  std::string_view rest = action.substr(prefix.size());
  const size_t arrow = rest.find(kArrow);
  // Without an arrow the whole rest is the first part and the second is empty: "REPLACE: colour"
  // gives colour and "".
  if (arrow == std::string_view::npos) return {Trim(rest), {}};
  return {Trim(rest.substr(0, arrow)), Trim(rest.substr(arrow + kArrow.size()))};
}

}  // namespace vocabulary_actions

std::string ReplaceActionText(std::string_view word, std::string_view replacement) {
  using namespace vocabulary_actions;
  return std::string(kReplace) + std::string(word) + std::string(kArrow) + std::string(replacement);
}

std::string CategorizeActionText(std::string_view word, std::string_view category) {
  using namespace vocabulary_actions;
  return std::string(kCategorize) + std::string(word) + std::string(kArrow) + std::string(category);
}

std::string AddWordActionText(std::string_view word) { return std::string(vocabulary_actions::kAddWord) + std::string(word); }

std::string CategoryOfChoice(std::string_view chosenPath) {
  if (chosenPath.empty() || chosenPath == "\\" || chosenPath == kRootCategory ||
      chosenPath == "\\" + std::string(kRootCategory))
    return std::string(kRootCategory);
  return std::string(chosenPath);
}

// "REPLACE: colour -> color" gives colour, and "ADD WORD: teh" gives teh. Text with no colon is
// used whole. Only one blank after the colon is removed.
std::string ActionWord(std::string_view action) {
  const size_t colon = action.find(':');
  std::string_view rest = colon == std::string_view::npos ? action : action.substr(colon + 1);
  if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  if (action.find("->") != std::string_view::npos) {
    const size_t cut = rest.find(" ->");
    if (cut != std::string_view::npos) rest = rest.substr(0, cut);
  }
  return std::string(rest);
}

void ApplySpellActions(std::vector<SpellAction>& actions, const SpellActionHooks& hooks) {
  using namespace vocabulary_actions;
  // Flags parallel to actions let removal happen once at the end, so indices stay valid during the
  // pass.
  std::vector<bool> done(actions.size(), false);
  std::vector<size_t> replaceActions;
  std::vector<ReplacementPair> pairs;
  // Runs i from size-1 down to 0. The test-then-decrement form stops at 0 without wrapping the
  // unsigned index.
  for (size_t i = actions.size(); i-- > 0;) {
    const std::string& text = actions[i].Text;
    try {
      if (text.starts_with(kCategorize)) {
        auto [word, category] = Parts(text, kCategorize);
        // "<ROOT>" becomes "", which the hook takes as the top level.
        if (category == kRootCategory) category.clear();
        done[i] = hooks.AddInclusionWord(hooks.NormalizeCase(word), category);
      } else if (text.starts_with(kAddWord)) {
        done[i] = hooks.AddCustomWord(Trim(std::string_view(text).substr(kAddWord.size())));
      } else {
        // Any other text counts as a replacement. A REPLACE prefix is removed; other text is
        // parsed whole, so "a -> b" still gives the pair a, b.
        const std::string_view body = text.starts_with(kReplace) ? std::string_view(kReplace) : std::string_view();
        auto [find, replacement] = Parts(text, body);
        pairs.push_back({std::move(find), std::move(replacement)});
        // Records which list entries the pairs came from, in the same last-to-first order.
        replaceActions.push_back(i);
      }
    } catch (const std::exception& e) {
      // A failure leaves done[i] false, so the action stays, and the loop goes on with the next
      // action.
      if (hooks.ShowError) hooks.ShowError(e.what());
    }
  }
  if (!pairs.empty()) {
    // The replacements leave the list only when their pass was carried out
    // completely: a failed or stopped pass keeps them for another try.
    ReplacementOutcome outcome;
    // Starting as failed means an exception from ApplyReplacements keeps every replacement in the
    // list.
    outcome.Failed = true;
    try {
      outcome = hooks.ApplyReplacements(pairs);
    } catch (const std::exception& e) {
      if (hooks.ShowError) hooks.ShowError(e.what());
    }
    if (outcome.Done())
      for (size_t i : replaceActions) done[i] = true;
    // Called whenever records were written, even when the pass failed or was stopped.
    if (outcome.RecordsWritten > 0 && hooks.TextsChanged) hooks.TextsChanged();
  }
  // Kept actions move forward in their original order, and resize drops the tail.
  size_t kept = 0;
  for (size_t i = 0; i < actions.size(); ++i)
    if (!done[i]) {
      if (kept != i) actions[kept] = std::move(actions[i]);
      ++kept;
    }
  actions.resize(kept);
}

}  // namespace lexi
