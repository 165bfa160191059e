#pragma once
// Matching against a compiled dictionary: the wildcard matcher, the match
// lists of one side (inclusion or exclusion) with their wildcard and phrase
// indexes, the rule records with their parser, and the evaluation of the
// rules over the term rows of one case.
//
// Patterns: "*" stands for any run of characters, "?" for exactly one;
// "_" joins the words of a phrase. Matching is byte by byte and
// case-sensitive; the compile case-normalises both sides beforehand.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/WordLists.h"

namespace lexi {

// True when pattern matches the whole text. Runs in O(|pattern| x |text|)
// at worst (no backtracking explosion on long tokens).
bool WildcardMatch(std::string_view pattern, std::string_view text);

// The text before the first "_" (empty when there is none).
std::string GetPhraseHead(std::string_view entry);

// True when s holds "*" or "?".
bool HasWildcard(std::string_view s);

// ---------------------------------------------------------------------------
// Rules

// Operator codes of a rule.
enum RuleOperatorCode : int {
  OpUnknown = 0,
  OpAnd = 1,
  OpOr = 2,
  OpNear = 3,
  OpBefore = 4,
  OpAfter = 5,
  OpNot = 10,
  OpNotNear = 11,
  OpNotBefore = 12,
  OpNotAfter = 13,
};

// The code of an operator text ("AND", "NOT NEAR", ...); 0 when unknown.
int RuleOperatorFromText(std::string_view text);

// One rule of the dictionary, as the rule editor writes it:
//   "@" name " [" term1 S op1 S term2 [S "&"|"|" S term1 S op2 S term3] S
//   "/" scope [S distance] "] (" weight ")"        (S = byte 160)
struct RuleInfo {
  std::string Name;   // "@" + name
  std::string Term1;
  std::string Term2;
  std::string Term3;
  int Op1 = 0;
  int Op2 = 0;
  int Connector = 0;  // 0 none, 1 "&", 2 "|"
  int Scope = 0;      // 0 same case "C", 1 same document "D", 2 same paragraph "P", 3 same sentence "S"
  int Distance = 0;   // maximum distance in words; 0 when not given
};

// Reads a rule line (with or without its weight). knownOperators is
// cleared when an operator text is unknown (its code is then 0).
RuleInfo ParseRuleLine(std::string_view line, bool* knownOperators = nullptr);

// One occurrence of a rule term in a case: "#" + category or a plain word,
// and where it stands.
struct TermRow {
  std::string Term;
  int64_t TextVariable = 0;  // 1-based text variable of the case
  int64_t Paragraph = 0;
  int64_t Sentence = 0;
  int64_t WordNumber = 0;
};

// Evaluates every rule over the term rows of one case. For each rule in
// order and each anchor row in order, calls fire(rule index) when the rule
// holds for that anchor (a rule fires at most once per anchor row).
// Returns the number of firings.
int64_t EvaluateRules(const std::vector<RuleInfo>& rules, const std::vector<TermRow>& rows,
                      const std::function<void(size_t rule)>& fire);

// ---------------------------------------------------------------------------
// Match lists of one side

// The wildcard and phrase lists built from one side's main list
// (InclusionList or ExclusionList), with the indexes FindWord uses.
class MatchLists {
 public:
  // The lists in the order the matcher's rules define (see Build).
  TS_StringList WildList;     // entries holding "*", "?" or "_"
  TS_StringList Phrases;      // entries holding "_", sorted
  TS_StringList PhraseHeads;  // their first words, sorted; empty when a head holds a wildcard
  bool HasWildcards = false;
  bool HasPhrases = false;
  // First position in WildList (after its leading wildcard entries) of the
  // entries starting with "A".."Z"; the item count for letters without
  // entries. Filled when Build is asked to (the inclusion side).
  std::array<int, 26> LetterIndex{};

  // Clears everything and builds the lists from the entries of mainList
  // in order; then IndexWildcardList on WildList.
  void Build(const StringList& mainList, bool fillLetterIndex);
  void Clear();

  // ---- What FindWord uses (derived by Build) ----
  // Patterns that begin with "*" or "?", in list order: tested for every
  // word, before the patterns of the word's first character.
  const std::vector<std::string>& LeadingPatterns() const { return leading_; }
  // The first pattern that matches word: the leading patterns, then the
  // others whose first byte is word's, in WildList order (longer patterns
  // before their prefixes). Nothing when none matches.
  const std::string* FirstMatchingPattern(std::string_view word) const;
  // The position of word in the main list given to Build (the first of
  // equal entries), -1 none: what the list's IndexOf gives, found through
  // a hash of the entries instead of the list's binary search.
  // Good while the main list keeps the entries it had then (see Indexes).
  int ExactIndex(std::string_view word) const {
    const int i = exact_.Find(word, HashWord(word));
    return i < 0 ? -1 : exact_[i].index;
  }
  // True when list is the main list given to Build and has not changed
  // since (the index holds views of its entries' texts).
  bool Indexes(const StringList& list) const {
    return &list == cacheOwner_ && list.Count() == exactCount_ && list.Changes() == exactChanges_;
  }
  // Phrases (positions in Phrases) whose head matches word, in list order.
  void PhraseCandidates(std::string_view word, std::vector<int>& out) const;
  // The "_"-separated parts of phrase i.
  const std::vector<std::string>& PhraseParts(int i) const { return phraseParts_[static_cast<size_t>(i)]; }

  // Per-distinct-word results for look-ups in one main list: what the
  // exact and wildcard steps found, and the phrase candidates. A token's
  // result depends only on the word, so the count looks each word up once.
  struct CachedWord {
    int Index = -1;             // exact or wildcard result (-1 none)
    bool ByWildcard = false;    // found by a pattern
    std::vector<int> Phrases;   // candidate phrases
  };
  bool CacheEnabled = true;
  // The list whose look-ups are cached (the main list given to Build).
  const StringList* CacheOwner() const { return cacheOwner_; }
  CachedWord* Cached(const std::string& word);
  // Keeps entry unless the cache is full (then it is only returned).
  CachedWord& Remember(const std::string& word, CachedWord entry);
  size_t CachedWords() const { return cache_.size(); }
  static constexpr size_t kMaxCachedWords = 4'000'000;

 private:
  std::vector<std::string> leading_;
  // A pattern that does not begin with a wildcard, with the bytes before
  // its first wildcard (at most 8 of them, packed): a word that does not
  // begin with them cannot match, and most words are turned away by that
  // one comparison.
  struct Pattern {
    std::string text;
    uint64_t prefix = 0;
    uint64_t prefixMask = 0;
    size_t prefixLength = 0;  // bytes before the first wildcard (all of them)
  };
  std::array<std::vector<Pattern>, 256> byFirst_;
  std::vector<std::vector<std::string>> phraseParts_;
  std::vector<std::string> phraseHeads_;   // head of each phrase
  std::unordered_map<std::string, std::vector<int>> exactHeads_;
  std::vector<int> wildHeads_;              // phrases whose head holds a wildcard
  const StringList* cacheOwner_ = nullptr;
  struct ExactEntry {
    WordView word;  // the text of the main list's entry, not a copy
    uint64_t hash = 0;
    int index = -1;
  };
  WordMap<ExactEntry> exact_;  // the main list's entries
  int exactCount_ = 0;
  uint64_t exactChanges_ = 0;
  std::unordered_map<std::string, CachedWord> cache_;
  CachedWord overflow_;
};

// Orders a wildcard list for the matcher: h := the number of leading items
// that begin with "*" or "?" (at most count - 1); the items from h to the
// end are reversed, so that within one first letter longer patterns come
// before their prefixes. With letterIndex, fills it (see MatchLists).
void IndexWildcardList(TS_StringList& list, std::array<int, 26>* letterIndex);

}  // namespace lexi
