/*
 * Finds new word candidates for a categorization dictionary. SuggestWords takes the pass, then
 * SuggestionRun checks for the synonym file, configures the speller, compiles the tree into its
 * own lists, opens the synonym reader unless it is disabled, and walks the tree's leaves. For each
 * leaf word it gathers spelling-dictionary words that share its shortened stem, plus thesaurus
 * synonyms, and drops any that the compiled inclusion list already matches. Synonyms are counted
 * per category and flushed whenever the category changes.
 */
#include "engine/SuggestWords.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/SynonymFile.h"
#include "engine/UiHelpers.h"
#include "engine/WordLists.h"
#include "platform/Cp1252.h"
#include "platform/PathLookup.h"

namespace lexi {
namespace {

// The category path of every item (its ancestors' texts joined by "\") and
// its own full path, from the levels of the flat tree.
struct TreePaths {
  // Parent and Full run parallel to the tree; Leaf is true when the next item is not deeper or
  // there is none.
  std::vector<std::string> Parent;
  std::vector<std::string> Full;
  std::vector<bool> Leaf;
};

// stack holds the open ancestors' texts: for levels 0 "A", 1 "B", 2 "c", 1 "D", "c" gets parent
// "A\B" and is a leaf, "B" is not, and "D" gets parent "A".
TreePaths PathsOf(const std::vector<DictionaryItem>& tree) {
  TreePaths p;
  std::vector<std::string> stack;
  for (size_t i = 0; i < tree.size(); ++i) {
    const size_t level = static_cast<size_t>(std::max(0, tree[i].Level));
    stack.resize(std::min(stack.size(), level));
    std::string parent;
    for (size_t k = 0; k < stack.size(); ++k) parent += (k ? "\\" : "") + stack[k];
    p.Parent.push_back(parent);
    p.Full.push_back(parent.empty() ? tree[i].Text : parent + "\\" + tree[i].Text);
    p.Leaf.push_back(i + 1 == tree.size() || tree[i + 1].Level <= tree[i].Level);
    stack.push_back(tree[i].Text);
  }
  return p;
}

// One category's synonyms with the number of its words that proposed each.
class CategorySuggestions {
 public:
  void Add(const std::string& word) {
    auto [it, inserted] = counts_.emplace(word, 0);
    ++it->second;
  }
  bool Empty() const { return counts_.empty(); }
  // "word (n)", highest count first, ties in the user's alphabetical order.
  SuggestionHeading Flush(const std::string& category) {
    std::vector<std::pair<std::string, int>> rows(counts_.begin(), counts_.end());
    // Rows come in map byte order, so words the locale compares as equal keep that order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
      if (a.second != b.second) return a.second > b.second;
      return CompareUserLocale(a.first, b.first) < 0;
    });
    SuggestionHeading h{category, {}};
    for (const auto& [w, n] : rows) h.Words.push_back(w + " (" + std::to_string(n) + ")");
    counts_.clear();
    return h;
  }

 private:
  std::map<std::string, int> counts_;
};

class SuggestionRun {
 public:
  SuggestionRun(Speller& spell, const SuggestInput& in, UiServices& ui) : spell_(spell), in_(in), ui_(ui) {}

  // Ran stays false when the synonym file is missing or the compile fails; once compiled it is
  // true even if the thesaurus then cannot open. Missing spelling dictionaries are only reported.
  SuggestResult Run() {
    SuggestResult r;
    const auto ths = FindPathNoCase(in_.ProgramFolder, kSynonymFileName);
    if (!ths) {
      ShowErrorBox(ui_, std::string(kSynonymFileMissing));
      return r;
    }
    bool ok = true;
    ConfigureSpeller(spell_, in_.Speller, ui_, ok);
    if (!in_.Compile || !in_.Compile(dict_, keywords_)) return r;
    tok_.Options.UpperCaseWords = !in_.CaseSensitive;
    // The inclusion patterns must be indexed before the first Covered call.
    BuildInclusionWildList(dict_);
    r.Ran = true;
    if (!in_.NoThesaurus) {
      reader_ = CreateSynonymReader();
      if (!OpenSynonymFile(*reader_, *ths)) {
        ui_.ShowError(std::string(kCannotOpenThesaurus));
        return r;
      }
    }
    if (in_.Started) in_.Started();
    Search(r);
    r.Stopped = ui_.StopRequested();
    if (reader_) CloseSynonymFile(*reader_);
    return r;
  }

 private:
  // A word is covered when the compiled inclusion list, its patterns included, matches it.
  bool Covered(const std::string& word) {
    return dict_.FindWord(dict_.InclusionList, word, dict_.InclusionHasWildcards(), false, dict_.Inclusion) >= 0;
  }

  void InflectedForms(const std::string& w, const std::string& category, SuggestResult& r) {
    // The stem drops InflectionCut characters: "running" (7) becomes "runni"; a one-letter word
    // gives a one-character stem and so no prefix words.
    const std::string p = w.substr(0, w.size() - InflectionCut(w.size()));
    std::vector<std::string> words;
    GetPrefixWords(spell_, p, words);
    const std::string upperP = cp1252::ToUpper(p);
    for (const std::string& word : words) {
      if (word.find(' ') != std::string::npos || word.find(upperP) == std::string::npos) continue;
      if (Covered(word)) continue;
      // A new heading opens only when the category differs from the one that got the last word;
      // leaves with no new form open nothing.
      if (r.Inflected.empty() || category != lastInflected_) {
        r.Inflected.push_back({category, {}});
        lastInflected_ = category;
      }
      r.Inflected.back().Words.push_back(word);
    }
  }

  std::vector<std::string> UncoveredSynonyms(const std::string& w) {
    std::vector<std::string> out;
    // No reader (thesaurus disabled), or a word with an apostrophe, digit or accented letter,
    // gives no synonyms.
    if (!reader_ || !IsAllLetters(w)) return out;
    for (const std::string& s : GetSynonyms(*reader_, cp1252::ToLower(w))) {
      const std::string n = tok_.NormalizeCase(s);
      if (!Covered(n)) out.push_back(n);
    }
    return out;
  }

  void Search(SuggestResult& r) {
    const TreePaths paths = PathsOf(in_.Tree);
    std::string current = paths.Full.size() > 1 ? paths.Full[1] : std::string();
    CategorySuggestions list;
    for (size_t i = 0; i < in_.Tree.size() && !ui_.StopRequested(); ++i) {
      if (!paths.Leaf[i]) continue;
      // Trailing "*" and "?" are removed after the weight, so "run* (2)" is searched as "run".
      std::string w = DictionaryItemWord(in_.Tree, i);
      while (!w.empty() && (w.back() == '*' || w.back() == '?')) w.pop_back();
      const std::string& category = paths.Parent[i];
      InflectedForms(w, category, r);
      const std::vector<std::string> synonyms = UncoveredSynonyms(w);
      if (category == current) {
        for (const std::string& s : synonyms) list.Add(s);
        continue;
      }
      // On a category change the previous heading is flushed before this leaf's synonyms start the
      // new one.
      if (!list.Empty()) r.Synonyms.push_back(list.Flush(current));
      for (const std::string& s : synonyms) list.Add(s);
      current = category;
      // Events are processed once per category change, where a Stop request is then seen by the
      // loop test.
      ui_.ProcessEvents();
    }
    if (!list.Empty()) r.Synonyms.push_back(list.Flush(current));
  }

  Speller& spell_;
  const SuggestInput& in_;
  UiServices& ui_;
  CompiledDictionary dict_;
  FastStringList keywords_;
  Tokenizer tok_;
  std::unique_ptr<SynonymReader> reader_;
  std::string lastInflected_;
};

}  // namespace

std::string DictionaryItemWord(const std::vector<DictionaryItem>& tree, size_t index) {
  const std::string& t = tree.at(index).Text;
  return t.substr(0, t.find(" ("));
}

bool IsAllLetters(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    const unsigned char u = cp1252::ToUpper(static_cast<unsigned char>(c));
    return u >= 'A' && u <= 'Z';
  });
}

void BuildInclusionWildList(CompiledDictionary& dictionary) { dictionary.PrepareInclusionMatchLists(); }

size_t InflectionCut(size_t length) {
  // Five or fewer characters cut 0, six cut 1, seven to ten cut 2, longer words cut 3.
  if (length <= 5) return 0;
  if (length == 6) return 1;
  if (length <= 10) return 2;
  return 3;
}

SuggestResult SuggestWords(Speller& spell, const SuggestInput& input, UiServices& ui) {
  // The compile and the search share the count's lists and its Stop flag.
  const PassRun pass(ui, kSuggestPass);
  if (!pass) return SuggestResult{};
  return SuggestionRun(spell, input, ui).Run();
}

}  // namespace lexi
