#pragma once
// The suggestion of new dictionary words: for every word of the
// categorization dictionary, its inflected forms (the spelling dictionary's
// words that begin with its stem) and its synonyms (the synonym file) that
// the dictionary does not cover yet, grouped by category.
//
// The run reads a copy of the tree taken when it starts, compiles into
// lists of its own (the count's lists stay as they were) and returns the
// headings with their words; the window shows them when the run ends.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/CompiledDictionary.h"
#include "engine/Speller.h"
#include "engine/UiServices.h"

namespace lexi {

inline constexpr std::string_view kSynonymFileName = "ENGLISH.THS";
inline constexpr std::string_view kSynonymFileMissing = "ENGLISH.THS file not found";
inline constexpr std::string_view kCannotOpenThesaurus = "Could not open thesaurus";

// One heading of a page: the category path (levels joined by "\") and its
// words ("word (n)" on the synonyms page, the word on the inflected page).
struct SuggestionHeading {
  std::string Category;
  std::vector<std::string> Words;
};

struct SuggestInput {
  std::filesystem::path ProgramFolder;
  std::vector<DictionaryItem> Tree;  // the dictionary tree as the run starts
  bool NoThesaurus = false;          // "Disable English thesaurus"
  bool CaseSensitive = false;        // synonyms are upper-cased unless the analysis is case sensitive
  SpellerSetup Speller;
  // Compiles the tree with categorization on and "Select items" off into
  // the given lists; false when nothing was compiled (the run then ends).
  std::function<bool(CompiledDictionary&, FastStringList&)> Compile;
  // The run starts filling the pages (the dialog shows itself and "&Stop").
  std::function<void()> Started;
};

struct SuggestResult {
  bool Ran = false;  // false: nothing was searched (no synonym file, no compile)
  bool Stopped = false;
  std::vector<SuggestionHeading> Synonyms;   // "Synonyms" (`Suggestions`)
  std::vector<SuggestionHeading> Inflected;  // "Inflected Forms" (`Suggestions2`)
};

// The text of tree item index up to " (" (the word without its weight).
std::string DictionaryItemWord(const std::vector<DictionaryItem>& tree, size_t index);
// True when s is not empty and every character, upper-cased, is "A"-"Z".
bool IsAllLetters(std::string_view s);
// The inclusion list's patterns (entries holding "*" or "?") indexed anew.
void BuildInclusionWildList(CompiledDictionary& dictionary);
// How many characters the inflected-forms search cuts from a word.
size_t InflectionCut(size_t length);

SuggestResult SuggestWords(Speller& spell, const SuggestInput& input, UiServices& ui);

}  // namespace lexi
