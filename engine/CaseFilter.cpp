/*
 * Builds the data file's case filter from the content of one or two dictionary categories.
 * ApplyCategoryFilter claims the case-filter pass and compiles the kept-record condition and the
 * RECNO() key. Without a first category it builds the order straight from that condition.
 * Otherwise it visits every record by number, tests the records that pass the condition with
 * CategoryFilter, adds the key of each match to a custom order, and installs that order only after
 * the whole scan. CategoryFilter reads each text field with the shared tokenizer, looks words up
 * in two per-category lists filled by FillCategoryList, and caches look-ups in LookupCache.
 * DictionaryReader points the dictionary at that tokenizer, and turns collecting on, for exactly
 * the length of the scan.
 */
#include "engine/CaseFilter.h"

#include <functional>
#include <optional>

#include "engine/DataModule.h"
#include "engine/EventPump.h"
#include "engine/UiHelpers.h"
#include "platform/DbfTable.h"
#include "platform/RecordOrder.h"
#include "platform/XbaseExpr.h"

namespace lexi {

namespace casefilter_impl {

// The entries of one category, then its own name.
void FillCategoryList(CategoryWordList& list, const CompiledDictionary& dict, bool categorization,
                      const std::string& category) {
  // Both settings are fixed before the first Add, so an empty category still leaves a configured,
  // empty list.
  list.Words.SetDuplicates(Duplicates::Ignore);
  list.Words.SetSorted(true);
  // An empty category leaves the list empty and both flags false; FullLookUp also skips the
  // look-up for an empty category.
  if (category.empty()) return;
  // Inclusion entries are scanned only when the constructor passes categorization
  // (options.SubstitutionActive); otherwise the list holds just the category's own name.
  if (categorization) {
    const FastStringList& entries = dict.InclusionList;
    for (int i = 0; i < entries.Count(); ++i) {
      // An inclusion entry belongs to the category when its item text equals the category name;
      // every other entry is passed over.
      if (entries.GetItemText(i) != category) continue;
      const std::string& entry = entries.Strings(i);
      // One entry is enough to set a flag, and FindWord receives both flags with the list, so a
      // list without "*", "?" or "_" entries gets no wildcard or phrase matching.
      if (entry.find_first_of("*?") != std::string::npos) list.Wildcards = true;
      if (entry.find('_') != std::string::npos) list.Phrases = true;
      list.Words.Add(entry);
    }
  }
  // The name is added even without categorization, so text containing the category name itself
  // counts as a hit.
  list.Words.Add(category);
}

// Restores the dictionary's reader and collecting flag, and sorts the
// collected words, however the filter ends.
struct DictionaryReader {
  CompiledDictionary& dict;
  // The reader the dictionary had before construction, put back by the destructor.
  Tokenizer* savedWords;
  DictionaryReader(CompiledDictionary& d, Tokenizer& tok) : dict(d), savedWords(d.Words) {
    // The dictionary now reads words through the filter's tokenizer, with collecting switched on
    // and matched-word counting begun, until the destructor undoes all three in reverse order.
    dict.Words = &tok;
    dict.CaseFilterCollects = true;
    dict.MatchedWords.BeginCounting();
  }
  // Runs on a normal end, an early return or an exception leaving the scan, so the dictionary
  // never keeps a pointer to the local tokenizer.
  ~DictionaryReader() {
    dict.MatchedWords.EndCounting();
    dict.CaseFilterCollects = false;
    dict.Words = savedWords;
  }
  // A copy would restore the saved reader a second time, so copying is not allowed.
  DictionaryReader(const DictionaryReader&) = delete;
  DictionaryReader& operator=(const DictionaryReader&) = delete;
};

// The condition of the kept records: the host filter (when active and not
// empty) joined as a compiled expression with "!DELETED()", so that no
// text of the host filter can change how "!DELETED()" is read.
XbaseExpr KeptRecordCondition(const CaseFilterInput& input, const XbaseRecord& fields, const XbaseSettings& settings) {
  // Always compiled, and returned alone when there is no host filter to join.
  XbaseExpr notDeleted = XbaseExpr::Compile(kNotDeleted, fields, settings);
  // A host filter that is inactive, or that is nothing but spaces, adds no condition.
  if (!input.FilterActive || TrimSpaces(input.FilterExpression).empty()) return notDeleted;
  // For a host filter "X OR Y", the joined expression acts as (X OR Y) AND !DELETED(), and not as
  // X OR (Y AND !DELETED()).
  return XbaseExpr::And(XbaseExpr::Compile(input.FilterExpression, fields, settings), notDeleted);
}

}  // namespace casefilter_impl

// The choice and the text field numbers are copied, while the dictionary, tokenizer and
// preprocessor are held by reference or pointer and must outlive the filter.
CategoryFilter::CategoryFilter(CompiledDictionary& dict, const AnalysisOptions& options,
                               const CategoryFilterChoice& choice, const std::vector<int>& textFields, Tokenizer& tok,
                               Preprocessor* preprocess)
    : dict_(dict),
      choice_(choice),
      textFields_(textFields),
      tok_(tok),
      preprocess_(preprocess),
      codeFilter_{options.CodeFilterActive, options.CodeFilterInclude, options.CodeFilterList},
      exclusionOn_(options.ExclusionActive) {
  // The category lists are filled once, here, so every record is tested against the same entries.
  casefilter_impl::FillCategoryList(l1_, dict, options.SubstitutionActive, choice.FilterCategory1);
  casefilter_impl::FillCategoryList(l2_, dict, options.SubstitutionActive, choice.FilterCategory2);
}

CategoryFilter::~CategoryFilter() = default;

// True when the word is the first word of some phrase: exclusion phrases are tried when exclusion
// is on, inclusion phrases only when a chosen category list holds a phrase entry. candidates_ is
// reused as a scratch list for each query.
bool CategoryFilter::PhraseHead(const std::string& word) {
  if (exclusionOn_ && dict_.ExclusionHasPhrases()) {
    candidates_.clear();
    dict_.Exclusion.PhraseCandidates(word, candidates_);
    if (!candidates_.empty()) return true;
  }
  if ((l1_.Phrases || l2_.Phrases) && dict_.InclusionHasPhrases()) {
    candidates_.clear();
    dict_.Inclusion.PhraseCandidates(word, candidates_);
    if (!candidates_.empty()) return true;
  }
  return false;
}

// Linear probing from h & Mask() until an empty slot (0). The top 32 bits of h act as a tag, so
// most slots that do not match are rejected without a string compare.
const CategoryFilter::Found* CategoryFilter::LookupCache::Find(std::string_view key, uint64_t h) const {
  const uint64_t tag = h >> 32;
  for (size_t s = h & Mask(); slots_[s] != 0; s = (s + 1) & Mask()) {
    if ((slots_[s] >> 32) != tag) continue;
    // The low half holds the entry index plus one; subtracting one undoes the offset that keeps 0
    // free to mean an empty slot.
    const auto& entry = entries_[static_cast<size_t>((slots_[s] & 0xFFFFFFFFu) - 1)];
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

// Takes the first empty slot along the probe path without checking for duplicates; LookUp only
// adds a key after Find has missed it.
void CategoryFilter::LookupCache::Place(uint64_t h, size_t index) {
  size_t s = h & Mask();
  while (slots_[s] != 0) s = (s + 1) & Mask();
  // For example, entry index 0 with hash tag T is stored as T << 32 | 1.
  slots_[s] = ((h >> 32) << 32) | (index + 1);
}

void CategoryFilter::LookupCache::Add(std::string_view key, uint64_t h, const Found& found) {
  // Keeps at most half the slots full, so probing always finds an empty slot. With 4096 slots,
  // 2048 entries fit; adding the 2049th doubles the table to 8192 slots. Doubling keeps the size a
  // power of two, which Mask() relies on.
  if ((entries_.size() + 1) * 2 > slots_.size()) {
    slots_.assign(slots_.size() * 2, 0);
    // hashes_ runs in step with entries_, so moving entries to the new slots needs no string to be
    // hashed again.
    for (size_t i = 0; i < entries_.size(); ++i) Place(hashes_[i], i);
  }
  entries_.emplace_back(std::string(key), found);
  hashes_.push_back(h);
  Place(h, entries_.size() - 1);
}

CategoryFilter::Found CategoryFilter::FullLookUp(const std::string& word, bool phraseHead) {
  Found f;
  f.phraseHead = phraseHead;
  // Exclusion is checked first: an excluded word is never looked up in the categories, so in1 and
  // in2 stay false.
  f.excluded = exclusionOn_ && dict_.FindExclusion(word) >= 0;
  if (!f.excluded) {
    if (!choice_.FilterCategory1.empty())
      f.in1 = dict_.FindWord(l1_.Words, word, l1_.Wildcards, l1_.Phrases, dict_.Inclusion) >= 0;
    if (!choice_.FilterCategory2.empty())
      f.in2 = dict_.FindWord(l2_.Words, word, l2_.Wildcards, l2_.Phrases, dict_.Inclusion) >= 0;
  }
  return f;
}

CategoryFilter::Found CategoryFilter::LookUp(const std::string& word) {
  // key_ is a member buffer, reused for every token.
  key_ = word;
  if (tok_.Lemmas.On) {
    // With lemmas on, the raw word follows a NUL byte, so one lemma reached from two raw forms
    // gets two cache entries.
    key_ += '\0';
    key_ += tok_.LastRawWord;
  }
  const uint64_t h = std::hash<std::string_view>{}(key_);
  if (const Found* known = cache_.Find(key_, h)) {
    // A word that may start a phrase is looked up in full every time: the
    // words after it decide.
    return known->phraseHead ? FullLookUp(word, true) : *known;
  }
  // A new word is looked up in full and then cached, phrase heads included; the stored phraseHead
  // flag is what sends later hits back to FullLookUp.
  const Found f = FullLookUp(word, PhraseHead(word));
  cache_.Add(key_, h, f);
  return f;
}

bool CategoryFilter::CaseMatchesCategoryFilter(const XbaseRecord& record) {
  // 1. Nothing to read without a category.
  bool found1 = choice_.FilterCategory1.empty();
  bool found2 = choice_.FilterCategory2.empty();
  // With no category at all, the method returns true before CategoryFilterText is set.
  if (found1 && found2) return true;

  // 2. The words of every text variable until both are found.
  tok_.CloseBracketsAndBraces();
  for (const int field : textFields_) {
    // Once both categories are found, the fields that remain are not read.
    if (found1 && found2) break;
    text_ = GetCaseText(record, field, codeFilter_, preprocess_);
    // Upper-case normalization is applied here, as the word count applies it, so the look-ups see
    // the same words.
    if (tok_.Options.UpperCaseWords) text_ = tok_.NormalizeCase(text_);
    TextCursor cur(text_);
    while (!cur.Empty() && !(found1 && found2)) {
      tok_.GetNextWord(cur, word_);
      // Spaces after the word are skipped here, so the loop ends when only spaces are left.
      cur.TrimSpaces();
      // GetNextWord has already moved the cursor, so an empty token cannot repeat forever.
      if (word_.empty()) continue;
      // An excluded word is skipped alone: the further words of an
      // excluded phrase are read as ordinary words.
      dict_.PhraseText = cur;
      const Found f = LookUp(word_);
      if (f.excluded) continue;
      // A flag stays true once set; a later word cannot clear it.
      found1 = found1 || f.in1;
      found2 = found2 || f.in2;
    }
  }

  // 3. The combination and its description.
  bool result = found1;
  CategoryFilterText = choice_.FilterCategory1;
  if (!choice_.FilterCategory2.empty()) {
    if (choice_.CodeBoolean == "AND") {
      result = found1 && found2;
      CategoryFilterText += " AND " + choice_.FilterCategory2;
    } else if (choice_.CodeBoolean == "NOT") {
      result = found1 && !found2;
      CategoryFilterText += " NOT " + choice_.FilterCategory2;
    } else {
      result = found1 || found2;
      CategoryFilterText += " OR " + choice_.FilterCategory2;
    }
  }
  // 4. "Does not contain".
  if (choice_.DoNotContains) {
    result = !result;
    CategoryFilterText = "NOT(" + CategoryFilterText + ")";
  }
  return result;
}

// With 25 records, the first 20 numbers are listed, followed by " and 5 more", a blank line and
// the reason.
std::string UnreadableRecordsMessage(const std::vector<uint32_t>& records, const std::string& reason) {
  std::string text = "The text of these records could not be read; they were left out of the case filter:\r\n";
  for (size_t i = 0; i < records.size() && i < kUnreadableListed; ++i)
    text += (i ? ", " : "") + std::to_string(records[i]);
  if (records.size() > kUnreadableListed)
    text += " and " + std::to_string(records.size() - kUnreadableListed) + " more";
  text += "\r\n\r\n" + reason;
  return text;
}

CaseFilterResult ApplyCategoryFilter(RunState& state, const AnalysisOptions& options, const CaseFilterInput& input) {
  using namespace casefilter_impl;
  UiServices& ui = *state.Ui;
  CaseFilterResult result;
  // The filter reads the compiled dictionary and moves the data file's
  // cursor: never under another pass.
  const PassRun pass(ui, kCaseFilterPass);
  // A refused pass changes nothing: no order is built and the cursor does not move.
  if (!pass) {
    result.Error = PassRefusedMessage(ui.Passes().RunningPass());
    return result;
  }
  TDM& dm = *input.DM;
  DbfTable& table = dm.Table1();
  const XbaseSettings& settings = dm.AdsSettings1.Xbase;
  // Any failure leaves the order that was active, on its first record.
  auto fail = [&](const std::string& message) {
    result.Error = message;
    try {
      dm.Table1Cursor().First();
    } catch (const std::exception&) {
    }
    ShowProgress(ui, 0);
    ShowErrorBox(ui, message);
    return result;
  };

  std::optional<XbaseExpr> condition, key;
  // Both expressions are compiled before any order changes, so a bad host filter leaves the
  // current order as it was.
  try {
    condition = KeptRecordCondition(input, table, settings);
    key = XbaseExpr::Compile(kCaseFilterKey, table, settings);
  } catch (const XbaseExprError& e) {
    return fail(e.what());
  }

  // Without a category: the ordinary order with the condition.
  if (input.Choice.FilterCategory1.empty()) {
    try {
      // Build applies the condition itself; no record text is read on this path.
      auto order = std::make_shared<RecordOrder>(RecordOrder::Build(table, kCaseFilterOrder, *key, condition));
      dm.SetTable1Order(std::move(order));
    } catch (const XbaseExprError& e) {
      return fail(e.what());
    }
    result.Applied = true;
    ShowProgress(ui, 0);
    return result;
  }

  // The text variables, read as the count reads them.
  std::vector<int> textFields;
  std::string missing;
  // Every missing name is gathered first, so one message lists them all, for example "Variable not
  // found: A, B".
  for (const std::string& name : input.TextVariables) {
    if (const auto f = table.FieldIndex(name))
      textFields.push_back(*f);
    else
      missing += (missing.empty() ? "" : ", ") + name;
  }
  if (!missing.empty()) return fail("Variable not found: " + missing);
  Preprocessor preprocess(input.Folders, ui);
  if (!preprocess.LoadPreprocessInfo(options)) {
    // The routine's program is missing (the message was shown): the texts
    // cannot be read as the count reads them, and the order stays.
    result.UncheckPreprocessing = true;
    result.Error = "Preprocessing program not found";
    return result;
  }
  // A copy, so stemming can be switched off for this run without changing the caller's options.
  AnalysisOptions run = options;
  Tokenizer tok;
  CompiledDictionary& dict = state.Dictionary;
  const TokenizerLemmatization lemmatization =
      PrepareTokenizer(tok, run, input.Folders.programFolder, dict.ExclusionList, nullptr, ui);
  // A failed lemmatization set-up turns stemming off for the scan and passes the option change and
  // a URL back to the caller.
  if (lemmatization.UncheckStemmingActive) {
    run.StemmingActive = false;
    result.UncheckStemmingActive = true;
    result.UrlToOpen = lemmatization.UrlToOpen;
  }
  // The match lists are prepared before the filter looks up its first word.
  dict.PrepareInclusionMatchLists();
  dict.PrepareExclusionMatchLists();

  // Starts empty; a key is added for each record that matches.
  RecordOrder kept = RecordOrder::Custom(kCaseFilterOrder, *key, condition);
  std::string categoryText;
  {
    CategoryFilter filter(dict, run, input.Choice, textFields, tok,
                          preprocess.PreprocessInfo.Active ? &preprocess : nullptr);
    DictionaryReader reader(dict, tok);
    EventPump pump(ui);
    const uint32_t count = table.RecordCount();
    try {
      // Records are visited by number, from 1 to RecordCount, not through the active order.
      for (uint32_t recno = 1; recno <= count; ++recno) {
        // Events are pumped every 64 records; record 128 of 512, for example, shows 25 percent.
        if (recno % 64 == 0) pump.Point([&] { ShowProgress(ui, recno * 100.0 / count); });
        const XbaseRecord& record = table.GoTo(recno);
        // A record that fails the condition (deleted, or outside the host filter) is skipped
        // before any of its text is read.
        if (!condition->Holds(record)) continue;
        bool matches = false;
        try {
          matches = filter.CaseMatchesCategoryFilter(record);
        } catch (const DbfError& e) {
          // A damaged text is left out, as the count leaves it out.
          if (result.UnreadableRecords.empty()) result.UnreadableReason = e.what();
          result.UnreadableRecords.push_back(recno);
          continue;
        }
        if (matches) kept.AddKey(record);
      }
    } catch (const XbaseExprError& e) {
      return fail(e.what());
    }
    categoryText = filter.CategoryFilterText;
  }
  // The preprocessor can ask during the scan for preprocessing to be unchecked.
  if (preprocess.UncheckPreprocessing) result.UncheckPreprocessing = true;
  // The new order is installed only after the whole scan has succeeded.
  dm.SetTable1Order(std::make_shared<RecordOrder>(std::move(kept)));
  result.Applied = true;
  result.CategoryFilterText = categoryText;
  ShowProgress(ui, 0);
  // The list of unreadable records is shown after the order is in place, so the filter applies
  // even when some texts were left out.
  if (!result.UnreadableRecords.empty())
    ShowErrorBox(ui, UnreadableRecordsMessage(result.UnreadableRecords, result.UnreadableReason));
  return result;
}

}  // namespace lexi
