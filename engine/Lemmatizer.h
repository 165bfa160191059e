#pragma once
// Lemmatization: replaces an inflected word by its base form, from a
// language's rule file "<language>.lem" in the program's "Proof" folder
// (exceptions, two lists of suffix rules, up to three word dictionaries) and
// the user's own exceptions in "<language>.lex" beside it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/UiServices.h"

namespace lexi {

// s written backwards.
std::string ReverseText(std::string_view s);

// Decodes line `key` (0-based) of a scrambled rule file.
std::string DescrambleRuleLine(std::string_view line, long long key);

// A word dictionary: a plain file of one word per line (cp1252), optionally
// packed, held in lower case.
class WordDictionary {
 public:
  // Adds the words of the file; throws FileError when it cannot be read.
  void LoadFile(const std::filesystem::path& file);
  // `lowerWord` must already be in lower case.
  bool Contains(const std::string& lowerWord) const { return words_.count(lowerWord) != 0; }
  size_t size() const { return words_.size(); }

 private:
  std::unordered_set<std::string> words_;
};

// One suffix rule: the suffix written backwards and its replacement.
struct SuffixRule {
  std::string reversedSuffix;
  std::string replacement;
};

// The rule file of a language: program folder + "Proof/" + language + ".lem".
std::string LanguageRuleFileName(std::string_view language);

// A copy shares the loaded language with the lemmatizer it was copied
// from: the tables are only read after loading, so copies may look words up
// on several threads at once, each with its own LastRule.
class TLemmatizer {
 public:
  // Loads the language. `ruleFileName` is tried as given, then under the
  // program folder. Problems are shown through `ui` and leave Loaded false.
  TLemmatizer(std::string_view ruleFileName, const std::filesystem::path& programFolder, UiServices& ui);

  // The lemma: upper-case when a rule gave it, else the exception's lemma or
  // the word unchanged. Sets LastRule.
  std::string GetStem(std::string_view word);
  // The lemma with the word's capitalisation.
  std::string GetStemCase(std::string_view word);

  // A dictionary file named by the rule file: as given, else in the program
  // folder, else in its "Proof" folder. When none exists, shows
  // "File <name> not found" and clears Loaded.
  std::optional<std::filesystem::path> ResolveProofFile(std::string_view name);

  bool Loaded = false;
  // Source of the last lemma: 100 exception, n the 1-based number of the
  // suffix rule (within its list) that gave it, -1 no rule applied, 0 the
  // word may not be reduced.
  int LastRule = 0;
  // Set when the language is not installed and the user asked to download
  // it: the web address the window opens in the user's browser.
  std::string UrlToOpen;

  // Sorted by word (byte order); user entries win over the rule file's.
  const std::vector<std::pair<std::string, std::string>>& Exceptions() const { return lang_->exceptions; }
  const std::vector<SuffixRule>& SuffixRulesA() const { return lang_->rulesA; }
  const std::vector<SuffixRule>& SuffixRulesB() const { return lang_->rulesB; }
  bool DictionaryLoaded(int n) const { return lang_->dictLoaded[n - 1]; }
  const WordDictionary& Dictionary(int n) const { return lang_->dicts[n - 1]; }
  // True when this lemmatizer and other read the same loaded language.
  bool SharesLanguageWith(const TLemmatizer& other) const { return lang_ == other.lang_; }

 private:
  // What loading the language leaves: written by the constructor only.
  struct Language {
    bool dictLoaded[3] = {false, false, false};
    std::vector<std::pair<std::string, std::string>> exceptions;
    std::vector<SuffixRule> rulesA;
    std::vector<SuffixRule> rulesB;
    WordDictionary dicts[3];
  };
  std::string ApplyStemRules(const std::string& word, const std::vector<SuffixRule>& rules);
  bool InDictionary(int n, const std::string& lowerWord) const { return lang_->dicts[n - 1].Contains(lowerWord); }

  std::filesystem::path programFolder_;
  UiServices& ui_;
  std::shared_ptr<Language> lang_ = std::make_shared<Language>();
};

}  // namespace lexi
