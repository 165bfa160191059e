#include "engine/WordCount.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <unordered_set>

#include "engine/CaseText.h"
#include "engine/DictionaryFiles.h"
#include "engine/EventPump.h"
#include "engine/NumberFormat.h"
#include "engine/Preprocess.h"
#include "engine/Sampling.h"
#include "engine/Tokenizer.h"
#include "engine/TokenizerSetup.h"
#include "engine/UiHelpers.h"
#include "engine/WordMap.h"
#include "platform/DbfMemo.h"
#include "platform/TextFile.h"

namespace lexi {

namespace wordcount_impl {

namespace fs = std::filesystem;

// Keeps the items of list for which keep(index) holds, in order, in one
// sweep; the list keeps its settings.
template <class Keep>
void KeepItems(FastStringList& list, Keep&& keep) {
  FastStringList out;
  out.SetDuplicates(list.DuplicatesMode());
  bool removed = false;
  for (int i = 0; i < list.Count(); ++i) {
    if (keep(i))
      out.AddItem(list.Item(i));
    else
      removed = true;
  }
  if (!removed) return;
  const bool sorted = list.Sorted();
  const int sortKey = list.SortKey;
  if (sorted) out.SetSorted(true);  // already in order: one pass of the sort
  out.SortKey = sortKey;
  list = std::move(out);
}

// The value a frequency filter reads: slot 1 (frequency) or slot 2 (case
// occurrence).
double FilterValue(const StringList& list, int i, bool byFrequency) {
  return list.GetValue(i, byFrequency ? 1 : 2);
}

std::optional<double> NumberOf(const XValue& v) {
  switch (v.type) {
    case XValue::Type::Numeric:
      return v.number;
    case XValue::Type::Character:
      return ParseHostNumber(v.text);
    default:
      return std::nullopt;
  }
}

// What a token resolves to, found once per distinct token (after
// lemmatization and case normalisation). A token that may start a phrase
// of either list is looked up in full every time (the words after it
// decide).
struct TokenEntry {
  std::string word;
  uint64_t hash = 0;
  bool resolved = false;
  bool phraseHead = false;
  bool excluded = false;
  int inclusion = -1;     // InclusionList index, -1 not found
  double entryWeight = 1;
  bool hasTerms = false;  // the entry stands for rule terms
  std::vector<int> overlaps;
  int target = -1;        // what is counted; -1 nothing (uncoded words not processed)
};

// One counted item. Its counts gather here during the record loop and
// enter the word lists when the loop ends (FlushCounts), in the order of
// first appearance, exactly as counting them in the lists one by one would
// leave them; the item's keyword-list position is fixed at creation
// (the list only grows at the flush).
struct TargetEntry {
  std::string word;
  uint64_t hash = 0;
  double frequency = 0;   // slot 1
  double cases = 0;       // slot 2
  int64_t lastCase = 0;   // slot 3
  bool counted = false;
  int keywordIndex = -1;  // position in KeywordFreqList before the loop
  int64_t storeId = -1;
};

// A word read ahead: where it stands in the batch's arena, and the reader's
// state after it.
struct PendingToken {
  uint32_t offset = 0, length = 0;
  uint32_t rawOffset = 0, rawLength = 0;  // the word before lemmatization
  uint64_t hash = 0;
  size_t end = 0;  // position in the text after the word
  int64_t paragraph = 1, sentence = 1, section = 1;
  bool insideBrackets = false, insideBraces = false;
};
// How many words apart the stages of fetching the look-ups are.
inline constexpr size_t kPrefetchStep = 4;

// What the tokenizer knows after a word (restored after a batch).
struct ReaderState {
  int64_t paragraph, sentence, section;
  bool insideBrackets, insideBraces;
  std::string lastRawWord;
  static ReaderState Of(const Tokenizer& t) {
    return {t.ParagraphNumber, t.SentenceNumber, t.SectionNumber, t.InsideBrackets, t.InsideBraces, t.LastRawWord};
  }
  void Restore(Tokenizer& t) const {
    t.ParagraphNumber = paragraph;
    t.SentenceNumber = sentence;
    t.SectionNumber = section;
    t.InsideBrackets = insideBrackets;
    t.InsideBraces = insideBraces;
    t.LastRawWord = lastRawWord;
  }
};

// The state of one run of the record loop.
class WordCounter {
 public:
  WordCounter(RunState& state, const AnalysisOptions& run, Tokenizer& tok, CaseRecordStore* store,
              OccurrenceUnit unit)
      : state_(state), run_(run), tok_(tok), store_(store), unit_(unit) {}

  // The per-token counting step: word is a plain word or a category key;
  // found tells that the token was found in the inclusion list.
  void CountCaseWord(const std::string& word, bool found) { CountTarget(TargetFor(word, found)); }
  // The same for the category of an inclusion entry (overlaps, rules,
  // phrases): its target is found once per entry.
  void CountCategory(const CompiledDictionary& dict, int inclusionIndex) {
    if (categoryTargets_.empty()) categoryTargets_.assign(static_cast<size_t>(dict.InclusionList.Count()), -1);
    int& target = categoryTargets_[static_cast<size_t>(inclusionIndex)];
    if (target < 0) target = TargetFor(dict.InclusionList.GetItemText(inclusionIndex), true);
    CountTarget(target);
  }

  // The cached resolution of a token.
  TokenEntry& Token(const std::string& word, uint64_t h) {
    int i = tokens_.Find(word, h);
    if (i < 0) i = tokens_.Add(word, h);
    return tokens_[i];
  }
  // The target of a word: "_" + word for a plain word equal to a keyword
  // (with "Exclude words equal to category names").
  int TargetFor(const std::string& word, bool found) {
    const std::string* w = &word;
    if (run_.ExcludeCName && !found && !state_.AllWordsAreKeywords && state_.KeywordFreqList.IndexOf(word) >= 0) {
      prefixed_.assign(1, '_');
      prefixed_ += word;
      w = &prefixed_;
    }
    const uint64_t h = HashWord(*w);
    int i = targets_.Find(*w, h);
    if (i < 0) {
      i = targets_.Add(*w, h);
      targets_[i].keywordIndex = state_.KeywordFreqList.IndexOf(*w);
    }
    return i;
  }
  // Start fetching what the look-up of a word with hash h will read.
  void PrefetchSlot(uint64_t h) const { tokens_.PrefetchSlot(h); }
  void PrefetchEntry(uint64_t h) const { tokens_.PrefetchEntry(h); }
  void PrefetchTarget(uint64_t h) {
    if (const TokenEntry* e = tokens_.FirstCandidate(h); e && e->target >= 0) targets_.PrefetchAt(e->target);
  }

  void CountTarget(int target) {
    TargetEntry& t = targets_[target];
    const double weight = EntryWeight * CaseWeight;
    const int64_t r = RecordNumber;
    if (!t.counted) {
      t.counted = true;
      t.cases = 1;
      t.lastCase = r;
      order_.push_back(target);
    } else if (t.lastCase != r) {
      t.cases += 1;
      t.lastCase = r;
    }
    t.frequency += weight;
    if (!state_.AllWordsAreKeywords && t.keywordIndex < 0) return;
    if (store_) {
      if (t.storeId < 0) t.storeId = store_->KeywordIdFor(t.word);
      UnitCounters counters;
      counters.paragraph = static_cast<uint32_t>(tok_.ParagraphNumber);
      counters.sentence = static_cast<uint32_t>(tok_.SentenceNumber);
      counters.section = static_cast<uint32_t>(tok_.SectionNumber);
      counters.word = static_cast<uint32_t>(WordNumber);
      store_->AddCountById(static_cast<uint32_t>(t.storeId), TextVarNo, UnitNumber(unit_, counters), weight);
    }
  }
  // Puts the gathered counts into WordFreqList and KeywordFreqList (both
  // counting) and forgets them.
  void FlushCounts() {
    FastStringList& words = state_.WordFreqList;
    FastStringList& keywords = state_.KeywordFreqList;
    auto put = [](FastStringList& list, int index, const TargetEntry& t) {
      if (index < 0) {
        list.AppendWithValue(t.word, t.lastCase, t.frequency);
        index = list.Count() - 1;
        list.SetValue(index, 2, t.cases);
      } else {
        // A keyword of the compile: as if counted there one by one.
        list.SetValue(index, 1, list.GetValue(index, 1) + t.frequency);
        list.SetValue(index, 2, list.GetValue(index, 2) + t.cases);
        list.SetValue(index, 3, static_cast<double>(t.lastCase));
      }
    };
    for (const int ti : order_) {
      TargetEntry& t = targets_[ti];
      put(words, words.IndexOf(t.word), t);
      if (t.keywordIndex >= 0 || state_.AllWordsAreKeywords) put(keywords, t.keywordIndex, t);
      t.frequency = 0;
      t.cases = 0;
      t.lastCase = 0;
      t.counted = false;
    }
    order_.clear();
  }

  double CaseWeight = 1;
  double EntryWeight = 1;
  uint32_t RecordNumber = 0;
  int TextVarNo = 1;
  int64_t WordNumber = 0;

 private:
  RunState& state_;
  const AnalysisOptions& run_;
  Tokenizer& tok_;
  CaseRecordStore* store_;
  OccurrenceUnit unit_;
  std::string prefixed_;
  WordMap<TokenEntry> tokens_;
  WordMap<TargetEntry> targets_;
  std::vector<int> order_;  // targets in the order of their first count
  std::vector<int> categoryTargets_;  // by InclusionList index
};

// Records whose text could not be read (a memo pointer past the end of the
// memo file, a read error): they are left out of the count like a case
// without a weight, and listed once when the count ends.
class DamagedRecords {
 public:
  static constexpr size_t kListed = 20;
  void Add(uint32_t recNo, const std::string& reason) {
    if (listed_.size() < kListed) listed_.emplace_back(recNo, reason);
    ++count_;
  }
  bool Empty() const { return count_ == 0; }
  std::string Message() const {
    std::string text = "Records left out of the count because their text cannot be read:";
    for (const auto& [recNo, reason] : listed_) text += "\nRecord " + std::to_string(recNo) + ": " + reason;
    if (count_ > listed_.size()) text += "\n... and " + std::to_string(count_ - listed_.size()) + " more";
    return text;
  }

 private:
  std::vector<std::pair<uint32_t, std::string>> listed_;
  size_t count_ = 0;
};

// Sets the count's end time on every way out of it, an exception too, so
// the processing time shown is never negative.
struct CountEndTimeGuard {
  RunState& state;
  UiServices& ui;
  bool set = false;
  void Set() {
    state.CountEndTime = ui.SteadyNow();
    set = true;
  }
  ~CountEndTimeGuard() {
    if (!set) state.CountEndTime = ui.SteadyNow();
  }
};

std::string StatusText(double totalWordsRead, uint32_t keyNo) {
  return "Words processed: " + FormatGeneral(std::round(totalWordsRead)) + "  Case #" + std::to_string(keyNo) + " ";
}

}  // namespace wordcount_impl

CountFields FindCountFields(const XbaseRecord& fields, const std::vector<std::string>& textVariables,
                            const std::vector<std::string>& crossVariables, const std::string& weightVariable,
                            const VariableInfoList* variables) {
  CountFields out;
  std::string missing;
  for (const std::string& name : textVariables) {
    const auto f = fields.FieldIndex(name);
    if (!f) {
      missing += (missing.empty() ? "" : ", ") + name;
      continue;
    }
    out.Text.push_back(*f);
  }
  for (const std::string& name : crossVariables) {
    const auto f = fields.FieldIndex(name);
    if (!f) missing += (missing.empty() ? "" : ", ") + name;
    out.Cross.push_back(f ? *f : -1);
  }
  if (!weightVariable.empty()) {
    out.Weight = fields.FieldIndex(weightVariable);
    if (variables) out.WeightVar = variables->IndexOfVariable(weightVariable);
    if (!out.Weight) missing += (missing.empty() ? "" : ", ") + weightVariable;
  }
  if (out.Text.empty() || !missing.empty())
    out.Error = missing.empty() ? "No text variable to analyse." : "Variable not found: " + missing;
  return out;
}

std::optional<double> CaseWeightOf(const XbaseRecord& record, const CountFields& fields,
                                   const VariableInfoList& variables) {
  if (!fields.Weight) return 1.0;
  const auto w = wordcount_impl::NumberOf(record.FieldValue(*fields.Weight));
  if (!w || std::isnan(*w) || variables.IsMissingValue(fields.WeightVar, *w)) return std::nullopt;
  return w;
}

void UpdateWordSortCaptions(std::vector<std::string>& items, ShowMode show) {
  const bool included = show == ShowMode::Included;
  if (items.size() > 0) items[0] = included ? "Keyword" : "Word";
  if (items.size() > 4) items[4] = included ? "Keyword ending" : "Word ending";
}

std::vector<DictionaryItem> DictionaryItemsOf(const CategoryTree& tree) {
  std::vector<DictionaryItem> items;
  for (const CategoryItem* item : tree.Items()) {
    DictionaryItem d;
    d.Text = item->Text();
    d.Level = item->Level();
    d.Checked = item->Checked();
    d.Expanded = item->Expanded();
    items.push_back(std::move(d));
  }
  return items;
}

bool WriteLemmaMonitor(const FastStringList& monitor, const std::filesystem::path& tempFolder) {
  const std::filesystem::path file = tempFolder / kLemmaMonitorFile;
  std::error_code ec;
  std::filesystem::remove(file, ec);
  if (monitor.Empty()) return false;
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(monitor.Count()));
  for (int i = 0; i < monitor.Count(); ++i)
    lines.push_back(monitor.Strings(i) + "\t" + FormatGeneral(monitor.GetValue(i, 1)));
  WriteTextLines(file, lines);
  return true;
}

void ClearLemmaMonitor(FastStringList& monitor, const std::filesystem::path& tempFolder) {
  monitor.ClearStats();
  std::error_code ec;
  std::filesystem::remove(tempFolder / kLemmaMonitorFile, ec);
}

WordCountResult CountWords(RunState& state, const AnalysisOptions& options, const WordCountInput& input) {
  using namespace wordcount_impl;
  UiServices& ui = *state.Ui;
  WordCountResult result;
  AnalysisOptions run = options;  // the options as this run uses them

  // 1. The preprocessing routine.
  Tokenizer tok;
  Preprocessor preprocess(input.Folders, ui);
  if (!preprocess.LoadPreprocessInfo(run)) {
    result.UncheckPreprocessing = true;
    return result;
  }
  result.Ran = true;

  // 2. Categorization and exclusion without their files.
  if (run.SubstitutionActive && !FindDictionaryFile(run.ChangeL)) {
    run.SubstitutionActive = false;
    result.UncheckSubstitutionActive = true;
  }
  if (run.ExclusionActive && !FindDictionaryFile(run.ExclusionL)) {
    run.ExclusionActive = false;
    result.UncheckExclusionActive = true;
  }
  const OccurrenceUnit unit =
      OccurrenceUnitFromItem(run.OccIndicator) == OccurrenceUnit::None ? OccurrenceUnit::SameCase
                                                                       : OccurrenceUnitFromItem(run.OccIndicator);

  // 3. The tokenizer; the lemmatizer lives during the run only.
  CompiledDictionary& dict = state.Dictionary;
  const TokenizerLemmatization lemmatization =
      PrepareTokenizer(tok, run, input.Folders.programFolder, dict.ExclusionList,
                       run.isMonitorCB ? &state.LemmaMonitor : nullptr, ui);
  if (lemmatization.UncheckStemmingActive) {
    result.UrlToOpen = lemmatization.UrlToOpen;
    run.StemmingActive = false;
    result.UncheckStemmingActive = true;
  }

  // 4. Reset.
  ShowStopButton(ui);
  ui.SetStopRequested(false);
  state.TotalWordsRead = 0;
  state.ValidCaseCount = 0;
  state.ExcludedCases = 0;
  state.WordsProcessed = 0;
  state.CategorizedCount = 0;
  state.ExcludedWordsCount = 0;
  result.ResetStatType = true;

  // 5-6. The per-case store and the lists.
  const int tvc = static_cast<int>(input.TextVariables.size());
  const int cvc = static_cast<int>(input.CrossVariables.size());
  CaseRecordStore::Layout layout;
  layout.textVarCount = std::max(1, tvc);
  layout.crossVarCount = cvc;
  layout.unit = unit;
  state.CaseRecords.reset();
  state.CaseRecords = std::make_unique<CaseRecordStore>(layout, run.WorkOnDisk, input.Folders.tempFolder);
  CaseRecordStore* store = run.CrossInfo ? nullptr : state.CaseRecords.get();
  state.WordFreqList.ClearStats();
  state.WordFreqList.SetSorted(true);
  state.MonitorSubstitutions = run.isMonitorCB;
  state.LemmaMonitor.ClearStats();
  state.LemmaMonitor.SetSorted(true);

  // 7. The compile.
  state.CountStartTime = ui.SteadyNow();
  CountEndTimeGuard endTime{state, ui};
  DamagedRecords damaged;
  const CompileResult compiled =
      dict.CompileDictionaries(run, input.Tree, input.Hooks, tok, state.KeywordFreqList, ui);
  state.CaseRecordsCompile = store ? dict.CompileSerial : 0;
  if (compiled.UncheckSubstitutionActive) {
    run.SubstitutionActive = false;
    result.UncheckSubstitutionActive = true;
  }
  if (compiled.UncheckExclusionActive) {
    run.ExclusionActive = false;
    result.UncheckExclusionActive = true;
  }
  result.CheckOverlap = compiled.CheckOverlap;
  result.ShowFirstPage = compiled.ShowFirstPage;
  if (compiled.CheckOverlap) run.Overlap = true;
  state.KeywordFreqList.SetSorted(true);
  state.AllWordsAreKeywords = state.KeywordFreqList.Empty() || run.ForceInclude;
  const bool catOn = run.SubstitutionActive;
  const bool exclOn = run.ExclusionActive;

  EventPump pump(ui);
  bool stopped = ui.StopRequested();
  bool loopRan = false;

  // 8. Every text and cross-tabulation variable (and the weighting
  // variable) must be a field of the data file.
  CountFields fieldsOf;
  if (!stopped) {
    fieldsOf = FindCountFields(input.Table->FieldRecord(), input.TextVariables, input.CrossVariables,
                               run.WeightVariable, input.Variables);
    if (!fieldsOf.Error.empty()) {
      result.Error = fieldsOf.Error;
      ShowErrorBox(ui, result.Error);
    }
  }
  const std::vector<int>& textFields = fieldsOf.Text;
  const std::vector<int>& crossFields = fieldsOf.Cross;
  const std::optional<int>& weightField = fieldsOf.Weight;

  if (!stopped && result.Error.empty()) {
    loopRan = true;
    // 9. Match lists; the first record.
    dict.PrepareInclusionMatchLists();
    dict.PrepareExclusionMatchLists();
    dict.Words = &tok;
    RecordCursor& cursor = *input.Cursor;

    // 10. Rules, progress, the sample's seed.
    const bool rulesExist = catOn && !dict.RuleList.empty();
    const size_t recordCount = cursor.OrderCount();
    const double step = recordCount > 0 ? 100.0 / static_cast<double>(recordCount) : 100.0;
    state.SampleSeed = ui.RandomSeed();
    CaseSampler sampler(state.SampleSeed);
    state.ZeroKeywords.ClearStats();

    WordCounter counter(state, run, tok, store, unit);
    std::vector<TermRow> termRows;
    std::vector<std::string> terms;
    std::vector<double> textVarTotals(static_cast<size_t>(layout.textVarCount), 0.0);
    std::vector<CrossValue> crossValues;
    const CodeFilterOptions codeFilter{run.CodeFilterActive, run.CodeFilterInclude, run.CodeFilterList};
    Preprocessor* pre = preprocess.PreprocessInfo.Active ? &preprocess : nullptr;
    std::optional<CrossValueCheck> check;
    std::string word, text;
    std::vector<std::string> caseTexts(textFields.size());
    uint32_t keyNo = 0;
    int tokenTick = 0;

    state.WordFreqList.BeginCounting();
    state.KeywordFreqList.BeginCounting();
    dict.MatchedWords.BeginCounting();  // many new raw forms: sorted once at the end
    state.LemmaMonitor.BeginCounting();

    auto showStatus = [&] {
      SetInfoText(ui, StatusText(state.TotalWordsRead, keyNo));
      ShowProgress(ui, keyNo * step);
    };
    // Reads n further words of a matched phrase without counting them.
    auto addTerms = [&](int inclusionIndex) {
      terms.clear();
      dict.RuleTermsOf(dict.InclusionList.Strings(inclusionIndex), terms);
      for (std::string& term : terms)
        termRows.push_back(TermRow{std::move(term), counter.TextVarNo, tok.ParagraphNumber, tok.SentenceNumber,
                                   counter.WordNumber});
    };

    const bool lemmasOn = tok.Lemmas.On;
    // Words are read in batches; with the lemma monitor one at a time, so
    // that a Stop leaves no word read ahead in the monitor.
    const size_t batchSize = state.MonitorSubstitutions ? 1 : 256;
    std::vector<PendingToken> batch;
    batch.reserve(batchSize);
    std::string arena;
    // The first reading of a distinct token: its look-ups, kept.
    std::vector<int> candidates;
    auto resolve = [&](TokenEntry& te) {
      te.resolved = true;
      const std::string& w = te.word;
      if (exclOn && dict.ExclusionHasPhrases()) {
        dict.Exclusion.PhraseCandidates(w, candidates);
        te.phraseHead = !candidates.empty();
      }
      if (!te.phraseHead && catOn && dict.InclusionHasPhrases()) {
        candidates.clear();
        dict.Inclusion.PhraseCandidates(w, candidates);
        te.phraseHead = !candidates.empty();
      }
      candidates.clear();
      if (te.phraseHead) return;
      // This token's results are kept here: the matcher need not keep them
      // too (its cache serves the phrase heads).
      struct NoCache {
        CompiledDictionary& d;
        explicit NoCache(CompiledDictionary& dd) : d(dd) { d.Inclusion.CacheEnabled = d.Exclusion.CacheEnabled = false; }
        ~NoCache() { d.Inclusion.CacheEnabled = d.Exclusion.CacheEnabled = true; }
      } noCache(dict);
      te.excluded = exclOn && dict.FindExclusion(w) >= 0;
      dict.OverlapList.clear();
      if (te.excluded) return;
      if (catOn) {
        te.inclusion = dict.FindInclusion(w);
        if (te.inclusion >= 0) {
          te.entryWeight = dict.InclusionList.GetValue(te.inclusion, 1);
          if (run.Overlap) te.overlaps = dict.OverlapList;
          if (rulesExist) {
            terms.clear();
            dict.RuleTermsOf(dict.InclusionList.Strings(te.inclusion), terms);
            te.hasTerms = !terms.empty();
          }
          te.target = counter.TargetFor(dict.InclusionList.GetItemText(te.inclusion), true);
        }
        dict.OverlapList.clear();
      }
      if (te.inclusion < 0 && !(catOn && run.UncodedInfo)) te.target = counter.TargetFor(w, false);
    };

    bool atRecord = cursor.First();
    if (atRecord && run.SampleOnly) atRecord = sampler.Skip(cursor, run.SkipSize);
    const VariableInfoList noVariables;
    const VariableInfoList& variables = input.Variables ? *input.Variables : noVariables;
    if (atRecord) check.emplace(cursor.Record(), variables, input.CrossVariables, run.IncludeMissing);

    try {
      // 11. The record loop.
      while (atRecord && !ui.StopRequested()) {
        const XbaseRecord& record = cursor.Record();
        // a. Cross values and weight of the record reached.
        bool valid = check->CaseHasValidCrossValues();
        counter.CaseWeight = 1;
        if (valid && weightField) {
          const auto w = CaseWeightOf(record, fieldsOf, variables);
          if (!w)
            valid = false;  // a case without a weight cannot be counted
          else
            counter.CaseWeight = *w;
        }
        // b. The texts of the case: a record whose text cannot be read is
        // left out, and the count goes on.
        if (valid) {
          try {
            for (size_t t = 0; t < textFields.size(); ++t)
              caseTexts[t] = GetCaseText(record, textFields[t], codeFilter, pre);
          } catch (const DbfError& e) {
            damaged.Add(record.RecNo(), e.what());
            valid = false;
          }
        }
        if (!valid) {
          state.ExcludedCases += 1;
        } else {
          // c. The case row.
          keyNo = cursor.KeyNo();
          counter.RecordNumber = record.RecNo();
          if (store) {
            crossValues.clear();
            for (int f : crossFields)
              crossValues.push_back(f >= 0 ? CrossValue::FromXValue(record.FieldValue(f)) : CrossValue::Empty());
            store->BeginCase(counter.RecordNumber, crossValues);
          }
          // d. Start of the case.
          counter.WordNumber = 0;
          tok.StartCase();
          double caseWordTotal = 0;
          std::fill(textVarTotals.begin(), textVarTotals.end(), 0.0);
          termRows.clear();
          if (keyNo % 10 == 0) pump.Point(showStatus);
          state.ValidCaseCount += 1;

          // e. The text variables.
          for (int t = 0; t < static_cast<int>(textFields.size()) && !ui.StopRequested(); ++t) {
            counter.TextVarNo = t + 1;
            text = std::move(caseTexts[static_cast<size_t>(t)]);
            if (tok.Options.UpperCaseWords) text = tok.NormalizeCase(text);
            TextCursor cur(text);
            int pendingSkip = 0;  // words of a matched phrase still to pass over
            while (!cur.Empty() && !ui.StopRequested()) {
              // Cut a batch of words ahead, each with the reader's state after
              // it, so the look-ups of the next words can be fetched early.
              batch.clear();
              arena.clear();
              while (batch.size() < batchSize && !cur.Empty()) {
                tok.GetNextWord(cur, word);
                if (word.empty()) continue;
                PendingToken p;
                p.offset = static_cast<uint32_t>(arena.size());
                p.length = static_cast<uint32_t>(word.size());
                arena += word;
                if (lemmasOn) {
                  p.rawOffset = static_cast<uint32_t>(arena.size());
                  p.rawLength = static_cast<uint32_t>(tok.LastRawWord.size());
                  arena += tok.LastRawWord;
                }
                p.hash = HashWord(word);
                p.end = cur.Position();
                p.paragraph = tok.ParagraphNumber;
                p.sentence = tok.SentenceNumber;
                p.section = tok.SectionNumber;
                p.insideBrackets = tok.InsideBrackets;
                p.insideBraces = tok.InsideBraces;
                batch.push_back(p);
              }
              const ReaderState after = ReaderState::Of(tok);
              for (size_t j = 0; j < batch.size() && !ui.StopRequested(); ++j) {
                // Three stages: the slot, then the entry it names, then the
                // counted item of that entry.
                if (j + 3 * kPrefetchStep < batch.size()) counter.PrefetchSlot(batch[j + 3 * kPrefetchStep].hash);
                if (j + 2 * kPrefetchStep < batch.size()) counter.PrefetchEntry(batch[j + 2 * kPrefetchStep].hash);
                if (j + kPrefetchStep < batch.size()) counter.PrefetchTarget(batch[j + kPrefetchStep].hash);
                const PendingToken& p = batch[j];
                if (pendingSkip > 0) {
                  --pendingSkip;
                  continue;
                }
                word.assign(arena, p.offset, p.length);
                tok.ParagraphNumber = p.paragraph;
                tok.SentenceNumber = p.sentence;
                tok.SectionNumber = p.section;
                counter.WordNumber += 1;
                caseWordTotal += counter.CaseWeight;
                textVarTotals[static_cast<size_t>(t)] += counter.CaseWeight;
                state.WordsProcessed += 1;
                state.TotalWordsRead += counter.CaseWeight;
                if (++tokenTick == 100) {
                  tokenTick = 0;
                  pump.Point(showStatus);
                }
                counter.EntryWeight = 1;
                TokenEntry& te = counter.Token(word, p.hash);
                if (!te.resolved) resolve(te);
                if (!te.phraseHead) {
                  // The usual token: everything known from its first reading.
                  if (te.excluded) {
                    state.ExcludedWordsCount += counter.CaseWeight;
                    continue;
                  }
                  if (te.inclusion >= 0) {
                    state.CategorizedCount += 1;
                    counter.EntryWeight = te.entryWeight;
                    if (lemmasOn && p.rawLength > 0 &&
                        std::string_view(arena).substr(p.rawOffset, p.rawLength) != word)
                      dict.MatchedWords.Add(arena.substr(p.rawOffset, p.rawLength));
                    if (te.hasTerms) addTerms(te.inclusion);
                  }
                  if (te.target >= 0) counter.CountTarget(te.target);
                  for (const int o : te.overlaps) {
                    counter.EntryWeight = dict.InclusionList.GetValue(o, 1);
                    counter.CountCategory(dict, o);
                    if (rulesExist) addTerms(o);
                  }
                  continue;
                }
                // A possible phrase: the look-ups read the words after it,
                // from where the reader stood after this word.
                dict.PhraseText = TextCursor(text);
                dict.PhraseText.SetPosition(p.end);
                tok.InsideBrackets = p.insideBrackets;
                tok.InsideBraces = p.insideBraces;
                if (lemmasOn)
                  tok.LastRawWord.assign(arena, p.rawOffset, p.rawLength);
                else
                  tok.LastRawWord = word;
                if (exclOn && dict.FindExclusion(word) >= 0) {
                  state.ExcludedWordsCount += counter.CaseWeight;
                  pendingSkip = dict.PhraseWordCount - 1;
                  continue;
                }
                int found = -1;
                if (catOn) {
                  found = dict.FindInclusion(word);
                  if (found >= 0) {
                    state.CategorizedCount += 1;
                    counter.EntryWeight = dict.InclusionList.GetValue(found, 1);
                    if (rulesExist) addTerms(found);
                    pendingSkip = dict.PhraseWordCount - 1;
                  }
                }
                if (found >= 0) {
                  counter.CountCategory(dict, found);
                } else if (!(catOn && run.UncodedInfo)) {
                  if (te.target < 0) te.target = counter.TargetFor(word, false);
                  counter.CountTarget(te.target);
                }
                if (run.Overlap && !dict.OverlapList.empty()) {
                  for (const int o : dict.OverlapList) {
                    counter.EntryWeight = dict.InclusionList.GetValue(o, 1);
                    counter.CountCategory(dict, o);
                    if (rulesExist) addTerms(o);
                  }
                }
                dict.OverlapList.clear();
              }
              after.Restore(tok);
            }
          }
          // f. Rules over the case's terms.
          if (rulesExist && !termRows.empty()) {
            dict.ApplyRulesToCase(termRows, [&](int inclusionIndex) {
              counter.EntryWeight = dict.InclusionList.GetValue(inclusionIndex, 1);
              counter.CountCategory(dict, inclusionIndex);
            });
          }
          // g. The case's rows.
          if (store) store->EndCase(caseWordTotal, textVarTotals);
        }
        // h. The next record: skip first with sampling, never past the end.
        atRecord = cursor.Next();
        if (atRecord && run.SampleOnly) atRecord = sampler.Skip(cursor, run.SkipSize);
      }
    } catch (const std::exception& e) {
      // The end of the run below still runs; the passes after the loop do not.
      if (store) store->AbandonCase();
      result.Error = e.what();
      ShowErrorBox(ui, result.Error);
      loopRan = false;
    }
    counter.FlushCounts();
    state.WordFreqList.EndCounting();
    state.KeywordFreqList.EndCounting();
    dict.MatchedWords.EndCounting();
    state.LemmaMonitor.EndCounting();
  }

  stopped = ui.StopRequested();
  result.Stopped = stopped;
  FastStringList& keywords = state.KeywordFreqList;
  FastStringList& zero = state.ZeroKeywords;

  // 12. The passes after the record loop.
  if (loopRan) {
    // a. "Add words with:" threshold; the categories of the dictionary stay.
    if (!stopped && (!run.SubstitutionActive || run.ForceInclude)) {
      SetInfoText(ui, kAdjustingWordList);
      std::unordered_set<std::string> categoryKeys;
      for (int i = 0; i < dict.InclusionList.Count(); ++i) categoryKeys.insert(dict.InclusionList.GetItemText(i));
      KeepItems(keywords, [&](int i) {
        return FilterValue(keywords, i, run.MinStatF) >= run.MinStat || categoryKeys.count(keywords.Strings(i)) != 0;
      });
    }
    // b. Removing words.
    if (!stopped) {
      SetInfoText(ui, kRemovingWords);
      if (run.ForceExclude2 && state.ValidCaseCount > 0) {
        const double cases = static_cast<double>(state.ValidCaseCount);
        KeepItems(keywords, [&](int i) { return keywords.GetValue(i, 2) / cases * 100.0 <= run.MaxPct; });
      }
      if (run.ForceExclude) {
        KeepItems(keywords, [&](int i) { return FilterValue(keywords, i, run.MinStatF2) >= run.MinStat2; });
      } else {
        zero.BeginCounting();
        KeepItems(keywords, [&](int i) {
          if (keywords.GetValue(i, 1) != 0) return true;
          zero.Add(keywords.Strings(i));
          return false;
        });
        zero.EndCounting();
      }
    }
    // c. Never-counted categories (also after a stop).
    SetInfoText(ui, kLeaveCategoriesZero);
    if (!run.LeaveZero) {
      zero.ClearStats();
    } else if (!zero.Empty()) {
      FastStringList& words = state.WordFreqList;
      words.BeginCounting();
      for (int i = 0; i < zero.Count(); ++i) {
        const int w = words.AddCount(zero.Strings(i), -1, 0);
        words.SetValue(w, 2, 0);
      }
      words.EndCounting();
    }
    // d. The order of the word list.
    result.SortWordList = run.SortWordList;
    if (!stopped) {
      SetInfoText(ui, kSortingWordList);
      FastStringList& words = state.WordFreqList;
      if (run.SortWordList == 3) {
        // By position in the keyword list; other words last.
        words.SetSorted(false);
        for (int i = 0; i < words.Count(); ++i) {
          const int k = keywords.IndexOf(words.Strings(i));
          words.SetValue(i, 5, k >= 0 ? k : keywords.Count());
        }
        words.SortByValue(5, true);
      } else if (run.SortWordList == 4) {
        // Words that end alike stand together, ordered by their endings.
        words.SetSorted(false);
        for (int i = 0; i < words.Count(); ++i) words.SetString(i, ReverseString(words.Strings(i)));
        words.SetSorted(true);
        words.SetSorted(false);
        for (int i = 0; i < words.Count(); ++i) words.SetString(i, ReverseString(words.Strings(i)));
      }
      state.RecountNeeded = false;
    }
    // e. The per-case rows of removed keywords.
    if (!stopped && state.AllWordsAreKeywords && store) {
      SetInfoText(ui, kCleaningWordList);
      store->CleanWordList([&](std::string_view k) { return keywords.IndexOf(k) >= 0; });
      pump.Pump();
    }
  }

  // 13. The end of the run.
  if (state.CaseRecords) state.CaseRecords->Finish();
  if (state.MonitorSubstitutions) {
    try {
      result.LemmaReviewEnabled = WriteLemmaMonitor(state.LemmaMonitor, input.Folders.tempFolder);
    } catch (const FileError& e) {
      ShowErrorBox(ui, e.what());
    }
  }
  result.TreeButtonEnabled = !(state.ValidCaseCount >= kTreeButtonLimit && keywords.Count() >= kTreeButtonLimit);
  endTime.Set();
  ShowProgress(ui, 0);
  FillWordGrid(state);
  HideStopButton(ui);
  if (!damaged.Empty()) ui.ShowWarning(damaged.Message());
  dict.Words = nullptr;
  tok.Lemmas = TokenizerLemmas{};
  ui.ProcessEvents();
  return result;
}

}  // namespace lexi
