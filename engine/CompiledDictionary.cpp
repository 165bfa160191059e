/*
 * Implements the look-up side of the compiled dictionary. The constructor fixes how the lists sort
 * and treat duplicates. FindWord splits each look-up into LookUpWord, which only reads the lists,
 * and TakeFound, which records the matched words, the overlaps and the phrase words taken. When
 * the list is the side's own main list and the side's wildcard and phrase flags agree with the
 * call, the LookUpWord result is cached per word in that MatchLists. PhraseStep reads the words
 * ahead through a copy of PhraseText. Rules are tied to InclusionList entries by their normalised
 * names, LemmaCache remembers lemmas per raw word, and the dump writes every list as a text
 * section.
 */
#include "engine/CompiledDictionary.h"

#include <cstdio>
#include <exception>

#include "platform/Cp1252.h"

namespace lexi {

CompiledDictionary::CompiledDictionary() {
  // Exclusion entries only need to be found, so repeats are dropped; inclusion entries and
  // category names keep their duplicates, because one word may stand under several categories and
  // CollectOverlaps walks the equal items.
  ExclusionList.SetSorted(true);
  ExclusionList.SetDuplicates(Duplicates::Ignore);
  InclusionList.SetDuplicates(Duplicates::Accept);
  InclusionList.SetSorted(true);
  CategoryNames.SetDuplicates(Duplicates::Accept);
  MatchedWords.SetSorted(true);
  MatchedWords.SetDuplicates(Duplicates::Ignore);
}

std::string CompiledDictionary::NormalizeCase(std::string_view s) const {
  // Case folding is on unless upperCase_ was cleared, so by default "dog" and "Dog" give the same
  // key "DOG".
  return upperCase_ ? cp1252::ToUpper(s) : std::string(s);
}

std::string RuleCategoryKey(std::string_view path, const std::function<std::string(std::string_view)>& normalize) {
  std::string key = normalize ? normalize(path) : std::string(path);
  // Only one leading backslash is removed: "\A\B" becomes "A\B".
  if (!key.empty() && key[0] == '\\') key.erase(0, 1);
  // The cut applies only when the key holds both "[" and "@": "\@R [A & B]" gives "@R", while "\A
  // [x]" keeps its bracket.
  if (key.find('[') != std::string::npos && key.find('@') != std::string::npos) {
    const size_t cut = key.find(" [");
    if (cut != std::string::npos) key.resize(cut);
  }
  return key;
}

std::string CompiledDictionary::CategoryKey(std::string_view category) const {
  return RuleCategoryKey(category, [this](std::string_view s) { return NormalizeCase(s); });
}

void CompiledDictionary::PrepareExclusionMatchLists() { Exclusion.Build(ExclusionList, false); }

void CompiledDictionary::PrepareInclusionMatchLists() { Inclusion.Build(InclusionList, true); }

void CompiledDictionary::ParseRule(std::string_view line) {
  bool known = true;
  RuleList.push_back(ParseRuleLine(line, &known));
  // The rule is appended even when its operator is unknown; without a UiServices no message is
  // shown.
  if (!known && ui_) ui_->ShowInformation("0");
}

// ---------------------------------------------------------------------------
// FindWord

void CompiledDictionary::CollectOverlaps(const StringList& list, int idx) {
  // With overlaps off or nothing found, OverlapList is left as it was.
  if (!Overlap || idx < 0) return;
  OverlapList.clear();
  const std::string& text = list.Strings(idx);
  // Gathers the items after idx that are equal to it: for "CAT","DOG","DOG","DOG" and idx 1,
  // OverlapList becomes {2,3}.
  for (int k = idx + 1; k < list.Count() && list.Strings(k) == text; ++k) OverlapList.push_back(k);
}

void CompiledDictionary::AddMatched(const std::string& text) {
  // A sink set by the counter takes the words in place of MatchedWords.
  if (MatchedSink)
    MatchedSink->Add(text);
  else
    MatchedWords.Add(text);
}

int CompiledDictionary::FindWord(const StringList& list, const std::string& word, bool useWildcards,
                                 bool usePhrases, MatchLists& side) {
  // The cache is used only for the side's own list and only when the call's wildcard and phrase
  // flags match the side's, since the cached result depends on both.
  const bool cacheable = side.CacheEnabled && side.Indexes(list) && useWildcards == side.HasWildcards &&
                         usePhrases == side.HasPhrases;
  MatchLists::CachedWord* result = cacheable ? side.Cached(word) : nullptr;
  if (!result) {
    MatchLists::CachedWord found = LookUpWord(list, word, useWildcards, usePhrases, side);
    // Not cacheable: the result is used once and nothing is stored.
    if (!cacheable) return TakeFound(list, word, found, usePhrases, side);
    result = &side.Remember(word, std::move(found));
  }
  // TakeFound runs on every call, cached or not, because its effects (matched words, overlaps,
  // look-ahead) belong to each occurrence of the word.
  return TakeFound(list, word, *result, usePhrases, side);
}

MatchLists::CachedWord CompiledDictionary::LookUpWord(const StringList& list, std::string_view word,
                                                      bool useWildcards, bool usePhrases,
                                                      const MatchLists& side) const {
  // The side's own index of its main list answers for that list.
  const bool own = side.Indexes(list);
  MatchLists::CachedWord found;
  found.Index = own ? side.ExactIndex(word) : list.IndexOf(word);
  // A pattern is tried only when the exact look-up failed; the pattern's own text is then looked
  // up in list, which may give -1.
  if (useWildcards && found.Index < 0 && !word.empty()) {
    if (const std::string* p = side.FirstMatchingPattern(word)) {
      found.Index = own ? side.ExactIndex(*p) : list.IndexOf(*p);
      found.ByWildcard = true;
    }
  }
  // Phrase candidates are gathered even when the word matched exactly, so a phrase can still win
  // in TakeFound.
  if (usePhrases) side.PhraseCandidates(word, found.Phrases);
  return found;
}

int CompiledDictionary::TakeFound(const StringList& list, const std::string& word,
                                  const MatchLists::CachedWord& result, bool usePhrases, MatchLists& side) {
  // Reset on every look-up; only a phrase match raises it.
  PhraseWordCount = 1;
  const int idx = result.Index;
  const std::string* raw = Words ? &Words->LastRawWord : nullptr;
  // A wildcard hit records the word itself, since the list holds the pattern; an exact hit records
  // only the raw form, and only when it differs from the looked-up word.
  if (result.ByWildcard) {
    if (Collecting(list)) {
      AddMatched(word);
      if (raw && *raw != word && !raw->empty()) AddMatched(*raw);
    }
    CollectOverlaps(list, idx);
  } else if (idx >= 0) {
    CollectOverlaps(list, idx);
    if (Collecting(list) && raw && *raw != word && !raw->empty()) AddMatched(*raw);
  }
  if (usePhrases && !result.Phrases.empty()) {
    const int phraseIdx = PhraseStep(list, word, result.Phrases, side);
    // -2 means no phrase matched; any other value, -1 included, replaces the single-word result.
    if (phraseIdx != -2) return phraseIdx;
  }
  return idx;
}

// Tries the candidate phrases in order against the words after the current
// one. Returns the list index of the first phrase that matches in full
// (may be -1 when list lacks it), or -2 when none matches.
int CompiledDictionary::PhraseStep(const StringList& list, const std::string& word, const std::vector<int>& candidates,
                                   MatchLists& side) {
  if (!Words) return -2;
  Tokenizer& tok = *Words;
  // Reading ahead moves the tokenizer's bracket and brace state; it is restored before returning
  // so the real next token is read as before.
  const bool insideBrackets = tok.InsideBrackets;
  const bool insideBraces = tok.InsideBraces;
  const std::string firstRaw = tok.LastRawWord.empty() ? word : tok.LastRawWord;
  // Every candidate reads the same words from the same place: they are
  // read (and lemmatized) once, as far as the longest candidate needs.
  TextCursor ahead = PhraseText;
  size_t known = 0;       // words read after this one
  bool readAll = false;   // no further word: end of text, or the reading failed
  // k counts from 1 (the first word after the current one); an empty word or an exception ends the
  // reading, and any k beyond the words read gives null.
  auto wordAt = [&](size_t k) -> const AheadWord* {
    while (known < k && !readAll) {
      try {
        tok.GetNextPlainWord(ahead, next_);
        if (next_.empty()) {
          readAll = true;
          break;
        }
        if (ahead_.size() <= known) ahead_.resize(known + 1);
        AheadWord& a = ahead_[known];
        a.raw = next_;
        const KnownLemmas* reader = ReadAheadLemmas.get();
        // A lemma known to the reader is taken as is; otherwise the word is case-normalised and,
        // when lemmas are on and the raw word is not in the lemma exclusion list, replaced by its
        // normalised lemma.
        if (!(tok.Lemmas.On && reader && reader->FindLemma(a.raw, a.word))) {
          a.word = tok.NormalizeCase(a.raw);
          if (tok.Lemmas.On && tok.Lemmas.Lemma &&
              !(tok.Lemmas.ExclusionList && tok.Lemmas.ExclusionList->IndexOf(a.raw) >= 0))
            a.word = tok.NormalizeCase(tok.Lemmas.Lemma(a.raw));
        }
        ++known;
      } catch (const std::exception&) {
        readAll = true;
      }
    }
    return k <= known ? &ahead_[k - 1] : nullptr;
  };
  int found = -2;
  for (const int pi : candidates) {
    const std::vector<std::string>& parts = side.PhraseParts(pi);
    bool ok = true;
    // Part 0 is not checked here; each later part is matched as a pattern against the word at the
    // same distance.
    for (size_t k = 1; k < parts.size() && ok; ++k) {
      const AheadWord* a = wordAt(k);
      ok = a && WildcardMatch(parts[k], a->word);
    }
    if (!ok) continue;
    std::string read = word;
    std::string rawRead = firstRaw;
    // For "NEW" followed by "York", read is "NEW_YORK" and rawRead "New_York"; both are recorded
    // when they differ.
    for (size_t k = 1; k < parts.size(); ++k) {
      read += '_';
      read += ahead_[k - 1].word;
      rawRead += '_';
      rawRead += ahead_[k - 1].raw;
    }
    // The phrase's index in list, which may be -1 when list lacks it.
    const int idx = list.IndexOf(side.Phrases.Strings(pi));
    PhraseWordCount = static_cast<int>(parts.size());
    CollectOverlaps(list, idx);
    if (Collecting(list)) {
      AddMatched(read);
      if (rawRead != read) AddMatched(rawRead);
    }
    found = idx;
    break;
  }
  tok.InsideBrackets = insideBrackets;
  tok.InsideBraces = insideBraces;
  if (found == -2) PhraseWordCount = 1;
  return found;
}

// ---------------------------------------------------------------------------
// Rules

void CompiledDictionary::RuleTermsOf(std::string_view entry, std::vector<std::string>& out) const {
  out.clear();
  if (CategoryNames.Empty()) return;
  // The map is rebuilt whenever CategoryNames' count differs from the count it was built for.
  if (ruleTermsFor_ != CategoryNames.Count()) {
    ruleTerms_.clear();
    for (int k = 0; k < CategoryNames.Count(); ++k)
      ruleTerms_[CategoryNames.Strings(k)].push_back(CategoryNames.GetItemText(k));
    ruleTermsFor_ = CategoryNames.Count();
  }
  auto it = ruleTerms_.find(std::string(entry));
  if (it != ruleTerms_.end()) out = it->second;
}

int64_t CompiledDictionary::ApplyRulesToCase(const std::vector<TermRow>& rows,
                                             const std::function<void(int inclusionIndex)>& count) {
  if (RuleList.empty() || rows.empty()) return 0;
  // This overload finds the rule entries again on every call.
  return ApplyRulesToCase(rows, RuleEntries(), count);
}

std::vector<int> CompiledDictionary::RuleEntries() const {
  std::vector<int> entries(RuleList.size(), -1);
  // Each rule name is normalised like the entries; -1 when InclusionList has no item for it.
  for (size_t r = 0; r < RuleList.size(); ++r) entries[r] = InclusionList.IndexOf(NormalizeCase(RuleList[r].Name));
  return entries;
}

int64_t CompiledDictionary::ApplyRulesToCase(const std::vector<TermRow>& rows, const std::vector<int>& ruleEntries,
                                             const std::function<void(int inclusionIndex)>& count) const {
  if (RuleList.empty() || rows.empty()) return 0;
  return EvaluateRules(RuleList, rows, [&](size_t r) {
    // Firings of a rule without an inclusion entry are not passed to count.
    if (ruleEntries[r] >= 0) count(ruleEntries[r]);
  });
}

const std::string& LemmaCache::Get(const std::string& raw) {
  const uint64_t h = HashWord(raw);
  const int i = cache_.Find(raw, h);
  if (i >= 0) return cache_[i].lemma;
  // Past kMaxCachedWords the lemma is worked out each time into uncached_, which the next such
  // call overwrites.
  if (cache_.size() >= MatchLists::kMaxCachedWords) {
    uncached_ = lemma_(raw);
    return uncached_;
  }
  // The lemma first: a lemma function that throws leaves no entry.
  std::string lemma = lemma_(raw);
  const int added = cache_.Add(raw, h);
  cache_[added].lemma = std::move(lemma);
  return cache_[added].lemma;
}

// ---------------------------------------------------------------------------
// Dump

namespace compiledump {
std::string Number(double v) {
  char buf[64];
  // 15 significant digits: 2 prints "2", 0.5 prints "0.5".
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}
void Section(std::string& out, const char* name) {
  out += '[';
  out += name;
  out += "]\n";
}
void PlainList(std::string& out, const char* name, const StringList& list) {
  Section(out, name);
  for (int i = 0; i < list.Count(); ++i) {
    out += list.Strings(i);
    out += '\n';
  }
}
}  // namespace compiledump

std::string DumpCompiledDictionary(const CompiledDictionary& d, const FastStringList& KeywordFreqList) {
  using namespace compiledump;
  std::string out;
  Section(out, "InclusionList");
  for (int i = 0; i < d.InclusionList.Count(); ++i)
    out += d.InclusionList.Strings(i) + '\t' + d.InclusionList.GetItemText(i) + '\t' +
           Number(d.InclusionList.GetValue(i, 1)) + '\n';
  Section(out, "KeywordFreqList");
  for (int i = 0; i < KeywordFreqList.Count(); ++i)
    out += KeywordFreqList.Strings(i) + '\t' + Number(KeywordFreqList.GetValue(i, 5)) + '\n';
  Section(out, "CategoryNames");
  for (int i = 0; i < d.CategoryNames.Count(); ++i)
    out += d.CategoryNames.Strings(i) + '\t' + d.CategoryNames.GetItemText(i) + '\n';
  Section(out, "RuleList");
  for (const RuleInfo& r : d.RuleList)
    out += r.Name + '\t' + r.Term1 + '\t' + std::to_string(r.Op1) + '\t' + r.Term2 + '\t' +
           std::to_string(r.Connector) + '\t' + std::to_string(r.Op2) + '\t' + r.Term3 + '\t' +
           std::to_string(r.Scope) + '\t' + std::to_string(r.Distance) + '\n';
  PlainList(out, "ExclusionList", d.ExclusionList);
  PlainList(out, "InclusionWildList", d.Inclusion.WildList);
  PlainList(out, "InclusionPhrases", d.Inclusion.Phrases);
  PlainList(out, "InclusionPhraseHeads", d.Inclusion.PhraseHeads);
  Section(out, "LetterIndex");
  for (int c = 0; c < 26; ++c) {
    out += static_cast<char>('A' + c);
    // Thirteen letters per line: a line break follows M (c 12) and Z (c 25), two spaces follow the
    // others.
    out += ' ' + std::to_string(d.Inclusion.LetterIndex[static_cast<size_t>(c)]) + (c % 13 == 12 ? "\n" : "  ");
  }
  Section(out, "Flags");
  out += std::string("InclusionHasWildcards ") + (d.Inclusion.HasWildcards ? "1" : "0") + "  InclusionHasPhrases " +
         (d.Inclusion.HasPhrases ? "1" : "0") + "  ExclusionHasWildcards " + (d.Exclusion.HasWildcards ? "1" : "0") +
         "  ExclusionHasPhrases " + (d.Exclusion.HasPhrases ? "1" : "0") + '\n';
  return out;
}

}  // namespace lexi
